#include "SDK/Brisolt/CBrisoltStream.h"

#include "platform/vendor/JCSDK/JcSdk.h"

#include <QtEndian>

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
    if (year < 2000)
        return 0;
    return uint32_t(year - 2000) << 26 | uint32_t(local.tm_mon + 1) << 22 | uint32_t(local.tm_mday) << 17
        | uint32_t(local.tm_hour) << 12 | uint32_t(local.tm_min) << 6 | uint32_t(local.tm_sec);
}

void CBrisoltStream::KeyHeader(uint8_t header[16], int length, time_t when) const
{
    // Cameras of 1920 columns report 1088 coded lines; 1080 are shown.
    const int height = m_width == 1920 ? 1080 : m_height;
    header[0] = 0;
    header[1] = 0;
    header[2] = 1;
    header[3] = 0xFD;
    // Sizes past 2047 carry their 2048s in the upper bits of byte 4.
    header[4] = uint8_t(2 | ((m_width / 2048) & 3) << 4 | ((height / 2048) & 3) << 6);
    header[5] = uint8_t(m_frameRate);
    header[6] = uint8_t((m_width % 2048) / 8);
    header[7] = uint8_t((height % 2048) / 8);
    struct tm local = {};
    localtime_r(&when, &local);
    qToLittleEndian<quint32>(PackTime(local), header + 8);
    qToLittleEndian<quint32>(quint32(length), header + 12);
}

void CBrisoltStream::Call(int dataType, const void *data, int length)
{
    // A stop from inside the header's callback ends the frame here.
    if (m_active && m_callback)
        m_callback(m_handle, dataType, static_cast<const char *>(data), length, m_user);
}

void CBrisoltStream::Deliver(const JcFrame &frame, time_t now)
{
    if (!frame.data || frame.length <= 0)
        return;
    if (frame.type == JC_FRAME_KEY) {
        m_keySeen = true;
        uint8_t header[16];
        KeyHeader(header, frame.length, now);
        Call(1, header, sizeof header);
        Call(1, frame.data, frame.length);
    } else if (frame.type == JC_FRAME_OTHER && m_keySeen) {
        uint8_t header[8] = {0, 0, 1, 0xFC};
        qToLittleEndian<quint32>(quint32(frame.length), header + 4);
        Call(3, header, sizeof header);
        Call(3, frame.data, frame.length);
    }
}
