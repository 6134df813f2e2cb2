// A map picture as its decoder reads it, with only what makes its pixels (CPixelDataFilter): the
// first byte picks the format and the size of the reads, the rest is the file. What it gives is
// never more than the file, and a file that does not begin as its format passes whole.
#include "pages/emap/CPixelDataFilter.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray format = data[0] & 1 ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("png");
    const qint64 piece = 1 + (data[0] >> 1) * 37;
    QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CPixelDataFilter filter(&buffer, format);
    filter.open(QIODevice::ReadOnly);
    QByteArray out;
    for (;;) {
        const QByteArray read = filter.read(piece);
        if (read.isEmpty())
            break;
        out += read;
        if (out.size() > bytes.size())
            __builtin_trap();
    }
    const bool framed = format == "png" ? bytes.startsWith("\x89PNG\r\n\x1a\n") : bytes.startsWith("\xFF\xD8");
    if (!framed && out != bytes)
        __builtin_trap();
    return 0;
}
