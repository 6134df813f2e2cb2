/*
 * Caps and counts glibc malloc arenas; without glibc, Limit returns false and Count returns 0.
 */
#include "platform/os/OsHeapArenas.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace OsHeapArenas {

bool Limit(int arenas)
{
#if defined(__GLIBC__)
    return arenas > 0 && mallopt(M_ARENA_MAX, arenas) == 1;
#else
    (void)arenas;
    return false;
#endif
}

int Count()
{
#if defined(__GLIBC__)
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    if (!out)
        return 0;
    malloc_info(0, out);
    fclose(out);
    int arenas = 0;
    // Counts the "<heap nr=" tags in malloc_info's XML; stepping one character past each match
    // finds the next.
    for (const char *at = text; at && (at = strstr(at, "<heap nr=")) != nullptr; ++at)
        ++arenas;
    free(text);
    return arenas;
#else
    return 0;
#endif
}

} // namespace OsHeapArenas
