/*
 * Reads CPU tick counts, the percentage of memory in use and this process's resident size. The
 * data comes from text files below a root folder set at construction: stat, meminfo and
 * self/status.
 */
#include "platform/os/OsSystemLoad.h"

#include <fstream>
#include <sstream>
#include <utility>

OsSystemLoad::OsSystemLoad(std::string root) : m_root(std::move(root))
{
}

bool OsSystemLoad::ReadTimes(uint64_t *idle, uint64_t *kernel, uint64_t *user) const
{
    std::ifstream in(m_root + "/stat");
    std::string line;
    if (!in || !std::getline(in, line))
        return false;
    std::istringstream fields(line);
    std::string label;
    fields >> label;
    if (label != "cpu")
        return false;
    // user nice system idle iowait irq softirq steal
    uint64_t v[8] = {};
    int count = 0;
    while (count < 8 && fields >> v[count])
        ++count;
    if (count < 4)
        return false;
    // Idle is idle plus iowait, and kernel includes idle, so busy ticks are kernel plus user minus
    // idle; fields missing from a short line stay 0.
    const uint64_t idleTicks = v[3] + v[4];
    *idle = idleTicks;
    *user = v[0] + v[1];
    *kernel = v[2] + v[5] + v[6] + v[7] + idleTicks;
    return true;
}

namespace {

// The kilobyte figure of a "Key:   1234 kB" line; false when the key is missing.
bool ReadKb(const std::string &path, const std::string &key, uint64_t *value)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The key must be followed directly by ':', so "MemFree" does not match a line starting
        // "MemFreeX:".
        if (line.compare(0, key.size(), key) != 0 || line.size() <= key.size() || line[key.size()] != ':')
            continue;
        std::istringstream rest(line.substr(key.size() + 1));
        uint64_t kb = 0;
        if (!(rest >> kb))
            return false;
        *value = kb;
        return true;
    }
    return false;
}

} // namespace

int OsSystemLoad::MemoryLoad() const
{
    const std::string path = m_root + "/meminfo";
    uint64_t total = 0;
    uint64_t available = 0;
    if (!ReadKb(path, "MemTotal", &total) || total == 0)
        return -1;
    // Falls back to MemFree when MemAvailable is absent.
    if (!ReadKb(path, "MemAvailable", &available) && !ReadKb(path, "MemFree", &available))
        return -1;
    if (available > total)
        available = total;
    // For example, a total of 8000000 kB with 2000000 kB available gives 75.
    return static_cast<int>((total - available) * 100 / total);
}

uint64_t OsSystemLoad::ProgramMemoryKb() const
{
    uint64_t kb = 0;
    return ReadKb(m_root + "/self/status", "VmRSS", &kb) ? kb : 0;
}
