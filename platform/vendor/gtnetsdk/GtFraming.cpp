/*
 * Builds the data blocks for data entries: each frame gets the 16-byte key-frame header or the
 * 8-byte plain header, then its bytes; key frames also carry a packed local time stamp.
 */
#include "platform/vendor/gtnetsdk/GtFraming.h"

#include "platform/vendor/gtnetsdk/GtNetSdk.h"

namespace {

// Writes little-endian over bytes already present, so the string must already hold at + 4 bytes.
void PutU32(std::string &out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

uint32_t GtPackedTime(int64_t timeMs)
{
    const GtTime t = GtTimeFromEpoch(timeMs / 1000);
    // Each mask keeps a field in its width, so the year wraps after 2063.
    return static_cast<uint32_t>(((t.year - 2000) & 0x3F) << 26 | (t.month & 0x0F) << 22 | (t.day & 0x1F) << 17
                                 | (t.hour & 0x1F) << 12 | (t.minute & 0x3F) << 6 | (t.second & 0x3F));
}

std::string GtFrameBlock(const devsim::DevsimFrame &frame, int fps)
{
    const size_t headerSize = frame.keyFrame ? GT_KEY_HEADER_SIZE : GT_FRAME_HEADER_SIZE;
    // The zero fill supplies the leading 00 00 of the 00 00 01 start.
    std::string block(headerSize, '\0');
    block[2] = 0x01;
    const uint32_t length = static_cast<uint32_t>(frame.size);
    if (frame.keyFrame) {
        block[3] = static_cast<char>(0xFD);
        block[4] = 2;
        block[5] = static_cast<char>(fps & 0xFF);
        // One byte per side: 1920 becomes 240, and widths from 2048 wrap.
        block[6] = static_cast<char>((frame.width / 8) & 0xFF);
        block[7] = static_cast<char>((frame.height / 8) & 0xFF);
        PutU32(block, 8, GtPackedTime(static_cast<int64_t>(frame.timeMs)));
        PutU32(block, 12, length);
    } else {
        block[3] = static_cast<char>(0xFC);
        PutU32(block, 4, length);
    }
    block.append(reinterpret_cast<const char *>(frame.data), frame.size);
    return block;
}
