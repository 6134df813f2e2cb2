#pragma once

#include <QImage>
#include <QRect>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/ddraw/FrameOverlay.h"

class I420Converter;
class QPainter;
class QWidget;
struct I420Picture;

// The frame buffer of one video window. Renderers fill it from any thread; the window paints it
// in the GUI thread. It outlives its window while a renderer still holds it.
class FrameTarget
{
public:
    explicit FrameTarget(intptr_t handle);
    FrameTarget(const FrameTarget &) = delete;
    FrameTarget &operator=(const FrameTarget &) = delete;

    intptr_t Handle() const { return m_handle; }

    // GUI thread: the window's client rectangle in desktop coordinates and whether it is shown.
    void SetGeometry(const QRect &global, bool visible);
    QRect Geometry() const;
    bool IsShown() const;

    // GUI thread: binds the window that is asked to repaint; null when it goes away.
    void Attach(QWidget *window);

    // Any thread: converts `source` of the picture (all of it when empty) to the window's size,
    // keeps the overlay and asks the window to repaint. False when the picture was dropped
    // (no window, hidden or zero-sized window, bad picture).
    bool Store(I420Converter &converter, const I420Picture &picture, const QRect &source, const FrameOverlay &overlay);

    // GUI thread: the newest frame in `area` (copied as it is when the sizes agree, else scaled;
    // black where there is none), then the overlay.
    void Paint(QPainter &painter, const QRect &area);

    // Any thread: drops the newest frame, so the window shows black until a renderer stores another.
    void Clear();

    QImage Frame() const;
    quint64 FrameCount() const;
    // The size of the picture part behind the newest frame, so a window can keep its proportions.
    QSize SourceSize() const;

private:
    void RequestRepaint();

    const intptr_t m_handle;
    mutable std::mutex m_mutex;
    QImage m_frame;
    // The previous frame's buffer, converted into outside the lock and then swapped with m_frame.
    QImage m_spare;
    FrameOverlay m_overlay;
    QSize m_sourceSize;
    QRect m_geometry;
    bool m_shown = false;
    QWidget *m_window = nullptr;
    quint64 m_frames = 0;
    // Counts the clears: a picture converted while one happened belongs to what was cleared.
    quint64 m_clears = 0;
    std::atomic<bool> m_repaintPending{false};
};
