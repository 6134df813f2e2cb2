// Draws the program's images and alarm sounds into a runnable tree: korvel_resgen <tree>.
// Everything is drawn here, so the tree carries no artwork from elsewhere.
#include "skin/SkinPalette.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <cmath>
#include <cstdio>

namespace {

using Palette = SkinPalette;

// Writes one picture, creating the parent folders first so that a fresh tree needs no folder
// layout of its own. A failed write prints the path on stderr and returns false. Callers put the
// call left of && ok, so every save still runs after an earlier failure, and the result records
// that one failed.
bool save(const QImage &img, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    // The format is given explicitly, so paths ending in .ico still receive PNG data.
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage canvas(int w, int h)
{
    // Premultiplied ARGB cleared to transparent, so only what the caller paints shows; titleBar
    // and sectionButton skip this because their gradient covers every pixel.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A status dot in the lower-right 5 x 5 square of an 18 x 18 icon, drawn after the device shape so
// it sits on top.
void led(QPainter &p, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(11, 11, 5, 5));
}

// Tree icons, 18 x 18.
QImage treeIcon(const QString &name, const Palette &pal)
{
    QImage img = canvas(18, 18);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The status colours are chosen later by the name's suffix; they are fixed values, the same in
    // both skins.
    const QColor online(60, 190, 90), offline(150, 150, 150), monitor(56, 160, 230), playback(230, 160, 40);
    // The shapes start with a one-pixel outline in the palette's frame colour; each branch then
    // sets its own fill.
    p.setPen(QPen(pal.frame, 1));
    // Names are tested in order, exactly or by prefix; a name matching no branch returns the 18 x
    // 18 image fully transparent.
    if (name == "Group") {
        p.setBrush(QColor(230, 190, 80));
        QPainterPath path;
        // Folder outline: a tab from x 1 to 7, a step down to y 6 at x 8, then the body out to
        // (17, 15).
        path.moveTo(1, 4);
        path.lineTo(7, 4);
        path.lineTo(8, 6);
        path.lineTo(17, 6);
        path.lineTo(17, 15);
        path.lineTo(1, 15);
        path.closeSubpath();
        p.drawPath(path);
    } else if (name.startsWith("DVR")) {
        p.setBrush(pal.fill);
        p.drawRoundedRect(QRectF(1, 5, 16, 8), 2, 2);
        // Three short strokes at x 3, 6 and 9 on the body's middle line.
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(3 + 3 * i, 9), QPointF(4 + 3 * i, 9));
        // Only the Online suffix counts as online; every other DVR suffix draws the grey dot.
        led(p, name.endsWith("Online") ? online : offline);
    } else if (name.startsWith("Camera")) {
        p.setBrush(pal.fill);
        p.drawRect(QRectF(1, 5, 11, 8));
        QPolygonF lens;
        // A lens wedge from the body's right edge at x 12, opening out to x 17.
        lens << QPointF(12, 8) << QPointF(17, 5) << QPointF(17, 13) << QPointF(12, 10);
        p.drawPolygon(lens);
        // A Camera name ending in neither Online nor Monitor gets the playback colour, so
        // CameraPlayback needs no test of its own.
        led(p, name.endsWith("Online") ? online : name.endsWith("Monitor") ? monitor : playback);
    } else if (name.startsWith("IPC")) {
        p.setBrush(pal.fill);
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.setBrush(pal.frame);
        p.drawEllipse(QRectF(6, 6, 4, 4));
        // IPC also tests Offline, giving four dot colours; any remaining suffix falls to the
        // playback colour.
        led(p,
            name.endsWith("Online")        ? online
                : name.endsWith("Offline") ? offline
                : name.endsWith("Monitor") ? monitor
                                           : playback);
    } else if (name == "view") {
        // A saved view: a grid of four windows.
        p.setBrush(pal.fill);
        p.drawRect(QRectF(1.5, 3.5, 15, 11));
        p.setPen(QPen(pal.accent, 1));
        p.drawLine(QPointF(9, 4), QPointF(9, 14));
        p.drawLine(QPointF(2, 9), QPointF(16, 9));
    } else if (name == "Emap") {
        // A folded floor plan.
        p.setBrush(pal.fill);
        QPolygonF sheet;
        sheet << QPointF(1.5, 4) << QPointF(6, 2) << QPointF(12, 4) << QPointF(16.5, 2) << QPointF(16.5, 14)
              << QPointF(12, 16) << QPointF(6, 14) << QPointF(1.5, 16);
        p.drawPolygon(sheet);
        p.setPen(QPen(pal.accent, 1));
        p.drawLine(QPointF(6, 2.5), QPointF(6, 13.5));
        p.drawLine(QPointF(12, 4.5), QPointF(12, 15.5));
    } else if (name == "close_white") {
        // Drawn white with a 2-pixel pen whatever the palette, so both skins get the same mark.
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    } else if (name == "AlarmIn" || name == "AlarmOut") {
        // Both alarm icons share the bell; only the fill tells input from output.
        p.setBrush(name == "AlarmIn" ? QColor(220, 70, 60) : QColor(230, 150, 40));
        QPainterPath bell;
        bell.moveTo(9, 2);
        // The bell is closed by two cubic curves mirrored about x 9 and joined by the rim at y 13;
        // the clapper circle hangs below it.
        bell.cubicTo(3, 3, 4, 10, 2, 13);
        bell.lineTo(16, 13);
        bell.cubicTo(14, 10, 15, 3, 9, 2);
        p.drawPath(bell);
        p.drawEllipse(QRectF(7.5, 13.5, 3, 3));
    }
    return img;
}

// One tab-bar glyph on a 26 x 26 button; the "_pass" look has a hover background.
QImage tabGlyph(const QString &base, bool hover, const Palette &pal)
{
    QImage img = canvas(26, 26);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The hover look, saved as the _pass files, paints a rounded plate first: red for close and
    // the palette's hover colour for the rest.
    if (hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(base == "close" ? QColor(210, 60, 50) : pal.hover);
        p.drawRoundedRect(QRectF(1, 1, 24, 24), 4, 4);
    }
    // On the red close plate the ink turns white; every other case uses the palette's text colour.
    const QColor ink = hover && base == "close" ? QColor(Qt::white) : pal.text;
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // A base that matches no branch leaves only the plate, or an empty image when not hovered.
    if (base == "addtab") {
        p.drawLine(QPointF(13, 7), QPointF(13, 19));
        p.drawLine(QPointF(7, 13), QPointF(19, 13));
    } else if (base == "tab_list") {
        for (int y : {8, 13, 18})
            p.drawLine(QPointF(7, y), QPointF(19, y));
    } else if (base == "close") {
        p.drawLine(QPointF(8, 8), QPointF(18, 18));
        p.drawLine(QPointF(18, 8), QPointF(8, 18));
    } else if (base == "min") {
        p.drawLine(QPointF(8, 17), QPointF(18, 17));
    } else if (base == "max") {
        p.drawRect(QRectF(8, 8, 10, 10));
    } else if (base == "reinstate") {
        // Restore: a front square with the corner of a second square behind it, offset 3 up and to
        // the right.
        p.drawRect(QRectF(7, 10, 9, 9));
        p.drawPolyline(QPolygonF() << QPointF(10, 10) << QPointF(10, 7) << QPointF(19, 7) << QPointF(19, 16)
                                   << QPointF(16, 16));
    } else if (base == "user") {
        p.drawEllipse(QRectF(10, 5, 6, 6));
        // The shoulders are the upper half of an ellipse, 0 to 180 degrees, under the head circle.
        p.drawArc(QRectF(6, 13, 14, 12), 0, 180 * 16);
    } else if (base == "setting") {
        p.drawEllipse(QRectF(9, 9, 8, 8));
        // Eight teeth at 45-degree steps, each a stroke from radius 5 to 8 around (13, 13), ring
        // the 8-pixel hub.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(13 + 5 * std::cos(a), 13 + 5 * std::sin(a)),
                       QPointF(13 + 8 * std::cos(a), 13 + 8 * std::sin(a)));
        }
    }
    return img;
}

QImage cpuGauge(bool red, const Palette &pal)
{
    QImage img = canvas(26, 26);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.frame, 1.5));
    // Only the body fill changes: red for cpu_red, the accent otherwise.
    p.setBrush(red ? QColor(210, 60, 50) : pal.accent);
    p.drawRect(QRectF(7, 7, 12, 12));
    // Three pins per edge at 9.5, 13 and 16.5; the same value serves as x for the top and bottom
    // pins and as y for the left and right ones.
    for (int i = 0; i < 3; ++i) {
        const double x = 9.5 + 3.5 * i;
        p.drawLine(QPointF(x, 3), QPointF(x, 7));
        p.drawLine(QPointF(x, 19), QPointF(x, 23));
        p.drawLine(QPointF(3, x), QPointF(7, x));
        p.drawLine(QPointF(19, x), QPointF(23, x));
    }
    return img;
}

// An orange warning triangle with a white "!" filling a w x h picture.
void warningSign(QPainter &p, double w, double h)
{
    // Heights are laid out on a 26-unit scale and stretched by sy, while the width uses w
    // directly. At 26 x 26 sy is 1; at 34 x 30 it is about 1.15. The triangle keeps a 2-pixel
    // margin at the sides.
    const double cx = w / 2, sy = h / 26;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 160, 30));
    p.drawPolygon(QPolygonF() << QPointF(cx, 3 * sy) << QPointF(w - 2, 22 * sy) << QPointF(2, 22 * sy));
    p.setPen(QPen(Qt::white, 2.2 * sy, Qt::SolidLine, Qt::RoundCap));
    // The "!" is a stroke from 9 to 15 units with a dot at 19; the positions and the pen width are
    // all scaled by sy.
    p.drawLine(QPointF(cx, 9 * sy), QPointF(cx, 15 * sy));
    p.drawPoint(QPointF(cx, 19 * sy));
}

QImage speaker(int look, const Palette &pal) // 0 on, 1 off, 2 warning
{
    QImage img = canvas(26, 26);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Look 2 returns the warning sign before any speaker is drawn; looks 0 and 1 share the speaker
    // body.
    if (look == 2) {
        warningSign(p, 26, 26);
        return img;
    }
    p.setPen(QPen(pal.text, 1.5));
    p.setBrush(pal.text);
    p.drawPolygon(QPolygonF() << QPointF(4, 10) << QPointF(8, 10) << QPointF(13, 5) << QPointF(13, 21) << QPointF(8, 16)
                              << QPointF(4, 16));
    p.setBrush(Qt::NoBrush);
    // Look 0 adds two sound arcs from -60 to +60 degrees; look 1 draws a red cross instead.
    if (look == 0) {
        p.drawArc(QRectF(10, 8, 8, 10), -60 * 16, 120 * 16);
        p.drawArc(QRectF(10, 5, 13, 16), -60 * 16, 120 * 16);
    } else {
        p.setPen(QPen(QColor(210, 60, 50), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 9), QPointF(23, 17));
        p.drawLine(QPointF(23, 9), QPointF(16, 17));
    }
    return img;
}

QImage titleBar(int w, int h, const Palette &pal, bool withMark)
{
    // Not cleared to transparent: the gradient fills the whole rectangle, so the strip is opaque.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, h);
    // From the fill colour 15% lighter at the top to the background at the bottom.
    g.setColorAt(0, pal.fill.lighter(115));
    g.setColorAt(1, pal.background);
    p.fillRect(img.rect(), g);
    // The mark is a ring: an accent disc 16 across with a background disc 8 across over it, both
    // centred at x 16 on the middle of the height.
    if (withMark) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(pal.accent);
        p.drawEllipse(QRectF(8, h / 2.0 - 8, 16, 16));
        p.setBrush(pal.background);
        p.drawEllipse(QRectF(12, h / 2.0 - 4, 8, 8));
    }
    return img;
}

// A button strip of four looks side by side: normal, hover, pressed, disabled.
QImage buttonStrip(const Palette &pal)
{
    const int w = 80, h = 28;
    // Four 80 x 28 frames side by side make a 320-pixel strip.
    QImage img = canvas(4 * w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fills[4] = {pal.fill, pal.hover, pal.accent, pal.background};
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(pal.frame, 1));
        p.setBrush(fills[i]);
        // Frame i starts at i * 80; the half-pixel offsets and the width less one keep the 1-pixel
        // outline inside its own frame.
        p.drawRoundedRect(QRectF(i * w + 0.5, 0.5, w - 1, h - 1), 4, 4);
    }
    return img;
}

// Pictures of the pop-up dialogs.

QImage messageWarning()
{
    QImage img = canvas(34, 30);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The speaker's warning sign, stretched to 34 x 30.
    warningSign(p, 34, 30);
    return img;
}

// The picture of a box that tells of something done: a green disc with a tick, 34 x 30.
QImage messageDone()
{
    QImage img = canvas(34, 30);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 170, 90));
    p.drawEllipse(QRectF(5, 3, 24, 24));
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The tick is a polyline whose rounded joins soften its corner.
    p.drawPolyline(QPolygonF({QPointF(11, 15.5), QPointF(15.5, 20), QPointF(23, 10.5)}));
    return img;
}

// A period fill of the schedule bars: a small swatch drawn scaled, lighter at the top.
QImage periodSwatch(const QColor &colour)
{
    QImage img = canvas(8, 16);
    QPainter p(&img);
    QLinearGradient fill(0, 0, 0, 16);
    // 25% lighter at the top, the given colour at the bottom.
    fill.setColorAt(0, colour.lighter(125));
    fill.setColorAt(1, colour);
    p.fillRect(img.rect(), fill);
    return img;
}

// The cursor over a free part of a schedule bar: a pencil, 24 x 24.
QImage drawCursor()
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    p.setBrush(QColor(250, 200, 60));
    // The pencil outline runs from the tip at (4, 20) to the back edge between (17, 3) and (21,
    // 7), with a dark 1.5-pixel outline.
    p.drawPolygon(QPolygonF({QPointF(4, 20), QPointF(6, 14), QPointF(17, 3), QPointF(21, 7), QPointF(10, 18)}));
    return img;
}

// The cursor over an armed part of a schedule bar: an eraser, 24 x 24, drawn in both skins' colours
// so that it shows on a period, a free slot and the page around them.
QImage eraseCursor()
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The block tilted to the lower left: its rubber end pink, its sleeve blue.
    p.setBrush(QColor(240, 130, 150));
    p.drawPolygon(QPolygonF({QPointF(3, 15), QPointF(9, 9), QPointF(15, 15), QPointF(9, 21)}));
    p.setBrush(QColor(80, 140, 220));
    // The two squares share the edge from (9, 9) to (15, 15), and the sleeve is drawn over it.
    p.drawPolygon(QPolygonF({QPointF(9, 9), QPointF(15, 3), QPointF(21, 9), QPointF(15, 15)}));
    p.setPen(QPen(Qt::white, 1));
    // A white highlight along the sleeve's upper edge.
    p.drawLine(QPointF(11, 8.5), QPointF(15.5, 4));
    return img;
}

// An on/off switch of a setting, 36 x 18, in a strip of four looks (rest, hover, pressed,
// disabled): off is a hollow track with the knob on the left, on a track filled with the accent
// and the knob on the right, so that the state reads without colour too.
QImage switchStrip(bool on, const Palette &pal)
{
    const int w = 36, h = 18;
    QImage img = canvas(4 * w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Each frame is drawn after translating by frame * 36, so the shape code below works in one
    // frame's coordinates; save and restore undo the shift.
    for (int frame = 0; frame < 4; ++frame) {
        p.save();
        p.translate(frame * w, 0);
        const bool disabled = frame == 3;
        QColor track = on ? pal.accent : pal.fill;
        // Track colour: frame 0 takes the plain colour, frame 1 a lighter accent or the hover
        // colour, frame 2 a darker one; frame 3 then overrides both states with the frame or
        // background colour.
        if (frame == 1)
            track = on ? pal.accent.lighter(115) : pal.hover;
        else if (frame == 2)
            track = on ? pal.accent.darker(120) : pal.hover.darker(110);
        if (disabled)
            track = on ? pal.frame : pal.background;
        p.setPen(QPen(disabled ? pal.frame : (on ? pal.accent.darker(130) : pal.frame), 1.2));
        p.setBrush(track);
        // A corner radius of half the inner height, 16 / 2 = 8, makes both ends fully round.
        p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), (h - 2) / 2.0, (h - 2) / 2.0);
        // The 12-pixel knob sits at x 3 when off and at 36 - 18 + 3 = 21 when on, 3 pixels from
        // either end of the track.
        const QRectF knob(on ? w - h + 3 : 3, 3, h - 6, h - 6);
        p.setPen(QPen(on ? pal.accent.darker(130) : pal.frame, 1));
        // The disabled knob takes the fill colour instead of white.
        p.setBrush(disabled ? pal.fill : QColor(Qt::white));
        p.drawEllipse(knob);
        if (on) { // a small tick in the free end
            p.setPen(QPen(disabled ? pal.fill : QColor(Qt::white), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The tick spans x 7 to 14, the half that the knob leaves free when on.
            p.drawPolyline(QPolygonF({QPointF(7, 9), QPointF(9.5, 11.5), QPointF(14, 6.5)}));
        }
        p.restore();
    }
    return img;
}

// The mark of an alarm type whose linkage is on, 18 x 18: a tick in a filled circle.
QImage openMark(const Palette &pal)
{
    QImage img = canvas(18, 18);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.accent);
    // An accent disc with a 1.5-pixel margin, with a white tick drawn on top.
    p.drawEllipse(QRectF(1.5, 1.5, 15, 15));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(5, 9), QPointF(8, 12), QPointF(13, 6)}));
    return img;
}

// A channel card's picture of the record plan: a camera with a red recording dot, 64 x 48.
QImage recordChannelPicture(const Palette &pal)
{
    QImage img = canvas(64, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.frame, 1.5));
    p.setBrush(pal.hover);
    // The camera body and lens are outlined in the frame colour and filled with hover; an accent
    // lens disc sits at (24, 25).
    p.drawRoundedRect(QRectF(6, 14, 36, 22), 3, 3);
    p.drawPolygon(QPolygonF({QPointF(42, 21), QPointF(56, 14), QPointF(56, 36), QPointF(42, 29)}));
    p.setBrush(pal.accent);
    p.drawEllipse(QPointF(24, 25), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 60, 50));
    // The red recording dot sits at the upper left, above the body.
    p.drawEllipse(QPointF(11, 9), 4, 4);
    return img;
}

// The title-bar close button of a dialog, 18 x 18; the hover look on a red square.
QImage dialogClose(bool hover, const Palette &pal)
{
    QImage img = canvas(18, 18);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Hover paints a red square over the whole 18 pixels and turns the cross white; the plain look
    // uses the palette's text colour.
    if (hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 60, 50));
        p.drawRoundedRect(QRectF(0, 0, 18, 18), 3, 3);
    }
    p.setPen(QPen(hover ? QColor(Qt::white) : pal.text, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(13, 13));
    p.drawLine(QPointF(13, 5), QPointF(5, 13));
    return img;
}

// The toast's text icon: an "i" in a circle, three 16 x 16 looks stacked (normal, hover, pressed).
QImage textTipStrip(const Palette &pal)
{
    QImage img = canvas(16, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The three looks are stacked vertically, 16 pixels apart: the accent, 25% lighter, then 25%
    // darker.
    const QColor fills[3] = {pal.accent, pal.accent.lighter(125), pal.accent.darker(125)};
    for (int i = 0; i < 3; ++i) {
        const double top = 16.0 * i;
        p.setPen(Qt::NoPen);
        p.setBrush(fills[i]);
        p.drawEllipse(QRectF(1, top + 1, 14, 14));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        // The "i" is a point above a short stroke, white on every look.
        p.drawPoint(QPointF(8, top + 4.5));
        p.drawLine(QPointF(8, top + 7.5), QPointF(8, top + 12));
    }
    return img;
}

// The toast's open-folder button, 23 x 23.
QImage folderButton(const Palette &pal)
{
    QImage img = canvas(23, 23);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.frame, 1));
    p.setBrush(QColor(230, 190, 80));
    QPainterPath back;
    back.moveTo(2, 5);
    back.lineTo(9, 5);
    back.lineTo(11, 7);
    back.lineTo(20, 7);
    back.lineTo(20, 18);
    back.lineTo(2, 18);
    back.closeSubpath();
    p.drawPath(back);
    // A lighter front flap, slanted at the left, is drawn over the back outline.
    p.setBrush(QColor(245, 210, 110));
    p.drawPolygon(QPolygonF() << QPointF(2, 18) << QPointF(5, 10) << QPointF(22, 10) << QPointF(20, 18));
    return img;
}

// The login dialog's background, 754 x 478: a rounded panel with a coloured head and the camera mark.
QImage loginBackground(const Palette &pal)
{
    QImage img = canvas(754, 478);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // The panel is inset half a pixel so that the 1-pixel border stays inside the 754 x 478 image.
    panel.addRoundedRect(QRectF(0.5, 0.5, 753, 477), 10, 10);
    p.setPen(QPen(pal.frame, 1));
    p.setBrush(pal.background);
    p.drawPath(panel);
    // Clipping to the panel path keeps the coloured head inside the rounded top corners; clipping
    // is switched off before the mark and the guide line so they are not cut.
    p.setClipPath(panel);
    // The head gradient runs from the top-left corner toward (754, 110), from a 40% darker accent
    // to the accent.
    QLinearGradient head(0, 0, 754, 110);
    head.setColorAt(0, pal.accent.darker(140));
    head.setColorAt(1, pal.accent);
    p.fillRect(QRectF(0, 0, 754, 110), head);
    p.setClipping(false);
    // Camera mark in the head.
    p.setPen(QPen(QColor(255, 255, 255, 230), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The camera mark is drawn in nearly opaque white over the head, near its horizontal centre.
    p.drawRoundedRect(QRectF(337, 36, 56, 38), 6, 6);
    p.drawEllipse(QPointF(365, 55), 11, 11);
    p.drawPolygon(QPolygonF() << QPointF(393, 48) << QPointF(415, 38) << QPointF(415, 72) << QPointF(393, 62));
    // The field rows' guide line under the check boxes.
    p.setPen(QPen(pal.frame, 1));
    p.drawLine(QPointF(260, 300), QPointF(501, 300));
    return img;
}

// A strip of four 41 x 41 frames of the user or the lock glyph; frame 0 suits the dark skin, 3 the light one.
QImage fieldGlyphStrip(bool lock)
{
    // Fixed inks, independent of the palette, so both skins write the same strip.
    const QColor inks[4] = {QColor(225, 228, 235), QColor(56, 160, 230), QColor(150, 150, 150), QColor(70, 76, 88)};
    QImage img = canvas(164, 41);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int f = 0; f < 4; ++f) {
        p.save();
        // Shifts the drawing into frame f's 41-pixel slot.
        p.translate(41 * f, 0);
        p.setPen(QPen(inks[f], 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // The lock is a body with an arc shackle; the user is a head circle over the upper half of
        // an ellipse.
        if (lock) {
            p.drawRoundedRect(QRectF(13, 19, 15, 12), 2, 2);
            p.drawArc(QRectF(15, 11, 11, 14), 0, 180 * 16);
        } else {
            p.drawEllipse(QRectF(15, 10, 11, 11));
            p.drawArc(QRectF(11, 22, 19, 16), 0, 180 * 16);
        }
        p.restore();
    }
    return img;
}

// The main menu's glyphs, strips of four 16 x 16 frames; frame 0 suits the dark skin, 3 the light one.
QImage menuGlyphStrip(const QString &name)
{
    // The same fixed inks as the field glyphs, here on 16-pixel frames.
    const QColor inks[4] = {QColor(225, 228, 235), QColor(56, 160, 230), QColor(150, 150, 150), QColor(70, 76, 88)};
    QImage img = canvas(64, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int f = 0; f < 4; ++f) {
        p.save();
        p.translate(16 * f, 0);
        p.setPen(QPen(inks[f], 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        if (name == "lock") {
            p.drawRoundedRect(QRectF(3.5, 7.5, 9, 7), 1, 1);
            p.drawArc(QRectF(5, 2.5, 6, 9), 0, 180 * 16);
        } else if (name == "switchuser") {
            p.drawEllipse(QRectF(2.5, 3, 5, 5));
            p.drawArc(QRectF(1, 9, 8, 8), 0, 180 * 16);
            p.drawEllipse(QRectF(9, 2, 4, 4));
            p.drawArc(QRectF(8, 7, 7, 7), 0, 180 * 16);
        } else if (name == "Document") {
            p.drawRect(QRectF(3.5, 1.5, 9, 13));
            for (int y : {5, 8, 11})
                p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
        } else {
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            p.drawPoint(QPointF(8, 5));
            p.drawLine(QPointF(8, 7.5), QPointF(8, 11.5));
        }
        p.restore();
    }
    return img;
}

// The program icon: a camera lens in a rounded square.
QImage programIcon()
{
    // Fixed colours with no palette, so both skins write the same icon, as PNG data although it is
    // named icon.ico.
    QImage img = canvas(96, 96);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 120, 200));
    // A rounded blue square, then a light ring, a dark lens and a small highlight, all concentric
    // at (48, 48).
    p.drawRoundedRect(QRectF(4, 4, 88, 88), 18, 18);
    p.setBrush(QColor(240, 244, 250));
    p.drawEllipse(QRectF(22, 22, 52, 52));
    p.setBrush(QColor(30, 33, 40));
    p.drawEllipse(QRectF(34, 34, 28, 28));
    p.setBrush(QColor(56, 160, 230));
    p.drawEllipse(QRectF(42, 42, 8, 8));
    return img;
}

// The background of the title strip's gauge pop-up, 150 x 88.
QImage gaugeBackground(const Palette &pal)
{
    QImage img = canvas(150, 88);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.frame, 1));
    // A dark fill at alpha 235 in both skins; only the 1-pixel border follows the palette.
    p.setBrush(QColor(30, 33, 40, 235));
    p.drawRoundedRect(QRectF(0.5, 0.5, 149, 87), 4, 4);
    return img;
}

// The information mark, 23 x 23.
QImage informationIcon(const Palette &pal)
{
    QImage img = canvas(23, 23);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.accent);
    p.drawEllipse(QRectF(1, 1, 21, 21));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(10, 5, 3, 3));
    // The dot and stem of the "i", white on the accent disc.
    p.drawRoundedRect(QRectF(10, 10, 3, 8), 1, 1);
    return img;
}

// One step of the first-run set-up's two-step bar, 325 x 41: an arrow, lit when it is the current step.
// A section button of the live page's side panel: the open section carries an accent line.
QImage sectionButton(bool open, bool hover, const Palette &pal)
{
    // An opaque 210 x 40 button: no transparent canvas is needed because the gradient covers every
    // pixel.
    const int w = 210, h = 40;
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    // Base colour: open uses hover, lightened 10% when hovered; closed uses fill, or hover when
    // hovered.
    const QColor base = open ? (hover ? pal.hover.lighter(110) : pal.hover) : (hover ? pal.hover : pal.fill);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, base.lighter(108));
    g.setColorAt(1, base);
    p.fillRect(img.rect(), g);
    p.setPen(pal.frame);
    // A frame-coloured line runs along the bottom row, y 39.
    p.drawLine(0, h - 1, w - 1, h - 1);
    // Only the open state gets the 4-pixel accent bar at the left.
    if (open)
        p.fillRect(QRect(0, 0, 4, h), pal.accent);
    return img;
}

QImage stepImage(bool first, bool current, const Palette &pal)
{
    QImage img = canvas(325, 41);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF arrow;
    // Both steps point right with the tip at (324, 20.5); the second step also has a notch at the
    // left reaching x 19.
    if (first)
        arrow << QPointF(0, 0) << QPointF(305, 0) << QPointF(324, 20.5) << QPointF(305, 41) << QPointF(0, 41);
    else
        arrow << QPointF(0, 0) << QPointF(305, 0) << QPointF(324, 20.5) << QPointF(305, 41) << QPointF(0, 41)
              << QPointF(19, 20.5);
    p.setPen(QPen(pal.frame, 1));
    // The current step is filled with the accent, the other with the fill colour.
    p.setBrush(current ? pal.accent : pal.fill);
    p.drawPolygon(arrow);
    return img;
}

// The login dialog's show-password button, 20 x 20: an eye.
QImage eyeGlyph(const Palette &pal)
{
    QImage img = canvas(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.frame, 1.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath eye;
    eye.moveTo(2, 10);
    // Two quadratic curves meet at (2, 10) and (18, 10), with control points at y 2 and y 18
    // forming the lids; the pupil is a filled disc of radius 2.5.
    eye.quadTo(10, 2, 18, 10);
    eye.quadTo(10, 18, 2, 10);
    p.drawPath(eye);
    p.setBrush(pal.frame);
    p.drawEllipse(QPointF(10, 10), 2.5, 2.5);
    return img;
}

// The alarm pop-up: a round red badge with a bell, lit or dimmed (the blink's two pictures), 64 x 64.
QImage alarmBadge(bool lit)
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The unlit picture lowers the border alpha from 230 to 120 and the bell alpha from 110 to 60,
    // and darkens the disc.
    p.setPen(QPen(QColor(255, 255, 255, lit ? 230 : 120), 2));
    p.setBrush(lit ? QColor(214, 48, 40) : QColor(120, 40, 36));
    p.drawEllipse(QRectF(3, 3, 58, 58));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, lit ? 110 : 60));
    QPainterPath bell;
    bell.moveTo(22, 24);
    // The bell's dome is two quadratic curves meeting at (32, 10), flaring to a rim at y 30.
    bell.quadTo(22, 10, 32, 10);
    bell.quadTo(42, 10, 42, 24);
    bell.lineTo(45, 30);
    bell.lineTo(19, 30);
    bell.closeSubpath();
    p.drawPath(bell);
    return img;
}

// The handling button of an event row, 16 x 16: a tick in a box, grey once handled.
QImage doneButton(bool enabled, const Palette &pal)
{
    QImage img = canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Box and tick share one colour: the accent when enabled, the frame colour once handled.
    const QColor c = enabled ? pal.accent : pal.frame;
    p.setPen(QPen(c, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF() << QPointF(4, 8) << QPointF(7, 11) << QPointF(12, 5));
    return img;
}

// Writes the login and first-run pictures; each save runs even after a failure, because ok stands
// to the right of &&.
bool drawLoginArt(const QString &root, const Palette &pal)
{
    bool ok = save(loginBackground(pal), root + "/TabImages/bg.png");
    ok = save(fieldGlyphStrip(false), root + "/TabImages/UserName.png") && ok;
    ok = save(fieldGlyphStrip(true), root + "/TabImages/Password.png") && ok;
    ok = save(informationIcon(pal), root + "/TabImages/Information.png") && ok;
    ok = save(eyeGlyph(pal), root + "/TabImages/see.png") && ok;
    // Four step pictures: the first or second step, each current (check) or not (normal).
    ok = save(stepImage(true, true, pal), root + "/Dialog/step1_check.png") && ok;
    ok = save(stepImage(true, false, pal), root + "/Dialog/step1_normal.png") && ok;
    ok = save(stepImage(false, true, pal), root + "/Dialog/step2_check.png") && ok;
    ok = save(stepImage(false, false, pal), root + "/Dialog/step2_normal.png") && ok;
    return ok;
}

// A page's glyph in a square of side `size`: the start-page tiles and the picture tabs share it.
void pageGlyph(QPainter &p, const QString &page, double size, const QColor &ink)
{
    // Shapes are laid out on a 64-unit square and scaled by size / 64: 1 for the tile's 64-pixel
    // glyph and 0.625 for the tab's 40-pixel one, where the 3.5 pen becomes about 2.2 pixels.
    const double u = size / 64.0;
    p.save();
    p.scale(u, u);
    p.setPen(QPen(ink, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Names are tested in order, and several page names share one glyph; a name matching none
    // leaves the square empty.
    if (page == "Monitor" || page == "LiveView" || page == "VideoWall") {
        p.drawRoundedRect(QRectF(10, 14, 44, 30), 3, 3);
        p.drawLine(QPointF(32, 44), QPointF(32, 52));
        p.drawLine(QPointF(22, 52), QPointF(42, 52));
        // VideoWall splits the screen into four with a cross; the other two get a filled play
        // triangle.
        if (page == "VideoWall") {
            p.drawLine(QPointF(32, 14), QPointF(32, 44));
            p.drawLine(QPointF(10, 29), QPointF(54, 29));
        } else {
            p.setBrush(ink);
            p.drawPolygon(QPolygonF() << QPointF(28, 22) << QPointF(38, 29) << QPointF(28, 36));
        }
    } else if (page == "AlarmInfo" || page == "Event" || page == "AlarmConfig" || page == "EventConfig") {
        QPainterPath bell;
        bell.moveTo(18, 44);
        bell.cubicTo(22, 38, 18, 16, 32, 14);
        bell.cubicTo(46, 16, 42, 38, 46, 44);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawEllipse(QPointF(32, 49), 4, 4);
        // Config names add a small circle at the upper right of the bell.
        if (page.contains("Config"))
            p.drawEllipse(QPointF(48, 18), 6, 6);
    } else if (page == "playback" || page == "Playback") {
        p.drawEllipse(QPointF(32, 32), 20, 20);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF() << QPointF(27, 22) << QPointF(42, 32) << QPointF(27, 42));
    } else if (page == "Map") {
        QPainterPath pin;
        pin.moveTo(32, 54);
        pin.cubicTo(16, 36, 18, 12, 32, 12);
        pin.cubicTo(46, 12, 48, 36, 32, 54);
        p.drawPath(pin);
        p.drawEllipse(QPointF(32, 27), 6, 6);
    } else if (page == "VersionInfo" || page == "Log") {
        p.drawRoundedRect(QRectF(16, 10, 32, 44), 3, 3);
        for (int y : {22, 31, 40})
            p.drawLine(QPointF(23, y), QPointF(41, y));
    } else if (page == "UserManager" || page == "User2") {
        p.drawEllipse(QPointF(32, 22), 9, 9);
        p.drawArc(QRectF(14, 34, 36, 30), 0, 180 * 16);
    } else if (page == "DeviceManager" || page == "Devices" || page == "DeviceConfig" || page == "DeviceCFG") {
        for (int y : {14, 30}) {
            p.drawRoundedRect(QRectF(12, y, 40, 12), 2, 2);
            // A point near the right end of each of the two stacked boxes.
            p.drawPoint(QPointF(45, y + 6));
        }
        // Config and CFG names add a small circle below; the others get a vertical stroke.
        if (page.contains("Config") || page.contains("CFG"))
            p.drawEllipse(QPointF(44, 51), 6, 6);
        else
            p.drawLine(QPointF(32, 42), QPointF(32, 54));
    } else if (page == "TourConfig" || page == "TourTask") {
        // A 300-degree arc from 30 degrees leaves its gap at the right, where the filled arrow
        // head sits.
        p.drawArc(QRectF(14, 14, 36, 36), 30 * 16, 300 * 16);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF() << QPointF(46, 12) << QPointF(50, 24) << QPointF(38, 22));
    } else if (page == "RecordPlan") {
        p.drawRoundedRect(QRectF(12, 14, 40, 38), 3, 3);
        p.drawLine(QPointF(12, 24), QPointF(52, 24));
        // The red disc is a fixed colour, the same in both skins.
        p.setBrush(QColor(210, 60, 50));
        p.drawEllipse(QPointF(32, 38), 6, 6);
    } else if (page == "Home") {
        p.drawPolyline(QPolygonF() << QPointF(10, 32) << QPointF(32, 12) << QPointF(54, 32));
        p.drawPolyline(QPolygonF() << QPointF(18, 26) << QPointF(18, 52) << QPointF(46, 52) << QPointF(46, 26));
    } else if (page == "Intercom") {
        p.drawRoundedRect(QRectF(24, 10, 16, 28), 8, 8);
        p.drawArc(QRectF(16, 22, 32, 24), 180 * 16, 180 * 16);
        p.drawLine(QPointF(32, 46), QPointF(32, 54));
    } else if (page == "Access") {
        p.drawRoundedRect(QRectF(16, 28, 32, 24), 3, 3);
        p.drawArc(QRectF(22, 12, 20, 28), 0, 180 * 16);
    } else if (page == "PeopleCounting") {
        p.drawEllipse(QPointF(24, 24), 6, 6);
        p.drawEllipse(QPointF(42, 24), 6, 6);
        p.drawArc(QRectF(12, 34, 24, 22), 0, 180 * 16);
        p.drawArc(QRectF(30, 34, 24, 22), 0, 180 * 16);
    }
    p.restore();
}

// A start-page tile picture, 70 x 70: the glyph on a rounded plate.
QImage tilePicture(const QString &page, const Palette &pal)
{
    QImage img = canvas(70, 70);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.accent);
    p.drawRoundedRect(QRectF(1, 1, 68, 68), 12, 12);
    // The 3-pixel shift centres the 64-unit glyph on the 70-pixel plate.
    p.translate(3, 3);
    pageGlyph(p, page, 64, Qt::white);
    return img;
}

// A picture tab, 100 x 64: the glyph above the strip where the caption is written.
QImage tabPicture(const QString &page, const Palette &pal)
{
    QImage img = canvas(100, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The glyph covers x 31 to 71 and y 2 to 42, leaving the lower part of the picture empty.
    p.translate(31, 2);
    pageGlyph(p, page, 40, pal.accent);
    return img;
}

bool drawPageArt(const QString &root, const Palette &pal)
{
    bool ok = true;
    // Tile pictures go under Newtab with the page name; tab pictures go under TabImages with
    // _normal added.
    for (const char *name : {"VideoWall", "LiveView", "Intercom", "Access", "Event", "PeopleCounting", "Playback",
                             "Map", "Log", "DeviceCFG", "User2", "Devices", "TourTask", "EventConfig", "RecordPlan"})
        ok = save(tilePicture(name, pal), root + "/Newtab/" + name + ".png") && ok;
    for (const char *name : {"Monitor", "AlarmInfo", "playback", "Map", "VersionInfo", "UserManager", "DeviceManager",
                             "TourConfig", "AlarmConfig", "RecordPlan", "DeviceConfig"})
        ok = save(tabPicture(name, pal), root + "/TabImages/" + name + "_normal.png") && ok;
    // Home is saved last, without the suffix, and its result is combined like the others.
    return save(tabPicture("Home", pal), root + "/TabImages/Home.png") && ok;
}

// The PTZ direction pad, 127 x 127: a ring of eight arrows around a centre disc; state 0 rest,
// 1 hover, 2 pressed.
QImage ptzPad(int state, const Palette &pal)
{
    QImage img = canvas(127, 127);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Ring colour by state: 0 fill, 1 hover, 2 accent; the centre disc darkens only when pressed.
    const QColor ring = state == 0 ? pal.fill : state == 1 ? pal.hover : pal.accent;
    p.setPen(QPen(pal.frame, 1.5));
    p.setBrush(ring);
    p.drawEllipse(QPointF(62, 62), 61, 61);
    p.setBrush(state == 2 ? pal.accent.darker(120) : pal.background);
    p.drawEllipse(QPointF(62, 62), 25, 25);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.text);
    // Eight arrow heads, one every 45 degrees starting straight up, with the tip at radius 52; the
    // even ones (up, right, down, left) have half-width 7 and the diagonal ones 5.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(62, 62);
        p.rotate(45.0 * i);
        const double size = i % 2 == 0 ? 7 : 5;
        QPainterPath arrow;
        arrow.moveTo(0, -52);
        arrow.lineTo(size, -52 + size * 1.3);
        arrow.lineTo(-size, -52 + size * 1.3);
        arrow.closeSubpath();
        p.drawPath(arrow);
        p.restore();
    }
    p.setPen(QPen(pal.frame, 1));
    // Divider lines sit between the arrows at 22.5 + 45 i degrees. Each runs from radius 26, just
    // outside the 25 centre disc, to 60, inside the 61 ring. Sin gives x and minus cos gives y, so
    // 0 degrees points up.
    for (int i = 0; i < 8; ++i) {
        const double a = (22.5 + 45.0 * i) * M_PI / 180.0;
        p.drawLine(QPointF(62 + 26 * std::sin(a), 62 - 26 * std::cos(a)),
                   QPointF(62 + 60 * std::sin(a), 62 - 60 * std::cos(a)));
    }
    p.setBrush(pal.text);
    p.setPen(Qt::NoPen);
    // A small text-coloured dot marks the very centre.
    p.drawEllipse(QPointF(62, 62), 4, 4);
    return img;
}

// Toolbar glyphs of the device list and the download list, strips of four 16 x 16 frames (rest on
// the dark skin, hover, pressed, rest on the light skin); and the device state strip of two
// (online, offline).
QImage toolStrip(const QString &name, const Palette &pal)
{
    QImage img = canvas(64, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Frame inks are text, accent, darker accent and text again, so frames 0 and 3 look alike
    // within one palette.
    const QColor inks[] = {pal.text, pal.accent, pal.accent.darker(130), pal.text};
    for (int frame = 0; frame < 4; ++frame) {
        p.save();
        p.translate(frame * 16, 0);
        // One 2-pixel round-capped pen for every shape.
        p.setPen(QPen(inks[frame], 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        if (name == "Search") {
            p.drawEllipse(QRectF(2, 2, 8, 8));
            p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        } else if (name == "Add") {
            p.drawLine(QPointF(8, 2), QPointF(8, 14));
            p.drawLine(QPointF(2, 8), QPointF(14, 8));
        } else if (name == "Delete") {
            p.drawLine(QPointF(3, 3), QPointF(13, 13));
            p.drawLine(QPointF(13, 3), QPointF(3, 13));
        } else if (name == "Pencil") {
            p.drawLine(QPointF(3, 13), QPointF(12, 4));
            // The pencil's tip is a short stroke past the end of the shaft.
            p.drawLine(QPointF(3, 13), QPointF(2.5, 13.5));
        } else if (name == "Pause") {
            p.drawLine(QPointF(5.5, 3), QPointF(5.5, 13));
            p.drawLine(QPointF(10.5, 3), QPointF(10.5, 13));
        } else if (name == "Refresh") {
            // A 280-degree arc from 60 degrees leaves a gap at the right, where the arrow head at
            // (11.5, 5) sits.
            p.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 280 * 16);
            p.drawLine(QPointF(11, 1.5), QPointF(11.5, 5));
            p.drawLine(QPointF(11.5, 5), QPointF(8, 5));
        } else if (name == "edit_IP") {
            p.drawLine(QPointF(3, 13), QPointF(12, 4));
            p.drawLine(QPointF(10, 2), QPointF(14, 6));
            p.drawLine(QPointF(2, 14), QPointF(5, 14));
        } else if (name == "Bin") {
            p.drawLine(QPointF(2, 4), QPointF(14, 4));
            p.drawLine(QPointF(6, 4), QPointF(6.5, 2));
            p.drawLine(QPointF(10, 4), QPointF(9.5, 2));
            p.drawPolyline(QPolygonF({QPointF(4, 6), QPointF(5, 14), QPointF(11, 14), QPointF(12, 6)}));
        } else {
            // Import and download point down into the tray, export up out of it.
            const bool in = name != "export";
            // Any name not listed above, such as Import, Download or export, reaches this branch;
            // only export turns the arrow up.
            p.drawLine(QPointF(8, 2), QPointF(8, 10));
            // The arrow head joins the shaft at (8, 10) when pointing in and at (8, 2) when
            // pointing out.
            p.drawLine(QPointF(5, in ? 7 : 5), QPointF(8, in ? 10 : 2));
            p.drawLine(QPointF(11, in ? 7 : 5), QPointF(8, in ? 10 : 2));
            // The open tray under the arrow.
            p.drawPolyline(QPolygonF({QPointF(2, 11), QPointF(2, 14), QPointF(14, 14), QPointF(14, 11)}));
        }
        p.restore();
    }
    return img;
}

QImage onlineStateStrip()
{
    // Two 16-pixel frames: a green dot for online and a grey one for offline, fixed colours for
    // both skins.
    QImage img = canvas(32, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 190, 90));
    p.drawEllipse(QRectF(3, 3, 10, 10));
    p.setBrush(QColor(150, 150, 150));
    p.drawEllipse(QRectF(19, 3, 10, 10));
    return img;
}

bool drawDeviceListArt(const QString &root, const Palette &pal)
{
    bool ok = true;
    // Each name is drawn by toolStrip and saved under Devices; Import and export both take its
    // fallback arrow.
    for (const char *name : {"Search", "Add", "Delete", "Import", "export", "Refresh", "edit_IP"})
        ok = save(toolStrip(name, pal), root + "/Devices/" + name + ".png") && ok;
    // The state strip is written last.
    return save(onlineStateStrip(), root + "/Devices/OnlineState.png") && ok;
}

// The playback page's tab buttons: the shown tab on an accent bar, the other plain; 105 x 40.
QImage playbackTab(bool shown, const Palette &pal)
{
    QImage img = canvas(105, 40);
    QPainter p(&img);
    // The shown tab fills with hover and gets a 4-pixel accent bar along the bottom; both looks
    // get a frame line on the last row.
    p.fillRect(img.rect(), shown ? pal.hover : pal.fill);
    if (shown)
        p.fillRect(QRect(0, 36, 105, 4), pal.accent);
    p.setPen(pal.frame);
    p.drawLine(QPointF(0.5, 39.5), QPointF(104.5, 39.5));
    return img;
}

// The tabs' glyphs, 18 x 18: a recorder (Device) or a folder (Local); bright when the tab is shown.
QImage playbackTabGlyph(bool local, bool shown, const Palette &pal)
{
    QImage img = canvas(18, 18);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is the accent when the tab is shown and the frame colour otherwise, with no
    // fill.
    p.setPen(QPen(shown ? pal.accent : pal.frame, 1.6));
    if (local) {
        QPainterPath folder;
        folder.moveTo(2, 15);
        folder.lineTo(2, 4);
        folder.lineTo(7, 4);
        folder.lineTo(9, 6);
        folder.lineTo(16, 6);
        folder.lineTo(16, 15);
        folder.closeSubpath();
        p.drawPath(folder);
    } else {
        p.drawRoundedRect(QRectF(2, 5, 14, 8), 1.5, 1.5);
        p.drawPoint(QPointF(13, 9));
        p.drawLine(QPointF(5, 15), QPointF(13, 15));
    }
    return img;
}

// The query panel's record type icons, 24 x 24, in the colours the day bar gives those records.
QImage recordTypeIcon(const QString &name)
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Colour by name; a name not listed gets the last colour here and the eye glyph.
    const QColor ink = name == "Normal" ? QColor(40, 200, 70)
        : name == "Manual"              ? QColor(225, 50, 45)
        : name == "Alarm"               ? QColor(50, 100, 240)
        : name == "MotionDetect"        ? QColor(231, 129, 39)
                                        : QColor(145, 65, 255);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // A rounded 20-pixel plate in the record colour, with the symbol drawn over it in white.
    p.drawRoundedRect(QRectF(2, 2, 20, 20), 4, 4);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (name == "Normal") { // a clock: recorded by the schedule
        p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
        p.drawPolyline(QPolygonF({QPointF(12, 8), QPointF(12, 12), QPointF(15, 14)}));
    } else if (name == "Manual") { // the record dot
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 12), 4, 4);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 12), 7, 7);
    } else if (name == "Alarm") {
        QPainterPath bell;
        bell.moveTo(6, 16);
        bell.cubicTo(8, 13, 7, 6, 12, 6);
        bell.cubicTo(17, 6, 16, 13, 18, 16);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(QPointF(11, 18.5), QPointF(13, 18.5));
    } else if (name == "MotionDetect") { // a figure with speed lines
        p.drawEllipse(QPointF(14, 6.5), 1.6, 1.6);
        p.drawPolyline(QPolygonF({QPointF(10, 18), QPointF(13, 13), QPointF(16, 18)}));
        p.drawLine(QPointF(13, 13), QPointF(14, 9));
        p.drawLine(QPointF(5, 10), QPointF(9, 10));
        p.drawLine(QPointF(4, 14), QPointF(8, 14));
    } else { // intelligent: an eye
        QPainterPath eye;
        eye.moveTo(5, 12);
        eye.quadTo(12, 5, 19, 12);
        eye.quadTo(12, 19, 5, 12);
        p.drawPath(eye);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 12), 2, 2);
    }
    return img;
}

// The download list's failed-download mark, 16 x 16: a white cross on red.
QImage errorMark()
{
    QImage img = canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 48, 40));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    return img;
}

// The calendar's arrows: year and month chevrons 20 x 20 ('l', 'r'), the time field's 10 x 7 up
// and down ('u', 'd').
QImage calendarArrow(char way, const Palette &pal)
{
    const bool across = way == 'l' || way == 'r';
    // 'l' and 'r' give 20 x 20 chevrons; any other character gives a 10 x 7 one.
    QImage img = across ? canvas(20, 20) : canvas(10, 7);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.text, across ? 2 : 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (across) {
        // For 'l' the tip is at x 7 and the arms at x 12; 'r' mirrors them to 13 and 8.
        const double tip = way == 'l' ? 7 : 13, back = way == 'l' ? 12 : 8;
        p.drawPolyline(QPolygonF({QPointF(back, 5), QPointF(tip, 10), QPointF(back, 15)}));
    } else {
        // 'u' points up; 'd' and any other character point down.
        const double tip = way == 'u' ? 1.5 : 5.5, back = way == 'u' ? 5.5 : 1.5;
        p.drawPolyline(QPolygonF({QPointF(1.5, back), QPointF(5, tip), QPointF(8.5, back)}));
    }
    return img;
}

// The glyphs of 18 x 18 buttons in table rows and in the search field, strips of four frames side by side: rest, hover,
// pressed and disabled, cut by the sheets' border-image offsets.
QImage rowStrip(const QString &name, const Palette &pal)
{
    // Four 18-pixel frames side by side, 72 wide.
    QImage img = canvas(72, 18);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Inks: text at rest, accent on hover, darker accent when pressed, frame colour when disabled.
    const QColor inks[4] = {pal.text, pal.accent, pal.accent.darker(125), pal.frame};
    for (int frame = 0; frame < 4; ++frame) {
        p.save();
        p.translate(18 * frame, 0);
        // The hover and pressed frames get the hover plate behind the glyph.
        if (frame == 1 || frame == 2) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.hover);
            p.drawRoundedRect(QRectF(0.5, 0.5, 17, 17), 3, 3);
        }
        const QColor ink = inks[frame];
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // Names are tested in order; an unknown name leaves only the plate on frames 1 and 2.
        if (name == "Play") {
            p.setBrush(ink);
            p.drawPolygon(QPolygonF({QPointF(6, 4), QPointF(14, 9), QPointF(6, 14)}));
        } else if (name == "Pencil") {
            p.drawLine(QPointF(3, 13), QPointF(12, 4));
            p.drawLine(QPointF(3, 13), QPointF(2.5, 13.5));
        } else if (name == "Pause") {
            p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 13.5));
            p.drawLine(QPointF(11.5, 4.5), QPointF(11.5, 13.5));
        } else if (name == "Download") {
            p.drawLine(QPointF(9, 3), QPointF(9, 11));
            p.drawPolyline(QPolygonF({QPointF(5.5, 8), QPointF(9, 11.5), QPointF(12.5, 8)}));
            p.drawLine(QPointF(4, 14.5), QPointF(14, 14.5));
        } else if (name == "MoveUp" || name == "MoveDown") { // an arrow: the row goes up or down
            const bool up = name == "MoveUp";
            // The arms sit 4.5 pixels behind the tip: wing at y 8 for up (tip 3.5) and y 10 for
            // down (tip 14.5).
            const double tip = up ? 3.5 : 14.5, base = up ? 14.5 : 3.5, wing = up ? 8 : 10;
            p.drawLine(QPointF(9, tip), QPointF(9, base));
            p.drawPolyline(QPolygonF({QPointF(4.5, wing), QPointF(9, tip), QPointF(13.5, wing)}));
        } else if (name == "Delete") {
            p.drawLine(QPointF(5, 5), QPointF(13, 13));
            p.drawLine(QPointF(13, 5), QPointF(5, 13));
        } else if (name == "Open") {
            QPainterPath folder;
            folder.moveTo(3, 14);
            folder.lineTo(3, 4.5);
            folder.lineTo(7, 4.5);
            folder.lineTo(8.5, 6);
            folder.lineTo(15, 6);
            folder.lineTo(15, 14);
            folder.closeSubpath();
            p.drawPath(folder);
        } else if (name == "Modify") { // a pencil
            p.drawPolygon(
                QPolygonF({QPointF(4, 14), QPointF(4.5, 11), QPointF(11.5, 4), QPointF(14, 6.5), QPointF(7, 13.5)}));
            p.drawLine(QPointF(10, 5.5), QPointF(12.5, 8));
        } else if (name == "AddRole" || name == "AddUser") { // a figure (two for a role) with a plus
            // AddRole puts a second head and shoulders behind the front figure.
            if (name == "AddRole") {
                p.drawEllipse(QPointF(10, 4.5), 2, 2);
                p.drawArc(QRectF(7, 8, 6, 6), 30 * 16, 120 * 16);
            }
            p.drawEllipse(QPointF(6.5, 5.5), 2.3, 2.3);
            p.drawArc(QRectF(2.5, 9, 8, 8), 0, 180 * 16);
            // A plus sign centred at (14, 13.2), at the lower right.
            p.drawLine(QPointF(14, 10.5), QPointF(14, 16));
            p.drawLine(QPointF(11.2, 13.2), QPointF(16.8, 13.2));
        } else if (name == "Search") { // a magnifier
            p.drawEllipse(QPointF(7.5, 7.5), 4.5, 4.5);
            p.drawLine(QPointF(11, 11), QPointF(15, 15));
        } else if (name == "Config") { // a gear
            p.drawEllipse(QPointF(9, 9), 3.5, 3.5);
            // Eight teeth at 45-degree steps, from radius 4.8 to 6.8 around (9, 9).
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                p.drawLine(QPointF(9 + 4.8 * std::cos(a), 9 + 4.8 * std::sin(a)),
                           QPointF(9 + 6.8 * std::cos(a), 9 + 6.8 * std::sin(a)));
            }
        } else if (name == "Login") { // an arrow into the door: log in
            p.drawPolyline(QPolygonF({QPointF(10, 3.5), QPointF(14.5, 3.5), QPointF(14.5, 14.5), QPointF(10, 14.5)}));
            p.drawLine(QPointF(3, 9), QPointF(11, 9));
            p.drawPolyline(QPolygonF({QPointF(8, 6), QPointF(11, 9), QPointF(8, 12)}));
        } else if (name == "Logout") { // the power sign: logged in, a click logs out
            // A 300-degree arc from 120 degrees ends at 60, leaving a 60-degree gap at the top
            // where the vertical bar stands.
            p.drawArc(QRectF(3.5, 4, 11, 11), 120 * 16, 300 * 16);
            p.drawLine(QPointF(9, 2.5), QPointF(9, 9));
        } else if (name == "Map") { // a folded map with a pin
            p.drawPolygon(QPolygonF({QPointF(2.5, 5), QPointF(6.5, 3.5), QPointF(11.5, 5), QPointF(15.5, 3.5),
                                     QPointF(15.5, 14), QPointF(11.5, 15.5), QPointF(6.5, 14), QPointF(2.5, 15.5)}));
            p.drawLine(QPointF(6.5, 3.5), QPointF(6.5, 14));
            p.drawLine(QPointF(11.5, 5), QPointF(11.5, 15.5));
        } else if (name == "Tour") { // a round arrow around a play mark: start the tour
            p.drawArc(QRectF(2.5, 2.5, 13, 13), 60 * 16, 280 * 16);
            // The arrow head at the arc's open end, upper right.
            p.drawPolyline(QPolygonF({QPointF(13.5, 1.5), QPointF(12.8, 4.2), QPointF(10, 3.6)}));
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawPolygon(QPolygonF({QPointF(7.5, 6), QPointF(12, 9), QPointF(7.5, 12)}));
        } else if (name == "Copy") { // two sheets: the day's periods copied to other days
            p.drawRoundedRect(QRectF(6.5, 2.5, 9, 10), 1.5, 1.5);
            // The front sheet is filled so it hides the back sheet's lines: fill at rest, and
            // hover on the hover and pressed frames to match the plate; it stays hollow when
            // disabled.
            p.setBrush(frame == 3 ? Qt::NoBrush : QBrush(frame == 0 ? pal.fill : pal.hover));
            p.drawRoundedRect(QRectF(2.5, 5.5, 9, 10), 1.5, 1.5);
        } else if (name == "Stop") { // a square: stop what runs
            p.setBrush(ink);
            p.drawRect(QRectF(5, 5, 8, 8));
        }
        p.restore();
    }
    return img;
}

// The users tree's icons, strips of three 16 x 16 frames: the dark skin's ink, the accent, the
// white skin's ink. A role is two figures, a user one.
QImage userTreeStrip(bool role)
{
    QImage img = canvas(48, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The inks come from both palettes directly, so every skin writes the same three-frame strip
    // whatever palette drawSkin holds.
    const QColor inks[3] = {SkinPalette::ForStyle(1).text, SkinPalette::ForStyle(1).accent,
                            SkinPalette::ForStyle(2).text};
    for (int frame = 0; frame < 3; ++frame) {
        p.save();
        p.translate(16 * frame, 0);
        p.setPen(QPen(inks[frame], 1.4));
        p.setBrush(Qt::NoBrush);
        if (role) {
            // A role adds a second, outlined figure at the upper right, behind the filled one.
            p.drawEllipse(QPointF(11, 4.5), 2.2, 2.2);
            p.drawArc(QRectF(7, 8, 8, 8), 0, 180 * 16);
        }
        p.setBrush(inks[frame]);
        p.drawEllipse(QPointF(role ? 6 : 8, 5), 2.6, 2.6);
        // The body is a filled half-disc chord, shifted left for a role.
        p.drawChord(QRectF(role ? 1.5 : 3.5, 9, 9, 9), 0, 180 * 16);
        p.restore();
    }
    return img;
}

bool drawPlaybackArt(const QString &root, const Palette &pal)
{
    bool ok = true;
    // Section buttons in four looks: open or closed, each plain or hovered.
    ok = save(sectionButton(true, false, pal), root + "/Playback/checkitem.png") && ok;
    ok = save(sectionButton(true, true, pal), root + "/Playback/checkitem_hover.png") && ok;
    ok = save(sectionButton(false, false, pal), root + "/Playback/uncheckitem.png") && ok;
    ok = save(sectionButton(false, true, pal), root + "/Playback/uncheckitem_hover.png") && ok;
    for (const char *name : {"Normal", "Manual", "Alarm", "MotionDetect", "Intelligent"})
        ok = save(recordTypeIcon(name), root + "/Playback/" + name + ".png") && ok;
    // Download has no branch of its own in toolStrip and takes the fallback arrow.
    ok = save(toolStrip("Pause", pal), root + "/Playback/ToolbarDownloadPause.png") && ok;
    ok = save(toolStrip("Download", pal), root + "/Playback/ToolbarDownLoad.png") && ok;
    ok = save(toolStrip("Bin", pal), root + "/Playback/ListDelete.png") && ok;
    ok = save(errorMark(), root + "/Playback/MentionIconError.png") && ok;
    // Each file name is "a" followed by the direction letter: al, ar, au and ad.
    for (char way : {'l', 'r', 'u', 'd'})
        ok = save(calendarArrow(way, pal), root + "/Playback/a" + QChar(way) + ".png") && ok;
    // Row strips are named Row plus the name; Delete is written to both Playback and Devices.
    for (const char *name : {"Play", "Download", "Pause", "Delete", "Open", "MoveUp", "MoveDown"})
        ok = save(rowStrip(name, pal), root + "/Playback/Row" + name + ".png") && ok;
    for (const char *name : {"Modify", "Config", "Login", "Logout", "Delete"})
        ok = save(rowStrip(name, pal), root + "/Devices/Row" + name + ".png") && ok;
    // The search field of the device trees and the edit button of the user tables.
    ok = save(rowStrip("Search", pal), root + "/User/Search.png") && ok;
    // The Modify pencil is also saved as the user tables' Edit picture.
    ok = save(rowStrip("Modify", pal), root + "/User/Edit.png") && ok;
    // The users page: its tree's icons and the add and delete buttons above the tree.
    ok = save(userTreeStrip(true), root + "/User/TreeRole.png") && ok;
    ok = save(userTreeStrip(false), root + "/User/TreeUser.png") && ok;
    for (const char *name : {"AddRole", "AddUser", "Delete"})
        ok = save(rowStrip(name, pal), root + "/User/" + name + ".png") && ok;
    return ok;
}

// The pager's arrows under the event and log tables, strips of four 12 x 12 frames: rest, hover,
// pressed, disabled. "First" and "Last" carry a bar at the end they go to.
QImage pagerStrip(const QString &name, const Palette &pal)
{
    QImage img = canvas(48, 12);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor inks[4] = {pal.text, pal.accent, pal.accent.darker(125), pal.frame};
    // back marks First and Pre; bar marks First and Last.
    const bool back = name == "First" || name == "Pre";
    const bool bar = name == "First" || name == "Last";
    for (int frame = 0; frame < 4; ++frame) {
        p.save();
        p.translate(12 * frame, 0);
        if (!back) { // the forward arrows mirror the backward ones
            p.translate(12, 0);
            p.scale(-1, 1);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(inks[frame]);
        // With a bar, the triangle moves 1 pixel right to leave room for the bar at x 1.5.
        p.drawPolygon(QPolygonF({QPointF(bar ? 4 : 3, 6), QPointF(bar ? 10 : 9, 1.5), QPointF(bar ? 10 : 9, 10.5)}));
        if (bar)
            p.drawRect(QRectF(1.5, 1.5, 1.8, 9));
        p.restore();
    }
    return img;
}

// The PTZ panel's lens buttons, strips of four 18 x 18 frames (rest, hover, pressed, disabled):
// a magnifier (zoom), focus brackets (focus) or an iris ring (aperture), each with its "+" or "-".
QImage lensStrip(const QString &name, const Palette &pal)
{
    QImage img = canvas(72, 18);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor inks[4] = {pal.text, pal.accent, pal.accent.darker(125), pal.frame};
    // Names ending in Inc add the vertical stroke, turning the minus into a plus.
    const bool more = name.endsWith("Inc");
    for (int frame = 0; frame < 4; ++frame) {
        p.save();
        p.translate(18 * frame, 0);
        if (frame == 1 || frame == 2) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.hover);
            p.drawRoundedRect(QRectF(0.5, 0.5, 17, 17), 3, 3);
        }
        const QColor ink = inks[frame];
        p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // For zoom, the sign is centred in the magnifier's lens.
        QPointF sign(7.5, 7.5);
        if (name.startsWith("Zoom")) {
            p.drawEllipse(QPointF(7.5, 7.5), 5, 5);
            p.drawLine(QPointF(11.2, 11.2), QPointF(15.5, 15.5));
        } else if (name.startsWith("Focus")) {
            for (int corner = 0; corner < 4; ++corner) {
                // corner % 2 picks the right side and corner / 2 the bottom; each bracket's arms
                // reach 4 pixels inward.
                const double x = corner % 2 ? 15.5 : 2.5, y = corner / 2 ? 15.5 : 2.5;
                const double dx = corner % 2 ? -4 : 4, dy = corner / 2 ? -4 : 4;
                p.drawPolyline(QPolygonF({QPointF(x + dx, y), QPointF(x, y), QPointF(x, y + dy)}));
            }
            // Focus and aperture centre the sign at (9, 9).
            sign = QPointF(9, 9);
        } else { // aperture: the iris ring with the edges of its blades, the middle left open
            p.drawEllipse(QPointF(9, 9), 7.5, 7.5);
            for (int i = 0; i < 6; ++i) {
                // Six blade edges, each from a point on the ring at i * 60 degrees to a point at
                // radius 5 turned 0.7 radians further on.
                const double a = i * M_PI / 3;
                p.drawLine(QPointF(9 + 7.5 * std::cos(a), 9 + 7.5 * std::sin(a)),
                           QPointF(9 + 5 * std::cos(a + 0.7), 9 + 5 * std::sin(a + 0.7)));
            }
            sign = QPointF(9, 9);
        }
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(sign + QPointF(-2.5, 0), sign + QPointF(2.5, 0));
        if (more)
            p.drawLine(sign + QPointF(0, -2.5), sign + QPointF(0, 2.5));
        p.restore();
    }
    return img;
}

// A task card's picture of a window layout: the grid of that many windows (6 and 8 with one big one).
QImage layoutPicture(int count, const Palette &pal)
{
    const int w = 176, h = 90;
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.fillRect(img.rect(), pal.background);
    const bool big = count == 6 || count == 8;
    // n is the number of cells per side: 3 for 6 and 4 for 8; otherwise the rounded square root,
    // so 9 gives 3 and 64 gives 8.
    const int n = big ? (count == 6 ? 3 : 4) : qRound(std::sqrt(double(count)));
    // Inside a margin, so that a button's own border never covers the outer lines.
    const int m = 4;
    // Grid line positions come from integer division of the inner 167 x 81: for n 3, x gives 4,
    // 59, 115 and 171, and y gives 4, 31, 58 and 85.
    auto x = [&](int c) { return m + c * (w - 1 - 2 * m) / n; };
    auto y = [&](int r) { return m + r * (h - 1 - 2 * m) / n; };
    QList<QRect> cells;
    if (big) {
        // The large cell spans n - 1 cells each way. Then n cells down the right column and n - 1
        // along the bottom give 1 + 3 + 2 = 6 for n 3 and 1 + 4 + 3 = 8 for n 4.
        cells << QRect(QPoint(x(0), y(0)), QPoint(x(n - 1), y(n - 1)));
        for (int i = 0; i < n; ++i)
            cells << QRect(QPoint(x(n - 1), y(i)), QPoint(x(n), y(i + 1)));
        for (int i = 0; i < n - 1; ++i)
            cells << QRect(QPoint(x(i), y(n - 1)), QPoint(x(i + 1), y(n)));
    } else {
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                cells << QRect(QPoint(x(c), y(r)), QPoint(x(c + 1), y(r + 1)));
    }
    p.setPen(QPen(pal.accent, 1));
    p.setBrush(pal.fill);
    for (const QRect &cell : cells)
        p.drawRect(cell.adjusted(0, 0, -1, -1));
    return img;
}

bool drawTourTaskArt(const QString &root, const Palette &pal)
{
    bool ok = true;
    // One picture per standard layout count, named by the count.
    for (int count : {1, 4, 6, 8, 9, 16, 25, 36, 64})
        ok = save(layoutPicture(count, pal), root + "/TourTask/" + QString::number(count) + ".png") && ok;
    ok = save(toolStrip("Add", pal), root + "/TourTask/ADD.png") && ok;
    ok = save(toolStrip("Bin", pal), root + "/TourTask/ListDelete.png") && ok;
    // Single frames are cut from strips: the rest frame of Delete and Pencil, and the hover frame
    // of Add, scaled smoothly to 48 x 48.
    ok = save(toolStrip("Delete", pal).copy(0, 0, 16, 16), root + "/TourTask/delete.png") && ok;
    ok = save(toolStrip("Add", pal).copy(16, 0, 16, 16).scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
              root + "/TourTask/AddTask.png")
        && ok;
    ok = save(toolStrip("Pencil", pal).copy(0, 0, 16, 16), root + "/TourTask/edit.png") && ok;
    return ok;
}

// Writes one skin's full picture set under root, then the login, page, device-list, playback and
// tour-task groups. It returns false if any file failed, after trying them all.
bool drawSkin(const QString &root, const Palette &pal)
{
    bool ok = true;
    // Pager arrows go to Common; lens buttons and tool strips go to LiveView.
    for (const char *name : {"First", "Pre", "Next", "Last"})
        ok = save(pagerStrip(name, pal), root + "/Common/Page" + name + ".png") && ok;
    for (const char *name : {"ZoomInc", "ZoomDec", "FocusInc", "FocusDec", "ApertureInc", "ApertureDec"})
        ok = save(lensStrip(name, pal), root + "/LiveView/" + name + ".png") && ok;
    for (const char *name : {"Map", "Tour", "Stop"})
        ok = save(rowStrip(name, pal), root + "/LiveView/Tool" + name + ".png") && ok;
    for (const char *name : {"Group", "DVROnline", "DVROffline", "CameraMonitor", "CameraOnline", "CameraPlayback",
                             "IPCOnline", "IPCOffline", "IPCMonitor", "IPCPlayback", "AlarmIn", "AlarmOut"})
        ok = save(treeIcon(name, pal), root + "/TreeIcon/" + name + ".png") && ok;
    for (const char *name : {"Emap", "close_white"})
        ok = save(treeIcon(name, pal), root + "/TreeIcon/" + name + ".png") && ok;
    // The spots of the electronic map.
    ok = save(treeIcon("CameraOnline", pal), root + "/Emap/map_camera.png") && ok;
    ok = save(treeIcon("AlarmIn", pal), root + "/Emap/map_Alarm.png") && ok;
    ok = save(treeIcon("Emap", pal), root + "/Emap/map_scene.png") && ok;
    // Each tab glyph is written plain and as the _pass hover look.
    for (const char *base : {"addtab", "tab_list", "close", "min", "max", "reinstate", "user", "setting"}) {
        ok = save(tabGlyph(base, false, pal), root + "/TabImages/" + base + ".png") && ok;
        ok = save(tabGlyph(base, true, pal), root + "/TabImages/" + base + "_pass.png") && ok;
    }
    // The title strip is 240 wide with the mark; blank is 8 wide without it, at the same 36-pixel
    // height.
    ok = save(titleBar(240, 36, pal, true), root + "/TabImages/title.png") && ok;
    ok = save(titleBar(8, 36, pal, false), root + "/TabImages/blank.png") && ok;
    ok = save(cpuGauge(false, pal), root + "/TabImages/cpu.png") && ok;
    ok = save(cpuGauge(true, pal), root + "/TabImages/cpu_red.png") && ok;
    ok = save(speaker(0, pal), root + "/TabImages/alarm_voice_on.png") && ok;
    ok = save(speaker(1, pal), root + "/TabImages/alarm_voice_off.png") && ok;
    ok = save(speaker(2, pal), root + "/TabImages/alarm_warning.png") && ok;
    for (const char *name : {"lock", "switchuser", "Document", "about"})
        ok = save(menuGlyphStrip(name), root + "/TabImages/" + name + ".png") && ok;
    ok = save(programIcon(), root + "/TabImages/icon.ico") && ok;
    ok = save(gaugeBackground(pal), root + "/TabImages/menu_background.png") && ok;
    ok = save(buttonStrip(pal), root + "/Qss/images/button.png") && ok;
    ok = save(messageWarning(), root + "/Common/Warning_tip.png") && ok;
    ok = save(messageDone(), root + "/Common/Done_tip.png") && ok;
    // The same green swatch is written to both Playback and RecordPlan.
    ok = save(periodSwatch(QColor(70, 190, 90)), root + "/Playback/color_green.png") && ok;
    ok = save(periodSwatch(QColor(70, 190, 90)), root + "/RecordPlan/color_green.png") && ok;
    ok = save(periodSwatch(QColor(240, 200, 60)), root + "/RecordPlan/color_yellow.png") && ok;
    ok = save(periodSwatch(QColor(220, 70, 60)), root + "/RecordPlan/color_red.png") && ok;
    ok = save(drawCursor(), root + "/RecordPlan/draw.png") && ok;
    // Read by its content, as the program icon is.
    ok = save(eraseCursor(), root + "/RecordPlan/erase.ico") && ok;
    ok = save(rowStrip("Copy", pal), root + "/RecordPlan/copy.png") && ok;
    ok = save(recordChannelPicture(pal), root + "/RecordPlan/channel.png") && ok;
    ok = save(switchStrip(false, pal), root + "/Common/switch_off.png") && ok;
    ok = save(switchStrip(true, pal), root + "/Common/switch_on.png") && ok;
    ok = save(openMark(pal), root + "/EventConfig/open_mark.png") && ok;
    ok = save(rowStrip("Config", pal), root + "/RecordPlan/channelmgr.png") && ok;
    ok = save(rowStrip("Tour", pal), root + "/RecordPlan/record_plan.png") && ok;
    ok = save(treeIcon("view", pal), root + "/Common/view.png") && ok;
    ok = save(dialogClose(false, pal), root + "/Dialog/close.png") && ok;
    ok = save(dialogClose(true, pal), root + "/Dialog/close_hover.png") && ok;
    ok = save(folderButton(pal), root + "/Dialog/file.png") && ok;
    // The check-list controls' item pictures.
    ok = save(sectionButton(true, false, pal), root + "/Dialog/Checked.png") && ok;
    ok = save(sectionButton(false, false, pal), root + "/Dialog/Unchecked.png") && ok;
    ok = save(textTipStrip(pal), root + "/TabImages/TextTip.png") && ok;
    // The pad's three states, 0, 1 and 2, are saved in that order.
    ok = save(ptzPad(0, pal), root + "/LiveView/1234567.png") && ok;
    ok = save(ptzPad(1, pal), root + "/LiveView/12345678.png") && ok;
    ok = save(ptzPad(2, pal), root + "/LiveView/123456789.png") && ok;
    ok = save(alarmBadge(true), root + "/TabImages/alarm_widget.png") && ok;
    ok = save(alarmBadge(false), root + "/TabImages/alarm_widget_s.png") && ok;
    ok = save(doneButton(true, pal), root + "/Qss/images/done.png") && ok;
    ok = save(doneButton(false, pal), root + "/Qss/images/done_disable.png") && ok;
    // The section button pictures are reused under LiveView and TabImages.
    ok = save(sectionButton(true, false, pal), root + "/LiveView/checkitem.png") && ok;
    ok = save(sectionButton(true, true, pal), root + "/LiveView/checkitem_hover.png") && ok;
    ok = save(sectionButton(false, false, pal), root + "/LiveView/uncheckitem.png") && ok;
    ok = save(sectionButton(false, true, pal), root + "/LiveView/uncheckitem_hover.png") && ok;
    // The side bar of the system settings dialog.
    ok = save(sectionButton(true, false, pal), root + "/TabImages/itemcheck.png") && ok;
    ok = save(sectionButton(false, false, pal), root + "/TabImages/itemuncheck.png") && ok;
    ok = save(playbackTab(true, pal), root + "/Playback/checktab.png") && ok;
    ok = save(playbackTab(false, pal), root + "/Playback/unchecktab.png") && ok;
    // _n holds the shown look and _d the other one, for both the device glyph and the local glyph.
    for (bool shown : {true, false}) {
        const QString look = shown ? "_n.png" : "_d.png";
        ok = save(playbackTabGlyph(false, shown, pal), root + "/Playback/TreeDevice" + look) && ok;
        ok = save(playbackTabGlyph(true, shown, pal), root + "/Playback/TreeLocal" + look) && ok;
    }
    // The grouped writers run last; each runs even if an earlier one failed.
    ok = drawLoginArt(root, pal) && ok;
    ok = drawPageArt(root, pal) && ok;
    ok = drawDeviceListArt(root, pal) && ok;
    ok = drawPlaybackArt(root, pal) && ok;
    ok = drawTourTaskArt(root, pal) && ok;
    return ok;
}

// 16-bit mono PCM at 8 kHz: `beeps` short tones of `freq` Hz.
bool writeTone(const QString &path, double freq, int beeps)
{
    // One beep is 1600 samples (0.2 s) of tone and 800 samples (0.1 s) of silence, so 3 beeps give
    // 7200 samples or 14400 bytes.
    const int rate = 8000, beepLen = rate / 5, gapLen = rate / 10;
    QByteArray pcm;
    for (int b = 0; b < beeps; ++b) {
        for (int i = 0; i < beepLen + gapLen; ++i) {
            double v = 0;
            if (i < beepLen) {
                // The amplitude ramps linearly over the first and last 200 samples (25 ms), so
                // each beep starts and ends at zero; the peak is 0.4 of full scale.
                const double fade = std::min(1.0, std::min(i, beepLen - i) / 200.0);
                v = 0.4 * fade * std::sin(2 * M_PI * freq * i / rate);
            }
            // Scaled to signed 16-bit and stored little-endian, as WAV data is.
            qint16 s = qToLittleEndian(static_cast<qint16>(v * 32767));
            pcm.append(reinterpret_cast<const char *>(&s), 2);
        }
    }
    QByteArray wav;
    auto u32 = [&wav](quint32 v) {
        v = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char *>(&v), 4);
    };
    auto u16 = [&wav](quint16 v) {
        v = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char *>(&v), 2);
    };
    wav.append("RIFF");
    // The RIFF size counts the file after this field: 36 header bytes plus the data, so 14400 data
    // bytes give 14436.
    u32(36 + pcm.size());
    wav.append("WAVEfmt ");
    // The fmt chunk: 16 bytes long, format 1 (PCM), 1 channel, 8000 samples per second, 16000
    // bytes per second, 2 bytes per frame, 16 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(pcm.size());
    wav.append(pcm);
    // The folders are created as in save, since the sound tree may not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // True only when the file opened and the whole buffer was written; Truncate replaces an older
    // file.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(wav) == wav.size();
}

bool writeSounds(const QString &soundRoot)
{
    struct Tone
    {
        const char *file;
        double freq;
        int beeps;
    };
    // File name, pitch in Hz and beep count for each alarm sound.
    const Tone tones[] = {
        {"alarm sensor.wav", 880, 3}, {"motion detect.wav", 660, 2}, {"video shelter.wav", 520, 2},
        {"video lost.wav", 440, 3},   {"analyze.wav", 740, 2},       {"face.wav", 990, 1},
        {"human.wav", 590, 1},        {"diskfull.wav", 330, 3},      {"disk error.wav", 300, 4},
        {"disconnect.wav", 390, 2},
    };
    bool ok = true;
    // The same ten tones are written under both en and zh_cn.
    for (const char *lang : {"en", "zh_cn"}) {
        for (const Tone &t : tones)
            ok = writeTone(soundRoot + "/" + lang + "/" + t.file, t.freq, t.beeps) && ok;
    }
    // The else folder gets only the sensor tone; its result is combined with the rest.
    return writeTone(soundRoot + "/else/alarm sensor.wav", 880, 3) && ok;
}

} // namespace

int main(int argc, char **argv)
{
    // Exit code 2 for a wrong argument count, 1 if any file failed, 0 when every file was written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvel_resgen <tree>\n");
        return 2;
    }
    const QString tree = QString::fromLocal8Bit(argv[1]);
    // Style 1 gives the dark set under ResourcesBlank and style 2 the light set under
    // ResourcesWhite; the second set and the sounds are still written if the first fails.
    bool ok = drawSkin(tree + "/ResourcesBlank", SkinPalette::ForStyle(1));
    ok = drawSkin(tree + "/ResourcesWhite", SkinPalette::ForStyle(2)) && ok;
    ok = writeSounds(tree + "/sound") && ok;
    return ok ? 0 : 1;
}
