// The alarm-state part of the device login module.
#include "engine/CLoginDeviceMdl.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include "model/CDataCenter.h"
#include "msg/AlarmMsgFields.h"
#include "msg/LogicMsgIds.h"

namespace {

std::atomic<int> s_alarmTimeoutSeconds{10};
std::atomic<int> s_alarmPassMs{1000};
std::atomic<CLoginDeviceMdl::AlarmClock> s_alarmClock{nullptr};

uint32_t alarmNow()
{
    if (CLoginDeviceMdl::AlarmClock clock = s_alarmClock.load())
        return clock();
    return static_cast<uint32_t>(std::time(nullptr));
}

// Whether an alarm that started at `start` has reached its time-out at `now`. A clock set back
// leaves it running rather than ending it at once.
bool isDue(uint32_t now, uint32_t start, int timeoutSeconds)
{
    return int64_t(now) - int64_t(start) >= timeoutSeconds;
}

// Alarm types whose stale alarms the expiry pass ends, in the order it looks at them.
const int kExpiredTypes[] = {ALARM_TYPE_MOTION, ALARM_TYPE_VIDEO_LOSS, ALARM_TYPE_VIDEO_BLIND, ALARM_TYPE_INPUT};

} // namespace

void CLoginDeviceMdl::SetAlarmTiming(int timeoutSeconds, int passMs)
{
    s_alarmTimeoutSeconds = timeoutSeconds;
    s_alarmPassMs = std::max(1, passMs);
}

void CLoginDeviceMdl::SetAlarmClock(AlarmClock clock)
{
    s_alarmClock = clock;
}

void CLoginDeviceMdl::ResetAlarmState(int deviceId)
{
    DeviceAlarmState state;
    state.deviceId = deviceId;
    std::lock_guard<std::mutex> lock(m_alarmStateMutex);
    m_alarmStates[deviceId] = state;
}

void CLoginDeviceMdl::EraseAlarmState(int deviceId)
{
    std::lock_guard<std::mutex> lock(m_alarmStateMutex);
    m_alarmStates.erase(deviceId);
}

bool CLoginDeviceMdl::GetAlarmState(int deviceId, DeviceAlarmState *out)
{
    std::lock_guard<std::mutex> lock(m_alarmStateMutex);
    auto it = m_alarmStates.find(deviceId);
    if (it == m_alarmStates.end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

void CLoginDeviceMdl::OnDeviceMessage(int loginHandle, int messageType, const char *data, int length, int fac)
{
    // Handle 0 is what every logged-out device holds: it names no connection.
    if (loginHandle == 0)
        return;
    DEVICE_INFO *device = CDataCenter::GetInstance()->FindDeviceByLoginHandle(loginHandle, fac);
    if (!device)
        return;
    AlarmReport report;
    report.deviceId = device->ID;
    device->Release();
    report.loginHandle = loginHandle;
    report.messageType = messageType;
    // The report holds at most ALARM_STATE_MAX bytes, whatever length the adapter claims.
    report.length = data ? std::clamp(length, 0, int(ALARM_STATE_MAX)) : 0;
    if (report.length > 0)
        std::memcpy(report.data, data, static_cast<size_t>(report.length));
    {
        std::lock_guard<std::mutex> lock(m_alarmQueueMutex);
        m_alarmQueue.push_back(report);
    }
    m_alarmWake.notify_one();
}

int CLoginDeviceMdl::ProcessAlarmReport()
{
    AlarmReport report;
    {
        std::lock_guard<std::mutex> lock(m_alarmQueueMutex);
        if (m_alarmQueue.empty())
            return 1;
        report = m_alarmQueue.front();
        m_alarmQueue.pop_front();
    }
    ApplyAlarmReport(report);
    // The report may have started an alarm that the expiry pass must time out.
    {
        std::lock_guard<std::mutex> lock(m_expiryStopMutex);
        m_bAlarmsChanged = true;
    }
    m_expiryWake.notify_all();
    return 0;
}

void CLoginDeviceMdl::ApplyAlarmReport(const AlarmReport &report)
{
    std::lock_guard<std::mutex> lock(m_alarmStateMutex);
    auto it = m_alarmStates.find(report.deviceId);
    if (it == m_alarmStates.end())
        return;
    DeviceAlarmState &state = it->second;
    if (report.messageType == ALARM_TYPE_DISK_FULL) {
        // A full disk is the device's state, carried by byte 0 alone.
        CompareAlarmState(report, &state.diskFull, 1);
        return;
    }
    const int row = DeviceAlarmState::RowOf(report.messageType);
    if (row < 0)
        return;
    ChannelAlarmState *entries = state.channels[row];
    // The states hold 32 channels: further bytes of a longer report are left alone.
    const int count = std::min(report.length, int(DeviceAlarmState::CHANNELS));
    CompareAlarmState(report, entries, count);
    if (report.messageType == ALARM_TYPE_MOTION) {
        // A motion end is reported each time it is reached; the flag is not kept.
        for (int i = 0; i < DeviceAlarmState::CHANNELS; ++i)
            entries[i].endReported = 0;
    }
}

void CLoginDeviceMdl::CompareAlarmState(const AlarmReport &report, ChannelAlarmState *entries, int count)
{
    const uint32_t now = alarmNow();
    const bool motion = report.messageType == ALARM_TYPE_MOTION;
    for (int i = 0; i < count; ++i) {
        ChannelAlarmState &entry = entries[i];
        const uint8_t byte = static_cast<uint8_t>(report.data[i]);
        // On and off are what counts: another non-zero value is no new alarm.
        if ((byte != 0) == (entry.active != 0))
            continue;
        if (byte != 0) {
            entry.active = byte;
            entry.startTime = now;
            SendAlarmNotify(report.deviceId, report.messageType, i, now, 1);
            entry.endReported = 0;
            continue;
        }
        if (motion) {
            int timeout = 0;
            GetAlarmTimeout(report.deviceId, report.messageType, &timeout);
            if (!isDue(now, entry.startTime, timeout))
                continue; // a short motion alarm is ended by the expiry pass
        }
        entry.active = 0;
        if (!entry.endReported) {
            SendAlarmNotify(report.deviceId, report.messageType, i, now, 0);
            entry.endReported = 1;
        }
    }
}

bool CLoginDeviceMdl::ExpireAlarms()
{
    const uint32_t now = alarmNow();
    bool waiting = false;
    std::lock_guard<std::mutex> lock(m_alarmStateMutex);
    for (auto &item : m_alarmStates) {
        DeviceAlarmState &state = item.second;
        for (int i = 0; i < DeviceAlarmState::CHANNELS; ++i) {
            for (int type : kExpiredTypes) {
                ChannelAlarmState &entry = state.channels[DeviceAlarmState::RowOf(type)][i];
                int timeout = 0;
                GetAlarmTimeout(state.deviceId, type, &timeout);
                if (!entry.active || entry.endReported)
                    continue;
                if (!isDue(now, entry.startTime, timeout)) {
                    waiting = true;
                    continue;
                }
                SendAlarmNotify(state.deviceId, type, i, now, 0);
                if (type == ALARM_TYPE_MOTION) {
                    entry.active = 0;
                } else {
                    // The device still reports the alarm: it stays active, and its end is sent once.
                    entry.endReported = 1;
                }
            }
        }
    }
    return waiting;
}

void CLoginDeviceMdl::GetAlarmTimeout(int, int, int *seconds) const
{
    if (seconds)
        *seconds = s_alarmTimeoutSeconds;
}

void CLoginDeviceMdl::SendAlarmNotify(int deviceId, int alarmType, int channel, uint32_t time, int state)
{
    Inner_Msg_Envelope_t env;
    env.msg.msgId = MSG_NTF_DEVICE_ALARM;
    env.msg.kind = MSG_KIND_NOTIFY;
    AlarmNotify::channel(env.msg) = channel;
    AlarmNotify::alarmType(env.msg) = alarmType;
    AlarmNotify::start(env.msg) = state;
    AlarmNotify::device(env.msg) = deviceId;
    AlarmNotify::time(env.msg) = static_cast<intptr_t>(time);
    env.srcModule = MODULE_LOGIN_DEVICE;
    env.dstModule = MODULE_GUI;
    SendMessage(&env);
}

void CLoginDeviceMdl::AlarmThread()
{
    while (!m_bStopAlarm) {
        if (ProcessAlarmReport() == 0)
            continue;
        // Only a queued report or the stop can give this thread work.
        std::unique_lock<std::mutex> lock(m_alarmQueueMutex);
        m_alarmWake.wait(lock, [this] { return m_bStopAlarm.load() || !m_alarmQueue.empty(); });
    }
}

void CLoginDeviceMdl::ExpiryThread()
{
    std::unique_lock<std::mutex> lock(m_expiryStopMutex);
    while (!m_bStopExpiry) {
        // Cleared before the pass, so a report that comes during it is not slept through.
        m_bAlarmsChanged = false;
        lock.unlock();
        const bool waiting = ExpireAlarms();
        lock.lock();
        // With no alarm running there is nothing to time out until a report comes.
        if (!waiting)
            m_expiryWake.wait(lock, [this] { return m_bStopExpiry.load() || m_bAlarmsChanged; });
        m_expiryWake.wait_for(lock, std::chrono::milliseconds(s_alarmPassMs.load()),
                              [this] { return m_bStopExpiry.load(); });
    }
}

void CLoginDeviceMdl::AlarmThreadProc(intptr_t module)
{
    if (module)
        reinterpret_cast<CLoginDeviceMdl *>(module)->AlarmThread();
}

void CLoginDeviceMdl::ExpiryThreadProc(intptr_t module)
{
    if (module)
        reinterpret_cast<CLoginDeviceMdl *>(module)->ExpiryThread();
}

void CLoginDeviceMdl::StopAlarmThread()
{
    StopLoop(m_alarmQueueMutex, m_bStopAlarm, m_alarmWake, m_alarmThread);
}

void CLoginDeviceMdl::StopExpiryThread()
{
    StopLoop(m_expiryStopMutex, m_bStopExpiry, m_expiryWake, m_expiryThread);
}
