/*
 * Tests VantorixEvents as a store of the latest report per adapter and login. Report takes one
 * state byte per channel of a given kind; MotionOn and AlarmOn read those bytes back. ReportLost
 * marks a lost connection, which TakeLost hands out once, and Forget drops a login altogether.
 * Each test builds its own object, so nothing carries from one test to the next.
 */
#include <QtTest>

#include "SDK/common/QuvoSdk.h"
#include "vantorix/VantorixEvents.h"

#include <atomic>
#include <thread>

namespace {
// Any adapter and login will do, as long as the login is not 0: a report of login 0 is not kept.
const int kFac = 5;
const int kLogin = 41;
} // namespace

// What the record program keeps of the devices' reports, by adapter and login.
class TestVantorixEvents : public QObject
{
    Q_OBJECT
private slots:
    void motionByChannel_data()
    {
        QTest::addColumn<QByteArray>("states");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("on");
        // Byte i of the states is channel i's state, so "\0\1\0" sets only channel 1.
        QTest::newRow("its byte set") << QByteArray("\0\1\0", 3) << 3 << 1 << true;
        QTest::newRow("another's byte set") << QByteArray("\0\1\0", 3) << 3 << 0 << false;
        QTest::newRow("beyond the report") << QByteArray("\1\1", 2) << 2 << 2 << false;
        QTest::newRow("no channel -1") << QByteArray("\1\1", 2) << 2 << -1 << false;
        // A length of 1 covers only byte 0, so the set byte at channel 1 lies outside the report.
        QTest::newRow("the length counts, not the bytes") << QByteArray("\0\1", 2) << 1 << 1 << false;
        QTest::newRow("a negative length is nothing") << QByteArray("\1", 1) << -4 << 0 << false;
    }
    void motionByChannel()
    {
        QFETCH(QByteArray, states);
        QFETCH(int, length);
        QFETCH(int, channel);
        QFETCH(bool, on);
        VantorixEvents events;
        events.Report(kFac, kLogin, ALARM_TYPE_MOTION, states.constData(), length);
        QCOMPARE(events.MotionOn(kFac, kLogin, channel), on);
        // A motion report never sets the alarm, whichever bytes it carries.
        QVERIFY(!events.AlarmOn(kFac, kLogin));
    }

    // The latest report of a kind replaces the one before; other kinds and logins are apart.
    void latestReportOfEachKind()
    {
        VantorixEvents events;
        const char oneOn[4] = {0, 0, 1, 0};
        const char allOff[4] = {};
        events.Report(kFac, kLogin, ALARM_TYPE_INPUT, oneOn, 4);
        // One set byte of the four, here the third, is enough for AlarmOn, which takes no channel.
        QVERIFY(events.AlarmOn(kFac, kLogin));
        QVERIFY(!events.AlarmOn(kFac + 1, kLogin));
        QVERIFY(!events.AlarmOn(kFac, kLogin + 1));
        // An input report sets no motion, even on the channel whose byte is set.
        QVERIFY(!events.MotionOn(kFac, kLogin, 2));
        // Video loss and a report of login 0 (no connection) are not kept.
        events.Report(kFac, kLogin, ALARM_TYPE_VIDEO_LOSS, allOff, 4);
        events.Report(kFac, 0, ALARM_TYPE_INPUT, oneOn, 4);
        // The video loss report neither replaced nor cleared the input state.
        QVERIFY(events.AlarmOn(kFac, kLogin));
        QVERIFY(!events.AlarmOn(kFac, 0));
        events.Report(kFac, kLogin, ALARM_TYPE_INPUT, allOff, 4);
        QVERIFY(!events.AlarmOn(kFac, kLogin));
        // No states at all, whatever length is claimed.
        events.Report(kFac, kLogin, ALARM_TYPE_MOTION, nullptr, 8);
        QVERIFY(!events.MotionOn(kFac, kLogin, 0));
    }

    void lostConnectionsAndForgottenLogins()
    {
        VantorixEvents events;
        const char on[1] = {1};
        events.Report(kFac, kLogin, ALARM_TYPE_MOTION, on, 1);
        events.ReportLost(kFac, kLogin);
        // A loss is kept by adapter and login together, so another adapter with the same login has
        // none.
        QVERIFY(!events.TakeLost(kFac + 1, kLogin));
        QVERIFY(events.TakeLost(kFac, kLogin));
        QVERIFY(!events.TakeLost(kFac, kLogin)); // once
        events.ReportLost(kFac, kLogin);
        // Forget drops the pending loss as well as the motion state reported before it.
        events.Forget(kFac, kLogin);
        QVERIFY(!events.TakeLost(kFac, kLogin));
        QVERIFY(!events.MotionOn(kFac, kLogin, 0));
    }

    // Adapters report on their own threads while the record program asks on its own.
    void reportsFromAnotherThread()
    {
        VantorixEvents events;
        std::atomic<bool> done{false};
        // The adapter thread flips motion on and off and reports losses 2000 times while this
        // thread reads. It ends with motion on, which must be the state that stays.
        std::thread adapter([&] {
            for (int i = 0; i < 2000; ++i) {
                const char state[1] = {char(i % 2)};
                events.Report(kFac, kLogin, ALARM_TYPE_MOTION, state, 1);
                events.ReportLost(kFac, kLogin);
            }
            const char on[1] = {1};
            events.Report(kFac, kLogin, ALARM_TYPE_MOTION, on, 1);
            done = true;
        });
        // The answers here are thrown away; only concurrent access is exercised.
        while (!done.load()) {
            events.MotionOn(kFac, kLogin, 0);
            events.TakeLost(kFac, kLogin);
        }
        adapter.join();
        QVERIFY(events.MotionOn(kFac, kLogin, 0));
    }
};

QTEST_GUILESS_MAIN(TestVantorixEvents)
#include "TestVantorixEvents.moc"
