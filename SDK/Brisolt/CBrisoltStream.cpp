/*
 * Turns the vendor frames of one channel into the family's framed data. A key frame goes out as
 * its header followed by its bytes, both with data type 1. Any other frame goes out as an 8-byte
 * header and its bytes with data type 3, but only after a key frame has been seen. Stop clears
 * m_active and closes the gate that OnFrame enters; Call checks m_active before each hand-off.
 */
#include "SDK/Brisolt/CBrisoltStream.h"

#include "SDK/common/FrameHeader.h"
#include "platform/vendor/JCSDK/JcSdk.h"

CBrisoltStream::CBrisoltStream(int handle, StreamDataCallback callback, void *user)
    : m_handle(handle), m_callback(callback), m_user(user)
{
}

void CBrisoltStream::Stop()
{
    m_active = false;
    m_gate.Close();
}

uint32_t CBrisoltStream::PackTime(const struct tm &local)
{
    const int year = local.tm_year + 1900;
    // Years before 2000 pack as 0: tm_year 99 gives 1999, which gives 0.
    if (year < 2000)
        return 0;
    return FrameHeader::PackTime(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

void CBrisoltStream::KeyHeader(uint8_t header[16], int length, time_t when) const
{
    // Cameras of 1920 columns report 1088 coded lines; 1080 are shown.
    const int height = m_width == 1920 ? 1080 : m_height;
    struct tm local = {};
    // localtime_r converts the time using the process's local time zone.
    localtime_r(&when, &local);
    FrameHeader::Key(header, m_width, height, m_frameRate, PackTime(local), uint32_t(length));
}

void CBrisoltStream::Call(int dataType, const void *data, int length)
{
    // A stop from inside the header's callback ends the frame here.
    if (m_active && m_callback)
        m_callback(m_handle, dataType, static_cast<const char *>(data), length, m_user);
}

void CBrisoltStream::Deliver(const JcFrame &frame, time_t now)
{
    // An empty frame, or one of non-positive length, is dropped before it can set m_keySeen.
    if (!frame.data || frame.length <= 0)
        return;
    if (frame.type == JC_FRAME_KEY) {
        // m_keySeen is never cleared, so after the first key frame every later frame passes.
        m_keySeen = true;
        uint8_t header[FrameHeader::KEY_SIZE];
        KeyHeader(header, frame.length, now);
        Call(1, header, sizeof header);
        Call(1, frame.data, frame.length);
    } else if (frame.type == JC_FRAME_OTHER && m_keySeen) {
        uint8_t header[FrameHeader::OTHER_SIZE];
        FrameHeader::Other(header, uint32_t(frame.length));
        Call(3, header, sizeof header);
        Call(3, frame.data, frame.length);
    }
}
