#pragma once

#include "mainwindow/CTabWindowBase.h"

#include <QImage>
#include <QPoint>
#include <QRect>

class ChildTabBar;
class CTitleStrip;

// A detached tab window: frameless, with a painted title strip (title picture, tab bar, tab-list
// and add-tab buttons, minimise, maximise/restore and close). It hides when its last tab goes;
// the main window keeps 17 of them and reuses a hidden one for the next torn-off tab.
class ChildTabWidget : public CTabWindowBase
{
    Q_OBJECT
public:
    // Title-strip elements, as the main window numbers them.
    enum Element { NONE, ADD_TAB, TAB_LIST, CLOSE, MAXIMISE, RESTORE, MINIMISE };

    explicit ChildTabWidget(QWidget *parent = nullptr);
    ~ChildTabWidget() override;

    int HoveredElement() const { return m_nHovered; }
    // The element whose hover area holds a point of the window; NONE elsewhere.
    Element ElementAt(const QPoint &pos) const;

signals:
    void sig_tabDrag(int index, QPoint pos);

public slots:
    void ShowText_addtab();
    void ShowText_tab_list();
    void ShowText_close();
    void ShowText_max();
    void ShowText_reinstate();
    void ShowText_min();
    void slol_tabDrag(int index, QPoint pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    CTitleStrip strip() const;
    void showTipIf(Element element, const char *key);
    void setHovered(Element element, bool repaint);
    void toggleMaximised();

    int m_nHovered = NONE;
    QPoint m_pressPos;
    bool m_bDragging = false;
};
