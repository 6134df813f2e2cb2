#pragma once
// The recordings of one channel: recordSeconds at the start of every hour of the
// last recordDays days, complete before now. The type cycles by hour.
#include <QString>
#include <QVector>

struct DevsimRecording
{
    QString file;
    int channel = 0;
    qint64 start = 0;
    qint64 end = 0;
    int type = 0;
};

class DevsimRecordCalendar
{
public:
    DevsimRecordCalendar(const QString &device, int recordDays, int recordSeconds);

    // Recordings of channel overlapping [start, end] of the given type (255 all), oldest first.
    QVector<DevsimRecording> search(int channel, int type, qint64 start, qint64 end, qint64 now, int max) const;
    // The recording a file name stands for; false when the name is not one of this device.
    bool find(const QString &file, qint64 now, DevsimRecording *out) const;

    static int typeOfHour(qint64 hourStart);
    QString fileName(int channel, qint64 start) const;

private:
    QString m_device;
    int m_days;
    int m_seconds;
};
