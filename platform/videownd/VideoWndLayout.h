#pragma once

#include <QRect>
#include <QVector>

#include "platform/videownd/VideoWndTypes.h"

// Where the windows of a layout of n windows sit, in cells of a rows x columns grid.
// Square counts are square grids; 6 and 8 give window 0 a large block (2 x 2 of 3 x 3, 3 x 3 of
// 4 x 4) with the others around it; any other count fills the smallest near-square grid row by row.
class VideoWndLayout
{
public:
    struct Cell
    {
        int row = 0;
        int column = 0;
        int rowSpan = 1;
        int columnSpan = 1;
    };

    // The layouts offered on the tool strip.
    static const QVector<int> &StandardCounts();

    explicit VideoWndLayout(int count = 1);

    int Count() const { return m_cells.size(); }
    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    Cell CellAt(int index) const { return m_cells.value(index); }
    __WND_SHOW_MODE ShowMode() const;

    // Window `index` inside `area`, with `spacing` pixels between neighbours and none at the edges.
    QRect Rect(int index, const QRect &area, int spacing) const;

private:
    QVector<Cell> m_cells;
    int m_rows = 1;
    int m_columns = 1;
};
