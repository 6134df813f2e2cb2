#pragma once

#include <cstdint>
#include <map>
#include <mutex>

// Values that adapter callbacks carry by ticket instead of by pointer: a ticket is redeemed once,
// and one that was dropped (given up on, or its owner gone) is ignored when its callback comes late.
// Nothing is lost when a callback never comes.
template <class T>
class CCallbackTickets
{
public:
    // The ticket for a callback's user pointer.
    void *Issue(const T &value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const intptr_t ticket = ++m_next;
        m_items.emplace(ticket, value);
        return reinterpret_cast<void *>(ticket);
    }

    // Runs fn with the ticket's value and forgets the ticket; false when it was gone already. fn runs
    // under the lock: DropIf waits for it, and it must not issue or drop tickets itself.
    template <class Fn>
    bool Redeem(void *ticket, Fn fn)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_items.find(reinterpret_cast<intptr_t>(ticket));
        if (it == m_items.end())
            return false;
        T value = it->second;
        m_items.erase(it);
        fn(value);
        return true;
    }

    void Drop(void *ticket)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.erase(reinterpret_cast<intptr_t>(ticket));
    }

    template <class Pred>
    void DropIf(Pred pred)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_items.begin(); it != m_items.end();)
            it = pred(it->second) ? m_items.erase(it) : std::next(it);
    }

private:
    std::mutex m_mutex;
    std::map<intptr_t, T> m_items;
    intptr_t m_next = 0;
};
