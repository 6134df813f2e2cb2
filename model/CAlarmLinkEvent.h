#pragma once

#include "model/AlarmLinkPolicy.h"
#include "model/DefencePeriod.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The linkage of one alarm type on one channel: what the alarm does (pop-up video, map,
// snapshot, sound, recording), during which periods of the week it is armed, and which
// channels it shows. Results: 0 success, -1 failure.
class CAlarmLinkEvent
{
public:
    explicit CAlarmLinkEvent(int alarmType);
    ~CAlarmLinkEvent();

    int GetType() const { return AlarmType; }

    // Empties all 42 periods, then arms every day 00:00:00 - 23:59:59.
    void ResetSchedule();
    DefencePeriod *Day(int day) { return Schedule[day]; }
    const DefencePeriod *Day(int day) const { return Schedule[day]; }

    int AddPolicy(AlarmLinkPolicy policy);
    // The first policy of (devId, channel), channel compared as a signed 16-bit number.
    int GetPolicy(int devId, int channel, AlarmLinkPolicy *out) const;
    bool HasPolicy(int devId, int channel) const;
    // Replaces that first policy with the whole given one, which may name another channel.
    int UpdatePolicy(int devId, int channel, AlarmLinkPolicy policy);
    int RemovePolicy(int devId, int channel);
    // One walk at a time; removing the policy under the cursor ends the walk.
    int GetFirstPolicy(AlarmLinkPolicy *out);
    int GetNextPolicy(AlarmLinkPolicy *out);
    bool IsPolicyListEmpty() const { return m_policies.empty(); }
    // All policies in order, for readers that must not move the cursor.
    const std::vector<AlarmLinkPolicy> &Policies() const { return m_policies; }
    // True when a policy of another channel uses the window, or the decoder and its channel.
    bool IsWindowUsed(int devId, int channel, int window) const;
    bool IsDecoderUsed(int devId, int channel, uint32_t decoder, int decoderChannel) const;
    void ClearPolicies();

    // Copies everything but the policy cursor; -1 for a null source.
    int CopyFrom(const CAlarmLinkEvent *source);
    // A deep copy owned by the caller.
    CAlarmLinkEvent *Clone() const;

    int16_t AlarmType;
    int16_t Open = 0;    // linkage on; the alarm handler acts only when it is not 0
    int16_t Emap = 0;    // locate the alarm on the electronic map
    int16_t Capture = 0; // take a snapshot
    int16_t Sound = 0;   // play the alarm sound
    DefencePeriod Schedule[DEFENCE_DAYS][DEFENCE_PERIODS_PER_DAY] = {}; // day 0 Sunday
    int16_t AlarmRecord = 0;                                            // record on alarm
    int16_t TimeBefore = 10;                                            // seconds; stored only
    int16_t TimeAfter = 60;                                             // seconds of recording after the alarm
    int32_t WndCount = 4;                                               // windows of the linked-video grid

private:
    std::vector<AlarmLinkPolicy>::const_iterator findPolicy(int devId, int channel) const;

    std::vector<AlarmLinkPolicy> m_policies; // in insertion order
    size_t m_policyCursor = 0;               // index into m_policies; its size at the end
};
