#include <QtTest>

#include "platform/vantorix/VantorixPlan.h"

#include <QDateTime>
#include <QTemporaryDir>

namespace {

// Seconds since 1970 of a local moment; 2026-12-13 is a Sunday.
qint64 At(int day, int hour, int minute, int second)
{
    const QDateTime local(QDate(2026, 12, 13).addDays(day), QTime(hour, minute, second));
    return local.toSecsSinceEpoch();
}

bool Write(const QString &path, const QByteArray &text)
{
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
        plan.Load(dir.path());
        // Video channels only, each once.
        QCOMPARE(plan.Channels(), (QList<VantorixPlan::Channel>{{3, 1}, {5, 0}}));
        QVERIFY(plan.RecordsAt(At(3, 9, 0, 0)));
        QVERIFY(plan.RecordsAt(At(3, 10, 29, 59)));
        QVERIFY(!plan.RecordsAt(At(3, 10, 30, 0)));
        QVERIFY(!plan.RecordsAt(At(3, 12, 30, 0))); // motion waits for events
        QVERIFY(!plan.RecordsAt(At(4, 9, 30, 0)));  // the same time on Thursday

        // The page saves again: a restart reads the new plan, nothing of the old one stays.
        QVERIFY(Write(dir.filePath("backupPeriod.xml"), "<?xml version=\"1.0\"?>\n<BackupManager/>\n"));
        plan.Load(dir.path());
        QVERIFY(!plan.RecordsAt(At(3, 9, 30, 0)));
    }

    void periodsOfTheWeek_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<qint64>("when");
        QTest::addColumn<bool>("records");
        QTest::newRow("Sunday is day 0") << 0 << 0 << 3600 << At(0, 0, 30, 0) << true;
        QTest::newRow("Saturday is day 6") << 6 << 0 << 3600 << At(6, 0, 30, 0) << true;
        QTest::newRow("the begin records") << 2 << 3600 << 7200 << At(2, 1, 0, 0) << true;
        QTest::newRow("the end does not") << 2 << 3600 << 7200 << At(2, 2, 0, 0) << false;
        QTest::newRow("24:00 ends the day") << 5 << 79200 << 86400 << At(5, 23, 59, 59) << true;
        QTest::newRow("not into the next day") << 5 << 79200 << 86400 << At(6, 0, 0, 0) << false;
        QTest::newRow("end before begin") << 1 << 7200 << 3600 << At(1, 1, 30, 0) << false;
        QTest::newRow("no week day 7") << 7 << 0 << 86400 << At(0, 12, 0, 0) << false;
        QTest::newRow("no week day -1") << -1 << 0 << 86400 << At(6, 12, 0, 0) << false;
    }
    void periodsOfTheWeek()
    {
        QFETCH(int, day);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(qint64, when);
        QFETCH(bool, records);
        VantorixPlan plan;
        plan.AddPeriod(day, start, end);
        QCOMPARE(plan.RecordsAt(when), records);
    }
};

QTEST_GUILESS_MAIN(TestVantorixPlan)
#include "TestVantorixPlan.moc"
