/*
 * Owns one CAlarmLinkEvent per alarm type in a map keyed by the type cut to int16_t, deleting
 * events on replace, remove, clear and destruction.
 */
#include "model/CAlarmLinkDevice.h"

#include "model/CAlarmLinkEvent.h"

CAlarmLinkDevice::CAlarmLinkDevice(int devId, int channel, int channelType)
{
    SetKey(devId, channel, channelType);
}

CAlarmLinkDevice::~CAlarmLinkDevice()
{
    ClearEvents();
}

void CAlarmLinkDevice::SetKey(int devId, int channel, int channelType)
{
    // Truncates as DeviceKey does, e.g. channel 65537 becomes 1; a record already stored in a
    // CAlarmLinkConfig keeps its old map key.
    DevID = static_cast<uint32_t>(devId);
    Channel = static_cast<int16_t>(channel);
    ChannelType = static_cast<int16_t>(channelType);
}

CAlarmLinkEvent *CAlarmLinkDevice::FindEvent(int alarmType) const
{
    // The type is cut to 16 bits like the map key, so 65536 finds type 0.
    auto it = m_events.find(static_cast<int16_t>(alarmType));
    return it == m_events.end() ? nullptr : it->second;
}

CAlarmLinkEvent *CAlarmLinkDevice::AddEvent(int alarmType)
{
    auto *event = new CAlarmLinkEvent(alarmType);
    // Keyed by the event's own AlarmType; a replaced event of that type is deleted first.
    CAlarmLinkEvent *&slot = m_events[event->AlarmType];
    delete slot;
    slot = event;
    return event;
}

bool CAlarmLinkDevice::HasEvent(int alarmType) const
{
    return FindEvent(alarmType) != nullptr;
}

int CAlarmLinkDevice::RemoveEvent(int alarmType)
{
    auto it = m_events.find(static_cast<int16_t>(alarmType));
    if (it == m_events.end())
        return -1;
    delete it->second;
    m_events.erase(it);
    return 0;
}

void CAlarmLinkDevice::ClearEvents()
{
    for (auto &entry : m_events)
        delete entry.second;
    m_events.clear();
}

int CAlarmLinkDevice::CopyFrom(const CAlarmLinkDevice *source)
{
    if (!source)
        return -1;
    if (source == this)
        return 0;
    ClearEvents();
    DevID = source->DevID;
    Channel = source->Channel;
    for (const auto &entry : source->m_events) {
        CAlarmLinkEvent *copy = entry.second->Clone();
        m_events[copy->AlarmType] = copy;
    }
    return 0;
}

CAlarmLinkDevice *CAlarmLinkDevice::Clone() const
{
    // The constructor supplies the ChannelType that CopyFrom leaves untouched.
    auto *copy = new CAlarmLinkDevice(static_cast<int>(DevID), Channel, ChannelType);
    copy->CopyFrom(this);
    return copy;
}
