// The plug-in exports: each finds the one manager and, for device operations, the device by
// the handle named; an unknown handle answers 0 or false and calls nothing.
#include "SDK/Dorvane/CDorvaneManager.h"
#include "SDK/common/AdapterInstance.h"

namespace {

// Every export reaches the one manager through AdapterInstance.
CDorvaneManager *Manager()
{
    return AdapterInstance<CDorvaneManager>::Get();
}

// The shared pointer keeps the device alive until the export returns, even if another thread logs
// it out in the meantime.
std::shared_ptr<CDorvaneDevice> Device(int loginHandle)
{
    return Manager()->Find(loginHandle);
}

} // namespace

QUVO_EXPORT QUVO_BOOL Quvo_InitSDK(int adapterId)
{
    return Manager()->InitSDK(adapterId);
}

QUVO_EXPORT void Quvo_UnInitSDK()
{
    AdapterInstance<CDorvaneManager>::Destroy();
}

QUVO_EXPORT int Quvo_LoginDevice(const char *address, int port, const char *user, const char *password,
                                 LoginResultBlock *info, int *, int)
{
    // The two trailing arguments are ignored.
    return Manager()->LoginDevice(address, port, user, password, info);
}

QUVO_EXPORT void Quvo_Logout(int loginHandle)
{
    Manager()->Logout(loginHandle);
}

QUVO_EXPORT int Quvo_StartRealPlay(int loginHandle, int channel, int streamType, int, StreamDataCallback cb, void *user,
                                   int *error)
{
    auto device = Device(loginHandle);
    // An unknown login answers 0, like a failed start.
    return device ? device->StartRealPlay(channel, streamType, cb, user, error) : 0;
}

QUVO_EXPORT int Quvo_StopRealPlay(int streamHandle, int loginHandle, int)
{
    auto device = Device(loginHandle);
    if (!device)
        return 0;
    // Answers 1 once the device is found, whether or not the stream handle was one of its streams.
    device->StopRealPlay(streamHandle);
    return 1;
}

QUVO_EXPORT int Quvo_StartTalk(int loginHandle, VG_TALK_PARAM *, TalkDataCallback cb, void *user)
{
    auto device = Device(loginHandle);
    return device ? device->StartTalk(cb, user) : 0;
}

QUVO_EXPORT QUVO_BOOL Quvo_StopTalk(int talkHandle, int)
{
    // The talk handle is looked up among the login handles.
    auto device = Device(talkHandle);
    return device ? device->StopTalk() : false;
}

QUVO_EXPORT int Quvo_SendTalkData(int talkHandle, const char *data, int length)
{
    auto device = Device(talkHandle);
    // An unknown handle sends nothing and answers 0.
    return device ? device->SendTalkData(data, length) : 0;
}

QUVO_EXPORT QUVO_BOOL Quvo_GetDevConfig(int, int, int, int, void *, int, int, unsigned char)
{
    // No configuration can be read: always false.
    return false;
}

QUVO_EXPORT QUVO_BOOL Quvo_SetDevConfig(int loginHandle, int command, int, void *buffer, int, unsigned char)
{
    // Only the network configuration is accepted; any other command fails before the device is
    // looked up.
    if (command != CFG_NET_CONFIGURE)
        return false;
    auto device = Device(loginHandle);
    // The buffer is taken as a VG_NET_CONFIGURE as it stands.
    return device ? device->SetNetConfig(static_cast<const VG_NET_CONFIGURE *>(buffer)) : false;
}

QUVO_EXPORT QUVO_BOOL Quvo_MakeKeyFrame(int loginHandle, int channel, int streamType)
{
    auto device = Device(loginHandle);
    return device ? device->MakeKeyFrame(channel, streamType) : false;
}

QUVO_EXPORT QUVO_BOOL Quvo_SendPtzCtrl(int loginHandle, int channel, int command, VG_PTZ_PARAM *param, void *,
                                       int value, unsigned char)
{
    auto device = Device(loginHandle);
    return device ? device->SendPtz(channel, command, param, value) : false;
}

QUVO_EXPORT int Quvo_QueryRecrodFile(RecordQueryInfo *query, RecordQueryCallback cb, void *user)
{
    // A null query or an unknown login answers -1 here, not the 0 of the other exports.
    if (!query)
        return -1;
    auto device = Device(query->nLoginHandle);
    return device ? device->QueryRecords(query, cb, user) : -1;
}

QUVO_EXPORT int Quvo_PlaybackByRecordFile(int loginHandle, int, VG_Record_File_Info *file, PlayPosCallback posCb,
                                          StreamDataCallback dataCb, void *user)
{
    auto device = Device(loginHandle);
    // The channel argument is not used; the file entry names its own channel.
    return device ? device->PlaybackByRecordFile(file, posCb, dataCb, user) : 0;
}

QUVO_EXPORT int Quvo_DownLoadByRecordFile(int loginHandle, int, VG_Record_File_Info *file, const char *localPath,
                                          PlayPosCallback posCb, void *user)
{
    auto device = Device(loginHandle);
    return device ? device->Download(file, localPath, posCb, user) : 0;
}

QUVO_EXPORT int Quvo_PlaybackByTime(int loginHandle, int channel, quvo_time_t start, quvo_time_t end,
                                    PlayPosCallback posCb, StreamDataCallback dataCb, void *user, intptr_t, int)
{
    auto device = Device(loginHandle);
    // The last two arguments are ignored.
    return device ? device->PlaybackByTime(channel, start, end, posCb, dataCb, user) : 0;
}

// The vendor has no speed, pause or seek control of a playback.
QUVO_EXPORT QUVO_BOOL Quvo_PlaybackControl(int, int, int, int, int)
{
    // Always false, whatever the arguments.
    return false;
}

QUVO_EXPORT QUVO_BOOL Quvo_PausePlayback(int, int, int, unsigned char)
{
    return false;
}

QUVO_EXPORT QUVO_BOOL Quvo_SeekPlayBack(int, int, int, int, int)
{
    return false;
}

QUVO_EXPORT QUVO_BOOL Quvo_StopPlayback(int playHandle, int, int)
{
    // A playback handle names no login, so each device is asked whether it owns it.
    auto device = Manager()->FindByPlayback(playHandle);
    if (!device)
        return false;
    device->StopPlayback(playHandle);
    return true;
}

QUVO_EXPORT QUVO_BOOL Quvo_StopDownLoad(int downloadHandle, int, int)
{
    // A download handle is the login handle of its device.
    auto device = Device(downloadHandle);
    if (!device)
        return false;
    device->StopDownload();
    return true;
}

QUVO_EXPORT QUVO_BOOL Quvo_SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count, int)
{
    // Blocks the caller for the whole listening time of the search.
    return Manager()->SearchDevice(out, count);
}

QUVO_EXPORT void Quvo_SetMessageCallback(int type, void *callback, void *user)
{
    Manager()->SetMessageCallback(type, callback, user);
}

QUVO_EXPORT void Quvo_SynDeviceTime(int loginHandle)
{
    // An unknown login does nothing.
    if (auto device = Device(loginHandle))
        device->SynDeviceTime();
}

QUVO_EXPORT QUVO_BOOL Quvo_IoControl(int, int, void *, int)
{
    // No I/O control is supported.
    return false;
}

QUVO_EXPORT QUVO_BOOL QUVO_InitP2PServerAddress(const char *, int, const char *, const char *, int)
{
    // No P2P server is supported.
    return false;
}
