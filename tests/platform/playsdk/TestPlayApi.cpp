// The play library through its exported functions, as the program calls them.

#include "CTestEncoder.h"
#include "CTestMuxer.h"

#include "platform/playsdk/PlayApi.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <set>
#include <thread>

namespace {

// Both sides are even, so the tight I420 size the tests expect is 36000 bytes: 24000 of luma and
// two chroma planes of 100×60 = 6000 each.
const int W = 200, H = 120; // rows narrower than the decoder's aligned strides

// What one port's callbacks saw; deleted right after the close, so a late callback is a
// use after free that the address sanitizer reports.
struct Sink
{
    std::atomic<int> frames{0};
    std::atomic<int> ends{0};
    // Counts callbacks that start after the test set stopped, and in StopOnFirstFrame a close that
    // succeeded from inside the callback.
    std::atomic<int> late{0};
    // Set by the test right after StopPlay returns; OnFrame reads it before it takes the lock.
    std::atomic<bool> stopped{false};
    // Guards every non-atomic field below; tests lock it to read lastStamp or last while the port
    // may still call back.
    std::mutex mutex;
    // Copies of the first and the latest picture; tests compare them to show that the picture
    // moves.
    std::vector<uint8_t> first, last;
    // Geometry and stamp of the latest call; badLayout counts pictures whose size or chroma means
    // fail the check in OnFrame.
    int width = 0, height = 0, size = 0, lastStamp = -1, badLayout = 0;
    // Each distinct thread a callback ran on; liveStreamDecodes expects exactly one, and not the
    // test's own.
    std::set<std::thread::id> threads;
};

// Arithmetic mean of n bytes; returns 0 for n == 0 instead of dividing by zero.
double Mean(const uint8_t *p, size_t n)
{
    double s = 0;
    for (size_t i = 0; i < n; ++i)
        s += p[i];
    return n ? s / double(n) : 0;
}

// Decode callback: records geometry, stamp, calling thread and a copy of the picture, and counts a
// bad layout when the buffer is not tight I420.
void OnFrame(int, const char *buf, int size, int width, int height, int stamp, int, void *user)
{
    Sink *s = static_cast<Sink *>(user);
    // Checked before the lock, so any call that sees the flag counts as late; the tests expect
    // none.
    if (s->stopped)
        ++s->late;
    std::lock_guard<std::mutex> lock(s->mutex);
    s->width = width;
    s->height = height;
    s->size = size;
    s->lastStamp = stamp;
    s->threads.insert(std::this_thread::get_id());
    // y is the luma size and c the size of one chroma plane, with odd sides rounded up; for
    // 200×120 that is 24000 and 6000, so a tight picture is 36000 bytes.
    const size_t y = size_t(width) * height, c = size_t((width + 1) / 2) * ((height + 1) / 2);
    // The encoder's chroma is 64 / 192 everywhere: only tight planes put them where expected.
    if (size_t(size) != y + 2 * c || qAbs(Mean(reinterpret_cast<const uint8_t *>(buf) + y, c) - 64) > 4
        || qAbs(Mean(reinterpret_cast<const uint8_t *>(buf) + y + c, c) - 192) > 4)
        ++s->badLayout;
    // last is overwritten on every call; first is set once, from the first call's copy.
    s->last.assign(buf, buf + size);
    if (s->first.empty())
        s->first = s->last;
    ++s->frames;
}

// Closes the port when a test returns early, before the sink on its stack goes.
struct PortCloser
{
    int port;
    // A close on a port that is already closed returns false (liveStreamDecodes checks this), and
    // the result here is ignored, so tests that close explicitly can keep the closer.
    ~PortCloser() { PlayApi_CloseStream(port); }
};

void OnEnd(int, void *user)
{
    // Counts end notices, so file tests can wait for exactly one.
    ++static_cast<Sink *>(user)->ends;
}

struct CaptureSink
{
    std::atomic<int> blocks{0};
    std::atomic<int> wrongSize{0};
    // The block size requested in PlayApi_OpenAudioRecord; each block of any other size is
    // counted.
    int expected = 0;
};

void OnCapture(const char *, int size, void *user)
{
    // Only the size is checked; the block's bytes are never read.
    CaptureSink *s = static_cast<CaptureSink *>(user);
    if (size != s->expected)
        ++s->wrongSize;
    ++s->blocks;
}

void Feed(int port, const std::vector<uint8_t> &bytes, size_t chunk)
{
    // Sends pieces of at most chunk bytes, the last one shorter: 10 bytes in chunks of 4 go as 4,
    // 4 and 2. Each input result is ignored. chunk must be non-zero, or pos never advances.
    for (size_t pos = 0; pos < bytes.size(); pos += chunk)
        PlayApi_InputData(port, bytes.data() + pos, int(std::min(chunk, bytes.size() - pos)), 3);
}

// A decode callback that keeps every picture and can be held, as a window that cannot keep up
// holds the port's decode thread: while `hold` is set the callback waits once it has a picture.
struct HeldSink
{
    std::mutex mutex;
    std::condition_variable changed;
    // Starts true, so the first picture blocks its callback until Release.
    bool hold = true;
    // True while a callback is waiting; tests poll it through Holding() to know the decode thread
    // is stuck.
    bool holding = false;
    // Every picture handed over, in order, including the one being held.
    std::vector<std::vector<uint8_t>> pictures;

    // Clears hold for good and wakes any waiting callback; every later picture passes straight
    // through.
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        hold = false;
        changed.notify_all();
    }
    bool Holding()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return holding;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pictures.size();
    }
};

// The picture is stored before the wait, so Count includes the held one. wait drops the lock while
// it blocks, so the test can call Holding and Count meanwhile. After Release the predicate is
// already true and the wait returns at once.
void OnHeldFrame(int, const char *buf, int size, int, int, int, int, void *user)
{
    auto *s = static_cast<HeldSink *>(user);
    std::unique_lock<std::mutex> lock(s->mutex);
    s->pictures.emplace_back(buf, buf + size);
    s->holding = s->hold;
    s->changed.wait(lock, [s] { return !s->hold; });
    s->holding = false;
}

// Lets a held callback go when a test returns early, before its port is closed.
struct HoldReleaser
{
    HeldSink &sink;
    // Tests declare this after their PortCloser, and locals are destroyed in reverse order, so a
    // held callback is let go before the port is closed.
    ~HoldReleaser() { sink.Release(); }
};

// A live port lets a picture be a few frames' time late, or as many frames as its display buffer
// holds. Tests that need every frame shown ask for two seconds, so that a loaded machine does not
// make the port skip; those of the bound ask for one second and wait past it.
const int Patient = 50;
// At 25 frames a second, Patient's 50 frames is the two seconds and Bounded's 25 the one second.
const int Bounded = 25;
// Longer than Bounded's one second, so frames queued before this sleep are overdue when it ends.
const std::chrono::milliseconds PastTheBacklog(1500);

// Ports opened meanwhile run on one core of the process: their threads take the mask of the thread
// that opens them. The mask comes back at the end.
struct OneCore
{
    // The thread's mask at construction; the destructor restores it.
    cpu_set_t before;
    bool pinned = false;
    OneCore()
    {
        CPU_ZERO(&before);
        // pid 0 means the calling thread; if the query fails, pinned stays false and the test's
        // QVERIFY on it fails.
        if (sched_getaffinity(0, sizeof before, &before) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        // Keeps the lowest-numbered core of the old mask: the loop stops as soon as one bit is
        // set.
        for (int core = 0; core < CPU_SETSIZE && CPU_COUNT(&one) == 0; ++core)
            if (CPU_ISSET(core, &before))
                CPU_SET(core, &one);
        // pinned tells both the test and the destructor whether the mask was changed.
        pinned = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCore()
    {
        if (pinned)
            sched_setaffinity(0, sizeof before, &before);
    }
};

} // namespace

// A raw recording: the units in the adapters' framing, one after the other.
bool WriteFramedFile(const QString &path, const std::vector<TestAccessUnit> &units, uint32_t stamp)
{
    // Succeeds only if the file opens and every byte of the framed stream is written, using the
    // same framing arguments as the stream tests.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const auto bytes = CTestEncoder::Frame(units, 25, W, H, stamp);
    return f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

// Qt Test cases: each private slot runs once, or once per row when it has a _data slot.
class TestPlayApi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void liveStreamDecodes_data();
    void liveStreamDecodes();
    void portsAreBoundsChecked_data();
    void portsAreBoundsChecked();
    void noCallbackAfterStopPlay();
    void stopFromInsideTheCallback();
    void openFeedCloseFromManyThreads();
    void filePlayback_data();
    void filePlayback();
    void reorderedFileShowsItsLastPictures();
    void pauseStepAndSeek();
    void snapshot_data();
    void snapshot();
    void recordAndPlayBack_data();
    void recordAndPlayBack();
    void colourVolumeAndTime();
    void pacedStreamKeepsItsBuffer();
    void liveStreamDropsToNextKeyFrame();
    void liveBacklogIsBoundedByTime_data();
    void liveBacklogIsBoundedByTime();
    void liveDecodingTakesTurnsAtTheCores();
    void playbackKeepsEveryFrame_data();
    void playbackKeepsEveryFrame();
    void heldPicturesOutliveTheirPort();
    void talkAudioPort();
    void microphoneCapture();

private:
    // Clips encoded once in initTestCase and shared by the tests: 40 H.264 units and 20 H.265
    // units of W×H.
    std::vector<TestAccessUnit> m_h264, m_h265;
    // Packed stamp put in every key header; colourVolumeAndTime reads it back through
    // PLAYAPI_QUERY_TIME.
    uint32_t m_stamp = 0;
    // Scratch directory for the written files; QTemporaryDir removes it with the test object.
    QTemporaryDir m_dir;
};

void TestPlayApi::initTestCase()
{
    // Every file path below comes from this directory, so it must exist.
    QVERIFY(m_dir.isValid());
    m_h264 = CTestEncoder::Encode(AV_CODEC_ID_H264, W, H, 40, 5);
    m_h265 = CTestEncoder::Encode(AV_CODEC_ID_HEVC, W, H, 20, 5);
    // Later tests depend on these counts, for example 40 pictures for a whole H.264 clip.
    QCOMPARE(int(m_h264.size()), 40);
    QCOMPARE(int(m_h265.size()), 20);
    m_stamp = CTestEncoder::PackTime(2024, 5, 6, 7, 8, 9);
}

void TestPlayApi::liveStreamDecodes_data()
{
    QTest::addColumn<bool>("h265");
    QTest::addColumn<int>("split"); // >0 chunk size, 0 header and frame apart, -1 frame by frame
    for (bool h265 : {false, true}) {
        const char *c = h265 ? "H.265" : "H.264";
        // Each row gives the split value that liveStreamDecodes branches on.
        QTest::newRow(qPrintable(QString("%1 frame by frame").arg(c))) << h265 << -1;
        QTest::newRow(qPrintable(QString("%1 header apart").arg(c))) << h265 << 0;
        QTest::newRow(qPrintable(QString("%1 one byte").arg(c))) << h265 << 1;
        // 777-byte chunks, so chunk ends fall at varying places inside headers and units.
        QTest::newRow(qPrintable(QString("%1 odd chunks").arg(c))) << h265 << 777;
    }
}

void TestPlayApi::liveStreamDecodes()
{
    QFETCH(bool, h265);
    QFETCH(int, split);
    const auto &units = h265 ? m_h265 : m_h264;
    const int port = 3;
    Sink sink;
    const PortCloser closer{port};
    // The open mode is set before the open.
    QVERIFY(PlayApi_SetStreamOpenMode(port, 0));
    QVERIFY(PlayApi_OpenStreamEx(port, 7680000, PLAYAPI_STREAM_LIVE, OnFrame, 1, &sink));
    // A second open of a port that is already open is refused.
    QVERIFY(!PlayApi_OpenStreamEx(port, 7680000, PLAYAPI_STREAM_LIVE, OnFrame, 1, &sink));
    QVERIFY(PlayApi_SetDisplayBuf(port, Patient));
    QVERIFY(PlayApi_StartPlay(port, nullptr));
    // A positive split feeds the whole framed stream in fixed chunks; otherwise each unit gets its
    // own header, and key units get the key header.
    if (split > 0) {
        Feed(port, CTestEncoder::Frame(units, 25, W, H, m_stamp), size_t(split));
    } else {
        for (const auto &au : units) {
            auto h = au.key ? CTestEncoder::KeyHeader(25, W, H, m_stamp, uint32_t(au.data.size()))
                            : CTestEncoder::OtherHeader(uint32_t(au.data.size()));
            if (split == 0) {
                // Header and data go in separate calls: the header call passes 1 for a key header
                // and 3 otherwise, and the data call always passes 3.
                QVERIFY(PlayApi_InputData(port, h.data(), int(h.size()), au.key ? 1 : 3));
                QVERIFY(PlayApi_InputData(port, au.data.data(), int(au.data.size()), 3));
            } else {
                // For split -1 the header and unit are joined and sent in one call.
                h.insert(h.end(), au.data.begin(), au.data.end());
                QVERIFY(PlayApi_InputData(port, h.data(), int(h.size()), 3));
            }
        }
    }
    // Waits up to 60 s until every unit has come out as a picture.
    QTRY_COMPARE_WITH_TIMEOUT(sink.frames.load(), int(units.size()), 60000);
    QCOMPARE(bool(PlayApi_GetH265(port)), h265);
    QVERIFY(PlayApi_StopPlay(port));
    QVERIFY(PlayApi_CloseStream(port));
    // Once closed, the port refuses another close.
    QVERIFY(!PlayApi_CloseStream(port));
    QCOMPARE(sink.width, W);
    QCOMPARE(sink.height, H);
    // 36000 bytes: tight I420 with no stride padding.
    QCOMPARE(sink.size, W * H * 3 / 2);
    QCOMPARE(sink.badLayout, 0);
    QVERIFY(sink.first != sink.last); // the picture moves
    // All callbacks came from a single thread that is not the test thread, so decoding runs on a
    // thread of the port.
    QCOMPARE(int(sink.threads.size()), 1);
    QVERIFY(*sink.threads.begin() != std::this_thread::get_id());
}

void TestPlayApi::portsAreBoundsChecked_data()
{
    QTest::addColumn<int>("port");
    // Rows just past both ends of the port numbers, plus the int limits.
    QTest::newRow("-1") << -1;
    QTest::newRow("128") << 128;
    QTest::newRow("INT_MIN") << INT_MIN;
    QTest::newRow("INT_MAX") << INT_MAX;
}

void TestPlayApi::portsAreBoundsChecked()
{
    QFETCH(int, port);
    Sink sink;
    // Sixteen bytes with the first four set and the rest zero, so the input is non-empty.
    const uint8_t data[16] = {0, 0, 1, 0xFC};
    char buf[24];
    int len = 0, b = 0, c = 0, s = 0, h = 0;
    // Every call on such a port must fail, and the getters below must return 0.
    QVERIFY(!PlayApi_OpenStreamEx(port, 7680000, 0, OnFrame, 1, &sink));
    QVERIFY(!PlayApi_OpenStream(port, nullptr, 0, 1024000));
    QVERIFY(!PlayApi_OpenFileEx(port, "x.mp4", OnEnd, OnFrame, &sink));
    QVERIFY(!PlayApi_InputData(port, data, sizeof data, 3));
    QVERIFY(!PlayApi_StartPlay(port, nullptr));
    QVERIFY(!PlayApi_CloseStream(port));
    QVERIFY(!PlayApi_CatchPic(port, "x.jpg", 0));
    QVERIFY(!PlayApi_SetColor(port, 0, 64, 64, 64, 64));
    QVERIFY(!PlayApi_GetColor(port, 0, &b, &c, &s, &h));
    QVERIFY(!PlayApi_QueryInfo(port, 1, buf, sizeof buf, &len));
    QVERIFY(!PlayApi_SetVolume(port, 100));
    QCOMPARE(PlayApi_GetVolume(port), 0);
    QCOMPARE(PlayApi_GetPlayPos(port), 0.0f);
    QCOMPARE(PlayApi_GetSourceBufferRemain(port), 0);
    QVERIFY(!PlayApi_StartDataRecord(port, "x.h264", 0));
    QVERIFY(!PlayApi_PlaySound(port));
}

void TestPlayApi::noCallbackAfterStopPlay()
{
    const int port = 5;
    const auto bytes = CTestEncoder::Frame(m_h264, 25, W, H, m_stamp);
    // Five rounds on one port, each with a heap sink deleted right after the close, so a late
    // callback is counted or shows up as a use after free.
    for (int round = 0; round < 5; ++round) {
        auto *sink = new Sink;
        QVERIFY(PlayApi_OpenStreamEx(port, 7680000, 0, OnFrame, 1, sink));
        QVERIFY(PlayApi_StartPlay(port, nullptr));
        std::atomic<bool> feeding{true};
        // Keeps pushing the whole clip in 4 KiB pieces, before and after the stop, until feeding
        // is cleared.
        std::thread feeder([&] {
            while (feeding)
                Feed(port, bytes, 4096);
        });
        QTRY_VERIFY_WITH_TIMEOUT(sink->frames.load() > 3, 60000);
        QVERIFY(PlayApi_StopPlay(port));
        // Set only after StopPlay returns, so late counts only callbacks that read the flag after
        // the stop.
        sink->stopped = true;
        // More data and time while stopped: still nothing may arrive.
        const int before = sink->frames;
        Feed(port, bytes, 8192);
        feeding = false;
        // The feeder is joined before CloseStream, so no input call in this test overlaps the
        // close.
        feeder.join();
        QVERIFY(PlayApi_CloseStream(port));
        QCOMPARE(sink->late.load(), 0);
        // frames must not have grown since the stop, across the extra feed and the feeder's last
        // pieces.
        QCOMPARE(sink->frames.load(), before);
        delete sink;
    }
}

namespace {

// Stops its own port from inside the first picture; a close there is refused.
void StopOnFirstFrame(int port, const char *buf, int size, int width, int height, int stamp, int type, void *user)
{
    Sink *s = static_cast<Sink *>(user);
    // True only for the first picture, because OnFrame increments frames after this check. A close
    // from inside the callback must fail, and a success counts as late; StopPlay is then called
    // from the callback's own thread.
    if (s->frames == 0) {
        if (PlayApi_CloseStream(port))
            ++s->late;
        PlayApi_StopPlay(port);
    }
    // Every picture is recorded, the first one included.
    OnFrame(port, buf, size, width, height, stamp, type, user);
}

} // namespace

void TestPlayApi::stopFromInsideTheCallback()
{
    const int port = 12;
    Sink sink;
    const PortCloser closer{port};
    QVERIFY(PlayApi_OpenStreamEx(port, 7680000, 0, StopOnFirstFrame, 1, &sink));
    QVERIFY(PlayApi_SetDisplayBuf(port, Patient));
    QVERIFY(PlayApi_StartPlay(port, nullptr));
    // The whole clip in 64 KiB chunks.
    Feed(port, CTestEncoder::Frame(m_h264, 25, W, H, m_stamp), 65536);
    QTRY_COMPARE_WITH_TIMEOUT(sink.frames.load(), 1, 60000);
    // Stopped after the first frame: the rest stays queued and nothing more is delivered.
    QCOMPARE(PlayApi_GetBufferValue(port, PLAYAPI_BUF_DECODED), int(m_h264.size()) - 1);
    // After the in-callback stop, a close from the test thread succeeds.
    QVERIFY(PlayApi_CloseStream(port));
    QCOMPARE(sink.frames.load(), 1);
    QCOMPARE(sink.late.load(), 0);
}

void TestPlayApi::openFeedCloseFromManyThreads()
{
    const auto bytes = CTestEncoder::Frame(m_h264, 25, W, H, m_stamp);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    threads.reserve(4);
    // Each owner opens, feeds and closes its port and frees its sink right after the close.
    for (int t = 0; t < 4; ++t) {
        // Ports 40 to 43, one per thread, each opened and closed 12 times. Chunk sizes grow by 997
        // bytes a round, from 1000 to 11967.
        threads.emplace_back([&, t] {
            const int port = 40 + t;
            for (int i = 0; i < 12; ++i) {
                auto *sink = new Sink;
                if (!PlayApi_OpenStreamEx(port, 7680000, 0, OnFrame, 1, sink) || !PlayApi_StartPlay(port, nullptr))
                    ++failures;
                Feed(port, bytes, 1000 + 997 * size_t(i));
                // Rounds 0, 3, 6 and 9 stop before the close, so the close runs both on a playing
                // port and on a stopped one.
                if (i % 3 == 0)
                    PlayApi_StopPlay(port);
                if (!PlayApi_CloseStream(port))
                    ++failures;
                delete sink;
            }
        });
    }
    // Two owners race for one port while a third thread feeds it and takes snapshots.
    std::atomic<bool> running{true};
    for (int t = 0; t < 2; ++t) {
        // Only one of the two threads can have port 50 open at a time. A refused open is expected
        // and not counted, and the sink is freed either way.
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                auto *sink = new Sink;
                if (PlayApi_OpenStreamEx(50, 7680000, 0, OnFrame, 1, sink)) {
                    PlayApi_StartPlay(50, nullptr);
                    std::this_thread::yield();
                    PlayApi_CloseStream(50);
                }
                delete sink;
            }
        });
    }
    // Calls on port 50 whether or not it is open, racing the owners' opens and closes; every
    // result is ignored.
    std::thread intruder([&] {
        const QString pic = m_dir.filePath("race.jpg");
        while (running) {
            Feed(50, bytes, 3000);
            PlayApi_GetH265(50);
            PlayApi_CatchPic(50, pic.toUtf8().constData(), 0);
            PlayApi_GetSourceBufferRemain(50);
        }
    });
    // The intruder is stopped only after every owner has finished, so it overlaps all of their
    // opens and closes.
    for (auto &t : threads)
        t.join();
    running = false;
    intruder.join();
    // A last close in case port 50 is still open; its result is not checked.
    PlayApi_CloseStream(50);
    // Only the four owners of ports 40 to 43 count failures.
    QCOMPARE(failures.load(), 0);
}

void TestPlayApi::filePlayback_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("h265");
    QTest::newRow("mp4 H.264") << "a264.mp4" << false;
    QTest::newRow("mp4 H.265") << "a265.mp4" << true;
    QTest::newRow("avi H.264") << "a264.avi" << false;
    QTest::newRow("avi H.265") << "a265.avi" << true;
    // Names without a container extension take the framed-file branch in filePlayback.
    QTest::newRow("framed H.264") << "02_Gate_1_20201210_075510.h264" << false;
    QTest::newRow("framed H.265") << "02_Gate_1_20201210_075510.h265" << true;
}

void TestPlayApi::filePlayback()
{
    QFETCH(QString, name);
    QFETCH(bool, h265);
    const auto &units = h265 ? m_h265 : m_h264;
    const QString path = m_dir.filePath(name);
    // .mp4 and .avi files are muxed with libavformat; any other name gets the raw framed stream.
    if (name.endsWith(".mp4") || name.endsWith(".avi")) {
        QVERIFY(CTestMuxer::Write(path.toStdString(), h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264, W, H, units));
    } else {
        QVERIFY(WriteFramedFile(path, units, m_stamp));
    }
    const int port = 76;
    Sink sink;
    const PortCloser closer{port};
    // A path that does not exist is refused, and the same port then opens the real file.
    QVERIFY(!PlayApi_OpenFileEx(port, m_dir.filePath("missing.mp4").toUtf8().constData(), OnEnd, OnFrame, &sink));
    QVERIFY(PlayApi_OpenFileEx(port, path.toUtf8().constData(), OnEnd, OnFrame, &sink));
    // Four speed steps are accepted and a fifth is refused, so the file plays at the top speed.
    for (int i = 0; i < 4; ++i)
        QVERIFY(PlayApi_PlayFast(port));
    QVERIFY(!PlayApi_PlayFast(port)); // the top speed
    QVERIFY(PlayApi_StartPlay(port, nullptr));
    // Exactly one end notice, and by then every unit has come out as a picture.
    QTRY_COMPARE_WITH_TIMEOUT(sink.ends.load(), 1, 60000);
    QCOMPARE(sink.frames.load(), int(units.size()));
    // At the end the position reads exactly 1.0.
    QCOMPARE(PlayApi_GetPlayPos(port), 1.0f);
    QCOMPARE(bool(PlayApi_GetH265(port)), h265);
    QVERIFY(PlayApi_CloseFile(port));
    QCOMPARE(sink.width, W);
    QCOMPARE(sink.height, H);
    QCOMPARE(sink.badLayout, 0);
    QVERIFY(sink.first != sink.last);
}

void TestPlayApi::reorderedFileShowsItsLastPictures()
{
    // B-frames make the decoder hold pictures back: the end of the file must bring them out
    // before the end notice.
    const auto units = CTestEncoder::Encode(AV_CODEC_ID_H264, W, H, 24, 12, 2);
    QVERIFY(units.size() == 24);
    const QString path = m_dir.filePath("reordered.h264");
    QVERIFY(WriteFramedFile(path, units, m_stamp));
    const int port = 77;
    Sink sink;
    const PortCloser closer{port};
    QVERIFY(PlayApi_OpenFileEx(port, path.toUtf8().constData(), OnEnd, OnFrame, &sink));
    // The speed steps are not checked here; only the frame count matters.
    for (int i = 0; i < 4; ++i)
        PlayApi_PlayFast(port);
    QVERIFY(PlayApi_StartPlay(port, nullptr));
    QTRY_COMPARE_WITH_TIMEOUT(sink.ends.load(), 1, 60000);
    // Every unit comes out as a picture, the held-back ones included.
    QCOMPARE(sink.frames.load(), int(units.size()));
    QVERIFY(PlayApi_CloseFile(port));
}

void TestPlayApi::pauseStepAndSeek()
{
    const QString path = m_dir.filePath("steps.mp4");
    QVERIFY(CTestMuxer::Write(path.toStdString(), AV_CODEC_ID_H264, W, H, m_h264));
    const int port = 77;
    Sink sink;
    const PortCloser closer{port};
    QVERIFY(PlayApi_OpenFileEx(port, path.toUtf8().constData(), OnEnd, OnFrame, &sink));
    // Both the pause and one step are asked for before StartPlay.
    QVERIFY(PlayApi_PlayPause(port, 1));
    QVERIFY(PlayApi_PlayOneByOneForhead(port));
    QVERIFY(PlayApi_StartPlay(port, nullptr)); // starts paused, with the one step asked for
    QTRY_COMPARE_WITH_TIMEOUT(sink.frames.load(), 1, 30000);
    QVERIFY(PlayApi_PlayOneByOneForhead(port));
    QVERIFY(PlayApi_PlayOneByOneForhead(port));
    // Two more steps bring the count to three.
    QTRY_COMPARE_WITH_TIMEOUT(sink.frames.load(), 3, 30000);
    int stamp = 0;
    {
        // Read under the lock, since the callback writes it.
        std::lock_guard<std::mutex> lock(sink.mutex);
        stamp = sink.lastStamp;
    }
    QCOMPARE(stamp, 80); // the third frame at 25 fps
    // One step back from the third frame shows the second, at 40.
    QVERIFY(PlayApi_PlayOneByOneBack(port));
    QTRY_COMPARE_WITH_TIMEOUT(sink.frames.load(), 4, 30000);
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        QCOMPARE(sink.lastStamp, 40);
    }
    // Jump to the middle and play one step from there.
    QVERIFY(!PlayApi_SetPlayPos(port, 1.5f));
    QVERIFY(PlayApi_SetPlayPos(port, 0.5f));
    QVERIFY(PlayApi_PlayOneByOneForhead(port));
    QTRY_COMPARE_WITH_TIMEOUT(sink.frames.load(), 5, 30000);
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        // The clip is 40 units of 40 ms, so the middle is 800; the step may land at or somewhat
        // before it.
        QVERIFY2(sink.lastStamp >= 600 && sink.lastStamp <= 800, qPrintable(QString::number(sink.lastStamp)));
    }
    const float pos = PlayApi_GetPlayPos(port);
    QVERIFY2(pos > 0.4f && pos < 0.6f, qPrintable(QString::number(pos)));
    QVERIFY(PlayApi_CloseFile(port));
    // No end notice, because playback never reached the end.
    QCOMPARE(sink.ends.load(), 0);
}

void TestPlayApi::snapshot_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("JPEG") << 0 << "snap.jpg";
    QTest::newRow("BMP") << 1 << "snap.bmp";
}

void TestPlayApi::snapshot()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    const int port = 7;
    const QByteArray path = m_dir.filePath(name).toUtf8();
    Sink sink;
    const PortCloser closer{port};
    QVERIFY(PlayApi_OpenStreamEx(port, 7680000, 0, OnFrame, 1, &sink));
    QVERIFY(PlayApi_SetDisplayBuf(port, Patient));
    // Before any input there is no picture, so the snapshot is refused.
    QVERIFY(!PlayApi_CatchPic(port, path.constData(), type)); // no picture yet
    QVERIFY(PlayApi_StartPlay(port, nullptr));
    Feed(port, CTestEncoder::Frame(m_h264, 25, W, H, m_stamp), 65536);
    QTRY_COMPARE_WITH_TIMEOUT(sink.frames.load(), int(m_h264.size()), 60000);
    // Taken only after every unit has been decoded.
    QVERIFY(PlayApi_CatchPic(port, path.constData(), type));
    QVERIFY(PlayApi_StopPlay(port));
    QVERIFY(PlayApi_CloseStream(port));
    QImage image(QString::fromUtf8(path));
    QCOMPARE(image.size(), QSize(W, H));
    QFile f(QString::fromUtf8(path));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(2);
    // The file starts with its format's signature: the JPEG start-of-image marker, or "BM" for a
    // bitmap.
    QCOMPARE(head, type == 0 ? QByteArray("\xFF\xD8", 2) : QByteArray("BM"));
    // U 64 / V 192 is a red picture: red well above green and blue.
    const QRgb px = image.pixel(W / 2, H / 2);
    QVERIFY(qRed(px) > qGreen(px) + 50 && qRed(px) > qBlue(px) + 50);
}

void TestPlayApi::recordAndPlayBack_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("h265");
    // Each format is recorded for both codecs and then played back as a file.
    QTest::newRow("raw H.264") << int(PLAYAPI_RECORD_RAW) << "rec.h264" << false;
    QTest::newRow("raw H.265") << int(PLAYAPI_RECORD_RAW) << "rec.h265" << true;
    QTest::newRow("AVI H.264") << int(PLAYAPI_RECORD_AVI) << "rec264.avi" << false;
    QTest::newRow("AVI H.265") << int(PLAYAPI_RECORD_AVI) << "rec265.avi" << true;
    QTest::newRow("MP4 H.264") << int(PLAYAPI_RECORD_MP4) << "rec264.mp4" << false;
    QTest::newRow("MP4 H.265") << int(PLAYAPI_RECORD_MP4) << "rec265.mp4" << true;
}

void TestPlayApi::recordAndPlayBack()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(bool, h265);
    const auto &units = h265 ? m_h265 : m_h264;
    const QByteArray path = m_dir.filePath(name).toUtf8();
    const int port = 8;
    Sink live;
    const PortCloser closerLive{port};
    QVERIFY(PlayApi_OpenStreamEx(port, 7680000, 0, OnFrame, 1, &live));
    QVERIFY(PlayApi_StartPlay(port, nullptr));
    // A stray non-key frame first: the recording starts at the key frame.
    const auto stray = CTestEncoder::Frame({units[1]}, 25, W, H, m_stamp);
    // Recording starts before any data arrives; a second start on the same port is refused.
    QVERIFY(PlayApi_StartDataRecord(port, path.constData(), type));
    QVERIFY(!PlayApi_StartDataRecord(port, path.constData(), type));
    // The stray frame goes in one piece, then the whole clip in 5000-byte chunks.
    Feed(port, stray, stray.size());
    Feed(port, CTestEncoder::Frame(units, 25, W, H, m_stamp), 5000);
    QVERIFY(PlayApi_StopDataRecord(port));
    // A second stop is refused as well.
    QVERIFY(!PlayApi_StopDataRecord(port));
    QVERIFY(PlayApi_CloseStream(port));

    Sink played;
    // A second closer for the same port covers the playback phase; the first closer also runs, on
    // an already closed port.
    const PortCloser closerPlayed{port};
    QVERIFY(PlayApi_OpenFileEx(port, path.constData(), OnEnd, OnFrame, &played));
    for (int i = 0; i < 4; ++i)
        PlayApi_PlayFast(port);
    QVERIFY(PlayApi_StartPlay(port, nullptr));
    QTRY_COMPARE_WITH_TIMEOUT(played.ends.load(), 1, 60000);
    QVERIFY(PlayApi_CloseFile(port));
    // Playback shows exactly the clip's units, so the stray frame was not recorded.
    QCOMPARE(played.frames.load(), int(units.size()));
    QCOMPARE(played.width, W);
    QCOMPARE(played.height, H);
    QCOMPARE(played.badLayout, 0);
}

void TestPlayApi::colourVolumeAndTime()
{
    const int port = 9;
    Sink sink;
    const PortCloser closer{port};
    QVERIFY(PlayApi_OpenStreamEx(port, 7680000, 0, OnFrame, 1, &sink));
    QVERIFY(PlayApi_SetDisplayBuf(port, Patient));
    QVERIFY(PlayApi_StartPlay(port, nullptr));
    char buf[24];
    int len = 0;
    QVERIFY(!PlayApi_QueryInfo(port, PLAYAPI_QUERY_TIME, buf, sizeof buf, &len)); // no key frame yet
    // The clip is split at 20 so that pictures from before and after the colour change can be
    // compared.
    const std::vector<TestAccessUnit> firstHalf(m_h264.begin(), m_h264.begin() + 20);
    const std::vector<TestAccessUnit> secondHalf(m_h264.begin() + 20, m_h264.end());
    Feed(port, CTestEncoder::Frame(firstHalf, 25, W, H, m_stamp), 65536);
    QTRY_COMPARE_WITH_TIMEOUT(sink.frames.load(), 20, 60000);
    double neutral = 0;
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        // Mean luma of the last picture before the change.
        neutral = Mean(sink.last.data(), size_t(W) * H);
    }
    // The first of the four values is refused at 129 and accepted at 128, with the others left at
    // 64.
    QVERIFY(!PlayApi_SetColor(port, 0, 129, 64, 64, 64));
    QVERIFY(PlayApi_SetColor(port, 0, 128, 64, 64, 64));
    int b = 0, c = 0, s = 0, h = 0;
    QVERIFY(PlayApi_GetColor(port, 0, &b, &c, &s, &h));
    QCOMPARE(QVector<int>({b, c, s, h}), QVector<int>({128, 64, 64, 64}));
    Feed(port, CTestEncoder::Frame(secondHalf, 25, W, H, m_stamp), 65536);
    QTRY_COMPARE_WITH_TIMEOUT(sink.frames.load(), 40, 60000);
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        // With that value raised from 64 to 128, the later pictures' mean luma is more than 60
        // higher.
        QVERIFY(Mean(sink.last.data(), size_t(W) * H) > neutral + 60);
    }
    QVERIFY(!PlayApi_QueryInfo(port, PLAYAPI_QUERY_TIME, buf, 20, &len)); // too small
    QVERIFY(PlayApi_QueryInfo(port, PLAYAPI_QUERY_TIME, buf, sizeof buf, &len));
    // Six 32-bit fields, 24 bytes.
    QCOMPARE(len, 24);
    int32_t t[6];
    memcpy(t, buf, sizeof t);
    // The six values passed to PackTime in initTestCase come back in order.
    QCOMPARE(QVector<int>({t[0], t[1], t[2], t[3], t[4], t[5]}), QVector<int>({2024, 5, 6, 7, 8, 9}));
    // 65536 is refused and 1000 is accepted, and GetVolume returns the value set.
    QVERIFY(!PlayApi_SetVolume(port, 65536));
    QVERIFY(PlayApi_SetVolume(port, 1000));
    QCOMPARE(PlayApi_GetVolume(port), 1000);
    QVERIFY(PlayApi_RefreshPlay(port));
    QTRY_COMPARE_WITH_TIMEOUT(sink.frames.load(), 41, 30000); // the last picture again
    QVERIFY(PlayApi_StopPlay(port));
    QVERIFY(PlayApi_CloseStream(port));
    // SetColor is still accepted on the port after it is closed.
    QVERIFY(PlayApi_SetColor(port, 0, 64, 64, 64, 64));
}

void TestPlayApi::pacedStreamKeepsItsBuffer()
{
    const int port = 78;
    Sink sink;
    const PortCloser closer{port};
    // A FILE-mode stream with a 5000-byte source buffer and no StartPlay, so nothing drains it.
    QVERIFY(PlayApi_OpenStreamEx(port, 5000, PLAYAPI_STREAM_FILE, OnFrame, 1, &sink));
    const auto bytes = CTestEncoder::Frame(m_h264, 25, W, H, m_stamp);
    QVERIFY(bytes.size() > 5000);
    bool refused = false;
    // Pieces of 1000 bytes until the first refusal; the loop stops there.
    for (size_t pos = 0; pos < bytes.size() && !refused; pos += 1000)
        refused = !PlayApi_InputData(port, bytes.data() + pos, int(std::min<size_t>(1000, bytes.size() - pos)), 3);
    QVERIFY(refused);
    // The buffer holds data but never more than its 5000 bytes.
    QVERIFY(PlayApi_GetSourceBufferRemain(port) > 0);
    QVERIFY(PlayApi_GetSourceBufferRemain(port) <= 5000);
    QVERIFY(PlayApi_ResetSourceBuffer(port));
    // After the reset the buffer reads empty.
    QCOMPARE(PlayApi_GetSourceBufferRemain(port), 0);
    QVERIFY(PlayApi_CloseStream(port));
    // No pictures, because playback was never started.
    QCOMPARE(sink.frames.load(), 0);
}

void TestPlayApi::liveStreamDropsToNextKeyFrame()
{
    const int port = 11;
    Sink sink;
    const PortCloser closer{port};
    QVERIFY(PlayApi_OpenStreamEx(port, 7680000, PLAYAPI_STREAM_LIVE, OnFrame, 1, &sink));
    QVERIFY(PlayApi_SetDisplayBuf(port, Patient));
    // Nothing is decoded before the start, so the queue overflows.
    const auto bytes = CTestEncoder::Frame(m_h264, 25, W, H, m_stamp);
    // Three copies of the clip, 120 units, all before StartPlay.
    for (int i = 0; i < 3; ++i)
        Feed(port, bytes, 10000);
    const int queued = PlayApi_GetBufferValue(port, PLAYAPI_BUF_DECODED);
    // Some frames are queued, but no more than 50.
    QVERIFY2(queued > 0 && queued <= 50, qPrintable(QString::number(queued)));
    QVERIFY(PlayApi_StartPlay(port, nullptr));
    // What is left starts at a key frame and decodes whole.
    QTRY_COMPARE_WITH_TIMEOUT(sink.frames.load(), queued, 60000);
    QVERIFY(PlayApi_StopPlay(port));
    QVERIFY(PlayApi_CloseStream(port));
    QCOMPARE(sink.badLayout, 0);
}

void TestPlayApi::liveBacklogIsBoundedByTime_data()
{
    QTest::addColumn<bool>("h265");
    QTest::addColumn<bool>("moreComes"); // the stream goes on while the decoder is held, or stops
    for (bool h265 : {false, true}) {
        const char *c = h265 ? "H.265" : "H.264";
        QTest::newRow(qPrintable(QString("%1, more comes").arg(c))) << h265 << true;
        QTest::newRow(qPrintable(QString("%1, nothing more comes").arg(c))) << h265 << false;
    }
}

void TestPlayApi::liveBacklogIsBoundedByTime()
{
    QFETCH(bool, h265);
    QFETCH(bool, moreComes);
    const auto &units = h265 ? m_h265 : m_h264;
    // Units 0 and 5 must be key frames and unit 4 must not; the skip counts below depend on it.
    QVERIFY(units[0].key && units[5].key && !units[4].key);
    // Sends one unit and its header in a single call, and returns whether the input was accepted.
    auto feed = [&](int port, int i) {
        const auto &unit = units[size_t(i)];
        auto bytes = unit.key ? CTestEncoder::KeyHeader(25, W, H, m_stamp, uint32_t(unit.data.size()))
                              : CTestEncoder::OtherHeader(uint32_t(unit.data.size()));
        bytes.insert(bytes.end(), unit.data.begin(), unit.data.end());
        return bool(PlayApi_InputData(port, bytes.data(), int(bytes.size()), 3));
    };
    // The key frame's picture, decoded on a port of its own.
    std::vector<uint8_t> keyPicture;
    {
        // A separate port decodes unit 5 alone to get the reference picture; its closer runs at
        // the end of this block.
        const int port = 14;
        Sink alone;
        const PortCloser closer{port};
        QVERIFY(PlayApi_OpenStreamEx(port, 7680000, PLAYAPI_STREAM_LIVE, OnFrame, 1, &alone));
        QVERIFY(PlayApi_SetDisplayBuf(port, Patient));
        QVERIFY(PlayApi_StartPlay(port, nullptr));
        QVERIFY(feed(port, 5));
        QTRY_COMPARE_WITH_TIMEOUT(alone.frames.load(), 1, 60000);
        keyPicture = alone.first;
    }

    const int port = 13;
    HeldSink sink;
    const PortCloser closer{port};
    const HoldReleaser releaser{sink};
    QVERIFY(PlayApi_OpenStreamEx(port, 7680000, PLAYAPI_STREAM_LIVE, OnHeldFrame, 1, &sink));
    // The held port gets the one-second bound.
    QVERIFY(PlayApi_SetDisplayBuf(port, Bounded));
    QVERIFY(PlayApi_StartPlay(port, nullptr));
    QVERIFY(feed(port, 0));
    QTRY_VERIFY_WITH_TIMEOUT(sink.Holding(), 60000);
    // The decode thread is held in the first picture: what comes meanwhile waits, within the bound.
    for (int i = 1; i <= 3; ++i)
        QVERIFY(feed(port, i));
    // Units 1 to 3 are queued and none is skipped yet.
    QCOMPARE(PlayApi_GetBufferValue(port, PLAYAPI_BUF_DECODED), 3);
    QCOMPARE(PlayApi_GetBufferValue(port, PLAYAPI_BUF_SKIPPED), 0);
    std::this_thread::sleep_for(PastTheBacklog);
    if (moreComes) {
        // The next frame finds them overdue: they go, and so does every frame up to the key.
        QVERIFY(feed(port, 4));
        QCOMPARE(PlayApi_GetBufferValue(port, PLAYAPI_BUF_DECODED), 0);
        // Units 1 to 4 are skipped: the three overdue ones and the new one, which is not a key
        // frame.
        QCOMPARE(PlayApi_GetBufferValue(port, PLAYAPI_BUF_SKIPPED), 4);
        sink.Release();
    } else {
        // The decoder, let go, finds them overdue.
        sink.Release();
        // With no new input, the released decode thread skips the three itself.
        QTRY_COMPARE_WITH_TIMEOUT(PlayApi_GetBufferValue(port, PLAYAPI_BUF_SKIPPED), 3, 60000);
        QCOMPARE(PlayApi_GetBufferValue(port, PLAYAPI_BUF_DECODED), 0);
        // Only the held picture has been delivered.
        QCOMPARE(sink.Count(), size_t(1));
    }
    // Units 5 to 7, starting at the key frame.
    for (int i = 5; i <= 7; ++i)
        QVERIFY(feed(port, i));
    // Four pictures: the held unit 0, then units 5, 6 and 7.
    QTRY_COMPARE_WITH_TIMEOUT(sink.Count(), size_t(4), 60000);
    // The picture after the one held is the key frame's, whole.
    QVERIFY(sink.pictures[1] == keyPicture);
    // The next picture differs from it, so the match above is not a picture repeated.
    QVERIFY(sink.pictures[2] != keyPicture);
    QCOMPARE(PlayApi_GetBufferValue(port, PLAYAPI_BUF_SKIPPED), moreComes ? 4 : 3);
    QVERIFY(PlayApi_StopPlay(port));
    QVERIFY(PlayApi_CloseStream(port));
}

void TestPlayApi::liveDecodingTakesTurnsAtTheCores()
{
    // Always sends the key header, whatever the unit; it is used only on units 0 and 5, both
    // checked to be key frames.
    auto feedKey = [&](int port, int i) {
        const auto &unit = m_h264[size_t(i)];
        auto bytes = CTestEncoder::KeyHeader(25, W, H, m_stamp, uint32_t(unit.data.size()));
        bytes.insert(bytes.end(), unit.data.begin(), unit.data.end());
        return bool(PlayApi_InputData(port, bytes.data(), int(bytes.size()), 3));
    };
    QVERIFY(m_h264[0].key && m_h264[5].key);
    // Pinned before any port opens, so all three ports' threads share a single core.
    const OneCore core;
    QVERIFY(core.pinned);
    const int first = 17, second = 18, third = 19;
    HeldSink held, waiting;
    Sink closed;
    // The releasers are declared later and destroyed first, so held callbacks are let go before
    // the ports close.
    const PortCloser closers[] = {{first}, {second}, {third}};
    const HoldReleaser releasers[] = {{held}, {waiting}};
    QVERIFY(PlayApi_OpenStreamEx(first, 7680000, PLAYAPI_STREAM_LIVE, OnHeldFrame, 1, &held));
    QVERIFY(PlayApi_OpenStreamEx(second, 7680000, PLAYAPI_STREAM_LIVE, OnHeldFrame, 1, &waiting));
    // Only the second port gets the one-second bound.
    QVERIFY(PlayApi_SetDisplayBuf(second, Bounded));
    QVERIFY(PlayApi_OpenStreamEx(third, 7680000, PLAYAPI_STREAM_LIVE, OnFrame, 1, &closed));
    for (int port : {first, second, third})
        QVERIFY(PlayApi_StartPlay(port, nullptr));
    // The one core is busy with the first port's picture: the second port's frame waits its turn.
    QVERIFY(feedKey(first, 0));
    QTRY_VERIFY_WITH_TIMEOUT(held.Holding(), 60000);
    QVERIFY(feedKey(second, 0));
    // The second port's frame is queued but not decoded.
    QCOMPARE(PlayApi_GetBufferValue(second, PLAYAPI_BUF_DECODED), 1);
    std::this_thread::sleep_for(PastTheBacklog);
    // A port that waits for its turn closes at once.
    QVERIFY(feedKey(third, 0));
    QVERIFY(PlayApi_CloseStream(third));
    // The third port never delivered a picture.
    QCOMPARE(closed.frames.load(), 0);
    // Its turn come, the second port's frame is overdue and skipped; the next one is shown.
    held.Release();
    QTRY_COMPARE_WITH_TIMEOUT(PlayApi_GetBufferValue(second, PLAYAPI_BUF_SKIPPED), 1, 60000);
    QCOMPARE(PlayApi_GetBufferValue(second, PLAYAPI_BUF_DECODED), 0);
    // The skipped frame was never shown.
    QCOMPARE(waiting.Count(), size_t(0));
    // A fresh key frame on the second port is delivered and held, then released before the closes.
    QVERIFY(feedKey(second, 5));
    QTRY_VERIFY_WITH_TIMEOUT(waiting.Holding(), 60000);
    waiting.Release();
    QVERIFY(PlayApi_CloseStream(first));
    QVERIFY(PlayApi_CloseStream(second));
}

void TestPlayApi::playbackKeepsEveryFrame_data()
{
    QTest::addColumn<bool>("file");
    QTest::newRow("played-back stream") << false;
    QTest::newRow("local file") << true;
}

void TestPlayApi::playbackKeepsEveryFrame()
{
    QFETCH(bool, file);
    const int port = 15;
    HeldSink sink;
    const PortCloser closer{port};
    const HoldReleaser releaser{sink};
    const auto bytes = CTestEncoder::Frame(m_h264, 25, W, H, m_stamp);
    // The first half goes in before the start, and the rest while the callback is held.
    const size_t half = bytes.size() / 2;
    if (file) {
        const QString path = m_dir.filePath("held.h264");
        QVERIFY(WriteFramedFile(path, m_h264, m_stamp));
        QVERIFY(PlayApi_OpenFileEx(port, path.toUtf8().constData(), OnEnd, OnHeldFrame, &sink));
    } else {
        // A FILE-mode stream, so the test expects the port to keep every frame.
        QVERIFY(PlayApi_OpenStreamEx(port, 7680000, PLAYAPI_STREAM_FILE, OnHeldFrame, 1, &sink));
        Feed(port, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(half)), 4096);
    }
    QVERIFY(PlayApi_StartPlay(port, nullptr));
    QTRY_VERIFY_WITH_TIMEOUT(sink.Holding(), 60000);
    // Held far longer than a live port lets a picture wait, then fed the rest: nothing goes.
    std::this_thread::sleep_for(PastTheBacklog);
    if (!file) {
        Feed(port, std::vector<uint8_t>(bytes.begin() + long(half), bytes.end()), 4096);
        // Input is accepted and queued while the callback is held.
        QVERIFY(PlayApi_GetBufferValue(port, PLAYAPI_BUF_DECODED) > 0);
    }
    // Nothing is skipped, even after 1.5 s held.
    QCOMPARE(PlayApi_GetBufferValue(port, PLAYAPI_BUF_SKIPPED), 0);
    sink.Release();
    // Every unit is delivered.
    QTRY_COMPARE_WITH_TIMEOUT(sink.Count(), m_h264.size(), 60000);
    QCOMPARE(PlayApi_GetBufferValue(port, PLAYAPI_BUF_SKIPPED), 0);
    QVERIFY(PlayApi_StopPlay(port));
    QVERIFY(file ? PlayApi_CloseFile(port) : PlayApi_CloseStream(port));
}

namespace {

// Holds every picture it is handed, with a copy of its bytes as they were then.
struct HoldingSink
{
    std::mutex mutex;
    // Handles from PlayApi_HoldPicture, at most ten.
    std::vector<void *> holds;
    // The buffer pointers those handles were taken on.
    std::vector<const char *> held;
    // Copies of each held buffer as it was handed over.
    std::vector<std::vector<uint8_t>> copies;
    // Counts holds granted on a copy; the test expects none.
    int heldOther = 0;
};

void OnHoldFrame(int port, const char *buf, int size, int, int, int, int, void *user)
{
    auto *s = static_cast<HoldingSink *>(user);
    std::lock_guard<std::mutex> lock(s->mutex);
    // Only the very bytes handed over can be held.
    const std::vector<uint8_t> other(buf, buf + size);
    // A copy has the same bytes at another address, and holding it must be refused.
    if (PlayApi_HoldPicture(port, reinterpret_cast<const char *>(other.data())) != nullptr)
        ++s->heldOther;
    // Only the first ten pictures are held.
    if (s->holds.size() < 10) {
        s->holds.push_back(PlayApi_HoldPicture(port, buf));
        s->held.push_back(buf);
        s->copies.push_back(other);
    }
}

} // namespace

void TestPlayApi::heldPicturesOutliveTheirPort()
{
    const int port = 16;
    HoldingSink sink;
    const PortCloser closer{port};
    QVERIFY(PlayApi_OpenStreamEx(port, 7680000, PLAYAPI_STREAM_LIVE, OnHoldFrame, 1, &sink));
    QVERIFY(PlayApi_SetDisplayBuf(port, Patient));
    QVERIFY(PlayApi_StartPlay(port, nullptr));
    Feed(port, CTestEncoder::Frame(m_h264, 25, W, H, m_stamp), 65536);
    // Waits until the decoded queue is empty.
    QTRY_COMPARE_WITH_TIMEOUT(PlayApi_GetBufferValue(port, PLAYAPI_BUF_DECODED), 0, 60000);
    QVERIFY(PlayApi_StopPlay(port));
    std::lock_guard<std::mutex> lock(sink.mutex);
    // Outside a callback nothing can be held.
    QVERIFY(!sink.held.empty());
    QVERIFY(PlayApi_HoldPicture(port, sink.held.back()) == nullptr);
    QVERIFY(PlayApi_CloseStream(port));
    QCOMPARE(sink.heldOther, 0);
    // The clip has 40 units, so ten pictures were held.
    QCOMPARE(int(sink.holds.size()), 10);
    // Thirty pictures later and with the port closed, each held picture is as it was handed over.
    for (size_t i = 0; i < sink.holds.size(); ++i) {
        QVERIFY(sink.holds[i] != nullptr);
        QVERIFY(
            std::equal(sink.copies[i].begin(), sink.copies[i].end(), reinterpret_cast<const uint8_t *>(sink.held[i])));
    }
    // Released from a new thread, neither the test's nor a port's.
    std::thread([&] {
        for (void *hold : sink.holds)
            PlayApi_ReleasePicture(hold);
    }).join();
}

void TestPlayApi::talkAudioPort()
{
    const int port = 99;
    // Opened with no header and size 0; the mode and display buffer are set after the open.
    QVERIFY(PlayApi_OpenStream(port, nullptr, 0, 1024000));
    QVERIFY(PlayApi_SetStreamOpenMode(port, 0));
    QVERIFY(PlayApi_SetDisplayBuf(port, 6));
    QVERIFY(PlayApi_StartPlay(port, nullptr));
    QVERIFY(PlayApi_PlaySound(port));
    // Four audio frames, one per codec value, each with 480 filler bytes after its header; the
    // input calls pass 10, not the video tests' 3.
    for (uint8_t codec : {uint8_t(14), uint8_t(10), uint8_t(7), uint8_t(12)}) {
        std::vector<uint8_t> frame = CTestEncoder::AudioHeader(codec, 480);
        frame.resize(frame.size() + 480, 0x55);
        QVERIFY(PlayApi_InputData(port, frame.data(), int(frame.size()), 10));
    }
    // Waits until every frame has been consumed.
    QTRY_COMPARE_WITH_TIMEOUT(PlayApi_GetBufferValue(port, PLAYAPI_BUF_DECODED), 0, 30000);
    // StopSound takes no port.
    QVERIFY(PlayApi_StopSound());
    QVERIFY(PlayApi_StopPlay(port));
    QVERIFY(PlayApi_CloseStream(port));
    // Sound is refused once the port is closed.
    QVERIFY(!PlayApi_PlaySound(port));
}

void TestPlayApi::microphoneCapture()
{
    auto *sink = new CaptureSink;
    sink->expected = 960;
    // A null callback is refused.
    QVERIFY(!PlayApi_OpenAudioRecord(nullptr, 16, 8000, 960, 0, sink));
    QVERIFY(PlayApi_OpenAudioRecord(OnCapture, 16, 8000, 960, 0, sink));
    QVERIFY(!PlayApi_OpenAudioRecord(OnCapture, 16, 8000, 960, 0, sink)); // one capture at a time
    // Waits for at least three blocks.
    QTRY_VERIFY_WITH_TIMEOUT(sink->blocks.load() >= 3, 30000);
    QVERIFY(PlayApi_CloseAudioRecord());
    QCOMPARE(sink->wrongSize.load(), 0);
    delete sink; // a block after the close would touch freed memory
    // A second close still returns true.
    QVERIFY(PlayApi_CloseAudioRecord());
}

// Runs the tests with a console application object and no GUI.
QTEST_GUILESS_MAIN(TestPlayApi)
#include "TestPlayApi.moc"
