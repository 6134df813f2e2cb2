#pragma once
// One run of a stand-in's LAN search: the search runs on a thread of its own and hands each
// answer through the run's gate. The thread keeps the run alive, so a stop from inside the
// callback may drop every other hold on it; a stop from elsewhere returns once no answer is
// being handed on.
#include "platform/vendor/common/VendorCallGate.h"

#include <memory>
#include <mutex>
#include <thread>

class VendorSearchRun : public std::enable_shared_from_this<VendorSearchRun>
{
public:
    ~VendorSearchRun() { Stop(); }

    // Runs `search(run)` on the run's thread; nothing when the run was stopped already.
    template <typename Search>
    void Start(Search search)
    {
        auto self = shared_from_this();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_gate.IsClosed() || m_thread.joinable())
            return;
        m_thread = std::thread([self, search] { search(*self); });
    }

    // Hands one answer on (`call` calls the callback) unless the run was stopped; false once it was.
    template <typename Call>
    bool Pass(Call call)
    {
        VendorCallScope entered(m_gate);
        if (entered)
            call();
        return static_cast<bool>(entered);
    }

    void Stop()
    {
        m_gate.Close();
        std::thread thread;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            thread.swap(m_thread);
        }
        if (!thread.joinable())
            return;
        // From inside the callback the thread ends by itself once the callback returns.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }

private:
    VendorCallGate m_gate;
    std::mutex m_mutex; // the thread, between its start and a stop on the search's own thread
    std::thread m_thread;
};
