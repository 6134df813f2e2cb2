/*
 * Buffers a raw stream and cuts whole packets out of it. Input drops the bytes already consumed,
 * then appends the new bytes to one vector. Next scans from the read offset for a valid header
 * and, once the whole payload is present, fills a frame that points into that vector. A frame
 * therefore stays valid only until the next Input.
 */
#include "platform/vendor/StreamReaderModule/CStreamParser.h"

#include "platform/vendor/netsdk/NsStreamPacket.h"

#include <cstring>

static_assert(int(NS_AUDIO_G711A) == int(STREAM_PARSER_AUDIO_G711A)
                  && int(NS_AUDIO_G711U) == int(STREAM_PARSER_AUDIO_G711U),
              "the packet's codec byte is the tag the parser reports");

namespace {

uint32_t Le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int Le16(const uint8_t *p)
{
    return int(p[0]) | int(p[1]) << 8;
}

// A header counts only when the magic, a type of 1 or 2, a bounded payload length and the checksum
// at offset 28 all match.
bool SoundHeader(const uint8_t *h)
{
    return memcmp(h, "NSPK", 4) == 0 && (h[4] == 1 || h[4] == 2) && Le32(h + 24) <= NS_PACKET_MAX_FRAME
        && Le32(h + 28) == NsHeaderSum(h);
}

} // namespace

int CStreamParser::Input(const uint8_t *data, int length)
{
    if (!data || length <= 0)
        return -1;
    if (m_read > 0) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_read));
        m_read = 0;
    }
    // The capacity is checked after compaction. When it would be exceeded, the bytes are refused
    // with -2 and the buffer is left as it was.
    if (m_buffer.size() + size_t(length) > STREAM_PARSER_CAPACITY)
        return -2;
    m_buffer.insert(m_buffer.end(), data, data + length);
    return 0;
}

void CStreamParser::Reset()
{
    m_buffer.clear();
    m_read = 0;
}

bool CStreamParser::Next(StreamParserFrame *frame, bool keyOnly)
{
    while (m_buffer.size() - m_read >= NS_PACKET_HEADER) {
        const uint8_t *h = m_buffer.data() + m_read;
        if (!SoundHeader(h)) {
            ++m_read;
            continue;
        }
        const uint32_t length = Le32(h + 24);
        // A partial packet leaves m_read at its header, so a later Next resumes there once more
        // bytes have been added.
        if (m_buffer.size() - m_read < NS_PACKET_HEADER + length)
            return false;
        // The packet is consumed before the key-frame filter, so a skipped frame is not returned
        // again.
        m_read += NS_PACKET_HEADER + length;
        if (keyOnly && !(h[4] == 1 && h[5] == 0))
            continue;
        StreamParserFrame f = {};
        f.data = h + NS_PACKET_HEADER;
        f.length = int32_t(length);
        f.type = h[4];
        f.videoKind = h[4] == 1 ? h[5] : 0;
        f.audioCodec = h[4] == 2 ? h[5] : 0;
        f.audioBits = h[6];
        f.frameRate = h[7];
        f.width = Le16(h + 8);
        f.height = Le16(h + 10);
        f.year = Le16(h + 12);
        f.month = h[14];
        f.day = h[15];
        f.hour = h[16];
        f.minute = h[17];
        f.second = h[18];
        f.sampleRate = Le16(h + 20);
        *frame = f;
        return true;
    }
    return false;
}
