#pragma once

#include <QString>
#include <cstdint>

// An alarm-log search, passed by value to CProcessInfoDb::QueryAlarmLogs.
struct AlarmLogQuery
{
    QString userName;      // empty: the user logged in
    int deviceId = 0;      // 0: every device
    int channel = -1;      // -1: every channel
    int alarmType = 0;     // 13: every type
    int64_t startTime = 0; // seconds since 1970, inclusive
    int64_t endTime = 0;   // seconds since 1970, exclusive
    int limit = 100;       // the result array holds at least this many rows
};
