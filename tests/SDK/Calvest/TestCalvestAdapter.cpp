// The Calvest adapter as the program loads it (the tree's "SDKInfo.xml"), against a running device simulator.
#include "SDK/AdapterTestKit.h"
#include "platform/devsim/client/DevsimFamilyProtocol.h"
#include "platform/vendor/NvdcNetSDK/NvdcNetSdk.h"

#include <QtTest>

using namespace kit;

namespace {
// The search result string in searchesTheNetwork ends in this number.
const int kFac = 7; // Calvest's entry in the runnable tree's "SDKInfo.xml"
} // namespace

// All slots share one bench and its held login to cal-a, made in initTestCase and kept for the
// whole run. Tests that log in themselves log out again, so the held login's streams and alarms
// are checked against a known set of logins.
class TestCalvestAdapter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void logsInAsAnIpCamera();
    void loginFailures_data();
    void loginFailures();
    void liveVideoDecodesAtTheStreamsSize_data();
    void liveVideoDecodesAtTheStreamsSize();
    void aStreamStopsFromInsideItsOwnCallback();
    void aStreamThatCannotStartLeavesNoControllerOpen();
    void unknownHandlesFail();
    void searchesTheNetwork();
    void steersPtz_data();
    void steersPtz();
    void reportsAlarmsForTheirOwnDevice();
    void reportsALostConnectionOfEachLogin();
    void aLogoutForgetsItsLogin();
    void aLogoutEndsItsStreams();
    void recordSearchIsRefusedAtOnce();
    void unsupportedExportsRefuse();

private:
    AdapterBench m_bench;
};

void TestCalvestAdapter::initTestCase()
{
    // The devices are by index: 0 is cal-a, with a 704x576 main and 352x288 sub stream at 25 fps;
    // 1 is locked; 2 is cal-b. The Dorvane device is not Calvest, so the search must leave it out.
    QVERIFY(m_bench.start(
        {
            "name=\"cal-a\" family=\"Calvest\" user=\"admin\" password=\"secret\" mac=\"02:00:00:00:00:4a\" "
            "width=\"704\" height=\"576\" subWidth=\"352\" subHeight=\"288\" fps=\"25\"",
            "name=\"cal-locked\" family=\"Calvest\" user=\"admin\" password=\"secret\" locked=\"1\" mac=\"02:00:00:00:00:4b\"",
            "name=\"cal-b\" family=\"Calvest\" user=\"admin\" password=\"secret\" mac=\"02:00:00:00:00:4c\"",
            "name=\"dor\" family=\"Dorvane\" mac=\"02:00:00:00:00:4d\"",
        },
        kFac));
    // This is the login later tests stream from, steer and take alarms on. It is a login to cal-a,
    // since the alarm test has cal-a's alarms arrive under it.
    m_bench.held = m_bench.login();
    QVERIFY(m_bench.held > 0);
}

void TestCalvestAdapter::cleanupTestCase()
{
    m_bench.stop();
}

void TestCalvestAdapter::logsInAsAnIpCamera()
{
    LoginResultBlock info = {};
    info.nChannelCount = 9;
    info.nAlarmInCount = 3;
    // The fields are preset to 9 and 3 so the test can tell which ones the adapter writes and
    // which it leaves alone.
    const int login = m_bench.login(0, "secret", &info);
    QVERIFY(login > 0);
    QVERIFY(login != m_bench.held);
    QCOMPARE(info.nChannelCount, 1);
    QCOMPARE(info.nLoginInfo12, 1);
    // 2 is also the type field the search reports for this camera.
    QCOMPARE(info.nDevType, 2);
    QCOMPARE(info.nAlarmInCount, 3); // not the adapter's to say
    m_bench.lib->Logout(login);
    m_bench.lib->Logout(login); // unknown by now: nothing happens
}

void TestCalvestAdapter::loginFailures_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("wrong password") << 0 << QByteArray("admin") << QByteArray("nope");
    QTest::newRow("unknown user") << 0 << QByteArray("ghost") << QByteArray("secret");
    QTest::newRow("locked") << 1 << QByteArray("admin") << QByteArray("secret");
    QTest::newRow("nobody listening") << -1 << QByteArray("admin") << QByteArray("secret");
}

void TestCalvestAdapter::loginFailures()
{
    QFETCH(int, device);
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, password);
    LoginResultBlock info = {};
    info.nChannelCount = 5;
    // The preset error code and channel count must both survive a failed login: the adapter writes
    // neither.
    int error = 32;
    // The vendor leaves a negative code where the handle goes: the program must get 0.
    QCOMPARE(m_bench.lib->LoginDevice("127.0.0.1", device >= 0 ? m_bench.port(device) : ClosedPort(), user.constData(),
                                      password.constData(), &info, &error, 0),
             0);
    QCOMPARE(info.nChannelCount, 5);
    QCOMPARE(error, 32);
}

void TestCalvestAdapter::liveVideoDecodesAtTheStreamsSize_data()
{
    LiveStreamRows();
}

void TestCalvestAdapter::liveVideoDecodesAtTheStreamsSize()
{
    QFETCH(int, streamType);
    QFETCH(int, width);
    QFETCH(int, height);
    // This is the simulator's count of key frames asked for so far, taken before the start to
    // compare against afterwards.
    const int64_t keyFrames = m_bench.ask(devsim::MsgFamilyState).number("keyFrames");
    LiveRun run;
    QVERIFY(DecodeLive(m_bench.lib, m_bench.play, 5, m_bench.held, 0, streamType, &run));
    CheckLiveRunWithKeyHeader(run, width, height);
    if (QTest::currentTestFailed())
        return;
    // Byte 4 is 2, and byte 5 is 0x19, which is 25.
    QCOMPARE(run.blocks[0].mid(4, 2), QByteArray("\x02\x19", 2)); // the rate, 25
    // Each start asks the camera for a key frame once.
    QCOMPARE(m_bench.ask(devsim::MsgFamilyState).number("keyFrames"), keyFrames + 1);
}

void TestCalvestAdapter::aStreamStopsFromInsideItsOwnCallback()
{
    QCOMPARE(StopFromInsideTheCallback(m_bench.lib, m_bench.held), 0);
}

void TestCalvestAdapter::aStreamThatCannotStartLeavesNoControllerOpen()
{
    // The camera has one channel: the controller opens, the video does not start. The vendor keeps
    // only a few controllers per login, so each must be closed again.
    for (int i = 0; i < 3 * NVDC_MAX_CONTROLLERS; ++i) {
        Sink sink;
        int error = -1;
        // Channel 3 does not exist on a one-channel camera. The start answers 0 and leaves error
        // at its -1.
        QCOMPARE(m_bench.lib->StartRealPlay(m_bench.held, 3, 1, 0, &Sink::OnData, &sink, &error), 0);
        QCOMPARE(error, -1);
    }
    // After three times the vendor's controller limit of failed starts, a start still works. It
    // would not if each failure had kept its controller.
    QVERIFY(StreamRuns(m_bench.lib, m_bench.held, 0, 2));
}

void TestCalvestAdapter::unknownHandlesFail()
{
    Sink sink;
    int error = -1;
    // 4999 is a login handle never given out.
    QCOMPARE(m_bench.lib->StartRealPlay(4999, 0, 1, 0, &Sink::OnData, &sink, &error), 0);
    QCOMPARE(m_bench.lib->StartRealPlay(m_bench.held, 0, 7, 0, &Sink::OnData, &sink, &error), 0); // no such stream
    // Stream handles 0 and 12345 were never started, so both stops answer 0.
    QCOMPARE(m_bench.lib->StopRealPlay(0, m_bench.held, 0), 0);
    QCOMPARE(m_bench.lib->StopRealPlay(12345, m_bench.held, 0), 0);
    const int stream = m_bench.lib->StartRealPlay(m_bench.held, 0, 2, 0, &Sink::OnData, &sink, &error);
    QVERIFY(stream > 0);
    QCOMPARE(m_bench.lib->StopRealPlay(stream, m_bench.held, 0), 1);
    QCOMPARE(m_bench.lib->StopRealPlay(stream, m_bench.held, 0), 0); // stopped already
    sink.stopped = true;
    // This gives a block already on its way time to arrive, so afterStop would catch a stream the
    // stop failed to end.
    QTest::qWait(200);
    QCOMPARE(sink.afterStop.load(), 0);
}

void TestCalvestAdapter::searchesTheNetwork()
{
    LanSearch search;
    // All three Calvest cameras are found, the locked one among them.
    QCOMPARE(search.run(m_bench.lib, 1500), 3); // the Dorvane device is not a Calvest camera
    // The fourth field, 2, matches the nDevType the login reports.
    QCOMPARE(search.at(m_bench.port(0)), QStringLiteral("127.0.0.1|admin|60798|2|%1").arg(kFac));
    const VG_SEARCH_DEVICE_INFO *camera = search.byPort.at(m_bench.port(0));
    QCOMPARE(QByteArray(camera->szDevName), QByteArray("cal-a"));
    QCOMPARE(QByteArray(camera->szMac), QByteArray("02:00:00:00:00:4a"));
    QVERIFY(search.byPort.count(m_bench.port(1)) && search.byPort.count(m_bench.port(2)));
    // A second search finds them again.
    QCOMPARE(search.run(m_bench.lib, 1500), 3);
}

void TestCalvestAdapter::steersPtz_data()
{
    PtzRows();
    // Each row gives the command, the speed, the stop flag, whether the call succeeds and what the
    // simulator recorded. Down, left and zoom out record the speed with a minus sign. Command 12
    // is refused, and the simulator records nothing.
    QTest::newRow("up") << 0 << 5 << false << true << "0|1|0|5|0|0";
    QTest::newRow("down") << 1 << 5 << false << true << "0|1|0|-5|0|0";
    QTest::newRow("left") << 2 << 3 << false << true << "0|1|-3|0|0|0";
    QTest::newRow("right") << 3 << 3 << false << true << "0|1|3|0|0|0";
    QTest::newRow("zoom in") << 4 << 2 << false << true << "0|2|2|0|0|0";
    QTest::newRow("zoom out") << 5 << 2 << false << true << "0|2|-2|0|0|0";
    QTest::newRow("iris open") << 6 << 1 << false << true << "0|6|0|0|0|0";
    QTest::newRow("focus far") << 9 << 1 << false << true << "0|4|0|0|0|0";
    QTest::newRow("stop") << 0 << 5 << true << true << "0|38|0|0|0|1";
    QTest::newRow("not the vendor's") << 12 << 1 << false << false << "";
}

void TestCalvestAdapter::steersPtz()
{
    VG_PTZ_PARAM open = {};
    // Command 7 must come first: the rows below steer through the handle it opens.
    QVERIFY(m_bench.lib->SendPtzCtrl(m_bench.held, 0, 7, &open, nullptr, 0, 0)); // the PTZ handle is open
    uint8_t stopAfter = 0xff;
    SteerPtzRow(m_bench, 3, QStringLiteral("0|3|0|0|0|0"), [&](int command, int speed, VG_PTZ_PARAM *param) {
        param->nValue1 = speed;
        // Whatever the channel: the camera's one head.
        const bool done = m_bench.lib->SendPtzCtrl(m_bench.held, 2, command, param, nullptr, 0, 0);
        // This is read after the adapter's call, so the check below sees what the adapter left in
        // the caller's parameter block.
        stopAfter = param->bStop;
        return done;
    });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(stopAfter, uint8_t(0));
    // Steering through a login handle nobody holds is refused.
    QVERIFY(!m_bench.lib->SendPtzCtrl(4999, 0, 0, &open, nullptr, 0, 0));
}

void TestCalvestAdapter::reportsAlarmsForTheirOwnDevice()
{
    MessageLogs logs(m_bench.lib);
    AlarmLog &log = logs.alarms;
    // Another camera at the same address, logged in later, must not take the alarms.
    const int other = m_bench.login(2);
    QVERIFY(other > m_bench.held);
    QCOMPARE(m_bench.control("alarm device=cal-a kind=1 index=0 state=1"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(log.size(), 1, 60000);
    // The vendor does not report kind 2, so the log only grows with the kind 0 alarm that follows.
    QCOMPARE(m_bench.control("alarm device=cal-a kind=2 index=0 state=1"), 0); // not reported by the vendor
    QCOMPARE(m_bench.control("alarm device=cal-a kind=0 index=0 state=1"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(log.size(), 2, 60000);
    QCOMPARE(m_bench.control("alarm device=cal-a kind=1 index=0 state=0"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(log.size(), 3, 60000);
    m_bench.lib->Logout(other);
    // This holds the log's mutex, the one AlarmLog's messages are kept under, while the messages
    // are read.
    std::unique_lock<std::mutex> lock(log.mutex);
    // Each alarm carries 32 bytes, one per index. Index 0 raised gives a 1 followed by 31 zeros,
    // and the cleared motion alarm gives all zeros.
    const QByteArray on = QByteArray("\1", 1) + QByteArray(31, '\0');
    QCOMPARE(log.messages[0], std::make_pair(int(ALARM_TYPE_MOTION), on));
    QCOMPARE(log.messages[1], std::make_pair(int(ALARM_TYPE_INPUT), on));
    QCOMPARE(log.messages[2], std::make_pair(int(ALARM_TYPE_MOTION), QByteArray(32, '\0')));
    QCOMPARE(log.loginHandle.load(), m_bench.held);
}

void TestCalvestAdapter::reportsALostConnectionOfEachLogin()
{
    MessageLogs logs(m_bench.lib);
    DisconnectLog &lost = logs.lost;
    // The second round logs in again to a camera whose earlier login was lost. That new login must
    // be reported on its own, with its own handle.
    for (int round = 1; round <= 2; ++round) {
        const int login = m_bench.login(2);
        QVERIFY(login > 0);
        QCOMPARE(m_bench.control("disconnect device=cal-b"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lost.calls.load(), round, 60000);
        QCOMPARE(lost.loginHandle.load(), login);
        m_bench.lib->Logout(login);
    }
    // The camera of the held login, at the same address, was never lost.
    QVERIFY(StreamRuns(m_bench.lib, m_bench.held, 0, 2));
    // Each round's loss was reported once, and the held login's was never reported.
    QCOMPARE(lost.calls.load(), 2);
}

void TestCalvestAdapter::aLogoutForgetsItsLogin()
{
    MessageLogs logs(m_bench.lib);
    AlarmLog &log = logs.alarms;
    DisconnectLog &lost = logs.lost;
    // Two logins of one camera; the newer one goes.
    const int first = m_bench.login(2);
    const int second = m_bench.login(2);
    // Handles grow, so second names the newer login.
    QVERIFY(first > 0 && second > first);
    m_bench.lib->Logout(second);
    QCOMPARE(m_bench.control("alarm device=cal-b kind=1 index=0 state=1"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(log.size(), 1, 60000);
    // After the newer login is gone, the alarm goes to the older one still open, not to the handle
    // just logged out.
    QCOMPARE(log.loginHandle.load(), first);
    QCOMPARE(m_bench.control("disconnect device=cal-b"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(lost.calls.load(), 1, 60000);
    QCOMPARE(lost.loginHandle.load(), first);
    m_bench.lib->Logout(first);
}

void TestCalvestAdapter::aLogoutEndsItsStreams()
{
    const int login = m_bench.login(0);
    QVERIFY(login > 0);
    Sink sink;
    int error = -1;
    const int stream = m_bench.lib->StartRealPlay(login, 0, 2, 0, &Sink::OnData, &sink, &error);
    QVERIFY(stream > 0);
    QVERIFY(QTest::qWaitFor([&] { return sink.blockCount >= 4; }, 60000));
    m_bench.lib->Logout(login);
    sink.stopped = true;
    // The stream went with its login: there is nothing left to stop.
    QCOMPARE(m_bench.lib->StopRealPlay(stream, login, 0), 0);
    QTest::qWait(200);
    QCOMPARE(sink.afterStop.load(), 0);
}

void TestCalvestAdapter::recordSearchIsRefusedAtOnce()
{
    RecordQueryInfo query = {};
    query.nLoginHandle = m_bench.held;
    query.tEnd = quvo_time_t(time(nullptr));
    query.tStart = query.tEnd - 86400;
    query.nPageSize = 10;
    SearchAnswer answer;
    // No search runs, so no answer would come: the program is told so at once.
    QCOMPARE(m_bench.lib->QueryRecrodFile(&query, &SearchAnswer::OnAnswer, &answer), -1);
    QTest::qWait(200);
    // This waits 200 ms to show the answer callback is not called late either.
    QCOMPARE(answer.calls.load(), 0);
}

void TestCalvestAdapter::unsupportedExportsRefuse()
{
    const int login = m_bench.held;
    char buffer[64] = {};
    // Configuration command 41 is refused, and buffer stays as it was handed in.
    QVERIFY(!m_bench.lib->GetDevConfig(login, 41, 0, 0, buffer, sizeof buffer, 0, 0));
    CheckUnsupportedExportsRefuse(m_bench.lib, login);
}

QTEST_GUILESS_MAIN(TestCalvestAdapter)
#include "TestCalvestAdapter.moc"
