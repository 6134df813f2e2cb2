// The RTSP streaming library against the simulator's RTSP cameras (gst-rtsp-server on loopback).
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/vendor/YNC_StreamSDK/CYncSession.h"
#include "platform/vendor/YNC_StreamSDK/YncStreamSdk.h"

#include <QtTest>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {

struct Frames
{
    std::atomic<int> count{0};
    std::atomic<int> keys{0};
    std::atomic<int> width{0};
    std::atomic<int> height{0};
    std::atomic<int> codec{0};
    std::atomic<int> annexB{0};
    std::atomic<int> lost{0};
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0};

    static void OnVideo(const YncVideoFrame *frame, void *user)
    {
        auto *self = static_cast<Frames *>(user);
        if (self->stopped)
            ++self->afterStop;
        self->width = frame->width;
        self->height = frame->height;
        self->codec = frame->codec;
        if (frame->keyFrame)
            ++self->keys;
        if (frame->length > 4 && frame->data[0] == 0 && frame->data[1] == 0)
            ++self->annexB;
        ++self->count;
    }
    static void OnConnection(int code, void *user)
    {
        if (code == YNC_MSG_CONNECTION_LOST)
            ++static_cast<Frames *>(user)->lost;
    }
};

} // namespace

class TestYncStreamSdk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void streamsEachPathOverEachTransport_data();
    void streamsEachPathOverEachTransport();
    void startFailures_data();
    void startFailures();
    void aStoppedServerIsALostConnection_data();
    void aStoppedServerIsALostConnection();
    void escapesUserAndPasswordInTheAddress();

private:
    int Session(int device, const char *password, const char *path, int transport, Frames *frames);

    DevsimTestProcess m_sim;
};

void TestYncStreamSdk::initTestCase()
{
    QVERIFY(m_sim.start({
        "name=\"cam\" family=\"Tamsel\" user=\"admin\" password=\"s3cret\" width=\"640\" height=\"360\" "
        "subWidth=\"320\" subHeight=\"176\" subCodec=\"h265\"",
        "name=\"cam-lost\" family=\"Tamsel\" user=\"admin\" password=\"s3cret\"",
    }));
    QCOMPARE(YNC_Init(0), 0);
}

void TestYncStreamSdk::cleanupTestCase()
{
    YNC_Cleanup();
    m_sim.stop();
}

int TestYncStreamSdk::Session(int device, const char *password, const char *path, int transport, Frames *frames)
{
    const int session = YNC_CreateSession();
    YncConnectInfo info = {};
    strcpy(info.address, "127.0.0.1");
    info.port = m_sim.ports.at(device);
    strcpy(info.user, "admin");
    strcpy(info.password, password);
    YNC_SetConnectInfo(session, info);
    YNC_SetTransport(session, transport);
    YNC_SetPath(session, path);
    YNC_SetCallback(session, YNC_CALLBACK_VIDEO, reinterpret_cast<void *>(&Frames::OnVideo), frames, 8);
    YNC_SetCallback(session, YNC_CALLBACK_CONNECTION, reinterpret_cast<void *>(&Frames::OnConnection), frames, 8);
    return session;
}

void TestYncStreamSdk::streamsEachPathOverEachTransport_data()
{
    QTest::addColumn<int>("transport");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("codec");
    QTest::newRow("main over TCP") << int(YNC_TRANSPORT_TCP) << QByteArray("stream.sdp1") << 640 << 360
                                   << int(YNC_CODEC_H264);
    QTest::newRow("sub over TCP") << int(YNC_TRANSPORT_TCP) << QByteArray("stream.sdp2") << 320 << 176
                                  << int(YNC_CODEC_H265);
    QTest::newRow("main over UDP") << int(YNC_TRANSPORT_UDP) << QByteArray("stream.sdp1") << 640 << 360
                                   << int(YNC_CODEC_H264);
    QTest::newRow("sub over UDP") << int(YNC_TRANSPORT_UDP) << QByteArray("/stream.sdp2") << 320 << 176
                                  << int(YNC_CODEC_H265);
}

void TestYncStreamSdk::streamsEachPathOverEachTransport()
{
    QFETCH(int, transport);
    QFETCH(QByteArray, path);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, codec);
    Frames frames;
    const int session = Session(0, "s3cret", path.constData(), transport, &frames);
    QCOMPARE(YNC_StartStream(session, 0), uint32_t(YNC_OK));
    QVERIFY(QTest::qWaitFor([&] { return frames.keys >= 2 && frames.count >= 30; }, 60000));
    QCOMPARE(YNC_StopStream(session), 0);
    frames.stopped = true;
    const int seen = frames.count;
    QTest::qWait(300);
    QCOMPARE(frames.afterStop.load(), 0);
    QCOMPARE(frames.count.load(), seen);
    QCOMPARE(frames.width.load(), width);
    QCOMPARE(frames.height.load(), height);
    QCOMPARE(frames.codec.load(), codec);
    QCOMPARE(frames.annexB.load(), seen);
    QCOMPARE(frames.lost.load(), 0);
    QCOMPARE(YNC_ReleaseSession(session), 0);
}

void TestYncStreamSdk::startFailures_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("closedPort");
    QTest::addColumn<uint>("result");
    QTest::newRow("wrong password") << QByteArray("wrong") << QByteArray("stream.sdp1") << false
                                    << uint(YNC_ERR_CONNECT);
    QTest::newRow("nobody listens") << QByteArray("s3cret") << QByteArray("stream.sdp1") << true
                                    << uint(YNC_ERR_CONNECT);
    QTest::newRow("no such stream") << QByteArray("s3cret") << QByteArray("stream.sdp9") << false
                                    << uint(YNC_ERR_STREAM);
}

void TestYncStreamSdk::startFailures()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, path);
    QFETCH(bool, closedPort);
    QFETCH(uint, result);
    Frames frames;
    const int session = Session(0, password.constData(), path.constData(), YNC_TRANSPORT_TCP, &frames);
    if (closedPort) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        YncConnectInfo info = {};
        strcpy(info.address, "127.0.0.1");
        info.port = probe.serverPort();
        probe.close();
        YNC_SetConnectInfo(session, info);
    }
    QCOMPARE(uint(YNC_StartStream(session, 0)), result);
    QCOMPARE(frames.count.load(), 0);
    QCOMPARE(YNC_ReleaseSession(session), 0);
    QCOMPARE(YNC_StartStream(session, 0), uint32_t(YNC_ERR_PARAM)); // released
}

void TestYncStreamSdk::aStoppedServerIsALostConnection_data()
{
    QTest::addColumn<int>("transport");
    QTest::newRow("TCP") << int(YNC_TRANSPORT_TCP);
    QTest::newRow("UDP") << int(YNC_TRANSPORT_UDP);
}

void TestYncStreamSdk::aStoppedServerIsALostConnection()
{
    QFETCH(int, transport);
    Frames frames;
    const int session = Session(1, "s3cret", "stream.sdp1", transport, &frames);
    QCOMPARE(YNC_StartStream(session, 0), uint32_t(YNC_OK));
    QVERIFY(QTest::qWaitFor([&] { return frames.count >= 5; }, 60000));
    QCOMPARE(devsim::DevsimClient::controlOnce("offline device=cam-lost", nullptr, m_sim.servicePort), 0);
    QVERIFY(QTest::qWaitFor([&] { return frames.lost > 0; }, 60000));
    QCOMPARE(frames.lost.load(), 1);
    QCOMPARE(YNC_StopStream(session), 0);
    QCOMPARE(YNC_ReleaseSession(session), 0);
    QCOMPARE(devsim::DevsimClient::controlOnce("online device=cam-lost", nullptr, m_sim.servicePort), 0);
}

void TestYncStreamSdk::escapesUserAndPasswordInTheAddress()
{
    QCOMPARE(CYncSession::Url("127.0.0.1", 8554, "ad min", "p@ss:w/rd", "stream.sdp1"),
             std::string("rtsp://ad%20min:p%40ss%3Aw%2Frd@127.0.0.1:8554/stream.sdp1"));
    QCOMPARE(CYncSession::Url("127.0.0.1", 554, "", "", "/stream.sdp2"),
             std::string("rtsp://127.0.0.1:554/stream.sdp2"));
}

QTEST_GUILESS_MAIN(TestYncStreamSdk)
#include "TestYncStreamSdk.moc"
