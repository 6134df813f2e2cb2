// The Calvest live stream: the vendor's frames behind the family's headers, from the first key frame.
#include "SDK/Calvest/CalvestStream.h"

#include <QByteArray>
#include <QtTest>
#include <vector>

namespace {

// Collects what the stream hands to the program's data callback, in order, for the test to
// compare.
struct Delivered
{
    std::vector<std::pair<int, QByteArray>> blocks; // data type, bytes
    std::vector<int> handles;

    // Matches the stream's data callback. The user pointer carries the collector back.
    static void OnData(int handle, int dataType, const char *data, int length, void *user)
    {
        auto *self = static_cast<Delivered *>(user);
        self->blocks.emplace_back(dataType, QByteArray(data, length));
        self->handles.push_back(handle);
    }
};

// Builds a vendor frame with a fixed timestamp and frame rate, so the header bytes derived from
// them are known. The size defaults to 704x576.
NvdcFrameInfo Frame(int mediaType, int frameType, const QByteArray &data, int width = 704, int height = 576)
{
    NvdcFrameInfo info = {};
    info.mediaType = mediaType;
    info.frameType = frameType;
    // The timestamp shows up little-endian in the key-frame header, as 04 03 02 01.
    info.timestamp = 0x01020304;
    // The frame only points into the caller's bytes, so the QByteArray must live until OnFrame
    // returns.
    info.data = data.constData();
    info.length = data.size();
    info.frameRate = 25;
    info.width = width;
    info.height = height;
    return info;
}

} // namespace

class TestCalvestStream : public QObject
{
    Q_OBJECT
private slots:
    // A video slice and an audio frame flagged as key come first, and neither may pass. Once the
    // first video key frame arrives, it and later video frames pass.
    void nothingPassesBeforeTheFirstKeyFrame()
    {
        Delivered out;
        // 42 is the handle that every block must carry back to the callback.
        CalvestStream stream(&Delivered::OnData, &out, 42);
        const QByteArray slice("\0\0\0\1\x41slice", 10);
        const QByteArray key("\0\0\0\1\x67sps\0\0\0\1\x65idr", 16);
        stream.OnFrame(Frame(NVDC_MEDIA_VIDEO, NVDC_FRAME_OTHER, slice));
        stream.OnFrame(Frame(NVDC_MEDIA_AUDIO, NVDC_FRAME_KEY, key));
        QVERIFY(out.blocks.empty());
        // This first video key frame opens the stream.
        stream.OnFrame(Frame(NVDC_MEDIA_VIDEO, NVDC_FRAME_KEY, key));
        stream.OnFrame(Frame(NVDC_MEDIA_AUDIO, NVDC_FRAME_OTHER, slice)); // audio is dropped
        stream.OnFrame(Frame(NVDC_MEDIA_VIDEO, 5, slice));                // so is an unknown kind
        stream.OnFrame(Frame(NVDC_MEDIA_VIDEO, NVDC_FRAME_OTHER, slice));
        // The key frame gives two blocks, a 16-byte header and the frame itself. The audio frame
        // and the unknown kind give none, and the slice gives two more.
        QCOMPARE(out.blocks.size(), size_t(4));
        // The header goes out as data type 1, and the frames and short headers as type 3.
        QCOMPARE(out.blocks[0].first, 1);
        QCOMPARE(out.blocks[0].second.size(), 16);
        // Bytes 8 to 15 of the key header hold the frame's timestamp, then 16, the length of the
        // key frame that follows, each as a little-endian 32-bit value.
        QCOMPARE(out.blocks[0].second.mid(8), QByteArray("\x04\x03\x02\x01\x10\0\0\0", 8));
        QCOMPARE(out.blocks[1], std::make_pair(3, key));
        // A non-key frame gets an 8-byte header whose fifth byte is 10, the length of the 10-byte
        // slice.
        QCOMPARE(out.blocks[2], std::make_pair(3, QByteArray("\0\0\1\xFC\x0a\0\0\0", 8)));
        QCOMPARE(out.blocks[3], std::make_pair(3, slice));
        QCOMPARE(out.handles, std::vector<int>(4, 42));
    }

    // Rows of frame sizes, each with the four header bytes expected for that size.
    void keyHeaderCarriesTheSize_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QByteArray>("bytes4to7");
        QTest::newRow("1920x1080") << 1920 << 1080 << QByteArray("\x02\x19\xF0\x87", 4);
        QTest::newRow("2560x1440") << 2560 << 1440 << QByteArray("\x12\x19\x40\xB4", 4);
        QTest::newRow("4096x2160") << 4096 << 2160 << QByteArray("\x62\x19\x00\x0E", 4);
        QTest::newRow("352x288") << 352 << 288 << QByteArray("\x02\x19\x2C\x24", 4);
    }

    void keyHeaderCarriesTheSize()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QByteArray, bytes4to7);
        Delivered out;
        CalvestStream stream(&Delivered::OnData, &out, 1);
        const QByteArray key("\0\0\0\1\x65", 5);
        stream.OnFrame(Frame(NVDC_MEDIA_VIDEO, NVDC_FRAME_KEY, key, width, height));
        // The key frame passes as two blocks, header and frame.
        QCOMPARE(out.blocks.size(), size_t(2));
        // A key frame's header opens with 00 00 01 FD, unlike the 00 00 01 FC of other frames.
        QCOMPARE(out.blocks[0].second.left(4), QByteArray("\0\0\1\xFD", 4));
        QCOMPARE(out.blocks[0].second.mid(4, 4), bytes4to7);
    }

    // After MarkStopped, even a key frame produces no block.
    void aStoppedStreamPassesNothingMore()
    {
        Delivered out;
        CalvestStream stream(&Delivered::OnData, &out, 1);
        const QByteArray key("\0\0\0\1\x65", 5);
        stream.OnFrame(Frame(NVDC_MEDIA_VIDEO, NVDC_FRAME_KEY, key));
        stream.MarkStopped();
        stream.OnFrame(Frame(NVDC_MEDIA_VIDEO, NVDC_FRAME_KEY, key));
        // Only the two blocks from before the stop are there.
        QCOMPARE(out.blocks.size(), size_t(2));
    }
};

QTEST_GUILESS_MAIN(TestCalvestStream)
#include "TestCalvestStream.moc"
