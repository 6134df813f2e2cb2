#pragma once

#include <cstdint>
#include <map>

class CAlarmLinkEvent;

// The alarm linkage of one channel: a video channel, an alarm input or the device itself,
// with one owned CAlarmLinkEvent per alarm type. Results: 0 success, -1 failure.
class CAlarmLinkDevice
{
public:
    enum ChannelType { VIDEO_CHANNEL = 0, ALARM_INPUT = 1, WHOLE_DEVICE = 2 };

    CAlarmLinkDevice(int devId, int channel, int channelType);
    ~CAlarmLinkDevice();
    CAlarmLinkDevice(const CAlarmLinkDevice &) = delete;
    CAlarmLinkDevice &operator=(const CAlarmLinkDevice &) = delete;

    uint32_t GetDevID() const { return DevID; }
    int GetChannel() const { return Channel; }
    int GetChannelType() const { return ChannelType; }
    void SetKey(int devId, int channel, int channelType);

    CAlarmLinkEvent *FindEvent(int alarmType) const;
    // A new event with the defaults, replacing (and deleting) one of the same type.
    CAlarmLinkEvent *AddEvent(int alarmType);
    bool HasEvent(int alarmType) const;
    int RemoveEvent(int alarmType);
    void ClearEvents();
    // Events in type order.
    const std::map<int16_t, CAlarmLinkEvent *> &Events() const { return m_events; }

    // Takes the source's DevID, Channel and a deep copy of its events; keeps its own ChannelType.
    int CopyFrom(const CAlarmLinkDevice *source);
    CAlarmLinkDevice *Clone() const;

private:
    uint32_t DevID;
    int16_t Channel;
    int16_t ChannelType;
    std::map<int16_t, CAlarmLinkEvent *> m_events;
};
