/*
 * Keeps only the video of the vendor's media callbacks and waits for the first key frame. From
 * then on it passes each key or other frame on as a header followed by the frame bytes. Once
 * MarkStopped is set, Deliver drops whatever is left.
 */
#include "SDK/Calvest/CalvestStream.h"

#include "SDK/common/FrameHeader.h"

void CalvestStream::Deliver(int dataType, const void *data, int length)
{
    if (m_callback && !m_stopped)
        m_callback(m_videoHandle, dataType, static_cast<const char *>(data), length, m_user);
}

void CalvestStream::OnFrame(const NvdcFrameInfo &info)
{
    if (info.mediaType != NVDC_MEDIA_VIDEO || !info.data || info.length <= 0)
        return;
    // Only a key frame sets m_started; the frames before it are dropped.
    if (!m_started) {
        if (info.frameType != NVDC_FRAME_KEY)
            return;
        m_started = true;
    }
    const uint32_t length = static_cast<uint32_t>(info.length);
    if (info.frameType == NVDC_FRAME_KEY) {
        uint8_t header[FrameHeader::KEY_SIZE];
        // The vendor's own timestamp goes into the header unchanged.
        FrameHeader::Key(header, info.width, info.height, info.frameRate, info.timestamp, length);
        Deliver(1, header, sizeof header);
    } else if (info.frameType == NVDC_FRAME_OTHER) {
        uint8_t header[FrameHeader::OTHER_SIZE];
        FrameHeader::Other(header, length);
        Deliver(3, header, sizeof header);
    } else {
        // Frames of other types are dropped, even after the start.
        return;
    }
    // The frame bytes always go out with data type 3, even after a key header of type 1.
    Deliver(3, info.data, info.length);
}
