#pragma once

#include "model/CDataCenter.h"

#include <cstring>

// A copy of the device record as the data center holds it now; cleared when there is none.
inline DEVICE_INFO StoredDevice(int id)
{
    DEVICE_INFO copy;
    copy.Clear();
    if (DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(id)) {
        copy.Assign(*d);
        d->Release();
    }
    return copy;
}

// A device of that id and address added to the data center and written to its list: the other
// stores may name it, since a start drops what names a device the list does not hold.
inline bool ListDevice(int id, const char *address)
{
    DEVICE_INFO device;
    device.Clear();
    device.ID = id;
    std::strncpy(device.Adress, address, sizeof device.Adress - 1);
    CDataCenter *center = CDataCenter::GetInstance();
    return center->AddDevice(&device, 0) == id && center->SaveDevicesNow() == 0;
}
