#include "decode/G711Encode.h"

#include <array>
#include <cstring>

namespace {
// The standard's segment encoders for a non-negative magnitude; the tables below are built from them.
constexpr uint8_t ALawOfMagnitude(int m)
{
    int v = m >> 3; // 13-bit
    int segment = 0;
    while (segment < 7 && v > (0x20 << segment) - 1)
        ++segment;
    int code = segment << 4;
    code |= segment < 2 ? (v >> 1) & 0x0F : (v >> segment) & 0x0F;
    return uint8_t(code ^ 0xD5);
}

constexpr uint8_t MuLawOfMagnitude(int m)
{
    const int kBias = 132, kClip = 32635;
    int v = (m > kClip ? kClip : m) + kBias;
    int exponent = 7;
    for (int mask = 0x4000; (v & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (v >> (exponent + 3)) & 0x0F;
    return uint8_t(~((exponent << 4) | mantissa));
}

constexpr std::array<uint8_t, 2048> MakeALawTable()
{
    std::array<uint8_t, 2048> t = {};
    for (int i = 0; i < 2048; ++i)
        t[size_t(i)] = ALawOfMagnitude(16 * i);
    return t;
}

constexpr std::array<uint8_t, 4096> MakeMuLawTable()
{
    std::array<uint8_t, 4096> t = {};
    for (int i = 0; i < 4096; ++i)
        t[size_t(i)] = MuLawOfMagnitude(4 + 8 * i);
    return t;
}

constexpr std::array<uint8_t, 2048> kALaw = MakeALawTable();
constexpr std::array<uint8_t, 4096> kMuLaw = MakeMuLawTable();
static_assert(kALaw[0] == 0xD5 && kALaw[2047] == 0xAA, "A-law table ends");
static_assert(kMuLaw[0] == 0xFE && kMuLaw[4095] == 0x80, "mu-law table ends");

// The magnitude of -32768 is taken as 32767.
int Magnitude(int s)
{
    return s < 0 ? (s == -32768 ? 32767 : -s) : s;
}

int16_t SampleAt(const int16_t *samples, int i)
{
    // Little-endian on the wire whatever the host; the buffer may be unaligned.
    uint8_t b[2];
    std::memcpy(b, reinterpret_cast<const uint8_t *>(samples) + 2 * i, 2);
    return int16_t(uint16_t(b[0] | (b[1] << 8)));
}

template <class Code>
int Encode(const int16_t *samples, uint8_t *out, int byteLength, int *count, Code code)
{
    const int n = byteLength > 0 ? byteLength / 2 : 0;
    for (int i = 0; i < n; ++i) {
        const int s = SampleAt(samples, i);
        const uint8_t c = code(Magnitude(s));
        out[i] = s < 0 ? uint8_t(c & 0x7F) : c;
    }
    if (count)
        *count = n;
    return 1;
}
}

int EncodeG711ALaw(const int16_t *samples, uint8_t *out, int byteLength, int *count)
{
    return Encode(samples, out, byteLength, count, [](int m) { return kALaw[size_t(m / 16)]; });
}

int EncodeG711MuLaw(const int16_t *samples, uint8_t *out, int byteLength, int *count)
{
    // Magnitudes up to 3 lie below the first step: 0xFF, or 0x7F once the sign is cleared.
    return Encode(samples, out, byteLength, count,
                  [](int m) -> uint8_t { return m <= 3 ? 0xFF : kMuLaw[size_t((m - 4) / 8)]; });
}
