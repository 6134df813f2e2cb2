#include "pages/emap/CPixelDataFilter.h"

#include <cstring>

namespace {

const int kBuffer = 64 << 10;
const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

quint32 bigEndian(const uchar *bytes, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

bool isLetter(uchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A chunk the decoder needs for the pixels: a critical one (its type begins with a capital) or
// the transparency.
bool keepsChunk(const uchar *type)
{
    return (type[0] & 0x20) == 0 || std::memcmp(type, "tRNS", 4) == 0;
}

// Comments (COM) and application segments (APP1-APP15) but Adobe's (APP14), which with JFIF's
// (APP0) tells the decoder how the colours are coded.
bool dropsSegment(uchar marker)
{
    return marker == 0xFE || (marker >= 0xE1 && marker <= 0xEF && marker != 0xEE);
}

bool standsAlone(uchar marker)
{
    return marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

} // namespace

CPixelDataFilter::CPixelDataFilter(QIODevice *source, const QByteArray &format) : m_source(source), m_format(format)
{
}

bool CPixelDataFilter::Filters(const QByteArray &format)
{
    return format == "png" || format == "jpeg";
}

bool CPixelDataFilter::open(OpenMode mode)
{
    m_step = START;
    m_failed = false;
    m_in.resize(kBuffer);
    m_inAt = m_inEnd = 0;
    m_out.clear();
    m_outAt = 0;
    m_pass = 0;
    return QIODevice::open(mode);
}

qint64 CPixelDataFilter::bytesAvailable() const
{
    return QIODevice::bytesAvailable() + (m_out.size() - m_outAt) + (m_inEnd - m_inAt);
}

qint64 CPixelDataFilter::readData(char *data, qint64 maxSize)
{
    qint64 done = 0;
    while (done < maxSize && !m_failed) {
        if (m_outAt < m_out.size()) {
            const int n = int(qMin<qint64>(maxSize - done, m_out.size() - m_outAt));
            std::memcpy(data + done, m_out.constData() + m_outAt, size_t(n));
            m_outAt += n;
            done += n;
            continue;
        }
        if (m_pass > 0 || m_step == REST) {
            const qint64 n = pass(data + done, m_step == REST ? maxSize - done : qMin(maxSize - done, m_pass));
            if (n <= 0)
                break;
            if (m_step != REST)
                m_pass -= n;
            done += n;
            continue;
        }
        if (!advance())
            break;
    }
    return m_failed ? -1 : done;
}

// Reads ahead until `wanted` bytes are there from m_inAt, or the source ends; the bytes there.
int CPixelDataFilter::buffered(int wanted)
{
    if (m_inEnd - m_inAt >= wanted)
        return wanted;
    if (m_inAt > 0) {
        std::memmove(m_in.data(), m_in.constData() + m_inAt, size_t(m_inEnd - m_inAt));
        m_inEnd -= m_inAt;
        m_inAt = 0;
    }
    while (m_inEnd < wanted) {
        const qint64 n = m_source->read(m_in.data() + m_inEnd, m_in.size() - m_inEnd);
        if (n < 0)
            m_failed = true;
        if (n <= 0)
            break;
        m_inEnd += int(n);
    }
    return qMin(wanted, m_inEnd - m_inAt);
}

void CPixelDataFilter::emitHead(int bytes)
{
    m_out = m_in.mid(m_inAt, bytes);
    m_outAt = 0;
    m_inAt += bytes;
}

bool CPixelDataFilter::skip(qint64 bytes)
{
    const int inBuffer = int(qMin<qint64>(bytes, m_inEnd - m_inAt));
    m_inAt += inBuffer;
    bytes -= inBuffer;
    if (bytes == 0)
        return true;
    if (!m_source->isSequential())
        return m_source->seek(m_source->pos() + bytes);
    // A source that ends first is read to its end, as the decoder will find.
    while (bytes > 0) {
        const qint64 n = m_source->skip(bytes);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        bytes -= n;
    }
    return true;
}

qint64 CPixelDataFilter::pass(char *data, qint64 maxSize)
{
    if (m_inAt < m_inEnd) {
        const int n = int(qMin<qint64>(maxSize, m_inEnd - m_inAt));
        std::memcpy(data, m_in.constData() + m_inAt, size_t(n));
        m_inAt += n;
        return n;
    }
    const qint64 n = m_source->read(data, maxSize);
    if (n < 0)
        m_failed = true;
    return n;
}

// Takes the next piece of the format's framing: sets what to give next; false at the end.
bool CPixelDataFilter::advance()
{
    switch (m_step) {
    case START:
        m_step = REST;
        if (m_format == "png" && buffered(8) == 8 && std::memcmp(head(), kPngSignature, 8) == 0) {
            emitHead(8);
            m_step = PNG_CHUNK;
        } else if (m_format == "jpeg" && buffered(2) == 2 && at(0) == 0xFF && at(1) == 0xD8) {
            emitHead(2);
            m_step = JPEG_MARKER;
        }
        return !m_failed;
    case PNG_CHUNK: {
        // Length, type, data, check sum.
        if (buffered(8) < 8) {
            m_step = REST;
            return !m_failed;
        }
        const quint32 length = bigEndian(head(), 4);
        const uchar *type = head() + 4;
        if (length > 0x7FFFFFFFU || !isLetter(type[0]) || !isLetter(type[1]) || !isLetter(type[2])
            || !isLetter(type[3])) {
            m_step = REST;
            return true;
        }
        if (!keepsChunk(type)) {
            m_inAt += 8;
            m_failed = m_failed || !skip(qint64(length) + 4);
            return !m_failed;
        }
        // After the end, whatever follows is the decoder's to ignore.
        if (std::memcmp(type, "IEND", 4) == 0)
            m_step = REST;
        emitHead(8);
        m_pass = qint64(length) + 4;
        return true;
    }
    case JPEG_MARKER: {
        // Fill bytes before a marker are left out.
        while (buffered(2) == 2 && at(0) == 0xFF && at(1) == 0xFF)
            ++m_inAt;
        if (buffered(2) < 2 || at(0) != 0xFF || at(1) == 0x00) {
            m_step = REST;
            return !m_failed;
        }
        const uchar marker = at(1);
        if (marker == 0xD9 || standsAlone(marker)) {
            if (marker == 0xD9)
                m_step = REST;
            emitHead(2);
            return true;
        }
        const int length = buffered(4) == 4 ? int(bigEndian(head() + 2, 2)) : 0;
        if (length < 2) {
            m_step = REST;
            return !m_failed;
        }
        if (dropsSegment(marker)) {
            m_inAt += 4;
            m_failed = m_failed || !skip(length - 2);
            return !m_failed;
        }
        emitHead(4);
        m_pass = length - 2;
        if (marker == 0xDA)
            m_step = JPEG_ENTROPY;
        return true;
    }
    case JPEG_ENTROPY: {
        // Coded data up to the next marker: a 0xFF not followed by a stuffed zero or a restart.
        if (buffered(1) < 1) {
            m_step = REST;
            return !m_failed;
        }
        const char *from = m_in.constData() + m_inAt;
        const void *ff = std::memchr(from, 0xFF, size_t(m_inEnd - m_inAt));
        if (!ff) {
            m_pass = m_inEnd - m_inAt;
            return true;
        }
        if (ff != from) {
            m_pass = static_cast<const char *>(ff) - from;
            return true;
        }
        if (buffered(2) < 2) {
            m_step = REST;
            return !m_failed;
        }
        const uchar next = at(1);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
            m_pass = 2;
        else
            m_step = JPEG_MARKER;
        return true;
    }
    case REST: break;
    }
    return false;
}
