#pragma once

#include "model/DEVICE_INFO.h"
#include "model/XMLDeviceInfo.h"

#include <QtGlobal>

// What changes of the device list make its file ("data.xml") grow by, counted before they are
// made the way the device store then charges them: an addition its line under the id it will get,
// the container's tags with the first device, the id counter's digits; a change of a stored
// device the difference of its line. The import, the LAN search's add, the manual add and a cloud
// sign-in judge with it.
class DeviceStoreGrowth
{
public:
    // Counted from the store as it stands now.
    explicit DeviceStoreGrowth(XMLDeviceInfo &store);

    // The device added next under a new id (its own id is not read); what it adds.
    qint64 Add(const DEVICE_INFO &device);
    // A stored device changed, its id kept; what it adds (negative when the line shrinks).
    qint64 Change(const DEVICE_INFO &before, const DEVICE_INFO &after);
    // The id drawn before the next additions' (a group made first); XMLDeviceInfo::NO_ID when
    // none is left.
    int DrawId();
    // Bytes this count does not judge itself (a group at most), taken in their turn.
    void Charge(qint64 bytes);

    // Whether the file takes every change counted, each in its turn.
    bool Fits() const { return m_peak <= m_terms.free; }
    // The most the changes counted add to the file on their way: what to set aside for them.
    qint64 Needed() const { return m_peak; }
    // What the file could take before the first change; negative when it is past its bound.
    qint64 Free() const { return m_terms.free; }

private:
    void Grow(qint64 bytes);

    XMLDeviceInfo::AdditionTerms m_terms;
    size_t m_ahead = 0;   // the first of the ids ahead not passed yet
    qint64 m_counter = 0; // what the counter's element has grown by so far
    qint64 m_growth = 0;  // what the changes counted add together
    qint64 m_peak = 0;
};
