#include "app/CGuiInbox.h"

#include "core/TakeUnderLock.h"

#include <chrono>

int CGuiInbox::Push(const Inner_Msg_t *msg)
{
    const int key = m_keys.Next();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.insert(key, *msg);
    }
    if (PushWatch watch = m_watch.load())
        watch(*msg);
    m_wake.notify_one();
    return key;
}

int CGuiInbox::Pop(Inner_Msg_t *out)
{
    return Wait(out, 0);
}

int CGuiInbox::Wait(Inner_Msg_t *out, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto ready = [this] { return !m_messages.isEmpty() || m_woken; };
    if (timeoutMs < 0)
        m_wake.wait(lock, ready);
    else
        m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    if (m_messages.isEmpty()) {
        m_woken = false;
        return -1;
    }
    auto it = m_messages.begin();
    *out = it.value();
    m_messages.erase(it);
    return 0;
}

void CGuiInbox::WakeWaiter()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
    }
    m_wake.notify_all();
}

int CGuiInbox::Take(int key, Inner_Msg_t *out)
{
    return TakeUnderLock(m_mutex, m_messages, key, out);
}
