/*
 * Fills a buffer from getrandom, looping because one call may return fewer bytes than asked and
 * retrying on EINTR.
 */
#include "platform/os/OsRandom.h"

#include <cerrno>
#include <sys/random.h>

namespace OsRandom {

bool Fill(void *buffer, size_t length)
{
    // A null buffer is accepted only for zero length.
    if (!buffer && length)
        return false;
    auto *p = static_cast<unsigned char *>(buffer);
    while (length > 0) {
        const ssize_t got = getrandom(p, length, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += got;
        length -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace OsRandom
