// A map picture read straight into a smaller size: the first two bytes pick the size, the rest is
// the file.
#include "pages/emap/CScaledPngReader.h"

#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QSize scaled(1 + data[0] % 32, 1 + data[1] % 32);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), int(size - 2));
    QImage picture;
    if (CScaledPngReader::Read(bytes, scaled, &picture) == CScaledPngReader::READ && picture.size() != scaled)
        __builtin_trap();
    return 0;
}
