/*
 * Expands G.711 A-law or mu-law bytes into 16-bit samples through the CG711 decoders, reporting
 * the output length in bytes.
 */
#include "SDK/Ferrund/CDecodeConvert.h"

#include "g711/CG711.h"

namespace {

void Expand(void (*decode)(const uint8_t *, size_t, int16_t *), const uint8_t *in, int16_t *out, int count,
            int *outLength)
{
    // Null buffers or a non-positive count decode nothing and report 0.
    if (!in || !out || count <= 0) {
        if (outLength)
            *outLength = 0;
        return;
    }
    decode(in, size_t(count), out);
    if (outLength)
        *outLength = 2 * count;
}

} // namespace

void DecodeG711ALaw(const uint8_t *in, int16_t *out, int count, int *outLength)
{
    Expand(&CG711::DecodeALaw, in, out, count, outLength);
}

void DecodeG711MuLaw(const uint8_t *in, int16_t *out, int count, int *outLength)
{
    Expand(&CG711::DecodeMuLaw, in, out, count, outLength);
}
