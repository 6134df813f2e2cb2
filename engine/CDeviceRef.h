#pragma once

#include "model/CDataCenter.h"

// A counted device reference from the data center, released when the holder goes out of scope.
class CDeviceRef
{
public:
    explicit CDeviceRef(int deviceId)
    {
        if (CDataCenter *center = CDataCenter::GetInstance())
            m_device = center->FindDevice(deviceId);
    }
    ~CDeviceRef()
    {
        if (m_device)
            m_device->Release();
    }
    CDeviceRef(const CDeviceRef &) = delete;
    CDeviceRef &operator=(const CDeviceRef &) = delete;

    DEVICE_INFO *operator->() const { return m_device; }
    DEVICE_INFO *get() const { return m_device; }
    explicit operator bool() const { return m_device != nullptr; }

private:
    DEVICE_INFO *m_device = nullptr;
};
