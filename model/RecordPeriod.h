#pragma once

#include <cstdint>

// One period of the local record plan. Times compare as seconds since midnight; 24:00:00 (hour
// 24) ends a day. `type` is the mask of record kinds (4 regular, 2 motion, 1 alarm); 0 marks a
// free slot, whatever its times. A day holds six of them, used slots first.
struct RecordPeriod
{
    enum { REGULAR = 4, MD = 2, ALARM = 1, ALL_TYPES = 7 };

    int32_t BeginHour = 0;
    int32_t BeginMin = 0;
    int32_t BeginSec = 0;
    int32_t EndHour = 23;
    int32_t EndMin = 59;
    int32_t EndSec = 59;
    int32_t reserved = 0; // carried along, never read
    int32_t type = 0;

    int64_t BeginSeconds() const { return int64_t(BeginHour) * 3600 + int64_t(BeginMin) * 60 + BeginSec; }
    int64_t EndSeconds() const { return int64_t(EndHour) * 3600 + int64_t(EndMin) * 60 + EndSec; }
    bool IsFree() const { return type == 0; }
};
static_assert(sizeof(RecordPeriod) == 32, "eight int32 in order");
enum { RECORD_PERIODS_PER_DAY = 6 };
