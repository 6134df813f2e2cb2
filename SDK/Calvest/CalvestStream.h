#pragma once

#include "SDK/common/QuvoSdk.h"
#include "platform/vendor/NvdcNetSDK/NvdcNetSdk.h"

#include <atomic>

// One live stream of the Calvest adapter: passes the vendor's whole frames on behind the family's
// headers (a 16-byte 00 00 01 FD header of data type 1 before a key frame, an 8-byte 00 00 01 FC
// header before any other), starting at the first key frame.
class CalvestStream
{
public:
    CalvestStream(StreamDataCallback callback, void *user, int videoHandle)
        : m_callback(callback), m_user(user), m_videoHandle(videoHandle)
    {
    }

    // On the vendor's data thread, one call at a time.
    void OnFrame(const NvdcFrameInfo &info);

    int VideoHandle() const { return m_videoHandle; }
    // A stop from inside the callback: the rest of the frame being handed out is not passed on.
    void MarkStopped() { m_stopped = true; }

private:
    void Deliver(int dataType, const void *data, int length);

    const StreamDataCallback m_callback;
    void *const m_user;
    const int m_videoHandle;
    bool m_started = false; // set by the first key frame
    std::atomic<bool> m_stopped{false};
};
