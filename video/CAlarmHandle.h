#pragma once

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>

#include "msg/InnerMsg.h"

class CAlarmLinkEvent;
class CEventLogWriter;

// The alarm-linkage thread. The dispatcher queues every alarm start and end (notification 2)
// here; for each the thread looks up the linkage of the alarm's channel and type, checks it
// against the linkage's weekly schedule and, when it is on and armed, hands the GUI a copy to
// carry out (an alarm pop-up record and notification 4). It also logs alarm starts
// (notification 5) when the linkage fired or "Alarm/AcceptAll" is on: through the event-log writer
// it is given, which writes the row and tells the GUI, or else into the GUI inbox. The linkage's
// notification goes into the GUI inbox.
class CAlarmHandle : public QThread
{
public:
    // Created on first use with its thread running.
    static CAlarmHandle *GetInstance();
    // The instance without making one: null while none exists.
    static CAlarmHandle *PeekInstance();
    static void ReleaseInstance();

    // start false leaves the thread unstarted, so that a test can turn the loop by hand.
    explicit CAlarmHandle(bool start = true);
    ~CAlarmHandle() override;

    virtual void Start(int priority);
    // Drops the queued alarms, stops the loop and waits for it (-1: without limit).
    virtual bool Stop(int timeout);

    // The writer of the alarm log's rows (null: they go into the GUI inbox); it outlives the thread.
    void SetEventLog(CEventLogWriter *writer) { m_eventLog = writer; }
    void PushMessage(const Inner_Msg_t &msg);
    int PopMessage(Inner_Msg_t *out);
    void ClearMessages();
    // One message: -1 when none was queued, else 0.
    int ProcessOne();
    void HandleAlarmMessage(const Inner_Msg_t &msg);
    void HandleAlarm(int devId, int channel, int alarmType, int start, int64_t alarmTime);
    // The live linkage of the channel and type; the caller holds the data center's alarm-link lock.
    static CAlarmLinkEvent *FindAlarmLinkEvent(int devId, int channel, int alarmType);
    // Whether the alarm's local time lies in an armed period of its week day. A day's periods
    // are scanned from the first up to the first empty one.
    static bool IsArmed(const CAlarmLinkEvent &linkage, int64_t alarmTime);

protected:
    void run() override;

private:
    std::atomic<bool> m_bStop{false};
    std::atomic<CEventLogWriter *> m_eventLog{nullptr};
    std::mutex m_queueMutex;
    std::condition_variable m_queueWake; // a message or the stop
    std::list<Inner_Msg_t> m_msgList;
};
