#pragma once

// The C library's heap arenas. By default a thread that starts allocating gets an arena of its
// own, up to eight a core. The live road's many threads (a set for every stream, made anew at each
// reconnect) each come to hold picture buffers freed into their arena and not given back: a soak
// of an hour with reconnects grows by a quarter that way with no more memory in use.
namespace OsHeapArenas {
enum { PROGRAM_LIMIT = 4 };
// Caps the arenas; threads beyond it share. Call before the program starts threads: arenas made
// already stay. False where the C library has no such setting.
bool Limit(int arenas);
// The arenas there are now, the main one included; 0 where the C library does not tell.
int Count();
} // namespace OsHeapArenas
