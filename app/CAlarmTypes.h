#pragma once

#include <QList>
#include <QString>

// The alarm type codes (ALARM_TYPE_* of the adapter interface): which kind of source raises each,
// the text key every page shows for it, the order of each page's list, and the settings key of
// its sound file (group "Alarm" of "Config.ini"). A code without a text on a page (9, 10, above
// 12) gets a null key and an empty text there; it is shown, never rejected.
class CAlarmTypes
{
public:
    // Kinds of source; also the channel types of the alarm-link configuration.
    enum Source { SOURCE_NONE = -1, SOURCE_VIDEO_CHANNEL = 0, SOURCE_ALARM_INPUT = 1, SOURCE_DEVICE = 2 };
    enum { CODE_COUNT = 13 }; // codes 0..12; 13 means all types in log queries

    static const char *EventKey(int code);    // Event page, "Event.Motion"
    static const char *LogKey(int code);      // Log page, "Log.Motion"; code 13 gives "Log.All"
    static const char *EventCfgKey(int code); // Event CFG page, "EventCfg.motion"
    static const char *SettingsKey(int code); // system settings dialog, "Main.Motion"
    static const char *SoundKey(int code);    // "Alarm_Motion"; null for code 9

    // The keys translated; empty for a code without a key.
    static QString EventText(int code);
    static QString LogText(int code);
    static QString EventCfgText(int code);
    static QString SettingsText(int code);

    // The kind of source that raises the code; SOURCE_NONE for 6, 9, 10 and codes outside 0..12.
    static int SourceOf(int code);
    // The channel type under which an alarm of the code finds its linkage: alarm input for 0,
    // the device for 4, 5 and 7, a video channel for every other code.
    static int LinkChannelType(int code);

    // List orders.
    static QList<int> LogFilterCodes();          // 13, 0 .. 8, 11, 12
    static QList<int> EventCfgCodes(int source); // video 1, 2, 3, 8, 11, 12; input 0; device 4, 5, 7
    static QList<int> SettingsCodes();           // 1, 2, 3, 8, 11, 12, 0, 4, 5, 7
};
