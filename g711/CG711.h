#pragma once
// ITU-T G.711: A-law and mu-law codes to 16-bit samples and back. The one implementation of the play
// library, the talk encoder, the Ferrund adapter and the device simulator.

#include <cstddef>
#include <cstdint>

class CG711
{
public:
    static int16_t ALawToLinear(uint8_t code);
    static int16_t MuLawToLinear(uint8_t code);
    static void DecodeALaw(const uint8_t *in, size_t count, int16_t *out);
    static void DecodeMuLaw(const uint8_t *in, size_t count, int16_t *out);
    // The standard's segment encoders; the magnitude of -32768 is taken as 32767.
    static uint8_t LinearToALaw(int16_t sample);
    static uint8_t LinearToMuLaw(int16_t sample);
};
