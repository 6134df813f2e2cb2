#pragma once
// The program's message callbacks of one adapter (alarms, type 0; lost connections, type 3):
// set from any thread, called on the vendor's threads without a lock held. A set returns only
// when no vendor thread still runs the callback it replaced (the program frees the user value
// after setting null), except a call on the setting thread itself, which ends by itself.
#include "SDK/common/QuvoSdk.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class CAdapterCallbacks
{
public:
    void Set(int type, void *callback, void *user)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (type == MSG_CALLBACK_ALARM) {
            m_alarm = reinterpret_cast<AlarmMessageCallback>(callback);
            m_alarmUser = user;
        } else if (type == MSG_CALLBACK_DISCONNECT) {
            m_disconnect = reinterpret_cast<DisconnectCallback>(callback);
            m_disconnectUser = user;
        } else {
            return;
        }
        m_done.wait(lock, [this] { return OnlyThisThreadCalling(); });
    }

    void Alarm(int loginHandle, int messageType, const char *states, int length)
    {
        AlarmMessageCallback cb = nullptr;
        void *user = nullptr;
        if (!Enter(&m_alarm, &m_alarmUser, &cb, &user))
            return;
        cb(loginHandle, messageType, states, length, user);
        Leave();
    }

    void Disconnect(int loginHandle, int a, int b)
    {
        DisconnectCallback cb = nullptr;
        void *user = nullptr;
        if (!Enter(&m_disconnect, &m_disconnectUser, &cb, &user))
            return;
        cb(loginHandle, a, b, user);
        Leave();
    }

private:
    // Copies the callback and counts this thread as calling it; false when none is set.
    template <typename Callback>
    bool Enter(const Callback *from, void *const *fromUser, Callback *cb, void **user)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *cb = *from;
        *user = *fromUser;
        if (!*cb)
            return false;
        m_calling.push_back(std::this_thread::get_id());
        return true;
    }

    void Leave()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_calling.begin(); it != m_calling.end(); ++it) {
            if (*it == std::this_thread::get_id()) {
                m_calling.erase(it);
                break;
            }
        }
        m_done.notify_all();
    }

    bool OnlyThisThreadCalling() const
    {
        for (const auto &id : m_calling)
            if (id != std::this_thread::get_id())
                return false;
        return true;
    }

    std::mutex m_mutex;
    std::condition_variable m_done;
    std::vector<std::thread::id> m_calling; // threads inside a callback, either kind
    AlarmMessageCallback m_alarm = nullptr;
    void *m_alarmUser = nullptr;
    DisconnectCallback m_disconnect = nullptr;
    void *m_disconnectUser = nullptr;
};
