/*
 * Encodes code points as UTF-8: EncodeCodePoint picks 1 to 4 bytes by range, and AppendUnit passes
 * one UTF-16 unit through it.
 */
#include "platform/os/OsCodePage.h"

namespace OsCodePage {

int EncodeCodePoint(char32_t codePoint, char *out)
{
    const char32_t v = codePoint;
    if (v < 0x80) {
        out[0] = static_cast<char>(v);
        return 1;
    }
    // For example, 0xE9 gives the bytes 0xC3 0xA9.
    if (v < 0x800) {
        out[0] = static_cast<char>(0xC0 | (v >> 6));
        out[1] = static_cast<char>(0x80 | (v & 0x3F));
        return 2;
    }
    // This check comes after the one- and two-byte ranges because surrogates and values past
    // 0x10FFFF lie above them; 0xD83D yields '?'.
    if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) {
        out[0] = '?';
        return 1;
    }
    if (v < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (v >> 12));
        out[1] = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (v & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (v >> 18));
    out[1] = static_cast<char>(0x80 | ((v >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (v & 0x3F));
    return 4;
}

void AppendUnit(char16_t unit, std::string *out)
{
    char bytes[4];
    out->append(bytes, static_cast<size_t>(EncodeCodePoint(unit, bytes)));
}

} // namespace OsCodePage
