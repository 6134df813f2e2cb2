#pragma once
// Encodes a moving test picture with libavcodec (libx264 / libx265) for the play-library
// tests, and wraps the access units in the adapters' framing.

#include <cstdint>
#include <vector>

struct TestAccessUnit
{
    std::vector<uint8_t> data; // Annex B
    bool key = false;
};

class CTestEncoder
{
public:
    // codecId: AV_CODEC_ID_H264 or AV_CODEC_ID_HEVC. The U plane is 64 and the V plane 192
    // everywhere, the Y plane a gradient that moves with the frame number. With bFrames the
    // stream is reordered, so a decoder holds pictures back until its input ends.
    static std::vector<TestAccessUnit> Encode(int codecId, int width, int height, int frames, int gop, int bFrames = 0);

    // 16-byte key header (rate, size, packed stamp) or 8-byte other header, then the unit.
    static std::vector<uint8_t> KeyHeader(int frameRate, int width, int height, uint32_t stamp, uint32_t length);
    static std::vector<uint8_t> OtherHeader(uint32_t length);
    static std::vector<uint8_t> AudioHeader(uint8_t codec, uint16_t length);
    static uint32_t PackTime(int year, int month, int day, int hour, int minute, int second);
    // The whole stream framed, one buffer.
    static std::vector<uint8_t> Frame(const std::vector<TestAccessUnit> &units, int frameRate, int width, int height,
                                      uint32_t stamp);
};
