/*
 * Splits Annex-B data into NAL units that each carry a four-byte start code, and builds the
 * stored-frame blocks of recordings. A key frame's block holds a time stamp that packs the local
 * calendar time. Start-code search, unit assembly and header writing are separate functions, with
 * no shared state.
 */
#include "platform/vendor/qv_net/QvNalUnits.h"

#include <ctime>

namespace {

// Offset of the next start code at or after from, and its length (3 or 4); size when none.
size_t NextStart(const uint8_t *p, size_t size, size_t from, size_t *codeLength)
{
    // `i + 3 <= size` keeps `p[i + 2]` inside the buffer; a start code cut off by the end of the
    // data is not found.
    for (size_t i = from; i + 3 <= size; ++i) {
        if (p[i] == 0 && p[i + 1] == 0) {
            if (p[i + 2] == 1) {
                *codeLength = 3;
                // A zero just before `00 00 01` counts as part of the code only when it lies at or
                // after `from`, so a search that begins at a unit's body never takes back the
                // previous code's byte.
                if (i > from && p[i - 1] == 0) {
                    *codeLength = 4;
                    return i - 1;
                }
                return i;
            }
        }
    }
    *codeLength = 0;
    return size;
}

void PutLe32(std::string &out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

std::vector<std::string> QvNalUnits(const uint8_t *data, size_t size)
{
    std::vector<std::string> units;
    size_t code = 0;
    size_t at = NextStart(data, size, 0, &code);
    while (at < size) {
        const size_t body = at + code;
        size_t nextCode = 0;
        size_t next = NextStart(data, size, body, &nextCode);
        // Two start codes with nothing between them give an empty body, which is skipped. Bytes
        // before the first start code are never put in a unit.
        if (body < next) {
            // Every unit gets `00 00 00 01`, whether its code in the input was three or four
            // bytes.
            std::string unit("\x00\x00\x00\x01", 4);
            unit.append(reinterpret_cast<const char *>(data + body), next - body);
            units.push_back(std::move(unit));
        }
        at = next;
        code = nextCode;
    }
    return units;
}

uint32_t QvStoredTime(int64_t timeMs)
{
    const time_t seconds = static_cast<time_t>(timeMs / 1000);
    struct tm local = {};
    localtime_r(&seconds, &local);
    // For example, 2024-03-15 10:20:30 local time packs 24 << 26, 3 << 22, 15 << 17, 10 << 12, 20
    // << 6 and 30. The year is masked to 6 bits, so years outside 2000..2063 wrap.
    return static_cast<uint32_t>((local.tm_year - 100) & 0x3F) << 26 | static_cast<uint32_t>(local.tm_mon + 1) << 22
        | static_cast<uint32_t>(local.tm_mday) << 17 | static_cast<uint32_t>(local.tm_hour) << 12
        | static_cast<uint32_t>(local.tm_min) << 6 | static_cast<uint32_t>(local.tm_sec);
}

std::string QvStoredFrame(const uint8_t *data, size_t size, bool keyFrame, int width, int height, int fps,
                          int64_t timeMs)
{
    // Bytes 0 and 1 stay zero and byte 2 is 1, which gives the `00 00 01` prefix. Key frames have
    // a 16-byte header and other frames have an 8-byte one.
    std::string block(keyFrame ? 16 : 8, '\0');
    block[2] = 0x01;
    if (keyFrame) {
        block[3] = static_cast<char>(0xFD);
        // The low nibble is 2. Bits 4..5 and 6..7 hold how many whole 2048s the width and height
        // have. For example, width 2560 gives 1 here and (2560 % 2048) / 8 = 64 in byte 6, and
        // width 1920 gives 0 and 240.
        block[4] = static_cast<char>(2 | ((width / 2048) % 4) << 4 | ((height / 2048) % 4) << 6);
        block[5] = static_cast<char>(fps & 0xFF);
        // `(x % 2048) / 8` is at most 255, so it fits the byte. Sizes are kept in steps of 8
        // pixels.
        block[6] = static_cast<char>((width % 2048) / 8);
        block[7] = static_cast<char>((height % 2048) / 8);
        PutLe32(block, 8, QvStoredTime(timeMs));
        PutLe32(block, 12, static_cast<uint32_t>(size));
    } else {
        block[3] = static_cast<char>(0xFC);
        // Non-key frames carry only the payload length, little-endian, after the marker.
        PutLe32(block, 4, static_cast<uint32_t>(size));
    }
    block.append(reinterpret_cast<const char *>(data), size);
    return block;
}
