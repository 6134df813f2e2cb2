// A large BMP read straight into the view's smaller size: every kind the general reader takes
// gives, at the picture's own size, the general reader's pixels, and smaller, the means of them;
// what it does not take is left to the general reader or refused; a file cut short gives what the
// general reader gives.
#include <QBuffer>
#include <QImageReader>
#include <QtTest>

#include "pages/emap/BmpFiles.h"
#include "pages/emap/CBoxScaler.h"
#include "pages/emap/CMapStore.h"
#include "pages/emap/CScaledBmpReader.h"
#include "pages/emap/ScaledPictures.h"

namespace {

using BmpFiles::Kind;

QImage generalRead(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// As the map's cache keeps a picture: opaque unless it has an alpha channel; straight colours to
// compare.
QImage asShown(const QImage &image)
{
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32)
        .convertToFormat(QImage::Format_ARGB32);
}

CScaledBmpReader::Result scaledRead(const QByteArray &bytes, QSize size, QImage *out)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return CScaledBmpReader::Read(&buffer, size, out);
}

Kind kind(int infoSize, int bits, int compression)
{
    Kind k;
    k.infoSize = infoSize;
    k.bits = bits;
    k.compression = compression;
    return k;
}

Kind masked(int infoSize, int bits, quint32 r, quint32 g, quint32 b, quint32 a = 0)
{
    Kind k = kind(infoSize, bits, 3);
    k.masks[0] = r;
    k.masks[1] = g;
    k.masks[2] = b;
    k.masks[3] = a;
    return k;
}

} // namespace

class TestScaledBmpReader : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_n = 0;

    QString fileOf(const QByteArray &bytes)
    {
        QString path = m_dir.filePath(QStringLiteral("%1.bmp").arg(++m_n));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    void everyKindAsTheGeneralReaderReadsIt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QVector<int>>("indices"); // of run-length pixels, -1 where left out
        QTest::addColumn<int>("rowsHeld");         // from the bottom; -1: every row
        QTest::addColumn<int>("entries");          // of the palette
        const int w = 37, h = 23;
        auto plain = [&](const char *name, const Kind &k, quint32 seed) {
            QTest::newRow(name) << BmpFiles::file(k, w, h, BmpFiles::noiseRows(w, h, k.bits, seed)) << QSize(11, 7)
                                << QVector<int>() << -1 << (k.bits <= 8 ? 1 << k.bits : 0);
        };
        plain("1 bit", kind(40, 1, 0), 1);
        plain("4 bits", kind(40, 4, 0), 2);
        plain("8 bits", kind(40, 8, 0), 3);
        Kind shortPalette = kind(40, 8, 0);
        shortPalette.paletteEntries = 100;
        plain("8 bits, indices beyond a short palette", shortPalette, 4);
        plain("8 bits, core header", kind(12, 8, 0), 5);
        plain("16 bits", kind(40, 16, 0), 6);
        plain("16 bits, masks 5-6-5", masked(40, 16, 0xF800, 0x07E0, 0x001F), 7);
        plain("16 bits, masks 4-4-4-4", masked(108, 16, 0x0F00, 0x00F0, 0x000F, 0xF000), 8);
        plain("24 bits", kind(40, 24, 0), 9);
        plain("32 bits", kind(40, 32, 0), 10);
        plain("32 bits, masks with alpha", masked(124, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), 11);
        Kind topDown = kind(108, 24, 0);
        topDown.topDown = true;
        plain("24 bits, top down", topDown, 12);
        const BmpFiles::Runs eight = BmpFiles::runs(w, h, false, 13);
        QTest::newRow("8 bits in runs") << BmpFiles::file(kind(40, 8, 1), w, h, eight.bytes) << QSize(10, 9)
                                        << eight.indices << -1 << 256;
        const BmpFiles::Runs four = BmpFiles::runs(w, h, true, 14);
        QTest::newRow("4 bits in runs") << BmpFiles::file(kind(40, 4, 2), w, h, four.bytes) << QSize(20, 5)
                                        << four.indices << -1 << 16;
        QTest::newRow("8 bits cut in the rows")
            << BmpFiles::file(kind(40, 8, 0), w, h, BmpFiles::noiseRows(w, h, 8, 15).left(BmpFiles::stride(w, 8) * 9))
            << QSize(11, 7) << QVector<int>() << 9 << 256;
    }
    // At its own size the reader gives the pixels the general reader gives, as the map shows them
    // (a pixel the file leaves out as palette entry 0, where the general reader leaves whatever its
    // memory held); smaller, their means, also through the road the map's worker takes.
    void everyKindAsTheGeneralReaderReadsIt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(QVector<int>, indices);
        QFETCH(int, rowsHeld);
        QFETCH(int, entries);
        const QImage general = generalRead(bytes);
        QVERIFY(!general.isNull());
        const QImage whole = asShown(general);
        QImage reference = whole;
        int disagree = 0;
        for (int i = 0; i < indices.size(); ++i) {
            const QPoint at(i % whole.width(), i / whole.width());
            const QRgb colour = BmpFiles::paletteColour(qMax(0, indices[i]), entries);
            if (indices[i] >= 0 && whole.pixel(at) != colour)
                ++disagree;
            reference.setPixel(at, colour);
        }
        QCOMPARE(disagree, 0);
        for (int y = 0; rowsHeld >= 0 && y < whole.height() - rowsHeld; ++y)
            for (int x = 0; x < whole.width(); ++x)
                reference.setPixel(x, y, BmpFiles::paletteColour(0, entries));

        QImage read;
        QCOMPARE(scaledRead(bytes, whole.size(), &read), CScaledBmpReader::READ);
        QCOMPARE(read.hasAlphaChannel(), general.hasAlphaChannel());
        const int same = largestDifference(asShown(read), reference);
        QVERIFY2(same == 0, qPrintable(QString::number(same)));

        const QImage decoded = CMapStore::DecodePicture(fileOf(bytes), size);
        QCOMPARE(decoded.size(), size);
        const int difference = largestDifference(asShown(decoded), boxMeans(reference, size));
        QVERIFY2(difference >= 0 && difference <= 1, qPrintable(QString::number(difference)));
    }

    // Headers the reader does not take: refused by it, and by its check of a file's start.
    void othersAreNotTaken_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray rows = BmpFiles::noiseRows(8, 8, 8, 1);
        QTest::newRow("no BMP") << QByteArray("GIF89a").append(QByteArray(200, '\0'));
        QTest::newRow("runs of 8 bits in a 4-bit file") << BmpFiles::file(kind(40, 4, 1), 8, 8, rows);
        QTest::newRow("2 bits") << BmpFiles::file(kind(40, 2, 0), 8, 8, rows);
        QTest::newRow("an embedded JPEG") << BmpFiles::file(kind(40, 24, 4), 8, 8, rows);
        Kind runsTopDown = kind(40, 8, 1);
        runsTopDown.topDown = true;
        QTest::newRow("runs from the top") << BmpFiles::file(runsTopDown, 8, 8, rows);
        QTest::newRow("an unknown header") << BmpFiles::file(kind(64, 8, 0), 8, 8, rows);
        QTest::newRow("a third version header") << BmpFiles::file(masked(56, 32, 0xFF0000, 0xFF00, 0xFF), 8, 8, rows);
        QTest::newRow("wider than a row the scaler takes")
            << BmpFiles::file(kind(40, 8, 0), CBoxScaler::MAX_WIDTH + 1, 1, QByteArray(CBoxScaler::MAX_WIDTH + 4, 'x'));
        // The general reader makes them black.
        QTest::newRow("masks of 10 bits") << BmpFiles::file(masked(108, 32, 0x3FF00000, 0xFFC00, 0x3FF), 8, 8, rows);
        QTest::newRow("a mask with a gap") << BmpFiles::file(masked(108, 32, 0xFF00FF, 0xFF00, 0xFF000000), 8, 8, rows);
    }
    void othersAreNotTaken()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!CScaledBmpReader::SizeOf(bytes.left(CScaledBmpReader::HEAD)).isValid());
        QImage read;
        QCOMPARE(scaledRead(bytes, QSize(4, 4), &read), CScaledBmpReader::NOT_TAKEN);
        QVERIFY(read.isNull());
    }

    void paletteCutShortIsDamaged()
    {
        const QByteArray bytes = BmpFiles::file(kind(40, 8, 0), 8, 8, BmpFiles::noiseRows(8, 8, 8, 1));
        QImage read;
        QCOMPARE(scaledRead(bytes.left(14 + 40 + 100), QSize(4, 4), &read), CScaledBmpReader::DAMAGED);
        QVERIFY(read.isNull());
    }
};

QTEST_GUILESS_MAIN(TestScaledBmpReader)
#include "TestScaledBmpReader.moc"
