#pragma once

#include <cstddef>

// Stored form of passwords, rights and answers: upper-case hexadecimal of the Blowfish cipher (ECB,
// one fixed key) of text + suffix, zero-padded to whole blocks with at least one zero byte.
// Every function returns false and leaves its output untouched when the result would not fit.
namespace PasswordCipher {

const size_t kOutAreaSize = 256; // the callers' zero-filled areas

// Writes the stored form and a terminating zero; needs 2 x padded length + 1 bytes.
bool EncryptString(const char *text, char *out, const char *suffix, size_t outSize = kOutAreaSize);
// Writes the deciphered text without its last strlen(suffix) bytes and a terminating zero.
// False on malformed hexadecimal (odd length, lower case, other characters), a length that is not
// whole blocks, a value over 100 bytes, or a text shorter than the suffix.
bool DecryptString(const char *hex, char *out, const char *suffix, size_t outSize = kOutAreaSize);

bool EncryptText(const char *text, char *out, size_t outSize = kOutAreaSize);
bool DecryptText(const char *hex, char *out, size_t outSize = kOutAreaSize);

// Upper-case hexadecimal of count bytes, without a terminating zero (out holds 2 x count).
bool HexEncode(const unsigned char *bytes, char *out, size_t count);
// Refuses odd lengths and anything outside 0-9 and A-F, and more bytes than outSize.
bool HexDecode(const char *text, unsigned char *out, size_t *count, size_t outSize);

} // namespace PasswordCipher
