#pragma once

#include <cstdint>

#include "SDK/common/QuvoSdk.h"

// One alarm report of an adapter, copied on the adapter's thread: one state byte per channel
// (not 0 = active) for one alarm type.
struct AlarmReport
{
    int deviceId = 0;
    int loginHandle = 0;
    int messageType = 0; // alarm type code
    char data[ALARM_STATE_MAX] = {};
    int length = 0; // bytes of data, 0..ALARM_STATE_MAX
};

// The alarm state of one channel for one alarm type.
struct ChannelAlarmState
{
    uint8_t active = 0;
    uint32_t startTime = 0;  // seconds since 1970 (UTC) when the alarm became active
    uint8_t endReported = 0; // the end of this alarm was sent
};

// Every alarm state of one logged-in device: 32 channels of each kept type, one entry for a
// full disk (the device's state, not a channel's).
struct DeviceAlarmState
{
    enum { CHANNELS = 32, KEPT_TYPES = 8 };

    // Row of a kept type in `channels`; -1 for the disk-full type and for types not kept.
    static int RowOf(int alarmType)
    {
        switch (alarmType) {
        case ALARM_TYPE_INPUT: return 0;
        case ALARM_TYPE_MOTION: return 1;
        case ALARM_TYPE_VIDEO_BLIND: return 2;
        case ALARM_TYPE_VIDEO_LOSS: return 3;
        case ALARM_TYPE_DISK_ERROR: return 4;
        case ALARM_TYPE_ANALYSIS: return 5;
        case ALARM_TYPE_FACE: return 6;
        case ALARM_TYPE_HUMAN: return 7;
        default: return -1;
        }
    }

    ChannelAlarmState channels[KEPT_TYPES][CHANNELS];
    ChannelAlarmState diskFull;
    int deviceId = 0;
};
