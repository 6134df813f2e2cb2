/*
 * Encodes little-endian signed 16-bit PCM into one G.711 byte per sample. The A-law and mu-law
 * entry points share one loop and differ only in the CG711 coder they pass it.
 */
#include "decode/G711Encode.h"

#include "g711/CG711.h"

#include <cstring>

namespace {
int16_t SampleAt(const int16_t *samples, int i)
{
    // Little-endian on the wire whatever the host; the buffer may be unaligned.
    uint8_t b[2];
    std::memcpy(b, reinterpret_cast<const uint8_t *>(samples) + 2 * i, 2);
    // Bytes 0x34, 0x12 give the sample 0x1234 on any host.
    return int16_t(uint16_t(b[0] | (b[1] << 8)));
}

int Encode(const int16_t *samples, uint8_t *out, int byteLength, int *count, uint8_t (*code)(int16_t))
{
    // A zero or negative length encodes nothing; 7 bytes give 3 samples.
    const int n = byteLength > 0 ? byteLength / 2 : 0;
    for (int i = 0; i < n; ++i)
        out[i] = code(SampleAt(samples, i));
    if (count)
        *count = n;
    return 1;
}
}

int EncodeG711ALaw(const int16_t *samples, uint8_t *out, int byteLength, int *count)
{
    return Encode(samples, out, byteLength, count, &CG711::LinearToALaw);
}

int EncodeG711MuLaw(const int16_t *samples, uint8_t *out, int byteLength, int *count)
{
    return Encode(samples, out, byteLength, count, &CG711::LinearToMuLaw);
}
