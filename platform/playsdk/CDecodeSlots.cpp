#include "platform/playsdk/CDecodeSlots.h"

#include <sched.h>

CDecodeSlots &CDecodeSlots::Instance()
{
    static CDecodeSlots instance; // not "slots": Qt's keyword where a batch includes Qt
    return instance;
}

int CDecodeSlots::Cores()
{
    // Read at each wait: the process may be moved to other cores while it runs.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return CPU_COUNT(&set) > 0 ? CPU_COUNT(&set) : 1;
}

bool CDecodeSlots::Acquire(const std::atomic<bool> &cancel)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_free.wait(lock, [&] { return cancel.load() || m_busy < Cores(); });
    if (cancel.load()) {
        // A free slot this thread was woken for goes to another.
        m_free.notify_one();
        return false;
    }
    ++m_busy;
    return true;
}

void CDecodeSlots::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_busy;
    }
    m_free.notify_one();
}

void CDecodeSlots::Wake()
{
    // Under the mutex, so that a thread about to wait cannot miss it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_free.notify_all();
}

CDecodeSlots::Turn::Turn(bool wanted, const std::atomic<bool> &cancel)
    : m_held(wanted && CDecodeSlots::Instance().Acquire(cancel))
{
}

CDecodeSlots::Turn::~Turn()
{
    if (m_held)
        CDecodeSlots::Instance().Release();
}
