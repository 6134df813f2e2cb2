#include "platform/ddraw/FrameTarget.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

#include "platform/ddraw/I420Converter.h"
#include "platform/ddraw/I420Picture.h"

using Lock = std::lock_guard<std::mutex>;

FrameTarget::FrameTarget(intptr_t handle) : m_handle(handle)
{
}

void FrameTarget::SetGeometry(const QRect &global, bool visible)
{
    Lock lock(m_mutex);
    m_geometry = global;
    m_shown = visible;
}

QRect FrameTarget::Geometry() const
{
    Lock lock(m_mutex);
    return m_geometry;
}

bool FrameTarget::IsShown() const
{
    Lock lock(m_mutex);
    return m_shown && m_window;
}

void FrameTarget::Attach(QWidget *window)
{
    Lock lock(m_mutex);
    m_window = window;
    if (!window)
        m_shown = false;
}

bool FrameTarget::Store(I420Converter &converter, const I420Picture &picture, const QRect &source,
                        const FrameOverlay &overlay)
{
    QImage buffer;
    QSize size;
    quint64 clears = 0;
    {
        Lock lock(m_mutex);
        if (!m_window || !m_shown || m_geometry.isEmpty() || !picture.IsValid())
            return false;
        size = m_geometry.size();
        buffer = std::move(m_spare);
        clears = m_clears;
    }
    // Converted without the lock, so that painting and the other callers do not wait for it.
    if (buffer.size() != size)
        buffer = QImage(size, QImage::Format_RGB32);
    if (buffer.isNull() || !converter.Convert(picture, source, buffer))
        return false;
    Lock lock(m_mutex);
    if (!m_window || !m_shown || clears != m_clears)
        return false;
    m_frame.swap(buffer);
    m_spare = std::move(buffer);
    m_overlay = overlay;
    m_sourceSize = I420Converter::SourceRect(picture, source).size();
    ++m_frames;
    RequestRepaint();
    return true;
}

// Called under m_mutex: the window cannot be destroyed meanwhile, since it detaches under it first.
// One request until the window paints. The call goes by name, so that nothing of this object travels
// to the GUI thread inside Qt's event, where the thread sanitizer cannot follow it.
void FrameTarget::RequestRepaint()
{
    if (m_repaintPending.exchange(true))
        return;
    QMetaObject::invokeMethod(m_window, "update", Qt::QueuedConnection);
}

void FrameTarget::Paint(QPainter &painter, const QRect &area)
{
    Lock lock(m_mutex);
    // Frames stored from here on ask for the next paint.
    m_repaintPending = false;
    if (m_frame.size() == area.size()) {
        painter.drawImage(area.topLeft(), m_frame);
    } else {
        painter.fillRect(area, Qt::black);
        if (m_frame.isNull())
            return;
        painter.drawImage(area, m_frame);
    }
    if (m_overlay.drawBack)
        m_overlay.drawBack(&painter, m_overlay.drawBackUser);
    if (m_overlay.drawRect) {
        painter.save();
        painter.setPen(QPen(QColor(0x00, 0xFF, 0x00), 1));
        painter.setBrush(Qt::NoBrush);
        const QPoint from = m_overlay.rectFrom, to = m_overlay.rectTo;
        const QPoint corners[5] = {from, QPoint(from.x(), to.y()), to, QPoint(to.x(), from.y()), from};
        painter.drawPolyline(corners, 5);
        painter.restore();
    }
}

void FrameTarget::Clear()
{
    {
        Lock lock(m_mutex);
        m_frame = QImage();
        m_sourceSize = QSize();
        ++m_clears;
        if (!m_window)
            return;
    }
    RequestRepaint();
}

QImage FrameTarget::Frame() const
{
    Lock lock(m_mutex);
    return m_frame.copy();
}

quint64 FrameTarget::FrameCount() const
{
    Lock lock(m_mutex);
    return m_frames;
}

QSize FrameTarget::SourceSize() const
{
    Lock lock(m_mutex);
    return m_sourceSize;
}
