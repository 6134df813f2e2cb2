#pragma once
// How long the GUI thread takes to answer, sampled from another thread: every few milliseconds the
// sampler posts a call into the GUI thread's event queue and measures how long it waits there. One
// call is in the queue at a time; one still waiting counts with its age so far. Worst() is the
// longest wait since the last Reset(): the longest the window did not answer.

#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class GuiWatchdog
{
public:
    // Made in the GUI thread, whose event loop it samples.
    explicit GuiWatchdog(std::chrono::milliseconds period = std::chrono::milliseconds(5))
        : m_period(period), m_thread([this] { Sample(); })
    {
    }
    ~GuiWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
        // A call still queued finds the receiver gone and does nothing.
        delete m_receiver;
    }
    GuiWatchdog(const GuiWatchdog &) = delete;
    GuiWatchdog &operator=(const GuiWatchdog &) = delete;

    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_worst = Clock::duration::zero();
    }
    // In milliseconds.
    double Worst() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Clock::duration worst = m_worst;
        if (m_waiting)
            worst = std::max(worst, Clock::now() - m_posted);
        return std::chrono::duration<double, std::milli>(worst).count();
    }

private:
    using Clock = std::chrono::steady_clock;

    void Sample()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            m_posted = Clock::now();
            m_waiting = true;
            const Clock::time_point posted = m_posted;
            QMetaObject::invokeMethod(
                m_receiver,
                [this, posted] {
                    std::lock_guard<std::mutex> answered(m_mutex);
                    m_worst = std::max(m_worst, Clock::now() - posted);
                    m_waiting = false;
                    m_wake.notify_all();
                },
                Qt::QueuedConnection);
            m_wake.wait(lock, [this] { return m_stop || !m_waiting; });
            m_wake.wait_for(lock, m_period, [this] { return m_stop; });
        }
    }

    const std::chrono::milliseconds m_period;
    QObject *m_receiver = new QObject; // lives in the GUI thread
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_waiting = false;
    Clock::time_point m_posted;
    Clock::duration m_worst = Clock::duration::zero();
    std::thread m_thread;
};
