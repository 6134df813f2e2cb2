// The play library's parts on their own: framing, G.711, colour and decoding to I420.

#include "CTestEncoder.h"

#include "g711/CG711.h"
#include "platform/devsim/DevsimSendStamp.h"
#include "platform/playsdk/CAudioDecoder.h"
#include "platform/playsdk/CColorAdjust.h"
#include "platform/playsdk/CPlayPort.h"
#include "platform/playsdk/CSoundSink.h"
#include "platform/playsdk/CStreamFramer.h"
#include "platform/playsdk/CVideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QtTest>

namespace {

// One frame the framer must hand back, in stream order; initTestCase fills the list and the framer
// tests compare against it kind by kind and byte by byte.
struct Expected
{
    PlayFrame::Kind kind;
    std::vector<uint8_t> payload;
};

// Average byte value over n bytes, or 0 when n is 0 so an empty plane cannot divide by zero; used
// to check that a chroma plane holds its flat level.
double Mean(const uint8_t *p, size_t n)
{
    double s = 0;
    for (size_t i = 0; i < n; ++i)
        s += p[i];
    return n ? s / double(n) : 0;
}

} // namespace

// QtTest runs initTestCase before the other slots, so the framer tests can rely on m_stream and
// m_expected already being built.
class TestPlaySdkUnits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void framerSplits_data();
    void framerSplits();
    void framerSkipsGarbageAndBadLengths();
    void framerReadsKeyHeaderFields();
    void g711();
    void audioSamples_data();
    void audioSamples();
    void colourAdjust();
    void soundGoesToTheSink();
    void decodesToTightI420_data();
    void decodesToTightI420();
    void decodeThreadsFollowPictureSize_data();
    void decodeThreadsFollowPictureSize();
    void liveDecodeThreadsFollowTheDecodedSize_data();
    void liveDecodeThreadsFollowTheDecodedSize();
    void senderTimeStaysWithItsPicture_data();
    void senderTimeStaysWithItsPicture();

private:
    // Header plus payload for eight encoded H.264 units, with one audio frame placed after the
    // third unit.
    std::vector<uint8_t> m_stream;
    // The frames the framer should produce from m_stream, in the order they appear: V0 V1 V2 A V3
    // … V7.
    std::vector<Expected> m_expected;
};

void TestPlaySdkUnits::initTestCase()
{
    // The test expects exactly eight access units back from this call.
    const auto units = CTestEncoder::Encode(AV_CODEC_ID_H264, 64, 48, 8, 4);
    QCOMPARE(int(units.size()), 8);
    for (size_t i = 0; i < units.size(); ++i) {
        const auto &au = units[i];
        // Key units get the 16-byte header carrying rate, size and a zero stamp, and the others
        // get the 8-byte header; the header sizes must match the ones framerSplits assumes.
        const auto h = au.key ? CTestEncoder::KeyHeader(25, 64, 48, 0, uint32_t(au.data.size()))
                              : CTestEncoder::OtherHeader(uint32_t(au.data.size()));
        m_stream.insert(m_stream.end(), h.begin(), h.end());
        m_stream.insert(m_stream.end(), au.data.begin(), au.data.end());
        m_expected.push_back({au.key ? PlayFrame::VideoKey : PlayFrame::VideoOther, au.data});
        if (i == 2) {
            // 160 bytes of 0xD5, which decode as A-law to the small level 8 (see g711).
            std::vector<uint8_t> audio(160, 0xD5);
            const auto ah = CTestEncoder::AudioHeader(14, 160);
            m_stream.insert(m_stream.end(), ah.begin(), ah.end());
            m_stream.insert(m_stream.end(), audio.begin(), audio.end());
            m_expected.push_back({PlayFrame::Audio, audio});
        }
    }
}

// A chunk value of 0 cuts after each header and after each payload. A negative value −n cuts n
// bytes into each header, limited to the header size minus one. Positive values are byte counts
// used in turn.
void TestPlaySdkUnits::framerSplits_data()
{
    QTest::addColumn<QVector<int>>("chunks"); // sizes used in turn; 0 = header and payload apart
    QTest::newRow("whole stream") << QVector<int>{1 << 30};
    QTest::newRow("header apart from frame") << QVector<int>{0};
    QTest::newRow("one byte at a time") << QVector<int>{1};
    QTest::newRow("odd sizes") << QVector<int>{3, 7, 13, 2, 17};
    // Makes cuts 1, 3 … 15. A cut of 15 is lowered to 7 for 8-byte headers but stays 15 for the
    // 16-byte key header.
    for (int cut = 1; cut < 16; cut += 2)
        QTest::newRow(qPrintable(QString("cut %1 into each header").arg(cut))) << QVector<int>{-cut};
}

void TestPlaySdkUnits::framerSplits()
{
    QFETCH(QVector<int>, chunks);
    // Turn the chunk rule into cut points over the stream.
    std::vector<size_t> cuts;
    if (chunks[0] <= 0) {
        size_t pos = 0;
        for (const Expected &e : m_expected) {
            // Any frame that is not a key frame, audio included, is taken to have an 8-byte header
            // here.
            const size_t hs = e.kind == PlayFrame::VideoKey ? 16 : 8;
            // For example, chunks[0] = −3 on a key frame at position p gives cuts at p + 3 and at
            // p + 16 + payload size.
            cuts.push_back(pos + (chunks[0] == 0 ? hs : size_t(std::min<int>(-chunks[0], int(hs) - 1))));
            pos += hs + e.payload.size();
            cuts.push_back(pos);
        }
    } else {
        size_t pos = 0;
        for (int i = 0; pos < m_stream.size(); ++i) {
            // The chunk sizes are used in a repeating cycle; 1 << 30 is capped at the stream size,
            // so it gives a single push of everything.
            pos = std::min(m_stream.size(), pos + size_t(chunks[i % chunks.size()]));
            cuts.push_back(pos);
        }
    }
    CStreamFramer framer;
    std::vector<PlayFrame> got;
    size_t from = 0;
    for (size_t cut : cuts) {
        cut = std::min(cut, m_stream.size());
        // Cuts past the end or repeated cuts are skipped, so Push never gets a zero-length span.
        if (cut <= from)
            continue;
        framer.Push(m_stream.data() + from, cut - from);
        from = cut;
        PlayFrame f;
        // All complete frames are drained after each push, which shows that the framer keeps a
        // partial header or payload across pushes.
        while (framer.Next(f))
            got.push_back(f);
    }
    QCOMPARE(from, m_stream.size());
    QCOMPARE(got.size(), m_expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].kind, m_expected[i].kind);
        QVERIFY(got[i].payload == m_expected[i].payload);
    }
    // On a well-formed stream, nothing may stay buffered and no byte may be counted as skipped.
    QCOMPARE(framer.Pending(), size_t(0));
    QCOMPARE(framer.SkippedBytes(), uint64_t(0));
}

void TestPlaySdkUnits::framerSkipsGarbageAndBadLengths()
{
    std::vector<uint8_t> bytes = {1, 2, 3, 0, 0, 1};        // noise, a partial marker
    // A header whose length is far beyond any real frame must be dropped rather than waited on;
    // otherwise the whole real stream after it would be swallowed as its payload.
    const auto bad = CTestEncoder::OtherHeader(0x7FFFFFFF); // a length nobody sends
    bytes.insert(bytes.end(), bad.begin(), bad.end());
    bytes.insert(bytes.end(), m_stream.begin(), m_stream.end());
    CStreamFramer framer;
    framer.Push(bytes.data(), bytes.size());
    std::vector<PlayFrame> got;
    PlayFrame f;
    while (framer.Next(f))
        got.push_back(f);
    // Every real frame is still found after the noise, and the first one matches exactly.
    QCOMPARE(got.size(), m_expected.size());
    QVERIFY(got.front().payload == m_expected.front().payload);
    QVERIFY(framer.SkippedBytes() > 0);
}

void TestPlaySdkUnits::framerReadsKeyHeaderFields()
{
    // The packed stamp must reach PlayFrame::stamp unchanged.
    const uint32_t stamp = CTestEncoder::PackTime(2024, 5, 6, 7, 8, 9);
    // A key header announcing a 4-byte payload, followed by exactly those 4 bytes.
    std::vector<uint8_t> bytes = CTestEncoder::KeyHeader(25, 2560, 1080, stamp, 4);
    bytes.insert(bytes.end(), {0, 0, 0, 1});
    CStreamFramer framer;
    framer.Push(bytes.data(), bytes.size());
    PlayFrame f;
    QVERIFY(framer.Next(f));
    QCOMPARE(f.kind, PlayFrame::VideoKey);
    QCOMPARE(f.width, 2560);
    QCOMPARE(f.height, 1080);
    QCOMPARE(f.frameRate, 25);
    QCOMPARE(f.stamp, stamp);
    QCOMPARE(int(f.header.size()), 16);
}

void TestPlaySdkUnits::g711()
{
    // Reference G.711 values: A-law 0xD5/0x55 give the smallest levels ±8 and 0xAA/0x2A the
    // largest ±32256; mu-law 0xFF gives 0 and 0x80/0x00 give ±32124.
    QCOMPARE(int(CG711::ALawToLinear(0xD5)), 8);
    QCOMPARE(int(CG711::ALawToLinear(0x55)), -8);
    QCOMPARE(int(CG711::ALawToLinear(0xAA)), 32256);
    QCOMPARE(int(CG711::ALawToLinear(0x2A)), -32256);
    QCOMPARE(int(CG711::MuLawToLinear(0xFF)), 0);
    QCOMPARE(int(CG711::MuLawToLinear(0x80)), 32124);
    QCOMPARE(int(CG711::MuLawToLinear(0x00)), -32124);
}

void TestPlaySdkUnits::audioSamples_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<QByteArray>("in");
    // For pcm8, each byte maps to (x − 128) × 256; for example, 0xFF gives 127 × 256 = 32512 and
    // 0x7F gives −256.
    QTest::addColumn<QVector<int>>("out");
    // 8-bit PCM is unsigned: 128 is silence, 0 the lowest and 255 the highest level.
    QTest::newRow("pcm8") << int(PLAYAPI_AUDIO_PCM8) << QByteArray("\x80\x00\xff\x7f\x81", 5)
                          << QVector<int>{0, -32768, 32512, -256, 256};
    // Little-endian pairs: 00 80 gives −32768 and FF 7F gives 32767; the odd fifth byte gives no
    // sample.
    QTest::newRow("pcm16") << int(PLAYAPI_AUDIO_PCM16) << QByteArray("\x00\x80\xff\x7f\x01", 5)
                           << QVector<int>{-32768, 32767};
    QTest::newRow("mu-law") << int(PLAYAPI_AUDIO_MULAW) << QByteArray("\xff\x80", 2) << QVector<int>{0, 32124};
    QTest::newRow("a-law") << int(PLAYAPI_AUDIO_ALAW) << QByteArray("\xd5\x2a", 2) << QVector<int>{8, -32256};
    // A codec number the decoder does not recognise is decoded as A-law.
    QTest::newRow("unknown is a-law") << 99 << QByteArray("\xd5", 1) << QVector<int>{8};
}

void TestPlaySdkUnits::audioSamples()
{
    QFETCH(int, codec);
    QFETCH(QByteArray, in);
    QFETCH(QVector<int>, out);
    const std::vector<int16_t> pcm =
        CAudioDecoder::Decode(codec, reinterpret_cast<const uint8_t *>(in.constData()), size_t(in.size()));
    QCOMPARE(QVector<int>(pcm.begin(), pcm.end()), out);
}

void TestPlaySdkUnits::colourAdjust()
{
    const int w = 4, h = 2;
    // A 4 × 2 I420 picture: 8 luma bytes, then one 2-byte plane of 64s and one of 192s.
    std::vector<uint8_t> pic = {100, 100, 100, 100, 100, 100, 100, 100, 64, 64, 192, 192};
    const std::vector<uint8_t> original = pic;
    CColorAdjust c;
    QVERIFY(c.IsNeutral());
    c.Apply(pic.data(), w, h);
    // Neutral settings must leave every byte untouched.
    QVERIFY(pic == original);
    // A value of 129 in the first place and −1 in the second are refused.
    QVERIFY(!c.Set(129, 64, 64, 64));
    QVERIFY(!c.Set(64, -1, 64, 64));
    // A saturation of 0 removes colour, so both chroma planes go to the mid value 128.
    QVERIFY(c.Set(100, 64, 0, 64)); // brighter, no colour
    c.Apply(pic.data(), w, h);
    QVERIFY(pic[0] > 100);
    QCOMPARE(int(pic[8]), 128);
    QCOMPARE(int(pic[10]), 128);
    int b, ct, s, hu;
    // Get returns the last accepted settings; the refused Set calls left nothing behind.
    c.Get(b, ct, s, hu);
    QCOMPARE(b, 100);
    QCOMPARE(s, 0);
}

void TestPlaySdkUnits::soundGoesToTheSink()
{
    // A talk-audio port: no pictures, the device's audio to the sound out.
    CPlayPort port(99);
    QVERIFY(port.OpenStream(1024000, PLAYAPI_STREAM_LIVE, nullptr, nullptr));
    QVERIFY(port.StartPlay());
    QVERIFY(port.SetSound(true));
    QVERIFY(port.SetVolume(0x8000));
    // The sink is one shared instance whose counter only grows, so the checks below measure from
    // this value.
    const uint64_t before = CSoundSink::Instance().SamplesWritten();
    std::vector<uint8_t> bytes;
    // Codec 14 with 480 bytes gives 480 A-law samples, 10 with 320 bytes gives 320 mu-law samples,
    // and 12 with 200 bytes gives 100 16-bit samples: 900 in all.
    for (auto [codec, length] : {std::pair<uint8_t, uint16_t>{14, 480}, {10, 320}, {12, 200}}) {
        const auto h = CTestEncoder::AudioHeader(codec, length);
        bytes.insert(bytes.end(), h.begin(), h.end());
        bytes.insert(bytes.end(), length, 0x55);
    }
    QVERIFY(port.InputData(bytes.data(), int(bytes.size()), 10));
    // 480 A-law and 320 mu-law codes, 100 16-bit samples.
    QTRY_COMPARE_WITH_TIMEOUT(CSoundSink::Instance().SamplesWritten(), before + 900, 30000);
    // Bare G.711 without a header, in the law set for the port.
    QVERIFY(!port.SetParam(PLAYAPI_PARAM_RAW_AUDIO_CODEC, 12));
    // Codec 12 is refused as the bare-audio law, while mu-law is accepted.
    QVERIFY(port.SetParam(PLAYAPI_PARAM_RAW_AUDIO_CODEC, PLAYAPI_AUDIO_MULAW));
    const std::vector<uint8_t> bare(160, 0xFF);
    // 160 bare mu-law bytes give 160 samples, so the count reaches 900 + 160 = 1060.
    QVERIFY(port.InputData(bare.data(), int(bare.size()), 10));
    QTRY_COMPARE_WITH_TIMEOUT(CSoundSink::Instance().SamplesWritten(), before + 1060, 30000);
    QVERIFY(port.Close());
    // Once the port is closed, sound can no longer be switched on.
    QVERIFY(!port.SetSound(true));
}

void TestPlaySdkUnits::decodesToTightI420_data()
{
    QTest::addColumn<int>("codec");
    QTest::newRow("H.264") << int(AV_CODEC_ID_H264);
    QTest::newRow("H.265") << int(AV_CODEC_ID_HEVC);
}

void TestPlaySdkUnits::decodesToTightI420()
{
    QFETCH(int, codec);
    // A tight I420 output is 200 × 120 = 24000 luma bytes plus two chroma planes of 6000 bytes:
    // 36000 = w·h·3/2.
    const int w = 200, h = 120; // rows narrower than the decoder's aligned strides
    const auto units = CTestEncoder::Encode(codec, w, h, 6, 3);
    QCOMPARE(int(units.size()), 6);
    // The codec must be recognised from the first unit's bytes alone.
    QCOMPARE(CVideoDecoder::DetectCodec(units[0].data.data(), units[0].data.size()), codec);
    CVideoDecoder dec;
    QVERIFY(dec.Open(codec));
    std::vector<uint8_t> out;
    int pictures = 0;
    for (const auto &au : units) {
        // The callback gets each picture's size while out holds that picture as tight I420.
        QVERIFY(dec.Decode(au.data.data(), int(au.data.size()), -1, out, [&](int pw, int ph, int64_t) {
            ++pictures;
            QCOMPARE(pw, w);
            QCOMPARE(ph, h);
            QCOMPARE(out.size(), size_t(w * h * 3 / 2));
            const size_t y = size_t(w) * h, c = y / 4;
            // The U plane starts at offset y and the V plane at y + c; each is checked to within 3
            // of the level the test encoder gives it.
            QVERIFY(qAbs(Mean(out.data() + y, c) - 64) < 3);
            QVERIFY(qAbs(Mean(out.data() + y + c, c) - 192) < 3);
        }));
    }
    // Without a Drain call, each of the six units must already have given its picture.
    QCOMPARE(pictures, 6);
}

void TestPlaySdkUnits::decodeThreadsFollowPictureSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("threads");
    // Sizes up to 1920 × 1088 keep one thread, 2560 × 1440 gets two and 2592 × 1944 three; 3840 ×
    // 2160 and 7680 × 4320 both get four.
    QTest::newRow("unknown") << 0 << 0 << 1;
    QTest::newRow("CIF") << 352 << 288 << 1;
    QTest::newRow("D1") << 704 << 576 << 1;
    QTest::newRow("1080p") << 1920 << 1080 << 1;
    QTest::newRow("1080p coded") << 1920 << 1088 << 1;
    QTest::newRow("1440p") << 2560 << 1440 << 2;
    QTest::newRow("5 MP") << 2592 << 1944 << 3;
    QTest::newRow("2160p") << 3840 << 2160 << 4;
    QTest::newRow("4320p") << 7680 << 4320 << 4;
}

void TestPlaySdkUnits::decodeThreadsFollowPictureSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, threads);
    QCOMPARE(CVideoDecoder::ThreadsFor(width, height), threads);
}

// A live port gives a 1440p stream two decode threads, also where the key-frame header keeps only
// the low eight bits of width / 8 and height / 8 (as one family's header does: 2560 x 1440 reads
// 512 x 1440), from the key frame after the first decoded picture.
void TestPlaySdkUnits::liveDecodeThreadsFollowTheDecodedSize_data()
{
    QTest::addColumn<bool>("lowBitsOnly");
    QTest::newRow("whole size in the header") << false;
    QTest::newRow("low bits only") << true;
}

void TestPlaySdkUnits::liveDecodeThreadsFollowTheDecodedSize()
{
    QFETCH(bool, lowBitsOnly);
    const int w = 2560, h = 1440;
    const auto units = CTestEncoder::Encode(AV_CODEC_ID_H264, w, h, 4, 2);
    QCOMPARE(int(units.size()), 4);
    std::vector<uint8_t> bytes;
    for (const auto &au : units) {
        auto header = au.key ? CTestEncoder::KeyHeader(25, w, h, 0, uint32_t(au.data.size()))
                             : CTestEncoder::OtherHeader(uint32_t(au.data.size()));
        if (au.key && lowBitsOnly) {
            // Byte 4 is set to 2, and bytes 6 and 7 take w / 8 and h / 8 cut to eight bits: 320
            // becomes 64 (read back as 512), while 180 fits and stays 1440.
            header[4] = 2;
            header[6] = uint8_t(w / 8);
            header[7] = uint8_t(h / 8);
        }
        bytes.insert(bytes.end(), header.begin(), header.end());
        bytes.insert(bytes.end(), au.data.begin(), au.data.end());
    }
    CPlayPort port(97);
    // The larger buffer here holds the 1440p units.
    QVERIFY(port.OpenStream(8000000, PLAYAPI_STREAM_LIVE, nullptr, nullptr));
    QVERIFY(port.StartPlay());
    QVERIFY(port.InputData(bytes.data(), int(bytes.size()), 3));
    // Decoding runs asynchronously, so the thread count is polled for up to 60 s.
    QTRY_COMPARE_WITH_TIMEOUT(port.DecodeThreads(), 2, 60000);
    QVERIFY(port.Close());
}

// The simulator's sender time, put into each access unit, comes out with that unit's picture,
// also through frame threads that hold pictures back and beside the encoder's own user data (the
// first unit); a unit without one gives none.
void TestPlaySdkUnits::senderTimeStaysWithItsPicture_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("threads");
    QTest::newRow("H.264") << int(AV_CODEC_ID_H264) << 1;
    QTest::newRow("H.265") << int(AV_CODEC_ID_HEVC) << 1;
    QTest::newRow("H.264 frame threads") << int(AV_CODEC_ID_H264) << 4;
    QTest::newRow("H.265 frame threads") << int(AV_CODEC_ID_HEVC) << 4;
}

void TestPlaySdkUnits::senderTimeStaysWithItsPicture()
{
    QFETCH(int, codec);
    QFETCH(int, threads);
    const auto units = CTestEncoder::Encode(codec, 160, 96, 8, 4);
    QCOMPARE(int(units.size()), 8);
    // Stamps with runs of zero bytes, which the bit stream must escape; unit 5 carries none.
    const std::vector<int64_t> stamps{0x0001000000000302, 0x0001000000000100, 1765000000000000,
                                      0x0000000100000003, 1765000000040000,   -1,
                                      1765000000080000,   0x0003000000000000};
    CVideoDecoder dec;
    // With four threads, frame threading holds pictures back, so the stamp must travel with its
    // picture rather than with the last unit fed.
    QVERIFY(dec.Open(codec, nullptr, 0, threads));
    QCOMPARE(dec.Threads(), threads);
    std::vector<uint8_t> out;
    std::vector<int64_t> seen;
    // SentUs is read inside the callback, so it must describe the picture being handed out at that
    // moment.
    const auto onPicture = [&](int, int, int64_t) { seen.push_back(dec.SentUs()); };
    for (size_t i = 0; i < units.size(); ++i) {
        QByteArray au(reinterpret_cast<const char *>(units[i].data.data()), int(units[i].data.size()));
        if (stamps[i] >= 0)
            au = DevsimSendStamp::insert(au, codec == AV_CODEC_ID_HEVC, stamps[i]);
        QVERIFY(dec.Decode(reinterpret_cast<const uint8_t *>(au.constData()), au.size(), -1, out, onPicture));
    }
    // Drain releases the pictures that frame threads still hold, so all eight reach onPicture.
    dec.Drain(out, onPicture);
    // Both the values and their order must match, one entry per picture.
    QCOMPARE(seen, stamps);
}

QTEST_APPLESS_MAIN(TestPlaySdkUnits)
#include "TestPlaySdkUnits.moc"
