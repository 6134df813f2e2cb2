#include "SDK/Tamsel/CTamselStream.h"

#include "platform/vendor/YNC_StreamSDK/YncStreamSdk.h"

namespace {

void PutLe32(uint8_t *at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
    at[2] = uint8_t(value >> 16);
    at[3] = uint8_t(value >> 24);
}

} // namespace

CTamselStream::CTamselStream(int handle, StreamDataCallback callback, void *user, int session)
    : m_callback(callback), m_user(user), m_handle(handle), m_session(session)
{
}

uint32_t CTamselStream::PackTime(int year, int month, int day, int hour, int minute, int microseconds)
{
    return uint32_t(year - 2000) << 26 | uint32_t(month) << 22 | uint32_t(day) << 17 | uint32_t(hour) << 12
        | uint32_t(minute) << 6 | uint32_t(microseconds / 1000000);
}

void CTamselStream::UpdateFrameRate(uint32_t timestamp)
{
    if (m_frameCount <= 0) {
        m_frameCount = 0;
        m_windowStart = timestamp;
    }
    ++m_frameCount;
    if (m_frameCount < 11 || timestamp == 0 || timestamp == m_windowStart)
        return;
    const uint64_t d = uint32_t(timestamp - m_windowStart);
    uint64_t q = uint64_t(m_frameCount - 1) * 90000 / d;
    // The rounding test takes the remainder of (q - 1) x 90000, as the cameras' own players do.
    if (q >= 1 && ((q - 1) * 90000) % d >= d / 2)
        ++q;
    if (q >= 1 && q <= 31)
        m_frameRate = int(q);
    m_windowStart = timestamp;
    m_frameCount = 1;
}

void CTamselStream::Deliver(int dataType, const void *data, int length)
{
    if (!m_stopped && m_callback)
        m_callback(m_handle, dataType, static_cast<const char *>(data), length, m_user);
}

void CTamselStream::OnVideo(const YncVideoFrame &frame)
{
    if (!frame.data || frame.length <= 0)
        return;
    if (frame.keyFrame) {
        UpdateFrameRate(frame.timestamp);
        m_keySeen = true;
        uint8_t header[16] = {0, 0, 1, 0xFD, 2};
        header[5] = uint8_t(m_frameRate);
        header[6] = uint8_t(frame.width / 8);
        header[7] = uint8_t(frame.height / 8);
        PutLe32(header + 8, PackTime(frame.year, frame.month, frame.day, frame.hour, frame.minute,
                                     frame.microseconds));
        PutLe32(header + 12, uint32_t(frame.length));
        Deliver(1, header, sizeof header);
        Deliver(3, frame.data, frame.length);
        return;
    }
    if (!m_keySeen)
        return;
    UpdateFrameRate(frame.timestamp);
    uint8_t header[8] = {0, 0, 1, 0xFC};
    PutLe32(header + 4, uint32_t(frame.length));
    Deliver(3, header, sizeof header);
    Deliver(3, frame.data, frame.length);
}
