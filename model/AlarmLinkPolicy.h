#pragma once

#include <cstdint>

// One linked video of an alarm linkage: the channel shown in one window of the alarm pop-up,
// optionally moved to a PTZ preset or driven onto a video-wall decoder. Copied by value.
struct AlarmLinkPolicy
{
    uint32_t DevID = 0;
    int16_t Channel = 0;
    int16_t Prepoint = 0;       // PTZ preset called when the alarm starts; 0 none
    int16_t window = 0;         // pop-up window showing the channel
    int32_t stayTime = 0;       // seconds the video stays
    int32_t Stream = 2;         // 1 main stream, 2 sub stream
    uint32_t Decoder = 0;       // video-wall decoder; 0 none
    int16_t DecoderChanner = 0; // channel of that decoder, used only when Decoder is not 0
};
