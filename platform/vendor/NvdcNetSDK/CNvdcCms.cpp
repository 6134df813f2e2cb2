/*
 * Hands out the alarm centres and discovery handles of NvdcNetSDK from two maps under one lock,
 * numbering both from one counter so that no centre and discovery share a handle. Centres are made
 * with make_shared, which the shared_from_this in their AddDevice needs.
 */
#include "platform/vendor/NvdcNetSDK/CNvdcCms.h"

#include "platform/vendor/NvdcNetSDK/NvdcText.h"

#include <cstdlib>

CNvdcCms &CNvdcCms::Instance()
{
    static CNvdcCms instance;
    return instance;
}

int CNvdcCms::Init(int *cmsHandle)
{
    if (!cmsHandle)
        return NVDC_ERR_PARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    const int handle = m_nextHandle++;
    m_centres[handle] = std::make_shared<CNvdcAlarmCenter>(handle);
    *cmsHandle = handle;
    return NVDC_OK;
}

int CNvdcCms::UnInit(int cmsHandle)
{
    std::shared_ptr<CNvdcAlarmCenter> centre;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_centres.find(cmsHandle);
        if (it == m_centres.end())
            return NVDC_ERR_HANDLE;
        centre = it->second;
        m_centres.erase(it);
    }
    // The centre is closed after it leaves the map and outside the lock; a caller still holding it
    // from Center keeps a closed object, not a dangling one.
    centre->Close();
    return NVDC_OK;
}

std::shared_ptr<CNvdcAlarmCenter> CNvdcCms::Center(int cmsHandle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_centres.find(cmsHandle);
    return it == m_centres.end() ? nullptr : it->second;
}

int CNvdcCms::InitDiscovery(int *discoveryHandle, const NvdcAddressBlock *group, const int *params)
{
    if (!discoveryHandle || !group || !params || group->port == 0)
        return NVDC_ERR_PARAM;
    // Discovery answers on a multicast group (224.0.0.0 to 239.255.255.255).
    const int first = atoi(NvdcField(group->address, sizeof group->address).c_str());
    if (first < 224 || first > 239)
        return NVDC_ERR_PARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    const int handle = m_nextHandle++;
    m_discoveries[handle] = std::make_shared<CNvdcDiscovery>(handle);
    *discoveryHandle = handle;
    return NVDC_OK;
}

std::shared_ptr<CNvdcDiscovery> CNvdcCms::Discovery(int discoveryHandle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_discoveries.find(discoveryHandle);
    return it == m_discoveries.end() ? nullptr : it->second;
}
