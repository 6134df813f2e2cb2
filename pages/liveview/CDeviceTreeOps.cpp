/*
 * Each virtual in the default CDeviceTreeOps forwards its arguments unchanged to the
 * CRealPlayHandle singleton, fixing only the extra OpenChannel arguments. A subclass that
 * overrides one method therefore bypasses the controller for that call alone.
 */
#include "pages/liveview/CDeviceTreeOps.h"

#include "decode/CDecodeChannelMgr.h"
#include "video/CRealPlayHandle.h"

void CDeviceTreeOps::OpenChannel(int devId, int channel, int stream, int wndId, int followLayout)
{
    CRealPlayHandle::GetInstance()->OpenChannel(devId, channel, stream, wndId, CRealPlayHandle::KIND_LIVE, 1, 0, 0, 0,
                                                followLayout);
}

void CDeviceTreeOps::CloseChannelWindows(int devId, int channel)
{
    CRealPlayHandle::GetInstance()->CloseChannelWindows(devId, channel);
}

void CDeviceTreeOps::LoginDevice(int devId)
{
    CRealPlayHandle::GetInstance()->LoginDevice(devId);
}

void CDeviceTreeOps::LogoutDevice(int devId)
{
    CRealPlayHandle::GetInstance()->LogoutDevice(devId);
}

void CDeviceTreeOps::StartTalk(int devId, int audioType)
{
    CRealPlayHandle::GetInstance()->StartTalk(devId, audioType);
}

void CDeviceTreeOps::StopTalk(int devId)
{
    CRealPlayHandle::GetInstance()->StopTalk(devId);
}

// The global qualifier matters: unqualified, the name would resolve to this member and call
// itself.
void CDeviceTreeOps::StopAllSound()
{
    ::StopAllSound();
}
