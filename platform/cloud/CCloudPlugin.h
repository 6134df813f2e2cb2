#pragma once
// The cloud-account plug-in's one state object: the account services and the devices reached
// through them.
#include "platform/cloud/CCloudDevices.h"
#include "platform/cloud/CCloudService.h"

class CCloudPlugin
{
public:
    CCloudService &Service() { return m_service; }
    CCloudDevices &Devices() { return m_devices; }

private:
    CCloudService m_service;
    CCloudDevices m_devices;
};
