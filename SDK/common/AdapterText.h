#pragma once

// Names from vendor SDKs come in the machine's ANSI code page; the program keeps UTF-8.
// On Linux the ANSI code page is the locale's character set: UTF-8 (and plain ASCII) pass
// unchanged, any other set is converted character by character (two bytes for a byte with
// the high bit set, as the double-byte code pages have it).

// Writes the UTF-8 form of source into destination, which holds at least 2 * strlen(source) + 2
// bytes (that many are cleared first); returns the address of the terminating NUL.
char *AnsiToUtf8(const char *source, char *destination);

// The same with a named code page (an iconv name such as "GBK").
char *AnsiToUtf8WithCodePage(const char *source, char *destination, const char *codePage);

// Converts the two bytes at source as one character of the ANSI code page: the number of UTF-16
// units written to out (room for 2), or a negative errno value when they do not convert.
int DbcsCharToWide(const char *source, unsigned short *out);

// UTF-8 bytes of one UTF-16 unit (OsCodePage's encoder): 1 to 3, or -1 for code 0; a lone
// surrogate becomes '?'.
int Utf8EncodeChar(char *out, unsigned short code);
