#pragma once
// BMP files made byte by byte, of every kind the general reader takes, and the large ones that cost
// it most: a run-length coded picture of half a megabyte that holds 67 million pixels, and a plain
// 8-bit one of 64 MB.
#include <QByteArray>
#include <QRandomGenerator>
#include <QRgb>
#include <QVector>
#include <QtEndian>

namespace BmpFiles {

inline QByteArray le(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i));
    return out;
}

struct Kind
{
    int infoSize = 40; // 12 (core), 40, 56, 108 or 124
    int bits = 8;
    int compression = 0; // 0 plain, 1 RLE8, 2 RLE4, 3 colour masks
    bool topDown = false;
    int paletteEntries = 0;          // 0: the whole palette of the bit count
    quint32 masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
};

// Entry `i` of a palette of `entries`, as the files here write it: blue rises, green falls.
inline QRgb paletteColour(int i, int entries)
{
    const int v = entries > 1 ? i * 255 / (entries - 1) : 0;
    return qRgb(v / 2, 255 - v, v);
}

// A whole file: headers, palette (paletteColour), then `pixels` as they are.
inline QByteArray file(const Kind &k, int width, int height, const QByteArray &pixels)
{
    QByteArray info;
    const bool core = k.infoSize == 12;
    int entries = k.bits <= 8 ? (k.paletteEntries ? k.paletteEntries : 1 << k.bits) : 0;
    if (core) {
        info = le(12, 4) + le(quint32(width), 2) + le(quint32(height), 2) + le(1, 2) + le(quint32(k.bits), 2);
    } else {
        info = le(quint32(k.infoSize), 4) + le(quint32(width), 4) + le(quint32(k.topDown ? -height : height), 4)
            + le(1, 2) + le(quint32(k.bits), 2) + le(quint32(k.compression), 4) + le(quint32(pixels.size()), 4)
            + le(2835, 4) + le(2835, 4) + le(quint32(k.paletteEntries), 4) + le(0, 4);
        if (k.infoSize > 40) {
            for (const quint32 mask : k.masks)
                info += le(mask, 4);
            info += QByteArray(k.infoSize - info.size(), '\0');
        } else if (k.compression == 3) {
            for (int i = 0; i < 3; ++i)
                info += le(k.masks[i], 4);
        }
    }
    QByteArray palette;
    for (int i = 0; i < entries; ++i) {
        const QRgb c = paletteColour(i, entries);
        palette += char(qBlue(c)) + QByteArray(1, char(qGreen(c))) + QByteArray(1, char(qRed(c)));
        if (!core)
            palette += '\0';
    }
    const quint32 at = quint32(14 + info.size() + palette.size());
    return "BM" + le(at + quint32(pixels.size()), 4) + le(0, 4) + le(at, 4) + info + palette + pixels;
}

inline int stride(int width, int bits)
{
    return (width * bits + 31) / 32 * 4;
}

// Rows of random bytes: any pixels of a plain kind.
inline QByteArray noiseRows(int width, int height, int bits, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray out(stride(width, bits) * height, '\0');
    for (char &c : out)
        c = char(random.generate());
    return out;
}

// Run-length coded pixels and the palette index each pixel of the picture (top row first) gets
// from them; -1 where the runs leave a pixel out.
struct Runs
{
    QByteArray bytes;
    QVector<int> indices;
};

// Runs of each form: repeated, absolute (odd and even, padded), a jump right, a jump right and up,
// rows ended early; then the end of the picture before its last rows.
inline Runs runs(int width, int height, bool four, quint32 seed)
{
    QRandomGenerator random(seed);
    Runs out;
    out.indices.fill(-1, width * height);
    int y = 0; // from the bottom, as the file goes
    int x = 0;
    auto set = [&](int index) {
        if (x < width && y < height)
            out.indices[(height - 1 - y) * width + x] = index;
        ++x;
    };
    auto nibbles = [four](int i, uchar byte) { return four ? (i & 1 ? byte & 0x0F : byte >> 4) : int(byte); };
    while (y < height - 2) {
        const int form = int(random.bounded(10));
        if (x >= width || (form == 9 && y % 5 == 1)) {
            // The row ends, sometimes early.
            out.bytes += QByteArray("\0\0", 2);
            ++y;
            x = 0;
        } else if (form < 5) {
            const int n = 1 + int(random.bounded(qMin(40, width - x)));
            const uchar value = uchar(random.generate());
            out.bytes += char(n) + QByteArray(1, char(value));
            for (int i = 0; i < n; ++i)
                set(nibbles(i, value));
        } else if (form < 8 && width - x >= 3) {
            const int n = 3 + int(random.bounded(qMin(30, width - x) - 2));
            out.bytes += QByteArray(1, '\0') + char(n);
            const int bytes = four ? (n + 1) / 2 : n;
            QByteArray values;
            for (int i = 0; i < bytes; ++i)
                values += char(random.generate());
            out.bytes += values;
            if (bytes & 1)
                out.bytes += '\0';
            for (int i = 0; i < n; ++i)
                set(nibbles(i, uchar(values.at(four ? i / 2 : i))));
        } else if (form == 8 && width - x > 5) {
            const int right = int(random.bounded(5));
            const int up = y % 7 == 3 ? 1 : 0;
            out.bytes += QByteArray("\0\2", 2) + char(right) + char(up);
            x += right;
            y += up;
        } else {
            const uchar value = uchar(random.generate());
            out.bytes += QByteArray(1, char(1)) + char(value);
            set(nibbles(0, value));
        }
    }
    out.bytes += QByteArray("\0\1", 2);
    return out;
}

// 8192 x 8190 pixels in runs of 255: 558 KB.
inline QByteArray largeRle8()
{
    const int w = 8192, h = 8190;
    QByteArray pixels;
    pixels.reserve(h * (2 * (w / 255 + 1) + 2) + 2);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; x += 255)
            pixels += char(qMin(255, w - x)) + QByteArray(1, char((x / 255 + y) & 0xFF));
        pixels += QByteArray("\0\0", 2);
    }
    Kind k;
    k.compression = 1;
    return file(k, w, h, pixels + QByteArray("\0\1", 2));
}

// 8192 x 8190 plain 8-bit: 64 MB, just within the map's bound.
inline QByteArray largePlain8()
{
    const int w = 8192, h = 8190;
    QByteArray row(w, '\0');
    for (int x = 0; x < w; ++x)
        row[x] = char(x * 7);
    return file(Kind(), w, h, row.repeated(h));
}

} // namespace BmpFiles
