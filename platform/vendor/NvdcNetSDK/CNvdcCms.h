#pragma once

#include "platform/vendor/NvdcNetSDK/CNvdcAlarmCenter.h"
#include "platform/vendor/NvdcNetSDK/CNvdcDiscovery.h"

#include <map>
#include <memory>
#include <mutex>

// The CMS_ part of NvdcNetSDK: its alarm centres and discovery handles.
class CNvdcCms
{
public:
    static CNvdcCms &Instance();

    int Init(int *cmsHandle);
    int UnInit(int cmsHandle);
    // Null for an unknown handle.
    std::shared_ptr<CNvdcAlarmCenter> Center(int cmsHandle);
    int InitDiscovery(int *discoveryHandle, const NvdcAddressBlock *group, const int *params);
    std::shared_ptr<CNvdcDiscovery> Discovery(int discoveryHandle);

private:
    CNvdcCms() = default;

    std::mutex m_mutex;
    int m_nextHandle = 1;
    std::map<int, std::shared_ptr<CNvdcAlarmCenter>> m_centres;
    std::map<int, std::shared_ptr<CNvdcDiscovery>> m_discoveries;
};
