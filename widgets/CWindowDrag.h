#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

// Moving a frameless window with the left button pressed in its top band: the window follows the
// cursor's travel since the press until the left button is released. GUI thread only.
class CWindowDrag
{
public:
    explicit CWindowDrag(int bandHeight = 50) : m_nBandHeight(bandHeight) {}

    // Each returns false for an event of another button (the window's own handling may go on).
    bool Press(const QWidget *window, const QMouseEvent *event);
    void Move(QWidget *window, const QMouseEvent *event) const;
    bool Release(const QMouseEvent *event);
    bool Dragging() const { return m_bDragging; }

private:
    int m_nBandHeight;
    bool m_bDragging = false;
    QPoint m_ptWindowAtPress;
    QPoint m_ptCursorAtPress;
};
