#pragma once
// The data center's id of a device by its name; 0 when none has it.
#include "model/CDataCenter.h"
#include "model/DEVICE_INFO.h"

#include <QString>

inline int DeviceId(const QString &name)
{
    CDataCenter *center = CDataCenter::GetInstance();
    int id = 0;
    for (DEVICE_INFO *device = center->GetFirstDevice(); device; device = center->GetNextDevice()) {
        if (QString::fromUtf8(device->DevName) == name)
            id = device->ID;
        device->Release();
    }
    return id;
}
