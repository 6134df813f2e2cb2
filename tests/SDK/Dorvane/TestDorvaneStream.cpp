// The Dorvane live re-framer: NAL units in, whole framed frames out.
#include "SDK/Dorvane/CDorvaneStream.h"

#include <QtTest>
#include <random>
#include <string>
#include <vector>

namespace {

// Collects every frame the stream hands out, with its data type, in the order they are delivered.
// The stream's user pointer must point at this Frames.
struct Frames
{
    std::vector<QByteArray> out;
    std::vector<int> types;
    // Matches the stream's callback. The first int is ignored, and the bytes are copied into a
    // QByteArray so the checks can run after the call.
    static void On(int, int dataType, const char *data, int length, void *user)
    {
        auto *self = static_cast<Frames *>(user);
        self->out.emplace_back(data, length);
        self->types.push_back(dataType);
    }
};

// A unit is a four-byte start code, one header byte and length - 5 fill bytes, so its total size
// is length. Unit(0x61, 5) has no payload, and length must be at least 5.
QByteArray Unit(uint8_t header, int length, char fill = 'x')
{
    QByteArray u("\x00\x00\x00\x01", 4);
    u.append(char(header));
    u.append(QByteArray(length - 5, fill));
    return u;
}

// Only width and height are set; every other field is zero.
QvFrameInfo Info(int width, int height)
{
    QvFrameInfo info = {};
    info.width = width;
    info.height = height;
    return info;
}

// Reads a little-endian 32-bit value. The top byte is widened to uint32_t before the 24-bit shift,
// so its high bit does not land in the sign of an int.
uint32_t Le32(const QByteArray &b, int at)
{
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// Always passes 7 as the first argument. The data type defaults to 1 and the stamp to 1000 ms.
void Feed(CDorvaneStream &s, const QByteArray &unit, const QvFrameInfo *info, uint64_t stamp = 1000, int type = 1)
{
    s.OnVideoData(7, type, unit.constData(), unit.size(), info, stamp);
}

// Every frame out is whole: its header's length field covers exactly what follows.
bool WellFormed(const QByteArray &f)
{
    // A key frame has a 16-byte header whose length field at byte 12 counts everything after the
    // header, which begins with a four-byte start code.
    if (f.size() >= 16 && f.startsWith(QByteArray("\x00\x00\x01\xFD", 4)))
        return Le32(f, 12) == uint32_t(f.size() - 16) && f.mid(16, 4) == QByteArray("\x00\x00\x00\x01", 4)
            && (uint8_t(f[20]) & 0x9F) == 7; // an SPS, whatever its reference bits
    // Any other frame has an 8-byte header with its length at byte 4.
    if (f.size() >= 9 && f.startsWith(QByteArray("\x00\x00\x01\xFC", 4)))
        return Le32(f, 4) == uint32_t(f.size() - 8) && f.mid(8, 4) == QByteArray("\x00\x00\x00\x01", 4)
            && (uint8_t(f[12]) & 0x9F) == 1; // a slice
    // Anything else fails, including an empty or shorter frame.
    return false;
}

} // namespace

class TestDorvaneStream : public QObject
{
    Q_OBJECT
private slots:
    void keyFrameCarriesParameterSetsAndSize_data();
    void keyFrameCarriesParameterSetsAndSize();
    void otherFrameHasTheShortHeader_data();
    void otherFrameHasTheShortHeader();
    void keyFrameFromUnitsAsTheEncoderMarksThem();
    void unitsItDoesNotKnowGiveNothing_data();
    void unitsItDoesNotKnowGiveNothing();
    void estimatesTheFrameRate();
    void aJumpInTimeRestartsTheWindow_data();
    void aJumpInTimeRestartsTheWindow();
    void keySliceBeforeAnySpsIsDropped();
    void parameterSetsThatDoNotFitAreDropped();
    void splitTruncatedAndCorruptedUnits_data();
    void splitTruncatedAndCorruptedUnits();
};

void TestDorvaneStream::keyFrameCarriesParameterSetsAndSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("byte4");
    QTest::addColumn<int>("byte6");
    QTest::addColumn<int>("byte7");
    // In each row, byte6 and byte7 equal the low eight bits of width/8 and height/8. For example,
    // 3840/8 = 480 and 480 - 256 = 224, while 2160/8 = 270 and 270 - 256 = 14.
    QTest::newRow("1920x1080") << 1920 << 1080 << 0x02 << 240 << 135;
    QTest::newRow("2560x1440") << 2560 << 1440 << 0x12 << 64 << 180;
    QTest::newRow("3840x2160") << 3840 << 2160 << 0x52 << 224 << 14;
}

void TestDorvaneStream::keyFrameCarriesParameterSetsAndSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, byte4);
    QFETCH(int, byte6);
    QFETCH(int, byte7);
    Frames frames;
    CDorvaneStream s(1, &Frames::On, &frames);
    const QvFrameInfo info = Info(width, height);
    const QByteArray sps = Unit(0x67, 20), pps = Unit(0x68, 8), idr = Unit(0x65, 5000);
    // The SPS and PPS are only held; no frame goes out until the key slice arrives.
    Feed(s, sps, &info, 70000);
    Feed(s, pps, &info, 70000);
    QCOMPARE(frames.out.size(), size_t(0));
    // The stamp is wider than 32 bits, and the header is expected to carry its low 32 bits,
    // 0x23456789.
    Feed(s, idr, &info, 0x123456789ull);
    QCOMPARE(frames.out.size(), size_t(1));
    const QByteArray f = frames.out[0];
    // 5044 = 16 header bytes + 20 + 8 + 5000. The length field at byte 12 holds 5028, which leaves
    // out the header.
    QCOMPARE(f.size(), 5044);
    QCOMPARE(f.left(4), QByteArray("\x00\x00\x01\xFD", 4));
    QCOMPARE(int(uint8_t(f[4])), byte4);
    // 25 is also what FrameRate reports before its first window has closed.
    QCOMPARE(int(uint8_t(f[5])), 25);
    QCOMPARE(int(uint8_t(f[6])), byte6);
    QCOMPARE(int(uint8_t(f[7])), byte7);
    QCOMPARE(Le32(f, 8), 0x23456789u);
    QCOMPARE(Le32(f, 12), 5028u);
    QCOMPARE(f.mid(16), sps + pps + idr);
    QCOMPARE(frames.types[0], 1); // the stream type given at the start
}

// Devices send the NAL header bytes their encoder wrote: a slice is one whatever its reference
// bits (0x41 is what common encoders write for P slices).
void TestDorvaneStream::otherFrameHasTheShortHeader_data()
{
    QTest::addColumn<int>("header");
    QTest::newRow("0x61") << 0x61;
    QTest::newRow("0x41") << 0x41;
    QTest::newRow("0x21") << 0x21;
    QTest::newRow("0x01, not a reference") << 0x01;
}

void TestDorvaneStream::otherFrameHasTheShortHeader()
{
    QFETCH(int, header);
    Frames frames;
    CDorvaneStream s(2, &Frames::On, &frames);
    const QByteArray slice = Unit(header, 1000);
    // No frame info is given: a plain slice is framed without it.
    Feed(s, slice, nullptr);
    QCOMPARE(frames.out.size(), size_t(1));
    QCOMPARE(frames.out[0].size(), 1008);
    // E8 03 00 00 is 1000 read little-endian, the size of the unit that follows.
    QCOMPARE(frames.out[0].left(8), QByteArray("\x00\x00\x01\xFC\xE8\x03\x00\x00", 8));
    QCOMPARE(frames.out[0].mid(8), slice);
    QCOMPARE(frames.types[0], 2);
}

void TestDorvaneStream::keyFrameFromUnitsAsTheEncoderMarksThem()
{
    Frames frames;
    CDorvaneStream s(1, &Frames::On, &frames);
    const QvFrameInfo info = Info(704, 576);
    // These are the same unit types with reference bits 01 instead of 11, and they are still
    // joined into one key frame.
    const QByteArray sps = Unit(0x27, 20), pps = Unit(0x28, 8), idr = Unit(0x25, 500);
    Feed(s, sps, &info);
    Feed(s, pps, &info);
    Feed(s, idr, &info);
    QCOMPARE(frames.out.size(), size_t(1));
    QCOMPARE(frames.out[0].left(4), QByteArray("\x00\x00\x01\xFD", 4));
    QCOMPARE(frames.out[0].mid(16), sps + pps + idr);
}

void TestDorvaneStream::unitsItDoesNotKnowGiveNothing_data()
{
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<int>("dataType");
    // Each row feeds a unit that yields no frame: a three-byte start code, the forbidden bit set,
    // an SEI unit, a unit with nothing after its header, data type 2, and bytes with no start
    // code.
    QTest::newRow("three-byte start code") << QByteArray("\x00\x00\x01\x61xxxxxxxx", 12) << 1;
    QTest::newRow("forbidden bit set") << Unit(0xE1, 100) << 1;
    QTest::newRow("SEI") << Unit(0x06, 100) << 1;
    QTest::newRow("five bytes") << Unit(0x61, 5) << 1;
    QTest::newRow("audio") << Unit(0x61, 100) << 2;
    QTest::newRow("no start code") << QByteArray(100, '\x61') << 1;
}

void TestDorvaneStream::unitsItDoesNotKnowGiveNothing()
{
    QFETCH(QByteArray, unit);
    QFETCH(int, dataType);
    Frames frames;
    CDorvaneStream s(1, &Frames::On, &frames);
    const QvFrameInfo info = Info(704, 576);
    Feed(s, unit, &info, 1000, dataType);
    QCOMPARE(frames.out.size(), size_t(0));
}

void TestDorvaneStream::estimatesTheFrameRate()
{
    // There is no callback here, since only rate counting is tested. SEI units count toward the
    // rate even though they yield no frame.
    CDorvaneStream s(1, nullptr, nullptr);
    const QByteArray sei = Unit(0x06, 10);
    // Feeds 100 units 40 ms apart, from 1000 to 4960.
    for (uint64_t t = 1000; t < 5000; t += 40)
        Feed(s, sei, nullptr, t);
    QCOMPARE(s.FrameRate(), 25); // the first window is still open
    Feed(s, sei, nullptr, 5000); // 101 units counted
    // The expected 20, and later 25, equal 101 and 125 units divided by five, one five-second span
    // each.
    QCOMPARE(s.FrameRate(), 20);
    for (uint64_t t = 5040; t <= 10000; t += 40)
        Feed(s, sei, nullptr, t); // 125 units
    QCOMPARE(s.FrameRate(), 25);
}

void TestDorvaneStream::aJumpInTimeRestartsTheWindow_data()
{
    QTest::addColumn<qulonglong>("jumpTo");
    // One row jumps a minute forward from 72000 and the other jumps 12 s backwards. Both land
    // outside the open window.
    QTest::newRow("a minute on") << qulonglong(72000 + 60000);
    QTest::newRow("backwards") << qulonglong(60000);
}

void TestDorvaneStream::aJumpInTimeRestartsTheWindow()
{
    QFETCH(qulonglong, jumpTo);
    CDorvaneStream s(1, nullptr, nullptr);
    const QByteArray sei = Unit(0x06, 10);
    Feed(s, sei, nullptr, 70000); // more than 50 s after 0: the first window starts here
    // Adds 199 units 10 ms apart, making 200 units within two seconds. Counted into a rate, these
    // would give far more than 25.
    for (uint64_t t = 70010; t < 72000; t += 10)
        Feed(s, sei, nullptr, t);
    Feed(s, sei, nullptr, jumpTo); // restarts instead of closing a window full of units
    // After the jump, the rate still holds its earlier 25.
    QCOMPARE(s.FrameRate(), 25);
    for (uint64_t t = jumpTo + 40; t <= jumpTo + 5000; t += 40)
        Feed(s, sei, nullptr, t);
    QCOMPARE(s.FrameRate(), 25);
}

void TestDorvaneStream::keySliceBeforeAnySpsIsDropped()
{
    Frames frames;
    CDorvaneStream s(1, &Frames::On, &frames);
    const QvFrameInfo info = Info(704, 576);
    // A PPS and then a key slice arrive while no SPS has been seen.
    Feed(s, Unit(0x68, 8), &info);
    Feed(s, Unit(0x65, 300), &info);
    QCOMPARE(frames.out.size(), size_t(0));
    Feed(s, Unit(0x67, 20), &info);
    Feed(s, Unit(0x65, 300), &info);
    QCOMPARE(frames.out.size(), size_t(1));
    QCOMPARE(frames.out[0].size(), 16 + 20 + 300); // the early PPS is not kept
}

void TestDorvaneStream::parameterSetsThatDoNotFitAreDropped()
{
    Frames frames;
    CDorvaneStream s(1, &Frames::On, &frames);
    const QvFrameInfo info = Info(704, 576);
    Feed(s, Unit(0x67, 20), &info);
    // The 100 PPS units add up to 800 bytes after the 20-byte SPS. The key frame must still stay
    // within PARAMETER_AREA plus its slice and be well formed.
    for (int i = 0; i < 100; ++i)
        Feed(s, Unit(0x68, 8), &info); // a device that repeats its PPS
    Feed(s, Unit(0x65, 100), &info);
    QCOMPARE(frames.out.size(), size_t(1));
    QVERIFY(frames.out[0].size() <= CDorvaneStream::PARAMETER_AREA + 100);
    QVERIFY(WellFormed(frames.out[0]));
    // The 600-byte SPS is expected to be dropped, so the key slice after it gives nothing.
    Feed(s, Unit(0x67, 600), &info); // too large: no key frame until the next SPS that fits
    Feed(s, Unit(0x65, 100), &info);
    QCOMPARE(frames.out.size(), size_t(1));
    Feed(s, Unit(0x67, 20), &info);
    Feed(s, Unit(0x65, 100), &info);
    QCOMPARE(frames.out.size(), size_t(2));
}

void TestDorvaneStream::splitTruncatedAndCorruptedUnits_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("split into pieces") << 0;
    QTest::newRow("truncated") << 1;
    QTest::newRow("corrupted bytes") << 2;
    QTest::newRow("random lengths and pointers") << 3;
}

void TestDorvaneStream::splitTruncatedAndCorruptedUnits()
{
    QFETCH(int, mode);
    // Seeding with the mode makes each row replay the same sequence on every run.
    std::mt19937 random(1234 + mode);
    const QvFrameInfo info = Info(1280, 720);
    const uint8_t headers[] = {0x67, 0x68, 0x65, 0x61, 0x41, 0x06};
    for (int round = 0; round < 200; ++round) {
        Frames frames;
        CDorvaneStream s(1, &Frames::On, &frames);
        // The starting stamp is any 32-bit value.
        uint64_t stamp = random();
        for (int i = 0; i < 40; ++i) {
            // The headers mix SPS, PPS, key slice, two kinds of slice and SEI. Each unit is 6 to
            // 3005 bytes long, filled with one random byte.
            QByteArray unit = Unit(headers[random() % 6], 6 + int(random() % 3000), char(random()));
            switch (mode) {
            case 0: { // each piece arrives as a call of its own
                // The cut lies between 1 and size - 1, so both pieces are non-empty.
                const int cut = 1 + int(random() % (unit.size() - 1));
                Feed(s, unit.left(cut), &info, stamp);
                Feed(s, unit.mid(cut), &info, stamp);
                break;
            }
            case 1:
                // The unit is truncated to anything from empty to whole, and in one call out of
                // four the frame info is null.
                unit.truncate(int(random() % (unit.size() + 1)));
                Feed(s, unit, random() % 4 ? &info : nullptr, stamp);
                break;
            case 2:
                for (int k = 0; k < 4; ++k)
                    unit[int(random() % unit.size())] = char(random());
                Feed(s, unit, &info, stamp);
                break;
            default:
                // The data type is 0 to 2. The pointer is null in one call out of eight. In one
                // out of eight the length is lowered by 10, which can make it negative.
                s.OnVideoData(7, int(random() % 3), random() % 8 ? unit.constData() : nullptr,
                              int(random() % (unit.size() + 1)) - (random() % 8 ? 0 : 10), &info, stamp);
                break;
            }
            // Stamps advance by up to 100 s, so jumps larger than a rate window occur.
            stamp += random() % 100000;
        }
        // Only the frames that were emitted are checked; every one of them must be whole.
        for (const QByteArray &f : frames.out)
            QVERIFY2(WellFormed(f), qPrintable(f.left(24).toHex()));
    }
}

QTEST_GUILESS_MAIN(TestDorvaneStream)
#include "TestDorvaneStream.moc"
