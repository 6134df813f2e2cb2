#pragma once

#include <cstdint>

// One alarm or operation event received by the main window, pooled by CAppContext.
// The log database reads and writes rows in the same layout (AlarmLogRow), and the log page
// hands 24-byte records of it to the operation-log query for the time.
struct AlarmEventRecord
{
    int32_t id = 0; // pool id
    int32_t deviceId = 0;
    uint8_t channel = 0;
    uint8_t eventType = 0; // alarm type code, or the operation type (10) of an operation event
    bool isAlarm = false;
    bool isFree = false; // true while the record waits in the pool's free list
    int32_t reserved = 0;
    int64_t time = 0; // seconds since 1970; only the low 32 bits are used
};
static_assert(sizeof(AlarmEventRecord) == 24, "AlarmEventRecord keeps its 24-byte layout");
