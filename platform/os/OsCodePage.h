#pragma once

#include <string>

// The "system 8-bit code page" is UTF-8 here, so conversions to and from it are the identity.
namespace OsCodePage {
// Appends the 8-bit form of one UTF-16 unit to out (UTF-8; lone surrogates become '?').
void AppendUnit(char16_t unit, std::string *out);
}
