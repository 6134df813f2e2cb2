#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

class QIODevice;

// The size of a map picture from its header alone, in the formats the map's picture chooser offers
// (PNG, JPEG, BMP, XPM), the format given by the file's name and checked against its first bytes:
// no reader ever guesses a format from content, so a drawing in another format under a picture's
// name is no picture. A few small reads at most, wherever the header lies: a JPEG's segments are
// stepped over, not read, and a header further in than MAX_JPEG_HEADER is refused. Any thread.
class CMapPictureHeader
{
public:
    enum : qint64 {
        // Room for a camera's metadata and a colour profile before the frame.
        MAX_JPEG_HEADER = 16 << 20,
        MAX_JPEG_SEGMENTS = 1024,
        // An XPM's size comes after its comments within this.
        TEXT_HEAD = 64 << 10,
    };

    struct Header
    {
        QSize size;
        // The program reads it straight into a smaller size, row by row, holding neither the whole
        // picture nor its file: a PNG not interlaced, a JPEG in one sequential scan (progressive and
        // multi-scan ones hold every coefficient of the picture), a BMP that CScaledBmpReader takes;
        // never an XPM. A PNG or BMP no wider than CBoxScaler::MAX_WIDTH.
        bool readScaled = false;
    };

    // The format a file name gives: "png", "jpeg", "bmp" or "xpm"; empty for any other name.
    static QByteArray FormatOfName(const QString &fileName);
    // The picture's header from `device` (open, random access) in `format`; an invalid size when
    // the bytes are not of that format or the header lies beyond the bounds.
    static Header Inspect(QIODevice *device, const QByteArray &format);
    static QSize Read(QIODevice *device, const QByteArray &format) { return Inspect(device, format).size; }
};
