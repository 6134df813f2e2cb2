#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Small line drawings for the grid's buttons and marks, drawn with the skin's colours so that the
// grid needs no image files. Glyph ids below 100 are Btn_type_EX values.
namespace VideoWndGlyph {
enum Extra {
    AlarmClose = 100,
    FullScreen,
    ExitFullScreen,
    RemoteControl,
    Volume,
    Play,
    TourMark,
    Camera,
    LayoutBase = 1000 // LayoutBase + n: the layout of n windows
};

// `glyph` in `box` (any size; drawn on a 16 x 16 design grid); `on` picks the second look of
// two-state glyphs (pause shows play, sound shows muted when off).
void Paint(QPainter &painter, const QRectF &box, int glyph, const QColor &colour, bool on);
}
