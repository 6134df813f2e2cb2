/*
 * Derives recordings from the clock rather than storing them. Every hour holds one recording of
 * fixed length at its start, named from device, channel and UTC start time. search walks those
 * hours, and find parses a name back and accepts it only when search would list it.
 */
#include "platform/devsim/DevsimRecordCalendar.h"

#include <QDateTime>
#include <QRegularExpression>

DevsimRecordCalendar::DevsimRecordCalendar(const QString &device, int recordDays, int recordSeconds)
    : m_device(device), m_days(recordDays), m_seconds(recordSeconds)
{
}

int DevsimRecordCalendar::typeOfHour(qint64 hourStart)
{
    static const int kCycle[4] = {0, 3, 2, 1};
    // The hour number mod 4 picks the type: hour 0 gives 0 and hour 1 gives 3.
    return kCycle[(hourStart / 3600) % 4];
}

QString DevsimRecordCalendar::fileName(int channel, qint64 start) const
{
    const QString stamp = QDateTime::fromSecsSinceEpoch(start, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss"));
    return QStringLiteral("%1_ch%2_%3.h264").arg(m_device).arg(channel + 1, 2, 10, QLatin1Char('0')).arg(stamp);
}

QVector<DevsimRecording> DevsimRecordCalendar::search(int channel, int type, qint64 start, qint64 end, qint64 now,
                                                      int max) const
{
    QVector<DevsimRecording> out;
    // The later of two hours: the oldest kept hour, recordDays back from now's hour, and the hour
    // that holds start.
    const qint64 first = qMax<qint64>((now / 3600 - qint64(m_days) * 24) * 3600, (start / 3600) * 3600);
    // Stops at end, at the first recording not yet complete, or at max results.
    for (qint64 h = first; h <= end && h + m_seconds <= now && out.size() < max; h += 3600) {
        // Skips an hour whose recording ends before start.
        if (h + m_seconds < start)
            continue;
        const int t = typeOfHour(h);
        if (type != 255 && t != type)
            continue;
        out.append(DevsimRecording{fileName(channel, h), channel, h, h + m_seconds, t});
    }
    return out;
}

bool DevsimRecordCalendar::find(const QString &file, qint64 now, DevsimRecording *out) const
{
    static const QRegularExpression re(QStringLiteral("^(.*)_ch(\\d{2,3})_(\\d{14})\\.h264$"));
    const QRegularExpressionMatch m = re.match(file);
    if (!m.hasMatch() || m.captured(1) != m_device)
        return false;
    const QDateTime t = QDateTime::fromString(m.captured(3), QStringLiteral("yyyyMMddHHmmss"));
    if (!t.isValid())
        return false;
    const qint64 start = QDateTime(t.date(), t.time(), Qt::UTC).toSecsSinceEpoch();
    const int channel = m.captured(2).toInt() - 1;
    // Only what search() would list.
    const QVector<DevsimRecording> hits = search(channel, 255, start, start, now, 1);
    if (hits.isEmpty() || hits.first().start != start)
        return false;
    *out = hits.first();
    return true;
}
