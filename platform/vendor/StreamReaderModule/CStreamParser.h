#pragma once

#include "platform/vendor/StreamReaderModule/StreamParserSdk.h"

#include <cstddef>
#include <vector>

// One parser: keeps the bytes given to it and hands out each whole packet as a frame. Bytes
// that do not begin a sound packet header are skipped to the next one.
class CStreamParser
{
public:
    int Input(const uint8_t *data, int length);
    void Reset();
    bool Next(StreamParserFrame *frame, bool keyOnly);

private:
    std::vector<uint8_t> m_buffer;
    size_t m_read = 0;
};
