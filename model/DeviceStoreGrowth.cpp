#include "model/DeviceStoreGrowth.h"

#include <algorithm>
#include <climits>

namespace {
int digits(qint64 value)
{
    int count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}
} // namespace

DeviceStoreGrowth::DeviceStoreGrowth(XMLDeviceInfo &store) : m_terms(store.TermsOfAdditions())
{
}

int DeviceStoreGrowth::DrawId()
{
    const int id = m_terms.nextId;
    if (id == XMLDeviceInfo::NO_ID)
        return id;
    // As the store's counter moves: past the id drawn and every id in use after it.
    int next = id + 1;
    const std::vector<int> &ahead = m_terms.idsAhead;
    for (; m_ahead < ahead.size() && ahead[m_ahead] <= next; ++m_ahead)
        if (ahead[m_ahead] == next && next < INT_MAX)
            ++next;
    m_terms.nextId = next < INT_MAX ? next : int(XMLDeviceInfo::NO_ID);
    return id;
}

qint64 DeviceStoreGrowth::Add(const DEVICE_INFO &device)
{
    DEVICE_INFO added;
    added.Clear();
    added.Assign(device);
    // Without an id left the store refuses it for that: counted at the widest.
    added.ID = DrawId();
    qint64 bytes = XMLDeviceInfo::DeviceBytes(added) + m_terms.firstDeviceTags;
    m_terms.firstDeviceTags = 0;
    // The counter holds the id after the last one drawn.
    const qint64 counter = m_terms.oneDigitCounter + digits(qint64(added.ID != 0 ? added.ID : INT_MAX) + 1) - 1;
    bytes += counter - m_counter;
    m_counter = counter;
    Grow(bytes);
    return bytes;
}

qint64 DeviceStoreGrowth::Change(const DEVICE_INFO &before, const DEVICE_INFO &after)
{
    const qint64 bytes = XMLDeviceInfo::DeviceBytes(after) - XMLDeviceInfo::DeviceBytes(before);
    Grow(bytes);
    return bytes;
}

void DeviceStoreGrowth::Charge(qint64 bytes)
{
    Grow(bytes);
}

void DeviceStoreGrowth::Grow(qint64 bytes)
{
    m_growth += bytes;
    m_peak = std::max(m_peak, m_growth);
}
