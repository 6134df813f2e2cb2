#pragma once

#include "mainwindow/CTearOffTabBar.h"

// The tab bar of a detached window; the window hides when its last tab is dragged out.
class ChildTabBar : public CTearOffTabBar
{
    Q_OBJECT
public:
    explicit ChildTabBar(QWidget *parent);
    ~ChildTabBar() override;

signals:
    void sigl_tabDrag(int index, QPoint pos);

protected:
    void TornOff(int index, const QPoint &globalPos) override;
    void Emptied() override;
};
