#pragma once
// The live stream of one session: the vendor's frames re-framed for the play library, with a
// frame-rate estimate from their 90 kHz time stamps.
#include "SDK/common/QuvoSdk.h"

#include <atomic>
#include <cstdint>

struct YncVideoFrame;

class CTamselStream
{
public:
    CTamselStream(int handle, StreamDataCallback callback, void *user, int session);

    // Hands the frame to the callback (header, then data); nothing once stopped or before a key frame.
    void OnVideo(const YncVideoFrame &frame);
    void MarkStopped() { m_stopped = true; }

    int Handle() const { return m_handle; }
    int Session() const { return m_session; }
    int FrameRate() const { return m_frameRate; }

private:
    void UpdateFrameRate(uint32_t timestamp);
    void Deliver(int dataType, const void *data, int length);

    StreamDataCallback m_callback;
    void *m_user;
    int m_handle;
    int m_session;
    int m_frameRate = 25;
    uint32_t m_windowStart = 0;
    bool m_keySeen = false;
    int m_frameCount = 0;
    std::atomic<bool> m_stopped{false};
};
