/*
 * Stores pushed messages packed into a map keyed by push order, under one mutex, with a condition
 * variable waking the waiting pump, so the map's first entry is the oldest message. Push packs
 * outside the lock. Wait and Take remove an entry under the lock and unpack it after releasing it.
 * PopIf unpacks under the lock so it can inspect a message before removing it.
 */
#include "app/CGuiInbox.h"

#include "core/TakeUnderLock.h"

#include <chrono>
#include <cstddef>
#include <cstring>

namespace {
// The message's leading fields, before the text areas, are copied byte for byte.
const size_t kHead = offsetof(Inner_Msg_t, text);

// The bytes of `area` up to its last one that is not zero.
int UsedLength(const char *area)
{
    // Trailing zeros only: an area holding "abc" and then zeros gives 3, and an all-zero area
    // gives 0, so none of its bytes are stored.
    int length = INNER_MSG_TEXT_LEN;
    while (length > 0 && area[length - 1] == '\0')
        --length;
    return length;
}

// The fields before the texts, the park key, then each text area's used length and its bytes.
QByteArray Packed(const Inner_Msg_t &msg)
{
    int lengths[INNER_MSG_TEXT_COUNT];
    // The layout is head, park key, every area's length, then each area's used bytes in order. The
    // size is the fixed part plus the sum of the lengths.
    int size = int(kHead + sizeof msg.parkKey + sizeof lengths);
    for (int area = 0; area < INNER_MSG_TEXT_COUNT; ++area)
        size += lengths[area] = UsedLength(msg.text[area]);
    // This is large enough even when every area is full, since the packed form only adds the
    // lengths array to the message's own fields.
    char bytes[sizeof(Inner_Msg_t) + sizeof lengths];
    char *at = bytes;
    std::memcpy(at, &msg, kHead);
    at += kHead;
    std::memcpy(at, &msg.parkKey, sizeof msg.parkKey);
    at += sizeof msg.parkKey;
    std::memcpy(at, lengths, sizeof lengths);
    at += sizeof lengths;
    for (int area = 0; area < INNER_MSG_TEXT_COUNT; ++area) {
        std::memcpy(at, msg.text[area], size_t(lengths[area]));
        at += lengths[area];
    }
    return QByteArray(bytes, size);
}

void Unpack(const QByteArray &packed, Inner_Msg_t *out)
{
    *out = Inner_Msg_t();
    const char *at = packed.constData();
    std::memcpy(static_cast<void *>(out), at, kHead);
    at += kHead;
    std::memcpy(&out->parkKey, at, sizeof out->parkKey);
    at += sizeof out->parkKey;
    int lengths[INNER_MSG_TEXT_COUNT];
    std::memcpy(lengths, at, sizeof lengths);
    at += sizeof lengths;
    for (int area = 0; area < INNER_MSG_TEXT_COUNT; ++area) {
        std::memcpy(out->text[area], at, size_t(lengths[area]));
        at += lengths[area];
    }
}
} // namespace

int CGuiInbox::Push(const Inner_Msg_t *msg)
{
    const int key = m_keys.Next();
    const QByteArray packed = Packed(*msg);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.insert(key, packed);
    }
    // The watch runs outside the lock, after the message is stored and before the waiter is woken.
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
    // If a wake arrives while messages are waiting, m_woken stays set, so the next wait that finds
    // the inbox empty returns at once and clears it.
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
    const QByteArray packed = it.value();
    m_messages.erase(it);
    lock.unlock();
    Unpack(packed, out);
    return 0;
}

int CGuiInbox::PopIf(Inner_Msg_t *out, Match match)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_messages.isEmpty())
        return -1;
    auto it = m_messages.begin();
    Unpack(it.value(), out);
    if (!match(*out))
        return -1;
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
    QByteArray packed;
    if (TakeUnderLock(m_mutex, m_messages, key, &packed) != 0)
        return -1;
    Unpack(packed, out);
    return 0;
}
