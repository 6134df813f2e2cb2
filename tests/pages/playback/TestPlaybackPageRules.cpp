// The playback page's decisions without a screen: layouts, which positions reach the bars, the end
// of a time playback, the seek time, the bar under the windows and the snapshot and clip names.
#include <QtTest>

#include "engine/CPlaybackSession.h"
#include "pages/playback/CPlaybackPageRules.h"

using R = CPlaybackPageRules;

// Only static functions of CPlaybackPageRules are called, with plain values, so no widget or
// session is built.
class TestPlaybackPageRules : public QObject
{
    Q_OBJECT
private slots:
    void layouts()
    {
        // A split button gives its window count; any other button, such as Pause, gives 0.
        QCOMPARE(R::SplitCount(Btn_Split1), 1);
        QCOMPARE(R::SplitCount(Btn_Split4), 4);
        QCOMPARE(R::SplitCount(Btn_Split6), 6);
        QCOMPARE(R::SplitCount(Btn_Split8), 8);
        QCOMPARE(R::SplitCount(Btn_Split9), 9);
        QCOMPARE(R::SplitCount(Btn_Pause), 0);
        // want is indexed by window count; 0 and 1 are unused padding. Each count gets the
        // smallest layout of 4, 6, 8 or 9 windows that holds it. For example, 3 gives 4, 5 gives 6
        // and 7 gives 8.
        const int want[] = {0, 0, 4, 4, 4, 6, 6, 8, 8, 9};
        for (int n = 2; n <= 9; ++n)
            QCOMPARE(R::SyncLayout(n), want[n]);
    }

    // After a seek the bar waits until the seek is answered and more than two whole seconds passed.
    void filePositionAfterASeek_data()
    {
        // Whether the window is the active one and whether its seek is still unanswered.
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<int>("seekAgo"); // -1: no seek
        QTest::addColumn<bool>("shown");
        QTest::newRow("no seek") << true << false << -1 << true;
        QTest::newRow("other window") << false << false << -1 << false;
        QTest::newRow("pending") << true << true << 10 << false;
        QTest::newRow("1 s after") << true << false << 1 << false;
        QTest::newRow("2 s after") << true << false << 2 << false;
        QTest::newRow("3 s after") << true << false << 3 << true;
    }
    void filePositionAfterASeek()
    {
        QFETCH(bool, active);
        QFETCH(bool, pending);
        QFETCH(int, seekAgo);
        QFETCH(bool, shown);
        // A fixed clock. A row with no seek passes 0 as the seek time, and every other row passes
        // now minus seekAgo.
        const int64_t now = 1700000000;
        // Trace: a seek 2 s ago gives now - seek = 2, which is hidden; 3 s gives 3, which is
        // shown. The gap must be more than two.
        QCOMPARE(R::ShowFilePosition(active, pending, seekAgo < 0 ? 0 : now - seekAgo, now), shown);
    }

    // The end of a span is reached or passed, never only met exactly; the end mark ends it too.
    void timeSpanEnds()
    {
        const int64_t end = 1700000100;
        QVERIFY(!R::TimeSpanOver(end - 1, end));
        QVERIFY(R::TimeSpanOver(end, end));
        QVERIFY(R::TimeSpanOver(end + 3, end));
        // The end mark counts as over whatever the span's end is.
        QVERIFY(R::TimeSpanOver(CPlaybackSession::PositionEnd, end));
    }

    void seekTimeIsOnTheDayOfTheSpan()
    {
        // Keeps the date of the given time and sets the given hour, minute and second, read in
        // local time as QDateTime does here.
        const QDateTime end(QDate(2024, 1, 31), QTime(18, 5, 0));
        const int64_t t = R::TimeOnDayOf(end.toSecsSinceEpoch(), 7, 30, 15);
        QCOMPARE(QDateTime::fromSecsSinceEpoch(t), QDateTime(QDate(2024, 1, 31), QTime(7, 30, 15)));
    }

    // The bar's time of day in a span: on the day the span ends, or on the day it starts when only
    // there it falls inside a span that runs past midnight; outside on both days, the end's day.
    void seekTimeInTheSpan_data()
    {
        // Each row gives a span, a time of day from the bar, and the moment the seek should land
        // on.
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QTime>("at");
        QTest::addColumn<QDateTime>("seek");
        const QDate day(2024, 1, 31), before(2024, 1, 30);
        QTest::newRow("one day") << QDateTime(day, QTime(0, 0)) << QDateTime(day, QTime(23, 59, 59)) << QTime(7, 30, 15)
                                 << QDateTime(day, QTime(7, 30, 15));
        // 23:59:52 lies outside a span that ends at noon, yet it still lands on that day.
        QTest::newRow("one day, after the end") << QDateTime(day, QTime(0, 0)) << QDateTime(day, QTime(12, 0))
                                                << QTime(23, 59, 52) << QDateTime(day, QTime(23, 59, 52));
        QTest::newRow("past midnight, after it")
            << QDateTime(before, QTime(23, 59, 24)) << QDateTime(day, QTime(0, 0, 4)) << QTime(0, 0, 2)
            << QDateTime(day, QTime(0, 0, 2));
        // The span runs from 23:59:24 on the 30th to 00:00:04 on the 31st. 23:59:52 is inside it
        // only on the 30th, so the start's day is used.
        QTest::newRow("past midnight, before it")
            << QDateTime(before, QTime(23, 59, 24)) << QDateTime(day, QTime(0, 0, 4)) << QTime(23, 59, 52)
            << QDateTime(before, QTime(23, 59, 52));
        // The span's last second counts as inside on the end's day.
        QTest::newRow("past midnight, its end")
            << QDateTime(before, QTime(23, 59, 24)) << QDateTime(day, QTime(0, 0, 4)) << QTime(0, 0, 4)
            << QDateTime(day, QTime(0, 0, 4));
        // Noon is inside the span on neither day, so it falls back to the end's day.
        QTest::newRow("past midnight, outside")
            << QDateTime(before, QTime(23, 59, 24)) << QDateTime(day, QTime(0, 0, 4)) << QTime(12, 0)
            << QDateTime(day, QTime(12, 0));
    }
    void seekTimeInTheSpan()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QTime, at);
        QFETCH(QDateTime, seek);
        const int64_t t =
            R::SeekTimeInSpan(start.toSecsSinceEpoch(), end.toSecsSinceEpoch(), at.hour(), at.minute(), at.second());
        QCOMPARE(QDateTime::fromSecsSinceEpoch(t), seek);
    }

    // The inputs are whether a record plays, its kind, whether it plays by time and whether the
    // Local tab is open. The outputs are the bar type and whether the bar shows a local source.
    void barUnderTheWindows_data()
    {
        QTest::addColumn<bool>("record");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("byTime");
        QTest::addColumn<bool>("localTab");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("local");
        QTest::newRow("no record") << false << 0 << false << true << int(PlaybackView_Time) << false;
        QTest::newRow("device by time") << true << 2 << true << false << int(PlaybackView_Time) << false;
        QTest::newRow("device file") << true << 2 << false << false << int(PlaybackView_File) << false;
        QTest::newRow("local file") << true << 3 << false << true << int(PlaybackView_File) << false;
        // Kind 0 follows the open tab: a file bar on the Local tab and a time bar on the Device
        // tab.
        QTest::newRow("free, Local tab") << true << 0 << false << true << int(PlaybackView_File) << true;
        QTest::newRow("free, Device tab") << true << 0 << false << false << int(PlaybackView_Time) << false;
    }
    void barUnderTheWindows()
    {
        QFETCH(bool, record);
        QFETCH(int, kind);
        QFETCH(bool, byTime);
        QFETCH(bool, localTab);
        QFETCH(int, type);
        QFETCH(bool, local);
        // Starts as the opposite of the expected value, so each row also proves that ViewType
        // writes the flag.
        bool source = !local;
        QCOMPARE(int(R::ViewType(record, kind, byTime, localTab, &source)), type);
        QCOMPARE(source, local);
    }

    void mediaNames_data()
    {
        // Media 1 makes snapshot names and 2 makes clip names. Any other media, as in the last
        // row, gives an empty name.
        QTest::addColumn<int>("media");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("fileFac");
        QTest::addColumn<QString>("name");
        const QString door = QStringLiteral("Door");
        // For snapshots, format 0 gives .jpg and format 1 gives .bmp. Kind 3 uses "WndNo" in place
        // of a device name.
        QTest::newRow("snapshot jpg") << 1 << 2 << door << 0 << -1 << "Door_1_3CapTime_20240131_235959.jpg";
        QTest::newRow("snapshot bmp") << 1 << 2 << door << 1 << -1 << "Door_1_3CapTime_20240131_235959.bmp";
        QTest::newRow("snapshot local") << 1 << 3 << QString() << 0 << -1 << "WndNo_3CapTime_20240131_235959.jpg";
        // For clips, format 2 gives .mp4, 1 gives .avi and 0 gives .h264. Kind 2 is marked "Net"
        // and kind 3 "Local". A file index of 0 or more becomes a prefix, and -1 leaves none.
        QTest::newRow("clip of a file") << 2 << 2 << door << 2 << 0 << "0_Net_Door_1_3_StartTime_20240131_235959.mp4";
        QTest::newRow("clip by time") << 2 << 2 << door << 2 << -1 << "Net_Door_1_3_StartTime_20240131_235959.mp4";
        QTest::newRow("clip avi") << 2 << 2 << door << 1 << -1 << "Net_Door_1_3_StartTime_20240131_235959.avi";
        QTest::newRow("clip h264") << 2 << 2 << door << 0 << -1 << "Net_Door_1_3_StartTime_20240131_235959.h264";
        QTest::newRow("clip local file") << 2 << 3 << QString() << 2 << 1
                                         << "1_Local_WndNo_3_StartTime_20240131_235959.mp4";
        QTest::newRow("clip local by time")
            << 2 << 3 << QString() << 2 << -1 << "Local_WndNo_3_StartTime_20240131_235959.mp4";
        // A device name never leads out of the folder, and its "%1" is kept as written.
        QTest::newRow("slashes") << 1 << 2 << "../../etc/x" << 0 << -1 << ".._.._etc_x_1_3CapTime_20240131_235959.jpg";
        QTest::newRow("backslash") << 2 << 2 << "..\\up" << 2 << -1 << "Net_.._up_1_3_StartTime_20240131_235959.mp4";
        QTest::newRow("placeholder") << 1 << 2 << "a%1b" << 0 << -1 << "a%1b_1_3CapTime_20240131_235959.jpg";
        QTest::newRow("other media") << 3 << 2 << door << 0 << -1 << "";
    }
    void mediaNames()
    {
        QFETCH(int, media);
        QFETCH(int, kind);
        QFETCH(QString, device);
        QFETCH(int, format);
        QFETCH(int, fileFac);
        QFETCH(QString, name);
        const QString made =
            R::MediaFileName(media, kind, device, 0, 3, QStringLiteral("20240131_235959"), format, fileFac);
        QCOMPARE(made, name);
        // Checked on every row, including the expected empty name, so no result can name a
        // subfolder or a parent.
        QVERIFY(!made.contains(QLatin1Char('/')) && !made.contains(QLatin1Char('\\')));
    }
};

QTEST_MAIN(TestPlaybackPageRules)
#include "TestPlaybackPageRules.moc"
