#pragma once

#include "model/DefencePeriod.h"

#include <QString>
#include <QStringList>

// A day's six slots as text, e.g. "08:00:00-10:00:00 12:00:00-24:00:00"; free slots are left out.
inline QString DayText(const DefencePeriod *day)
{
    QStringList parts;
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i) {
        const DefencePeriod &p = day[i];
        if (p.IsEmpty())
            continue;
        parts << QString::asprintf("%02d:%02d:%02d-%02d:%02d:%02d", p.BeginHour, p.BeginMin, p.BeginSec, p.EndHour,
                                   p.EndMin, p.EndSec);
    }
    return parts.join(QLatin1Char(' '));
}

// The reverse of DayText: "hh:mm:ss-hh:mm:ss" pairs separated by blanks into six slots.
inline void SetDay(DefencePeriod *day, const QString &text)
{
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i)
        day[i] = DefencePeriod();
    int i = 0;
    for (const QString &pair : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList ends = pair.split(QLatin1Char('-'));
        const QStringList b = ends.value(0).split(QLatin1Char(':'));
        const QStringList e = ends.value(1).split(QLatin1Char(':'));
        day[i++] = DefencePeriod{b.value(0).toInt(), b.value(1).toInt(), b.value(2).toInt(),
                                 e.value(0).toInt(), e.value(1).toInt(), e.value(2).toInt()};
    }
}
