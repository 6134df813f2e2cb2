/*
 * Collects what logged-in devices report, in three maps keyed by fac and login handle and guarded
 * by one mutex. Listen gives the adapter static callbacks together with a per-fac Sink as the user
 * pointer, which lets OnAlarm and OnLost reach Report and ReportLost with the right fac. Queries
 * read under the same lock. TakeLost consumes a lost flag, and Forget clears a finished login.
 * Sinks are never erased, so a pointer handed to an adapter stays valid for this object's
 * lifetime.
 */
#include "vantorix/VantorixEvents.h"

#include "SDK/common/QuvoSdk.h"
#include "sdkhost/CNetSdkWrapper.h"

#include <algorithm>

void VantorixEvents::Listen(CNetSdkWrapper *adapter, bool on)
{
    if (!adapter)
        return;
    // operator[] creates an empty slot on first use, so each fac gets one Sink that later calls
    // reuse.
    std::unique_ptr<Sink> &sink = m_sinks[adapter->Fac()];
    if (!sink)
        sink = std::make_unique<Sink>(Sink{this, adapter->Fac()});
    // Turning off passes null for both the callback and the user pointer.
    adapter->SetMessageCallback(MSG_CALLBACK_ALARM, on ? reinterpret_cast<void *>(&VantorixEvents::OnAlarm) : nullptr,
                                on ? sink.get() : nullptr);
    adapter->SetMessageCallback(MSG_CALLBACK_DISCONNECT,
                                on ? reinterpret_cast<void *>(&VantorixEvents::OnLost) : nullptr,
                                on ? sink.get() : nullptr);
}

void VantorixEvents::OnAlarm(int loginHandle, int kind, const char *states, int length, void *user)
{
    const auto *sink = static_cast<const Sink *>(user);
    if (sink)
        sink->events->Report(sink->fac, loginHandle, kind, states, length);
}

void VantorixEvents::OnLost(int loginHandle, int, int, void *user)
{
    const auto *sink = static_cast<const Sink *>(user);
    if (sink)
        sink->events->ReportLost(sink->fac, loginHandle);
}

void VantorixEvents::Report(int fac, int loginHandle, int kind, const char *states, int length)
{
    // Reports with login handle 0, or of kinds other than motion and alarm input, are dropped.
    if (loginHandle == 0 || (kind != ALARM_TYPE_MOTION && kind != ALARM_TYPE_INPUT))
        return;
    // An adapter's claim of more bytes than a report holds is not believed.
    const int size = states ? std::clamp(length, 0, int(ALARM_STATE_MAX)) : 0;
    // A null pointer or negative length gives an empty copy. Copying before taking the lock keeps
    // the locked section short.
    const QByteArray copy(states, size);
    // Each report replaces the previous one for that login.
    std::lock_guard<std::mutex> lock(m_mutex);
    (kind == ALARM_TYPE_MOTION ? m_motion : m_inputs).insert(Key(fac, loginHandle), copy);
}

void VantorixEvents::ReportLost(int fac, int loginHandle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lost.insert(Key(fac, loginHandle));
}

bool VantorixEvents::MotionOn(int fac, int loginHandle, int channel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A missing entry gives an empty array, so the result is false. With states "\0\1", channel 1
    // is on and channel 2 is out of range.
    const QByteArray states = m_motion.value(Key(fac, loginHandle));
    return channel >= 0 && channel < states.size() && states.at(channel) != 0;
}

bool VantorixEvents::AlarmOn(int fac, int loginHandle) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QByteArray states = m_inputs.value(Key(fac, loginHandle));
    // True when any input byte is non-zero; an empty array gives false.
    return std::any_of(states.cbegin(), states.cend(), [](char state) { return state != 0; });
}

bool VantorixEvents::TakeLost(int fac, int loginHandle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // remove() returns true only if the flag was present, so a second call returns false.
    return m_lost.remove(Key(fac, loginHandle));
}

void VantorixEvents::Forget(int fac, int loginHandle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Key key(fac, loginHandle);
    m_motion.remove(key);
    m_inputs.remove(key);
    m_lost.remove(key);
}
