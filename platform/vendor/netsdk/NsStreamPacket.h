#pragma once
// The raw stream of the Ferrund family's devices: packets of a 32-byte header and one frame,
// sent in pieces of any size. All integers little-endian.
//
// offset size
// 0      4    magic "NSPK"
// 4      1    type: 1 video, 2 audio
// 5      1    video: 0 key frame, 1 other frame; audio: the codec byte (NS_AUDIO_G711A, NS_AUDIO_G711U)
// 6      1    audio: bits per sample
// 7      1    frame rate
// 8      2    width
// 10     2    height
// 12     2    year
// 14     5    month, day, hour, minute, second
// 19     1    0
// 20     2    audio sample rate
// 22     2    0
// 24     4    frame length (at most NS_PACKET_MAX_FRAME)
// 28     4    sum of the bytes 0..27 of the header
// 32     n    the frame (video: an Annex-B access unit)

#include <cstdint>
#include <string>

// The codec bytes of G.711 sound, the tags the family's parser library reports them with.
enum { NS_AUDIO_G711A = 14, NS_AUDIO_G711U = 10 };

enum { NS_PACKET_HEADER = 32, NS_PACKET_MAX_FRAME = 4 * 1024 * 1024 };

struct NsPacketInfo
{
    int type = 1;
    int kind = 0;
    int audioBits = 0;
    int frameRate = 25;
    int width = 0;
    int height = 0;
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int sampleRate = 0;
};

inline uint32_t NsHeaderSum(const uint8_t *header)
{
    uint32_t sum = 0;
    for (int i = 0; i < 28; ++i)
        sum += header[i];
    return sum;
}

inline std::string NsPacket(const NsPacketInfo &info, const uint8_t *frame, uint32_t length)
{
    std::string p(NS_PACKET_HEADER, '\0');
    auto *h = reinterpret_cast<uint8_t *>(&p[0]);
    h[0] = 'N';
    h[1] = 'S';
    h[2] = 'P';
    h[3] = 'K';
    h[4] = uint8_t(info.type);
    h[5] = uint8_t(info.kind);
    h[6] = uint8_t(info.audioBits);
    h[7] = uint8_t(info.frameRate);
    h[8] = uint8_t(info.width);
    h[9] = uint8_t(info.width >> 8);
    h[10] = uint8_t(info.height);
    h[11] = uint8_t(info.height >> 8);
    h[12] = uint8_t(info.year);
    h[13] = uint8_t(info.year >> 8);
    h[14] = uint8_t(info.month);
    h[15] = uint8_t(info.day);
    h[16] = uint8_t(info.hour);
    h[17] = uint8_t(info.minute);
    h[18] = uint8_t(info.second);
    h[20] = uint8_t(info.sampleRate);
    h[21] = uint8_t(info.sampleRate >> 8);
    for (int i = 0; i < 4; ++i)
        h[24 + i] = uint8_t(length >> (8 * i));
    const uint32_t sum = NsHeaderSum(h);
    for (int i = 0; i < 4; ++i)
        h[28 + i] = uint8_t(sum >> (8 * i));
    p.append(reinterpret_cast<const char *>(frame), length);
    return p;
}
