#include "SDK/Calvest/CalvestStream.h"

#include <cstring>

namespace {

void PutLe32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

void CalvestStream::Deliver(int dataType, const void *data, int length)
{
    if (m_callback && !m_stopped)
        m_callback(m_videoHandle, dataType, static_cast<const char *>(data), length, m_user);
}

void CalvestStream::OnFrame(const NvdcFrameInfo &info)
{
    if (info.mediaType != NVDC_MEDIA_VIDEO || !info.data || info.length <= 0)
        return;
    if (!m_started) {
        if (info.frameType != NVDC_FRAME_KEY)
            return;
        m_started = true;
    }
    const uint32_t length = static_cast<uint32_t>(info.length);
    if (info.frameType == NVDC_FRAME_KEY) {
        const int width = info.width > 0 ? info.width : 0;
        const int height = info.height > 0 ? info.height : 0;
        uint8_t header[KEY_HEADER] = {0, 0, 0x01, 0xFD};
        // Sizes of 2048 and more carry their high part in byte 4.
        header[4] = static_cast<uint8_t>(2 | ((width / 2048) * 16 & 0x30) | ((height / 2048) * 64 & 0xC0));
        header[5] = info.frameRate;
        header[6] = static_cast<uint8_t>((width % 2048) / 8);
        header[7] = static_cast<uint8_t>((height % 2048) / 8);
        PutLe32(header + 8, info.timestamp);
        PutLe32(header + 12, length);
        Deliver(1, header, KEY_HEADER);
    } else if (info.frameType == NVDC_FRAME_OTHER) {
        uint8_t header[OTHER_HEADER] = {0, 0, 0x01, 0xFC};
        PutLe32(header + 4, length);
        Deliver(3, header, OTHER_HEADER);
    } else {
        return;
    }
    Deliver(3, info.data, info.length);
}
