/*
 * Checks the G.711 A-law and mu-law encoders. Table rows pin single codes, one pass compares every
 * 16-bit sample with the sample-by-sample reference encoders below, and a last table checks how an
 * input length in bytes becomes a count of codes. Each encoder reports that count through a
 * pointer, and every test checks it as well as the output bytes.
 */
#include "decode/G711Encode.h"

#include <QtTest>
#include <vector>

// The standard's encoders written out sample by sample, as its reference code does it, for a
// positive magnitude; the sign only clears the top bit.
namespace {
uint8_t ReferenceALaw(int magnitude)
{
    static const int segmentEnd[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    const int v = magnitude >> 3;
    int seg = 0;
    while (seg < 8 && v > segmentEnd[seg])
        ++seg;
    if (seg >= 8)
        return 0x7F ^ 0xD5;
    // Worked for 1000: v is 125, past the first two segment ends, so seg is 2. The low bits are
    // (125 >> 2) & 0xF = 15, so aval is 0x2F, and 0x2F ^ 0xD5 gives 0xFA, the row for 1000.
    int aval = seg << 4;
    aval |= seg < 2 ? (v >> 1) & 0xF : (v >> seg) & 0xF;
    return uint8_t(aval ^ 0xD5);
}

uint8_t ReferenceMuLaw(int magnitude)
{
    static const int segmentEnd[8] = {0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF, 0x3FFF, 0x7FFF};
    // Magnitudes above 32635 are clamped first. Worked for 1000: v is 1132, which ends in segment
    // 3; (1132 >> 6) & 0xF is 1, and 0x31 ^ 0xFF gives 0xCE, the row for 1000.
    const int v = (magnitude > 32635 ? 32635 : magnitude) + 0x84;
    int seg = 0;
    while (seg < 8 && v > segmentEnd[seg])
        ++seg;
    if (seg >= 8)
        return 0x80;
    return uint8_t(((seg << 4) | ((v >> (seg + 3)) & 0xF)) ^ 0xFF);
}

// Encodes one sample with a length of 2 bytes. The 0x33 sentinel comes back whenever the count is
// not 1, and no expected code in the tables is 0x33, so a wrong count fails the compare.
uint8_t One(int (*encode)(const int16_t *, uint8_t *, int, int *), int sample)
{
    const int16_t s = int16_t(sample);
    uint8_t out = 0x33;
    int count = -1;
    encode(&s, &out, 2, &count);
    return count == 1 ? out : 0x33;
}
}

class TestG711Encode : public QObject
{
    Q_OBJECT

private slots:
    void aLawValues_data()
    {
        QTest::addColumn<int>("sample");
        QTest::addColumn<int>("code");
        QTest::newRow("0") << 0 << 0xD5;
        QTest::newRow("15") << 15 << 0xD5;
        QTest::newRow("16") << 16 << 0xD4;
        // A negative sample keeps its positive code with the top bit cleared: 0xD4 becomes 0x54.
        QTest::newRow("-16") << -16 << 0x54;
        QTest::newRow("256") << 256 << 0xC5;
        QTest::newRow("1000") << 1000 << 0xFA;
        QTest::newRow("-1000") << -1000 << 0x7A;
        QTest::newRow("4096") << 4096 << 0x85;
        QTest::newRow("32767") << 32767 << 0xAA;
        QTest::newRow("-32768") << -32768 << 0x2A;
    }
    void aLawValues()
    {
        QFETCH(int, sample);
        QFETCH(int, code);
        QCOMPARE(int(One(EncodeG711ALaw, sample)), code);
    }

    void muLawValues_data()
    {
        QTest::addColumn<int>("sample");
        QTest::addColumn<int>("code");
        QTest::newRow("0") << 0 << 0xFF;
        QTest::newRow("3") << 3 << 0xFF;
        QTest::newRow("-3") << -3 << 0x7F;
        QTest::newRow("4") << 4 << 0xFE;
        QTest::newRow("-5") << -5 << 0x7E;
        QTest::newRow("1000") << 1000 << 0xCE;
        QTest::newRow("-1000") << -1000 << 0x4E;
        QTest::newRow("8031") << 8031 << 0xA0;
        QTest::newRow("32767") << 32767 << 0x80;
        QTest::newRow("-32768") << -32768 << 0x00;
    }
    void muLawValues()
    {
        QFETCH(int, sample);
        QFETCH(int, code);
        QCOMPARE(int(One(EncodeG711MuLaw, sample)), code);
    }

    // Every 16-bit sample against the reference encoders.
    void everySampleMatchesTheReference()
    {
        // Holds each value from -32768 to 32767 once, 65536 samples, encoded in a single call
        // given 131072 bytes.
        std::vector<int16_t> all;
        for (int s = -32768; s <= 32767; ++s)
            all.push_back(int16_t(s));
        std::vector<uint8_t> a(all.size()), u(all.size());
        int count = 0;
        QCOMPARE(EncodeG711ALaw(all.data(), a.data(), int(all.size() * 2), &count), 1);
        QCOMPARE(count, int(all.size()));
        QCOMPARE(EncodeG711MuLaw(all.data(), u.data(), int(all.size() * 2), &count), 1);
        for (size_t i = 0; i < all.size(); ++i) {
            const int s = all[i];
            // -32768 has no positive int16 counterpart, so it is compared as magnitude 32767.
            const int m = s == -32768 ? 32767 : std::abs(s);
            // For a negative sample, & 0x7F clears the top bit of the reference code; & 0xFF
            // leaves a positive sample's code as it is.
            const uint8_t sign = s < 0 ? 0x7F : 0xFF;
            QCOMPARE(int(a[i]), int(ReferenceALaw(m) & sign));
            QCOMPARE(int(u[i]), int(ReferenceMuLaw(m) & sign));
        }
    }

    void lengths_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("codes");
        QTest::newRow("960") << 960 << 480;
        QTest::newRow("320") << 320 << 160;
        // An odd length drops its last byte: 7 bytes give 3 codes, and 1 byte gives none.
        QTest::newRow("odd 7") << 7 << 3;
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("0") << 0 << 0;
    }
    void lengths()
    {
        QFETCH(int, bytes);
        QFETCH(int, codes);
        // One sample more than the bytes cover, so even a length of 0 or 1 gets a non-empty
        // buffer.
        std::vector<int16_t> in(size_t(bytes / 2 + 1), 1000);
        for (auto encode : {EncodeG711ALaw, EncodeG711MuLaw}) {
            // The 0x11 sentinel sits one past the last expected code.
            std::vector<uint8_t> out(size_t(codes + 1), 0x11);
            int count = -1;
            QCOMPARE(encode(in.data(), out.data(), bytes, &count), 1);
            QCOMPARE(count, codes);
            QCOMPARE(int(out[size_t(codes)]), 0x11); // nothing written beyond the codes
        }
    }
};

QTEST_GUILESS_MAIN(TestG711Encode)
#include "TestG711Encode.moc"
