/*
 * Builds a layout's cell list once in the constructor. Count, Rows and Columns read it, Rect turns
 * a cell into pixels on demand, and ShowMode maps the count to the show-mode enum.
 */
#include "platform/videownd/VideoWndLayout.h"

#include <cmath>

const QVector<int> &VideoWndLayout::StandardCounts()
{
    static const QVector<int> counts = {1, 4, 6, 8, 9, 16, 25, 36, 64};
    return counts;
}

VideoWndLayout::VideoWndLayout(int count)
{
    // Counts below 1 become one window.
    count = std::max(1, count);
    if (count == 6 || count == 8) {
        // One large window in the top-left corner, the others along the right and bottom edges.
        const int side = count == 6 ? 3 : 4;
        m_rows = m_columns = side;
        // For 6, window 0 spans 2 x 2 of a 3 x 3 grid, windows 1 and 2 fill the right column, and
        // 3 to 5 fill the bottom row including the corner.
        m_cells.append({0, 0, side - 1, side - 1});
        for (int r = 0; r < side - 1; ++r)
            m_cells.append({r, side - 1, 1, 1});
        for (int c = 0; c < side; ++c)
            m_cells.append({side - 1, c, 1, 1});
        return;
    }
    // For 5: ceil(sqrt 5) = 3 columns and (5 + 2) / 3 = 2 rows, leaving one cell empty.
    m_columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    m_rows = (count + m_columns - 1) / m_columns;
    for (int i = 0; i < count; ++i)
        m_cells.append({i / m_columns, i % m_columns, 1, 1});
}

__WND_SHOW_MODE VideoWndLayout::ShowMode() const
{
    switch (Count()) {
    case 1: return SHOW_MODE_1;
    case 4: return SHOW_MODE_4;
    case 6: return SHOW_MODE_6;
    case 8: return SHOW_MODE_8;
    case 9: return SHOW_MODE_9;
    case 16: return SHOW_MODE_16;
    case 25: return SHOW_MODE_25;
    case 36: return SHOW_MODE_36;
    case 64: return SHOW_MODE_64;
    default: return SHOW_MODE_OTHER;
    }
}

QRect VideoWndLayout::Rect(int index, const QRect &area, int spacing) const
{
    if (index < 0 || index >= m_cells.size())
        return QRect();
    const Cell &c = m_cells[index];
    // Edges are placed on a grid one spacing wider, so the last row and column end at the area's edge.
    const int w = area.width() + spacing, h = area.height() + spacing;
    // Width 100, spacing 10 and 2 columns give w 110, so column 1 runs from 55 to 110 less 10 and
    // ends at x 100.
    const int x0 = c.column * w / m_columns, x1 = (c.column + c.columnSpan) * w / m_columns;
    const int y0 = c.row * h / m_rows, y1 = (c.row + c.rowSpan) * h / m_rows;
    return QRect(area.x() + x0, area.y() + y0, std::max(0, x1 - x0 - spacing), std::max(0, y1 - y0 - spacing));
}
