#include "pages/emap/CScaledPngReader.h"

#include "pages/emap/CBoxScaler.h"

#include <QBuffer>
#include <png.h>

#include <climits>
#include <csetjmp>
#include <vector>

namespace {
void readBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto *device = static_cast<QIODevice *>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char *>(out), qint64(length)) != qint64(length))
        png_error(png, "the picture breaks off");
}

// Warnings (an unknown chunk, a bad ancillary chunk) are the general reader's too: not told.
void quiet(png_structp, png_const_charp)
{
}

void fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// The state a longjmp may not lose lives outside the function that calls setjmp.
struct Work
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<unsigned char> row;
    CBoxScaler scaler;
    ~Work() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

bool isPng(QIODevice *device)
{
    const QByteArray head = device->peek(8);
    return head.size() == 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(head.constData()), 0, 8) == 0;
}
} // namespace

CScaledPngReader::Result CScaledPngReader::Read(const QByteArray &bytes, QSize size, QImage *out,
                                                const std::atomic<bool> *cancelled)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return Read(&buffer, size, out, cancelled);
}

CScaledPngReader::Result CScaledPngReader::Read(QIODevice *device, QSize size, QImage *out,
                                                const std::atomic<bool> *cancelled)
{
    *out = QImage();
    if (!isPng(device) || size.isEmpty())
        return NOT_TAKEN;
    Work w;
    w.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, quiet);
    if (!w.png)
        return NOT_TAKEN;
    w.info = png_create_info_struct(w.png);
    if (!w.info)
        return NOT_TAKEN;
    // NOLINTNEXTLINE(cert-err52-cpp): libpng reports its errors by longjmp only
    if (setjmp(png_jmpbuf(w.png)))
        return DAMAGED;
    png_set_read_fn(w.png, device, readBytes);
#ifdef PNG_IGNORE_ADLER32
    // Each block's CRC already checks the same bytes; the second sum is a seventh of the read.
    png_set_option(w.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(w.png, w.info);
    png_uint_32 inWidth = 0, inHeight = 0;
    int depth = 0, color = 0, interlace = 0;
    png_get_IHDR(w.png, w.info, &inWidth, &inHeight, &depth, &color, &interlace, nullptr, nullptr);
    const int outWidth = size.width(), outHeight = size.height();
    if (interlace != PNG_INTERLACE_NONE || inWidth > png_uint_32(INT_MAX) || inHeight > png_uint_32(INT_MAX)
        || (qint64(outWidth) >= qint64(inWidth) && qint64(outHeight) >= qint64(inHeight)))
        return NOT_TAKEN;
    const bool alpha = (color & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(w.png, w.info, PNG_INFO_tRNS) != 0;
    // Every kind into 8-bit blue, green, red, alpha: the byte order of a 32-bit picture here.
    png_set_expand(w.png);
    png_set_strip_16(w.png);
    png_set_gray_to_rgb(w.png);
    png_set_bgr(w.png);
    png_set_filler(w.png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(w.png, w.info);
    if (png_get_channels(w.png, w.info) != 4 || png_get_bit_depth(w.png, w.info) != 8
        || png_get_rowbytes(w.png, w.info) != size_t(inWidth) * 4)
        return NOT_TAKEN;
    if (!w.scaler.Start(QSize(int(inWidth), int(inHeight)), size, alpha))
        return NOT_TAKEN;
    w.row.resize(size_t(inWidth) * 4);
    for (png_uint_32 y = 0; y < inHeight; ++y) {
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            return DAMAGED;
        png_read_row(w.png, w.row.data(), nullptr);
        w.scaler.AddRow(w.row.data());
    }
    png_read_end(w.png, nullptr);
    *out = w.scaler.Picture();
    return READ;
}
