/*
 * Runs a worker thread that turns queued device alarm notifications into linkage notices for the
 * GUI and alarm-log entries. PushMessage appends under m_queueMutex and wakes the thread. run
 * takes one message at a time through ProcessOne and sleeps on m_queueWake while the queue is
 * empty. HandleAlarm clones the matching linkage while holding the data center's alarm-link lock,
 * then works on the clone unlocked. It hands the clone to the app context when the linkage is open
 * and armed at the alarm's local time, and logs alarm starts through the event-log writer or as a
 * GUI notification.
 */
#include "video/CAlarmHandle.h"

#include <climits>
#include <ctime>
#include <memory>

#include "app/AlarmPopupRecord.h"
#include "app/CAlarmTypes.h"
#include "app/CAppContext.h"
#include "engine/CDeviceRef.h"
#include "model/CAlarmLinkDevice.h"
#include "model/CAlarmLinkEvent.h"
#include "model/CDataCenter.h"
#include "msg/AlarmMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "video/CEventLogWriter.h"

namespace {

// Null until GetInstance first runs, and null again after ReleaseInstance.
CAlarmHandle *s_instance = nullptr;

// Put into the log notification's alarmRecord field to mark the entry as an alarm.
enum { LOG_RECORD_ALARM = 1 };

void pushGuiNotify(Inner_Msg_t *msg)
{
    // Every message forwarded here is marked a notification, so callers set only its id and
    // fields.
    msg->kind = MSG_KIND_NOTIFY;
    CAppContext::GetInstance()->PushGuiMessage(msg);
}

} // namespace

CAlarmHandle *CAlarmHandle::GetInstance()
{
    if (!s_instance)
        s_instance = new CAlarmHandle;
    return s_instance;
}

CAlarmHandle *CAlarmHandle::PeekInstance()
{
    return s_instance;
}

void CAlarmHandle::ReleaseInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CAlarmHandle::CAlarmHandle(bool start)
{
    if (start)
        Start(QThread::InheritPriority);
}

CAlarmHandle::~CAlarmHandle()
{
    // With no time limit, the thread has ended before the queue and the other members go away.
    Stop(-1);
    ClearMessages();
}

void CAlarmHandle::Start(int priority)
{
    start(static_cast<QThread::Priority>(priority));
}

bool CAlarmHandle::Stop(int timeout)
{
    ClearMessages();
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Set under the queue mutex so the loop cannot test the predicate, miss the flag and then
        // sleep through the notify.
        m_bStop = true;
    }
    m_queueWake.notify_all();
    // A timeout of -1 becomes ULONG_MAX, which QThread::wait treats as no limit; the result is
    // false only when the limit runs out first.
    const bool ended = wait(timeout < 0 ? ULONG_MAX : static_cast<unsigned long>(timeout));
    // The loop's last steps reach this thread through a lock the race checker can see.
    {
        std::lock_guard<std::mutex> handOver(m_queueMutex);
    }
    return ended;
}

void CAlarmHandle::run()
{
    while (!m_bStop) {
        // 0 means a message was handled, so the queue drains without sleeping; -1 means it was
        // empty and the thread waits.
        if (ProcessOne() == 0)
            continue;
        // Only a queued alarm or the stop gives this thread work.
        std::unique_lock<std::mutex> lock(m_queueMutex);
        // The predicate is checked again under the lock, so a message pushed after the empty pop
        // is not slept through.
        m_queueWake.wait(lock, [this] { return m_bStop.load() || !m_msgList.empty(); });
    }
    std::lock_guard<std::mutex> handOver(m_queueMutex);
}

void CAlarmHandle::PushMessage(const Inner_Msg_t &msg)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_msgList.push_back(msg);
    }
    // A single consumer thread, so waking one waiter is enough.
    m_queueWake.notify_one();
}

int CAlarmHandle::PopMessage(Inner_Msg_t *out)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    // Messages come out in the order they were pushed; an empty queue gives -1 and leaves *out
    // untouched.
    if (m_msgList.empty())
        return -1;
    *out = m_msgList.front();
    m_msgList.pop_front();
    return 0;
}

void CAlarmHandle::ClearMessages()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_msgList.clear();
}

int CAlarmHandle::ProcessOne()
{
    Inner_Msg_t msg;
    if (PopMessage(&msg) != 0)
        return -1;
    // Messages with other ids are popped and dropped.
    if (msg.msgId == MSG_NTF_DEVICE_ALARM)
        HandleAlarmMessage(msg);
    return 0;
}

void CAlarmHandle::HandleAlarmMessage(const Inner_Msg_t &msg)
{
    HandleAlarm(int(AlarmNotify::device(msg)), int(AlarmNotify::channel(msg)), int(AlarmNotify::alarmType(msg)),
                int(AlarmNotify::start(msg)), int64_t(AlarmNotify::time(msg)));
}

CAlarmLinkEvent *CAlarmHandle::FindAlarmLinkEvent(int devId, int channel, int alarmType)
{
    // The device entry is keyed by the channel type derived from the alarm type, and the event
    // inside it by the alarm type itself.
    CAlarmLinkDevice *record = CDataCenter::GetInstance()->GetAlarmLinkConfig()->FindDevice(
        devId, channel, CAlarmTypes::LinkChannelType(alarmType));
    return record ? record->FindEvent(alarmType) : nullptr;
}

bool CAlarmHandle::IsArmed(const CAlarmLinkEvent &linkage, int64_t alarmTime)
{
    const time_t t = static_cast<time_t>(alarmTime);
    struct tm local = {};
    // A time that localtime_r cannot convert counts as unarmed.
    if (!localtime_r(&t, &local))
        return false;
    // Seconds since local midnight: 08:30:15 gives 8*3600 + 30*60 + 15 = 30615.
    const int64_t seconds = int64_t(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec;
    bool armed = false;
    // tm_wday 0 is Sunday. Both bounds are inclusive, so a period of 30000 to 31000 arms 30615. A
    // later non-matching period does not clear an earlier match.
    for (const DefencePeriod &period : linkage.Schedule[local.tm_wday]) {
        if (period.IsEmpty())
            break;
        if (period.BeginSeconds() <= seconds && seconds <= period.EndSeconds())
            armed = true;
    }
    return armed;
}

void CAlarmHandle::HandleAlarm(int devId, int channel, int alarmType, int start, int64_t alarmTime)
{
    // Alarms of unknown devices are dropped before any lock is taken.
    if (!CDeviceRef(devId))
        return;
    // AcceptAll logs every alarm start, even when no linkage fired.
    bool log = CAppContext::GetInstance()->m_bAcceptAll;
    std::unique_ptr<CAlarmLinkEvent> copy;
    CDataCenter *center = CDataCenter::GetInstance();
    // The lock covers only the lookup and clone, so later edits to the configuration cannot change
    // the copy being acted on.
    center->LockAlarmLinks();
    if (const CAlarmLinkEvent *linkage = FindAlarmLinkEvent(devId, channel, alarmType))
        copy.reset(linkage->Clone());
    center->UnlockAlarmLinks();

    if (copy && copy->Open != 0 && IsArmed(*copy, alarmTime)) {
        log = true;
        AlarmPopupRecord record;
        record.deviceId = devId;
        record.channel = channel;
        record.alarmType = alarmType;
        // The record owns the copy from here; the receiver of notification 4 takes it out.
        record.linkage = std::shared_ptr<CAlarmLinkEvent>(copy.release());
        Inner_Msg_t link;
        link.msgId = MSG_NTF_ALARM_LINK;
        // The notification carries the key returned by AddAlarmRecord, not the record itself.
        AlarmLinkNotify::recordKey(link) = CAppContext::GetInstance()->AddAlarmRecord(&record);
        AlarmLinkNotify::start(link) = start;
        pushGuiNotify(&link);
    }
    CEventLogWriter *writer = m_eventLog.load();
    // Only starts (start == 1) are logged; ends reach the GUI only through the linkage
    // notification.
    if (log && start == 1 && writer) {
        AlarmEventRecord record;
        record.deviceId = devId;
        record.channel = static_cast<uint8_t>(channel);
        record.eventType = static_cast<uint8_t>(alarmType);
        record.time = alarmTime;
        writer->WriteAlarm(record);
    } else if (log && start == 1) {
        Inner_Msg_t entry;
        entry.msgId = MSG_NTF_LOG_RECORD;
        LogRecordNotify::channel(entry) = channel;
        LogRecordNotify::logType(entry) = alarmType;
        LogRecordNotify::device(entry) = devId;
        // The time is narrowed to the message's intptr_t field.
        LogRecordNotify::time(entry) = static_cast<intptr_t>(alarmTime);
        LogRecordNotify::alarmRecord(entry) = LOG_RECORD_ALARM;
        pushGuiNotify(&entry);
    }
}
