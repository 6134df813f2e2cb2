#pragma once
// The program's message callbacks of one adapter (alarms, type 0; lost connections, type 3):
// set from any thread, called on the vendor's threads without a lock held.
#include "SDK/common/QuvoSdk.h"

#include <mutex>

class CAdapterCallbacks
{
public:
    void Set(int type, void *callback, void *user)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (type == MSG_CALLBACK_ALARM) {
            m_alarm = reinterpret_cast<AlarmMessageCallback>(callback);
            m_alarmUser = user;
        } else if (type == MSG_CALLBACK_DISCONNECT) {
            m_disconnect = reinterpret_cast<DisconnectCallback>(callback);
            m_disconnectUser = user;
        }
    }

    void Alarm(int loginHandle, int messageType, const char *states, int length)
    {
        AlarmMessageCallback cb = nullptr;
        void *user = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            cb = m_alarm;
            user = m_alarmUser;
        }
        if (cb)
            cb(loginHandle, messageType, states, length, user);
    }

    void Disconnect(int loginHandle, int a, int b)
    {
        DisconnectCallback cb = nullptr;
        void *user = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            cb = m_disconnect;
            user = m_disconnectUser;
        }
        if (cb)
            cb(loginHandle, a, b, user);
    }

private:
    std::mutex m_mutex;
    AlarmMessageCallback m_alarm = nullptr;
    void *m_alarmUser = nullptr;
    DisconnectCallback m_disconnect = nullptr;
    void *m_disconnectUser = nullptr;
};
