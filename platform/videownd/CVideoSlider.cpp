/*
 * Draws and drives a horizontal slider whose track keeps kHandle pixels free at each end, so the
 * handle circle is never clipped. ValueAt maps a pointer x onto the value range over that track
 * span, and paintEvent maps sliderPosition back to an x the same way, so click, drag and drawing
 * agree. A left press sets the slider down and jumps to the pointer. Moves follow it only while it
 * is down, and a release sets the final position before clearing slider-down.
 */
#include "platform/videownd/CVideoSlider.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/videownd/VideoWndSkin.h"

namespace {
constexpr int kHandle = 5; // radius of the handle, also the margin at both ends
}

CVideoSlider::CVideoSlider(const VideoWndSkin *skin, QWidget *parent) : QAbstractSlider(parent), m_skin(skin)
{
    setOrientation(Qt::Horizontal);
    setFocusPolicy(Qt::NoFocus);
    setMinimumWidth(40);
}

void CVideoSlider::SetSkin(const VideoWndSkin *skin)
{
    m_skin = skin;
    update();
}

QSize CVideoSlider::sizeHint() const
{
    return QSize(100, 16);
}

int CVideoSlider::ValueAt(int x) const
{
    // At least 1, so a widget narrower than both margins does not divide by zero.
    const int span = std::max(1, width() - 2 * kHandle);
    const int pos = std::min(std::max(0, x - kHandle), span);
    // For example, width 110 gives span 100; with range 0..1000, x=55 gives pos 50 and value 500.
    // The qint64 keeps range*pos from overflowing int.
    return minimum() + static_cast<int>(static_cast<qint64>(maximum() - minimum()) * pos / span);
}

void CVideoSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int span = std::max(1, width() - 2 * kHandle);
    // At least 1, so a slider whose minimum equals its maximum still paints at the left end.
    const int range = std::max(1, maximum() - minimum());
    const qreal x = kHandle + static_cast<qreal>(span) * (sliderPosition() - minimum()) / range;
    const qreal mid = height() / 2.0;
    const QColor fill = isEnabled() ? m_skin->sliderFill : m_skin->buttonGlyphDisabled;
    p.setPen(Qt::NoPen);
    p.setBrush(m_skin->sliderGroove);
    p.drawRoundedRect(QRectF(kHandle, mid - 2, span, 4), 2, 2);
    p.setBrush(fill);
    // The filled part runs from the track's left end to the handle, which is drawn as a circle of
    // radius kHandle-1 so it fits inside the margin.
    p.drawRoundedRect(QRectF(kHandle, mid - 2, x - kHandle, 4), 2, 2);
    p.drawEllipse(QPointF(x, mid), kHandle - 1, kHandle - 1);
}

void CVideoSlider::mousePressEvent(QMouseEvent *event)
{
    // Other buttons go to the base class unchanged.
    if (event->button() != Qt::LeftButton)
        return QAbstractSlider::mousePressEvent(event);
    setSliderDown(true);
    setSliderPosition(ValueAt(event->pos().x()));
    event->accept();
}

void CVideoSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (isSliderDown())
        setSliderPosition(ValueAt(event->pos().x()));
    event->accept();
}

void CVideoSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isSliderDown()) {
        setSliderPosition(ValueAt(event->pos().x()));
        setSliderDown(false);
    }
    event->accept();
}
