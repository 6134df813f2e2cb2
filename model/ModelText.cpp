/*
 * Copies text into fixed char fields without leaving half a UTF-8 character, and keeps one
 * process-wide translator that any thread may swap or use.
 */
#include "model/ModelText.h"

#include <atomic>
#include <cstring>

namespace ModelText {

static std::atomic<Translator> s_translator{nullptr};

void CopyBounded(char *dst, size_t size, const char *src)
{
    if (!dst || size == 0)
        return;
    if (!src) {
        dst[0] = 0;
        return;
    }
    size_t n = strnlen(src, size - 1);
    // Only text longer than the room is cut: with size 8 and ten source bytes, n is 7 and src[7]
    // is not zero.
    if (n == size - 1 && src[n] != 0) {
        // Cut: step back over UTF-8 continuation bytes so no half character remains.
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

void CopyBounded(char *dst, size_t size, const QString &src)
{
    CopyBounded(dst, size, src.toUtf8().constData());
}

void TerminateField(char *field, size_t size)
{
    if (!field || size == 0 || strnlen(field, size) < size)
        return;
    // The field has no zero of its own, so its bytes are first copied into a terminated buffer; a
    // field is read at most 1023 bytes far.
    char copy[1024];
    const size_t n = size < sizeof(copy) ? size : sizeof(copy) - 1;
    std::memcpy(copy, field, n);
    copy[n] = 0;
    CopyBounded(field, size, copy);
}

void SetTranslator(Translator fn)
{
    s_translator.store(fn);
}

QString Translate(const char *key)
{
    const Translator fn = s_translator.load();
    const QString k = QString::fromUtf8(key);
    return fn ? fn(k) : k;
}

} // namespace ModelText
