#pragma once
// The ports of the library, made on first use and kept until the library is unloaded, so a
// port found once stays valid while other threads open and close it.

#include <memory>
#include <mutex>

class CPlayPort;

class CPortTable
{
public:
    static CPortTable &Instance();
    // The port, or null when the number is out of range.
    CPlayPort *Port(int port);
    // Calls f on every port made so far.
    template <typename F>
    void ForEach(F f);

private:
    CPortTable() = default;
    std::mutex m_mutex;
    std::unique_ptr<CPlayPort> m_ports[128];
};

template <typename F>
void CPortTable::ForEach(F f)
{
    for (const auto &slot : m_ports) {
        CPlayPort *port = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            port = slot.get();
        }
        if (port)
            f(port);
    }
}
