#pragma once

#include <string>

// The "system 8-bit code page" is UTF-8 here, so conversions to and from it are the identity.
// This is also the one UTF-8 encoder of the tree: the program and the adapters use it.
namespace OsCodePage {
// Writes the UTF-8 bytes of one code point into out (room for 4) and returns their count;
// a surrogate or a value above 0x10FFFF becomes '?'.
int EncodeCodePoint(char32_t codePoint, char *out);
// Appends the 8-bit form of one UTF-16 unit to out (UTF-8; lone surrogates become '?').
void AppendUnit(char16_t unit, std::string *out);
}
