/*
 * Tests VantorixPlan, which gives the channels to record and the kinds of recording in force at a
 * moment. Load reads backup.xml for channels and backupPeriod.xml for week periods from a data
 * folder; AddPeriod adds one period directly. KindsAt takes seconds since 1970 and returns a mask
 * of REGULAR, MOTION and ALARM. Periods are in seconds since local midnight, with weekday 0 as
 * Sunday.
 */
#include <QtTest>

#include "vantorix/VantorixPlan.h"

#include <QDateTime>
#include <QTemporaryDir>

namespace {

// Seconds since 1970 of a local moment; 2026-12-13 is a Sunday.
qint64 At(int day, int hour, int minute, int second)
{
    // Day n is the n-th day after that Sunday, so At(3, …) is a Wednesday, matching WeekNo="3".
    const QDateTime local(QDate(2026, 12, 13).addDays(day), QTime(hour, minute, second));
    return local.toSecsSinceEpoch();
}

bool Write(const QString &path, const QByteArray &text)
{
    // False if the file cannot be opened or not every byte is written.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

// What the record program records, and when, from the files the record plan page writes.
class TestVantorixPlan : public QObject
{
    Q_OBJECT
private slots:
    void readsTheFilesOfTheDataDirectory()
    {
        QTemporaryDir dir;
        // Only channeltype 2 is a video channel, so Port0 (type 3) is left out. The second DevID
        // 3, ChannelNo 1 repeats the first.
        QVERIFY(
            Write(dir.filePath("backup.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupManager><Maininfo Name=\"\" PacketTime=\"15\"/>"
                  "<ChannelS><Channel DevID=\"3\" ChannelNo=\"1\" Name=\"Channel1\" channeltype=\"2\"/>"
                  "<Channel DevID=\"3\" ChannelNo=\"0\" Name=\"Port0\" channeltype=\"3\"/>"
                  "<Channel DevID=\"3\" ChannelNo=\"1\" Name=\"Channel1\" channeltype=\"2\"/>"
                  "<Channel DevID=\"5\" ChannelNo=\"0\" Name=\"Channel0\" channeltype=\"2\"/></ChannelS>"
                  "</BackupManager>\n"));
        // Wednesday: regular 09:00-10:30, motion only 12:00-13:00, a free slot all day.
        QVERIFY(Write(dir.filePath("backupPeriod.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupManager><Weeks><Week WeekNo=\"3\">"
                      "<Period Status=\"2\" StartTime=\"32400\" EndTime=\"37800\" type=\"6\"/>"
                      "<Period Status=\"2\" StartTime=\"43200\" EndTime=\"46800\" type=\"2\"/>"
                      "<Period Status=\"2\" StartTime=\"0\" EndTime=\"86399\" type=\"0\"/>"
                      "</Week></Weeks></BackupManager>\n"));
        VantorixPlan plan;
        // Channels come out in the order they are first seen: {3, 1}, then {5, 0}.
        plan.Load(dir.path());
        // Video channels only, each once.
        QCOMPARE(plan.Channels(), (QList<VantorixPlan::Channel>{{3, 1}, {5, 0}}));
        // Type 6 carries both REGULAR and MOTION. 09:00 is 32400, the period's start.
        QCOMPARE(plan.KindsAt(At(3, 9, 0, 0)), VantorixPlan::REGULAR | VantorixPlan::MOTION);
        // 10:29:59 is 37799, the last second before the end at 37800.
        QCOMPARE(plan.KindsAt(At(3, 10, 29, 59)), VantorixPlan::REGULAR | VantorixPlan::MOTION);
        QCOMPARE(plan.KindsAt(At(3, 10, 30, 0)), 0); // the free slot records nothing
        // 12:30 is 45000, inside 43200-46800, the motion-only period.
        QCOMPARE(plan.KindsAt(At(3, 12, 30, 0)), int(VantorixPlan::MOTION));
        QCOMPARE(plan.KindsAt(At(4, 9, 30, 0)), 0); // the same time on Thursday

        // The page saves again: a restart reads the new plan, nothing of the old one stays.
        QVERIFY(Write(dir.filePath("backupPeriod.xml"), "<?xml version=\"1.0\"?>\n<BackupManager/>\n"));
        // Loading again replaces the plan rather than adding to it.
        plan.Load(dir.path());
        QCOMPARE(plan.KindsAt(At(3, 9, 30, 0)), 0);
    }

    // A record that cannot be read does not end the reading: the channels after a nameless one
    // are recorded, and so is every period of a day that holds more than the page's six.
    void readsPastWhatItCannotRead()
    {
        QTemporaryDir dir;
        // The nameless first channel is dropped, but reading goes on to the second.
        QVERIFY(Write(dir.filePath("backup.xml"),
                      "<?xml version=\"1.0\"?>\n<BackupManager><ChannelS>"
                      "<Channel DevID=\"3\" ChannelNo=\"0\" channeltype=\"2\"/>"
                      "<Channel DevID=\"3\" ChannelNo=\"1\" Name=\"Channel1\" channeltype=\"2\"/>"
                      "</ChannelS></BackupManager>\n"));
        // Eight half-hour periods, one at the start of each hour from 00:00 to 07:00, each of type
        // 4, read as REGULAR.
        QByteArray eight;
        for (int hour = 0; hour < 8; ++hour)
            eight += "<Period Status=\"2\" StartTime=\"" + QByteArray::number(hour * 3600) + "\" EndTime=\""
                + QByteArray::number(hour * 3600 + 1800) + "\" type=\"4\"/>";
        QVERIFY(Write(dir.filePath("backupPeriod.xml"),
                      "<?xml version=\"1.0\"?>\n<BackupManager><Weeks><Week WeekNo=\"3\">" + eight
                          + "</Week></Weeks></BackupManager>\n"));
        VantorixPlan plan;
        plan.Load(dir.path());
        QCOMPARE(plan.Channels(), (QList<VantorixPlan::Channel>{{3, 1}}));
        // 06:15 is 22500, inside the seventh period, 21600-23400.
        QCOMPARE(plan.KindsAt(At(3, 6, 15, 0)), int(VantorixPlan::REGULAR));
        // 07:15 falls in the eighth period, 25200-27000, past the page's six.
        QCOMPARE(plan.KindsAt(At(3, 7, 15, 0)), int(VantorixPlan::REGULAR));
        // 07:45 is 27900, after the eighth period has ended.
        QCOMPARE(plan.KindsAt(At(3, 7, 45, 0)), 0);
    }

    void periodsOfTheWeek_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<qint64>("when");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("kinds");
        const int r = VantorixPlan::REGULAR;
        // Each row is one period on its day, with `stored` as its kinds, asked at `when`. The rows
        // take 2 for MOTION and 1 for ALARM.
        QTest::newRow("Sunday is day 0") << 0 << 0 << 3600 << At(0, 0, 30, 0) << r << r;
        QTest::newRow("Saturday is day 6") << 6 << 0 << 3600 << At(6, 0, 30, 0) << r << r;
        QTest::newRow("the begin records") << 2 << 3600 << 7200 << At(2, 1, 0, 0) << r << r;
        QTest::newRow("the end does not") << 2 << 3600 << 7200 << At(2, 2, 0, 0) << r << 0;
        // An end of 86400 is 24:00, so 23:59:59 (86399) is still inside.
        QTest::newRow("24:00 ends the day") << 5 << 79200 << 86400 << At(5, 23, 59, 59) << r << r;
        QTest::newRow("not into the next day") << 5 << 79200 << 86400 << At(6, 0, 0, 0) << r << 0;
        // A period that ends before it begins covers no time at all.
        QTest::newRow("end before begin") << 1 << 7200 << 3600 << At(1, 1, 30, 0) << r << 0;
        // Day 7 does not wrap round to Sunday.
        QTest::newRow("no week day 7") << 7 << 0 << 86400 << At(0, 12, 0, 0) << r << 0;
        QTest::newRow("no week day -1") << -1 << 0 << 86400 << At(6, 12, 0, 0) << r << 0;
        QTest::newRow("motion") << 2 << 0 << 3600 << At(2, 0, 30, 0) << 2 << 2;
        QTest::newRow("alarm") << 2 << 0 << 3600 << At(2, 0, 30, 0) << 1 << 1;
        QTest::newRow("all three") << 2 << 0 << 3600 << At(2, 0, 30, 0) << 7 << 7;
        QTest::newRow("a free slot") << 2 << 0 << 86399 << At(2, 0, 30, 0) << 0 << 0;
        // Bit 8 is no kind: it is dropped, and the MOTION bit stays.
        QTest::newRow("unknown bits dropped") << 2 << 0 << 3600 << At(2, 0, 30, 0) << (8 | 2) << 2;
        QTest::newRow("only unknown bits") << 2 << 0 << 3600 << At(2, 0, 30, 0) << 8 << 0;
    }
    void periodsOfTheWeek()
    {
        QFETCH(int, day);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(qint64, when);
        QFETCH(int, stored);
        QFETCH(int, kinds);
        VantorixPlan plan;
        plan.AddPeriod(day, start, end, stored);
        QCOMPARE(plan.KindsAt(when), kinds);
    }

    // Periods of several kinds that overlap add up; each ends on its own.
    void overlappingPeriodsOfSeveralKinds()
    {
        VantorixPlan plan;
        // 01:00 is 3600: the regular period starts and the all-day alarm runs, while motion waits
        // until 01:30 (5400).
        plan.AddPeriod(3, 3600, 7200, VantorixPlan::REGULAR);
        plan.AddPeriod(3, 5400, 9000, VantorixPlan::MOTION);
        plan.AddPeriod(3, 0, 86400, VantorixPlan::ALARM);
        QCOMPARE(plan.KindsAt(At(3, 1, 0, 0)), VantorixPlan::REGULAR | VantorixPlan::ALARM);
        // 01:45 is 6300, inside all three periods.
        QCOMPARE(plan.KindsAt(At(3, 1, 45, 0)), VantorixPlan::KINDS);
        // At 02:00 (7200) the regular period has ended, and at 02:30 (9000) motion ends too.
        QCOMPARE(plan.KindsAt(At(3, 2, 0, 0)), VantorixPlan::MOTION | VantorixPlan::ALARM);
        QCOMPARE(plan.KindsAt(At(3, 2, 30, 0)), int(VantorixPlan::ALARM));
    }
};

QTEST_GUILESS_MAIN(TestVantorixPlan)
#include "TestVantorixPlan.moc"
