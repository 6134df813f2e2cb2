// A BMP map picture read straight into a smaller size: the first two bytes pick the size, the rest
// is the file. The map passes pictures of at most CMapStore::MAX_PICTURE_PIXELS; a sixteenth of
// that keeps each run short.
#include "pages/emap/CMapStore.h"
#include "pages/emap/CScaledBmpReader.h"

#include <QBuffer>
#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QSize scaled(1 + data[0] % 32, 1 + data[1] % 32);
    QByteArray bytes(reinterpret_cast<const char *>(data + 2), int(size - 2));
    const QSize whole = CScaledBmpReader::SizeOf(bytes.left(CScaledBmpReader::HEAD));
    if (whole.isValid() && qint64(whole.width()) * whole.height() > CMapStore::MAX_PICTURE_PIXELS / 16)
        return 0;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImage picture;
    if (CScaledBmpReader::Read(&buffer, scaled, &picture) == CScaledBmpReader::READ && picture.size() != scaled)
        __builtin_trap();
    return 0;
}
