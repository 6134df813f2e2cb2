#pragma once
// Pictures that carry far more than their pixels: a PNG with many text chunks (a compressed one of
// a mebibyte takes a kilobyte of the file) and a JPEG with comments before its frame or between its
// scans. Their pixels are two halves: the left in kLeft, the right see-through (a PNG) or in kRight
// (a JPEG).
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <png.h>
#include <vector>

namespace PictureExtras {

const QColor kLeft(40, 120, 200);
const QColor kRight(230, 200, 40);

enum Text { PLAIN, COMPRESSED, INTERNATIONAL };

inline void appendTo(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), int(length));
}

inline void flushNothing(png_structp)
{
}

// A PNG of `w` x `h` in a palette of two entries, the second see-through, with `chunks` text
// chunks of `bytes` of text each between its header and its pixels. Empty when it cannot be made.
inline QByteArray pngWithText(int w, int h, Text kind, int chunks, int bytes)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    // NOLINTNEXTLINE(cert-err52-cpp): libpng reports its errors by longjmp only
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return QByteArray();
    }
    png_set_write_fn(png, &out, appendTo, flushNothing);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2] = {{png_byte(kLeft.red()), png_byte(kLeft.green()), png_byte(kLeft.blue())}, {0, 0, 0}};
    png_set_PLTE(png, info, palette, 2);
    png_byte alpha[2] = {255, 0};
    png_set_tRNS(png, info, alpha, 2, nullptr);
    png_write_info(png, info);
    const QByteArray text(bytes, 't');
    // Compressed once: every chunk holds the same.
    const QByteArray packed = kind == PLAIN ? text : qCompress(text, 9).mid(4);
    for (int i = 0; i < chunks; ++i) {
        QByteArray data = "note" + QByteArray::number(i) + '\0';
        if (kind == COMPRESSED)
            data += '\0'; // method
        else if (kind == INTERNATIONAL)
            data += QByteArray("\x01\x00", 2) + "en" + '\0' + "Note" + '\0'; // compressed, method, language
        data += packed;
        png_write_chunk(png,
                        reinterpret_cast<png_const_bytep>(kind == PLAIN            ? "tEXt"
                                                              : kind == COMPRESSED ? "zTXt"
                                                                                   : "iTXt"),
                        reinterpret_cast<png_const_bytep>(data.constData()), png_size_t(data.size()));
    }
    std::vector<png_byte> row(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        row[size_t(x)] = x < w / 2 ? 0 : 1;
    for (int y = 0; y < h; ++y)
        png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG of `w` x `h` (progressive when `betweenScans`) with at least `bytes` of comments, of the
// largest length, before its frame or before its second scan; application segments instead with
// `marker` 0xE0 to 0xEF.
inline QByteArray jpegWithComments(int w, int h, qint64 bytes, bool betweenScans, uchar marker = 0xFE)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(kRight);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            picture.setPixelColor(x, y, kLeft);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    writer.setProgressiveScanWrite(betweenScans);
    if (!writer.write(picture))
        return QByteArray();
    QByteArray comment("\xFF\xFE\xFF\xFF", 4);
    comment[1] = char(marker);
    comment.append(QByteArray(0xFFFF - 2, 'c'));
    QByteArray comments;
    comments.reserve(int(bytes) + comment.size());
    while (comments.size() < bytes)
        comments += comment;
    // Coded data never holds a marker: the second one of a scan's is the second scan.
    const int at = betweenScans ? jpeg.indexOf("\xFF\xDA", jpeg.indexOf("\xFF\xDA") + 2) : 2;
    return at < 0 ? QByteArray() : jpeg.left(at) + comments + jpeg.mid(at);
}

} // namespace PictureExtras
