/*
 * Draws a 24-hour strip from one colour per second, hour marks and a cursor, and maps mouse
 * positions back to seconds. The per-second colours are reduced into a one-row image with one
 * pixel per track column. That image is rebuilt whenever the colours, the skin or the width
 * change, and painting only scales it into the track. Dragging sets the cursor and blocks outside
 * cursor updates until the left button is released.
 */
#include "platform/videownd/CDayTimeBar.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/videownd/VideoWndSkin.h"

namespace {
constexpr int kMargin = 14; // room for the first and last hour labels
constexpr int kTrackTop = 3;
constexpr int kTrackHeight = 12;
}

CDayTimeBar::CDayTimeBar(const VideoWndSkin *skin, QWidget *parent) : QWidget(parent), m_skin(skin)
{
    setMinimumHeight(32);
    setCursor(Qt::PointingHandCursor);
}

void CDayTimeBar::SetSkin(const VideoWndSkin *skin)
{
    m_skin = skin;
    RebuildStrip();
}

QSize CDayTimeBar::sizeHint() const
{
    return QSize(600, 32);
}

void CDayTimeBar::SetColours(const unsigned int *colours)
{
    // Exactly kSeconds values are read, so the caller's array must hold 86400 entries. Null leaves
    // the strip all no-record.
    if (colours)
        m_colours.assign(colours, colours + kSeconds);
    else
        m_colours.clear();
    RebuildStrip();
}

void CDayTimeBar::SetCursorTime(int hour, int minute, int second)
{
    if (m_dragging)
        return;
    // Out-of-range times are clamped; for example, 25:00:00 gives 90000 and becomes 86399.
    m_selected = std::min(kSeconds - 1, std::max(0, hour * 3600 + minute * 60 + second));
    update();
}

QRect CDayTimeBar::Track() const
{
    // The width is at least 1, so SecondAt and RebuildStrip never divide by zero, even on a widget
    // narrower than both margins.
    return QRect(kMargin, kTrackTop, std::max(1, width() - 2 * kMargin), kTrackHeight);
}

int CDayTimeBar::SecondAt(int x) const
{
    const QRect t = Track();
    const int pos = std::min(std::max(0, x - t.left()), t.width());
    // The product is taken in 64 bits. For example, with a 600-pixel track, x = 314 gives pos 300
    // and second 43200 (12:00:00). The right edge gives 86400, which the clamp turns into 86399.
    return std::min(kSeconds - 1, static_cast<int>(static_cast<qint64>(pos) * kSeconds / t.width()));
}

void CDayTimeBar::RebuildStrip()
{
    // Each column shows the first recorded second it covers.
    const int columns = Track().width();
    m_strip = QImage(columns, 1, QImage::Format_RGB32);
    m_strip.fill(m_skin->noRecord);
    // Any colour count other than 86400, which SetColours only produces by clearing, leaves every
    // column in the no-record colour.
    if (m_colours.size() == static_cast<size_t>(kSeconds)) {
        for (int c = 0; c < columns; ++c) {
            const int from = static_cast<int>(static_cast<qint64>(c) * kSeconds / columns);
            // With a 600-column track each column covers 144 seconds (column 0 covers 0..143). On
            // a track wider than 86400 columns, `from + 1` still makes each column look at one
            // second.
            const int to = std::max(from + 1, static_cast<int>(static_cast<qint64>(c + 1) * kSeconds / columns));
            for (int s = from; s < to; ++s) {
                // The first opaque second wins, so one recorded second is enough to colour its
                // whole column.
                if (qAlpha(m_colours[s]) == 255) {
                    m_strip.setPixel(c, 0, m_colours[s]);
                    break;
                }
            }
        }
    }
    update();
}

void CDayTimeBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RebuildStrip();
}

void CDayTimeBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_skin->stripBackground);
    const QRect t = Track();
    p.drawImage(t, m_strip);
    p.setPen(m_skin->stripBorder);
    p.drawRect(t.adjusted(0, 0, -1, -1));

    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    // Every hour is labelled from 600 pixels, every second hour from 300, otherwise every fourth.
    // Labelled marks are 5 pixels long and the others 3.
    const int labelEvery = t.width() >= 600 ? 1 : t.width() >= 300 ? 2 : 4;
    // Runs 25 times, so 24 is marked at the right end of the track.
    for (int h = 0; h <= 24; ++h) {
        const int x = t.left() + h * t.width() / 24;
        p.setPen(m_skin->stripText);
        p.drawLine(x, t.bottom() + 1, x, t.bottom() + (h % labelEvery == 0 ? 5 : 3));
        if (h % labelEvery == 0)
            p.drawText(QRect(x - 14, t.bottom() + 5, 28, 12), Qt::AlignCenter, QString::number(h));
    }

    // This is the inverse of SecondAt, using the same 64-bit product.
    const int x = t.left() + static_cast<int>(static_cast<qint64>(m_selected) * t.width() / kSeconds);
    p.setPen(QPen(m_skin->activeBorder, 2));
    p.drawLine(x, 0, x, t.bottom() + 2);
}

void CDayTimeBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_selected = SecondAt(event->pos().x());
    update();
}

void CDayTimeBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_selected = SecondAt(event->pos().x());
    update();
}

void CDayTimeBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a release that ends a left-button drag emits sig_released.
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    m_selected = SecondAt(event->pos().x());
    update();
    emit sig_released();
}

void CDayTimeBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // This override replaces the default that forwards to mousePressEvent. m_dragging stays false,
    // so the release after a double click emits nothing.
    if (event->button() != Qt::LeftButton)
        return;
    m_selected = SecondAt(event->pos().x());
    update();
    emit sig_doubleClicked();
}
