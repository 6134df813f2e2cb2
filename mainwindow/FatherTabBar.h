/*
 * Declares the main window's tab bar, which turns CTearOffTabBar's torn-off and emptied hooks into
 * sig_tabDrag and sig_tabcount0.
 */
#pragma once

#include "mainwindow/CTearOffTabBar.h"

// The main window's tab bar.
class FatherTabBar : public CTearOffTabBar
{
    Q_OBJECT
public:
    explicit FatherTabBar(QWidget *parent);
    ~FatherTabBar() override;

signals:
    void sig_tabDrag(int index, QPoint pos);
    void sig_tabcount0();

protected:
    void TornOff(int index, const QPoint &globalPos) override;
    void Emptied() override;
};
