#pragma once
// The stop of a soak thread: its pauses end at once when it is set.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Soak {

class StopFlag
{
public:
    void Set()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
    }

    bool IsSet() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stop;
    }

    // Sleeps until `at`; false when stopped meanwhile.
    template <class TimePoint>
    bool SleepUntil(TimePoint at)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return !m_wake.wait_until(lock, at, [this] { return m_stop; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false; // under m_mutex
};

} // namespace Soak
