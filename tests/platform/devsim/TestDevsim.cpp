/*
 * Runs one devsim process for the whole case through DevsimTestProcess, with twelve device entries
 * in the order of the enum, and drives it with DevsimClient. It checks login outcomes, live
 * streams decoded with FFmpeg, record search and playback, faults injected through the service
 * port's control commands, stream statistics, LAN search and DDNS, and the command line. Frames
 * and events arrive on the client's reader thread into a Sink guarded by its mutex, and tests read
 * it under that lock. Commands that change a device's state are undone by scope guards, so later
 * cases see the catalogue's settings. Two cases start a simulator of their own in order to stop
 * it.
 */
#include "platform/devsim/DecodeUnits.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/devsim/client/DevsimFamilyProtocol.h"
#include "platform/devsim/client/DevsimPtzProtocol.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

using namespace devsim;

namespace {

// Shared by most devices; logIn's admin/secret must match it.
const char *kPel = "family=\"Pelmark\" user=\"admin\" password=\"secret\"";

// Collects frames and events from the client's reader thread.
struct Sink
{
    // Guards every field below: the callbacks lock it on the reader thread, and tests lock it
    // before reading frames, events or data.
    std::mutex mutex;
    // Copies keep their metadata but have data set to null, so no kept frame points into the
    // client's buffer; bytes are copied into firstData or, with keepData, into data.
    std::vector<DevsimFrame> frames; // data not kept
    QByteArray firstData;
    qint64 bytes = 0;
    std::vector<DevsimEvent> events;
    bool keepData = false;
    std::vector<QByteArray> data; // with keepData

    DevsimClient::FrameCallback frameCb()
    {
        return [this](const DevsimFrame &f) {
            std::lock_guard<std::mutex> lock(mutex);
            if (frames.empty())
                firstData = QByteArray(reinterpret_cast<const char *>(f.data), int(f.size));
            if (keepData)
                data.emplace_back(reinterpret_cast<const char *>(f.data), int(f.size));
            frames.push_back(f);
            frames.back().data = nullptr;
            // Total payload bytes, compared with a recording's size after a download.
            bytes += qint64(f.size);
        };
    }
    DevsimClient::EventCallback eventCb()
    {
        return [this](const DevsimEvent &e) {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(e);
        };
    }
    int frameCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(frames.size());
    }
    int eventCount(DevsimEvent::Type t)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(std::count_if(events.begin(), events.end(), [t](const DevsimEvent &e) { return e.type == t; }));
    }
};

// After a ping answered, every frame sent before the request that stopped the stream
// has been delivered; then several more frame periods bring nothing.
bool staysQuiet(DevsimClient &c, Sink &sink, int *count)
{
    // The count is read only after the first answer, so frames sent before it are included. Ten
    // more round trips and a 200 ms wait then give any late frame time to show.
    if (c.ping() != StOk)
        return false;
    *count = sink.frameCount();
    for (int i = 0; i < 10; ++i)
        if (c.ping() != StOk)
            return false;
    QTest::qWait(200);
    return sink.frameCount() == *count;
}

// Decodes one key frame; returns its size or an invalid size.
QSize decodeKeyFrame(const QByteArray &data, bool h265)
{
    const AVCodec *dec = avcodec_find_decoder(h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    if (!dec)
        return {};
    AVCodecContext *ctx = avcodec_alloc_context3(dec);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    QSize size;
    // The packet gets its own copy of the bytes.
    if (avcodec_open2(ctx, dec, nullptr) == 0 && av_new_packet(pkt, data.size()) == 0) {
        memcpy(pkt->data, data.constData(), size_t(data.size()));
        if (avcodec_send_packet(ctx, pkt) == 0) {
            // A null packet drains the decoder, which can hold a frame back until flushed; only
            // the first frame received gives the size.
            avcodec_send_packet(ctx, nullptr);
            if (avcodec_receive_frame(ctx, frame) == 0)
                size = QSize(frame->width, frame->height);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return size;
}

// Share of the 16x16 blocks of a picture for which sum(x, y) over the block's pixels exceeds
// limit times the pixels summed.
template <class Fn>
double blockShare(QSize size, int limit, Fn sum)
{
    // Only whole 16x16 blocks count, so a partial strip at the right or bottom is skipped: 320x240
    // gives 20x15 = 300 blocks. The limit is per pixel, so limit 2 means a block total above 512.
    int blocks = 0, over = 0;
    for (int by = 0; by + 16 <= size.height(); by += 16)
        for (int bx = 0; bx + 16 <= size.width(); bx += 16) {
            int total = 0;
            for (int y = by; y < by + 16; ++y)
                for (int x = bx; x < bx + 16; ++x)
                    total += sum(x, y);
            ++blocks;
            over += total > limit * 256;
        }
    // A picture smaller than one block gives 0, not a division by zero.
    return blocks ? double(over) / blocks : 0;
}

// Blocks with fine detail: neighbours differ by more than 2 on average.
double detailed(const QByteArray &y, QSize size)
{
    const int w = size.width();
    return blockShare(size, 2, [&](int x, int row) {
        // The last column has no right neighbour and adds 0.
        return x + 1 < w ? qAbs(int(uchar(y[row * w + x + 1])) - int(uchar(y[row * w + x]))) : 0;
    });
}

// Blocks that change between two pictures by more than 2 on average.
double moving(const QByteArray &a, const QByteArray &b, QSize size)
{
    const int w = size.width();
    return blockShare(size, 2, [&](int x, int y) { return qAbs(int(uchar(a[y * w + x])) - int(uchar(b[y * w + x]))); });
}

// devsim run as a command line; what it printed on each stream.
struct Run
{
    // Stays -1 when devsim hung or did not exit normally.
    int exitCode = -1;
    QString out, err;
};

Run RunDevsim(const QStringList &arguments, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVEL_TREE "/bin/devsim"), arguments);
    Run r;
    // A hung run is killed and reported with exit code -1 and no output.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(30000);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A loopback port that nothing listens on (as long as nobody takes it meanwhile).
int FreePort()
{
    QTcpServer server;
    // The server closes on return, freeing the port for devsim's --service to find nobody there; 0
    // when listen fails.
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

} // namespace

class TestDevsim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void login_data();
    void login();
    void refusedAndUnreachable();
    void liveKeyFrame_data();
    void liveKeyFrame();
    void recordSearch();
    void playAndDownload();
    void recordingsFollowTheDeviceClock();
    void injectedDisconnect();
    void injectedPasswordChange();
    void destroyedFromItsOwnCallback_data();
    void destroyedFromItsOwnCallback();
    void closeWhileOthersSend();
    void alarmAndStall();
    void heldTalkOpen_data();
    void heldTalkOpen();
    void liveContent_data();
    void liveContent();
    void liveSendStamp_data();
    void liveSendStamp();
    void streamStatsCountStalls();
    void streamStatsCountSkips();
    void streamStatsKeepClosedStreams_data();
    void streamStatsKeepClosedStreams();
    void lanSearchAndDdns();
    void lanSearchAnswersTheCurrentPort_data();
    void lanSearchAnswersTheCurrentPort();
    void stopsOnCommand();
    void commandLineSends();
    void commandLineRefusals_data();
    void commandLineRefusals();
    void stopsOnSignal_data();
    void stopsOnSignal();

private:
    DevsimTestProcess m_sim;
    // Device indices follow the order of the entries passed to m_sim.start in initTestCase.
    int port(int device) const { return m_sim.ports.at(device); }
    bool logIn(DevsimClient &c, int device)
    {
        c.setTimeout(60000); // the first stream of a channel encodes its loop
        return c.connect("127.0.0.1", port(device)) == StOk && c.login("admin", "secret") == StOk;
    }
    // Must stay in step with the entry order in initTestCase: Cam is entry 0, and so on up to Sent
    // at 11.
    enum { Cam, Nvr, Locked, Refuse, Unreachable, Hidden, CameraD1, CameraCif, Heavy, Stamped, Moving, Sent };
    DevsimStreamStats statsOf(int device, int32_t stream, bool *found);
    // The first `count` access units of channel 0's main stream, and its picture size; empty when
    // the stream did not open or send them.
    std::vector<QByteArray> liveUnits(int device, int count, QSize *size = nullptr);
};

// cam has one channel with an H.264 main and H.265 sub stream and recordings 4 seconds long; nvr
// has four H.265 channels. The others each serve particular cases: locked, refused and unreachable
// logins, hidden from search, camera content at two sizes, a heavy bitrate for skips, send stamps,
// a port that moves, and command-line sends.
void TestDevsim::initTestCase()
{
    const QString pel = QString::fromLatin1(kPel);
    QVERIFY(m_sim.start(
        {QStringLiteral(
             "name=\"cam\" %1 channels=\"1\" alarmIn=\"2\" alarmOut=\"1\" mac=\"02:00:00:00:00:01\" ddns=\"cam-id\" "
             "codec=\"h264\" subCodec=\"h265\" width=\"320\" height=\"240\" subWidth=\"176\" subHeight=\"144\" "
             "recordSeconds=\"4\" recordDays=\"1\"")
             .arg(pel),
         QStringLiteral("name=\"nvr\" %1 kind=\"NVR\" channels=\"4\" codec=\"h265\" width=\"352\" height=\"288\" "
                        "subWidth=\"176\" subHeight=\"144\"")
             .arg(pel),
         QStringLiteral("name=\"locked\" %1 locked=\"1\"").arg(pel),
         QStringLiteral("name=\"gone\" %1 state=\"refuse\"").arg(pel),
         QStringLiteral("name=\"mute\" %1 state=\"unreachable\"").arg(pel),
         QStringLiteral("name=\"other\" family=\"Dorvane\" searchable=\"0\""),
         QStringLiteral("name=\"d1\" %1 content=\"camera\" searchable=\"0\"").arg(pel),
         QStringLiteral("name=\"cif\" %1 content=\"camera\" width=\"352\" height=\"288\" bitrate=\"800\" "
                        "searchable=\"0\"")
             .arg(pel),
         QStringLiteral("name=\"heavy\" %1 content=\"camera\" bitrate=\"20000\" searchable=\"0\"").arg(pel),
         QStringLiteral("name=\"stamped\" %1 width=\"320\" height=\"240\" sendStamp=\"1\" searchable=\"0\"").arg(pel),
         QStringLiteral("name=\"moving\" family=\"Ferrund\" user=\"admin\" password=\"secret\""),
         QStringLiteral("name=\"sent\" %1 alarmIn=\"1\" searchable=\"0\"").arg(pel)}));
}

// For the locked device an unknown user is expected to be reported as such, not as locked.
void TestDevsim::login_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::newRow("ok") << int(Cam) << "admin"
                        << "secret" << int(StOk);
    QTest::newRow("wrong password") << int(Cam) << "admin"
                                    << "nope" << int(StWrongPassword);
    QTest::newRow("unknown user") << int(Cam) << "guest"
                                  << "secret" << int(StUnknownUser);
    QTest::newRow("locked") << int(Locked) << "admin"
                            << "secret" << int(StLocked);
    QTest::newRow("locked, unknown user") << int(Locked) << "root"
                                          << "secret" << int(StUnknownUser);
}

void TestDevsim::login()
{
    QFETCH(int, device);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, status);
    DevsimClient c;
    QCOMPARE(c.connect("127.0.0.1", port(device)), int(StOk));
    DevsimLoginInfo info;
    QCOMPARE(c.login(user.toStdString(), password.toStdString(), &info), status);
    if (status == StOk) {
        // The counts match cam's entry: one channel, two alarm inputs, one alarm output.
        QCOMPARE(info.channels, 1);
        QCOMPARE(info.alarmIn, 2);
        QCOMPARE(info.alarmOut, 1);
        QCOMPARE(QString::fromStdString(info.family), QStringLiteral("Pelmark"));
        QCOMPARE(c.logout(), int(StOk));
    }
    // Nothing but login works before a successful login.
    QCOMPARE(c.openStream(0, false, nullptr), int(StNotLoggedIn));
}

// gone refuses connections; mute accepts them but never answers, so login times out after 500 ms.
void TestDevsim::refusedAndUnreachable()
{
    DevsimClient refused;
    QCOMPARE(refused.connect("127.0.0.1", port(Refuse)), int(StConnectFailed));

    DevsimClient mute;
    QCOMPARE(mute.connect("127.0.0.1", port(Unreachable)), int(StOk));
    mute.setTimeout(500);
    QCOMPARE(mute.login("admin", "secret"), int(StTimeout));

    // Injected: the refused device comes online, then goes away again.
    QCOMPARE(DevsimClient::controlOnce("online device=gone", nullptr, m_sim.servicePort), int(StOk));
    QCOMPARE(refused.connect("127.0.0.1", port(Refuse)), int(StOk));
    QCOMPARE(refused.login("admin", "secret"), int(StOk));
    QCOMPARE(DevsimClient::controlOnce("offline device=gone", nullptr, m_sim.servicePort), int(StOk));
    DevsimClient again;
    // A fresh client is used after going offline, since refused still holds a session.
    QCOMPARE(again.connect("127.0.0.1", port(Refuse)), int(StConnectFailed));
}

void TestDevsim::liveKeyFrame_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("sub");
    QTest::addColumn<bool>("h265");
    QTest::addColumn<QSize>("size");
    QTest::newRow("cam main h264") << int(Cam) << 0 << false << false << QSize(320, 240);
    QTest::newRow("cam sub h265") << int(Cam) << 0 << true << true << QSize(176, 144);
    QTest::newRow("nvr ch4 main h265") << int(Nvr) << 3 << false << true << QSize(352, 288);
}

void TestDevsim::liveKeyFrame()
{
    QFETCH(int, device);
    QFETCH(int, channel);
    QFETCH(bool, sub);
    QFETCH(bool, h265);
    QFETCH(QSize, size);
    Sink sink;
    DevsimClient c;
    QVERIFY(logIn(c, device));
    DevsimStreamInfo info;
    QCOMPARE(c.openStream(channel, sub, sink.frameCb(), &info), int(StOk));
    QCOMPARE(info.codec, std::string(h265 ? "h265" : "h264"));
    // Waits up to 30 s because a channel's first stream encodes its loop before sending.
    QTRY_VERIFY_WITH_TIMEOUT(sink.frameCount() >= 3, 30000);
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        const DevsimFrame &first = sink.frames.front();
        QVERIFY(first.keyFrame);
        QCOMPARE(first.stream, info.stream);
        QCOMPARE(int(first.codec), int(h265 ? CodecH265 : CodecH264));
        QCOMPARE(QSize(first.width, first.height), size);
        // The frame time must lie within 600000 ms, ten minutes, of this machine's clock.
        QVERIFY(qAbs(first.timeMs - QDateTime::currentMSecsSinceEpoch()) < 600000);
        // The first frame's own bytes must decode to the announced size.
        QCOMPARE(decodeKeyFrame(sink.firstData, h265), size);
    }
    QCOMPARE(c.closeStream(info.stream), int(StOk));
    const int after = sink.frameCount();
    QCOMPARE(c.ping(), int(StOk)); // the close has been handled
    QCOMPARE(sink.frameCount(), after);
    QCOMPARE(c.closeStream(info.stream), int(StNoStream));
    // cam has one channel, so channel 1 does not exist there; nvr has four.
    QCOMPARE(c.openStream(1, false, nullptr), device == Cam ? int(StNoChannel) : int(StOk));
}

void TestDevsim::recordSearch()
{
    DevsimClient c;
    QVERIFY(logIn(c, Cam));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Rounds down to the hour: 10:25:40 becomes 10:00:00, so the 12 hours searched end one second
    // before it.
    const qint64 hour = now / 3600 * 3600;
    std::vector<DevsimRecord> all;
    // Last 12 complete hours: one recording at the start of each.
    QCOMPARE(c.searchRecords(0, 255, hour - 12 * 3600, hour - 1, &all), int(StOk));
    QCOMPARE(int(all.size()), 12);
    for (size_t i = 0; i < all.size(); ++i) {
        QCOMPARE(all[i].start, hour - 12 * 3600 + qint64(i) * 3600);
        QCOMPARE(all[i].end - all[i].start, qint64(4));
        QVERIFY(all[i].size > 0);
        QCOMPARE(all[i].channel, 0);
    }
    std::vector<DevsimRecord> motion;
    // Type 3 matches only 3 of the 12 hourly recordings.
    QCOMPARE(c.searchRecords(0, 3, hour - 12 * 3600, hour - 1, &motion), int(StOk));
    QCOMPARE(int(motion.size()), 3);
    for (const DevsimRecord &r : motion)
        QCOMPARE(r.type, 3);
    std::vector<DevsimRecord> capped;
    // The last argument caps the answer at 5 entries.
    QCOMPARE(c.searchRecords(0, 255, hour - 12 * 3600, hour - 1, &capped, 5), int(StOk));
    QCOMPARE(int(capped.size()), 5);
    std::vector<DevsimRecord> none;
    QCOMPARE(c.searchRecords(0, 255, now + 3600, now + 7200, &none), int(StOk));
    QCOMPARE(int(none.size()), 0);
    // cam has no channel 1.
    QCOMPARE(c.searchRecords(1, 255, hour - 3600, hour, &none), int(StNoChannel));
}

// A device whose clock reads 00:00:30 has just recorded the hour that began at midnight, and
// nothing after it: a playback from inside that recording gets its rest, one from its end nothing.
void TestDevsim::recordingsFollowTheDeviceClock()
{
    const qint64 midnight = QDateTime(QDate::currentDate(), QTime(0, 0)).toSecsSinceEpoch();
    // The offset moves cam's clock to 30 s past midnight: if it is now 14:00:00 the offset is
    // -50370 s.
    const QByteArray clock =
        "clock device=cam offset=" + QByteArray::number(midnight + 30 - QDateTime::currentSecsSinceEpoch());
    QCOMPARE(DevsimClient::controlOnce(clock.constData(), nullptr, m_sim.servicePort), int(StOk));
    // A null shared_ptr with a deleter serves as a scope guard: the deleter runs at scope end even
    // when a QCOMPARE returns early, putting the clock back.
    const std::shared_ptr<void> back(
        nullptr, [&](void *) { DevsimClient::controlOnce("clock device=cam offset=0", nullptr, m_sim.servicePort); });
    DevsimClient c;
    QVERIFY(logIn(c, Cam));
    std::vector<DevsimRecord> recs;
    QCOMPARE(c.searchRecords(0, 255, midnight - 2 * 3600, midnight + 12 * 3600, &recs), int(StOk));
    // Searching from 22:00 the day before to noon finds 22:00, 23:00 and the midnight recording,
    // and nothing later by the device's clock.
    QCOMPARE(int(recs.size()), 3);
    QCOMPARE(recs.back().start, midnight);
    Sink play;
    DevsimStreamInfo info;
    QCOMPARE(c.playTime(0, midnight + 2, midnight + 3600, play.frameCb(), &info), int(StOk));
    QCOMPARE(info.start, midnight + 2);
    QCOMPARE(c.stopPlay(info.stream), int(StOk));
    // midnight + 4 is the end of the 4-second recording, so nothing is left to play.
    QCOMPARE(c.playTime(0, midnight + 4, midnight + 3600, play.frameCb(), &info), int(StNoRecord));
}

void TestDevsim::playAndDownload()
{
    Sink events;
    Sink dl;
    Sink play;
    Sink file;
    DevsimClient c;
    QVERIFY(logIn(c, Cam));
    c.setEventCallback(events.eventCb());
    const qint64 hour = QDateTime::currentSecsSinceEpoch() / 3600 * 3600;
    std::vector<DevsimRecord> recs;
    QCOMPARE(c.searchRecords(0, 255, hour - 2 * 3600, hour - 1, &recs), int(StOk));
    QCOMPARE(int(recs.size()), 2);

    // A download brings exactly the recording's bytes, then its end.
    DevsimStreamInfo info;
    QCOMPARE(c.downloadFile(recs[0].file, dl.frameCb(), &info), int(StOk));
    QCOMPARE(info.size, recs[0].size);
    QTRY_COMPARE_WITH_TIMEOUT(events.eventCount(DevsimEvent::StreamEnd), 1, 60000);
    {
        std::lock_guard<std::mutex> lock(dl.mutex);
        QCOMPARE(dl.bytes, recs[0].size);
        // A 4-second recording at 25 frames per second.
        QCOMPARE(int(dl.frames.size()), 4 * 25);
        QVERIFY(dl.frames.front().keyFrame);
        QCOMPARE(dl.frames.front().timeMs, recs[0].start * 1000);
        // Positions are byte offsets within the recording.
        QCOMPARE(dl.frames.front().position, uint64_t(0));
        // The last frame ends exactly at the recording's total bytes.
        QCOMPARE(qint64(dl.frames.back().position + dl.frames.back().size), dl.bytes);
    }
    QCOMPARE(c.stopPlay(info.stream), int(StOk));

    // Time playback over both recordings starts at the first and is paced.
    DevsimStreamInfo pinfo;
    QCOMPARE(c.playTime(0, hour - 2 * 3600 + 2, hour - 1, play.frameCb(), &pinfo), int(StOk));
    QCOMPARE(pinfo.start, hour - 2 * 3600 + 2);
    QTRY_VERIFY_WITH_TIMEOUT(play.frameCount() >= 2, 30000);
    {
        std::lock_guard<std::mutex> lock(play.mutex);
        QVERIFY(play.frames.front().keyFrame);
        QCOMPARE(play.frames.front().timeMs, (hour - 2 * 3600 + 2) * 1000);
    }
    int speed = 0;
    QCOMPARE(c.playControl(pinfo.stream, "faster", 0, &speed), int(StOk));
    // One step faster from normal speed is expected to report speed 1.
    QCOMPARE(speed, 1);
    QCOMPARE(c.playControl(pinfo.stream, "bogus"), int(StBadRequest));
    QCOMPARE(c.stopPlay(pinfo.stream), int(StOk));

    // File playback pauses, and resumes at a seek point on a key frame.
    DevsimStreamInfo finfo;
    QCOMPARE(c.playFile(recs[1].file, file.frameCb(), &finfo), int(StOk));
    QCOMPARE(finfo.start, recs[1].start);
    QCOMPARE(finfo.size, recs[1].size);
    QTRY_VERIFY_WITH_TIMEOUT(file.frameCount() >= 1, 30000);
    QCOMPARE(c.playControl(finfo.stream, "pause"), int(StOk));
    int pausedAt = 0;
    QVERIFY(staysQuiet(c, file, &pausedAt));
    QCOMPARE(c.playControl(finfo.stream, "seek", 500), int(StOk));
    QCOMPARE(c.playControl(finfo.stream, "resume"), int(StOk));
    QTRY_VERIFY_WITH_TIMEOUT(file.frameCount() > pausedAt, 30000);
    {
        std::lock_guard<std::mutex> lock(file.mutex);
        const DevsimFrame &f = file.frames[size_t(pausedAt)];
        QVERIFY(f.keyFrame);
        // The first frame after resuming must be a key frame 2 s into the file.
        QCOMPARE(f.timeMs, (recs[1].start + 2) * 1000);
    }
    QCOMPARE(c.stopPlay(finfo.stream), int(StOk));

    // A name no search returned.
    QCOMPARE(c.playFile("cam_ch01_19990101000000.h264", nullptr), int(StNoRecord));
    // A range after now has no recordings.
    QCOMPARE(c.playTime(0, hour + 7200, hour + 9000, nullptr), int(StNoRecord));
}

void TestDevsim::injectedDisconnect()
{
    Sink sink;
    DevsimClient c;
    QVERIFY(logIn(c, Cam));
    c.setEventCallback(sink.eventCb());
    std::string text;
    QCOMPARE(DevsimClient::controlOnce("disconnect device=cam", &text, m_sim.servicePort), int(StOk));
    QTRY_COMPARE_WITH_TIMEOUT(sink.eventCount(DevsimEvent::Disconnected), 1, 30000);
    QVERIFY(!c.isConnected());
    // Requests on a dropped connection fail at once, without a timeout; the same client object can
    // then log in again.
    QCOMPARE(c.ping(), int(StConnectionLost));
    // The device stays reachable.
    QVERIFY(logIn(c, Cam));
    QCOMPARE(DevsimClient::controlOnce("disconnect device=nosuch", nullptr, m_sim.servicePort), int(StNotFound));
}

void TestDevsim::injectedPasswordChange()
{
    DevsimClient kept;
    QVERIFY(logIn(kept, Cam));
    // Guard that restores the password even when a check below returns early.
    const std::shared_ptr<void> restore(nullptr, [&](void *) {
        DevsimClient::controlOnce("password device=cam password=secret", nullptr, m_sim.servicePort);
    });
    QCOMPARE(DevsimClient::controlOnce("password device=cam password=changed", nullptr, m_sim.servicePort), int(StOk));
    DevsimClient c;
    QCOMPARE(c.connect("127.0.0.1", port(Cam)), int(StOk));
    QCOMPARE(c.login("admin", "secret"), int(StWrongPassword));
    QCOMPARE(c.login("admin", "changed"), int(StOk));
    // A session logged in before the change goes on.
    QCOMPARE(kept.ping(), int(StOk));
    QCOMPARE(kept.openStream(0, true, nullptr), int(StOk));
    // A password command without a password= value is refused.
    QCOMPARE(DevsimClient::controlOnce("password device=cam", nullptr, m_sim.servicePort), int(StBadRequest));
    QCOMPARE(DevsimClient::controlOnce("password device=cam password=secret", nullptr, m_sim.servicePort), int(StOk));
    DevsimClient back;
    QVERIFY(logIn(back, Cam));
}

void TestDevsim::destroyedFromItsOwnCallback_data()
{
    QTest::addColumn<bool>("onFrame");
    QTest::newRow("on a frame") << true;
    QTest::newRow("on the lost connection") << false;
}

// The exchange lets only the first callback delete the client; later calls find null and do
// nothing.
void TestDevsim::destroyedFromItsOwnCallback()
{
    // The owner of a stream may let the client go from its callback, on the reader thread.
    QFETCH(bool, onFrame);
    auto *client = new DevsimClient;
    QVERIFY(logIn(*client, Cam));
    std::atomic<DevsimClient *> owned{nullptr};
    std::atomic<bool> destroyed{false};
    auto destroy = [&owned, &destroyed] {
        if (DevsimClient *mine = owned.exchange(nullptr)) {
            delete mine;
            destroyed = true;
        }
    };
    if (onFrame) {
        QCOMPARE(client->openStream(0, true, [destroy](const DevsimFrame &) { destroy(); }), int(StOk));
        // Set only after openStream returns, so frames arriving earlier find null and leave the
        // client alone.
        owned = client; // from here on the callback owns it
    } else {
        client->setEventCallback([destroy](const DevsimEvent &e) {
            if (e.type == DevsimEvent::Disconnected)
                destroy();
        });
        owned = client;
        QCOMPARE(DevsimClient::controlOnce("disconnect device=cam", nullptr, m_sim.servicePort), int(StOk));
    }
    QTRY_VERIFY_WITH_TIMEOUT(destroyed.load(), 30000);
}

// Four threads each send 300 pings. Every one must get StOk or StConnectionLost, and any other
// status counts as unexpected.
void TestDevsim::closeWhileOthersSend()
{
    // Requests from other threads meet a close: each is answered or finds the connection gone.
    DevsimClient c;
    QVERIFY(logIn(c, Cam));
    std::atomic<int> answered{0};
    std::atomic<int> unexpected{0};
    std::vector<std::thread> senders;
    senders.reserve(4);
    for (int i = 0; i < 4; ++i) {
        senders.emplace_back([&] {
            for (int n = 0; n < 300; ++n) {
                const int status = c.ping();
                if (status == StOk)
                    ++answered;
                else if (status != StConnectionLost)
                    ++unexpected;
            }
        });
    }
    // Waits for 20 answers so the close lands while pings are still in flight.
    QTRY_VERIFY_WITH_TIMEOUT(answered.load() >= 20, 30000);
    c.close();
    for (std::thread &t : senders)
        t.join();
    QCOMPARE(unexpected.load(), 0);
    // After close() the client reports the connection as lost.
    QCOMPARE(c.ping(), int(StConnectionLost));
}

void TestDevsim::alarmAndStall()
{
    Sink sink;
    Sink live;
    DevsimClient c;
    QVERIFY(logIn(c, Nvr));
    c.setEventCallback(sink.eventCb());
    QCOMPARE(
        DevsimClient::controlOnce(QStringLiteral("alarm device=%1 kind=1 index=2 state=1").arg(port(Nvr)).toStdString(),
                                  nullptr, m_sim.servicePort),
        int(StOk));
    QTRY_COMPARE_WITH_TIMEOUT(sink.eventCount(DevsimEvent::Alarm), 1, 30000);
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        QCOMPARE(sink.events[0].alarmKind, 1);
        QCOMPARE(sink.events[0].index, 2);
        QCOMPARE(sink.events[0].state, 1);
    }

    DevsimStreamInfo info;
    QCOMPARE(c.openStream(1, true, live.frameCb(), &info), int(StOk));
    QTRY_VERIFY_WITH_TIMEOUT(live.frameCount() >= 1, 30000);
    QCOMPARE(DevsimClient::controlOnce("stall device=nvr channel=1 state=1", nullptr, m_sim.servicePort), int(StOk));
    int stalledAt = 0;
    // While stalled, no frame may arrive after the ping answers.
    QVERIFY(staysQuiet(c, live, &stalledAt));
    QCOMPARE(DevsimClient::controlOnce("stall device=nvr channel=1 state=0", nullptr, m_sim.servicePort), int(StOk));
    QTRY_VERIFY_WITH_TIMEOUT(live.frameCount() > stalledAt, 30000);
    std::lock_guard<std::mutex> lock(live.mutex);
    QVERIFY(live.frames[size_t(stalledAt)].keyFrame); // resumes on a key frame
}

// talkhold answers held=0 while no talk open is waiting and held=1 once one is. Releasing it lets
// the open succeed; dropping the connection ends the open with StConnectionLost.
void TestDevsim::heldTalkOpen_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("status");
    QTest::newRow("released: answered") << "talkhold device=cam state=0"
                                        << "held=1" << int(StOk);
    QTest::newRow("dropped: the wait ends") << "disconnect device=cam"
                                            << "ok" << int(StConnectionLost);
}

void TestDevsim::heldTalkOpen()
{
    QFETCH(QString, then);
    QFETCH(QString, answer);
    QFETCH(int, status);
    const auto control = [&](const QString &command) {
        std::string text;
        return DevsimClient::controlOnce(command.toStdString(), &text, m_sim.servicePort) == StOk
            ? QString::fromStdString(text)
            : QStringLiteral("refused");
    };
    Sink sink;
    DevsimClient c;
    QVERIFY(logIn(c, Cam));
    QCOMPARE(control(QStringLiteral("talkhold device=cam state=1")), QStringLiteral("held=0"));
    const int waiting = 1; // no status
    std::atomic<int> opened{waiting};
    int32_t stream = 0;
    std::thread talk([&] { opened = c.openTalk(sink.frameCb(), &stream); });
    // Guards are destroyed in reverse order, so release runs first and lets the open return before
    // join waits for the thread.
    const auto join = qScopeGuard([&] { talk.join(); });
    const auto release = qScopeGuard([&] { control(QStringLiteral("talkhold device=cam state=0")); });

    // The open waits; the device answers other requests meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(control(QStringLiteral("talkhold device=cam state=1")), QStringLiteral("held=1"), 30000);
    // A ping on the same client is answered while the open waits.
    QCOMPARE(c.ping(), int(StOk));
    QCOMPARE(opened.load(), waiting);
    QCOMPARE(control(then), answer);
    QTRY_COMPARE_WITH_TIMEOUT(opened.load(), status, 30000);
    if (status == StOk) {
        // A successful open gives a positive talk stream.
        QVERIFY(stream > 0);
        QCOMPARE(c.closeTalk(stream), int(StOk));
    }
}

void TestDevsim::liveContent_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("kbps"); // 0: the encoder's choice, not checked
    QTest::addColumn<bool>("camera");
    QTest::newRow("pattern") << int(Cam) << QSize(320, 240) << 0 << false;
    // The d1 entry gives no bitrate, so 2000 kbit/s is the default being checked.
    QTest::newRow("camera D1, default rate") << int(CameraD1) << QSize(704, 576) << 2000 << true;
    QTest::newRow("camera CIF, given rate") << int(CameraCif) << QSize(352, 288) << 800 << true;
}

void TestDevsim::liveContent()
{
    QFETCH(int, device);
    QFETCH(QSize, size);
    QFETCH(int, kbps);
    QFETCH(bool, camera);
    // 50 units, two seconds at 25 fps.
    const int fps = 25, loop = 2 * fps;
    QSize sent;
    const std::vector<QByteArray> units = liveUnits(device, loop, &sent);
    QCOMPARE(int(units.size()), loop);
    QCOMPARE(sent, size);
    if (kbps > 0) {
        // One whole loop is two seconds of the stream.
        qint64 bytes = 0;
        for (const QByteArray &u : units)
            bytes += u.size();
        // bits over two seconds: 200000 bytes gives 800 kbit/s, and the 15% band for 800 is 680 to
        // 920.
        const double rate = double(bytes) * 8 / 2 / 1000;
        QVERIFY2(qAbs(rate - kbps) <= kbps * 0.15, qPrintable(QStringLiteral("%1 kbit/s").arg(rate)));
    }
    const Decoded d = decodeAll(units);
    QCOMPARE(int(d.luma.size()), loop);
    QCOMPARE(d.size, size);
    // Camera video has fine detail everywhere and moves everywhere; the pattern has neither.
    const double fine = detailed(d.luma[10], size);
    const double changed = moving(d.luma[10], d.luma[11], size);
    if (camera) {
        QVERIFY2(fine > 0.8, qPrintable(QString::number(fine)));
        QVERIFY2(changed > 0.8, qPrintable(QString::number(changed)));
    } else {
        // The pattern's limits are looser than the camera's: at most 30% of blocks detailed and
        // 25% moving.
        QVERIFY2(fine < 0.3, qPrintable(QString::number(fine)));
        QVERIFY2(changed < 0.25, qPrintable(QString::number(changed)));
    }
}

void TestDevsim::liveSendStamp_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<bool>("stamped");
    QTest::newRow("plain") << int(Cam) << false;
    QTest::newRow("sendStamp") << int(Stamped) << true;
}

// Each live picture of a device with sendStamp carries, in an SEI message the decoder passes
// over, the moment it was sent; other devices' pictures carry none.
void TestDevsim::liveSendStamp()
{
    QFETCH(int, device);
    QFETCH(bool, stamped);
    // Milliseconds times 1000, to compare with the stamp in microseconds; taken before login, so
    // any stamp sent must lie between the two.
    const qint64 before = QDateTime::currentMSecsSinceEpoch() * 1000;
    const std::vector<QByteArray> units = liveUnits(device, 10);
    const qint64 after = QDateTime::currentMSecsSinceEpoch() * 1000;
    QCOMPARE(int(units.size()), 10);
    // The 16-byte UUID that marks the stamp's SEI payload.
    const QByteArray uuid("\x6b\x6f\x72\x76\x65\x6c\x2d\x73\x65\x6e\x74\x2d\x75\x73\x00\x01", 16);
    qint64 last = 0;
    for (const QByteArray &u : units) {
        // An H.264 SEI NAL header byte, payload type 5 (user data unregistered) and size 24, that
        // is the 16-byte UUID plus 8 stamp bytes.
        const int at = u.indexOf(QByteArray("\x06\x05\x18", 3) + uuid);
        QCOMPARE(at >= 0, stamped);
        if (at < 0)
            continue;
        // The eight stamp bytes, escapes taken out.
        qint64 stamp = 0;
        int zeros = 0, taken = 0;
        // Reads 8 bytes big-endian after the UUID, skipping emulation prevention: a 03 after two
        // zero bytes is dropped, so 00 00 03 01 yields 00 00 01.
        for (int i = at + 3 + 16; i < u.size() && taken < 8; ++i) {
            const auto b = uint8_t(u[i]);
            if (zeros >= 2 && b == 3) {
                // The zero run starts over after a dropped 03.
                zeros = 0;
                continue;
            }
            stamp = (stamp << 8) | b;
            ++taken;
            zeros = b == 0 ? zeros + 1 : 0;
        }
        // Stamps must also never go backwards from one picture to the next.
        QVERIFY2(stamp >= before && stamp <= after && stamp >= last, qPrintable(QString::number(stamp)));
        last = stamp;
    }
    const Decoded d = decodeAll(units);
    // The SEI must not stop decoding: all 10 pictures still come out.
    QCOMPARE(int(d.luma.size()), 10);
}

std::vector<QByteArray> TestDevsim::liveUnits(int device, int count, QSize *size)
{
    Sink sink;
    sink.keepData = true;
    DevsimClient c;
    DevsimStreamInfo info;
    if (!logIn(c, device) || c.openStream(0, false, sink.frameCb(), &info) != StOk)
        return {};
    if (size)
        *size = QSize(info.width, info.height);
    // Waits up to 60 s; the stream is closed either way before the lock is taken.
    const bool sent = QTest::qWaitFor([&] { return sink.frameCount() >= count; }, 60000);
    c.closeStream(info.stream);
    std::lock_guard<std::mutex> lock(sink.mutex);
    // Only the first count units are returned, even when more arrived.
    return sent ? std::vector<QByteArray>(sink.data.begin(), sink.data.begin() + count) : std::vector<QByteArray>();
}

DevsimStreamStats TestDevsim::statsOf(int device, int32_t stream, bool *found)
{
    std::vector<DevsimStreamStats> all;
    *found = false;
    // Devices are asked for by their port, as a string.
    if (DevsimClient::streamStatsOnce(std::to_string(port(device)), &all, m_sim.servicePort) != StOk)
        return {};
    for (const DevsimStreamStats &s : all)
        if (s.stream == stream) {
            *found = true;
            return s;
        }
    return {};
}

// Every picture the simulator counts as sent arrives; pictures held by a stall are
// counted as such and never sent.
void TestDevsim::streamStatsCountStalls()
{
    Sink live;
    DevsimClient c;
    QVERIFY(logIn(c, Nvr));
    DevsimStreamInfo info;
    QCOMPARE(c.openStream(2, false, live.frameCb(), &info), int(StOk));
    QTRY_VERIFY_WITH_TIMEOUT(live.frameCount() >= 3, 30000);
    QCOMPARE(DevsimClient::controlOnce("stall device=nvr channel=2 state=1", nullptr, m_sim.servicePort), int(StOk));
    bool found = false;
    // Waits until at least two pictures were held by the stall.
    QTRY_VERIFY_WITH_TIMEOUT(statsOf(Nvr, info.stream, &found).stalled >= 2, 30000);
    const DevsimStreamStats s = statsOf(Nvr, info.stream, &found);
    QVERIFY(found);
    QCOMPARE(s.device, std::string("nvr"));
    QCOMPARE(s.channel, 2);
    QVERIFY(!s.sub);
    QCOMPARE(s.skipped, int64_t(0));
    QCOMPARE(c.ping(), int(StOk)); // every frame sent before the answer has arrived
    // The simulator's sent count must equal what the client received, with nothing lost on the
    // way.
    QCOMPARE(int64_t(live.frameCount()), s.sent);

    QCOMPARE(DevsimClient::controlOnce("stall device=nvr channel=2 state=0", nullptr, m_sim.servicePort), int(StOk));
    QTRY_VERIFY_WITH_TIMEOUT(statsOf(Nvr, info.stream, &found).sent > s.sent, 30000);
    QCOMPARE(c.closeStream(info.stream), int(StOk));
    statsOf(Nvr, info.stream, &found);
    // A closed stream drops out of the open list.
    QVERIFY(!found);

    std::vector<DevsimStreamStats> none;
    // An unknown device is reported as not found.
    QCOMPARE(DevsimClient::streamStatsOnce("nosuch", &none, m_sim.servicePort), int(StNotFound));
}

namespace {
// What the closed live streams of one channel counted; zero before any closed.
DevsimStreamStats ClosedOf(const std::string &device, int channel, int servicePort)
{
    std::vector<DevsimStreamStats> open, closed;
    // The first closed entry for the channel's main stream; sub streams are left out.
    if (DevsimClient::streamStatsOnce(device, &open, servicePort, &closed) == StOk)
        for (const DevsimStreamStats &s : closed)
            if (s.channel == channel && !s.sub)
                return s;
    return {};
}
} // namespace

void TestDevsim::streamStatsKeepClosedStreams_data()
{
    QTest::addColumn<int>("end");
    QTest::newRow("closed by the client") << 0;
    QTest::newRow("logged out") << 1;
    QTest::newRow("connection lost") << 2;
}

// The counts of a stream outlive it, added to its channel's, so that every picture a channel
// sent stays counted across the streams it had.
void TestDevsim::streamStatsKeepClosedStreams()
{
    QFETCH(int, end);
    const std::string device = std::to_string(port(Nvr));
    // Earlier cases and rows already closed streams on channel 1, so counts are taken as
    // differences from here.
    const DevsimStreamStats before = ClosedOf(device, 1, m_sim.servicePort);
    Sink live;
    DevsimClient c;
    QVERIFY(logIn(c, Nvr));
    DevsimStreamInfo info;
    QCOMPARE(c.openStream(1, false, live.frameCb(), &info), int(StOk));
    QTRY_VERIFY_WITH_TIMEOUT(live.frameCount() >= 3, 30000);
    // Held, so that the counts read next are the stream's last ones.
    QCOMPARE(DevsimClient::controlOnce("stall device=nvr channel=1 state=1", nullptr, m_sim.servicePort), int(StOk));
    const auto unstall = qScopeGuard(
        [&] { DevsimClient::controlOnce("stall device=nvr channel=1 state=0", nullptr, m_sim.servicePort); });
    bool found = false;
    QTRY_VERIFY_WITH_TIMEOUT(statsOf(Nvr, info.stream, &found).stalled >= 1, 30000);
    const DevsimStreamStats last = statsOf(Nvr, info.stream, &found);
    QVERIFY(found);
    // Nothing is added to the closed counts while the stream is still open.
    QCOMPARE(ClosedOf(device, 1, m_sim.servicePort).sent, before.sent);
    if (end == 0)
        QCOMPARE(c.closeStream(info.stream), int(StOk));
    else if (end == 1)
        QCOMPARE(c.logout(), int(StOk));
    else
        c.close();
    const auto gone = [&] {
        bool open = false;
        statsOf(Nvr, info.stream, &open);
        return !open;
    };
    QTRY_VERIFY_WITH_TIMEOUT(gone(), 30000);
    const DevsimStreamStats closed = ClosedOf(device, 1, m_sim.servicePort);
    QCOMPARE(closed.device, std::string("nvr"));
    // The closed entry is a per-channel sum, not tied to one stream, and carries stream 0.
    QCOMPARE(closed.stream, int32_t(0));
    QCOMPARE(closed.sent - before.sent, last.sent);
    QCOMPARE(closed.skipped - before.skipped, last.skipped);
    // The stall goes on until the stream closes, so more pictures may be held after last was read.
    QVERIFY(closed.stalled - before.stalled >= last.stalled);
}

// A client that stops reading makes the simulator skip pictures, and says so.
void TestDevsim::streamStatsCountSkips()
{
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    auto unblock = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            release = true;
        }
        cv.notify_all();
    };
    std::atomic<int64_t> received{0};
    DevsimClient c;
    // Declared after the client, so a failed check lets the reader go before the client closes.
    const std::shared_ptr<void> letGo(nullptr, [&](void *) { unblock(); });
    // heavy sends at 20000 kbit/s, so a reader that stops soon falls behind.
    QVERIFY(logIn(c, Heavy));
    DevsimStreamInfo info;
    // The reader thread waits in the callback, so nothing more is read from the socket.
    QCOMPARE(c.openStream(
                 0, false,
                 [&](const DevsimFrame &) {
                     ++received;
                     std::unique_lock<std::mutex> lock(mutex);
                     cv.wait(lock, [&] { return release; });
                 },
                 &info),
             int(StOk));
    bool found = false;
    // Up to 120 s for socket buffers to fill before the simulator starts skipping.
    QTRY_VERIFY_WITH_TIMEOUT(statsOf(Heavy, info.stream, &found).skipped > 0, 120000);
    // Stalled before unblocking, so no new picture is sent once the reader resumes and the counts
    // can be compared.
    QCOMPARE(DevsimClient::controlOnce("stall device=heavy state=1", nullptr, m_sim.servicePort), int(StOk));
    unblock();
    const DevsimStreamStats s = statsOf(Heavy, info.stream, &found);
    QVERIFY(found);
    QVERIFY(s.skipped > 0);
    QCOMPARE(c.ping(), int(StOk));
    // Every picture counted as sent has arrived; skipped ones never were.
    QCOMPARE(received.load(), s.sent);
    QCOMPARE(DevsimClient::controlOnce("stall device=heavy state=0", nullptr, m_sim.servicePort), int(StOk));
    QCOMPARE(c.closeStream(info.stream), int(StOk));
}

void TestDevsim::lanSearchAndDdns()
{
    std::vector<DevsimSearchEntry> found;
    QCOMPARE(DevsimClient::lanSearchOnce("Pelmark", &found, m_sim.servicePort), int(StOk));
    // The five searchable Pelmark entries are cam, nvr, locked, gone and mute, in catalogue order;
    // the others set searchable to 0.
    QCOMPARE(int(found.size()), 5);
    QCOMPARE(QString::fromStdString(found[0].name), QStringLiteral("cam"));
    QCOMPARE(found[0].port, port(Cam));
    QCOMPARE(QString::fromStdString(found[0].address), QStringLiteral("127.0.0.1"));
    QCOMPARE(QString::fromStdString(found[0].mac), QStringLiteral("02:00:00:00:00:01"));
    QCOMPARE(DevsimClient::lanSearchOnce("Dorvane", &found, m_sim.servicePort), int(StOk));
    QCOMPARE(int(found.size()), 0); // not searchable

    DevsimDdnsAnswer answer;
    QCOMPARE(DevsimClient::ddnsQueryOnce("cam-id", &answer, m_sim.servicePort), int(StOk));
    QCOMPARE(QString::fromStdString(answer.address), QStringLiteral("127.0.0.1"));
    QCOMPARE(answer.port, port(Cam));
    QCOMPARE(DevsimClient::ddnsQueryOnce("nobody", &answer, m_sim.servicePort), int(StNotFound));
}

void TestDevsim::lanSearchAnswersTheCurrentPort_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("setting"); // key=value lines after the port
    QTest::addColumn<QString>("newPort");
    QTest::addColumn<bool>("moves");
    const QString family = QStringLiteral("item=network\nip=127.0.0.1");
    const QString block = QStringLiteral("block=network");
    QTest::newRow("family setting") << int(MsgFamilyConfigSet) << family << "9001" << true;
    QTest::newRow("network block") << int(MsgConfigSet) << block << "9002" << true;
    QTest::newRow("network block, no number") << int(MsgConfigSet) << block << "x9" << false;
    QTest::newRow("network block, out of range") << int(MsgConfigSet) << block << "70000" << false;
}

// A device whose network settings changed is found at its new port, once; the address stays.
void TestDevsim::lanSearchAnswersTheCurrentPort()
{
    QFETCH(int, type);
    QFETCH(QString, setting);
    QFETCH(QString, newPort);
    QFETCH(bool, moves);
    DevsimClient c;
    QVERIFY(logIn(c, Moving));
    // Each setting line is split at its first '='; the port is added last.
    auto set = [&](const QString &value) {
        DevsimFields f;
        for (const QString &line : setting.split(QLatin1Char('\n')))
            f.add(line.section(QLatin1Char('='), 0, 0).toStdString(), line.section(QLatin1Char('='), 1).toStdString());
        f.add("port", value.toStdString());
        return c.request(uint16_t(type), f);
    };
    // Puts the device back on its catalogue port at scope end.
    const std::shared_ptr<void> restore(nullptr, [&](void *) { set(QString::number(port(Moving))); });
    const int status = set(newPort);
    // A refused value's status is not checked, only that search keeps the old port.
    if (moves)
        QCOMPARE(status, int(StOk));
    std::vector<DevsimSearchEntry> found;
    QCOMPARE(DevsimClient::lanSearchOnce("Ferrund", &found, m_sim.servicePort), int(StOk));
    // The device is listed once, not once per port.
    QCOMPARE(int(found.size()), 1);
    QCOMPARE(found[0].port, moves ? newPort.toInt() : port(Moving));
    QCOMPARE(QString::fromStdString(found[0].address), QStringLiteral("127.0.0.1"));
}

void TestDevsim::stopsOnCommand()
{
    DevsimTestProcess sim;
    QVERIFY(sim.start({QStringLiteral("name=\"a\" %1").arg(QString::fromLatin1(kPel))}));
    std::string text;
    QCOMPARE(DevsimClient::controlOnce("quit", &text, sim.servicePort), int(StOk));
    QVERIFY(sim.process.waitForFinished(30000));
    QCOMPARE(sim.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process.exitCode(), 0);
    // The process forwards only its error channel, so readAll reads stdout, where the stop is
    // reported.
    QVERIFY(sim.process.readAll().contains("devsim stopped"));
}

// The command line's --send: an alarm that a logged-in client hears, a device taken offline and back.
void TestDevsim::commandLineSends()
{
    const QString service = QString::number(m_sim.servicePort);
    Sink sink;
    DevsimClient c;
    QVERIFY(logIn(c, Sent));
    c.setEventCallback(sink.eventCb());
    const Run alarm = RunDevsim({"--send", "alarm device=sent kind=1 index=0 state=1", "--service", service});
    QCOMPARE(alarm.exitCode, 0);
    QCOMPARE(alarm.out.trimmed(), QStringLiteral("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(sink.eventCount(DevsimEvent::Alarm), 1, 30000);
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        const DevsimEvent &e = sink.events.front();
        QCOMPARE(e.alarmKind, 1);
        QCOMPARE(e.index, 0);
        QCOMPARE(e.state, 1);
    }
    // The port from the environment, as the stand-ins find it; the device by its port.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The service port comes from this variable when --service is absent.
    env.insert("KORVEL_DEVSIM_SERVICE", "127.0.0.1:" + service);
    QCOMPARE(
        RunDevsim({"--send", QStringLiteral("alarm device=%1 kind=1 index=0 state=0").arg(port(Sent))}, env).exitCode,
        0);
    QTRY_COMPARE_WITH_TIMEOUT(sink.eventCount(DevsimEvent::Alarm), 2, 30000);
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        QCOMPARE(sink.events.back().state, 0);
    }

    // Offline: no new connection, and the open ones dropped; the commands go in order.
    const Run offline =
        RunDevsim({"--send", "offline device=sent", "--send", "disconnect device=sent", "--service", service});
    QCOMPARE(offline.exitCode, 0);
    // Two commands, two answers, in the order given.
    QCOMPARE(offline.out, QStringLiteral("ok\nok\n"));
    QTRY_COMPARE_WITH_TIMEOUT(sink.eventCount(DevsimEvent::Disconnected), 1, 30000);
    DevsimClient refused;
    QCOMPARE(refused.connect("127.0.0.1", port(Sent)), int(StConnectFailed));
    const Run list = RunDevsim({"--send", "list", "--service", service});
    QCOMPARE(list.exitCode, 0);
    // A list line reads name, port, state and open sessions: offline shows as refuse with 0
    // sessions.
    QVERIFY2(list.out.contains(QStringLiteral("sent %1 refuse 0").arg(port(Sent))), qPrintable(list.out));

    QCOMPARE(RunDevsim({"--send", "online device=sent", "--service", service}).exitCode, 0);
    DevsimClient back;
    QVERIFY(logIn(back, Sent));
}

void TestDevsim::commandLineRefusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says"); // on stderr, or on stdout for the help
    const QString service = QString::number(m_sim.servicePort);
    // Exit code 1 when a command is refused or no simulator answers, 2 for a --service that is not
    // a port, 0 for --help, which prints to stdout.
    QTest::newRow("unknown device") << QStringList{"--send", "alarm device=none kind=0", "--service", service} << 1
                                    << "unknown device";
    QTest::newRow("unknown command") << QStringList{"--send", "sing device=sent", "--service", service} << 1
                                     << "unknown command";
    // The offline after the refused command must never be sent.
    QTest::newRow("stops at a refusal") << QStringList{"--send",    "sing device=sent",
                                                       "--send",    "offline device=sent",
                                                       "--service", service}
                                        << 1 << "sing device=sent: unknown command";
    QTest::newRow("no simulator") << QStringList{"--send", "list", "--service", QString::number(FreePort())} << 1
                                  << "no simulator answers";
    QTest::newRow("no port") << QStringList{"--send", "list", "--service", "x"} << 2 << "is no port";
    QTest::newRow("help names it") << QStringList{"--help"} << 0 << "--send <command>";
}

void TestDevsim::commandLineRefusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    const Run r = RunDevsim(arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2((exitCode == 0 ? r.out : r.err).contains(says), qPrintable(r.out + r.err));
    // Nothing after a refusal was sent: the device still answers.
    DevsimClient c;
    // sent is still online, so no command after a refusal reached the simulator.
    QCOMPARE(c.connect("127.0.0.1", port(Sent)), int(StOk));
}

void TestDevsim::stopsOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestDevsim::stopsOnSignal()
{
    QFETCH(int, signal);
    DevsimTestProcess sim;
    QVERIFY(sim.start({QStringLiteral("name=\"a\" %1").arg(QString::fromLatin1(kPel))}));
    DevsimClient c;
    QCOMPARE(c.connect("127.0.0.1", sim.ports.at(0)), int(StOk));
    QCOMPARE(c.login("admin", "secret"), int(StOk));
    // Signalled while a client is logged in; the exit must still be normal with code 0.
    QCOMPARE(::kill(pid_t(sim.process.processId()), signal), 0);
    QVERIFY(sim.process.waitForFinished(30000));
    QCOMPARE(sim.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process.exitCode(), 0);
    QVERIFY(sim.process.readAll().contains("devsim stopped"));
}

QTEST_GUILESS_MAIN(TestDevsim)
#include "TestDevsim.moc"
