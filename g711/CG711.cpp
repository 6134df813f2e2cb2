/*
 * Converts between 8-bit G.711 codes and 16-bit linear samples. The decoders undo the bit
 * inversion, then rebuild a magnitude from a 3-bit segment and a 4-bit step. The block decoders
 * apply them to count samples. The encoders find the segment of a sample's magnitude and pack it
 * with its step.
 */
#include "g711/CG711.h"

int16_t CG711::ALawToLinear(uint8_t code)
{
    // Example: 0xD5 becomes 0x80, which is segment 0, step 0, so t is 8 and the set top bit keeps
    // +8.
    code ^= 0x55;
    int t = (code & 0x0F) << 4;
    const int seg = (code & 0x70) >> 4;
    if (seg == 0)
        t += 8;
    else
        t = (t + 0x108) << (seg - 1);
    return int16_t((code & 0x80) ? t : -t);
}

int16_t CG711::MuLawToLinear(uint8_t code)
{
    code = uint8_t(~code);
    int t = ((code & 0x0F) << 3) + 0x84;
    t <<= (code & 0x70) >> 4;
    return int16_t((code & 0x80) ? (0x84 - t) : (t - 0x84));
}

void CG711::DecodeALaw(const uint8_t *in, size_t count, int16_t *out)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = ALawToLinear(in[i]);
}

void CG711::DecodeMuLaw(const uint8_t *in, size_t count, int16_t *out)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = MuLawToLinear(in[i]);
}

namespace {
int Magnitude(int16_t s)
{
    return s < 0 ? (s == -32768 ? 32767 : -s) : s;
}
} // namespace

uint8_t CG711::LinearToALaw(int16_t sample)
{
    const int v = Magnitude(sample) >> 3; // 13-bit
    int segment = 0;
    // Example: 1000 gives v 125, which passes 31 and 63 but not 127, so segment 2 and step (125 >>
    // 2) & 15 = 15.
    while (segment < 7 && v > (0x20 << segment) - 1)
        ++segment;
    int code = segment << 4;
    code |= segment < 2 ? (v >> 1) & 0x0F : (v >> segment) & 0x0F;
    code ^= 0xD5;
    // The sign only clears the top bit.
    return uint8_t(sample < 0 ? code & 0x7F : code);
}

uint8_t CG711::LinearToMuLaw(int16_t sample)
{
    const int kBias = 0x84, kClip = 32635;
    const int m = Magnitude(sample);
    const int v = (m > kClip ? kClip : m) + kBias;
    int exponent = 7;
    // The clip keeps v at most 32767 and the bias keeps it at least 132, so a set bit is always
    // found between 0x4000 (exponent 7) and 0x80 (exponent 0).
    for (int mask = 0x4000; (v & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (v >> (exponent + 3)) & 0x0F;
    const int code = ~((exponent << 4) | mantissa) & 0xFF;
    return uint8_t(sample < 0 ? code & 0x7F : code);
}
