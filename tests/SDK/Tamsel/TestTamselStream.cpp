// Re-framing of the RTSP library's frames and the frame-rate estimate.
#include "SDK/Tamsel/CTamselStream.h"
#include "SDK/common/FrameHeader.h"
#include "platform/vendor/YNC_StreamSDK/YncStreamSdk.h"

#include <QtTest>
#include <vector>

namespace {

// Records each block the stream hands to the program, together with its type. When stopInside is
// set, each delivered block marks that stream stopped from inside the callback.
struct Calls
{
    std::vector<int> types;
    std::vector<QByteArray> blocks;
    CTamselStream *stopInside = nullptr;
    static void On(int, int type, const char *data, int length, void *user)
    {
        auto *self = static_cast<Calls *>(user);
        self->types.push_back(type);
        self->blocks.emplace_back(data, length);
        if (self->stopInside)
            self->stopInside->MarkStopped();
    }
};

// Points the frame at data without copying it, so data must outlive the frame. The time fields
// give the packed stamp checked below: 2026 is stored as 26, and 45,500,000 microseconds as second
// 45, with the fraction dropped.
YncVideoFrame Frame(const QByteArray &data, bool key, uint32_t timestamp, int width = 704, int height = 576)
{
    YncVideoFrame f = {};
    f.data = reinterpret_cast<const uint8_t *>(data.constData());
    f.length = data.size();
    f.width = width;
    f.height = height;
    f.year = 2026;
    f.month = 12;
    f.day = 12;
    f.hour = 10;
    f.minute = 30;
    f.microseconds = 45500000;
    f.timestamp = timestamp;
    f.keyFrame = key ? 1 : 0;
    return f;
}

// Reads four bytes little-endian. The top byte is widened to uint32_t before its shift, so that it
// does not land in a signed int's sign bit.
uint32_t Le32(const QByteArray &b, int at)
{
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

} // namespace

class TestTamselStream : public QObject
{
    Q_OBJECT
private slots:
    void framesBeforeTheFirstKeyFrameAreDropped();
    void framesAfterAStopAreNotDelivered();
    void keyHeaderCarriesTheSize_data();
    void keyHeaderCarriesTheSize();
    void estimatesTheFrameRate_data();
    void estimatesTheFrameRate();
};

void TestTamselStream::framesBeforeTheFirstKeyFrameAreDropped()
{
    Calls calls;
    CTamselStream stream(7, &Calls::On, &calls, 3);
    const QByteArray data("\0\0\0\1\x65payload", 11);
    stream.OnVideo(Frame(data, false, 0));
    QVERIFY(calls.types.empty());
    // Only a key frame starts delivery. It yields a 16-byte key header of type 1, then the
    // unchanged payload as type 3.
    stream.OnVideo(Frame(data, true, 3600));
    QCOMPARE(calls.types, (std::vector<int>{1, 3}));
    const QByteArray key = calls.blocks.at(0);
    QCOMPARE(key.size(), 16);
    QCOMPARE(key.left(5), QByteArray("\0\0\1\xFD\2", 5));
    // Byte 5 carries the frame rate, still the default 25 here. Bytes 6 and 7 carry width and
    // height in units of 8.
    QCOMPARE(int(uint8_t(key[5])), 25);
    QCOMPARE(int(uint8_t(key[6])), 704 / 8);
    QCOMPARE(int(uint8_t(key[7])), 576 / 8);
    QCOMPARE(Le32(key, 8), FrameHeader::PackTime(2026, 12, 12, 10, 30, 45));
    QCOMPARE(Le32(key, 8), uint32_t(26u << 26 | 12u << 22 | 12u << 17 | 10u << 12 | 30u << 6 | 45u));
    QCOMPARE(Le32(key, 12), uint32_t(data.size()));
    QCOMPARE(calls.blocks.at(1), data);
    // A non-key frame after the first key frame comes as an 8-byte header ending with the
    // payload's length, 11 here, then the payload. Both are type 3.
    stream.OnVideo(Frame(data, false, 7200));
    QCOMPARE(calls.types, (std::vector<int>{1, 3, 3, 3}));
    QCOMPARE(calls.blocks.at(2), QByteArray("\0\0\1\xFC\x0b\0\0\0", 8));
}

void TestTamselStream::framesAfterAStopAreNotDelivered()
{
    Calls calls;
    CTamselStream stream(7, &Calls::On, &calls, 3);
    calls.stopInside = &stream; // the program stops the stream in its first callback
    const QByteArray data("\0\0\0\1\x65", 5);
    stream.OnVideo(Frame(data, true, 0));
    QCOMPARE(calls.types, std::vector<int>{1});
    // The stop made during the key header also holds back that frame's payload and every later
    // frame.
    stream.OnVideo(Frame(data, false, 3600));
    QCOMPARE(calls.types, std::vector<int>{1});
}

void TestTamselStream::keyHeaderCarriesTheSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("bytes4to7");
    QTest::newRow("704x576") << 704 << 576 << QByteArray("\x02\x19\x58\x48", 4);
    QTest::newRow("1920x1080") << 1920 << 1080 << QByteArray("\x02\x19\xF0\x87", 4);
    // Bytes 4 to 7 are pinned for three sizes, including one where width/8 no longer fits a byte:
    // 2560/8 is 320.
    QTest::newRow("2560x1440") << 2560 << 1440 << QByteArray("\x12\x19\x40\xB4", 4);
}

void TestTamselStream::keyHeaderCarriesTheSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QByteArray, bytes4to7);
    Calls calls;
    CTamselStream stream(7, &Calls::On, &calls, 3);
    stream.OnVideo(Frame(QByteArray("\0\0\0\1\x65", 5), true, 0, width, height));
    QCOMPARE(calls.blocks.size(), size_t(2));
    QCOMPARE(calls.blocks[0].mid(4, 4), bytes4to7);
}

void TestTamselStream::estimatesTheFrameRate_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("rate");
    // Eleven frames give ten time-stamp steps. The rows match a 90 kHz clock: 90000/3600 = 25 and
    // 90000/3000 = 30. Ten frames are too few and leave the default 25.
    QTest::newRow("25 a second") << 11 << 3600 << 25;
    QTest::newRow("30 a second") << 11 << 3000 << 30;
    QTest::newRow("too few frames") << 10 << 3000 << 25;
    // 90000/7200 = 12.5 is reported as 13. A 60-per-second step and a zero step are both rejected
    // and leave 25.
    QTest::newRow("12.5 rounds up") << 11 << 7200 << 13;
    QTest::newRow("60 a second is ignored") << 11 << 1500 << 25;
    QTest::newRow("still time stamps") << 11 << 0 << 25;
}

void TestTamselStream::estimatesTheFrameRate()
{
    QFETCH(int, frames);
    QFETCH(int, step);
    QFETCH(int, rate);
    Calls calls;
    CTamselStream stream(1, &Calls::On, &calls, 1);
    const QByteArray data("\0\0\0\1\x65", 5);
    for (int i = 0; i < frames; ++i)
        stream.OnVideo(Frame(data, true, uint32_t(1000 + i * step)));
    QCOMPARE(stream.FrameRate(), rate);
}

QTEST_GUILESS_MAIN(TestTamselStream)
#include "TestTamselStream.moc"
