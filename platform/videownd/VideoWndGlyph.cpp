/*
 * Draws the grid's glyphs as vector strokes in one colour, used as both pen and fill. Paint maps
 * the box onto a 16 x 16 design square and picks a shape by glyph id. It restores the painter
 * before returning. Ids at or above LayoutBase become a miniature of the window layout of that
 * many windows, computed by VideoWndLayout. An id with no case of its own draws a small dot.
 */
#include "platform/videownd/VideoWndGlyph.h"

#include <QPainter>
#include <QPainterPath>

#include "platform/videownd/VideoWndLayout.h"
#include "platform/videownd/VideoWndTypes.h"

namespace VideoWndGlyph {
namespace {

QPainterPath polygon(std::initializer_list<QPointF> corners)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QVector<QPointF>(corners)));
    path.closeSubpath();
    return path;
}

const QPainterPath &playTriangle()
{
    // Built once and shared by the Play glyph and the paused look of the pause glyph.
    static const QPainterPath path = polygon({{5, 3}, {13, 8}, {5, 13}});
    return path;
}

void layout(QPainter &p, int count, const QColor &c)
{
    const VideoWndLayout l(count);
    const QRect area(1, 2, 14, 12);
    for (int i = 0; i < l.Count(); ++i) {
        // The layout is computed on a 1400 x 1200 area and divided by 100 into the 14 x 12 design
        // area. For example, 4 windows with spacing 110 give cells of 645 x 545, drawn as 6.45 x
        // 5.45 units. Above 16 windows the gap drops to 60, which is 0.6 units.
        const QRect r = l.Rect(i, QRect(0, 0, 1400, 1200), count > 16 ? 60 : 110);
        p.fillRect(QRectF(area.x() + r.x() / 100.0, area.y() + r.y() / 100.0, r.width() / 100.0, r.height() / 100.0),
                   c);
    }
}

} // namespace

void Paint(QPainter &painter, const QRectF &box, int glyph, const QColor &colour, bool on)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A centred square of the box's shorter side, scaled so that design coordinates 0 to 16 cover
    // it: a 24 x 32 box gives side 24, a 4-pixel vertical offset and scale 1.5.
    const qreal side = std::min(box.width(), box.height());
    painter.translate(box.center() - QPointF(side / 2, side / 2));
    painter.scale(side / 16.0, side / 16.0);
    // The pen width is in design units and grows with the box: 1.6 units is 2.4 pixels at scale
    // 1.5.
    QPen pen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainter &p = painter;

    // The early return restores the painter itself, because the restore after the switch is not
    // reached.
    if (glyph >= LayoutBase) {
        layout(p, glyph - LayoutBase, colour);
        painter.restore();
        return;
    }
    switch (glyph) {
    case Btn_Stop: p.fillRect(QRectF(4, 4, 8, 8), colour); break;
    case Btn_Record:
        p.setBrush(colour);
        p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
        break;
    case Btn_Snapshot:
        p.drawRoundedRect(QRectF(2, 4.5, 12, 9), 1.5, 1.5);
        p.drawEllipse(QPointF(8, 9), 2.6, 2.6);
        p.drawLine(QPointF(5.5, 4.5), QPointF(6.5, 2.5));
        p.drawLine(QPointF(6.5, 2.5), QPointF(9.5, 2.5));
        p.drawLine(QPointF(9.5, 2.5), QPointF(10.5, 4.5));
        break;
    case Btn_Sound:
    case Volume:
        p.fillPath(polygon({{2, 6}, {5, 6}, {9, 2.5}, {9, 13.5}, {5, 10}, {2, 10}}), colour);
        // Volume always shows the sound waves; Btn_Sound shows them only when on and a cross when
        // off.
        if (on || glyph == Volume) {
            // Angles are in sixteenths of a degree, as drawArc takes them: start -60 and span 120
            // give the right-facing arc from -60 to +60 degrees.
            p.drawArc(QRectF(7, 5, 5, 6), -60 * 16, 120 * 16);
            p.drawArc(QRectF(7, 2.5, 8, 11), -60 * 16, 120 * 16);
        } else {
            p.drawLine(QPointF(11, 6), QPointF(15, 10));
            p.drawLine(QPointF(15, 6), QPointF(11, 10));
        }
        break;
    case Btn_Replay: {
        // A 290-degree arc from 100 degrees ends at 30, leaving a gap at the upper right; the
        // arrow head sits at the arc's start, upper left.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 100 * 16, 290 * 16);
        p.fillPath(polygon({{1.5, 2.5}, {6.5, 3}, {3, 7}}), colour);
        p.drawLine(QPointF(8, 5.5), QPointF(8, 8.5));
        p.drawLine(QPointF(8, 8.5), QPointF(10.5, 9.5));
        break;
    }
    case Btn_Zoom:
        p.drawEllipse(QPointF(6.8, 6.8), 4.3, 4.3);
        p.drawLine(QPointF(10, 10), QPointF(14, 14));
        p.drawLine(QPointF(4.8, 6.8), QPointF(8.8, 6.8));
        p.drawLine(QPointF(6.8, 4.8), QPointF(6.8, 8.8));
        break;
    case Btn_Close:
    case AlarmClose:
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case Btn_SaveView:
        p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 1, 1);
        p.fillRect(QRectF(5, 2.5, 6, 4), colour);
        p.drawRect(QRectF(5, 9, 6, 4.5));
        break;
    case Btn_OpenFile:
        p.drawPath(polygon({{2, 4}, {6, 4}, {7.5, 5.5}, {14, 5.5}, {14, 13}, {2, 13}}));
        p.drawLine(QPointF(2, 8), QPointF(14, 8));
        break;
    case Btn_Pause:
        if (on) { // paused: the button resumes
            p.fillPath(playTriangle(), colour);
        } else {
            p.fillRect(QRectF(4.5, 3.5, 2.5, 9), colour);
            p.fillRect(QRectF(9, 3.5, 2.5, 9), colour);
        }
        break;
    case Play: p.fillPath(playTriangle(), colour); break;
    case Btn_Fast:
    case Btn_Slow: {
        // Slow is Fast mirrored about the vertical centre line: translating by 16 and scaling by
        // -1 maps x to 16 - x.
        if (glyph == Btn_Slow) {
            p.translate(16, 0);
            p.scale(-1, 1);
        }
        p.fillPath(polygon({{2, 4}, {8, 8}, {2, 12}}), colour);
        p.fillPath(polygon({{8, 4}, {14, 8}, {8, 12}}), colour);
        break;
    }
    case Btn_Download:
        p.drawLine(QPointF(8, 2), QPointF(8, 10));
        p.drawLine(QPointF(4.5, 7), QPointF(8, 10.5));
        p.drawLine(QPointF(11.5, 7), QPointF(8, 10.5));
        p.drawLine(QPointF(3, 13.5), QPointF(13, 13.5));
        break;
    case FullScreen:
    case ExitFullScreen: {
        // An L in each corner: pointing out to enlarge, in to shrink.
        const QPointF out[3] = {QPointF(2.5, 6), QPointF(2.5, 2.5), QPointF(6, 2.5)};
        const QPointF in[3] = {QPointF(6, 2.5), QPointF(6, 6), QPointF(2.5, 6)};
        // Each pass rotates the same corner L by 90 degrees about the centre (8, 8), putting it in
        // each of the four corners.
        for (int q = 0; q < 4; ++q) {
            p.save();
            p.translate(8, 8);
            p.rotate(90 * q);
            p.translate(-8, -8);
            p.drawPolyline(glyph == FullScreen ? out : in, 3);
            p.restore();
        }
        break;
    }
    case RemoteControl: {
        p.drawPath(polygon({{3, 2}, {3, 13}, {6, 10}, {8.5, 14}, {10, 13}, {7.5, 9}, {11.5, 9}}));
        p.drawLine(QPointF(11, 2), QPointF(15, 6));
        p.drawLine(QPointF(15, 2), QPointF(11, 6));
        break;
    }
    case TourMark:
        p.drawArc(QRectF(2.5, 3, 11, 10), 30 * 16, 150 * 16);
        p.drawArc(QRectF(2.5, 3, 11, 10), 210 * 16, 150 * 16);
        p.drawLine(QPointF(12.5, 5.5), QPointF(13.3, 2.8));
        p.drawLine(QPointF(3.5, 10.5), QPointF(2.7, 13.2));
        break;
    case Camera:
        p.drawRoundedRect(QRectF(1.5, 4.5, 9.5, 7), 1.2, 1.2);
        p.drawPath(polygon({{11, 7}, {14.5, 5}, {14.5, 11}, {11, 9}}));
        break;
    default: p.drawEllipse(QPointF(8, 8), 2, 2); break;
    }
    painter.restore();
}
}
