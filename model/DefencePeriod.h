#pragma once

#include <cstdint>

// One arming period of a day. Begin and end are compared as seconds since midnight; a period
// whose begin equals its end is empty (a free slot). An end of 24:00:00 is held as hour 24.
struct DefencePeriod
{
    int32_t BeginHour = 0;
    int32_t BeginMin = 0;
    int32_t BeginSec = 0;
    int32_t EndHour = 0;
    int32_t EndMin = 0;
    int32_t EndSec = 0;

    // 64-bit: the six numbers come from files and may be anything.
    int64_t BeginSeconds() const { return int64_t(BeginHour) * 3600 + int64_t(BeginMin) * 60 + BeginSec; }
    int64_t EndSeconds() const { return int64_t(EndHour) * 3600 + int64_t(EndMin) * 60 + EndSec; }
    bool IsEmpty() const { return BeginSeconds() == EndSeconds(); }
};
static_assert(sizeof(DefencePeriod) == 24, "six int32 in order");

enum { DEFENCE_DAYS = 7, DEFENCE_PERIODS_PER_DAY = 6 };
