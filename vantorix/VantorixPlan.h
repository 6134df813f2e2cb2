#pragma once

#include <QList>
#include <QString>
#include <cstdint>

// What the record program records and when, read from "backup.xml" (the channels) and
// "backupPeriod.xml" (the week) of the data directory. Regular periods record by the clock; motion
// and alarm periods record while the channel's motion or its device's alarm input is on.
class VantorixPlan
{
public:
    enum { ALARM = 1, MOTION = 2, REGULAR = 4, KINDS = ALARM | MOTION | REGULAR, DAYS = 7, DAY_SECONDS = 86400 };

    struct Channel
    {
        int deviceId = 0;
        int channel = 0;
        bool operator==(const Channel &other) const { return deviceId == other.deviceId && channel == other.channel; }
    };
    struct Period
    {
        int start = 0; // seconds after midnight, inclusive
        int end = 0;   // exclusive; 86400 ends the day
        int kinds = 0; // ALARM, MOTION, REGULAR
    };

    // Reads both files again; a missing or damaged file leaves what it held sound (see the stores).
    void Load(const QString &dataDir);

    // The video channels, each once, in the order of "backup.xml".
    const QList<Channel> &Channels() const { return m_channels; }
    // The kinds of the periods that cover that moment (seconds since 1970, in local time).
    int KindsAt(int64_t when) const;
    // Day 0 Sunday .. 6 Saturday and seconds after midnight, in local time.
    static void DayAndSecond(int64_t when, int *day, int *second);

    void AddChannel(int deviceId, int channel);
    void AddPeriod(int day, int start, int end, int kinds);

private:
    QList<Channel> m_channels;
    QList<Period> m_days[DAYS];
};
