#pragma once

#include <cstdint>

// The global setting of one alarm type ("AlarmSet" of "alarmlink.xml"). Nothing else in the
// program reads it: it is kept and written back with the file.
class CAlarmLinkSet
{
public:
    enum { SOUND_PATH_SIZE = 256 };

    explicit CAlarmLinkSet(int alarmType = 0) : AlarmType(static_cast<int16_t>(alarmType)) {}

    int16_t AlarmType = 0;
    int16_t Enable = 0;
    int16_t Sound = 0;
    char SoundPath[SOUND_PATH_SIZE] = {}; // at most 255 bytes and a terminating zero
    int16_t Capture = 0;
};
