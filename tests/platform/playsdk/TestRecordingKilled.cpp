// A local recording whose writer is killed (SIGKILL) at random moments, as a crash would end it:
// the file the play library opens still plays every picture up to the last written second.
#include "CTestEncoder.h"

#include "platform/playsdk/CDataRecorder.h"
#include "platform/playsdk/CFramedFileSource.h"
#include "platform/playsdk/CMediaFileSource.h"
#include "platform/playsdk/CVideoDecoder.h"
#include "platform/playsdk/PlayApi.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <poll.h>
#include <random>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const int W = 160;
const int H = 120;
const int kRate = 25;
const int kFrames = 10 * kRate;
const int kKills = 12;

// What the play library shows of a file: the pictures decoded from its first frame to its end.
int PlayedPictures(const std::string &path)
{
    std::unique_ptr<IPlaySource> source;
    if (CFramedFileSource::Recognise(path)) {
        auto framed = std::make_unique<CFramedFileSource>();
        if (!framed->Open(path))
            return -1;
        source = std::move(framed);
    } else {
        auto media = std::make_unique<CMediaFileSource>();
        if (!media->Open(path))
            return -1;
        source = std::move(media);
    }
    CVideoDecoder decoder;
    std::vector<uint8_t> out;
    int pictures = 0;
    const auto count = [&pictures](int, int, int64_t) { ++pictures; };
    PlayFrame frame;
    while (source->Read(frame)) {
        if (frame.kind == PlayFrame::Audio)
            continue;
        if (frame.kind == PlayFrame::VideoKey && !decoder.CodecId()) {
            const int codec = source->CodecId()
                ? source->CodecId()
                : CVideoDecoder::DetectCodec(frame.payload.data(), frame.payload.size());
            const std::vector<uint8_t> extra = source->Extradata();
            decoder.Open(codec, extra.data(), int(extra.size()));
        }
        if (decoder.CodecId())
            decoder.Decode(frame.payload.data(), int(frame.payload.size()), frame.ptsMs, out, count);
    }
    decoder.Drain(out, count);
    return pictures;
}

// The test stream as the port hands it to the recorder.
PlayFrame FrameOf(const TestAccessUnit &unit)
{
    PlayFrame frame;
    frame.kind = unit.key ? PlayFrame::VideoKey : PlayFrame::VideoOther;
    frame.payload = unit.data;
    frame.header = unit.key ? CTestEncoder::KeyHeader(kRate, W, H, 0, uint32_t(unit.data.size()))
                            : CTestEncoder::OtherHeader(uint32_t(unit.data.size()));
    frame.frameRate = unit.key ? kRate : 0;
    frame.width = unit.key ? W : 0;
    frame.height = unit.key ? H : 0;
    return frame;
}

// The process's threads but the first and QTest's watchdog (a plain QThread that only waits on
// its own lock, which the child never takes).
QStringList OtherThreads()
{
    QStringList names;
    const QStringList tasks = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (task != QString::number(getpid()) && comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll().trimmed());
    }
    names.removeOne(QStringLiteral("QThread"));
    return names;
}

struct Shared
{
    std::atomic<int> begun{0};   // frames handed to the recorder
    std::atomic<int> written{0}; // frames whose write returned
};
} // namespace

class TestRecordingKilled : public QObject
{
    Q_OBJECT

    std::vector<TestAccessUnit> m_units;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_units = CTestEncoder::Encode(AV_CODEC_ID_H264, W, H, kFrames, kRate);
        QCOMPARE(int(m_units.size()), kFrames);
    }

    void cutRecordingPlaysToItsLastSecond_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("raw") << int(PLAYAPI_RECORD_RAW) << "cut.h264";
        QTest::newRow("AVI") << int(PLAYAPI_RECORD_AVI) << "cut.avi";
        QTest::newRow("MP4") << int(PLAYAPI_RECORD_MP4) << "cut.mp4";
    }
    void cutRecordingPlaysToItsLastSecond()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        const std::string path = m_dir.filePath(name).toStdString();
        auto *shared = static_cast<Shared *>(
            mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        QVERIFY(shared != MAP_FAILED);
        const auto unmap = qScopeGuard([shared] { munmap(shared, sizeof(Shared)); });
        std::mt19937 random(uint32_t(type) * 7919u + 1u);
        std::uniform_int_distribution<int> signalAt(kRate, kFrames - 1);

        for (int k = 0; k < kKills; ++k) {
            // Forking copies only the calling thread: another could hold a lock the child needs.
            QVERIFY2(OtherThreads().isEmpty(), qPrintable(OtherThreads().join(' ')));
            new (shared) Shared;
            const int at = signalAt(random);
            int ready[2];
            QCOMPARE(pipe(ready), 0);
            const pid_t child = fork();
            if (child == 0) {
                close(ready[0]);
                CDataRecorder recorder;
                if (!recorder.Open(path, type))
                    _exit(3);
                for (int i = 0; i < kFrames; ++i) {
                    shared->begun.store(i + 1);
                    if (!recorder.Write(FrameOf(m_units[size_t(i)]), W, H))
                        _exit(4);
                    shared->written.store(i + 1);
                    if (i + 1 == at) {
                        const char one = 1;
                        if (write(ready[1], &one, 1) != 1)
                            _exit(5);
                    }
                }
                for (;;)
                    pause(); // never closed: only the kill ends it
            }
            close(ready[1]);
            QVERIFY(child > 0);
            pollfd wait{ready[0], POLLIN, 0};
            const bool started = poll(&wait, 1, 120000) == 1;
            close(ready[0]);
            // The kill falls inside the write of a frame after the signalled one, once the child
            // has begun it (or after the last frame when none is left).
            while (started && shared->begun.load() == shared->written.load() && shared->written.load() < kFrames)
                sched_yield();
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            QVERIFY2(started && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                     qPrintable(QStringLiteral("the recorder ended by itself: %1").arg(status)));

            const int written = shared->written.load();
            const int begun = shared->begun.load();
            const int played = PlayedPictures(path);
            std::printf("%s kill %d: %d frames written, %d played\n", qPrintable(name), k + 1, written, played);
            // Everything up to the last whole second written plays; nothing that was not written does
            // (the frame being written when the kill came may have reached the file whole).
            QVERIFY2(played >= written - kRate && played <= begun,
                     qPrintable(QStringLiteral("%1 frames written, %2 played").arg(written).arg(played)));
        }
    }

    // Written so that a crash cuts it cleanly, a recording closed as usual still knows its
    // length and seeks by it.
    void closedRecordingKeepsItsLengthAndSeeks_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("AVI") << int(PLAYAPI_RECORD_AVI) << "whole.avi";
        QTest::newRow("MP4") << int(PLAYAPI_RECORD_MP4) << "whole.mp4";
    }
    void closedRecordingKeepsItsLengthAndSeeks()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        const std::string path = m_dir.filePath(name).toStdString();
        {
            CDataRecorder recorder;
            QVERIFY(recorder.Open(path, type));
            for (const TestAccessUnit &unit : m_units)
                QVERIFY(recorder.Write(FrameOf(unit), W, H));
        }
        QCOMPARE(PlayedPictures(path), kFrames);
        CMediaFileSource source;
        QVERIFY(source.Open(path));
        const int64_t lengthMs = int64_t(kFrames) * 1000 / kRate;
        QVERIFY2(qAbs(source.DurationMs() - lengthMs) <= 1000 / kRate,
                 qPrintable(QString::number(source.DurationMs())));
        QVERIFY(source.Seek(0.5));
        PlayFrame frame;
        QVERIFY(source.Read(frame));
        QCOMPARE(frame.kind, PlayFrame::VideoKey);
        QVERIFY2(qAbs(frame.ptsMs - lengthMs / 2) <= 1000, qPrintable(QString::number(frame.ptsMs)));
    }
};

QTEST_GUILESS_MAIN(TestRecordingKilled)
#include "TestRecordingKilled.moc"
