#pragma once

#include "platform/vendor/gtnetsdk/GtNetSdk.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// One record search: the device answers on a thread of its own while the caller polls.
struct GtFind
{
    std::thread worker;
    std::mutex mutex;
    std::vector<GtFileInfo> files; // guarded by mutex until done
    std::atomic<bool> done{false};
    bool failed = false;
    size_t next = 0;
};
