#pragma once

#include <cstdint>
#include <string>

// Processor times, memory load and the program's own memory, read from a /proc-like folder.
// The folder is "/proc" in the program; tests point it at a prepared copy.
class OsSystemLoad
{
public:
    explicit OsSystemLoad(std::string root = "/proc");

    // Cumulated times in clock ticks. Kernel time includes idle time, so busy = kernel + user - idle.
    bool ReadTimes(uint64_t *idle, uint64_t *kernel, uint64_t *user) const;
    // Percent of physical memory in use; -1 when it cannot be read.
    int MemoryLoad() const;
    // Resident memory of the program in kilobytes; 0 when it cannot be read.
    uint64_t ProgramMemoryKb() const;

    const std::string &Root() const { return m_root; }

private:
    std::string m_root;
};
