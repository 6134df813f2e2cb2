/*
 * Looks for a running process by resolving the wanted path with realpath. It then compares that
 * path with the /proc/<pid>/exe link of each numeric /proc entry.
 */
#include "platform/os/OsProcessList.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <unistd.h>

namespace OsProcessList {

bool IsRunning(const std::string &exePath)
{
    char wanted[PATH_MAX];
    if (exePath.empty() || !realpath(exePath.c_str(), wanted))
        return false;
    DIR *proc = opendir("/proc");
    if (!proc)
        return false;
    bool found = false;
    while (dirent *entry = readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        const std::string link = std::string("/proc/") + entry->d_name + "/exe";
        char target[PATH_MAX];
        // readlink does not terminate its text, so one byte is kept free for the '\0' written
        // below; links that cannot be read are skipped.
        const ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
        if (n <= 0)
            continue;
        target[n] = '\0';
        if (std::string(target) == wanted) {
            found = true;
            break;
        }
    }
    closedir(proc);
    return found;
}

} // namespace OsProcessList
