// Opens of media that a device answers only after its client gave up waiting: the stream, playback,
// download or talk the device started anyway is closed by the client, so nothing runs at the device
// that no one holds; a late refusal is left as it is.
#include "SDK/common/LoopbackPeer.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/devsim/client/DevsimFields.h"
#include "platform/devsim/client/DevsimProtocol.h"
#include "platform/devsim/client/DevsimWire.h"

#include <QtTest>
#include <condition_variable>
#include <ctime>

using namespace devsim;

namespace {

const int kWait = 30000;

// A device that answers logins, closes and pings at once and holds its answer to a media open
// until the test gives it.
class HoldingPeer : public hostile::LoopbackPeer
{
public:
    ~HoldingPeer() override { stop(); }

    bool openHeld() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_heldFd >= 0;
    }
    // Answers the held open with `status`, naming `stream` when it is StOk.
    void answerHeld(int status, int32_t stream)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        DevsimFields out;
        if (status == StOk)
            out.add("stream", stream).add("codec", "h264").add("width", 352).add("height", 288).add("fps", 25);
        send(m_heldFd, uint16_t(m_heldType | kReplyBit), status, m_heldSeq, out.serialize());
        m_heldFd = -1;
    }
    // The (request type, stream) of every close asked for so far.
    QList<QPair<int, int>> closes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_closes;
    }

protected:
    void serve(int fd) override
    {
        for (;;) {
            char head[kHeaderSize];
            DevsimHeader h;
            if (!ReadAll(fd, head, sizeof head) || !decodeHeader(reinterpret_cast<uint8_t *>(head), &h))
                return;
            std::string request(h.length, '\0');
            if (h.length && !ReadAll(fd, &request[0], h.length))
                return;
            std::lock_guard<std::mutex> lock(m_mutex);
            DevsimFields out;
            switch (h.type) {
            case MsgStreamOpen:
            case MsgPlayFile:
            case MsgPlayTime:
            case MsgDownload:
            case MsgTalkOpen:
                m_heldFd = fd;
                m_heldType = h.type;
                m_heldSeq = h.seq;
                continue;
            case MsgStreamClose:
            case MsgPlayStop:
            case MsgTalkClose:
                m_closes << qMakePair(int(h.type), int(DevsimFields::parse(request).number("stream", -1)));
                break;
            case MsgLogin: out.add("session", 1).add("name", "slow").add("family", "Pelmark").add("channels", 1); break;
            default: out.add("time", int64_t(time(nullptr))); break;
            }
            send(fd, uint16_t(h.type | kReplyBit), StOk, h.seq, out.serialize());
        }
    }

private:
    // Under m_mutex: one frame at a time on the socket.
    static void send(int fd, uint16_t type, int status, uint32_t seq, const std::string &payload)
    {
        DevsimHeader h;
        h.type = type;
        h.status = int16_t(status);
        h.seq = seq;
        h.length = uint32_t(payload.size());
        uint8_t bytes[kHeaderSize];
        encodeHeader(bytes, h);
        WriteAll(fd, std::string(reinterpret_cast<const char *>(bytes), sizeof bytes) + payload);
    }

    mutable std::mutex m_mutex; // guards what follows and the writes
    int m_heldFd = -1;
    uint16_t m_heldType = 0;
    uint32_t m_heldSeq = 0;
    QList<QPair<int, int>> m_closes;
};

int Open(DevsimClient &client, int type)
{
    int32_t talk = 0;
    switch (type) {
    case MsgStreamOpen: return client.openStream(0, true, nullptr);
    case MsgPlayFile: return client.playFile("slow_ch01.h264", nullptr);
    case MsgPlayTime: return client.playTime(0, 1000, 2000, nullptr);
    case MsgDownload: return client.downloadFile("slow_ch01.h264", nullptr);
    default: return client.openTalk(nullptr, &talk);
    }
}

} // namespace

class TestLateOpenAnswers : public QObject
{
    Q_OBJECT

private slots:
    void mediaStartedAfterTheClientGaveUpIsClosed_data()
    {
        QTest::addColumn<int>("open");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("close"); // 0: none
        QTest::newRow("live stream") << int(MsgStreamOpen) << int(StOk) << int(MsgStreamClose);
        QTest::newRow("playback of a file") << int(MsgPlayFile) << int(StOk) << int(MsgPlayStop);
        QTest::newRow("playback by time") << int(MsgPlayTime) << int(StOk) << int(MsgPlayStop);
        QTest::newRow("download") << int(MsgDownload) << int(StOk) << int(MsgPlayStop);
        QTest::newRow("talk") << int(MsgTalkOpen) << int(StOk) << int(MsgTalkClose);
        QTest::newRow("live stream refused late") << int(MsgStreamOpen) << int(StBusy) << 0;
    }
    void mediaStartedAfterTheClientGaveUpIsClosed()
    {
        QFETCH(int, open);
        QFETCH(int, status);
        QFETCH(int, close);
        HoldingPeer peer;
        QVERIFY(peer.start());
        DevsimClient client;
        client.setTimeout(kWait);
        QCOMPARE(client.connect("127.0.0.1", peer.port()), int(StOk));
        QCOMPARE(client.login("admin", "admin"), int(StOk));

        // The device holds its answer until the client has given up.
        client.setTimeout(50);
        QCOMPARE(Open(client, open), int(StTimeout));
        QTRY_VERIFY_WITH_TIMEOUT(peer.openHeld(), kWait);
        client.setTimeout(kWait);
        const int32_t stream = 41;
        peer.answerHeld(status, stream);

        // The late answer is read before either ping's; a close it caused goes out before the second.
        QCOMPARE(client.ping(), int(StOk));
        QCOMPARE(client.ping(), int(StOk));
        const QList<QPair<int, int>> expected =
            close ? QList<QPair<int, int>>{qMakePair(close, int(stream))} : QList<QPair<int, int>>{};
        QCOMPARE(peer.closes(), expected);
    }
};

QTEST_GUILESS_MAIN(TestLateOpenAnswers)
#include "TestLateOpenAnswers.moc"
