#include "pages/emap/CMapPictureHeader.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <climits>
#include <cstring>

namespace {

QByteArray readAt(QIODevice *device, qint64 offset, qint64 length)
{
    return device->seek(offset) ? device->read(length) : QByteArray();
}

quint32 bigEndian(const QByteArray &bytes, int at, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | uchar(bytes.at(at + i));
    return value;
}

QSize validSize(quint32 width, quint32 height)
{
    return width > 0 && height > 0 && width <= INT_MAX && height <= INT_MAX ? QSize(int(width), int(height)) : QSize();
}

// The signature, then IHDR, which the format puts first.
QSize pngSize(QIODevice *device)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    const QByteArray head = readAt(device, 0, 24);
    if (head.size() < 24 || std::memcmp(head.constData(), signature, 8) != 0 || bigEndian(head, 8, 4) != 13
        || head.mid(12, 4) != "IHDR")
        return QSize();
    return validSize(bigEndian(head, 16, 4), bigEndian(head, 20, 4));
}

bool isFrameMarker(uchar marker)
{
    // SOF0-SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// From segment to segment by their lengths up to the frame header: one small read each.
QSize jpegSize(QIODevice *device)
{
    const QByteArray start = readAt(device, 0, 2);
    if (start.size() < 2 || uchar(start.at(0)) != 0xFF || uchar(start.at(1)) != 0xD8)
        return QSize();
    // A marker, its fill bytes, its length and what a frame header holds.
    const int window = 32;
    qint64 at = 2;
    for (int segment = 0; segment < CMapPictureHeader::MAX_JPEG_SEGMENTS && at <= CMapPictureHeader::MAX_JPEG_HEADER;
         ++segment) {
        const QByteArray bytes = readAt(device, at, window);
        int i = 0;
        while (i < bytes.size() && uchar(bytes.at(i)) == 0xFF)
            ++i;
        // Fields: length (2), then in a frame precision (1), height (2), width (2).
        if (i == 0 || i + 8 > bytes.size())
            return QSize();
        const uchar marker = uchar(bytes.at(i));
        if (isFrameMarker(marker))
            return validSize(bigEndian(bytes, i + 4, 2), bigEndian(bytes, i + 6, 2));
        // A scan, an end or a stand-alone marker before any frame: no picture.
        if (marker < 0xC0 || (marker >= 0xD0 && marker <= 0xDA))
            return QSize();
        const quint32 length = bigEndian(bytes, i + 1, 2);
        if (length < 2)
            return QSize();
        at += i + 1 + length;
    }
    return QSize();
}

// The header of a format whose reader finds the size at its start: the reader of that format only,
// on the first bytes only.
QSize headSize(QIODevice *device, const QByteArray &format, qint64 head, const QByteArray &magic)
{
    QByteArray bytes = readAt(device, 0, head);
    if (!bytes.startsWith(magic))
        return QSize();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return reader.size();
}

} // namespace

QByteArray CMapPictureHeader::FormatOfName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return QByteArrayLiteral("png");
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return QByteArrayLiteral("jpeg");
    if (suffix == QLatin1String("bmp"))
        return QByteArrayLiteral("bmp");
    if (suffix == QLatin1String("xpm"))
        return QByteArrayLiteral("xpm");
    return QByteArray();
}

QSize CMapPictureHeader::Read(QIODevice *device, const QByteArray &format)
{
    if (format == "png")
        return pngSize(device);
    if (format == "jpeg")
        return jpegSize(device);
    // The file header and the largest info header with its colour masks.
    if (format == "bmp")
        return headSize(device, format, 256, QByteArrayLiteral("BM"));
    if (format == "xpm")
        return headSize(device, format, TEXT_HEAD, QByteArrayLiteral("/* XPM"));
    return QSize();
}
