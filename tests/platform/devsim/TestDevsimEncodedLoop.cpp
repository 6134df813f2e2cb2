// The simulator's encoded loop as a decoder meets it: the stream a channel sends goes on at a key
// frame after a gap (a stall, pictures skipped) or where the loop starts again, as a camera's does.
#include <QtTest>

#include "platform/devsim/DecodeUnits.h"
#include "platform/devsim/DevsimEncodedLoop.h"

namespace {

// Pictures a decoder that keeps running hands out for the packets at `order`.
int PicturesOf(const DevsimEncodedLoop &loop, const std::vector<int> &order)
{
    std::vector<QByteArray> units;
    units.reserve(order.size());
    for (int index : order)
        units.push_back(loop.packets().at(index).data);
    return int(decodeAll(units, loop.isH265()).luma.size());
}

} // namespace

class TestDevsimEncodedLoop : public QObject
{
    Q_OBJECT

private slots:
    void goesOnAtEveryKeyFrame_data();
    void goesOnAtEveryKeyFrame();
};

void TestDevsimEncodedLoop::goesOnAtEveryKeyFrame_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("kbps");
    QTest::newRow("h264 pattern") << "h264"
                                  << "pattern" << 0;
    QTest::newRow("h264 camera, given rate") << "h264"
                                             << "camera" << 800;
    QTest::newRow("h265 pattern") << "h265"
                                  << "pattern" << 0;
    QTest::newRow("h265 camera, given rate") << "h265"
                                             << "camera" << 800;
}

// For every key frame: the loop from its start, a few pictures past the key frame, then the loop
// again from that key frame, as after a gap of a whole loop, and on to the loop's end and round.
void TestDevsimEncodedLoop::goesOnAtEveryKeyFrame()
{
    QFETCH(QString, codec);
    QFETCH(QString, content);
    QFETCH(int, kbps);
    DevsimEncodedLoop loop;
    DevsimEncodedLoop::Source source;
    source.codec = codec;
    source.content = content;
    source.width = 352;
    source.height = 288;
    source.bitrateKbps = kbps;
    QString error;
    QVERIFY2(loop.encode(source, 9000, 0, false, &error), qPrintable(error));
    const int n = loop.count();
    QCOMPARE(n, DevsimEncodedLoop::kLoopSeconds * source.fps);
    QVERIFY(loop.packets().at(0).key);
    for (int key = 0; key < n; ++key) {
        if (!loop.packets().at(key).key)
            continue;
        std::vector<int> order;
        for (int i = 0; i <= key + 2 && i < n; ++i)
            order.push_back(i);
        for (int i = key; i < n + 5; ++i)
            order.push_back(i % n);
        QCOMPARE(PicturesOf(loop, order), int(order.size()));
    }
}

QTEST_GUILESS_MAIN(TestDevsimEncodedLoop)
#include "TestDevsimEncodedLoop.moc"
