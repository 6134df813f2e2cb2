// The adapters' frame headers as the play library reads them back.
#include "SDK/common/FrameHeader.h"
#include "platform/playsdk/CStreamFramer.h"

#include <QtTest>

// Writes a key header and an other-frame header with FrameHeader, then feeds them with their
// payloads to the play library's framer. The test checks that the framer reads back the same size,
// rate, stamp and bytes.
class TestFrameHeader : public QObject
{
    Q_OBJECT
private slots:
    void thePlayLibraryReadsWhatIsWritten_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("352x288") << 352 << 288;
        QTest::newRow("1920x1080") << 1920 << 1080;
        QTest::newRow("2048x1536") << 2048 << 1536;
        QTest::newRow("2560x1440") << 2560 << 1440;
        QTest::newRow("3840x2160") << 3840 << 2160;
        QTest::newRow("8184x8184, the largest") << 8184 << 8184;
    }
    void thePlayLibraryReadsWhatIsWritten()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const uint8_t key[] = {0, 0, 0, 1, 0x65, 7};
        const uint8_t other[] = {0, 0, 0, 1, 0x41};
        uint8_t keyHeader[FrameHeader::KEY_SIZE];
        uint8_t otherHeader[FrameHeader::OTHER_SIZE];
        const uint32_t stamp = FrameHeader::PackTime(2026, 12, 12, 10, 30, 45);
        FrameHeader::Key(keyHeader, width, height, 25, stamp, sizeof key);
        FrameHeader::Other(otherHeader, sizeof other);
        CStreamFramer framer;
        // Each header and each payload is pushed separately, so the framer must join pieces across
        // pushes to find each frame.
        framer.Push(keyHeader, sizeof keyHeader);
        framer.Push(key, sizeof key);
        framer.Push(otherHeader, sizeof otherHeader);
        framer.Push(other, sizeof other);
        PlayFrame frame;
        QVERIFY(framer.Next(frame));
        QCOMPARE(int(frame.kind), int(PlayFrame::VideoKey));
        QCOMPARE(frame.width, width);
        QCOMPARE(frame.height, height);
        QCOMPARE(frame.frameRate, 25);
        // The stamp comes back unchanged in its packed form, with year 2026 held as 26.
        QCOMPARE(frame.stamp, uint32_t(26u << 26 | 12u << 22 | 12u << 17 | 10u << 12 | 30u << 6 | 45u));
        QCOMPARE(frame.payload, std::vector<uint8_t>(key, key + sizeof key));
        QVERIFY(framer.Next(frame));
        QCOMPARE(int(frame.kind), int(PlayFrame::VideoOther));
        QCOMPARE(frame.payload, std::vector<uint8_t>(other, other + sizeof other));
        // Zero skipped bytes means every header was found at the position it was written, with
        // nothing dropped before it.
        QCOMPARE(framer.SkippedBytes(), uint64_t(0));
    }
};

QTEST_GUILESS_MAIN(TestFrameHeader)
#include "TestFrameHeader.moc"
