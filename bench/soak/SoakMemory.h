#pragma once
// Readings of the soak's own memory: what the system counts (RSS) and what the heap hands out. A
// resident set that grows while the heap in use stays flat is the allocator's free space
// (fragmentation, an arena per thread), not memory the program holds.

#include <malloc.h>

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

struct MemoryReading
{
    long rssKib = 0, heapKib = 0;
    int arenas = 0;
};

inline MemoryReading HeldMemory()
{
    MemoryReading r;
    r.rssKib = HeldRssKib();
    r.heapKib = HeapInUseKib();
    r.arenas = OsHeapArenas::Count();
    return r;
}

} // namespace Soak
