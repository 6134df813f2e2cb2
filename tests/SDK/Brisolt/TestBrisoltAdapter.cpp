// The Brisolt adapter as the program loads it (the tree's "SDKInfo.xml"), on JCSDK against the
// simulator's Brisolt devices.
#include "SDK/AdapterTestKit.h"

#include <QtTest>
#include <atomic>
#include <thread>

using namespace kit;

namespace {
// The search result string in searchesTheNetwork ends in this number, so a search row names the
// entry the program loaded the adapter from.
const int kFac = 8; // Brisolt's entry in the runnable tree's "SDKInfo.xml"
// These are positions in the device list that initTestCase gives m_bench.start, and in kNames.
// m_bench.login and m_bench.port take them, so all three must stay in the same order.
enum { RECORDER, CAMERA, LOST, LOCKED, SILENT };
// These are the simulator's names for the same positions. Sessions uses them to count the
// connections a device still holds open.
const char *const kNames[] = {"bri-dvr", "bri-ipc", "bri-lost", "bri-locked", "bri-silent"};
} // namespace

// Every slot shares one bench and one simulator started in initTestCase. A test that leaves a
// session open would change the counts that later tests wait for, so the tests log out what they
// logged in and wait for the count to drop.
class TestBrisoltAdapter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void loginRefusals_data();
    void loginRefusals();
    void aLoginTellsTheChannelCountItKnows();
    void liveVideoDecodesAtTheChannelsSize_data();
    void liveVideoDecodesAtTheChannelsSize();
    void channelZeroKeepsTheLoginAndItsStreamHandle();
    void aStreamStopsFromInsideItsOwnCallback();
    void aChannelsConnectionClosesFromInsideItsOwnCallback();
    void liveStartRefusals_data();
    void liveStartRefusals();
    void reportsALostConnection();
    void aLoginWaitsForItsOwnAnswerOnly();
    void searchesTheNetwork();
    void refusesWhatItCannotDo();

private:
    int Sessions(const char *device);

    AdapterBench m_bench;
};

void TestBrisoltAdapter::initTestCase()
{
    // The device list follows the enum: the recorder has four channels and the camera has its own
    // size. bri-lost is the device reportsALostConnection cuts, bri-locked refuses logins, and
    // bri-silent is unreachable. The Dorvane device is of another family, so the search can show
    // it is left out.
    QVERIFY(m_bench.start(
        {
            // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a device's attributes run over two lines
            "name=\"bri-dvr\" family=\"Brisolt\" kind=\"DVR\" channels=\"4\" password=\"secret\" mac=\"02:00:00:00:00:51\" "
            "serial=\"BR-0001\"",
            "name=\"bri-ipc\" family=\"Brisolt\" kind=\"IPC\" password=\"secret\" width=\"640\" height=\"360\" "
            "serial=\"BR-0002\"",
            "name=\"bri-lost\" family=\"Brisolt\" kind=\"IPC\" password=\"secret\" serial=\"BR-0003\"",
            "name=\"bri-locked\" family=\"Brisolt\" password=\"secret\" locked=\"1\" serial=\"BR-0004\"",
            "name=\"bri-silent\" family=\"Brisolt\" password=\"secret\" state=\"unreachable\" serial=\"BR-0005\"",
            "name=\"dor\" family=\"Dorvane\" password=\"secret\"",
        },
        kFac));
}

void TestBrisoltAdapter::cleanupTestCase()
{
    m_bench.stop();
}

// The simulator's sessions with one device.
int TestBrisoltAdapter::Sessions(const char *device)
{
    // The simulator counts these itself, so a count shows whether a connection really closed on
    // the device side, whatever the adapter believes.
    return m_bench.sim.sessions(QLatin1String(device));
}

void TestBrisoltAdapter::loginRefusals_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("closedPort");
    // The device index is what Sessions watches afterwards, so the closed-port row still names the
    // recorder even though its login goes elsewhere.
    QTest::newRow("wrong password") << int(RECORDER) << QByteArray("wrong") << false;
    QTest::newRow("account locked") << int(LOCKED) << QByteArray("secret") << false;
    QTest::newRow("nobody listens") << int(RECORDER) << QByteArray("secret") << true;
    QTest::newRow("the device never answers") << int(SILENT) << QByteArray("secret") << false;
}

void TestBrisoltAdapter::loginRefusals()
{
    QFETCH(int, device);
    QFETCH(QByteArray, password);
    QFETCH(bool, closedPort);
    // Every cause of refusal ends the same way, as a login handle of 0.
    QCOMPARE(m_bench.login(device, password.constData(), nullptr, closedPort ? ClosedPort() : 0), 0);
    // The refused connection is not left open on the device.
    QVERIFY(QTest::qWaitFor([&] { return Sessions(kNames[device]) == 0; }, 30000));
}

void TestBrisoltAdapter::aLoginTellsTheChannelCountItKnows()
{
    // Before any search: a camera has one channel; of a recorder the program's count is kept.
    LoginResultBlock info = {};
    // None of these devices has 9 channels. The camera's answer of 1 shows the adapter wrote the
    // field, and the recorder's 9 shows it left the field alone because no search had told it the
    // recorder's four.
    info.nChannelCount = 9;
    const int camera = m_bench.login(CAMERA, nullptr, &info);
    QVERIFY(camera > 0);
    QCOMPARE(info.nChannelCount, 1);
    info.nChannelCount = 9;
    const int recorder = m_bench.login(RECORDER, nullptr, &info);
    // Two live logins must get distinct handles, or a logout of one would end the other.
    QVERIFY(recorder > 0 && recorder != camera);
    QCOMPARE(info.nChannelCount, 9);
    m_bench.lib->Logout(camera);
    m_bench.lib->Logout(recorder);
    m_bench.lib->Logout(recorder); // twice: nothing happens
}

void TestBrisoltAdapter::liveVideoDecodesAtTheChannelsSize_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("camera") << int(CAMERA) << 0 << 640 << 360;
    QTest::newRow("recorder, the login's own channel") << int(RECORDER) << 0 << 704 << 576;
    // Channel 3 is the last of bri-dvr's four. Channels other than 0 open a connection of their
    // own, as aChannelsConnectionClosesFromInsideItsOwnCallback shows through the session count.
    QTest::newRow("recorder, a channel of its own connection") << int(RECORDER) << 3 << 704 << 576;
}

void TestBrisoltAdapter::liveVideoDecodesAtTheChannelsSize()
{
    QFETCH(int, device);
    QFETCH(int, channel);
    QFETCH(int, width);
    QFETCH(int, height);
    const int login = m_bench.login(device);
    QVERIFY(login > 0);
    // The guard logs out even when a QVERIFY or QCOMPARE below returns early, so a failing row
    // leaves no session behind for the next one.
    const auto logout = qScopeGuard([&] { m_bench.lib->Logout(login); });
    LiveRun run;
    QVERIFY(DecodeLive(m_bench.lib, m_bench.play, 3, login, channel, STREAM_MAIN, &run));
    CheckLiveRunWithKeyHeader(run, width, height);
    // The check may fail because no block came at all, so this return keeps blocks[0] from being
    // read.
    if (QTest::currentTestFailed())
        return;
    // TestBrisoltStream checks the same header byte, 5, against the rate the stream was given.
    QCOMPARE(int(uint8_t(run.blocks[0][5])), 25); // the rate
}

void TestBrisoltAdapter::channelZeroKeepsTheLoginAndItsStreamHandle()
{
    const int login = m_bench.login(CAMERA);
    QVERIFY(login > 0);
    // This waits until the device holds the login's connection, so the count of 1 after the stop
    // proves the stop left that connection alone.
    QVERIFY(QTest::qWaitFor([&] { return Sessions("bri-ipc") == 1; }, 30000));
    Sink first, second;
    int error = 0;
    const int stream = m_bench.lib->StartRealPlay(login, 0, STREAM_MAIN, 0, &Sink::OnData, &first, &error);
    QVERIFY(stream > 0);
    QVERIFY(QTest::qWaitFor([&] { return first.blockCount >= 4; }, 60000));
    // A successful stop answers 1; a stop that finds nothing answers 0, as liveStartRefusals
    // shows.
    QCOMPARE(m_bench.lib->StopRealPlay(stream, login, 0), 1);
    QCOMPARE(Sessions("bri-ipc"), 1);
    // Started again: the same handle, on the same connection; the first receiver hears nothing more.
    first.stopped = true;
    // The restart asks for the sub stream yet gets the old handle back: channel 0's handle belongs
    // to the login, not to one start.
    QCOMPARE(m_bench.lib->StartRealPlay(login, 0, STREAM_SUB, 0, &Sink::OnData, &second, &error), stream);
    QVERIFY(QTest::qWaitFor([&] { return second.blockCount >= 4; }, 60000));
    QCOMPARE(first.afterStop.load(), 0);
    QCOMPARE(Sessions("bri-ipc"), 1);
    m_bench.lib->Logout(login);
    QVERIFY(QTest::qWaitFor([&] { return Sessions("bri-ipc") == 0; }, 30000));
}

void TestBrisoltAdapter::aStreamStopsFromInsideItsOwnCallback()
{
    const int login = m_bench.login(RECORDER);
    // The kit helper answers 0 here for the recorder, just as the Calvest test expects for its
    // held login.
    QCOMPARE(StopFromInsideTheCallback(m_bench.lib, login), 0);
    m_bench.lib->Logout(login);
}

void TestBrisoltAdapter::aChannelsConnectionClosesFromInsideItsOwnCallback()
{
    const int login = m_bench.login(RECORDER);
    QVERIFY(login > 0);
    Sink sink;
    std::atomic<int> stopResult{-1};
    std::atomic<bool> asked{false};
    // over is stored last, after stopResult, so once the wait below sees it the test can read
    // stopResult and sink.
    std::atomic<bool> over{false}; // the stopping callback touches nothing of this test after it
    sink.onBlock = [&](int handle) {
        // Blocks that arrive before the stop takes hold also call back. The exchange lets only the
        // first of them stop, so StopRealPlay runs once.
        if (!asked.exchange(true)) {
            // This is called from inside the stream's own callback, on the thread delivering the
            // block, for channel 2's own connection.
            const int result = m_bench.lib->StopRealPlay(handle, login, 2);
            sink.stopped = true;
            stopResult = result;
            over = true;
        }
    };
    int error = 0;
    QVERIFY(m_bench.lib->StartRealPlay(login, 2, STREAM_MAIN, 0, &Sink::OnData, &sink, &error) > 0);
    QVERIFY(QTest::qWaitFor([&] { return over.load(); }, 60000));
    // 1 is the answer of a successful stop, the same one a stop from outside gives.
    QCOMPARE(stopResult.load(), 1);
    // The channel's own session goes; the login's stays.
    QVERIFY(QTest::qWaitFor([&] { return Sessions("bri-dvr") == 1; }, 30000));
    // This is read only after the device session count fell, so a block still on its way when the
    // channel closed would already show here.
    QCOMPARE(sink.afterStop.load(), 0);
    m_bench.lib->Logout(login);
    QVERIFY(QTest::qWaitFor([&] { return Sessions("bri-dvr") == 0; }, 30000));
}

void TestBrisoltAdapter::liveStartRefusals_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("loggedOut");
    QTest::addColumn<int>("error");
    // A channel the device lacks cannot be connected: a failure, not a handle.
    QTest::newRow("a channel the recorder lacks") << 4 << false << int(QUVO_ERR_11200);
    // got starts at -1, so a row expecting -1 passes whether the adapter leaves the error
    // untouched or writes -1. Only the missing-channel row shows that a code is written.
    QTest::newRow("a channel past 31") << 32 << false << -1;
    QTest::newRow("after the logout") << 0 << true << -1;
}

void TestBrisoltAdapter::liveStartRefusals()
{
    QFETCH(int, channel);
    QFETCH(bool, loggedOut);
    QFETCH(int, error);
    const int login = m_bench.login(RECORDER);
    QVERIFY(login > 0);
    if (loggedOut)
        m_bench.lib->Logout(login);
    Sink sink;
    int got = -1;
    // got is reset to -1 for each row by the initializer above, and 0 is the refusal instead of a
    // stream handle.
    QCOMPARE(m_bench.lib->StartRealPlay(login, channel, STREAM_MAIN, 0, &Sink::OnData, &sink, &got), 0);
    QCOMPARE(got, error);
    // Stream handle 0 never named a stream, so this stop answers 0.
    QCOMPARE(m_bench.lib->StopRealPlay(0, login, channel), 0);
    // The logged-out row logs out twice, which aLoginTellsTheChannelCountItKnows shows does
    // nothing.
    m_bench.lib->Logout(login);
    QVERIFY(QTest::qWaitFor([&] { return Sessions("bri-dvr") == 0; }, 30000));
    // Read after the device closed the session, so a refused start must never have delivered a
    // block.
    QCOMPARE(sink.blockCount.load(), 0);
}

void TestBrisoltAdapter::reportsALostConnection()
{
    MessageLogs logs(m_bench.lib);
    DisconnectLog &lost = logs.lost;
    // A second, healthy login is open, so the report below must pick the lost device's login, not
    // just the only one there is.
    const int other = m_bench.login(CAMERA);
    const int login = m_bench.login(LOST);
    QVERIFY(login > 0 && other > 0);
    Sink sink;
    int error = 0;
    const int stream = m_bench.lib->StartRealPlay(login, 0, STREAM_MAIN, 0, &Sink::OnData, &sink, &error);
    QVERIFY(stream > 0);
    QVERIFY(QTest::qWaitFor([&] { return sink.blockCount >= 4; }, 60000));
    QCOMPARE(m_bench.control("disconnect device=bri-lost"), 0);
    QVERIFY(QTest::qWaitFor([&] { return lost.calls > 0; }, 60000));
    // Exactly one report, though the stream and the login shared the lost device.
    QCOMPARE(lost.calls.load(), 1);
    QCOMPARE(lost.loginHandle.load(), login);
    // After the loss the stream is still known to the adapter and is stopped with the usual answer
    // of 1.
    QCOMPARE(m_bench.lib->StopRealPlay(stream, login, 0), 1);
    m_bench.lib->Logout(login);
    m_bench.lib->Logout(other);
}

void TestBrisoltAdapter::aLoginWaitsForItsOwnAnswerOnly()
{
    // A login to a device that never answers waits; meanwhile another device's connections open
    // and answer. Their answers are not the waiting login's.
    std::atomic<int> silent{-1};
    // login blocks until the silent device answers or gives up, so it runs on its own thread while
    // the test goes on.
    std::thread waiting([&] { silent = m_bench.login(SILENT); });
    // The guard joins on every way out of the test. A std::thread destroyed while still joinable
    // calls std::terminate, which a failing QVERIFY would otherwise cause.
    const auto join = qScopeGuard([&] { waiting.join(); });
    // The silent login's connection exists on the device before the recorder's login starts, so
    // the recorder's answers arrive while that login is truly waiting.
    QVERIFY(QTest::qWaitFor([&] { return Sessions("bri-silent") == 1; }, 30000));
    const int login = m_bench.login(RECORDER);
    QVERIFY(login > 0);
    Sink sink;
    int error = 0;
    const int stream = m_bench.lib->StartRealPlay(login, 1, STREAM_MAIN, 0, &Sink::OnData, &sink, &error);
    QVERIFY(stream > 0);
    // The recorder's login, and the channel connection opened for channel 1, both answered without
    // ending the silent login's wait.
    QCOMPARE(silent.load(), -1); // still waiting
    QVERIFY(QTest::qWaitFor([&] { return silent != -1; }, 30000));
    // The wait ends in a failed login, handle 0, not in a handle borrowed from the recorder's
    // answers.
    QCOMPARE(silent.load(), 0);
    QCOMPARE(m_bench.lib->StopRealPlay(stream, login, 1), 1);
    m_bench.lib->Logout(login);
}

void TestBrisoltAdapter::searchesTheNetwork()
{
    LanSearch search;
    // Five Brisolt devices are found, the locked and the unreachable ones among them.
    QCOMPARE(search.run(m_bench.lib, 1000), 5); // the Dorvane device is not of this family
    QCOMPARE(int(search.byPort.size()), 5);
    // The fourth field, 1, is the recorder's device type; the camera below reports 2.
    QCOMPARE(search.at(m_bench.port(RECORDER)), QStringLiteral("127.0.0.1|admin|qirnu|1|%1").arg(kFac));
    QCOMPARE(search.byPort.at(m_bench.port(CAMERA))->devcType, 2u);
    // A login now takes the recorder's channel count from what the search found.
    LoginResultBlock info = {};
    info.nChannelCount = 9;
    const int login = m_bench.login(RECORDER, nullptr, &info);
    QVERIFY(login > 0);
    // The search saw bri-dvr's four channels, and that now replaces the program's 9, which the
    // same login kept before any search.
    QCOMPARE(info.nChannelCount, 4);
    m_bench.lib->Logout(login);
}

void TestBrisoltAdapter::refusesWhatItCannotDo()
{
    const int login = m_bench.login(RECORDER);
    QVERIFY(login > 0);
    // Configuration: nothing is read into the buffer or written to the device, so nothing is reported done.
    QByteArray buffer(64, '\x5a');
    for (int command :
         {0, int(CFG_CHANNEL_NAME), int(CFG_TALK_PARAM), int(CFG_NET_CONFIGURE), int(CFG_DIGITAL_CHANNEL)}) {
        QVERIFY(!m_bench.lib->GetDevConfig(login, command, 0, 0, buffer.data(), 0, 0, 0));
        QCOMPARE(buffer, QByteArray(64, '\x5a'));
        QVERIFY(!m_bench.lib->SetDevConfig(login, command, 0, buffer.data(), buffer.size(), 0));
    }
    // A login handle nobody was given is refused too, even with a null buffer.
    QVERIFY(!m_bench.lib->GetDevConfig(login + 100, 0, 0, 0, nullptr, 0, 0, 0));
    VG_PTZ_PARAM ptz = {};
    // PTZ is refused for a device logged in with a valid parameter block.
    QVERIFY(!m_bench.lib->SendPtzCtrl(login, 0, PTZ_UP, &ptz, nullptr, 0, 0));
    // A record search that will never answer says so, as does everything else it cannot do.
    CheckUnsupportedExportsRefuse(m_bench.lib, login);
    m_bench.lib->Logout(login);
}

QTEST_MAIN(TestBrisoltAdapter)
#include "TestBrisoltAdapter.moc"
