// The Brisolt stream's headers in front of the vendor's frames, and a stop from inside its callback.
#include "SDK/Brisolt/CBrisoltStream.h"
#include "platform/vendor/JCSDK/JcSdk.h"

#include <QtTest>
#include <vector>

namespace {

// This collects what a stream delivers, as pairs of data type and bytes, in arrival order. When
// stopAfterFirst is set it stops that stream from inside every callback it receives.
struct Blocks
{
    std::vector<std::pair<int, QByteArray>> got;
    CBrisoltStream *stopAfterFirst = nullptr;
    static void On(int, int dataType, const char *data, int length, void *user)
    {
        auto *self = static_cast<Blocks *>(user);
        self->got.emplace_back(dataType, QByteArray(data, length));
        // Stop runs inside every callback, but only the first one counts: the stream must deliver
        // nothing after it.
        if (self->stopAfterFirst)
            self->stopAfterFirst->Stop();
    }
};

// This builds the stream's format query. It always succeeds and reports the given width, height
// and rate.
auto Format(int width, int height, int rate)
{
    return [=](int *w, int *h, int *r) {
        *w = width;
        *h = height;
        *r = rate;
        return true;
    };
}

// This reads the 32-bit little-endian value starting at the given byte offset.
uint32_t Le32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

} // namespace

class TestBrisoltStream : public QObject
{
    Q_OBJECT
private slots:
    void keyFrameHeaderCarriesSizeRateAndLength_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("byte6");
        QTest::addColumn<int>("byte7");
        // Bytes 6 and 7 are width/8 and height/8. 704 and 576 give 88 and 72. 1920 gives 240, and
        // the 1088 coded lines are shown as 1080, so 1080/8 gives 135.
        QTest::newRow("704x576") << 704 << 576 << 88 << 72;
        QTest::newRow("1920 wide, 1088 coded lines shown as 1080") << 1920 << 1088 << 240 << 135;
    }
    void keyFrameHeaderCarriesSizeRateAndLength()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, byte6);
        QFETCH(int, byte7);
        Blocks blocks;
        CBrisoltStream stream(7, &Blocks::On, &blocks);
        const uint8_t data[5] = {0, 0, 0, 1, 0x67};
        stream.OnFrame(JcFrame{JC_FRAME_KEY, data, 5, 0}, Format(width, height, 25));
        // A key frame gives two blocks, the 16-byte header and then the frame's own bytes, both
        // with data type 1.
        QCOMPARE(blocks.got.size(), size_t(2));
        const QByteArray header = blocks.got[0].second;
        QCOMPARE(blocks.got[0].first, 1);
        QCOMPARE(blocks.got[1].first, 1);
        QCOMPARE(header.size(), 16);
        QCOMPARE(header.left(4), QByteArray("\0\0\1\xFD", 4));
        QCOMPARE(int(uint8_t(header[4])), 2);
        QCOMPARE(int(uint8_t(header[5])), 25);
        QCOMPARE(int(uint8_t(header[6])), byte6);
        QCOMPARE(int(uint8_t(header[7])), byte7);
        // Bytes 12 to 15 hold the length of the key frame's data, here 5.
        QCOMPARE(Le32(header, 12), 5u);
        QCOMPARE(blocks.got[1].second, QByteArray(reinterpret_cast<const char *>(data), 5));
    }

    void keyFrameTimeIsPackedLocalTime()
    {
        struct tm t = {};
        t.tm_year = 2026 - 1900;
        t.tm_mon = 11;
        t.tm_mday = 12;
        t.tm_hour = 13;
        t.tm_min = 14;
        t.tm_sec = 15;
        // The fields are packed as years since 2000 from bit 26, the month counted from 1 from bit
        // 22 (tm_mon 11 gives 12), and then the day, hour, minute and second. 2026-12-12 13:14:15
        // gives 26, 12, 12, 13, 14 and 15.
        QCOMPARE(CBrisoltStream::PackTime(t), uint32_t(26u << 26 | 12u << 22 | 12u << 17 | 13u << 12 | 14u << 6 | 15u));
        t.tm_year = 99;
        // tm_year 99 is 1999, a year before 2000, and it packs to 0.
        QCOMPARE(CBrisoltStream::PackTime(t), 0u);
    }

    void otherFramesFollowTheFirstKeyFrameWithTheShortHeader()
    {
        Blocks blocks;
        CBrisoltStream stream(7, &Blocks::On, &blocks);
        const uint8_t data[3] = {1, 2, 3};
        // Without a key frame first there is no picture to decode from, so nothing is delivered.
        stream.OnFrame(JcFrame{JC_FRAME_OTHER, data, 3, 0}, Format(704, 576, 25)); // nothing to decode it from
        QCOMPARE(blocks.got.size(), size_t(0));
        stream.OnFrame(JcFrame{JC_FRAME_KEY, data, 3, 0}, Format(704, 576, 25));
        stream.OnFrame(JcFrame{JC_FRAME_OTHER, data, 3, 0}, Format(704, 576, 25));
        stream.OnFrame(JcFrame{JC_FRAME_AUDIO, data, 3, 0}, Format(704, 576, 25));
        stream.OnFrame(JcFrame{JC_FRAME_OTHER, nullptr, 3, 0}, Format(704, 576, 25));
        // This makes four blocks: the key frame's header and data, then the next frame's short
        // header and data. The audio frame and the frame with null data deliver nothing.
        QCOMPARE(blocks.got.size(), size_t(4));
        QCOMPARE(blocks.got[2].first, 3);
        // The short header is 8 bytes: 00 00 01 FC and then the data length, 3, in little-endian.
        QCOMPARE(blocks.got[2].second, QByteArray("\0\0\1\xFC\3\0\0\0", 8));
        QCOMPARE(blocks.got[3].first, 3);
        QCOMPARE(blocks.got[3].second, QByteArray("\1\2\3", 3));
    }

    void aStopFromInsideTheHeadersCallbackEndsTheFrame()
    {
        Blocks blocks;
        CBrisoltStream stream(7, &Blocks::On, &blocks);
        blocks.stopAfterFirst = &stream;
        const uint8_t data[3] = {1, 2, 3};
        stream.OnFrame(JcFrame{JC_FRAME_KEY, data, 3, 0}, Format(704, 576, 25));
        stream.OnFrame(JcFrame{JC_FRAME_OTHER, data, 3, 0}, Format(704, 576, 25));
        // Only the key frame's header arrived. The stop inside its callback ended both that
        // frame's data and the frame after it.
        QCOMPARE(blocks.got.size(), size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestBrisoltStream)
#include "TestBrisoltStream.moc"
