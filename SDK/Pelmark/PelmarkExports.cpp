// The plug-in exports: each forwards to the one adapter object.
#include "SDK/Pelmark/CPelmarkControl.h"
#include "SDK/Pelmark/CPelmarkSdk.h"

#include <mutex>

namespace {

// The single adapter object, created on first use by Sdk and cleared by Quvo_UnInitSDK. Any export
// called afterwards, including one that only looks up a vendor login, creates a fresh object.
std::mutex g_instanceMutex;
CPelmarkSdk *g_instance = nullptr;

CPelmarkSdk *Sdk()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance = new CPelmarkSdk;
    return g_instance;
}

} // namespace

QUVO_EXPORT QUVO_BOOL Quvo_InitSDK(int adapterId)
{
    return Sdk()->InitSDK(adapterId);
}

QUVO_EXPORT void Quvo_UnInitSDK()
{
    CPelmarkSdk *sdk = nullptr;
    {
        // Only the swap of the pointer is locked. GT_Cleanup and the delete run outside the lock,
        // and a concurrent Sdk call creates a new object instead of returning the one being
        // deleted.
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        sdk = g_instance;
        g_instance = nullptr;
    }
    GT_Cleanup();
    delete sdk;
}

QUVO_EXPORT int Quvo_LoginDevice(const char *address, int port, const char *user, const char *password,
                                 LoginResultBlock *info, int *error, int loginMode)
{
    // loginMode is not passed on.
    return Sdk()->LoginDevice(address, port, user, password, info, error);
}

QUVO_EXPORT void Quvo_Logout(int loginHandle)
{
    Sdk()->Logout(loginHandle);
}

QUVO_EXPORT int Quvo_StartRealPlay(int loginHandle, int channel, int streamType, int reserved, StreamDataCallback cb,
                                   void *user, int *error)
{
    return Sdk()->StartRealPlay(loginHandle, channel, streamType, reserved, cb, user, error);
}

QUVO_EXPORT int Quvo_StopRealPlay(int streamHandle, int loginHandle, int channel)
{
    // Only the stream handle is used, and loginHandle and channel are ignored.
    return Sdk()->StopRealPlay(streamHandle);
}

QUVO_EXPORT int Quvo_StartTalk(int loginHandle, VG_TALK_PARAM *param, TalkDataCallback cb, void *user)
{
    // param is not passed on, so talk uses no parameters from it.
    return Sdk()->StartTalk(loginHandle, cb, user);
}

QUVO_EXPORT QUVO_BOOL Quvo_StopTalk(int talkHandle, int reserved)
{
    return Sdk()->StopTalk(talkHandle);
}

QUVO_EXPORT int Quvo_SendTalkData(int talkHandle, const char *data, int length)
{
    return Sdk()->SendTalkData(talkHandle, data, length);
}

QUVO_EXPORT QUVO_BOOL Quvo_GetDevConfig(int loginHandle, int command, int channel, int value1, void *buffer, int waitMs,
                                        int value2, unsigned char flag)
{
    // The program's login handle goes through VendorLogin before reaching CPelmarkControl. value1,
    // waitMs, value2 and flag are not used.
    return CPelmarkControl::GetDevConfig(Sdk()->VendorLogin(loginHandle), command, channel, buffer);
}

QUVO_EXPORT QUVO_BOOL Quvo_SetDevConfig(int loginHandle, int command, int channel, void *buffer, int size,
                                        unsigned char flag)
{
    // size and flag are not passed on.
    return CPelmarkControl::SetDevConfig(Sdk()->VendorLogin(loginHandle), command, channel, buffer);
}

QUVO_EXPORT QUVO_BOOL Quvo_MakeKeyFrame(int loginHandle, int channel, int streamType)
{
    // This export answers false at once and does not touch the adapter object.
    return false;
}

QUVO_EXPORT QUVO_BOOL Quvo_SendPtzCtrl(int loginHandle, int channel, int command, VG_PTZ_PARAM *param, void *extra,
                                       int listFlag, unsigned char reserved)
{
    return CPelmarkControl::SendPtzCtrl(Sdk()->VendorLogin(loginHandle), channel, command, param, extra);
}

QUVO_EXPORT int Quvo_QueryRecrodFile(RecordQueryInfo *query, RecordQueryCallback cb, void *user)
{
    return Sdk()->QueryRecordFile(query, cb, user);
}

QUVO_EXPORT int Quvo_PlaybackByRecordFile(int loginHandle, int channel, VG_Record_File_Info *file,
                                          PlayPosCallback posCb, StreamDataCallback dataCb, void *user)
{
    // channel is not passed on, so only the file entry selects the recording.
    return Sdk()->PlaybackByRecordFile(loginHandle, file, posCb, dataCb, user);
}

QUVO_EXPORT int Quvo_DownLoadByRecordFile(int loginHandle, int channel, VG_Record_File_Info *file,
                                          const char *localPath, PlayPosCallback posCb, void *user)
{
    return Sdk()->DownLoadByRecordFile(loginHandle, file, localPath, posCb, user);
}

QUVO_EXPORT int Quvo_PlaybackByTime(int loginHandle, int channel, quvo_time_t start, quvo_time_t end,
                                    PlayPosCallback posCb, StreamDataCallback dataCb, void *user, intptr_t windowHandle,
                                    int reserved)
{
    // windowHandle and reserved are not passed on.
    return Sdk()->PlaybackByTime(loginHandle, channel, start, end, posCb, dataCb, user);
}

QUVO_EXPORT QUVO_BOOL Quvo_PlaybackControl(int playHandle, int direction, int level, int r1, int r2)
{
    return Sdk()->PlaybackControl(playHandle, direction, level);
}

QUVO_EXPORT QUVO_BOOL Quvo_PausePlayback(int playHandle, int r1, int r2, unsigned char pause)
{
    // Any non-zero pause byte means pause, and 0 means resume.
    return Sdk()->PausePlayback(playHandle, pause != 0);
}

QUVO_EXPORT QUVO_BOOL Quvo_StopPlayback(int playHandle, int r1, int r2)
{
    return Sdk()->StopPlayback(playHandle);
}

QUVO_EXPORT QUVO_BOOL Quvo_StopDownLoad(int downloadHandle, int r1, int r2)
{
    return Sdk()->StopDownLoad(downloadHandle);
}

QUVO_EXPORT QUVO_BOOL Quvo_SeekPlayBack(int playHandle, int time, int offset, int r1, int r2)
{
    return Sdk()->SeekPlayBack(playHandle, time, offset);
}

QUVO_EXPORT QUVO_BOOL Quvo_SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count, int waitMs)
{
    // waitMs is not passed on, so this adapter decides how long the search lasts.
    return Sdk()->SearchDevice(out, count);
}

QUVO_EXPORT void Quvo_SetMessageCallback(int type, void *callback, void *user)
{
    Sdk()->SetMessageCallback(type, callback, user);
}

QUVO_EXPORT void Quvo_SynDeviceTime(int loginHandle)
{
    CPelmarkControl::SynDeviceTime(Sdk()->VendorLogin(loginHandle));
}

QUVO_EXPORT QUVO_BOOL Quvo_IoControl(int loginHandle, int ioType, void *buffer, int length)
{
    return CPelmarkControl::IoControl(Sdk()->VendorLogin(loginHandle), ioType, buffer, length);
}

QUVO_EXPORT QUVO_BOOL QUVO_InitP2PServerAddress(const char *server, int port, const char *user, const char *password,
                                                int type)
{
    // P2P server setup is not supported and always answers false.
    return false;
}

// Firmware upgrade; the progress callback and its user value are not called by this family.
QUVO_EXPORT QUVO_BOOL QUVO_Upgrade(int loginHandle, const char *firmwareFile, int r, UpgradeProgressCallback cb,
                                   void *user)
{
    return CPelmarkControl::Upgrade(Sdk()->VendorLogin(loginHandle), firmwareFile);
}

QUVO_EXPORT int QUVO_CheckUpgradeFromServer(int loginHandle, char *versionText, int timeoutMs)
{
    // timeoutMs is not passed on.
    return CPelmarkControl::CheckUpgradeFromServer(Sdk()->VendorLogin(loginHandle), versionText);
}

QUVO_EXPORT int QUVO_StartUpgradeFromServer(int loginHandle, const char *version, UpgradeProgressCallback cb,
                                            void *user)
{
    // The progress callback and its user value are not passed on.
    return CPelmarkControl::StartUpgradeFromServer(Sdk()->VendorLogin(loginHandle), version);
}
