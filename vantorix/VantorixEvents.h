#pragma once

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QSet>
#include <map>
#include <memory>
#include <mutex>

class CNetSdkWrapper;

// What the devices the record program is logged in to report: the latest motion states of their
// channels, the latest states of their alarm inputs, and the connections they have lost. The
// adapters call in on their own threads; the record program asks on its thread.
class VantorixEvents
{
public:
    VantorixEvents() = default;
    VantorixEvents(const VantorixEvents &) = delete;
    VantorixEvents &operator=(const VantorixEvents &) = delete;

    // Has the adapter report to this object (listen) or no longer (off).
    void Listen(CNetSdkWrapper *adapter, bool on);

    // One report of an adapter: per channel (motion) or per input (alarm input) one state byte,
    // not 0 when on. Other kinds are not kept.
    void Report(int fac, int loginHandle, int kind, const char *states, int length);
    void ReportLost(int fac, int loginHandle);

    bool MotionOn(int fac, int loginHandle, int channel) const;
    bool AlarmOn(int fac, int loginHandle) const;
    // True once after the login lost its connection.
    bool TakeLost(int fac, int loginHandle);
    // Forgets everything of a login that has ended.
    void Forget(int fac, int loginHandle);

private:
    struct Sink
    {
        VantorixEvents *events;
        int fac;
    };
    static void OnAlarm(int loginHandle, int kind, const char *states, int length, void *user);
    static void OnLost(int loginHandle, int, int, void *user);

    using Key = QPair<int, int>; // fac, login handle
    mutable std::mutex m_mutex;  // guards the three maps below
    QMap<Key, QByteArray> m_motion;
    QMap<Key, QByteArray> m_inputs;
    QSet<Key> m_lost;
    std::map<int, std::unique_ptr<Sink>> m_sinks; // by fac; the owner's thread only
};
