#pragma once
// Live ports decode at most as many pictures at a time as the process may use cores. More would
// share the cores among them, so that every picture comes late and the threads that feed the ports
// wait too; one at a time on each core, a picture is through in its own decoding time, and a frame
// that waited too long for its turn is skipped as overdue.

#include <atomic>
#include <condition_variable>
#include <mutex>

class CDecodeSlots
{
public:
    static CDecodeSlots &Instance();

    // A slot held for its lifetime; none when not wanted, or when `cancel` was set while it waited.
    class Turn
    {
    public:
        Turn(bool wanted, const std::atomic<bool> &cancel);
        ~Turn();
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        bool Held() const { return m_held; }

    private:
        bool m_held = false;
    };

    // Wakes the threads that wait for a slot, so that those whose port closes give up waiting.
    void Wake();

private:
    CDecodeSlots() = default;
    bool Acquire(const std::atomic<bool> &cancel);
    void Release();
    // The cores the calling thread may run on.
    static int Cores();

    std::mutex m_mutex;
    std::condition_variable m_free;
    int m_busy = 0;
};
