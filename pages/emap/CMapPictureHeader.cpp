#include "pages/emap/CMapPictureHeader.h"

#include "pages/emap/CBoxScaler.h"
#include "pages/emap/CScaledBmpReader.h"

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

// The signature, then IHDR, which the format puts first; its last byte says interlaced.
CMapPictureHeader::Header pngHeader(QIODevice *device)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    const QByteArray head = readAt(device, 0, 29);
    if (head.size() < 29 || std::memcmp(head.constData(), signature, 8) != 0 || bigEndian(head, 8, 4) != 13
        || head.mid(12, 4) != "IHDR")
        return {};
    const QSize size = validSize(bigEndian(head, 16, 4), bigEndian(head, 20, 4));
    return {size, head.at(28) == 0 && size.width() <= CBoxScaler::MAX_WIDTH};
}

bool isFrameMarker(uchar marker)
{
    // SOF0-SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isSequentialFrame(uchar marker)
{
    // Baseline, extended and their arithmetic twin: the frames a decoder reads scan by scan.
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC9;
}

// From segment to segment by their lengths up to the frame header, then on to the first scan,
// which holds every component of a picture read in one scan: one small read each.
CMapPictureHeader::Header jpegHeader(QIODevice *device)
{
    CMapPictureHeader::Header header;
    const QByteArray start = readAt(device, 0, 2);
    if (start.size() < 2 || uchar(start.at(0)) != 0xFF || uchar(start.at(1)) != 0xD8)
        return header;
    // A marker, its fill bytes, its length and what a frame header holds.
    const int window = 32;
    qint64 at = 2;
    int components = 0; // of the frame, once found
    bool sequential = false;
    for (int segment = 0; segment < CMapPictureHeader::MAX_JPEG_SEGMENTS && at <= CMapPictureHeader::MAX_JPEG_HEADER;
         ++segment) {
        const QByteArray bytes = readAt(device, at, window);
        int i = 0;
        while (i < bytes.size() && uchar(bytes.at(i)) == 0xFF)
            ++i;
        // Fields: length (2), then in a frame precision (1), height (2), width (2), components (1).
        if (i == 0 || i + 8 > bytes.size())
            return header;
        const uchar marker = uchar(bytes.at(i));
        if (!header.size.isValid() && isFrameMarker(marker)) {
            header.size = validSize(bigEndian(bytes, i + 6, 2), bigEndian(bytes, i + 4, 2));
            if (!header.size.isValid() || i + 9 > bytes.size())
                return {};
            components = uchar(bytes.at(i + 8));
            sequential = isSequentialFrame(marker);
        } else if (header.size.isValid() && marker == 0xDA) {
            // The first scan: its component count follows its length.
            header.readScaled = sequential && uchar(bytes.at(i + 3)) == components;
            return header;
        } else if (marker < 0xC0 || (marker >= 0xD0 && marker <= 0xDA)) {
            // A scan, an end or a stand-alone marker before any frame: no picture; after the
            // frame, no scan to judge by.
            return header;
        }
        const quint32 length = bigEndian(bytes, i + 1, 2);
        if (length < 2)
            return header;
        at += i + 1 + length;
    }
    return header;
}

// The header of a format whose reader finds the size at its start: the reader of that format only,
// on the first bytes only.
CMapPictureHeader::Header headSize(QIODevice *device, const QByteArray &format, qint64 head, const QByteArray &magic)
{
    QByteArray bytes = readAt(device, 0, head);
    if (!bytes.startsWith(magic))
        return {};
    // A BMP that CScaledBmpReader takes is sized by it: the general reader gives a picture stored
    // from the top a negative height.
    const QSize scaled = format == "bmp" ? CScaledBmpReader::SizeOf(bytes) : QSize();
    if (scaled.isValid())
        return {scaled, true};
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return {reader.size(), false};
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

CMapPictureHeader::Header CMapPictureHeader::Inspect(QIODevice *device, const QByteArray &format)
{
    if (format == "png")
        return pngHeader(device);
    if (format == "jpeg")
        return jpegHeader(device);
    // The file header and the largest info header with its colour masks.
    if (format == "bmp")
        return headSize(device, format, CScaledBmpReader::HEAD, QByteArrayLiteral("BM"));
    if (format == "xpm")
        return headSize(device, format, TEXT_HEAD, QByteArrayLiteral("/* XPM"));
    return {};
}
