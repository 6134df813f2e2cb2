/*
 * Answers every per-code question from one table indexed by alarm type code: each key getter looks
 * up a row and returns one of its fields, the text getters translate those keys, and the list
 * functions give each page's fixed order. The bounds check sits in row() alone, so any code
 * outside 0..12 gets a null key and SOURCE_NONE without further checks.
 */
#include "app/CAlarmTypes.h"

#include "SDK/common/QuvoSdk.h"
#include "app/Tr.h"

namespace {

// One code's keys for each page, its sound key and its source kind; a null key means that page
// shows no text for the code (row 9 is null throughout, row 10 has only a sound key).
struct TypeRow
{
    const char *event;
    const char *log;
    const char *eventCfg;
    const char *settings;
    const char *sound;
    int source;
};

// Indexed by code. The spellings are the language files' keys and stand as they are.
const TypeRow kRows[CAlarmTypes::CODE_COUNT] = {
    {"Event.AlarmSensor", "Log.AlarmSensor", "EventCfg.AlarmSensor", "Main.AlarmSensor", "Alarm_Alarm",
     CAlarmTypes::SOURCE_ALARM_INPUT},
    {"Event.Motion", "Log.Motion", "EventCfg.motion", "Main.Motion", "Alarm_Motion", CAlarmTypes::SOURCE_VIDEO_CHANNEL},
    {"Event.Shelter", "Log.Shelter", "EventCfg.Shelter", "Main.Shleter", "Alarm_Shelter",
     CAlarmTypes::SOURCE_VIDEO_CHANNEL},
    {"Event.Lost", "Log.Lost", "EventCfg.Video lost", "Main.Video lost", "Alarm_Lost",
     CAlarmTypes::SOURCE_VIDEO_CHANNEL},
    {"Event.DiskFul", "Log.DiskFul", "EventCfg.DiskFull", "Main.DiskFull", "Alarm_DiskFul", CAlarmTypes::SOURCE_DEVICE},
    {"Event.DiskError", "Log.DiskError", "EventCfg.DiskError", "Main.DiskError", "Alarm_DiskError",
     CAlarmTypes::SOURCE_DEVICE},
    {"Event.SoundDetect", "Log.SoundDetect", nullptr, nullptr, "Alarm_SoundDetect", CAlarmTypes::SOURCE_NONE},
    {"Event.Disconnect", "Log.Disconnect", "EventCfg.Disconnect", "Main.Disconnect", "Alarm_Disconnect",
     CAlarmTypes::SOURCE_DEVICE},
    {"Event.Analyze", "Log.Analyze", "EventCfg.Analyze", "Main.Analyze", "Alarm_Analyze",
     CAlarmTypes::SOURCE_VIDEO_CHANNEL},
    {nullptr, nullptr, nullptr, nullptr, nullptr, CAlarmTypes::SOURCE_NONE},
    {nullptr, nullptr, nullptr, nullptr, "Alarm_Sys", CAlarmTypes::SOURCE_NONE},
    {"Event.Face", "Log.Face", "EventCfg.Face", "Main.Face", "Alarm_VideoFace", CAlarmTypes::SOURCE_VIDEO_CHANNEL},
    {"Event.Human", "Log.Human", "EventCfg.Human", "Main.Human", "Alarm_VideoHuman", CAlarmTypes::SOURCE_VIDEO_CHANNEL},
};

const TypeRow *row(int code)
{
    // A negative code or one at CODE_COUNT or above returns null, which every getter turns into a
    // null key or SOURCE_NONE.
    return code >= 0 && code < CAlarmTypes::CODE_COUNT ? &kRows[code] : nullptr;
}

} // namespace

const char *CAlarmTypes::EventKey(int code)
{
    const TypeRow *r = row(code);
    return r ? r->event : nullptr;
}

const char *CAlarmTypes::LogKey(int code)
{
    // The all-types code of the log filter is answered before the table lookup.
    if (code == ALARM_TYPE_ALL)
        return "Log.All";
    const TypeRow *r = row(code);
    return r ? r->log : nullptr;
}

const char *CAlarmTypes::EventCfgKey(int code)
{
    const TypeRow *r = row(code);
    return r ? r->eventCfg : nullptr;
}

const char *CAlarmTypes::SettingsKey(int code)
{
    const TypeRow *r = row(code);
    return r ? r->settings : nullptr;
}

const char *CAlarmTypes::SoundKey(int code)
{
    const TypeRow *r = row(code);
    return r ? r->sound : nullptr;
}

QString CAlarmTypes::EventText(int code)
{
    // A null key from the lookup is handed to Tr as it is.
    return Tr(EventKey(code));
}

QString CAlarmTypes::LogText(int code)
{
    return Tr(LogKey(code));
}

QString CAlarmTypes::EventCfgText(int code)
{
    return Tr(EventCfgKey(code));
}

QString CAlarmTypes::SettingsText(int code)
{
    return Tr(SettingsKey(code));
}

int CAlarmTypes::SourceOf(int code)
{
    const TypeRow *r = row(code);
    return r ? r->source : SOURCE_NONE;
}

int CAlarmTypes::LinkChannelType(int code)
{
    // This differs from SourceOf: a code such as 6, 9 or 10, or any code out of range, gets the
    // video channel here but SOURCE_NONE there.
    switch (code) {
    case ALARM_TYPE_INPUT: return SOURCE_ALARM_INPUT;
    case ALARM_TYPE_DISK_FULL:
    case ALARM_TYPE_DISK_ERROR:
    case ALARM_TYPE_DISCONNECT: return SOURCE_DEVICE;
    default: return SOURCE_VIDEO_CHANNEL;
    }
}

QList<int> CAlarmTypes::LogFilterCodes()
{
    // Codes 9 and 10 are left out, having no log key.
    return {ALARM_TYPE_ALL, 0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12};
}

QList<int> CAlarmTypes::EventCfgCodes(int source)
{
    switch (source) {
    // The three lists split the codes that have a source; code 6 appears in none of them.
    case SOURCE_VIDEO_CHANNEL: return {1, 2, 3, 8, 11, 12};
    case SOURCE_ALARM_INPUT: return {0};
    case SOURCE_DEVICE: return {4, 5, 7};
    default: return {};
    }
}

QList<int> CAlarmTypes::SettingsCodes()
{
    // The three EventCfgCodes lists joined in the order video, alarm input, device.
    return {1, 2, 3, 8, 11, 12, 0, 4, 5, 7};
}
