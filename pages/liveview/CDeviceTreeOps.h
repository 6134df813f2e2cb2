#pragma once

// The live-view controller's operations that the device tree asks for. The default carries them
// to CRealPlayHandle (and StopAllSound to the play libraries); tests put a recorder in its place.
class CDeviceTreeOps
{
public:
    virtual ~CDeviceTreeOps() = default;

    // Window kind 1 (live); the follow-layout flag lets the stream follow the grid's layout.
    virtual void OpenChannel(int devId, int channel, int stream, int wndId, int followLayout);
    virtual void CloseChannelWindows(int devId, int channel);
    virtual void LoginDevice(int devId);
    virtual void LogoutDevice(int devId);
    virtual void StartTalk(int devId, int audioType);
    virtual void StopTalk(int devId);
    virtual void StopAllSound();
};
