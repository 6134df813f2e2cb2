#pragma once
// Readings of the soak's own memory: what the system counts (RSS) and what the heap hands out. A
// resident set that grows while the heap in use stays flat is the allocator's free space
// (fragmentation, an arena per thread), not memory the program holds.

#include <dlfcn.h>
#include <malloc.h>

#include "SoakHeapCounter.h"
#include "platform/os/OsHeapArenas.h"
#include "platform/os/OsSystemLoad.h"

namespace Soak {

inline long RssKib()
{
    return long(OsSystemLoad().ProgramMemoryKb());
}

// Heap freed goes back to the system first, so that the reading counts what is held.
inline long HeldRssKib()
{
    malloc_trim(0);
    return RssKib();
}

// Bytes handed out by malloc and not freed, every arena and the large blocks mapped on their own.
inline long HeapInUseBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return long(info.uordblks + info.hblkhd);
}

inline long HeapInUseKib()
{
    return HeapInUseBytes() / 1024;
}

// What SQLite holds of the heap (the log database's page caches, schemas and statements, every
// connection): it grows with the alarm log up to each connection's cache size. Read from the library
// Qt's driver loaded; -1 when it is not loaded.
inline long SqliteKib()
{
    void *library = dlopen("libsqlite3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return -1;
    using MemoryUsed = long long (*)();
    const auto used = reinterpret_cast<MemoryUsed>(dlsym(library, "sqlite3_memory_used"));
    const long kib = used ? long(used() / 1024) : -1;
    dlclose(library);
    return kib;
}

struct MemoryReading
{
    long rssKib = 0, heapKib = 0, sqliteKib = 0;
    long countedKib = 0; // the heap the process holds, counted block by block
    int arenas = 0;
};

inline MemoryReading HeldMemory()
{
    MemoryReading r;
    r.rssKib = HeldRssKib();
    r.heapKib = HeapInUseKib();
    r.countedKib = CountedHeapKib();
    r.sqliteKib = SqliteKib();
    r.arenas = OsHeapArenas::Count();
    return r;
}

} // namespace Soak
