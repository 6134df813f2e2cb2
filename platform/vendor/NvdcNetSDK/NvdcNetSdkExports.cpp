// The exports of NvdcNetSDK: each forwards to the SDK's or the centre's state.
#include "platform/vendor/NvdcNetSDK/CNvdcCms.h"
#include "platform/vendor/NvdcNetSDK/CNvdcNet.h"

namespace {

// Looks the centre up by handle and runs f on it, returning f's result; a handle with no centre
// gives NVDC_ERR_HANDLE and f is not called.
template <typename F>
int WithCenter(int cmsHandle, F f)
{
    auto centre = CNvdcCms::Instance().Center(cmsHandle);
    return centre ? f(*centre) : NVDC_ERR_HANDLE;
}

// The same as WithCenter for discovery handles: f runs only on a found discovery, and otherwise
// the result is NVDC_ERR_HANDLE.
template <typename F>
int WithDiscovery(int discoveryHandle, F f)
{
    auto discovery = CNvdcCms::Instance().Discovery(discoveryHandle);
    return discovery ? f(*discovery) : NVDC_ERR_HANDLE;
}

} // namespace

// Every SDK_ export forwards directly to the CNvdcNet singleton and returns its result unchanged.
NVDC_API int SDK_Init()
{
    return CNvdcNet::Instance().Init();
}

NVDC_API int SDK_UnInit()
{
    return CNvdcNet::Instance().UnInit();
}

NVDC_API int SDK_Login(int *loginHandle, const NvdcLoginBlock *block, int waitMs)
{
    return CNvdcNet::Instance().Login(loginHandle, block, waitMs);
}

NVDC_API int SDK_Logout(int loginHandle)
{
    return CNvdcNet::Instance().Logout(loginHandle);
}

// The mode argument is unnamed and dropped. Channel and stream type go on unchanged, so any
// numbering from 1 is left to OpenVideo.
NVDC_API int SDK_VideoController_Open(int loginHandle, int channel, int streamType, int, int *videoHandle)
{
    return CNvdcNet::Instance().OpenVideo(loginHandle, channel, streamType, videoHandle);
}

NVDC_API int SDK_VideoController_SetAVDataCallback(int videoHandle, NvdcLiveDataProc proc, void *user)
{
    return CNvdcNet::Instance().SetLiveData(videoHandle, proc, user);
}

NVDC_API int SDK_VideoController_StartVideo(int videoHandle)
{
    return CNvdcNet::Instance().StartVideo(videoHandle);
}

NVDC_API int SDK_VideoController_StopVideo(int videoHandle)
{
    return CNvdcNet::Instance().StopVideo(videoHandle);
}

NVDC_API int SDK_VideoController_Close(int videoHandle)
{
    return CNvdcNet::Instance().CloseVideo(videoHandle);
}

NVDC_API int SDK_VideoController_Ctrl(int videoHandle, int control)
{
    return CNvdcNet::Instance().VideoCtrl(videoHandle, control);
}

NVDC_API int SDK_PTZController_OpenPTZ(int loginHandle, int channel, int *ptzHandle)
{
    return CNvdcNet::Instance().OpenPtz(loginHandle, channel, ptzHandle);
}

NVDC_API int SDK_PTZController_Ctrl(int ptzHandle, int command, int value, const void *block)
{
    return CNvdcNet::Instance().PtzCtrl(ptzHandle, command, value, block);
}

NVDC_API int SDK_PTZController_ClosePTZ(int ptzHandle)
{
    return CNvdcNet::Instance().ClosePtz(ptzHandle);
}

// CMS_Init and CMS_UnInit go to the CNvdcCms singleton; the other CMS_ calls reach a centre or a
// discovery through its handle.
NVDC_API int CMS_Init(int *cmsHandle)
{
    return CNvdcCms::Instance().Init(cmsHandle);
}

NVDC_API int CMS_UnInit(int cmsHandle)
{
    return CNvdcCms::Instance().UnInit(cmsHandle);
}

NVDC_API int CMS_AlarmCenter_SetAlarmCallback(int cmsHandle, NvdcAlarmProc proc, void *user)
{
    // Setting a callback cannot fail once the handle is found, so the result is NVDC_OK. The cast
    // makes the lambda return int, like the other branch of WithCenter's choice.
    return WithCenter(cmsHandle, [&](CNvdcAlarmCenter &c) {
        c.SetAlarmCallback(proc, user);
        return int(NVDC_OK);
    });
}

NVDC_API int CMS_AlarmCenter_SetMessageCallback(int cmsHandle, NvdcMessageProc proc, void *user)
{
    return WithCenter(cmsHandle, [&](CNvdcAlarmCenter &c) {
        c.SetMessageCallback(proc, user);
        return int(NVDC_OK);
    });
}

NVDC_API int CMS_AlarmCenter_Open(int cmsHandle)
{
    // The result of Open is passed back as the export's result.
    return WithCenter(cmsHandle, [](CNvdcAlarmCenter &c) { return c.Open(); });
}

NVDC_API int CMS_AlarmCenter_AddDeviceInfo(int cmsHandle, const NvdcLoginBlock *block)
{
    // The null check comes before the handle lookup. A null block therefore gives NVDC_ERR_PARAM
    // even for an unknown handle, and the lambda can dereference block without a check.
    if (!block)
        return NVDC_ERR_PARAM;
    return WithCenter(cmsHandle, [&](CNvdcAlarmCenter &c) { return c.AddDevice(*block); });
}

NVDC_API int CMS_AlarmCenter_RemoveDeviceInfo(int cmsHandle, const NvdcLoginBlock *block)
{
    if (!block)
        return NVDC_ERR_PARAM;
    return WithCenter(cmsHandle, [&](CNvdcAlarmCenter &c) { return c.RemoveDevice(*block); });
}

// The last two arguments are unnamed and ignored; group and params go to InitDiscovery without any
// check here.
NVDC_API int CMS_DeviceDiscovery_Init(int *discoveryHandle, const NvdcAddressBlock *group, const int *params, int, int)
{
    return CNvdcCms::Instance().InitDiscovery(discoveryHandle, group, params);
}

NVDC_API int CMS_DeviceDiscovery_SetDeviceCallback(int discoveryHandle, NvdcDiscoveryProc proc, void *user)
{
    return WithDiscovery(discoveryHandle, [&](CNvdcDiscovery &d) {
        d.SetCallback(proc, user);
        return int(NVDC_OK);
    });
}

NVDC_API int CMS_DeviceDiscovery_Start(int discoveryHandle)
{
    return WithDiscovery(discoveryHandle, [](CNvdcDiscovery &d) { return d.Start(); });
}

NVDC_API int CMS_DeviceDiscovery_Stop(int discoveryHandle)
{
    // The outcome of Stop is not reported: any found discovery gives NVDC_OK.
    return WithDiscovery(discoveryHandle, [](CNvdcDiscovery &d) {
        d.Stop();
        return int(NVDC_OK);
    });
}
