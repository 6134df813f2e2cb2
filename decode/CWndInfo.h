#pragma once

#include <QObject>
#include <QPoint>
#include <cstdint>
#include <memory>
#include <mutex>

#include "decode/DisplayRegion.h"

struct DecodeWndRef;
class VideoRender;

// The drawing state of one window of a decode channel: picture size, a copy of the last picture,
// the state, the zoom region and the renderer. Lives in the GUI thread.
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

    // locked:
    int InputFrame(const uint8_t *bytes, int count);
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

    int width = 352;
    int height = 288;
    int frameSize = 352 * 288 * 3 / 2;
    std::mutex mutex;
    DecodeWndRef *windowRef;
    std::unique_ptr<uint8_t[]> lastFrame;
    int state = Stopped;
    VideoRender *m_videoRender = nullptr;
    DisplayRegion displayRegion;
    int timerId = 0;
    bool retryPending = false;
    bool playWhenReady = false;
};
