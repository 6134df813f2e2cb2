#pragma once

#include <atomic>

// Tells when the data of a stream stop and when they flow again, once each. The stream's data
// callback counts on the adapter's thread; a watchdog checks at its own pace on another.
class CStallDetector
{
public:
    void Count() { ++count; }
    int Counted() const { return count; }
    // The next check that finds no data is forgiven: a stream just started may still be coming up.
    void Forgive() { grace = true; }
    // Back to no data counted and not stalled, as for a new stream.
    void Reset();
    // 0 nothing to report, 1 no data since the last check (just stalled), 2 data again after a stall.
    int Check();

private:
    std::atomic<int> count{0};
    std::atomic<int> lastCount{0};
    std::atomic<bool> stalled{false};
    std::atomic<bool> grace{false};
};
