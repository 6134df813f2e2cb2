#pragma once
// Keeps the calls of one callback owner countable, so that closing the owner returns only when
// none of its calls runs any more, except one on the closing thread itself (a close from inside
// a callback), which then ends by itself.
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class VendorCallGate
{
public:
    // False once closed: the call must not be made.
    bool Enter()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return false;
        m_inside.push_back(std::this_thread::get_id());
        return true;
    }

    void Leave()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_inside.begin(); it != m_inside.end(); ++it) {
            if (*it == std::this_thread::get_id()) {
                m_inside.erase(it);
                break;
            }
        }
        m_done.notify_all();
    }

    void Close()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_closed = true;
        m_done.wait(lock, [this] { return OnlyThisThreadInside(); });
    }

    bool IsClosed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_closed;
    }

private:
    bool OnlyThisThreadInside() const
    {
        for (const auto &id : m_inside)
            if (id != std::this_thread::get_id())
                return false;
        return true;
    }

    std::mutex m_mutex;
    std::condition_variable m_done;
    std::vector<std::thread::id> m_inside;
    bool m_closed = false;
};

// Enter and Leave of one call.
class VendorCallScope
{
public:
    explicit VendorCallScope(VendorCallGate &gate) : m_gate(gate), m_entered(gate.Enter()) {}
    ~VendorCallScope()
    {
        if (m_entered)
            m_gate.Leave();
    }
    explicit operator bool() const { return m_entered; }

private:
    VendorCallGate &m_gate;
    bool m_entered;
};
