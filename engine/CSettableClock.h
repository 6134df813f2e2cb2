#pragma once

#include <QDateTime>

#include <atomic>
#include <cstdint>

// The wall clock in whole seconds, which a test may replace by its own; each user keeps one, so a
// test that sets the live clock leaves the playback clock alone. Read from any thread.
class CSettableClock
{
public:
    void Set(int32_t (*now)()) { m_now = now ? now : SystemNow; }
    int32_t Now() const { return m_now.load()(); }

private:
    static int32_t SystemNow() { return int32_t(QDateTime::currentSecsSinceEpoch()); }

    std::atomic<int32_t (*)()> m_now{SystemNow};
};
