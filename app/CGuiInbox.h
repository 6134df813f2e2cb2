#pragma once

#include "core/CSeqCounter.h"
#include "msg/InnerMsg.h"

#include <QByteArray>
#include <QMap>
#include <atomic>
#include <condition_variable>
#include <mutex>

// The messages the logic layer and the device threads hand to the GUI's pump, kept in the order they
// came under the key each push returns. Any thread may push; the pump waits and pops; a request's
// answer is taken by its key.
class CGuiInbox
{
public:
    CGuiInbox() = default;
    CGuiInbox(const CGuiInbox &) = delete;
    CGuiInbox &operator=(const CGuiInbox &) = delete;

    // Keeps a copy of the message; returns its key (1 first).
    int Push(const Inner_Msg_t *msg);
    // The oldest message, or -1 when there is none.
    int Pop(Inner_Msg_t *out);
    // As Pop, but waits up to timeoutMs (below 0: without end) for a message when the inbox is empty;
    // a push wakes the waiter at once, and WakeWaiter ends the wait empty-handed.
    int Wait(Inner_Msg_t *out, int timeoutMs);
    // The oldest message when `match` takes it, else -1 with the inbox as it was (`out` written):
    // how the pump gathers a run of like messages that wait.
    typedef bool (*Match)(const Inner_Msg_t &msg);
    int PopIf(Inner_Msg_t *out, Match match);
    // Ends the current or next empty wait, so that the pump sees its stop.
    void WakeWaiter();
    // The message pushed under `key`, or -1 when it is not (or no longer) held.
    int Take(int key, Inner_Msg_t *out);
    // Called with each message as it is pushed, on the pushing thread: how a test counts the trips
    // of a road through the inbox. Null: none.
    typedef void (*PushWatch)(const Inner_Msg_t &msg);
    void SetPushWatch(PushWatch watch) { m_watch = watch; }

private:
    // Each without the zeros that end its text areas: a burst of short notices waiting for the pump
    // takes a fifth of the memory whole messages would.
    QMap<int, QByteArray> m_messages;
    std::mutex m_mutex;             // a standard mutex: visible to the thread sanitizer
    std::condition_variable m_wake; // signalled on every push
    bool m_woken = false;           // under m_mutex: WakeWaiter was called
    CSeqCounter m_keys;
    std::atomic<PushWatch> m_watch{nullptr};
};
