#pragma once

#include <cstddef>

// The one bounded copy of 8-bit texts into fixed fields. It lives here, the lowest folder,
// so that the program, the adapter plug-ins and the stand-ins all share it.
//
// Copies the text at src up to its first zero byte into dst, reading at most srcSize bytes of
// src and never more than size - 1, and always ends dst with a zero. A cut never splits a UTF-8
// sequence. A null source gives an empty field; dst and src may be the same field. A size of
// 0 writes nothing.
void CopyBounded(char *dst, size_t size, const char *src, size_t srcSize = static_cast<size_t>(-1));

// Bytes of the UTF-8 sequence that a lead byte starts (1 to 6, as the old encodings allowed);
// 0 for a continuation byte, 0xFE or 0xFF.
int Utf8SequenceLength(unsigned char lead);
