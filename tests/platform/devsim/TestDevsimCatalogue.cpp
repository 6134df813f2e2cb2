/*
 * Tests DevsimCatalogue's parsing of the simulator's XML catalogue and its file loading. Each case
 * builds a fresh catalogue, calls parse or load, and checks either the device specs it yields or
 * that it fails with an error naming the cause. Data-driven slots pair a table of inputs with one
 * checking slot, so adding a case means adding one row.
 */
#include "platform/devsim/DevsimCatalogue.h"

#include <QtTest>
#include <sys/stat.h>

class TestDevsimCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void contentRates_data();
    void contentRates();
    void rejects_data();
    void rejects();
    void onlyRegularFilesAreRead();
};

void TestDevsimCatalogue::defaults()
{
    // Device "a" gives no address, channels, codec or state, so its values show the defaults;
    // device "b" shows that given values replace them.
    DevsimCatalogue cat;
    QString error;
    // QVERIFY2 prints the parser's own error text when parse fails, which makes a broken case
    // readable.
    QVERIFY2(cat.parse("<devsim service=\"40000\"><device name=\"a\" family=\"Pelmark\" port=\"40001\"/>"
                       "<device name=\"b\" family=\"Pelmark\" port=\"40002\" channels=\"16\" codec=\"h265\"/></devsim>",
                       &error),
             qPrintable(error));
    QCOMPARE(cat.servicePort(), 40000);
    QCOMPARE(cat.devices().size(), 2);
    const DevsimDeviceSpec &a = cat.devices().at(0);
    QCOMPARE(a.address, QStringLiteral("127.0.0.1"));
    QCOMPARE(a.channels, 1);
    QCOMPARE(a.codec, QStringLiteral("h264"));
    QCOMPARE(a.state, QStringLiteral("online"));
    QCOMPARE(cat.devices().at(1).channels, 16);
    QCOMPARE(cat.devices().at(1).codec, QStringLiteral("h265"));
}

void TestDevsimCatalogue::contentRates_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<int>("subBitrate");
    // A bitrate of 0 means no rate was set. An empty attribute list leaves content at "pattern"
    // with both rates 0.
    QTest::newRow("pattern: the encoder's choice") << QByteArray("") << "pattern" << 0 << 0;
    QTest::newRow("camera: 2 Mbit/s for D1, in proportion for the sub stream")
        << QByteArray("content=\"camera\"") << "camera" << 2000 << 500;
    // The expected values scale 2000 kbit/s by pixel count against 704×576. For example, 1920×1080
    // gives 2000 × 2073600 / 405504 ≈ 10227, and 176×144 gives 125. The 500 of the row above fits
    // a 352×288 sub stream.
    QTest::newRow("camera: 1080p and a tiny sub stream")
        << QByteArray("content=\"camera\" width=\"1920\" height=\"1080\" subWidth=\"176\" subHeight=\"144\"")
        << "camera" << 10227 << 125;
    // Given rates are kept as they are, including a sub rate of 0.
    QTest::newRow("camera: given rates") << QByteArray("content=\"camera\" bitrate=\"4000\" subBitrate=\"0\"")
                                         << "camera" << 4000 << 0;
    QTest::newRow("pattern: given rate") << QByteArray("bitrate=\"300\"") << "pattern" << 300 << 0;
}

void TestDevsimCatalogue::contentRates()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QString, content);
    QFETCH(int, bitrate);
    QFETCH(int, subBitrate);
    DevsimCatalogue cat;
    QString error;
    // The row's attributes are spliced into a minimal device, so every row starts from the same
    // name, family and port.
    QVERIFY2(cat.parse("<devsim><device name=\"a\" family=\"P\" port=\"40001\" " + attributes + "/></devsim>", &error),
             qPrintable(error));
    const DevsimDeviceSpec &d = cat.devices().at(0);
    QCOMPARE(d.content, content);
    QCOMPARE(d.bitrate, bitrate);
    QCOMPARE(d.subBitrate, subBitrate);
}

void TestDevsimCatalogue::rejects_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    // Each row gives an input and a fragment that the error text must contain. Matching only a
    // fragment lets the wording around it change.
    QTest::newRow("malformed") << QByteArray("<devsim><device") << "catalogue:";
    QTest::newRow("wrong root") << QByteArray("<devices/>") << "root element";
    QTest::newRow("other address") << QByteArray(
        "<devsim><device name=\"a\" family=\"P\" port=\"40001\" address=\"192.168.1.10\"/></devsim>")
                                   << "127.0.0.1";
    QTest::newRow("any address") << QByteArray(
        "<devsim><device name=\"a\" family=\"P\" port=\"40001\" address=\"0.0.0.0\"/></devsim>")
                                 << "127.0.0.1";
    QTest::newRow("port twice") << QByteArray("<devsim><device name=\"a\" family=\"P\" port=\"40001\"/>"
                                              "<device name=\"b\" family=\"P\" port=\"40001\"/></devsim>")
                                << "port";
    // A device port may not equal the catalogue's service port, just as two devices may not share
    // a port.
    QTest::newRow("service port") << QByteArray(
        "<devsim service=\"40001\"><device name=\"a\" family=\"P\" port=\"40001\"/></devsim>")
                                  << "port";
    QTest::newRow("name twice") << QByteArray("<devsim><device name=\"a\" family=\"P\" port=\"40001\"/>"
                                              "<device name=\"a\" family=\"P\" port=\"40002\"/></devsim>")
                                << "name";
    QTest::newRow("no family") << QByteArray("<devsim><device name=\"a\" port=\"40001\"/></devsim>") << "family";
    QTest::newRow("no channels") << QByteArray(
        "<devsim><device name=\"a\" family=\"P\" port=\"40001\" channels=\"0\"/></devsim>")
                                 << "channel";
    QTest::newRow("codec") << QByteArray(
        "<devsim><device name=\"a\" family=\"P\" port=\"40001\" codec=\"mjpeg\"/></devsim>")
                           << "codec";
    // An odd width such as 703 is refused and the error mentions "size".
    QTest::newRow("odd width") << QByteArray(
        "<devsim><device name=\"a\" family=\"P\" port=\"40001\" width=\"703\"/></devsim>")
                               << "size";
    QTest::newRow("content") << QByteArray(
        "<devsim><device name=\"a\" family=\"P\" port=\"40001\" content=\"film\"/></devsim>")
                             << "content";
    QTest::newRow("bitrate") << QByteArray(
        "<devsim><device name=\"a\" family=\"P\" port=\"40001\" bitrate=\"-1\"/></devsim>")
                             << "bitrate";
    QTest::newRow("state") << QByteArray(
        "<devsim><device name=\"a\" family=\"P\" port=\"40001\" state=\"asleep\"/></devsim>")
                           << "state";
    // These two rows feed very large input: 200000 unclosed elements, and 100000 empty attributes
    // on one device. The parse must stop at a bound and report it.
    QTest::newRow("nested too deep") << "<devsim>" + QByteArray("<a>").repeated(200000) << "too deep";
    QByteArray many = "<devsim><device name=\"a\" family=\"P\" port=\"40001\"";
    for (int i = 0; i < 100000; ++i)
        many += " a" + QByteArray::number(i) + "=\"\"";
    QTest::newRow("too many attributes") << many + "/></devsim>"
                                         << "too many attributes";
}

void TestDevsimCatalogue::rejects()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    DevsimCatalogue cat;
    QString error;
    // The parse must fail, and it must also say why.
    QVERIFY(!cat.parse(xml, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

// A pipe would block the simulator's start for ever; a folder is no catalogue either.
void TestDevsimCatalogue::onlyRegularFilesAreRead()
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.xml");
    // mkfifo with mode 0600 makes a named pipe in the temporary folder. It sits next to a folder
    // that also ends in ".xml".
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(QDir(dir.path()).mkdir("folder.xml"));
    for (const QString &path : {pipe, dir.filePath("folder.xml")}) {
        DevsimCatalogue cat;
        QString error;
        // load must refuse both paths, and the error must contain "cannot read".
        QVERIFY(!cat.load(path, &error));
        QVERIFY2(error.contains("cannot read"), qPrintable(error));
    }
}

QTEST_GUILESS_MAIN(TestDevsimCatalogue)
#include "TestDevsimCatalogue.moc"
