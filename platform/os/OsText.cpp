#include "platform/os/OsText.h"

#include <cstring>

namespace {

// Length of text[0..n) without a last UTF-8 sequence that does not end within it. Only the
// bytes before n are read: whether the text goes on past the cut is never looked at.
size_t withoutSplitTail(const char *text, size_t n)
{
    size_t lead = n;
    while (lead > 0 && n - lead < 6) {
        --lead;
        const auto byte = static_cast<unsigned char>(text[lead]);
        if ((byte & 0xC0) != 0x80) {
            const size_t length = static_cast<size_t>(Utf8SequenceLength(byte));
            return length != 0 && lead + length > n ? lead : n;
        }
    }
    return n; // not UTF-8 at its end: kept as it is
}

} // namespace

int Utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xF8 && lead <= 0xFB)
        return 5;
    if (lead >= 0xFC && lead <= 0xFD)
        return 6;
    return 0;
}

void CopyBounded(char *dst, size_t size, const char *src, size_t srcSize)
{
    if (!dst || size == 0)
        return;
    if (!src) {
        dst[0] = 0;
        return;
    }
    const size_t limit = srcSize < size - 1 ? srcSize : size - 1;
    size_t n = strnlen(src, limit);
    if (n == size - 1)
        n = withoutSplitTail(src, n); // may have been cut here
    std::memmove(dst, src, n);
    dst[n] = 0;
}
