#pragma once

#include "platform/devsim/client/DevsimTypes.h"

#include <cstdint>
#include <string>

// Puts one video frame behind the family's header (layout in GtNetSdk.h).
std::string GtFrameBlock(const devsim::DevsimFrame &frame, int fps);

// The key-frame time stamp: the picture's local date and time packed as year - 2000 (6 bits), month (4),
// day (5), hour (5), minute (6), second (6), from the top bit down.
uint32_t GtPackedTime(int64_t timeMs);
