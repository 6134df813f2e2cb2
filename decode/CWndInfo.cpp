/*
 * Holds what one window needs to redraw its channel's picture: size, last picture, state and
 * renderer. Pictures enter through the two InputFrame forms and go to Draw, which renders only
 * while playing or paused and only a full-size picture. A Qt timer, started and stopped through
 * queued signals, redraws the last picture at the redraw interval. If the renderer cannot be made,
 * Start schedules RetryRenderer on a single-shot timer. That timer keeps retrying until it
 * succeeds, then starts playing if Start asked for it.
 */
#include "decode/CWndInfo.h"

#include <QTime>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>
#include <QtDebug>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "decode/DDrawRander.h"
#include "decode/DecodeWndRef.h"
#include "platform/ddraw/I420Picture.h"

namespace {
// By default the redraw runs every 1000 ms and the renderer retry every 5000 ms. Each is read when
// its timer starts, so a change applies from the next timer on.
std::atomic<int> g_redrawIntervalMs{1000};
std::atomic<int> g_retryIntervalMs{5000};
}

void CWndInfo::SetRedrawIntervalMs(int ms)
{
    g_redrawIntervalMs = ms;
}
void CWndInfo::SetRetryIntervalMs(int ms)
{
    g_retryIntervalMs = ms;
}
int CWndInfo::RetryIntervalMs()
{
    return g_retryIntervalMs;
}

CWndInfo::CWndInfo(DecodeWndRef *windowRef, QObject *parent)
    : QObject(parent), windowRef(windowRef), ownFrame(NewFrame(size_t(frameSize))), lastFrame(ownFrame)
{
    // Queued even within the GUI thread: they are emitted with `mutex` held.
    connect(this, &CWndInfo::sig_StartTimer, this, &CWndInfo::Slot_StartTimer, Qt::QueuedConnection);
    connect(this, &CWndInfo::sig_StopTimer, this, &CWndInfo::Slot_StopTimer, Qt::QueuedConnection);
}

CWndInfo::~CWndInfo()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (timerId)
        killTimer(timerId);
    lastFrame.reset();
    ownFrame.reset();
    qDebug("delete m_videoRender");
    delete m_videoRender;
}

std::shared_ptr<uint8_t> CWndInfo::NewFrame(size_t bytes)
{
    // The array is zeroed and freed with delete[]; with nothrow, a failed allocation gives null
    // instead of throwing.
    return std::shared_ptr<uint8_t>(new (std::nothrow) uint8_t[bytes](), std::default_delete<uint8_t[]>());
}

int CWndInfo::InputFrame(const uint8_t *bytes, int count)
{
    // At most frameSize bytes are copied, and a shorter picture overwrites only its own length.
    // Without an own buffer the copy is skipped, but the lent bytes are still drawn.
    if (bytes && count > 0 && OwnLastFrame())
        std::memcpy(ownFrame.get(), bytes, size_t(std::min(count, frameSize)));
    return Draw(bytes, count);
}

bool CWndInfo::OwnLastFrame()
{
    if (ownFrame && lastFrame == ownFrame)
        return true;
    // A shared picture is never written into: the window takes one of its own, which keeps the rest
    // of the last picture under a short copy.
    std::shared_ptr<uint8_t> own = NewFrame(size_t(frameSize));
    if (!own)
        return false;
    // Example: after a shared picture of 152064 bytes, a lent one of 1000 bytes gets a new buffer
    // filled from the shared one, with its 1000 bytes written on top.
    if (lastFrame)
        std::memcpy(own.get(), lastFrame.get(), size_t(frameSize));
    ownFrame = std::move(own);
    lastFrame = ownFrame;
    return true;
}

int CWndInfo::InputFrame(const std::shared_ptr<const uint8_t> &picture, int count)
{
    // The redraw reads a whole picture of the window's size: a short one is copied as lent bytes are.
    if (!picture || count < frameSize)
        return InputFrame(picture.get(), count);
    lastFrame = picture;
    // With the own copy dropped, the next lent picture allocates again through OwnLastFrame
    // instead of writing into the shared one.
    ownFrame.reset();
    return Draw(lastFrame.get(), count);
}

bool CWndInfo::Draw(const uint8_t *bytes, int count)
{
    if (!m_videoRender)
        return false;
    bool draw = false;
    // Held and Stopped draw nothing. Paused accepts a count of 0, but the size check below still
    // needs a whole picture. The result is true whenever a renderer exists, whether or not
    // anything was drawn.
    if (state == Playing)
        draw = bytes && count > 0;
    else if (state == Paused)
        draw = bytes != nullptr;
    // A short buffer would make the renderer read past its end.
    if (draw && count >= frameSize) {
        const I420Picture picture = I420Picture::FromPacked(bytes, width, height);
        m_videoRender->RenderPicture(picture, displayRegion.IsSet() ? &displayRegion : nullptr);
    }
    return true;
}

int CWndInfo::Resize(int newWidth, int newHeight)
{
    // Bad sizes and failed allocations return -1 and leave the old size and pictures as they were.
    // On success, the last picture becomes a zeroed buffer of the new size.
    if (newWidth <= 0 || newHeight <= 0 || newWidth > kMaxSide || newHeight > kMaxSide)
        return -1;
    const size_t bytes = I420Picture::PackedSize(newWidth, newHeight);
    std::shared_ptr<uint8_t> buffer = NewFrame(bytes);
    if (!buffer)
        return -1;
    width = newWidth;
    height = newHeight;
    frameSize = int(bytes);
    ownFrame = std::move(buffer);
    lastFrame = ownFrame;
    return 0;
}

bool CWndInfo::TryCreateRenderer()
{
    auto *renderer = new DDrawRander;
    // By handle when there is one: this runs from the GUI thread's queue, when the window may be gone.
    const int result = windowRef->handle != 0
        ? renderer->Init(0, reinterpret_cast<void *>(windowRef->handle), width, height, false)
        : renderer->Init(0, qobject_cast<QWidget *>(windowRef->window), width, height, true);
    // Any nonzero result from Init is a failure, and the unused renderer is deleted.
    if (result != 0) {
        qDebug("%s 1", qPrintable(QTime::currentTime().toString("hh:mm:ss")));
        delete renderer;
        return false;
    }
    qDebug("%s", qPrintable(QTime::currentTime().toString("hh:mm:ss")));
    m_videoRender = renderer;
    return true;
}

void CWndInfo::Start()
{
    if (!m_videoRender && !TryCreateRenderer()) {
        // Retry later from the event loop instead of holding up the GUI thread.
        playWhenReady = true;
        // retryPending keeps repeated Start calls from scheduling several retries.
        if (!retryPending) {
            retryPending = true;
            QTimer::singleShot(RetryIntervalMs(), this, &CWndInfo::RetryRenderer);
        }
        return;
    }
    // The state becomes Playing only once a renderer exists; otherwise the retry sets it.
    state = Playing;
}

void CWndInfo::RetryRenderer()
{
    std::lock_guard<std::mutex> lock(mutex);
    retryPending = false;
    if (m_videoRender)
        return;
    if (TryCreateRenderer()) {
        if (playWhenReady)
            state = Playing;
        playWhenReady = false;
        return;
    }
    retryPending = true;
    // After a failure the next try uses the current interval. Retries go on after Stop, which
    // clears only playWhenReady.
    QTimer::singleShot(RetryIntervalMs(), this, &CWndInfo::RetryRenderer);
}

void CWndInfo::Stop()
{
    emit sig_StopTimer();
    state = Stopped;
    playWhenReady = false;
}

void CWndInfo::SetDrawRect(bool draw, QPoint from, QPoint to)
{
    if (!m_videoRender)
        return;
    qDebug("2bDraw: %d", int(draw));
    m_videoRender->SetDrawRect(draw, from.x(), from.y(), to.x(), to.y());
}

void CWndInfo::SetDisplayRegion(int x1, int y1, int x2, int y2)
{
    if (!m_videoRender)
        return;
    int ww = 0, wh = 0;
    m_videoRender->GetWindowSize(&ww, &wh);
    // Calls toggle: with a region set, any coordinates just clear it.
    if (displayRegion.IsSet()) {
        displayRegion = DisplayRegion();
        return;
    }
    // No window size yet: nothing to scale from, keep the whole picture.
    if (ww <= 0 || wh <= 0)
        return;
    // Window coordinates are scaled to picture coordinates in 64 bits and clamped to the picture.
    // Example: with a window 800 wide and a picture 352 wide, x1 of 400 gives 176, and x2 of 1000
    // gives 440, clamped to 352.
    auto scale = [](int v, int picture, int window) {
        return int(std::clamp<qint64>(qint64(v) * picture / window, 0, picture));
    };
    displayRegion.left = scale(x1, width, ww);
    displayRegion.right = scale(x2, width, ww);
    displayRegion.top = scale(y1, height, wh);
    displayRegion.bottom = scale(y2, height, wh);
}

void CWndInfo::Slot_StartTimer()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (timerId)
        killTimer(timerId);
    // The old timer is killed first, so each window runs only one redraw timer.
    timerId = startTimer(g_redrawIntervalMs.load());
}

void CWndInfo::Slot_StopTimer()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (timerId)
        killTimer(timerId);
    timerId = 0;
}

void CWndInfo::timerEvent(QTimerEvent *event)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Events from other timer ids are ignored, and a stopped timer has id 0, so nothing is drawn
    // after Slot_StopTimer.
    if (event->timerId() == timerId && timerId)
        Draw(lastFrame.get(), frameSize);
}
