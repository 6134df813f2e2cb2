// Alarm states of the login module: reports turned into alarm starts and ends (notification 2)
// and the expiry of stale alarms, on a clock the test sets. The module's two alarm threads are
// stopped, so each report and each expiry pass is made by the test.
#include <QtTest>
#include <atomic>
#include <memory>

#include "LoginTestFixture.h"
#include "msg/AlarmMsgFields.h"

namespace {
// The alarm clock the module reads. init installs testClock and sets it back to 1000000, and the
// tests move it forward by hand, so every time-out below is counted in whole seconds of this
// value.
std::atomic<uint32_t> s_now{1000000};
uint32_t testClock()
{
    return s_now.load();
}

// Login handle given to the test device in init. Reports that carry any other handle, or 0, match
// no device and are not queued (see reportsThatAreDropped).
const int kHandle = 77;
// Device id used only for sentinel notifications in Alarms(). It is not the test device, so its
// messages never show among the device's own.
const int kSentinelDevice = 99999;

// Builds a state report of length bytes, one per channel, with 1 at each listed channel and 0
// elsewhere. For example, states({2}) gives 32 bytes with only byte 2 set, and states({}) reports
// every channel off.
QByteArray states(std::initializer_list<int> active, int length = 32)
{
    QByteArray bytes(length, '\0');
    for (int channel : active)
        bytes[channel] = 1;
    return bytes;
}
} // namespace

class TestDeviceAlarmStates : public QObject
{
    Q_OBJECT

    std::unique_ptr<LoginFixture> m_fx;
    // Id of the device added in init; every expected notification is filtered by it.
    int m_device = 0;
    int m_seen = 0; // notifications 2 of the device already returned by Alarms()
    // Counter that gives each sentinel its own channel, so each Alarms() call waits for its own
    // sentinel and not for one left by an earlier call.
    int m_sentinel = 0;

    CLoginDeviceMdl *Module() const { return m_fx->Module(); }

    // Queues the report as the device's message, then does the stopped alarm thread's work here.
    // ProcessAlarmReport returns 0 when it took a queued report and 1 when the queue was empty.
    void Report(int type, const QByteArray &bytes)
    {
        Module()->OnDeviceMessage(kHandle, type, bytes.constData(), bytes.size());
        QCOMPARE(Module()->ProcessAlarmReport(), 0);
    }

    // Moves the clock first and then runs one expiry pass, so the pass judges each alarm's age
    // against the new time. With the 10 second time-out, Expire(9) after a start ends nothing and
    // the next Expire(1) ends it.
    void Expire(int seconds)
    {
        s_now += seconds;
        Module()->ExpireAlarms();
    }

    // The device's notifications 2 since the last call, as "type:channel:state". A sentinel sent
    // after them on the same road shows that nothing else is under way.
    QStringList Alarms()
    {
        // The sentinel goes out after the reports already handled, so once it is in the inbox,
        // every earlier notification of the device is in too.
        const int sentinel = ++m_sentinel;
        Module()->SendAlarmNotify(kSentinelDevice, 0, sentinel, 0, 1);
        auto arrived = [&] {
            for (const Inner_Msg_t &m : m_fx->inbox.Of(MSG_NTF_DEVICE_ALARM, kSentinelDevice))
                if (AlarmNotify::channel(m) == sentinel)
                    return true;
            return false;
        };
        // On timeout a one-item list comes back, so the caller's QCOMPARE fails showing "no
        // sentinel" rather than an empty list.
        if (!QTest::qWaitFor(arrived, 30000))
            return {QStringLiteral("no sentinel")};
        const QList<Inner_Msg_t> all = m_fx->inbox.Of(MSG_NTF_DEVICE_ALARM, m_device);
        QStringList out;
        // Only entries past m_seen are new. m_seen then moves to the end, so the next call returns
        // only later notifications.
        for (int i = m_seen; i < all.size(); ++i) {
            const Inner_Msg_t &m = all.at(i);
            out << QStringLiteral("%1:%2:%3")
                       .arg(AlarmNotify::alarmType(m))
                       .arg(AlarmNotify::channel(m))
                       .arg(AlarmNotify::start(m));
        }
        m_seen = all.size();
        return out;
    }

    // Reads the stored state of one alarm. Disk full is a single entry for the whole device; other
    // types sit in the row RowOf gives, with one column per channel. A device with no state gives
    // a default ChannelAlarmState.
    ChannelAlarmState State(int type, int channel)
    {
        DeviceAlarmState state;
        if (!Module()->GetAlarmState(m_device, &state))
            return ChannelAlarmState();
        return type == ALARM_TYPE_DISK_FULL ? state.diskFull : state.channels[DeviceAlarmState::RowOf(type)][channel];
    }

private slots:
    void init()
    {
        // The tests below end held alarms 10 seconds after their start. threadsWorkOnTheirOwn
        // changes the second value and puts 1000 back at its end.
        CLoginDeviceMdl::SetAlarmTiming(10, 1000);
        // The clock is installed before the fixture builds the module, and s_now is reset, so
        // every test starts at the same time.
        CLoginDeviceMdl::SetAlarmClock(&testClock);
        s_now = 1000000;
        m_seen = 0;
        m_fx = std::make_unique<LoginFixture>();
        m_fx->StartRouter();
        // With both threads stopped, each report is processed only by Report() and each expiry
        // pass happens only in Expire(), so the test decides the order of events.
        Module()->StopAlarmThread();
        Module()->StopExpiryThread();
        m_device = m_fx->AddDevice(5, "127.0.0.1", 9000, "admin", "admin");
        DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(m_device);
        QVERIFY(d);
        // Giving the device kHandle is what lets OnDeviceMessage(kHandle, ...) find it.
        d->loginHandle = kHandle;
        // Release pairs with FindDevice; d is not used after it.
        d->Release();
        // Starts the device from cleared alarm states. reportsThatAreDropped shows that once a
        // device's state is erased, a report does not make a new one.
        Module()->ResetAlarmState(m_device);
    }

    void cleanup()
    {
        // The fixture, and the module with it, goes before the clock hook is cleared.
        m_fx.reset();
        CLoginDeviceMdl::SetAlarmClock(nullptr);
    }

    void shortMotionEndsOnceAtTheTimeout()
    {
        Report(ALARM_TYPE_MOTION, states({2}));
        QCOMPARE(Alarms(), QStringList{"1:2:1"});
        QCOMPARE(int(State(1, 2).active), 1);
        // The start carries the clock's current seconds and goes out as a notification.
        const Inner_Msg_t start = m_fx->inbox.Of(MSG_NTF_DEVICE_ALARM, m_device).first();
        QCOMPARE(AlarmNotify::time(start), intptr_t(s_now.load()));
        QCOMPARE(start.kind, int(MSG_KIND_NOTIFY));
        // The device reports the end 3 seconds in, yet no end is sent, because a motion alarm ends
        // only at the time-out. Expire(6) brings it to 9 seconds and Expire(1) to 10, where the
        // one end appears. The later passes and the report send nothing more.
        s_now += 3;
        Report(ALARM_TYPE_MOTION, states({}));
        Expire(6);
        QCOMPARE(Alarms(), QStringList());
        Expire(1);
        QCOMPARE(Alarms(), QStringList{"1:2:0"});
        Expire(1);
        Expire(60);
        Report(ALARM_TYPE_MOTION, states({}));
        QCOMPARE(Alarms(), QStringList());
        QCOMPARE(int(State(1, 2).active), 0);
    }

    void motionEndReportedAfterTheExpiryChangesNothing()
    {
        Report(ALARM_TYPE_MOTION, states({0}));
        // Expire(10) reaches the time-out and sends the end. The device's own end two seconds
        // later finds the alarm already over.
        Expire(10);
        s_now += 2;
        Report(ALARM_TYPE_MOTION, states({}));
        QCOMPARE(Alarms(), (QStringList{"1:0:1", "1:0:0"}));
    }

    // Alarms the device keeps on past the time-out are ended once, not on every pass.
    void heldAlarmEndsOnce_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("alarm input") << int(ALARM_TYPE_INPUT);
        QTest::newRow("video blind") << int(ALARM_TYPE_VIDEO_BLIND);
        QTest::newRow("video loss") << int(ALARM_TYPE_VIDEO_LOSS);
    }

    void heldAlarmEndsOnce()
    {
        QFETCH(int, type);
        const QString start = QStringLiteral("%1:5:1").arg(type);
        const QString end = QStringLiteral("%1:5:0").arg(type);
        Report(type, states({5}));
        // Nine seconds after the start only the start has gone out. One more second ends the
        // alarm, though the device still reports it on.
        Expire(9);
        QCOMPARE(Alarms(), QStringList{start});
        Expire(1);
        QCOMPARE(Alarms(), QStringList{end});
        // Passes at 11 to 15 seconds find the alarm already ended and send no second end.
        for (int second = 11; second <= 15; ++second)
            Expire(1);
        // A report that still shows the channel on does not restart an alarm that the time-out
        // ended.
        Report(type, states({5}));
        QCOMPARE(Alarms(), QStringList());
        // The device's own end comes after the one already sent: nothing more.
        Report(type, states({}));
        QCOMPARE(Alarms(), QStringList());
        // After the device's own off report, an on report is a new alarm and sends a new start.
        Report(type, states({5}));
        QCOMPARE(Alarms(), QStringList{start});
    }

    void reportedEndIsSentOnce()
    {
        // Ends for video loss come from the reports themselves. The second report ends channel 0,
        // the third ends channel 1, and the repeated off report sends nothing.
        Report(ALARM_TYPE_VIDEO_LOSS, states({0, 1}));
        Report(ALARM_TYPE_VIDEO_LOSS, states({1}));
        Report(ALARM_TYPE_VIDEO_LOSS, states({}));
        Report(ALARM_TYPE_VIDEO_LOSS, states({}));
        QCOMPARE(Alarms(), (QStringList{"3:0:1", "3:1:1", "3:0:0", "3:1:0"}));
    }

    void activeChannelReportedAgainIsNoNewAlarm()
    {
        Report(ALARM_TYPE_VIDEO_LOSS, states({0}));
        // The start time of the first report is kept. A repeat, and a state byte of 2 (which
        // counts as on, like 1), neither restart the alarm nor move its start.
        const uint32_t started = State(3, 0).startTime;
        s_now += 5;
        Report(ALARM_TYPE_VIDEO_LOSS, states({0}));
        QByteArray other = states({});
        other[0] = 2;
        Report(ALARM_TYPE_VIDEO_LOSS, other);
        QCOMPARE(State(3, 0).startTime, started);
        // This is five seconds from the repeat but ten from the first report, so the time-out
        // counts from the first start and the end appears now.
        Expire(5);
        QCOMPARE(Alarms(), (QStringList{"3:0:1", "3:0:0"}));
    }

    // A full disk is the device's state, carried by byte 0; other bytes neither start nor end it.
    void diskFullComparesByteZero()
    {
        // Setting byte 3 as well changes nothing because only byte 0 decides, and the repeated
        // report sends no second start.
        Report(ALARM_TYPE_DISK_FULL, states({0, 3}));
        Report(ALARM_TYPE_DISK_FULL, states({0, 3}));
        QCOMPARE(Alarms(), QStringList{"4:0:1"});
        QCOMPARE(int(State(4, 0).active), 1);
        // With byte 0 clear, this first report ends the full disk. The repeated report and the
        // long expiry add nothing, since disk full never expires.
        Report(ALARM_TYPE_DISK_FULL, states({3}));
        Report(ALARM_TYPE_DISK_FULL, states({3}));
        Expire(100);
        QCOMPARE(Alarms(), QStringList{"4:0:0"});
    }

    // The states hold 32 channels: a longer report starts those and leaves the rest of memory alone.
    void longReportIsBounded()
    {
        // ALARM_STATE_MAX bytes, all on, yield exactly 32 starts of type 8, one per channel.
        Report(ALARM_TYPE_ANALYSIS, QByteArray(ALARM_STATE_MAX, '\1'));
        QStringList expected;
        for (int channel = 0; channel < 32; ++channel)
            expected << QStringLiteral("8:%1:1").arg(channel);
        QCOMPARE(Alarms(), expected);
        // A length beyond the report's own room is cut too.
        const QByteArray huge(4096, '\1');
        // The face report must not overrun into the human row: it gives 32 face starts, and every
        // human channel stays off.
        Report(ALARM_TYPE_FACE, huge);
        QCOMPARE(Alarms().size(), 32);
        for (int channel = 0; channel < 32; ++channel)
            QCOMPARE(int(State(ALARM_TYPE_HUMAN, channel).active), 0);
        // No data or a negative length report nothing.
        Module()->OnDeviceMessage(kHandle, ALARM_TYPE_HUMAN, nullptr, 32);
        QCOMPARE(Module()->ProcessAlarmReport(), 0);
        Module()->OnDeviceMessage(kHandle, ALARM_TYPE_HUMAN, huge.constData(), -5);
        QCOMPARE(Module()->ProcessAlarmReport(), 0);
        QCOMPARE(Alarms(), QStringList());
    }

    // Each row is named by its type number. For these types, expiry passes leave the alarm on, and
    // only the device's off report ends it.
    void typesThatNeverExpire_data()
    {
        QTest::addColumn<int>("type");
        for (int type : {int(ALARM_TYPE_DISK_FULL), int(ALARM_TYPE_DISK_ERROR), int(ALARM_TYPE_ANALYSIS),
                         int(ALARM_TYPE_FACE), int(ALARM_TYPE_HUMAN)})
            QTest::newRow(QByteArray::number(type).constData()) << type;
    }

    void typesThatNeverExpire()
    {
        QFETCH(int, type);
        Report(type, states({0}));
        // A thousand seconds is far past the 10 second time-out, yet only the start is sent.
        Expire(1000);
        QCOMPARE(Alarms(), QStringList{QStringLiteral("%1:0:1").arg(type)});
        Report(type, states({}));
        QCOMPARE(Alarms(), QStringList{QStringLiteral("%1:0:0").arg(type)});
    }

    void reportsThatAreDropped()
    {
        // Reports with another handle or with handle 0 match no device and are never queued.
        Module()->OnDeviceMessage(kHandle + 1, ALARM_TYPE_MOTION, states({0}).constData(), 32);
        Module()->OnDeviceMessage(0, ALARM_TYPE_MOTION, states({0}).constData(), 32);
        QCOMPARE(Module()->ProcessAlarmReport(), 1); // nothing was queued
        // These types, and -1, are queued (Report asserts a return of 0) but give no notification.
        for (int type :
             {int(ALARM_TYPE_SOUND), int(ALARM_TYPE_DISCONNECT), 9, int(ALARM_TYPE_SYSTEM), int(ALARM_TYPE_ALL), -1})
            Report(type, states({0}));
        // After EraseAlarmState a report finds no state to update and makes none, so GetAlarmState
        // stays false and nothing is sent.
        Module()->EraseAlarmState(m_device);
        Report(ALARM_TYPE_MOTION, states({0}));
        QVERIFY(!Module()->GetAlarmState(m_device, nullptr));
        QCOMPARE(Alarms(), QStringList());
    }

    void loginResetsTheStates()
    {
        Report(ALARM_TYPE_INPUT, states({1}));
        // ResetAlarmState clears the active flag without sending an end, so the later expiry pass
        // finds nothing to end and only the earlier start is seen.
        Module()->ResetAlarmState(m_device);
        QCOMPARE(int(State(0, 1).active), 0);
        Expire(100);
        QCOMPARE(Alarms(), QStringList{"0:1:1"});
    }

    // With its threads running the module handles a report at once and ends it on the clock.
    void threadsWorkOnTheirOwn()
    {
        // A fresh fixture whose alarm threads are left running, with the test clock still
        // installed.
        m_fx.reset();
        m_fx = std::make_unique<LoginFixture>();
        // Set before StartRouter so the new module's threads run with it. The usual value is put
        // back at the end for the other tests.
        CLoginDeviceMdl::SetAlarmTiming(10, 5);
        m_fx->StartRouter();
        m_seen = 0;
        m_device = m_fx->AddDevice(5, "127.0.0.1", 9000, "admin", "admin");
        DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(m_device);
        d->loginHandle = kHandle;
        d->Release();
        Module()->ResetAlarmState(m_device);
        const QByteArray bytes = states({7});
        Module()->OnDeviceMessage(kHandle, ALARM_TYPE_VIDEO_BLIND, bytes.constData(), bytes.size());
        // The alarm thread takes the report by itself and sends the start.
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->inbox.Of(MSG_NTF_DEVICE_ALARM, m_device).size(), 1, 30000);
        // Moving the clock to the time-out is enough: the expiry thread sends the end, which the
        // last notification's start value of 0 confirms.
        s_now += 10;
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->inbox.Of(MSG_NTF_DEVICE_ALARM, m_device).size(), 2, 30000);
        QCOMPARE(AlarmNotify::start(m_fx->inbox.Of(MSG_NTF_DEVICE_ALARM, m_device).last()), intptr_t(0));
        CLoginDeviceMdl::SetAlarmTiming(10, 1000);
    }
};

QTEST_GUILESS_MAIN(TestDeviceAlarmStates)
#include "TestDeviceAlarmStates.moc"
