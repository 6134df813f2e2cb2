// The Ferrund stream: the vendor's raw stream through the parser, framed frames out, downloads
// recorded with their progress.
#include "SDK/Ferrund/CFerrundStream.h"
#include "SDK/Ferrund/FerrundParserLibrary.h"
#include "platform/vendor/netsdk/NsStreamPacket.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <random>

namespace {

// Records every callback in the order it arrives, with data as pairs of type and bytes and
// progress as pairs of total and position, so tests can check both order and content.
struct Calls
{
    std::vector<std::pair<int, QByteArray>> data; // data type, bytes
    std::vector<std::pair<int, int>> positions;   // total, position
    static void OnData(int, int dataType, const char *bytes, int length, void *user)
    {
        static_cast<Calls *>(user)->data.emplace_back(dataType, QByteArray(bytes, length));
    }
    static void OnPos(int, int total, int position, void *user)
    {
        static_cast<Calls *>(user)->positions.emplace_back(total, position);
    }
};

// Builds one vendor packet with NsPacket. Its payload is length copies of fill, and the frame
// rate, date and audio format are fixed, so only type, kind, size and length differ between calls.
std::string Packet(int type, int kind, int width, int height, int length, char fill = 'v')
{
    NsPacketInfo info;
    info.type = type;
    info.kind = kind;
    info.frameRate = 25;
    info.width = width;
    info.height = height;
    info.year = 2024;
    info.month = 5;
    info.day = 6;
    info.hour = 7;
    info.minute = 8;
    info.second = 9;
    info.audioBits = 16;
    info.sampleRate = 8000;
    const std::string frame(size_t(length), fill);
    return NsPacket(info, reinterpret_cast<const uint8_t *>(frame.data()), uint32_t(length));
}

// Feeds bytes under handle 5, the same handle the stall and vendor position calls in these tests
// use.
void Feed(CFerrundStream &s, const std::string &bytes)
{
    s.OnData(5, reinterpret_cast<const uint8_t *>(bytes.data()), int(bytes.size()));
}

// Reads four bytes from offset at as a little-endian unsigned value. For example, the bytes 01 02
// 00 00 give 0x0201, which is 513. The caller must keep at + 3 inside b.
uint32_t Le32(const QByteArray &b, int at)
{
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

} // namespace

class TestFerrundStream : public QObject
{
    Q_OBJECT
private slots:
    // Every other test needs the parser library, so this one fails the whole run when the library
    // cannot be loaded from the folder.
    void initTestCase()
    {
        FerrundParserLibrary::SetFolder(KORVEL_TREE "/bin/SDK/Ferrund");
        QVERIFY(FerrundParserLibrary::Get());
    }

    // The rows differ only in width. The second row's name says its width is kept to 8 bits in the
    // header, so its expected header differs from the first in one byte.
    void keyFrameHeader_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("1920x1080") << 1920
                                   << QByteArray::fromHex("000001FD0219F087"
                                                          "09724C61"
                                                          "88130000");
        QTest::newRow("2560 kept to 8 bits") << 2560
                                             << QByteArray::fromHex("000001FD02194087"
                                                                    "09724C61"
                                                                    "88130000");
    }
    // A key frame (type 1, kind 0) must come out as exactly two callbacks: the built header with
    // data type 1, then the 5000 payload bytes, unchanged, with data type 3.
    void keyFrameHeader()
    {
        QFETCH(int, width);
        QFETCH(QByteArray, header);
        Calls calls;
        CFerrundStream s(&Calls::OnData, nullptr, &calls);
        Feed(s, Packet(1, 0, width, 1080, 5000));
        QCOMPARE(calls.data.size(), size_t(2));
        QCOMPARE(calls.data[0].first, 1);
        QCOMPARE(calls.data[0].second, header);
        QCOMPARE(calls.data[1].first, 3);
        QCOMPARE(calls.data[1].second, QByteArray(5000, 'v'));
    }

    // A non-key video frame and a sound packet give four callbacks, a header and a payload for
    // each. The video header arrives as type 3, and both the sound header and the 320-byte sound
    // payload arrive as type 10.
    void otherAndAudioFrames()
    {
        Calls calls;
        CFerrundStream s(&Calls::OnData, nullptr, &calls);
        Feed(s, Packet(1, 1, 704, 576, 1000) + Packet(2, 14, 0, 0, 320, 'a'));
        QCOMPARE(calls.data.size(), size_t(4));
        QCOMPARE(calls.data[0].first, 3);
        QCOMPARE(calls.data[0].second, QByteArray::fromHex("000001FCE8030000"));
        QCOMPARE(calls.data[2].first, 10);
        QCOMPARE(calls.data[2].second, QByteArray::fromHex("000001F00E104001"));
        QCOMPARE(calls.data[3].first, 10);
        QCOMPARE(calls.data[3].second.size(), 320);
    }

    // A sound frame longer than its header's 16-bit length is dropped: its length would be
    // misread and the frames after it with it. The video frame after it still arrives.
    void overlongSoundFrameIsDropped()
    {
        // Only the 0x10000-byte sound frame is dropped. The 0xFFFF-byte one is the largest that
        // fits and passes as header and payload, and the video header that follows is data[2].
        Calls calls;
        CFerrundStream s(&Calls::OnData, nullptr, &calls);
        Feed(s, Packet(2, 14, 0, 0, 0x10000, 'a') + Packet(2, 14, 0, 0, 0xFFFF, 'b') + Packet(1, 1, 704, 576, 100));
        QCOMPARE(calls.data.size(), size_t(4));
        QCOMPARE(calls.data[0].second, QByteArray::fromHex("000001F00E10FFFF"));
        QCOMPARE(calls.data[1].second, QByteArray(0xFFFF, 'b'));
        QCOMPARE(calls.data[2].first, 3);
    }

    // The total is 1000 * 1024 = 1024000 bytes, while 30 frames of 50000 bytes carry 1.5 million.
    // Progress must therefore stop at the total: it never falls, never exceeds the total, and ends
    // exactly on it.
    void downloadProgressStopsAtTheTotal()
    {
        QTemporaryDir dir;
        Calls calls;
        CFerrundStream s(nullptr, &Calls::OnPos, &calls);
        s.SetTotal(1000 * 1024);
        QVERIFY(s.StartRecord(dir.filePath("clip.h264").toUtf8().constData()));
        for (int i = 0; i < 30; ++i)
            Feed(s, Packet(1, i % 25 ? 1 : 0, 704, 576, 50000));
        s.StopRecord();
        QVERIFY(!calls.positions.empty());
        int last = 0;
        for (const auto &p : calls.positions) {
            QCOMPARE(p.first, 1024000);
            QVERIFY(p.second >= last && p.second <= 1024000);
            last = p.second;
        }
        QCOMPARE(last, 1024000);
    }

    // A name ending in upper-case ".AVI" still records the raw stream: a 16-byte key frame header,
    // 100 bytes, an 8-byte non-key header, and 50 bytes.
    void recordsRawUnlessTheNameSaysAvi()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("clip.AVI"); // upper case: the raw stream
        CFerrundStream s(nullptr, nullptr, nullptr);
        QVERIFY(s.StartRecord(path.toUtf8().constData()));
        Feed(s, Packet(1, 0, 704, 576, 100) + Packet(1, 1, 704, 576, 50));
        s.StopRecord();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        QCOMPARE(all.size(), 16 + 100 + 8 + 50);
        QVERIFY(all.startsWith(QByteArray::fromHex("000001FD")));
        // StartRecord returns false when the file cannot be created, and no download starts.
        QVERIFY(!s.StartRecord("/nonexistent-folder/clip.h264")); // no file, no download
    }

    // A stalled download has failed: its file is closed and it never reports an end (the caller
    // takes the silence for the failure), not even when the vendor later says it ended.
    void aStalledDownloadIsNotReportedFinished()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("clip.h264");
        Calls calls;
        CFerrundStream s(nullptr, &Calls::OnPos, &calls);
        s.SetTotal(4096);
        QVERIFY(s.StartRecord(path.toUtf8().constData()));
        Feed(s, Packet(1, 0, 704, 576, 100));
        // Remembers how many progress reports the one frame produced, so the test can show that
        // nothing later adds a report.
        const size_t fed = calls.positions.size();
        const int64_t now = int64_t(time(nullptr));
        s.CheckStall(5, now);      // the first look only notes the time
        s.CheckStall(5, now + 16); // quiet for 16 s: not yet stalled
        QVERIFY(s.IsRecording());
        // The stall limit lies above 16 seconds and at most 32, counted from the first CheckStall,
        // which only notes the time.
        s.CheckStall(5, now + 32); // 32 s without data
        QVERIFY(!s.IsRecording());
        QCOMPARE(QFile(path).size(), qint64(16 + 100)); // closed, all written
        // Late data, the vendor's end and a further check all leave the closed file and the report
        // count unchanged. No negative position, and so no end, is ever reported.
        Feed(s, Packet(1, 1, 704, 576, 100));           // late data is not recorded
        s.OnVendorPosition(5, 4096, -1);
        s.CheckStall(5, now + 100);
        QCOMPARE(QFile(path).size(), qint64(16 + 100));
        QCOMPARE(calls.positions.size(), fed);
        for (const auto &p : calls.positions)
            QVERIFY(p.second >= 0);
    }

    // The end of a download is reported once its file is closed: the caller may use it at once.
    void downloadEndComesAfterTheFileIsClosed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("clip.h264");
        // Reads the file's size at the moment the end (position -1) is reported, which shows the
        // file is already closed and complete then.
        struct AtEnd
        {
            QString path;
            qint64 sizeAtEnd = -1;
            static void OnPos(int, int, int position, void *user)
            {
                auto *self = static_cast<AtEnd *>(user);
                if (position == -1)
                    self->sizeAtEnd = QFile(self->path).size();
            }
        } end;
        end.path = path;
        CFerrundStream s(nullptr, &AtEnd::OnPos, &end);
        s.SetTotal(100000);
        QVERIFY(s.StartRecord(path.toUtf8().constData()));
        for (int i = 0; i < 5; ++i)
            Feed(s, Packet(1, i ? 1 : 0, 704, 576, 100));
        s.OnVendorPosition(5, 100000, -1);
        // The expected size is a 16-byte key frame header and 100 bytes, plus four non-key frames
        // of 8 + 100 bytes each.
        QCOMPARE(end.sizeAtEnd, qint64(16 + 100 + 4 * (8 + 100)));
        QVERIFY(!s.IsRecording());
    }

    // With no data and no SetTotal, the vendor's 40 of 100 passes through unchanged. The first end
    // is reported as total 0 with position -1, and the repeated end is ignored.
    void vendorEndIsReportedOnce()
    {
        Calls calls;
        CFerrundStream s(&Calls::OnData, &Calls::OnPos, &calls);
        s.OnVendorPosition(5, 100, 40);
        s.OnVendorPosition(5, 100, -1);
        s.OnVendorPosition(5, 100, -1);
        QCOMPARE(calls.positions, (std::vector<std::pair<int, int>>{{100, 40}, {0, -1}}));
    }

    void splitTruncatedAndCorruptedStreams_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("split anywhere") << 0;
        QTest::newRow("truncated packets") << 1;
        QTest::newRow("corrupted bytes") << 2;
        QTest::newRow("garbage between packets") << 3;
    }
    void splitTruncatedAndCorruptedStreams()
    {
        QFETCH(int, mode);
        // The seed depends only on the mode, so every row replays the same streams each run.
        std::mt19937 random(99 + mode);
        for (int round = 0; round < 60; ++round) {
            Calls calls;
            CFerrundStream s(&Calls::OnData, nullptr, &calls);
            std::string stream;
            for (int i = 0; i < 30; ++i) {
                // Each packet is video or sound, key or not, with 1 to 5000 bytes of a single
                // random letter.
                std::string p = Packet(1 + int(random() % 2), int(random() % 2), 704, 576, 1 + int(random() % 5000),
                                       char('a' + random() % 26));
                // In mode 1, about one packet in three is cut to a random shorter length, possibly
                // to nothing.
                if (mode == 1 && random() % 3 == 0)
                    p.resize(random() % p.size());
                // In mode 2, three random bytes of each packet are overwritten, headers included.
                if (mode == 2)
                    for (int k = 0; k < 3; ++k)
                        p[random() % p.size()] = char(random());
                // In mode 3, up to 49 copies of one random byte are put before each packet.
                if (mode == 3)
                    p.insert(0, std::string(random() % 50, char(random())));
                stream += p;
            }
            // The stream is fed in chunks of 1 to 3000 bytes, so packets and headers straddle
            // calls to OnData.
            for (size_t at = 0; at < stream.size();) {
                const size_t n = std::min(stream.size() - at, size_t(1 + random() % 3000));
                Feed(s, stream.substr(at, n));
                at += n;
            }
            // Whole frames only: every header is followed by exactly the frame it announces.
            QCOMPARE(calls.data.size() % 2, size_t(0));
            // Each header's length field must match the payload after it: offset 12 for key frame
            // headers, offset 4 for other video headers, and bytes 6 and 7 for sound headers,
            // compared with the low 16 bits of the length.
            for (size_t i = 0; i < calls.data.size(); i += 2) {
                const QByteArray &h = calls.data[i].second;
                const int length = calls.data[i + 1].second.size();
                if (h.startsWith(QByteArray::fromHex("000001FD")))
                    QCOMPARE(int(Le32(h, 12)), length);
                else if (h.startsWith(QByteArray::fromHex("000001FC")))
                    QCOMPARE(int(Le32(h, 4)), length);
                else
                    QCOMPARE(int(uint8_t(h[6]) | uint8_t(h[7]) << 8), length & 0xFFFF);
                // A cut packet takes the bytes after it for its own; a sound one stays whole.
                if (mode == 0 || mode == 3)
                    QVERIFY(calls.data[i + 1].second.count(calls.data[i + 1].second[0]) == length);
            }
        }
    }
};

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(TestFerrundStream)
#include "TestFerrundStream.moc"
