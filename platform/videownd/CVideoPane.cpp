/*
 * Holds the overlay state of one video surface and paints it. Each setter stores its value and
 * schedules a repaint. paintEvent then chooses between the empty look (while refresh is on) and
 * the frame window's own painting of the newest frame, and draws the message, speed, tour badge
 * and rubber band on top. The frame target is looked up once, by the window handle, at
 * construction; SourceSize reads through it and returns an empty size when no target was found.
 * After each frame paint the picture size is compared with the last one seen, so
 * sig_sourceSizeChanged fires once per change.
 */
#include "platform/videownd/CVideoPane.h"

#include <QPainter>

#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindowTable.h"
#include "platform/videownd/VideoWndGlyph.h"
#include "platform/videownd/VideoWndSkin.h"

CVideoPane::CVideoPane(const VideoWndSkin *skin, QWidget *parent)
    : FrameWindow(parent), m_skin(skin), m_target(FrameWindowTable::Find(Handle()))
{
}

void CVideoPane::SetSkin(const VideoWndSkin *skin)
{
    m_skin = skin;
    update();
}

void CVideoPane::SetRefreshEnabled(bool enabled)
{
    // The early return keeps a repeated call from scheduling a needless repaint.
    if (m_refresh == enabled)
        return;
    m_refresh = enabled;
    update();
}

void CVideoPane::SetMessage(const QString &text)
{
    m_message = text;
    update();
}

void CVideoPane::SetSpeedText(const QString &text)
{
    m_speed = text;
    update();
}

void CVideoPane::SetTourCount(int count)
{
    // Negative counts become 0, and 0 hides the badge.
    m_tourCount = std::max(0, count);
    update();
}

void CVideoPane::SetBand(bool show, QPoint from, QPoint to)
{
    m_band = show;
    m_bandFrom = from;
    m_bandTo = to;
    update();
}

void CVideoPane::SetReservedMargins(int top, int bottom)
{
    m_topMargin = top;
    m_bottomMargin = bottom;
    update();
}

QSize CVideoPane::SourceSize() const
{
    return m_target ? m_target->SourceSize() : QSize();
}

void CVideoPane::paintEvent(QPaintEvent *event)
{
    // While refresh is on, the frame window's painting and the size check are both skipped, so a
    // new picture size is reported only once frames are painted.
    if (m_refresh) {
        QPainter painter(this);
        PaintIdle(painter);
        PaintOverlays(painter);
        return;
    }
    FrameWindow::paintEvent(event);
    QPainter painter(this);
    PaintOverlays(painter);
    const QSize source = SourceSize();
    // Comparing against the last size seen, rather than emitting on every paint, keeps the parent
    // from relaying out on each frame.
    if (source != m_lastSource) {
        m_lastSource = source;
        emit sig_sourceSizeChanged();
    }
}

void CVideoPane::PaintIdle(QPainter &painter)
{
    painter.fillRect(rect(), m_skin->windowBackground);
    // Uses a quarter of the shorter side, so 320x240 gives a 60 px camera glyph. Below 16 px, or
    // while a message is shown, the glyph is left out.
    const int side = std::min(width(), height()) / 4;
    if (side >= 16 && m_message.isEmpty()) {
        const QRectF box(width() / 2.0 - side / 2.0, height() / 2.0 - side / 2.0, side, side);
        VideoWndGlyph::Paint(painter, box, VideoWndGlyph::Camera, m_skin->idleGlyph, false);
    }
}

void CVideoPane::PaintOverlays(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The text box is inset 6 px at the sides and 2 px inside the reserved bar margins; if the
    // margins eat the whole height the rect is invalid and the message is skipped.
    const QRect text = rect().adjusted(6, m_topMargin + 2, -6, -m_bottomMargin - 2);
    if (!m_message.isEmpty() && text.isValid()) {
        QFont font = painter.font();
        // The pixel size is height/10 clamped to 10..14: a 240 px pane gives 14, 120 px gives 12,
        // and 80 px gives 10.
        font.setPixelSize(std::max(10, std::min(14, height() / 10)));
        painter.setFont(font);
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        painter.setPen(m_skin->messageShadow);
        // The shadow copy is drawn one pixel down and right first, so the text stays readable on
        // bright video.
        painter.drawText(text.translated(1, 1), flags, m_message);
        painter.setPen(m_skin->messageText);
        painter.drawText(text, flags, m_message);
    }
    if (!m_speed.isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setBold(true);
        painter.setFont(font);
        // A 40x18 box 6 px from the right edge and 4 px below the top margin, so the title strip
        // never covers it.
        const QRect box(width() - 46, m_topMargin + 4, 40, 18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_skin->messageShadow);
        painter.drawRoundedRect(box, 3, 3);
        painter.setPen(m_skin->messageText);
        painter.drawText(box, Qt::AlignCenter, m_speed);
    }
    if (m_tourCount > 0) {
        QFont font = painter.font();
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        const QString count = QString::number(m_tourCount);
        // The width is 22 px plus the digits: 3 px inset, a 14 px glyph, then the text area from
        // x+17 to 3 px short of the right edge.
        const int w = 22 + painter.fontMetrics().horizontalAdvance(count);
        // The badge sits 4 px from the right and ends 4 px above the bottom margin (22 minus its
        // 18 px height).
        const QRect badge(width() - w - 4, height() - m_bottomMargin - 22, w, 18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_skin->activeBorder);
        painter.drawRoundedRect(badge, 9, 9);
        VideoWndGlyph::Paint(painter, QRectF(badge.x() + 3, badge.y() + 2, 14, 14), VideoWndGlyph::TourMark, Qt::white,
                             false);
        painter.setPen(Qt::white);
        painter.drawText(badge.adjusted(17, 0, -3, 0), Qt::AlignCenter, count);
    }
    if (m_band) {
        // Antialiasing is turned off so the 1 px band lies on whole pixels instead of blurring
        // over two.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(0x00, 0xFF, 0x00), 1));
        painter.setBrush(Qt::NoBrush);
        // normalized() lets a drag up or to the left still draw a proper rectangle.
        painter.drawRect(QRect(m_bandFrom, m_bandTo).normalized());
    }
}
