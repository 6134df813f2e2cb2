/*
 * Strings in the locale's code page, or in a named one, are turned into UTF-8. When the code page
 * is UTF-8, ASCII or unnamed, the source is copied unchanged. Otherwise ASCII bytes are copied and
 * each high byte is converted through iconv together with the byte after it, as UTF-16. Each
 * resulting unit is then encoded through OsCodePage. Characters that fail to convert become
 * U+FFFD, and units that no longer fit in the destination are dropped.
 */
#include "SDK/common/AdapterText.h"

#include "platform/os/OsCodePage.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

namespace {

const unsigned short REPLACEMENT_CHAR = 0xFFFD;

const char *AnsiCodePage()
{
    return nl_langinfo(CODESET);
}

bool PassesUnchanged(const char *codePage)
{
    // A null or empty code page name is also treated as needing no conversion.
    return !codePage || !*codePage || strcasecmp(codePage, "UTF-8") == 0 || strcasecmp(codePage, "UTF8") == 0
        || strcasecmp(codePage, "ANSI_X3.4-1968") == 0 || strcasecmp(codePage, "ASCII") == 0;
}

// Converts length bytes (1 or 2) into at most two UTF-16 units.
int ConvertChar(iconv_t cd, const char *source, size_t length, unsigned short *out)
{
    // The converter is reset so that a failed earlier character leaves no state behind.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {source[0], length > 1 ? source[1] : '\0'};
    char wide[4] = {};
    char *inPtr = in;
    char *outPtr = wide;
    size_t inLeft = length;
    size_t outLeft = sizeof wide;
    // The input must be consumed whole. An errno of 0 is mapped to EILSEQ, so a failure is always
    // negative.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return -(errno ? errno : EILSEQ);
    const int units = static_cast<int>((sizeof wide - outLeft) / 2);
    for (int i = 0; i < units; ++i)
        out[i] = static_cast<unsigned short>(static_cast<unsigned char>(wide[2 * i])
                                             | static_cast<unsigned char>(wide[2 * i + 1]) << 8);
    return units;
}

} // namespace

int Utf8EncodeChar(char *out, unsigned short code)
{
    return code == 0 ? -1 : OsCodePage::EncodeCodePoint(code, out);
}

int DbcsCharToWide(const char *source, unsigned short *out)
{
    // A converter is opened and closed for every call.
    iconv_t cd = iconv_open("UTF-16LE", AnsiCodePage());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return -errno;
    const int result = ConvertChar(cd, source, 2, out);
    iconv_close(cd);
    return result;
}

char *AnsiToUtf8WithCodePage(const char *source, char *destination, const char *codePage)
{
    const size_t sourceLength = strlen(source);
    // For a 4-byte source, 10 bytes are cleared and writing stops before offset 9, which stays the
    // terminator.
    memset(destination, 0, 2 * sourceLength + 2);
    if (PassesUnchanged(codePage)) {
        memcpy(destination, source, sourceLength + 1);
        return destination + sourceLength;
    }
    iconv_t cd = iconv_open("UTF-16LE", codePage);
    char *out = destination;
    char *const limit = destination + 2 * sourceLength + 1; // the last byte stays the terminator
    const char *in = source;
    while (*in) {
        const unsigned char byte = static_cast<unsigned char>(*in);
        // If the converter could not be opened, every high byte becomes '?'.
        if (byte < 0x80 || cd == reinterpret_cast<iconv_t>(-1)) {
            *out++ = byte < 0x80 ? static_cast<char>(byte) : '?';
            ++in;
            continue;
        }
        // A lead byte just before the terminator is converted alone, never with the NUL.
        const size_t length = in[1] ? 2 : 1;
        unsigned short units[2] = {};
        int count = ConvertChar(cd, in, length, units);
        // A byte or pair that fails is replaced by U+FFFD, and all of its bytes are consumed.
        if (count <= 0) {
            units[0] = REPLACEMENT_CHAR;
            count = 1;
        }
        for (int i = 0; i < count; ++i) {
            char scratch[4] = {};
            const int written = Utf8EncodeChar(scratch, units[i]);
            // A unit that would pass the limit is skipped, and so is a 0 unit, for which the
            // encoder returns -1.
            if (written <= 0 || out + written > limit)
                continue;
            memcpy(out, scratch, static_cast<size_t>(written));
            out += written;
        }
        in += length;
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    *out = '\0';
    return out;
}

char *AnsiToUtf8(const char *source, char *destination)
{
    return AnsiToUtf8WithCodePage(source, destination, AnsiCodePage());
}
