// The Ferrund recording writers: A-law expansion, the AVI file and the raw file.
#include "SDK/Ferrund/CAVIConver.h"
#include "SDK/Ferrund/CFileNoConvert.h"
#include "SDK/Ferrund/FerrundParserLibrary.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Builds a parser frame with a fixed 704×576, 25 fps, 8000 Hz 16-bit format. In these tests type 1
// is video, type 2 is audio, and a video kind of 0 marks the key frame. The frame only points into
// bytes, so the array must outlive every write that uses it.
StreamParserFrame Frame(int type, int kind, const QByteArray &bytes)
{
    StreamParserFrame f = {};
    f.type = type;
    f.videoKind = kind;
    f.data = reinterpret_cast<const uint8_t *>(bytes.constData());
    f.length = bytes.size();
    f.width = 704;
    f.height = 576;
    f.frameRate = 25;
    f.sampleRate = 8000;
    f.audioBits = 16;
    return f;
}

// Video packets and audio bytes of a media file.
std::map<int, int> Packets(const QString &path)
{
    // Results are keyed by codec type: a video packet adds 1 and an audio packet adds its byte
    // size. A file that fails to open gives an empty map, and the callers' operator[] then reads 0
    // for both types.
    std::map<int, int> out;
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return out;
    AVPacket *p = av_packet_alloc();
    while (av_read_frame(ctx, p) >= 0) {
        const int type = ctx->streams[p->stream_index]->codecpar->codec_type;
        out[type] += type == AVMEDIA_TYPE_AUDIO ? p->size : 1;
        av_packet_unref(p);
    }
    av_packet_free(&p);
    avformat_close_input(&ctx);
    return out;
}

} // namespace

class TestFerrundWriters : public QObject
{
    Q_OBJECT
private slots:
    // Sets the folder the parser library loads from, under the tree named at build time, before
    // any writer is used.
    void initTestCase() { FerrundParserLibrary::SetFolder(KORVEL_TREE "/bin/SDK/Ferrund"); }

    // Each row pairs a code byte with the 16-bit sample it must expand to. Codes that differ only
    // in the top bit, such as 0xD5 and 0x55, give samples of opposite sign.
    void expandsALaw_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("sample");
        QTest::newRow("D5") << 0xD5 << 8;
        QTest::newRow("55") << 0x55 << -8;
        QTest::newRow("AA") << 0xAA << 32256;
        QTest::newRow("2A") << 0x2A << -32256;
        QTest::newRow("00") << 0x00 << -5504;
    }
    void expandsALaw()
    {
        QFETCH(int, code);
        QFETCH(int, sample);
        // Two equal codes go in. The length comes back in bytes of output, so 2 samples × 2 bytes
        // = 4.
        const uint8_t in[2] = {uint8_t(code), uint8_t(code)};
        int16_t out[2] = {};
        int length = 0;
        DecodeG711ALaw(in, out, 2, &length);
        QCOMPARE(int(out[0]), sample);
        QCOMPARE(length, 4);
    }

    void aviTakesFramesFromTheFirstKeyFrame()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("new/folder/clip.avi"); // the folders are made
        CAVIConver avi;
        QCOMPARE(avi.Open(path.toUtf8().constData(), false), 0);
        // Every video frame carries the same bytes; only the kind passed to Frame decides which
        // one is the key frame.
        const QByteArray video = QByteArray("\x00\x00\x00\x01\x65", 5) + QByteArray(3000, 'v');
        const QByteArray audio(320, '\xD5');
        QCOMPARE(avi.WriteFrame(nullptr, 0, 704, 576, 25, Frame(1, 1, video)), -1); // before the key frame
        QCOMPARE(avi.WriteFrame(nullptr, 0, 704, 576, 25, Frame(2, 0, audio)), -1);
        QCOMPARE(avi.WriteFrame(nullptr, 0, 704, 576, 25, Frame(1, 0, video)), 0);
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(avi.WriteFrame(nullptr, 0, 704, 576, 25, Frame(1, 1, video)), 0);
            QCOMPARE(avi.WriteFrame(nullptr, 0, 704, 576, 25, Frame(2, 0, audio)), 0);
        }
        // An audio frame of any size is decoded whole, into no fixed area.
        QCOMPARE(avi.WriteFrame(nullptr, 0, 704, 576, 25, Frame(2, 0, QByteArray(400000, '\x55'))), 0);
        QCOMPARE(avi.Close(), 0);
        QCOMPARE(avi.WriteFrame(nullptr, 0, 704, 576, 25, Frame(1, 0, video)), -1); // closed
        // The frames refused before the key frame are absent, so the file holds 1 + 9 = 10 video
        // packets. Its audio is (9 × 320 + 400000) A-law bytes doubled to 805760 bytes of samples.
        std::map<int, int> packets = Packets(path);
        QCOMPARE(packets[AVMEDIA_TYPE_VIDEO], 10);
        QCOMPARE(packets[AVMEDIA_TYPE_AUDIO], (9 * 320 + 400000) * 2); // 16-bit samples
    }

    // Devices send their audio after the key frame: the file keeps it, and every video frame
    // from the key frame on; a file without audio keeps its video whole too.
    void aviKeepsAudioThatFollowsTheKeyFrame_data()
    {
        QTest::addColumn<int>("videoBeforeAudio"); // video frames from the key frame on, before the first audio
        QTest::addColumn<int>("videoFrames");
        QTest::addColumn<int>("audioFrames");
        // Traced: the first row writes audio after each of the first 20 video frames, and the
        // second starts audio at i = 24, the 25th frame. The last two rows write no audio. Every
        // row expects all of its video frames in the file.
        QTest::newRow("audio right after the key frame") << 1 << 30 << 20;
        QTest::newRow("audio after a second of video") << 25 << 60 << 20;
        QTest::newRow("no audio") << 80 << 80 << 0;
        QTest::newRow("closed before the wait ended") << 10 << 10 << 0;
    }
    void aviKeepsAudioThatFollowsTheKeyFrame()
    {
        QFETCH(int, videoBeforeAudio);
        QFETCH(int, videoFrames);
        QFETCH(int, audioFrames);
        QTemporaryDir dir;
        const QString path = dir.filePath("clip.avi");
        CAVIConver avi;
        QCOMPARE(avi.Open(path.toUtf8().constData(), false), 0);
        const QByteArray video = QByteArray("\x00\x00\x00\x01\x65", 5) + QByteArray(1000, 'v');
        const QByteArray audio(320, '\xD5');
        int audioWritten = 0;
        for (int i = 0; i < videoFrames; ++i) {
            // Kind 0 falls at i = 0, 25, 50 and 75, so the first frame is a key frame and another
            // follows every 25 frames.
            QCOMPARE(avi.WriteFrame(nullptr, 0, 704, 576, 25, Frame(1, i % 25 ? 1 : 0, video)), 0);
            if (i + 1 >= videoBeforeAudio && audioWritten < audioFrames) {
                QCOMPARE(avi.WriteFrame(nullptr, 0, 704, 576, 25, Frame(2, 0, audio)), 0);
                ++audioWritten;
            }
        }
        QCOMPARE(audioWritten, audioFrames);
        QCOMPARE(avi.Close(), 0);
        std::map<int, int> packets = Packets(path);
        QCOMPARE(packets[AVMEDIA_TYPE_VIDEO], videoFrames);
        QCOMPARE(packets[AVMEDIA_TYPE_AUDIO], audioFrames * 320 * 2);
    }

    void rawFileHoldsHeadersAndFrames()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("clip.h264");
        CFileNoConvert raw;
        const QByteArray frame(100, 'f');
        // Each write stores this 8-byte header and then the 100-byte frame, 108 bytes per call.
        // Three calls leave 324 bytes, and the second header starts at offset 108.
        const uint8_t header[8] = {0, 0, 1, 0xFC, 100, 0, 0, 0};
        QCOMPARE(raw.WriteFrame(header, 8, 0, 0, 0, Frame(1, 1, frame)), -1); // not open
        QCOMPARE(raw.Open(path.toUtf8().constData(), false), 0);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(raw.WriteFrame(header, 8, 0, 0, 0, Frame(1, 1, frame)), 0);
        raw.Close();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        QCOMPARE(all.size(), 3 * 108);
        QCOMPARE(all.mid(108, 8), QByteArray(reinterpret_cast<const char *>(header), 8));
        CFileNoConvert nowhere;
        // Open reports -1 when the file cannot be created in that folder.
        QCOMPARE(nowhere.Open("/nonexistent-folder/x.h264", false), -1);
    }
};

QTEST_GUILESS_MAIN(TestFerrundWriters)
#include "TestFerrundWriters.moc"
