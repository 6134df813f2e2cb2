#pragma once
// The data center on an empty device store in a folder of the test's, with one device added.

#include <QString>
#include <QtGlobal>

#include "model/CDataCenter.h"
#include "model/DEVICE_INFO.h"
#include "model/XMLDeviceInfo.h"

// The device's id; 0 when the store could not be made.
inline int LoadOneDeviceStore(const QString &folder)
{
    if (XMLDeviceInfo::CreateDefaultFile(folder) != 0)
        return 0;
    CDataCenter *center = CDataCenter::GetInstance();
    center->SetOrgDir(folder);
    center->LoadAll();
    DEVICE_INFO d;
    d.Clear();
    qstrncpy(d.Adress, "127.0.0.1", sizeof d.Adress);
    d.Port = 9000;
    return center->AddDevice(&d, 1);
}
