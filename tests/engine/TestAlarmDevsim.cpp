// Alarms end to end: the device simulator raises them, the Pelmark adapter reports them, the
// login module keeps the states and sends the starts and ends, the router hands them to the GUI
// inbox, and a small pump (standing in for the main window's dispatcher) passes them to the
// alarm-linkage thread, whose linkage and log notifications come back through the same inbox.
#include <QtTest>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "LoginTestFixture.h"
#include "app/CAppContext.h"
#include "model/CAlarmLinkDevice.h"
#include "model/CAlarmLinkEvent.h"
#include "msg/AlarmMsgFields.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "video/CAlarmHandle.h"

namespace {
// Adapter number written both into the SDK list and into the device record, so the device is
// served by the adapter loaded here.
const int kFac = 9;
// Alarm time seen by the login module: initTestCase sets it to the real time, and tests move it
// forward by 10 and 5, the two values given to SetAlarmTiming, to pass time-outs without waiting.
std::atomic<uint32_t> s_now{0};
uint32_t testClock()
{
    // Handed to the module by SetAlarmClock, so alarm time only advances when a test changes
    // s_now.
    return s_now.load();
}

// One message the pump saw: an alarm (2), a linkage handed over (4, with its pop-up record) or
// a log entry (5).
struct Seen
{
    int msgId = 0;
    int device = 0;
    int channel = 0;
    int type = 0;
    int state = 0; // 2: start 1 / end 0; 4: the start flag; 5: 1
    // True when the pop-up record of a linkage notification carried a linkage pointer.
    bool linkage = false;
};

// Polls the app context on its own thread, keeping replies and a Seen summary of each alarm, link
// and log message for the test thread to read.
class TestPump
{
public:
    void Start()
    {
        // Cleared so a pump stopped earlier runs again; Start must not run twice without Stop,
        // since assigning over a joinable std::thread terminates the program.
        m_stop = false;
        m_thread = std::thread([this] { Run(); });
    }
    void Stop()
    {
        // Run checks the flag once per loop, so the join waits at most for one message or one 1 ms
        // pause.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    QList<Seen> Of(int msgId, int device)
    {
        // Run appends from the pump thread, so the list is filtered under the lock into a copy.
        std::lock_guard<std::mutex> lock(m_mutex);
        QList<Seen> out;
        for (const Seen &s : m_seen)
            if (s.msgId == msgId && s.device == device)
                out << s;
        return out;
    }
    QList<Inner_Msg_t> Replies()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_replies;
    }

private:
    void Run()
    {
        // The router's callback ToContext pushes into this same context, so every router message
        // reaches this loop.
        CAppContext *context = CAppContext::GetInstance();
        while (!m_stop) {
            Inner_Msg_t msg;
            // A nonzero result means the queue is empty; the 1 ms sleep keeps the poll from
            // spinning.
            if (context->PopGuiMessage(&msg) != 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            Seen seen;
            seen.msgId = msg.msgId;
            // Replies are kept whole and never enter m_seen.
            if (msg.kind == MSG_KIND_REPLY) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_replies << msg;
                continue;
            }
            if (msg.msgId == MSG_NTF_DEVICE_ALARM || msg.msgId == MSG_NTF_LOG_RECORD) {
                seen.device = int(msg.param[MSG_PARAM_DEVICE]);
                seen.channel = int(AlarmNotify::channel(msg));
                seen.type = int(AlarmNotify::alarmType(msg));
                // An alarm's state is its start flag; a log entry's state is its alarm-record
                // field.
                seen.state = int(msg.msgId == MSG_NTF_DEVICE_ALARM ? AlarmNotify::start(msg)
                                                                   : LogRecordNotify::alarmRecord(msg));
                // Only alarms go on to the linkage handler; its link and log notifications come
                // back through this loop.
                if (msg.msgId == MSG_NTF_DEVICE_ALARM)
                    CAlarmHandle::GetInstance()->PushMessage(msg);
            } else if (msg.msgId == MSG_NTF_ALARM_LINK) {
                AlarmPopupRecord record;
                // The record is taken out by its key; if it cannot be taken, the message is
                // dropped unseen.
                if (context->TakeAlarmRecord(int(AlarmLinkNotify::recordKey(msg)), &record) != 0)
                    continue;
                seen.device = record.deviceId;
                seen.channel = record.channel;
                seen.type = record.alarmType;
                seen.state = int(AlarmLinkNotify::start(msg));
                seen.linkage = record.linkage != nullptr;
            } else {
                // Any other notification is ignored.
                continue;
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen << seen;
        }
    }

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    QList<Seen> m_seen;
    QList<Inner_Msg_t> m_replies;
};

// GUI callback of the router: forwards each message to the app context queue instead of the
// fixture's inbox.
int ToContext(const Inner_Msg_Envelope_t *envelope, void *)
{
    CAppContext::GetInstance()->PushGuiMessage(&envelope->msg);
    return 0;
}
} // namespace

class TestAlarmDevsim : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    QTemporaryDir m_programDir;
    std::unique_ptr<LoginFixture> m_fx;
    CLogicMdl *m_router = nullptr;
    TestPump m_pump;
    int m_device = 0;
    // Flips on each Settle, so every call raises the opposite face state on the settle channel and
    // always produces a new linkage.
    bool m_settleOn = false;
    // No data row or other test uses this channel, so its messages never mix with the ones
    // checked.
    enum { kSettleChannel = 29 };

    void Raise(int kind, int index, int state)
    {
        const QByteArray command = "alarm device=cam kind=" + QByteArray::number(kind)
            + " index=" + QByteArray::number(index) + " state=" + QByteArray::number(state);
        // A nonzero control result fails the test and returns from Raise.
        QCOMPARE(devsim::DevsimClient::controlOnce(command.constData(), nullptr, m_sim.servicePort), 0);
    }

    // A linkage that is on all week.
    void Link(int device, int channel, int channelType, int alarmType)
    {
        CDataCenter *center = CDataCenter::GetInstance();
        // Finds or adds the record for device, channel and channel type under the alarm-link lock,
        // then opens the event for the type.
        center->LockAlarmLinks();
        CAlarmLinkConfig *config = center->GetAlarmLinkConfig();
        CAlarmLinkDevice *record = config->FindDevice(device, channel, channelType);
        if (!record)
            record = config->AddDevice(device, channel, channelType);
        CAlarmLinkEvent *event = record->AddEvent(alarmType);
        event->ResetSchedule();
        event->Open = 1;
        center->UnlockAlarmLinks();
    }

    // Turns the face alarm of channel 29 over and waits for its linkage: the device's reports
    // before it have then been handled by the module, the pump and the linkage thread.
    bool Settle()
    {
        // Counts settle-channel linkages already seen; the wait ends when exactly one more has
        // arrived.
        const int before = States(MSG_NTF_ALARM_LINK, kSettleChannel, ALARM_TYPE_FACE).size();
        m_settleOn = !m_settleOn;
        Raise(7, kSettleChannel, m_settleOn ? 1 : 0);
        return QTest::qWaitFor(
            [&] { return States(MSG_NTF_ALARM_LINK, kSettleChannel, ALARM_TYPE_FACE).size() == before + 1; }, 30000);
    }

    // The device's messages of one id, channel and type, as their states.
    QList<int> States(int msgId, int channel, int type)
    {
        QList<int> out;
        for (const Seen &s : m_pump.Of(msgId, m_device))
            if (s.channel == channel && s.type == type)
                out << s.state;
        return out;
    }

    bool Active(int type, int channel)
    {
        DeviceAlarmState state;
        // False when the module holds no alarm state for the device.
        if (!m_router->LoginDeviceMdl()->GetAlarmState(m_device, &state))
            return false;
        const ChannelAlarmState &entry =
            type == ALARM_TYPE_DISK_FULL ? state.diskFull : state.channels[DeviceAlarmState::RowOf(type)][channel];
        return entry.active != 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_sim.start({"name=\"cam\" family=\"Pelmark\" user=\"admin\" password=\"secret\" channels=\"32\" "
                             "alarmIn=\"4\" mac=\"02:00:00:00:03:01\""}));
        // Exported before the adapter loads, so it is in place by the time the adapter is loaded.
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
        QVERIFY(QDir(m_programDir.path()).mkpath("SDK"));
        // The adapter folder is linked rather than copied, which is why LoadAdapterOnce gets an
        // empty source and skips its copy.
        QVERIFY(QFile::link(QStringLiteral(KORVEL_TREE "/bin/SDK/Pelmark"), m_programDir.path() + "/SDK/Pelmark"));
        QVERIFY(LoadAdapterOnce(m_programDir.path(), SdkInfoXml(kFac, "Pelmark/Pelmark.dll", "Pelmark"), QString(),
                                "Pelmark/Pelmark.dll"));
        s_now = static_cast<uint32_t>(std::time(nullptr));
        CLoginDeviceMdl::SetAlarmClock(&testClock);
        // cleanupTestCase puts back (10, 1000) and a null clock.
        CLoginDeviceMdl::SetAlarmTiming(10, 5);
        m_fx = std::make_unique<LoginFixture>();
        // Logs in at the simulator's first port with the name and password the simulator was
        // started with.
        m_device = m_fx->AddDevice(kFac, "127.0.0.1", m_sim.ports.at(0), "admin", "secret");
        Link(m_device, kSettleChannel, 0, ALARM_TYPE_FACE);
        // One module for the whole run: the adapter gives its alarms to the first one only.
        m_router = new CLogicMdl;
        // The fixture's inbox stays empty under this router, so the pump is the only reader of GUI
        // messages.
        m_router->SetGuiCallback(&ToContext, nullptr);
        m_pump.Start();

        // Built by hand because the fixture's RequestLogin waits on its inbox, which this router
        // never fills.
        Inner_Msg_t login;
        login.msgId = MSG_LOGIN_DEVICE;
        login.kind = MSG_KIND_REQUEST;
        login.seq = 1;
        login.param[MSG_PARAM_DEVICE] = m_device;
        m_router->PostGuiMessage(&login);
        // The only reply of the run is this login's, collected by the pump.
        QTRY_COMPARE_WITH_TIMEOUT(m_pump.Replies().size(), 1, 60000);
        QCOMPARE(m_pump.Replies().first().result, 0);
        QVERIFY(m_router->LoginDeviceMdl()->GetAlarmState(m_device, nullptr));
    }

    void cleanupTestCase()
    {
        // The pump stops first so no thread pops messages while the router and the alarm handler
        // are torn down.
        m_pump.Stop();
        delete m_router;
        m_router = nullptr;
        CAlarmHandle::ReleaseInstance();
        CAppContext::GetInstance()->ClearAlarmRecords();
        m_fx.reset();
        m_sim.stop();
        CLoginDeviceMdl::SetAlarmClock(nullptr);
        CLoginDeviceMdl::SetAlarmTiming(10, 1000);
    }

    void alarmStartsAndEndsOnce_data()
    {
        QTest::addColumn<int>("kind"); // of the simulator
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("type"); // of the program
        QTest::addColumn<int>("channelType");
        // Each row maps a simulator alarm kind to the program's type; channel type is 1 for an
        // input, 2 for a disk, 0 for a video channel, as Link expects.
        QTest::newRow("alarm input") << 0 << 3 << int(ALARM_TYPE_INPUT) << 1;
        QTest::newRow("motion") << 1 << 20 << int(ALARM_TYPE_MOTION) << 0;
        QTest::newRow("video loss") << 2 << 31 << int(ALARM_TYPE_VIDEO_LOSS) << 0;
        QTest::newRow("video blind") << 3 << 0 << int(ALARM_TYPE_VIDEO_BLIND) << 0;
        QTest::newRow("disk full") << 4 << 0 << int(ALARM_TYPE_DISK_FULL) << 2;
        QTest::newRow("disk error") << 5 << 2 << int(ALARM_TYPE_DISK_ERROR) << 2;
        QTest::newRow("analysis") << 6 << 17 << int(ALARM_TYPE_ANALYSIS) << 0;
        QTest::newRow("face") << 7 << 5 << int(ALARM_TYPE_FACE) << 0;
        QTest::newRow("human") << 8 << 30 << int(ALARM_TYPE_HUMAN) << 0;
    }

    void alarmStartsAndEndsOnce()
    {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(int, type);
        QFETCH(int, channelType);
        Link(m_device, index, channelType, type);
        Raise(kind, index, 1);
        QTRY_COMPARE_WITH_TIMEOUT(States(MSG_NTF_ALARM_LINK, index, type), QList<int>{1}, 30000);
        QVERIFY(Active(type, index));
        // The start's pop-up record must carry the linkage set up by Link above.
        QVERIFY(m_pump.Of(MSG_NTF_ALARM_LINK, m_device).last().linkage);
        if (type == ALARM_TYPE_MOTION) {
            // A motion alarm is ended by its time-out, whatever the device says before it.
            Raise(kind, index, 0);
            // Settle proves the device's end was handled; the next line shows it ended nothing.
            QVERIFY(Settle());
            QCOMPARE(States(MSG_NTF_DEVICE_ALARM, index, type), QList<int>{1});
            // Moves the clock by the time-out so the module ends the motion alarm itself.
            s_now += 10;
        } else {
            Raise(kind, index, 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(States(MSG_NTF_ALARM_LINK, index, type), (QList<int>{1, 0}), 30000);
        QVERIFY(!Active(type, index));
        // A device end after the time-out must add no second end.
        if (type == ALARM_TYPE_MOTION)
            Raise(kind, index, 0);
        QVERIFY(Settle());
        // Exactly one start and one end reach the GUI and the linkage, and a single log entry with
        // state 1.
        QCOMPARE(States(MSG_NTF_DEVICE_ALARM, index, type), (QList<int>{1, 0}));
        QCOMPARE(States(MSG_NTF_ALARM_LINK, index, type), (QList<int>{1, 0}));
        QCOMPARE(States(MSG_NTF_LOG_RECORD, index, type), QList<int>{1});
    }

    // An alarm input the device keeps on is ended by the time-out once; the device's own end
    // later adds nothing.
    void heldAlarmExpiresOnce()
    {
        const int input = 1;
        Link(m_device, input, 1, ALARM_TYPE_INPUT);
        Raise(0, input, 1);
        QTRY_COMPARE_WITH_TIMEOUT(States(MSG_NTF_ALARM_LINK, input, ALARM_TYPE_INPUT), QList<int>{1}, 30000);
        // The input is still held by the device; only the time-out can end it here.
        s_now += 10;
        QTRY_COMPARE_WITH_TIMEOUT(States(MSG_NTF_ALARM_LINK, input, ALARM_TYPE_INPUT), (QList<int>{1, 0}), 30000);
        QVERIFY(Settle());
        // A further 5 seconds with the input still held; the Settle after it shows no new start or
        // end.
        s_now += 5;
        QVERIFY(Settle());
        // The device's own end now arrives after the module already ended the alarm.
        Raise(0, input, 0);
        QVERIFY(Settle());
        QCOMPARE(States(MSG_NTF_DEVICE_ALARM, input, ALARM_TYPE_INPUT), (QList<int>{1, 0}));
        QCOMPARE(States(MSG_NTF_ALARM_LINK, input, ALARM_TYPE_INPUT), (QList<int>{1, 0}));
    }
};

// Runs without a GUI application, as the pump stands in for the window's dispatcher.
QTEST_GUILESS_MAIN(TestAlarmDevsim)
#include "TestAlarmDevsim.moc"
