#pragma once

#include <QObject>
#include <QPoint>
#include <cstdint>
#include <memory>
#include <mutex>

#include "decode/DisplayRegion.h"

struct DecodeWndRef;
class VideoRender;

// The drawing state of one window of a decode channel: picture size, the last picture (held by
// reference when the play library lends it, else a copy), the state, the zoom region and the
// renderer. Lives in the GUI thread.
//
// Locking: `mutex` guards everything but the timer id. Operations marked "locked" expect the caller
// (NewPlayer) to hold it; slots, the timer and the destructor take it themselves.
class CWndInfo : public QObject
{
    Q_OBJECT
public:
    enum State { Stopped = 0, Playing = 1, Paused = 2, Held = 3 };

    explicit CWndInfo(DecodeWndRef *windowRef, QObject *parent = nullptr);
    ~CWndInfo() override;

    std::mutex *Mutex() { return &mutex; }

    // locked: a picture lent for the call only, copied into the window's own last picture, then drawn.
    int InputFrame(const uint8_t *bytes, int count);
    // locked: a picture shared with its maker, kept as the last one without a copy, then drawn.
    int InputFrame(const std::shared_ptr<const uint8_t> &picture, int count);
    bool Draw(const uint8_t *bytes, int count);
    int Resize(int width, int height);
    void Start();
    void Stop();
    void SetDrawRect(bool draw, QPoint from, QPoint to);
    void SetDisplayRegion(int x1, int y1, int x2, int y2);
    void ClearDisplayRegion() { displayRegion = DisplayRegion(); }
    int GetState() const { return state; }
    void SetState(int value) { state = value; }
    int Width() const { return width; }
    int Height() const { return height; }
    int FrameSize() const { return frameSize; }
    const uint8_t *LastFrame() const { return lastFrame.get(); }
    DisplayRegion Region() const { return displayRegion; }
    VideoRender *Renderer() const { return m_videoRender; }

    // Intervals of the redraw timer and of renderer retries; tests shorten them.
    static void SetRedrawIntervalMs(int ms);
    static void SetRetryIntervalMs(int ms);
    static int RetryIntervalMs();

    static constexpr int kMaxSide = 16384;

signals:
    void sig_StartTimer();
    void sig_StopTimer();

public slots:
    void Slot_StartTimer();
    void Slot_StopTimer();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    bool TryCreateRenderer();
    void RetryRenderer();
    // A zeroed picture of `bytes` the window owns; null when it cannot be allocated.
    static std::shared_ptr<uint8_t> NewFrame(size_t bytes);
    // Makes the last picture the window's own, to copy into; false when it cannot be allocated.
    bool OwnLastFrame();

    int width = 352;
    int height = 288;
    int frameSize = 352 * 288 * 3 / 2;
    std::mutex mutex;
    DecodeWndRef *windowRef;
    std::shared_ptr<uint8_t> ownFrame;        // the window's own copy, when it has one
    std::shared_ptr<const uint8_t> lastFrame; // ownFrame or a shared picture
    int state = Stopped;
    VideoRender *m_videoRender = nullptr;
    DisplayRegion displayRegion;
    int timerId = 0;
    bool retryPending = false;
    bool playWhenReady = false;
};
