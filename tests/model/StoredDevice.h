#pragma once

#include "model/CDataCenter.h"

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
