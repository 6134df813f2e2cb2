#include "pages/emap/CScaledPngReader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace {
struct Source
{
    const unsigned char *bytes;
    size_t size;
    size_t at;
};

void readBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto *source = static_cast<Source *>(png_get_io_ptr(png));
    if (length > source->size - source->at)
        png_error(png, "the picture breaks off");
    std::memcpy(out, source->bytes + source->at, length);
    source->at += length;
}

// Warnings (an unknown chunk, a bad ancillary chunk) are the general reader's too: not told.
void quiet(png_structp, png_const_charp)
{
}

void fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Where each output column starts in the input row: column x takes [start[x], start[x + 1]).
std::vector<int> spans(int in, int out)
{
    std::vector<int> start(size_t(out) + 1);
    for (int x = 0; x <= out; ++x)
        start[size_t(x)] = int((qint64(x) * in + out - 1) / out);
    return start;
}

// The state a longjmp may not lose lives outside the function that calls setjmp.
struct Work
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<unsigned char> row;
    std::vector<quint32> sums;
    std::vector<quint64> reciprocal;
    std::vector<int> columns;
    QImage picture;
    ~Work() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

bool isPng(const QByteArray &bytes)
{
    return bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()), 0, 8) == 0;
}

// Adds one input row into the sums of the output row it falls in.
void addRow(const Work &w, quint32 *sums, int outWidth)
{
    const unsigned char *p = w.row.data();
    for (int x = 0; x < outWidth; ++x, sums += 4) {
        const unsigned char *end = w.row.data() + size_t(w.columns[size_t(x) + 1]) * 4;
        quint32 s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (; p < end; p += 4) {
            s0 += p[0];
            s1 += p[1];
            s2 += p[2];
            s3 += p[3];
        }
        sums[0] += s0;
        sums[1] += s1;
        sums[2] += s2;
        sums[3] += s3;
    }
}

// Writes the means of `rows` input rows into `line`; the reciprocals are made again only when the
// number of rows changes.
void writeMeans(Work &w, int rows, int *reciprocalRows, uchar *line, int outWidth)
{
    if (*reciprocalRows != rows) {
        *reciprocalRows = rows;
        for (int x = 0; x < outWidth; ++x) {
            const quint64 count = quint64(w.columns[size_t(x) + 1] - w.columns[size_t(x)]) * quint64(rows);
            w.reciprocal[size_t(x)] = ((quint64(1) << 32) + count - 1) / count;
        }
    }
    const quint32 *sums = w.sums.data();
    for (int x = 0; x < outWidth; ++x, sums += 4, line += 4) {
        const quint64 r = w.reciprocal[size_t(x)];
        const quint64 count = quint64(w.columns[size_t(x) + 1] - w.columns[size_t(x)]) * quint64(rows);
        for (int c = 0; c < 4; ++c)
            line[c] = uchar(((sums[c] + count / 2) * r) >> 32);
    }
}
} // namespace

CScaledPngReader::Result CScaledPngReader::Read(const QByteArray &bytes, QSize size, QImage *out,
                                                const std::atomic<bool> *cancelled)
{
    *out = QImage();
    if (!isPng(bytes) || size.isEmpty())
        return NOT_TAKEN;
    Work w;
    w.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, quiet);
    if (!w.png)
        return NOT_TAKEN;
    w.info = png_create_info_struct(w.png);
    if (!w.info)
        return NOT_TAKEN;
    Source source{reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()), 0};
    // NOLINTNEXTLINE(cert-err52-cpp): libpng reports its errors by longjmp only
    if (setjmp(png_jmpbuf(w.png)))
        return DAMAGED;
    png_set_read_fn(w.png, &source, readBytes);
#ifdef PNG_IGNORE_ADLER32
    // Each block's CRC already checks the same bytes; the second sum is a seventh of the read.
    png_set_option(w.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(w.png, w.info);
    png_uint_32 inWidth = 0, inHeight = 0;
    int depth = 0, color = 0, interlace = 0;
    png_get_IHDR(w.png, w.info, &inWidth, &inHeight, &depth, &color, &interlace, nullptr, nullptr);
    const int outWidth = size.width(), outHeight = size.height();
    if (interlace != PNG_INTERLACE_NONE || qint64(outWidth) >= qint64(inWidth) || qint64(outHeight) >= qint64(inHeight))
        return NOT_TAKEN;
    // The sums of a pixel's box stay within 32 bits.
    const qint64 box = (qint64(inWidth) / outWidth + 1) * (qint64(inHeight) / outHeight + 1);
    if (box > qint64(0xffffffffU / 256))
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
    w.picture = QImage(outWidth, outHeight, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (w.picture.isNull())
        return DAMAGED;
    w.row.resize(size_t(inWidth) * 4);
    w.sums.assign(size_t(outWidth) * 4, 0);
    w.reciprocal.resize(size_t(outWidth));
    w.columns = spans(int(inWidth), outWidth);
    int outRow = 0, rows = 0, reciprocalRows = 0;
    for (png_uint_32 y = 0; y < inHeight; ++y) {
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            return DAMAGED;
        png_read_row(w.png, w.row.data(), nullptr);
        addRow(w, w.sums.data(), outWidth);
        ++rows;
        // Input row y falls in output row y * outHeight / inHeight.
        if (qint64(y + 1) * outHeight / qint64(inHeight) != outRow || y + 1 == inHeight) {
            writeMeans(w, rows, &reciprocalRows, w.picture.scanLine(outRow), outWidth);
            std::fill(w.sums.begin(), w.sums.end(), 0U);
            rows = 0;
            ++outRow;
        }
    }
    png_read_end(w.png, nullptr);
    *out = w.picture;
    return READ;
}
