/*
 * Moves a window from its mouse events: Press records the window's and cursor's positions and arms
 * the drag only inside the top band, Move offsets the window by the cursor's travel, and Release
 * disarms it.
 */
#include "widgets/CWindowDrag.h"

#include <QMouseEvent>
#include <QWidget>

bool CWindowDrag::Press(const QWidget *window, const QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    if (event->pos().y() < m_nBandHeight)
        m_bDragging = true;
    m_ptWindowAtPress = window->pos();
    m_ptCursorAtPress = event->globalPos();
    return true;
}

void CWindowDrag::Move(QWidget *window, const QMouseEvent *event) const
{
    if (m_bDragging)
        window->move(m_ptWindowAtPress + (event->globalPos() - m_ptCursorAtPress));
}

bool CWindowDrag::Release(const QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    m_bDragging = false;
    return true;
}
