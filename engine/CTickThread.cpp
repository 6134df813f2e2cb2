/*
 * Runs a CMyThread loop paced by one mutex and condition variable. Stop sets m_stop under the lock
 * and wakes every waiter, Wake sets m_woken, which only WaitUntil heeds, and Start clears both
 * flags before relaunching.
 */
#include "engine/CTickThread.h"

#include <chrono>

void CTickThread::Start(CMyThread::ThreadFunc loop, intptr_t arg)
{
    if (m_thread.isRunning())
        return;
    // A loop that returned by itself is waited for before its flags are reset and the thread
    // reused.
    m_thread.waitForEnd();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = false;
        m_woken = false;
    }
    m_thread.setCallback(loop, arg);
    m_thread.start(QThread::InheritPriority);
}

bool CTickThread::Wait(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A stop asked before the call returns at once through the predicate; Wake never shortens this
    // pause.
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

bool CTickThread::WaitUntil(std::chrono::steady_clock::time_point due)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_until(lock, due, [this] { return m_stop || m_woken; });
    // Clearing m_woken consumes the Wake, so one Wake shortens only one pause, even when it came
    // before the call.
    m_woken = false;
    return !m_stop;
}

void CTickThread::Wake()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
    }
    m_wake.notify_all();
}

void CTickThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.waitForEnd();
}
