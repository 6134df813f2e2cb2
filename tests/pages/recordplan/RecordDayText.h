/*
 * Converts a day's slot array to the compact text the record-plan tests compare, and back again.
 * DayText prints the used slots. Period parses one "begin-end KINDS" piece. SetDay frees every
 * slot, then fills the slots in order from a "; "-separated list, so a test can state a whole day
 * as one string.
 */
#pragma once
// A day of the record plan as text: "08:00:00-10:00:00 RM" per used slot, in slot order,
// "; "-separated; R regular, M motion, A alarm.
#include "model/RecordPeriod.h"
#include "pages/recordplan/CRecordTable.h"

#include <QString>
#include <QStringList>

inline QString DayText(const RecordPeriod *day)
{
    QStringList parts;
    for (int i = 0; i < RECORD_PERIODS_PER_DAY; ++i) {
        const RecordPeriod &p = day[i];
        if (p.IsFree())
            continue;
        QString kinds;
        if (p.type & RecordPeriod::REGULAR)
            kinds += QLatin1Char('R');
        if (p.type & RecordPeriod::MD)
            kinds += QLatin1Char('M');
        if (p.type & RecordPeriod::ALARM)
            kinds += QLatin1Char('A');
        parts << QString::asprintf("%02d:%02d:%02d-%02d:%02d:%02d ", p.BeginHour, p.BeginMin, p.BeginSec, p.EndHour,
                                   p.EndMin, p.EndSec)
                + kinds;
    }
    return parts.join(QStringLiteral("; "));
}

inline RecordPeriod Period(const QString &text)
{
    const QStringList words = text.split(QLatin1Char(' '));
    // value() yields an empty string for a missing part, so a short text parses to zeros rather
    // than failing; "02:30:00-03:00:00 M" gives 2:30:00 to 3:00:00.
    const QStringList ends = words.value(0).split(QLatin1Char('-'));
    const QStringList b = ends.value(0).split(QLatin1Char(':'));
    const QStringList e = ends.value(1).split(QLatin1Char(':'));
    RecordPeriod p;
    p.BeginHour = b.value(0).toInt();
    p.BeginMin = b.value(1).toInt();
    p.BeginSec = b.value(2).toInt();
    p.EndHour = e.value(0).toInt();
    p.EndMin = e.value(1).toInt();
    p.EndSec = e.value(2).toInt();
    const QString kinds = words.value(1);
    // R sets 4, M sets 2 and A sets 1; "RM" gives 6, and a missing kinds word gives 0.
    p.type = (kinds.contains(QLatin1Char('R')) ? 4 : 0) | (kinds.contains(QLatin1Char('M')) ? 2 : 0)
        | (kinds.contains(QLatin1Char('A')) ? 1 : 0);
    return p;
}

inline void SetDay(RecordPeriod *day, const QString &text)
{
    // Slots past the text's parts stay free, so an empty text gives a free day.
    for (int i = 0; i < RECORD_PERIODS_PER_DAY; ++i)
        day[i] = CRecordTable::FreeSlot();
    int i = 0;
    for (const QString &part : text.split(QStringLiteral("; "), Qt::SkipEmptyParts))
        day[i++] = Period(part);
}
