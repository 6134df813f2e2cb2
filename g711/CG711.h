#pragma once
// ITU-T G.711 expansion of A-law and mu-law codes to 16-bit samples.

#include <cstddef>
#include <cstdint>

class CG711
{
public:
    static int16_t ALawToLinear(uint8_t code);
    static int16_t MuLawToLinear(uint8_t code);
    static void DecodeALaw(const uint8_t *in, size_t count, int16_t *out);
    static void DecodeMuLaw(const uint8_t *in, size_t count, int16_t *out);
};
