#pragma once

#include <cstdint>

// G.711 encoders for talk audio: little-endian signed 16-bit samples in, one code byte per sample
// out. `byteLength` / 2 samples are encoded (an odd last byte is ignored); `count` gets that number.
// The output must hold byteLength / 2 bytes. Always 1.
int EncodeG711ALaw(const int16_t *samples, uint8_t *out, int byteLength, int *count);
int EncodeG711MuLaw(const int16_t *samples, uint8_t *out, int byteLength, int *count);
