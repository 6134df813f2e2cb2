#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/CMyThread.h"

// A background loop that pauses between its passes and can be stopped at once, also mid-pause.
// The loop function calls Wait between passes and returns when it answers false.
class CTickThread
{
public:
    ~CTickThread() { Stop(); }

    // Starts the loop unless it runs.
    void Start(CMyThread::ThreadFunc loop, intptr_t arg);
    // Pauses up to `ms`; false once a stop was asked for.
    bool Wait(int ms);
    // Pauses until `due` or a Wake; false once a stop was asked for.
    bool WaitUntil(std::chrono::steady_clock::time_point due);
    // Ends the current or next pause of WaitUntil early, for work that came sooner than it.
    void Wake();
    // Asks the loop to end and waits for it.
    void Stop();
    bool IsRunning() const { return m_thread.isRunning(); }

private:
    CMyThread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_woken = false;
};
