/*
 * Finds frames in a byte buffer that Push appends to and Next consumes from the read offset. Each
 * frame starts with 00 00 01 and a marker byte that selects a 16-byte key video header, an 8-byte
 * other video header or an 8-byte audio header. The header's length field gives the payload size.
 * FindSync moves to the next such start and counts the bytes it passes over. Compact drops
 * consumed bytes only when enough have built up.
 */
#include "platform/playsdk/CStreamFramer.h"

#include <cstring>

namespace {

uint32_t Le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool IsMarker(uint8_t b)
{
    return b == 0xFD || b == 0xFC || b == 0xF0;
}

} // namespace

void CStreamFramer::Push(const uint8_t *data, size_t length)
{
    if (!data || length == 0)
        return;
    Compact();
    m_buffer.insert(m_buffer.end(), data, data + length);
}

void CStreamFramer::Reset()
{
    m_buffer.clear();
    m_read = 0;
}

void CStreamFramer::Compact()
{
    if (m_read == 0)
        return;
    if (m_read == m_buffer.size()) {
        m_buffer.clear();
    } else if (m_read > 65536 && m_read * 2 > m_buffer.size()) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_read));
    } else {
        return;
    }
    m_read = 0;
}

bool CStreamFramer::FindSync()
{
    const size_t end = m_buffer.size();
    size_t i = m_read;
    while (i + 4 <= end) {
        const uint8_t *p = m_buffer.data() + i;
        if (p[0] == 0 && p[1] == 0 && p[2] == 1 && IsMarker(p[3])) {
            m_skipped += i - m_read;
            m_read = i;
            return true;
        }
        ++i;
    }
    // Keep a possible partial marker at the end.
    size_t keep = end - m_read < 3 ? end - m_read : 3;
    m_skipped += (end - keep) - m_read;
    m_read = end - keep;
    return false;
}

bool CStreamFramer::Next(PlayFrame &frame)
{
    for (;;) {
        if (!FindSync())
            return false;
        const size_t avail = m_buffer.size() - m_read;
        const uint8_t *p = m_buffer.data() + m_read;
        const uint8_t marker = p[3];
        size_t headerSize = marker == 0xFD ? KeyHeaderSize : OtherHeaderSize;
        // m_read stays on the start code, so the next call finds it again once more bytes arrive.
        if (avail < headerSize)
            return false;
        uint32_t length = 0;
        if (marker == 0xFD)
            length = Le32(p + 12);
        else if (marker == 0xFC)
            length = Le32(p + 4);
        else
            length = uint32_t(p[6]) | uint32_t(p[7]) << 8;
        if (length > MaxFrameLength) {
            // Not a real header: step over the marker and look again.
            m_read += 4;
            m_skipped += 4;
            continue;
        }
        if (avail < headerSize + length)
            return false;

        // Cleared first so that fields from an earlier frame of another kind do not carry over.
        frame = PlayFrame();
        frame.header.assign(p, p + headerSize);
        frame.payload.assign(p + headerSize, p + headerSize + length);
        if (marker == 0xFD) {
            frame.kind = PlayFrame::VideoKey;
            frame.frameRate = p[5];
            // Bits 4-5 of byte 4 add 2048 to the width and bits 6-7 to the height. For example,
            // byte 6 of 224 with bits 4-5 equal to 1 gives 2048 + 1792 = 3840.
            frame.width = ((p[4] >> 4) & 3) * 2048 + p[6] * 8;
            frame.height = ((p[4] >> 6) & 3) * 2048 + p[7] * 8;
            frame.stamp = Le32(p + 8);
        } else if (marker == 0xFC) {
            frame.kind = PlayFrame::VideoOther;
        } else {
            frame.kind = PlayFrame::Audio;
            frame.audioCodec = p[4];
            frame.audioBits = p[5];
        }
        m_read += headerSize + length;
        return true;
    }
}
