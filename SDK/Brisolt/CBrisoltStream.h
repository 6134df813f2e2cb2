#pragma once
// One channel's live stream: the vendor's frames behind the family's headers (00 00 01 FD key
// frames carrying size, frame rate and local time; 00 00 01 FC other frames), handed to the
// caller from the first key frame on (the connection may have been streaming for a while). Once Stop has returned no callback runs any more, except the one that called it,
// which ends without handing on the rest of its frame.
#include "SDK/common/QuvoSdk.h"
#include "platform/vendor/common/VendorCallGate.h"

#include <atomic>
#include <cstdint>
#include <ctime>

struct JcFrame;
struct JcStreamFormat;

class CBrisoltStream
{
public:
    CBrisoltStream(int handle, StreamDataCallback callback, void *user);

    // One vendor frame of the stream's connection. `format` refreshes the size and rate when the
    // stream asks for it (it may fail and leave them as they were).
    template <typename FormatQuery>
    void OnFrame(const JcFrame &frame, FormatQuery format)
    {
        VendorCallScope call(m_gate);
        if (!call || !m_active)
            return;
        if (m_needInfo.exchange(false))
            RefreshFormat(format);
        Deliver(frame, time(nullptr));
    }
    void FormatChanged() { m_needInfo = true; }
    void Stop();

    int Handle() const { return m_handle; }
    // The first sixteen bytes before a key frame of `length` bytes made at `when` (local time).
    void KeyHeader(uint8_t header[16], int length, time_t when) const;
    static uint32_t PackTime(const struct tm &local);

private:
    template <typename FormatQuery>
    void RefreshFormat(FormatQuery format)
    {
        int width = 0, height = 0, rate = 0;
        if (format(&width, &height, &rate)) {
            m_width = width;
            m_height = height;
            m_frameRate = rate;
        }
    }
    void Deliver(const JcFrame &frame, time_t now);
    void Call(int dataType, const void *data, int length);

    const int m_handle;
    const StreamDataCallback m_callback;
    void *const m_user;
    std::atomic<bool> m_active{true};
    std::atomic<bool> m_needInfo{true};
    int m_frameRate = 0; // the members below: the vendor's callback thread only
    int m_width = 0;
    int m_height = 0;
    bool m_keySeen = false;
    VendorCallGate m_gate;
};
