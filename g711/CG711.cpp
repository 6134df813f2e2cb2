#include "platform/playsdk/CG711.h"

int16_t CG711::ALawToLinear(uint8_t code)
{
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
