#pragma once

#include <string>

namespace OsProcessList {
// True when a process of this user runs the program file at `exePath` (compared by real path).
bool IsRunning(const std::string &exePath);
}
