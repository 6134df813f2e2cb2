/*
 * Turns short texts into upper-case hexadecimal Blowfish ECB cipher text and back. encipher joins
 * the text and optional suffix, zero-pads to whole blocks and enciphers with a fresh CBlowFish
 * keyed by an 8-byte key. decipher hex-decodes into a 100-byte area, deciphers, and measures the
 * text up to its first zero. The public functions add or strip the suffix and check the output
 * room.
 */
#include "core/PasswordCipher.h"

#include "core/CBlowFish.h"

#include <cstring>
#include <vector>

namespace PasswordCipher {
namespace {
const unsigned char kKey[8] = {0x5e, 0x0b, 0x9c, 0x27, 0xd4, 0x61, 0xf8, 0x3a};
const unsigned char kTextKey[8] = {0x5e, 0x0b, 0x9c, 0x27, 0xd4, 0x61, 0xf8, 0x3a};
const size_t kJoinArea = 1024;
const size_t kDecodeArea = 100;

// Accepts upper-case digits only; lower case is refused.
int nibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool encipher(const unsigned char *key, const char *text, const char *suffix, char *out, size_t outSize)
{
    if (!text || !out)
        return false;
    const size_t textLen = std::strlen(text);
    const size_t suffixLen = suffix ? std::strlen(suffix) : 0;
    const size_t joined = textLen + suffixLen;
    // The joined text must stay below 1024 bytes.
    if (joined >= kJoinArea)
        return false;
    // Always adds at least one zero byte: 5 bytes pad to 8, and 8 bytes pad to 16.
    const size_t padded = joined / 8 * 8 + 8;
    // Needs two hex digits per byte plus the zero: 10 joined bytes pad to 16 and need 33.
    if (2 * padded + 1 > outSize)
        return false;
    std::vector<unsigned char> plain(padded, 0);
    std::memcpy(plain.data(), text, textLen);
    if (suffixLen)
        std::memcpy(plain.data() + textLen, suffix, suffixLen);
    CBlowFish(key, sizeof(kKey)).EncryptInPlace(plain.data(), padded, CBlowFish::ECB);
    HexEncode(plain.data(), out, padded);
    out[2 * padded] = 0;
    return true;
}

// The deciphered text up to its first zero byte; false on malformed input.
bool decipher(const unsigned char *key, const char *hex, std::vector<unsigned char> *plain, size_t *length)
{
    if (!hex)
        return false;
    unsigned char work[kDecodeArea] = {};
    size_t count = 0;
    // The 100-byte area limits input to 200 hex digits. An empty string decodes to no bytes and
    // gives a zero-length text.
    if (!HexDecode(hex, work, &count, sizeof(work)) || count % 8 != 0)
        return false;
    // One zero byte beyond count makes strlen stop inside plain even when the deciphered bytes
    // hold no zero.
    plain->assign(count + 1, 0);
    CBlowFish(key, sizeof(kKey)).Decrypt(work, plain->data(), count, CBlowFish::ECB);
    *length = std::strlen(reinterpret_cast<const char *>(plain->data()));
    return true;
}
} // namespace

bool HexEncode(const unsigned char *bytes, char *out, size_t count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return true;
}

bool HexDecode(const char *text, unsigned char *out, size_t *count, size_t outSize)
{
    if (!text || !count)
        return false;
    const size_t len = std::strlen(text);
    if (len % 2 != 0 || len / 2 > outSize)
        return false;
    // Every character is checked before any byte is written, so out is untouched on bad input.
    for (size_t i = 0; i < len; ++i) {
        if (nibble(text[i]) < 0)
            return false;
    }
    *count = 0;
    for (size_t i = 0; i < len; i += 2) {
        out[i / 2] = static_cast<unsigned char>(nibble(text[i]) << 4 | nibble(text[i + 1]));
        *count = i / 2 + 1;
    }
    return true;
}

bool EncryptString(const char *text, char *out, const char *suffix, size_t outSize)
{
    return encipher(kKey, text, suffix, out, outSize);
}

bool DecryptString(const char *hex, char *out, const char *suffix, size_t outSize)
{
    if (!out)
        return false;
    std::vector<unsigned char> plain;
    size_t length = 0;
    if (!decipher(kKey, hex, &plain, &length))
        return false;
    const size_t suffixLen = suffix ? std::strlen(suffix) : 0;
    // Only the suffix length is used: the last strlen(suffix) bytes are removed without being
    // compared.
    if (length < suffixLen)
        return false;
    const size_t keep = length - suffixLen;
    if (keep + 1 > outSize)
        return false;
    std::memcpy(out, plain.data(), keep);
    out[keep] = 0;
    return true;
}

bool EncryptText(const char *text, char *out, size_t outSize)
{
    return encipher(kTextKey, text, nullptr, out, outSize);
}

bool DecryptText(const char *hex, char *out, size_t outSize)
{
    if (!out)
        return false;
    std::vector<unsigned char> plain;
    size_t length = 0;
    // The terminating zero is copied too, hence length + 1.
    if (!decipher(kTextKey, hex, &plain, &length) || length + 1 > outSize)
        return false;
    std::memcpy(out, plain.data(), length + 1);
    return true;
}

} // namespace PasswordCipher
