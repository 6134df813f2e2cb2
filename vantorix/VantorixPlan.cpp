/*
 * Builds the recording plan, a list of channels and seven day lists of timed periods, from the
 * channel and week stores in the data directory. Load refills both from the stores through
 * AddChannel and AddPeriod, which filter what they keep. KindsAt turns a moment into a week day
 * and second with DayAndSecond and merges the kinds of every period of that day that covers it.
 */
#include "vantorix/VantorixPlan.h"

#include "model/CXmlBackUpManager.h"
#include "model/CXmlBackupChannel.h"
#include "model/CXmlBackupPeriod.h"
#include "model/CXmlBackupPeriodTimeManager.h"
#include "model/CXmlBackupWeek.h"

#include <QDateTime>

void VantorixPlan::Load(const QString &dataDir)
{
    // Both lists are emptied first, so a second Load replaces the plan instead of adding to it.
    m_channels.clear();
    for (QList<Period> &day : m_days)
        day.clear();

    CXmlBackUpManager channels;
    channels.Load((dataDir + QStringLiteral("/backup.xml")).toUtf8().constData());
    for (CXmlBackupChannel *c = channels.GetFirstChannel(); c; c = channels.GetNextChannel())
        if (c->channeltype == CXmlBackupChannel::VIDEO)
            AddChannel(c->DevID, c->ChannelNo);

    CXmlBackupPeriodTimeManager week;
    week.Load((dataDir + QStringLiteral("/backupPeriod.xml")).toUtf8().constData());
    for (int day = 0; day < DAYS; ++day) {
        const CXmlBackupWeek *stored = week.FindWeek(day);
        // A day the week store does not hold keeps no periods and so records nothing.
        if (!stored)
            continue;
        for (int i = 0; i < stored->PeriodCount(); ++i) {
            const CXmlBackupPeriod *p = stored->PeriodAt(i);
            AddPeriod(day, p->StartTime, p->EndTime, p->type);
        }
    }
}

void VantorixPlan::AddChannel(int deviceId, int channel)
{
    const Channel entry{deviceId, channel};
    if (!m_channels.contains(entry))
        m_channels.append(entry);
}

void VantorixPlan::AddPeriod(int day, int start, int end, int kinds)
{
    // Stored values are plain integers: a day that is no week day, a period that covers no second
    // or one of no known kind (the page's free slots) records nothing.
    kinds &= KINDS;
    // Example: AddPeriod(1, 3600, 7200, 8) masks 8 with 7 to 0 and records nothing.
    if (day < 0 || day >= DAYS || start >= end || end <= 0 || start >= DAY_SECONDS || kinds == 0)
        return;
    m_days[day].append(Period{start, end, kinds});
}

void VantorixPlan::DayAndSecond(int64_t when, int *day, int *second)
{
    // Example: Qt's Sunday is 7, and 7 % 7 gives day 0.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(when);
    *day = local.date().dayOfWeek() % 7; // Qt counts Monday 1 .. Sunday 7
    *second = local.time().msecsSinceStartOfDay() / 1000;
}

int VantorixPlan::KindsAt(int64_t when) const
{
    int day = 0;
    int second = 0;
    DayAndSecond(when, &day, &second);
    int kinds = 0;
    // Overlapping periods add their kinds together. The end is exclusive, so second 7200 is
    // outside a period of 3600 to 7200.
    for (const Period &p : m_days[day])
        if (second >= p.start && second < p.end)
            kinds |= p.kinds;
    return kinds;
}
