/*
 * Reads the total, free and user-available bytes of a file system through statvfs.
 */
#include "platform/os/OsDiskSpace.h"

#include <sys/statvfs.h>

namespace OsDiskSpace {

bool Query(const char *path, OsDiskSpaceInfo *out)
{
    if (!path || !*path || !out)
        return false;
    struct statvfs st;
    if (statvfs(path, &st) != 0)
        return false;
    // Block counts are in f_frsize units; f_bsize is used when f_frsize is zero.
    const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    out->totalBytes = static_cast<uint64_t>(st.f_blocks) * unit;
    out->freeBytes = static_cast<uint64_t>(st.f_bfree) * unit;
    out->availableBytes = static_cast<uint64_t>(st.f_bavail) * unit;
    return true;
}

} // namespace OsDiskSpace
