// The Tamsel adapter as the program loads it (the tree's "SDKInfo.xml"), against the simulator's
// RTSP cameras and against an RTSP server of Debian's serving a file made by ffmpeg.
#include "SDK/AdapterTestKit.h"
#include "SDK/common/QuvoSdk.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkManager.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace kit;

namespace {
const int kFac = 6; // Tamsel's entry in the runnable tree's "SDKInfo.xml"

// Ends a helper process of the test.
void Finish(QProcess *process)
{
    // Stops a helper process: a polite terminate first, then a kill if it has not ended within 10
    // seconds.
    if (process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(10000)) {
        process->kill();
        process->waitForFinished(10000);
    }
}
} // namespace

class TestTamselAdapter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void aLoginPreparesASessionOnly();
    void startFailures_data();
    void startFailures();
    void liveVideoDecodesAtTheStreamsSize_data();
    void liveVideoDecodesAtTheStreamsSize();
    void anyOtherStreamTypeIsTheSubStream();
    void aStreamStopsFromInsideItsOwnCallback();
    void aFrameBeingDeliveredHoldsUpNoOtherCall();
    void stopsOnlyItsOwnStreams();
    void reportsALostConnection();
    void searchesTheNetwork();
    void unsupportedExportsRefuse();
    void playsAStreamOfAnotherRtspServer();

private:
    // Holds the loaded adapter library, the simulated devices and their ports for all tests in
    // this class; initTestCase starts it and cleanupTestCase stops it.
    AdapterBench m_bench;
};

void TestTamselAdapter::initTestCase()
{
    // The password is set before start, so the bench's default logins use the same credentials the
    // simulated Tamsel cameras expect.
    m_bench.password = "s3cret";
    // Three simulated devices. Device 0 has a 704x576 main stream and a 352x288 H.265 sub stream.
    // Device 1 is the one taken offline in the lost-connection test. The third is of another
    // family and must not turn up in a Tamsel search.
    QVERIFY(m_bench.start(
        {
            "name=\"tam-a\" family=\"Tamsel\" user=\"admin\" password=\"s3cret\" mac=\"02:00:00:00:00:3a\" "
            "width=\"704\" height=\"576\" subWidth=\"352\" subHeight=\"288\" subCodec=\"h265\"",
            "name=\"tam-lost\" family=\"Tamsel\" user=\"admin\" password=\"s3cret\" mac=\"02:00:00:00:00:3b\"",
            "name=\"dor\" family=\"Dorvane\" mac=\"02:00:00:00:00:3c\"",
        },
        kFac));
}

void TestTamselAdapter::cleanupTestCase()
{
    m_bench.stop();
}

void TestTamselAdapter::aLoginPreparesASessionOnly()
{
    LoginResultBlock info = {};
    // The fields are preset so the test can see which ones login writes: the channel count becomes
    // 1, the alarm-in count is left at 3, and the device type becomes 2.
    info.nChannelCount = 9;
    info.nAlarmInCount = 3;
    const int login = m_bench.login(0, "s3cret", &info);
    QVERIFY(login > 0);
    QCOMPARE(info.nChannelCount, 1);
    QCOMPARE(info.nAlarmInCount, 3); // not the stream service's to say
    QCOMPARE(info.nDevType, 2);
    // No contact is made: a login where nobody answers gives a session too.
    const int nobody = m_bench.login(0, "s3cret", nullptr, ClosedPort());
    // A second login to the same device must get a new handle, distinct from the first.
    QVERIFY(nobody > 0 && nobody != login);
    m_bench.lib->Logout(nobody);
    m_bench.lib->Logout(login);
    m_bench.lib->Logout(0);
}

void TestTamselAdapter::startFailures_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("closedPort");
    QTest::addColumn<int>("error");
    // Both rows expect the same error because a login makes no contact. The wrong password and the
    // closed port are only found out when StartRealPlay tries to open the stream.
    QTest::newRow("wrong password") << QByteArray("wrong") << false << -10009;
    QTest::newRow("nobody answers") << QByteArray("s3cret") << true << -10009;
}

void TestTamselAdapter::startFailures()
{
    QFETCH(QByteArray, password);
    QFETCH(bool, closedPort);
    QFETCH(int, error);
    const int login = m_bench.login(0, password.constData(), nullptr, closedPort ? ClosedPort() : 0);
    QVERIFY(login > 0);
    Sink sink;
    int got = -1;
    QCOMPARE(m_bench.lib->StartRealPlay(login, 0, 1, 0, &Sink::OnData, &sink, &got), 0);
    QCOMPARE(got, error);
    // A failed start must deliver no block to the sink.
    QCOMPARE(sink.blockCount.load(), 0);
    m_bench.lib->Logout(login);
    // A session this adapter never made has no stream either.
    got = -1;
    // After Logout the handle belongs to no session, so the start fails with the same -10009.
    QCOMPARE(m_bench.lib->StartRealPlay(login, 0, 1, 0, &Sink::OnData, &sink, &got), 0);
    QCOMPARE(got, -10009);
}

void TestTamselAdapter::liveVideoDecodesAtTheStreamsSize_data()
{
    // LiveStreamRows supplies the streamType, width and height columns fetched below.
    LiveStreamRows(); // main H.264, sub H.265
}

void TestTamselAdapter::liveVideoDecodesAtTheStreamsSize()
{
    QFETCH(int, streamType);
    QFETCH(int, width);
    QFETCH(int, height);
    const int login = m_bench.login(0);
    QVERIFY(login > 0);
    LiveRun run;
    // CheckLiveRunWithKeyHeader compares the decoded frame size with the row's stream size.
    QVERIFY(DecodeLive(m_bench.lib, m_bench.play, 3, login, 0, streamType, &run));
    CheckLiveRunWithKeyHeader(run, width, height);
    m_bench.lib->Logout(login);
}

void TestTamselAdapter::anyOtherStreamTypeIsTheSubStream()
{
    const int login = m_bench.login(0);
    LiveRun run;
    // Stream type 0 is neither main nor sub, and the adapter serves the 352x288 sub stream for it.
    QVERIFY(DecodeLive(m_bench.lib, m_bench.play, 4, login, 0, 0, &run));
    QCOMPARE(run.width, 352);
    QCOMPARE(run.height, 288);
    m_bench.lib->Logout(login);
}

void TestTamselAdapter::aStreamStopsFromInsideItsOwnCallback()
{
    const int login = m_bench.login(0);
    // The helper stops the stream from inside its own data callback, and 0 is its success value.
    QCOMPARE(StopFromInsideTheCallback(m_bench.lib, login), 0);
    m_bench.lib->Logout(login);
}

void TestTamselAdapter::aFrameBeingDeliveredHoldsUpNoOtherCall()
{
    const int login = m_bench.login(0);
    Sink sink;
    std::atomic<bool> asked{false};
    std::atomic<int> other{-1};
    // While the program still holds the first block, another thread logs in, stops and logs out.
    sink.onBlock = [&](int) {
        if (asked.exchange(true))
            return;
        std::thread([&] {
            const int second = m_bench.login(0);
            // 1 << 30 is no stream handle, so -1 is expected. The second login's handle is then
            // recorded only when the stop answered that way.
            const int stopped = m_bench.lib->StopRealPlay(1 << 30, second, 0);
            m_bench.lib->Logout(second);
            other = stopped == -1 ? second : 0;
        }).join();
    };
    int error = -1;
    const int stream = m_bench.lib->StartRealPlay(login, 0, 2, 0, &Sink::OnData, &sink, &error);
    QVERIFY(stream > 0);
    QVERIFY(QTest::qWaitFor([&] { return other >= 0; }, 60000));
    QVERIFY(other > 0 && other != login);
    QCOMPARE(m_bench.lib->StopRealPlay(stream, login, 0), 1);
    m_bench.lib->Logout(login);
}

void TestTamselAdapter::stopsOnlyItsOwnStreams()
{
    const int login = m_bench.login(0);
    Sink sink;
    int error = -1;
    const int stream = m_bench.lib->StartRealPlay(login, 0, 2, 0, &Sink::OnData, &sink, &error);
    QVERIFY(stream > 0);
    // A handle that is not one of this login's streams, and handle 0, must both be refused with
    // -1.
    QCOMPARE(m_bench.lib->StopRealPlay(stream + 1000, login, 0), -1);
    QCOMPARE(m_bench.lib->StopRealPlay(0, login, 0), -1);
    QVERIFY(QTest::qWaitFor([&] { return sink.blockCount >= 4; }, 60000));
    // A logout stops the stream it still has.
    m_bench.lib->Logout(login);
    // From here on the sink counts any late block as afterStop, and the 200 ms wait gives such
    // blocks time to show up.
    sink.stopped = true;
    QTest::qWait(200);
    QCOMPARE(sink.afterStop.load(), 0);
    // Logout already stopped the stream, so stopping it again fails.
    QCOMPARE(m_bench.lib->StopRealPlay(stream, login, 0), -1);
}

void TestTamselAdapter::reportsALostConnection()
{
    MessageLogs logs(m_bench.lib);
    DisconnectLog &lost = logs.lost;
    // Device 1 is used so that taking it offline leaves device 0 for the other tests.
    const int login = m_bench.login(1);
    Sink sink;
    int error = -1;
    const int stream = m_bench.lib->StartRealPlay(login, 0, 1, 0, &Sink::OnData, &sink, &error);
    QVERIFY(stream > 0);
    QVERIFY(QTest::qWaitFor([&] { return sink.blockCount >= 4; }, 60000));
    QCOMPARE(m_bench.control("offline device=tam-lost"), 0);
    QVERIFY(QTest::qWaitFor([&] { return lost.calls > 0; }, 60000));
    // Exactly one disconnect notice is expected, carrying this test's login handle.
    QCOMPARE(lost.calls.load(), 1);
    QCOMPARE(lost.loginHandle.load(), login);
    // The stream handle still stops normally after the connection is lost.
    QCOMPARE(m_bench.lib->StopRealPlay(stream, login, 0), 1);
    m_bench.lib->Logout(login);
    // The device is put back online, since the bench is shared with later tests.
    QCOMPARE(m_bench.control("online device=tam-lost"), 0);
}

void TestTamselAdapter::searchesTheNetwork()
{
    LanSearch search;
    // Three devices are simulated, but the Dorvane one is left out, so two are found.
    QCOMPARE(search.run(m_bench.lib, 1500), 2); // the Dorvane device is not a Tamsel camera
    QCOMPARE(search.at(m_bench.port(0)), QStringLiteral("127.0.0.1|admin|qirnu|2|%1").arg(kFac));
    QCOMPARE(QByteArray(search.byPort.at(m_bench.port(0))->szMac), QByteArray("02:00:00:00:00:3a"));
    QVERIFY(search.byPort.count(m_bench.port(1)));
}

void TestTamselAdapter::unsupportedExportsRefuse()
{
    const int login = m_bench.login(0);
    const auto logout = qScopeGuard([&] { m_bench.lib->Logout(login); });
    char buffer[64] = {};
    VG_PTZ_PARAM ptz = {};
    QVERIFY(!m_bench.lib->SendPtzCtrl(login, 0, 1, &ptz, nullptr, 0, 0));
    QVERIFY(!m_bench.lib->GetDevConfig(login, 1, 0, 0, buffer, sizeof buffer, 0, 0));
    CheckUnsupportedExportsRefuse(m_bench.lib, login);
}

void TestTamselAdapter::playsAStreamOfAnotherRtspServer()
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("rtsp-server-perl"));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    // Both tools are found on PATH; the test fails instead of skipping when they are missing.
    QVERIFY2(!server.isEmpty() && !ffmpeg.isEmpty(), "rtsp-server-perl and ffmpeg come from scripts/install-deps.sh");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("clip.mp4"));
    // Makes a 4-second 320x240 H.264 test clip with a key frame every 25 frames and no B-frames.
    QCOMPARE(QProcess::execute(ffmpeg,
                               {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t",
                                "4", "-c:v", "libx264", "-g", "25", "-bf", "0", "-pix_fmt", "yuv420p", file}),
             0);
    // ClosedPort gives ports with no listener, which here serve as free ports for the relay.
    const int clientPort = ClosedPort();
    const int sourcePort = ClosedPort();
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // Binding port 0 lets the system choose a free UDP port, and clearing the low bit makes it
    // even (for example 40001 becomes 40000) as the RTP start port.
    const int rtpBase = probe.localPort() & ~1;
    probe.close();
    QProcess relay;
    relay.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    relay.start(server,
                {"--clientport", QString::number(clientPort), "--serverport", QString::number(sourcePort),
                 "--client_listen_address", "127.0.0.1", "--source_listen_address", "127.0.0.1", "--rtp_start_port",
                 QString::number(rtpBase)});
    QVERIFY(relay.waitForStarted(10000));
    const auto endRelay = qScopeGuard([&] { Finish(&relay); });
    // The relay is ready once its source port accepts a TCP connection, and only then can the
    // pusher announce the stream.
    QVERIFY(QTest::qWaitFor(
        [&] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(sourcePort));
            return s.waitForConnected(500);
        },
        30000));
    // The file is announced to the relay and sent in real time, round and round.
    QProcess pusher;
    pusher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pusher.start(ffmpeg,
                 {"-loglevel", "error", "-re", "-stream_loop", "-1", "-i", file, "-c", "copy", "-f", "rtsp",
                  QStringLiteral("rtsp://127.0.0.1:%1/stream.sdp1").arg(sourcePort)});
    QVERIFY(pusher.waitForStarted(10000));
    // The scope guards run in reverse order, so the pusher ends before the relay.
    const auto endPusher = qScopeGuard([&] { Finish(&pusher); });

    LoginResultBlock info = {};
    int error = 0;
    // The relay's client port takes the place of a camera, with empty credentials.
    const int login = m_bench.lib->LoginDevice("127.0.0.1", clientPort, "", "", &info, &error, 0);
    QVERIFY(login > 0);
    LiveRun run;
    // The relay has the stream once the pusher's announcement reached it.
    QVERIFY(QTest::qWaitFor([&] { return DecodeLive(m_bench.lib, m_bench.play, 5, login, 0, 1, &run); }, 60000));
    // The decoded size must match the clip's 320x240, and no block may arrive after the stop.
    QCOMPARE(run.width, 320);
    QCOMPARE(run.height, 240);
    QCOMPARE(run.afterStop, 0);
    m_bench.lib->Logout(login);
}

QTEST_MAIN(TestTamselAdapter)
#include "TestTamselAdapter.moc"
