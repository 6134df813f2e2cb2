#pragma once
// Turns the audio of one frame into 16-bit mono samples, by the codec byte of its header.

#include <cstddef>
#include <cstdint>
#include <vector>

class CAudioDecoder
{
public:
    // 8-bit PCM is unsigned (128 is silence), as the microphone delivers it; 16-bit PCM is
    // signed little-endian; any other codec is read as A-law, what the devices send unless
    // they say otherwise.
    static std::vector<int16_t> Decode(int codec, const uint8_t *in, size_t count);
};
