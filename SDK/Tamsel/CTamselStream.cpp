/*
 * Vendor video frames become header-then-payload calls to the program's stream callback. A key
 * frame gets a key header with size, picture size, time and the current frame-rate estimate. Every
 * other frame gets a short header. Frames that come before the first key frame are dropped. The
 * frame-rate estimate is updated from the 90 kHz time stamps of the frames that are delivered.
 */
#include "SDK/Tamsel/CTamselStream.h"

#include "SDK/common/FrameHeader.h"
#include "platform/vendor/YNC_StreamSDK/YncStreamSdk.h"

CTamselStream::CTamselStream(int handle, StreamDataCallback callback, void *user, int session)
    : m_callback(callback), m_user(user), m_handle(handle), m_session(session)
{
}

void CTamselStream::UpdateFrameRate(uint32_t timestamp)
{
    // The first frame of a window, or a count that is not positive, opens a new window at this
    // time stamp.
    if (m_frameCount <= 0) {
        m_frameCount = 0;
        m_windowStart = timestamp;
    }
    ++m_frameCount;
    if (m_frameCount < 11 || timestamp == 0 || timestamp == m_windowStart)
        return;
    // Unsigned 32-bit subtraction keeps the span right across a wrap of the time stamp.
    const uint64_t d = uint32_t(timestamp - m_windowStart);
    // For example, 11 frames spanning 36000 ticks give 10 × 90000 / 36000 = 25. The rounding test
    // then takes (24 × 90000) % 36000 = 0, which is below 18000, so the estimate stays 25. Only
    // results from 1 to 31 replace the estimate, and the next window starts at this frame.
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
        uint8_t header[FrameHeader::KEY_SIZE];
        FrameHeader::Key(header, frame.width, frame.height, m_frameRate,
                         FrameHeader::PackTime(frame.year, frame.month, frame.day, frame.hour, frame.minute,
                                               frame.microseconds / 1000000),
                         uint32_t(frame.length));
        Deliver(1, header, sizeof header);
        Deliver(3, frame.data, frame.length);
        return;
    }
    if (!m_keySeen)
        return;
    UpdateFrameRate(frame.timestamp);
    uint8_t header[FrameHeader::OTHER_SIZE];
    FrameHeader::Other(header, uint32_t(frame.length));
    Deliver(3, header, sizeof header);
    Deliver(3, frame.data, frame.length);
}
