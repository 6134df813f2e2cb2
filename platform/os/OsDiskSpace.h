#pragma once

#include <cstdint>

// Byte counts of the file system a path lies on (there are no drive letters here).
struct OsDiskSpaceInfo
{
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;      // free space of the whole file system
    uint64_t availableBytes = 0; // the part an unprivileged user may use
};

namespace OsDiskSpace {
// False when the path does not exist or cannot be queried.
bool Query(const char *path, OsDiskSpaceInfo *out);
}
