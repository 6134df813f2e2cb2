#pragma once

#include <cstdint>

// One playback or download of a time span of a device channel.
struct TimePlaybackInfo
{
    int32_t sessionId = 0;  // key in the playback store
    int32_t field2 = 0;     // set by the playback page
    int32_t rangeStart = 0; // time_t start of the searched range
    int32_t playFrom = 0;   // time_t the playback starts from; a seek writes it
    int32_t rangeEnd = 0;   // time_t end of the range
    int32_t field6 = 0;
    int32_t deviceId = 0;
    int32_t channel = 0;      // 0-based
    int32_t windowIndex = -1; // playback window 0..8 (decode channel index + 75)
    int32_t field10 = -1;
    intptr_t window = 0;       // the playback window's widget
    intptr_t windowHandle = 0; // its handle, given to the decoder and the adapter
};
