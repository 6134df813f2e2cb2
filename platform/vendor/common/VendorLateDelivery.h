#pragma once
// A delivery thread of the stand-in's own, as a vendor library has: it hands over what was held
// back because it came before the caller had set its entry (the first frames of a stream, the end
// of a short playback). Never run inside the call that set the entry, where the caller may hold
// its own locks. Started on the first job; Stop() runs what is queued and ends the thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class VendorLateDelivery
{
public:
    VendorLateDelivery() = default;
    VendorLateDelivery(const VendorLateDelivery &) = delete;
    VendorLateDelivery &operator=(const VendorLateDelivery &) = delete;
    ~VendorLateDelivery() { Stop(); }

    void Post(std::function<void()> job)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
        m_wake.notify_one();
    }

    void Stop()
    {
        std::thread thread;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            m_wake.notify_one();
            thread.swap(m_thread);
        }
        if (thread.joinable()) {
            // A job that ends the library runs on this very thread: it ends by itself after the job.
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else
                thread.join();
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = false;
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex m_mutex; // guards the members below; never held while a job runs
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::thread m_thread;
    bool m_stopping = false;
};
