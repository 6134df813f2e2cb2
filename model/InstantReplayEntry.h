#pragma once

#include <cstdint>

// Instant-replay state of one channel key.
struct InstantReplayEntry
{
    int windowId = 0; // page * 1000 + index
    uint8_t on = 0;
};
