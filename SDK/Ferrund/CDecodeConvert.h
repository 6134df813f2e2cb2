#pragma once

#include "platform/vendor/StreamReaderModule/StreamParserSdk.h"

#include <cstdint>

// A recording writer: a download's frames into a local file.
class CDecodeConvert
{
public:
    virtual ~CDecodeConvert() = default;
    // 0 success, negative failure.
    virtual int Open(const char *path, bool withParser) = 0;
    virtual int Close() = 0;
    // 0 written (or skipped), -1 refused or not open, -2 disk full.
    virtual int WriteFrame(const uint8_t *header, int headerLength, int width, int height, int frameRate,
                           const StreamParserFrame &frame) = 0;
    // Raw stream bytes; written = length when the result is 0.
    virtual int InputData(const uint8_t *data, int length, int *written) = 0;
};

// Expands G.711 A-law bytes to 16-bit samples; *outLength = 2 * count bytes.
void DecodeG711ALaw(const uint8_t *in, int16_t *out, int count, int *outLength);
// Likewise for mu-law, which some of the family's devices send instead (their codec byte says so).
void DecodeG711MuLaw(const uint8_t *in, int16_t *out, int count, int *outLength);
