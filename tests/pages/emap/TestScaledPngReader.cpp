// A large PNG read straight into the view's smaller size: every kind of PNG gives each pixel the
// mean of the pixels it covers; what this reader does not take goes to the general reader; a
// damaged file gives no picture, as the general reader's scaled read did.
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>
#include <png.h>

#include "pages/emap/CMapStore.h"
#include "pages/emap/CScaledPngReader.h"
#include "pages/emap/ScaledPictures.h"

namespace {
// Encodes with Qt's own PNG writer into memory; an empty array means the save failed, so callers
// check for it before reading.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

// Opaque unless the format keeps an alpha channel.
QImage noise(int w, int h, QImage::Format format, quint32 seed)
{
    // The seed makes every run give the same pixels, so a failing row fails again the same way.
    QRandomGenerator random(seed);
    // A 1×1 probe tells whether the target format keeps alpha; if it does not, 0xff000000 is or-ed
    // into every pixel to make it opaque.
    const quint32 opaque = QImage(1, 1, format).hasAlphaChannel() ? 0 : 0xff000000U;
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, random.generate() | opaque);
    // Opaque noise goes through RGB32 first, which drops the alpha, before the conversion to the
    // target format such as Indexed8 or Grayscale8.
    return (opaque ? image.convertToFormat(QImage::Format_RGB32) : image).convertToFormat(format);
}

// Qt's reader with its format found from the bytes and a scaled size set; it is the baseline that
// damaged files must also give a null image from.
QImage generalScaledRead(const QByteArray &bytes, QSize size)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QImageReader reader(&buffer);
    reader.setScaledSize(size);
    return reader.read();
}

// An interlaced PNG, which the program's image writer does not make.
QByteArray interlacedPng(const QImage &image)
{
    // RGB888 packs each row as 3 bytes per pixel, which is what 8-bit PNG_COLOR_TYPE_RGB rows
    // hold, so the scanlines can go to libpng as they are.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    // No error or warning handlers are given, so a libpng error longjmps back to the setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Any libpng error lands here; both structs are freed and an empty array tells the caller that
    // writing failed.
    if (setjmp(png_jmpbuf(png))) { // NOLINT(cert-err52-cpp): libpng's way of reporting
        png_destroy_write_struct(&png, &info);
        return QByteArray();
    }
    // The write callback appends each block to the QByteArray passed as the io pointer; no flush
    // callback is needed for memory.
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<QByteArray *>(png_get_io_ptr(p))->append(reinterpret_cast<const char *>(data), int(n));
        },
        nullptr);
    // PNG_INTERLACE_ADAM7 is the point of this writer: the scaled reader is expected to decline
    // interlaced files.
    png_set_IHDR(png, info, png_uint_32(rgb.width()), png_uint_32(rgb.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The row pointers point into rgb's own scanlines, so rgb must outlive png_write_png.
    std::vector<png_bytep> rows;
    rows.reserve(size_t(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        rows.push_back(const_cast<png_bytep>(rgb.constScanLine(y)));
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}
} // namespace

class TestScaledPngReader : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_n = 0;

    // The suffix lets a JPEG be saved as .jpg for the general reader; an empty path means writing
    // failed.
    QString fileOf(const QByteArray &bytes, const char *suffix = "png")
    {
        QString path = m_dir.filePath(QStringLiteral("%1.%2").arg(++m_n).arg(QLatin1String(suffix)));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    // The sizes cover a ratio that is no whole number (37×23 to 10×6), exact halves, one pixel
    // less each way, and everything into 1×1; the formats cover rgb, alpha, palette, grey and 16
    // bits per channel.
    void everyKindIsAveraged_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("rgb, odd sizes") << noise(37, 23, QImage::Format_RGB32, 1) << QSize(10, 6) << false;
        QTest::newRow("rgb, halves") << noise(64, 48, QImage::Format_RGB32, 2) << QSize(32, 24) << false;
        QTest::newRow("rgb, just under") << noise(101, 77, QImage::Format_RGB32, 3) << QSize(100, 76) << false;
        QTest::newRow("alpha") << noise(41, 29, QImage::Format_ARGB32, 4) << QSize(13, 9) << true;
        QTest::newRow("palette") << noise(40, 30, QImage::Format_Indexed8, 5) << QSize(17, 11) << false;
        QTest::newRow("grey") << noise(33, 35, QImage::Format_Grayscale8, 6) << QSize(8, 9) << false;
        QTest::newRow("16-bit grey") << noise(30, 20, QImage::Format_Grayscale16, 7) << QSize(7, 5) << false;
        QTest::newRow("16-bit with alpha") << noise(30, 20, QImage::Format_RGBA64, 8) << QSize(11, 3) << true;
        QTest::newRow("all into one pixel") << noise(50, 40, QImage::Format_RGB32, 9) << QSize(1, 1) << false;
        // A palette with a see-through entry: its alpha comes from the file's transparency chunk.
        QImage clear = noise(24, 24, QImage::Format_Indexed8, 10);
        // Only entry 0 is made see-through, so the file needs a transparency chunk and the decoded
        // picture is expected to have alpha.
        clear.setColor(0, qRgba(10, 20, 30, 0));
        QTest::newRow("palette with a see-through entry") << clear << QSize(5, 7) << true;
    }

    void everyKindIsAveraged()
    {
        QFETCH(QImage, picture);
        QFETCH(QSize, size);
        QFETCH(bool, alpha);
        const QByteArray bytes = pngOf(picture);
        QVERIFY(!bytes.isEmpty());
        QImage read;
        // The reader must take every one of these kinds from memory, not pass it to the general
        // reader.
        QCOMPARE(CScaledPngReader::Read(bytes, size, &read), CScaledPngReader::READ);
        // The whole road the map's worker takes, from the file.
        const QString path = fileOf(bytes);
        QVERIFY(!path.isEmpty());
        const QImage decoded = CMapStore::DecodePicture(path, size);
        QCOMPARE(decoded.size(), size);
        QCOMPARE(decoded.hasAlphaChannel(), alpha);
        // The means of what the general reader reads whole, to within rounding.
        QImage whole;
        QVERIFY(QImageReader(path).read(&whole));
        // Up to 1 is allowed for rounding of the means; a negative result fails as well.
        const int difference = largestDifference(decoded, boxMeans(whole, size));
        QVERIFY2(difference >= 0 && difference <= 1, qPrintable(QString::number(difference)));
        // The in-memory read and the read through the file must match exactly, so both roads scale
        // the same way.
        QCOMPARE(largestDifference(read, decoded), 0);
    }

    // Each case must come back NOT_TAKEN with a null image, yet DecodePicture must still give the
    // size asked, so the general reader picks it up.
    void othersGoToTheGeneralReader()
    {
        const QImage picture = noise(40, 30, QImage::Format_RGB32, 11);
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(picture.save(&buffer, "JPG"));
        }
        const QByteArray interlaced = interlacedPng(picture);
        QVERIFY(!interlaced.isEmpty());
        const struct
        {
            const char *what;
            QByteArray bytes;
            QSize size;
            const char *suffix;
        } cases[] = {
            {"a JPEG", jpeg, QSize(20, 15), "jpg"},
            {"an interlaced PNG", interlaced, QSize(20, 15), "png"},
            {"a PNG at its own size", pngOf(picture), QSize(40, 30), "png"},
            {"a PNG asked larger", pngOf(picture), QSize(80, 60), "png"},
        };
        for (const auto &c : cases) {
            QImage read;
            QVERIFY2(CScaledPngReader::Read(c.bytes, c.size, &read) == CScaledPngReader::NOT_TAKEN, c.what);
            QVERIFY2(read.isNull(), c.what);
            // The general reader still gives the picture at the size asked.
            const QImage decoded = CMapStore::DecodePicture(fileOf(c.bytes, c.suffix), c.size);
            QVERIFY2(decoded.size() == c.size, c.what);
        }
    }

    // Cut anywhere, or with a damaged block, a PNG gives no picture, as the general reader's scaled
    // read gave none; never a read past the end.
    void damagedGiveNothing()
    {
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // The ellipse keeps the pixel data from being one flat colour, so the compressed block has
        // a real length to cut into.
        QPainter(&picture).drawEllipse(5, 5, 50, 30);
        const QByteArray bytes = pngOf(picture);
        const QSize size(20, 13);
        // indexOf finds the chunk type; its 4-byte length field starts at idat - 4 and its data at
        // idat + 4.
        const int idat = bytes.indexOf("IDAT");
        QVERIFY(idat > 0);
        QByteArray badCheck = bytes;
        // Xor with 0x55 changes the third data byte without changing the length, so the chunk's
        // stored CRC no longer matches.
        badCheck[idat + 6] = char(badCheck[idat + 6] ^ 0x55);
        const struct
        {
            const char *what;
            QByteArray bytes;
        } cases[] = {
            {"the signature alone", bytes.left(8)},
            {"the header cut", bytes.left(20)},
            {"cut before the pixels", bytes.left(idat - 4)},
            {"cut in the pixels", bytes.left(idat + 20)},
            {"cut before the end mark", bytes.left(bytes.size() - 12)},
            {"a damaged pixel block", badCheck},
        };
        for (const auto &c : cases) {
            QImage read;
            const CScaledPngReader::Result result = CScaledPngReader::Read(c.bytes, size, &read);
            QVERIFY2(result == CScaledPngReader::DAMAGED, c.what);
            QVERIFY2(read.isNull(), c.what);
            // The general reader must also give nothing, so the scaled reader refuses no file that
            // used to show.
            QVERIFY2(generalScaledRead(c.bytes, size).isNull(), c.what);
        }
    }
};

QTEST_GUILESS_MAIN(TestScaledPngReader)
#include "TestScaledPngReader.moc"
