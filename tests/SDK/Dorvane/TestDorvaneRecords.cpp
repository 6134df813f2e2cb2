// The Dorvane adapter's time-range blocks and record entries.
#include "SDK/Dorvane/DorvaneRecords.h"

#include <QtTest>
#include <cstring>
#include <ctime>

namespace {

// Builds a local wall-clock time with mktime. tm_isdst = -1 lets mktime settle daylight saving
// itself, so a given clock time converts the same way whether or not summer time applies.
quvo_time_t Local(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return quvo_time_t(mktime(&t));
}

// An entry carries only clock times and no date, so DorvaneFileEntry has to take the day from the
// query it answers.
QvFileEntry Entry(int sh, int sm, int ss, int eh, int em, int es)
{
    QvFileEntry e = {};
    strcpy(e.fileName, "rec.h264");
    e.size = 1234;
    e.startHour = sh;
    e.startMinute = sm;
    e.startSecond = ss;
    e.endHour = eh;
    e.endMinute = em;
    e.endSecond = es;
    return e;
}

} // namespace

class TestDorvaneRecords : public QObject
{
    Q_OBJECT
private slots:
    void queryKinds_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("recordType");
        QTest::addColumn<int>("kind18");
        QTest::addColumn<int>("kind20");
        // With flag 0, nRecordType picks kind18 and kind20 stays 0. With flag 1, it picks kind20
        // and kind18 is 0. A type that is not listed falls to 3 in either column, as in the rows
        // "other" and "pictures other".
        QTest::newRow("all") << 0 << 0 << 3 << 0;
        QTest::newRow("time") << 0 << 1 << 2 << 0;
        QTest::newRow("manual") << 0 << 2 << 2 << 0;
        QTest::newRow("alarm") << 0 << 3 << 1 << 0;
        QTest::newRow("motion") << 0 << 4 << 0 << 0;
        QTest::newRow("other") << 0 << 9 << 3 << 0;
        QTest::newRow("pictures 10") << 1 << 10 << 0 << 3;
        QTest::newRow("pictures 13") << 1 << 13 << 0 << 1;
        QTest::newRow("pictures 14") << 1 << 14 << 0 << 0;
        QTest::newRow("pictures 16") << 1 << 16 << 0 << 2;
        QTest::newRow("pictures other") << 1 << 4 << 0 << 3;
    }
    void queryKinds()
    {
        QFETCH(int, flag);
        QFETCH(int, recordType);
        QFETCH(int, kind18);
        QFETCH(int, kind20);
        RecordQueryInfo q = {};
        q.bPicture = uint8_t(flag);
        q.nRecordType = recordType;
        q.nChannel = 3;
        // The date bytes are year minus 2000, then month, then day, so 2024-05-06 becomes 0x18
        // 0x05 0x06. The time bytes are hour, minute and second.
        q.tStart = Local(2024, 5, 6, 7, 8, 9);
        q.tEnd = Local(2024, 5, 7, 1, 2, 3);
        const QvTimeRange r = DorvaneRangeFromQuery(q);
        QCOMPARE(int(r.recordKind), kind18);
        QCOMPARE(int(r.pictureKind), kind20);
        QCOMPARE(r.channel, 3);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(r.startDate), 3), QByteArray("\x18\x05\x06", 3));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(r.startTime), 3), QByteArray("\x07\x08\x09", 3));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(r.endDate), 3), QByteArray("\x18\x05\x07", 3));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(r.endTime), 3), QByteArray("\x01\x02\x03", 3));
    }

    void fileAndTimeRanges()
    {
        VG_Record_File_Info f = {};
        f.bChannel = 2;
        f.bRecordType = 3;
        f.tStart = Local(2024, 5, 6, 7, 8, 9);
        f.tEnd = Local(2024, 5, 6, 7, 9, 0);
        const QvTimeRange r = DorvaneRangeFromFile(f);
        QCOMPARE(r.channel, 2);
        // A file of record type 3 gives recordKind 1, the same value the "alarm" row gives for a
        // query of type 3.
        QCOMPARE(int(r.recordKind), 1);
        // DorvaneRangeFromTimes with 1 as its first argument is expected to give 3 in both kinds.
        const QvTimeRange t = DorvaneRangeFromTimes(1, f.tStart, f.tEnd);
        QCOMPARE(int(t.recordKind), 3);
        QCOMPARE(int(t.pictureKind), 3);
    }

    void entriesAreDatedWithinTheQuery_data()
    {
        QTest::addColumn<int>("queryStartHour");
        QTest::addColumn<int>("queryEndDay");
        QTest::addColumn<int>("queryEndHour");
        QTest::addColumn<int>("startHour");
        QTest::addColumn<int>("startMinute");
        QTest::addColumn<int>("endHour");
        QTest::addColumn<int>("startDay");
        QTest::addColumn<int>("endDay");
        // Most rows search from the 6th at 23:00 to the 7th at 01:00, and the rest from 10:00 to
        // 12:00 on the 6th. Every entry ends at minute 50. In "across midnight", 23:30 stays on
        // the 6th and the end at 00:50 moves to the 7th.
        QTest::newRow("before midnight") << 23 << 7 << 1 << 23 << 30 << 23 << 6 << 6;
        QTest::newRow("after midnight") << 23 << 7 << 1 << 0 << 30 << 0 << 7 << 7;
        QTest::newRow("across midnight") << 23 << 7 << 1 << 23 << 30 << 0 << 6 << 7;
        // A recording running when the search starts is dated on the search's day.
        QTest::newRow("overlaps the start") << 10 << 6 << 12 << 9 << 40 << 10 << 6 << 6;
        QTest::newRow("overlaps a start before midnight") << 23 << 7 << 1 << 22 << 40 << 23 << 6 << 6;
        QTest::newRow("overlaps the start and midnight") << 23 << 7 << 1 << 22 << 40 << 0 << 6 << 7;
        // The entry runs 08:30 to 08:50, wholly before the 10:00 start, and still takes the
        // query's day.
        QTest::newRow("same day, earlier") << 10 << 6 << 12 << 8 << 30 << 8 << 6 << 6;
    }
    void entriesAreDatedWithinTheQuery()
    {
        QFETCH(int, queryStartHour);
        QFETCH(int, queryEndDay);
        QFETCH(int, queryEndHour);
        QFETCH(int, startHour);
        QFETCH(int, startMinute);
        QFETCH(int, endHour);
        QFETCH(int, startDay);
        QFETCH(int, endDay);
        RecordQueryInfo q = {};
        q.dwDeviceId = 42;
        q.nChannel = 1;
        q.nRecordType = 4;
        q.tStart = Local(2024, 5, 6, queryStartHour, 0, 0);
        q.tEnd = Local(2024, 5, queryEndDay, queryEndHour, 0, 0);
        VG_Record_File_Info out = {};
        // The address string is copied into szDeviceAddress. Device id, channel and record type
        // come from the query, and size and name come from the entry.
        DorvaneFileEntry(q, Entry(startHour, startMinute, 0, endHour, 50, 0), "127.0.0.1", &out);
        QCOMPARE(out.tStart, Local(2024, 5, startDay, startHour, startMinute, 0));
        QCOMPARE(out.tEnd, Local(2024, 5, endDay, endHour, 50, 0));
        QCOMPARE(out.dwDeviceId, 42u);
        QCOMPARE(int(out.bChannel), 1);
        QCOMPARE(int(out.bRecordType), 4);
        // bPicture comes out 0 because the query's bPicture is left at zero.
        QCOMPARE(int(out.bPicture), 0);
        QCOMPARE(out.dwFileSize, 1234u);
        QCOMPARE(QByteArray(out.szFileName), QByteArray("rec.h264"));
        QCOMPARE(QByteArray(out.szDeviceAddress), QByteArray("127.0.0.1"));
    }
};

QTEST_GUILESS_MAIN(TestDorvaneRecords)
#include "TestDorvaneRecords.moc"
