/*
 * Scales a BMP while it is read. parse finds from the header where the palette and pixels lie, and
 * Read loads the palette into a 256-entry table. Rows then turns each stored row, plain or
 * run-length coded, into one row of 8-bit blue, green, red, alpha for the CBoxScaler. Rows holds
 * the Header and palette by reference, so both must outlive it. The cancel flag is polled once per
 * row.
 */
#include "pages/emap/CScaledBmpReader.h"

#include "pages/emap/CBoxScaler.h"

#include <QIODevice>
#include <array>
#include <climits>
#include <vector>

namespace {

enum Compression { RGB = 0, RLE8 = 1, RLE4 = 2, BITFIELDS = 3 };

// Reads the bytes as little-endian, last byte first: bytes 36 00 00 00 give 54. The caller checks
// that the bytes are there.
quint32 little(const QByteArray &bytes, int at, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | uchar(bytes.at(at + i));
    return value;
}

// One colour channel of a pixel, by its mask: where it lies and how many bits it has. As the
// general reader takes them: up to 8 bits, moved up to the top of the byte (it makes more black).
struct Channel
{
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;

    // shift counts the zero bits below the mask and bits the ones above them: 0x03E0 gives shift
    // 5, bits 5. A full mask stops at 32 bits, which Taken refuses.
    explicit Channel(quint32 m = 0) : mask(m)
    {
        if (!mask)
            return;
        while (!((mask >> shift) & 1U))
            ++shift;
        while (bits < 32 && ((mask >> shift) >> bits) & 1U)
            ++bits;
    }
    // A mask of more than 8 bits, or with a gap, is not taken.
    bool Taken() const { return bits <= 8 && (mask >> shift) >> bits == 0; }
    // With mask 0x03E0, pixel 0x7FFF gives 31, which is moved up to 248. No mask gives `absent`,
    // which Rows sets to 0xFF so that a picture without an alpha mask is opaque.
    uchar Of(quint32 pixel, uchar absent) const
    {
        if (!mask)
            return absent;
        return uchar(((pixel & mask) >> shift) << (8 - bits));
    }
};

// After a successful parse, height is positive, with bottomUp giving the row order. Offsets count
// from the file's start, and entryBytes is 3 for the 12-byte header's palette.
struct Header
{
    qint64 pixelsAt = 0;
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    int bits = 0;
    int compression = RGB;
    qint64 paletteAt = 0;
    int paletteEntries = 0;
    int entryBytes = 4;
    std::array<Channel, 4> channels; // blue, green, red, alpha
    bool alpha = false;
};

bool parse(const QByteArray &head, Header *h)
{
    if (head.size() < 26 || !head.startsWith("BM"))
        return false;
    h->pixelsAt = little(head, 10, 4);
    const quint32 infoSize = little(head, 14, 4);
    quint32 planes = 0;
    quint32 colours = 0;
    if (infoSize == 12) {
        h->width = int(little(head, 18, 2));
        h->height = int(little(head, 20, 2));
        planes = little(head, 22, 2);
        h->bits = int(little(head, 24, 2));
        h->entryBytes = 3;
    } else if (infoSize == 40 || infoSize == 108 || infoSize == 124) {
        if (head.size() < 54)
            return false;
        h->width = qint32(little(head, 18, 4));
        const qint32 height = qint32(little(head, 22, 4));
        // A negative height marks a top-down picture; INT_MIN has no positive counterpart.
        if (height == INT_MIN)
            return false;
        h->bottomUp = height > 0;
        h->height = height < 0 ? -height : height;
        planes = little(head, 26, 2);
        h->bits = int(little(head, 28, 2));
        h->compression = int(little(head, 30, 4));
        colours = little(head, 46, 4);
    } else {
        return false;
    }
    h->paletteAt = 14 + qint64(infoSize);
    if (planes != 1 || h->width <= 0 || h->height <= 0 || h->width > CBoxScaler::MAX_WIDTH)
        return false;
    switch (h->compression) {
    case RGB:
        if (h->bits != 1 && h->bits != 4 && h->bits != 8 && h->bits != 16 && h->bits != 24 && h->bits != 32)
            return false;
        break;
    case RLE8:
    case RLE4:
        // Runs are written from the bottom row up.
        if (h->bits != (h->compression == RLE8 ? 8 : 4) || !h->bottomUp)
            return false;
        break;
    case BITFIELDS:
        if (h->bits != 16 && h->bits != 32)
            return false;
        break;
    default: return false;
    }
    // Without masks, 16 bits are 5-5-5 and 32 bits are 8-8-8 with the top byte ignored, so there
    // is no alpha.
    if (h->bits == 16 && h->compression == RGB) {
        h->channels = {Channel(0x001F), Channel(0x03E0), Channel(0x7C00), Channel()};
    } else if (h->bits == 32 && h->compression == RGB) {
        h->channels = {Channel(0xFF), Channel(0xFF00), Channel(0xFF0000), Channel()};
    } else if (h->compression == BITFIELDS) {
        // The masks follow a short header, or stand in a longer one.
        const int at = 54;
        const bool withAlpha = infoSize > 40;
        if (head.size() < at + (withAlpha ? 16 : 12))
            return false;
        // The masks are stored red, green, blue, alpha and are put in the output's blue, green,
        // red, alpha order. After a 40-byte header they take 12 bytes before the palette.
        h->channels = {Channel(little(head, at + 8, 4)), Channel(little(head, at + 4, 4)), Channel(little(head, at, 4)),
                       Channel(withAlpha ? little(head, at + 12, 4) : 0)};
        if (infoSize == 40)
            h->paletteAt += 12;
        h->alpha = h->channels[3].mask != 0;
        for (const Channel &channel : h->channels)
            if (!channel.Taken())
                return false;
    }
    // The palette has 2^bits entries unless the header names fewer: 4 bits with 0 or 20 colours
    // gives 16, and with 5 gives 5.
    if (h->bits <= 8) {
        const quint32 most = 1U << h->bits;
        h->paletteEntries = int(colours == 0 || colours > most ? most : colours);
    }
    // Pixels never start inside the palette: 8 bits, a 40-byte header and 256 entries put them at
    // 54 + 1024 = 1078 at the earliest.
    if (h->pixelsAt < h->paletteAt + qint64(h->paletteEntries) * h->entryBytes)
        h->pixelsAt = h->paletteAt + qint64(h->paletteEntries) * h->entryBytes;
    return true;
}

// The bytes of a device read in large pieces, for the run-length decoder's byte at a time.
class Bytes
{
public:
    explicit Bytes(QIODevice *device) : m_device(device) {}
    // Refills its 64 KiB buffer when it is spent; returns false once the device gives nothing
    // more, at its end or on an error.
    bool Next(uchar *byte)
    {
        if (m_at == m_end) {
            const qint64 n = m_device->read(m_buffer.data(), qint64(m_buffer.size()));
            if (n <= 0)
                return false;
            m_at = 0;
            m_end = int(n);
        }
        *byte = uchar(m_buffer[size_t(m_at++)]);
        return true;
    }

private:
    QIODevice *m_device;
    std::vector<char> m_buffer = std::vector<char>(64 << 10);
    int m_at = 0;
    int m_end = 0;
};

// Reads the rows into the scaler, each made into 8-bit blue, green, red, alpha.
class Rows
{
public:
    // m_pixels is one output row, width times four bytes, reused for every row.
    Rows(const Header &h, CBoxScaler *scaler, const std::array<quint32, 256> &palette,
         const std::atomic<bool> *cancelled)
        : m_h(h), m_scaler(scaler), m_palette(palette), m_cancelled(cancelled), m_pixels(size_t(h.width) * 4)
    {
    }

    bool Cancelled() const { return m_cancelled && m_cancelled->load(std::memory_order_relaxed); }

    bool Plain(QIODevice *device)
    {
        // Rows are padded to whole 32-bit words: 3 pixels of 24 bits take 12 bytes, and 10 pixels
        // of 1 bit take 4.
        const qint64 stride = (qint64(m_h.width) * m_h.bits + 31) / 32 * 4;
        std::vector<uchar> raw(size_t(stride), 0);
        bool ended = false;
        for (int y = 0; y < m_h.height; ++y) {
            if (Cancelled())
                return false;
            // The first short read, even of part of a row, ends reading, and that row and all
            // later ones become zero bytes. Only a cancel returns false.
            if (!ended)
                ended = device->read(reinterpret_cast<char *>(raw.data()), stride) != stride;
            if (ended)
                std::fill(raw.begin(), raw.end(), 0);
            convert(raw.data());
            m_scaler->AddRow(m_pixels.data());
        }
        return true;
    }

    bool Runs(QIODevice *device)
    {
        const bool four = m_h.compression == RLE4;
        std::vector<uchar> indices(size_t(m_h.width), 0);
        Bytes in(device);
        int x = 0;
        int y = 0;
        // put drops indices past the width but still moves x, so an overlong run is cut at the
        // row's end.
        auto put = [&](uchar index) {
            if (x < m_h.width)
                indices[size_t(x)] = index;
            ++x;
        };
        // Gives the row built so far and clears it so that skipped pixels are palette entry 0. It
        // returns whether another row is wanted and no cancel came.
        auto endRow = [&] {
            if (y < m_h.height)
                m_scaler->AddRow(fromIndices(indices.data()));
            std::fill(indices.begin(), indices.end(), 0);
            ++y;
            return y < m_h.height && !Cancelled();
        };
        uchar count = 0, value = 0;
        while (y < m_h.height) {
            if (!in.Next(&count) || !in.Next(&value))
                break;
            // In RLE4 the byte's nibbles alternate, high first: count 5 of 0x12 gives 1 2 1 2 1.
            if (count > 0) {
                for (int i = 0; i < count; ++i)
                    put(four ? uchar(i & 1 ? value & 0x0F : value >> 4) : value);
                continue;
            }
            if (value == 0) { // end of a row
                x = 0;
                if (!endRow())
                    break;
            } else if (value == 1) { // end of the picture
                break;
            } else if (value == 2) { // a jump right and up
                uchar right = 0, up = 0;
                if (!in.Next(&right) || !in.Next(&up))
                    break;
                x += right;
                bool more = true;
                for (int i = 0; i < up && more; ++i)
                    more = endRow();
                if (!more)
                    break;
            } else { // `value` indices as they are, their bytes padded to a whole word
                // RLE4 with 5 indices takes 3 bytes, an odd count, so one pad byte is read and
                // dropped.
                const int bytes = four ? (value + 1) / 2 : value;
                uchar byte = 0;
                for (int i = 0; i < value; ++i) {
                    if ((!four || (i & 1) == 0) && !in.Next(&byte))
                        break;
                    put(four ? uchar(i & 1 ? byte & 0x0F : byte >> 4) : byte);
                }
                if (bytes & 1)
                    in.Next(&byte);
            }
        }
        // A cancel is DAMAGED. Otherwise, when the runs end early, the row being built is given as
        // far as it got, followed by rows of palette entry 0.
        if (Cancelled())
            return false;
        // What the runs left out.
        while (y < m_h.height)
            endRow();
        return true;
    }

private:
    const uchar *fromIndices(const uchar *indices)
    {
        auto *out = reinterpret_cast<quint32 *>(m_pixels.data());
        for (int x = 0; x < m_h.width; ++x)
            out[x] = m_palette[indices[x]];
        return m_pixels.data();
    }

    void convert(const uchar *raw)
    {
        uchar *out = m_pixels.data();
        const int w = m_h.width;
        if (m_h.bits == 8) {
            auto *pixels = reinterpret_cast<quint32 *>(out);
            for (int x = 0; x < w; ++x)
                pixels[x] = m_palette[raw[x]];
            return;
        }
        if (m_h.bits < 8) {
            auto *pixels = reinterpret_cast<quint32 *>(out);
            const int perByte = 8 / m_h.bits;
            const int mask = (1 << m_h.bits) - 1;
            for (int x = 0; x < w; ++x) {
                // Bits are taken most significant first: at 4 bits, x = 3 has shift 0, the low
                // nibble of byte 1; at 1 bit, x = 0 has shift 7.
                const int shift = 8 - m_h.bits * (x % perByte + 1);
                pixels[x] = m_palette[(raw[x / perByte] >> shift) & mask];
            }
            return;
        }
        if (m_h.bits == 24) {
            for (int x = 0; x < w; ++x, raw += 3, out += 4) {
                out[0] = raw[0];
                out[1] = raw[1];
                out[2] = raw[2];
                out[3] = 0xFF;
            }
            return;
        }
        // 16 and 32 bits are read as little-endian pixels and split by the channel masks.
        const int bytes = m_h.bits / 8;
        for (int x = 0; x < w; ++x, raw += bytes, out += 4) {
            const quint32 pixel = bytes == 2
                ? quint32(raw[0] | raw[1] << 8)
                : quint32(raw[0]) | quint32(raw[1]) << 8 | quint32(raw[2]) << 16 | quint32(raw[3]) << 24;
            for (int c = 0; c < 4; ++c)
                out[c] = m_h.channels[size_t(c)].Of(pixel, 0xFF);
        }
    }

    const Header &m_h;
    CBoxScaler *m_scaler;
    const std::array<quint32, 256> &m_palette;
    const std::atomic<bool> *m_cancelled;
    std::vector<uchar> m_pixels;
};

} // namespace

QSize CScaledBmpReader::SizeOf(const QByteArray &head)
{
    Header h;
    return parse(head, &h) ? QSize(h.width, h.height) : QSize();
}

CScaledBmpReader::Result CScaledBmpReader::Read(QIODevice *device, QSize size, QImage *out,
                                                const std::atomic<bool> *cancelled)
{
    *out = QImage();
    Header h;
    // Always reads from the device's start, whatever its position. The picture was cleared first,
    // so any result but READ leaves it null.
    if (!device->seek(0) || !parse(device->read(HEAD), &h))
        return NOT_TAKEN;
    CBoxScaler scaler;
    if (!scaler.Start(QSize(h.width, h.height), size, h.alpha, h.bottomUp))
        return NOT_TAKEN;
    // Entries beyond the palette are black, as the general reader takes them.
    std::array<quint32, 256> palette;
    palette.fill(0xFF000000U);
    if (h.paletteEntries > 0) {
        // A palette that cannot be sought or comes back short is DAMAGED. Each entry's first three
        // bytes are blue, green, red, made opaque.
        const QByteArray entries =
            device->seek(h.paletteAt) ? device->read(qint64(h.paletteEntries) * h.entryBytes) : QByteArray();
        if (entries.size() != h.paletteEntries * h.entryBytes)
            return DAMAGED;
        for (int i = 0; i < h.paletteEntries; ++i)
            palette[size_t(i)] = 0xFF000000U | little(entries, i * h.entryBytes, 3);
    }
    if (!device->seek(h.pixelsAt))
        return DAMAGED;
    Rows rows(h, &scaler, palette, cancelled);
    // Rows returns false only on a cancel; the second check catches a cancel raised after the last
    // row was given.
    const bool read = h.compression == RLE8 || h.compression == RLE4 ? rows.Runs(device) : rows.Plain(device);
    if (!read || rows.Cancelled())
        return DAMAGED;
    *out = scaler.Picture();
    return READ;
}
