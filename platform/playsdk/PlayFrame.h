#pragma once
// One unit that travels from a source to a port's decode thread.

#include <chrono>
#include <cstdint>
#include <vector>

struct PlayFrame
{
    enum Kind { VideoKey, VideoOther, Audio };
    Kind kind = VideoOther;
    std::vector<uint8_t> header;  // the framing header as received (kept for raw recording)
    std::vector<uint8_t> payload; // Annex B video or audio samples
    int codecId = 0;              // AVCodecID when the source knows it, 0 = find out from the bytes
    int frameRate = 0;            // from a key-frame header, 0 = unknown
    int width = 0, height = 0;    // from a key-frame header, 0 = unknown
    uint32_t stamp = 0;           // key-frame header time stamp (packed date-time or milliseconds)
    int64_t ptsMs = -1;           // presentation time of file sources, -1 = unknown
    int audioCodec = 0;           // audio header byte 4
    int audioBits = 0;            // audio header byte 5
    // When a live port is due to show it: as it comes, or a frame's time after the frame before
    // when frames come faster than their rate or wait for the port to start.
    std::chrono::steady_clock::time_point dueAt{};
};
