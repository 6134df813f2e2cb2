#pragma once

#include "mainwindow/TabTypes.h"

#include <QWidget>

class CPictureToolButton;
class QLabel;

// The start page of a new tab: three framed groups of page tiles with a description line under
// each group while the mouse is on one of its tiles. A click asks the window that holds the page
// to open the tile's page; tiles the current user has no menu right for are hidden.
class CNewtab : public QWidget
{
    Q_OBJECT
public:
    explicit CNewtab(QWidget *parent = nullptr);
    ~CNewtab() override;

    // The menu right a tile needs; 0 for tiles hidden from every user. By object name.
    static int TileRight(const QString &tile);
    // The hover line of a group: 0 operation, 1 search, 2 configuration.
    QLabel *HoverLabel(int group) const { return m_pHover[group]; }

signals:
    void sig_TabOpen(tab_type type);

public slots:
    void slot_tabstay();
    void slot_tableave();
    void slot_tabclick();

private:
    void buildForm();

    QLabel *m_pTitle[3] = {nullptr, nullptr, nullptr};
    QLabel *m_pHover[3] = {nullptr, nullptr, nullptr};
};
