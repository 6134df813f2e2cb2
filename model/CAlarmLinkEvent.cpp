/*
 * Keeps one alarm type's linkage: the weekly arming schedule, the action flags and an ordered list
 * of policies keyed by device id and channel. Lookups, updates and removals all go through
 * findPolicy, which returns the first policy matching the pair. A duplicate added by AddPolicy
 * therefore stays shadowed until the earlier one is removed. A single index cursor serves
 * GetFirstPolicy and GetNextPolicy. RemovePolicy shifts that cursor so a walk in progress keeps
 * its place, and ClearPolicies and CopyFrom reset it. Clone builds a new event and fills it
 * through CopyFrom.
 */
#include "model/CAlarmLinkEvent.h"

#include <algorithm>

namespace {

bool isPolicyOf(const AlarmLinkPolicy &p, int devId, int channel)
{
    // devId is converted to uint32_t before the compare, so -1 matches a stored DevID of
    // 0xFFFFFFFF.
    return p.DevID == static_cast<uint32_t>(devId) && p.Channel == channel;
}

} // namespace

CAlarmLinkEvent::CAlarmLinkEvent(int alarmType) : AlarmType(static_cast<int16_t>(alarmType))
{
}

CAlarmLinkEvent::~CAlarmLinkEvent() = default;

void CAlarmLinkEvent::ResetSchedule()
{
    // Every period is reset before any is armed, so only the first period of each day ends up with
    // an end time; its start comes from the default-constructed DefencePeriod.
    for (auto &day : Schedule) {
        for (DefencePeriod &period : day)
            period = DefencePeriod();
        day[0].EndHour = 23;
        day[0].EndMin = 59;
        day[0].EndSec = 59;
    }
}

int CAlarmLinkEvent::AddPolicy(AlarmLinkPolicy policy)
{
    // Appends without looking for an existing (devId, channel) pair, so it cannot fail. A
    // duplicate is only reached once the earlier policy is removed.
    m_policies.push_back(policy);
    return 0;
}

std::vector<AlarmLinkPolicy>::const_iterator CAlarmLinkEvent::findPolicy(int devId, int channel) const
{
    return std::find_if(m_policies.begin(), m_policies.end(),
                        [&](const AlarmLinkPolicy &p) { return isPolicyOf(p, devId, channel); });
}

int CAlarmLinkEvent::GetPolicy(int devId, int channel, AlarmLinkPolicy *out) const
{
    auto it = findPolicy(devId, channel);
    if (it == m_policies.end())
        return -1;
    if (out)
        *out = *it;
    return 0;
}

bool CAlarmLinkEvent::HasPolicy(int devId, int channel) const
{
    return findPolicy(devId, channel) != m_policies.end();
}

int CAlarmLinkEvent::UpdatePolicy(int devId, int channel, AlarmLinkPolicy policy)
{
    auto it = findPolicy(devId, channel);
    if (it == m_policies.end())
        return -1;
    // findPolicy returns a const_iterator, which cannot be written through, so its offset is used
    // as an index instead.
    m_policies[static_cast<size_t>(it - m_policies.begin())] = policy;
    return 0;
}

int CAlarmLinkEvent::RemovePolicy(int devId, int channel)
{
    auto it = findPolicy(devId, channel);
    if (it == m_policies.end())
        return -1;
    // The index is taken before erase, because erase invalidates the iterator.
    const size_t index = static_cast<size_t>(it - m_policies.begin());
    // Example: with the cursor on index 3, removing index 1 moves the cursor to 2, the same
    // policy, so the next step still returns the one after it.
    m_policies.erase(m_policies.begin() + static_cast<std::ptrdiff_t>(index));
    // The cursor keeps its policy; the one it stood on is gone, so its walk has ended.
    if (index == m_policyCursor)
        m_policyCursor = m_policies.size();
    else if (index < m_policyCursor)
        --m_policyCursor;
    return 0;
}

int CAlarmLinkEvent::GetFirstPolicy(AlarmLinkPolicy *out)
{
    // The cursor is reset even when the list is empty; a following GetNextPolicy then sees 0 >= 0
    // and returns -1.
    m_policyCursor = 0;
    if (m_policies.empty())
        return -1;
    if (out)
        *out = m_policies.front();
    return 0;
}

int CAlarmLinkEvent::GetNextPolicy(AlarmLinkPolicy *out)
{
    // A finished walk, or a cursor set to the size by RemovePolicy or CopyFrom, stays at the end
    // instead of counting further.
    if (m_policyCursor >= m_policies.size())
        return -1;
    // The cursor is advanced first, so it always marks the policy last returned. Example with 3
    // policies: First gives index 0, Next gives 1 and then 2, and the third Next moves the cursor
    // to 3 and returns -1.
    if (++m_policyCursor >= m_policies.size())
        return -1;
    if (out)
        *out = m_policies[m_policyCursor];
    return 0;
}

bool CAlarmLinkEvent::IsWindowUsed(int devId, int channel, int window) const
{
    // Policies of the same (devId, channel) are skipped, so a channel's own policy never counts as
    // using its window.
    return std::any_of(m_policies.begin(), m_policies.end(),
                       [&](const AlarmLinkPolicy &p) { return !isPolicyOf(p, devId, channel) && p.window == window; });
}

bool CAlarmLinkEvent::IsDecoderUsed(int devId, int channel, uint32_t decoder, int decoderChannel) const
{
    return std::any_of(m_policies.begin(), m_policies.end(), [&](const AlarmLinkPolicy &p) {
        // The decoder and the decoder channel must both match; the same decoder on another of its
        // channels is free.
        return !isPolicyOf(p, devId, channel) && p.Decoder == decoder && p.DecoderChanner == decoderChannel;
    });
}

void CAlarmLinkEvent::ClearPolicies()
{
    m_policies.clear();
    m_policyCursor = 0;
}

int CAlarmLinkEvent::CopyFrom(const CAlarmLinkEvent *source)
{
    if (!source)
        return -1;
    // Copying onto itself returns early and leaves the cursor where it was.
    if (source == this)
        return 0;
    AlarmType = source->AlarmType;
    m_policies = source->m_policies;
    // The cursor is put at the end, so a walk on this object has to start again with
    // GetFirstPolicy.
    m_policyCursor = m_policies.size();
    Emap = source->Emap;
    Capture = source->Capture;
    Sound = source->Sound;
    AlarmRecord = source->AlarmRecord;
    TimeBefore = source->TimeBefore;
    TimeAfter = source->TimeAfter;
    WndCount = source->WndCount;
    Open = source->Open;
    // Plain assignment cannot copy a two-dimensional array, so the periods are copied as one flat
    // run of DEFENCE_DAYS times DEFENCE_PERIODS_PER_DAY elements.
    std::copy(&source->Schedule[0][0], &source->Schedule[0][0] + DEFENCE_DAYS * DEFENCE_PERIODS_PER_DAY,
              &Schedule[0][0]);
    return 0;
}

CAlarmLinkEvent *CAlarmLinkEvent::Clone() const
{
    // Constructed with the same type; CopyFrom then fills every field, the schedule included, and
    // leaves the cursor at the end of the list.
    auto *copy = new CAlarmLinkEvent(AlarmType);
    copy->CopyFrom(this);
    return copy;
}
