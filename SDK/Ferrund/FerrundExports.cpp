// The plug-in exports: each forwards to the one manager.
#include "SDK/Ferrund/CFerrundManager.h"
#include "SDK/common/AdapterInstance.h"

namespace {

// The one shared manager instance, fetched afresh by each export.
CFerrundManager *Manager()
{
    return AdapterInstance<CFerrundManager>::Get();
}

} // namespace

QUVO_EXPORT QUVO_BOOL Quvo_InitSDK(int adapterId)
{
    return Manager()->InitSDK(adapterId);
}

// Destroys the shared instance rather than calling into it.
QUVO_EXPORT void Quvo_UnInitSDK()
{
    AdapterInstance<CFerrundManager>::Destroy();
}

// The last two arguments are ignored.
QUVO_EXPORT int Quvo_LoginDevice(const char *address, int port, const char *user, const char *password,
                                 LoginResultBlock *info, int *, int)
{
    return Manager()->LoginDevice(address, port, user, password, info);
}

QUVO_EXPORT void Quvo_Logout(int loginHandle)
{
    Manager()->Logout(loginHandle);
}

QUVO_EXPORT int Quvo_StartRealPlay(int loginHandle, int channel, int streamType, int fourth, StreamDataCallback cb,
                                   void *user, int *error)
{
    return Manager()->StartRealPlay(loginHandle, channel, streamType, fourth, cb, user, error);
}

// Only the stream handle is used.
QUVO_EXPORT int Quvo_StopRealPlay(int streamHandle, int, int)
{
    return Manager()->StopRealPlay(streamHandle);
}

QUVO_EXPORT int Quvo_StartTalk(int loginHandle, VG_TALK_PARAM *param, TalkDataCallback cb, void *user)
{
    return Manager()->StartTalk(loginHandle, param, cb, user);
}

// Stopping talk, sending talk data, key frames, pausing and seeking go straight to the vendor's
// NS_ calls, not through the manager.
QUVO_EXPORT QUVO_BOOL Quvo_StopTalk(int talkHandle, int)
{
    return NS_StopTalk(talkHandle) != 0;
}

QUVO_EXPORT int Quvo_SendTalkData(int talkHandle, const char *data, int length)
{
    return NS_SendTalk(talkHandle, data, length);
}

QUVO_EXPORT QUVO_BOOL Quvo_GetDevConfig(int loginHandle, int command, int channel, int, void *buffer, int, int,
                                        unsigned char)
{
    return Manager()->GetDevConfig(loginHandle, command, channel, buffer);
}

QUVO_EXPORT QUVO_BOOL Quvo_SetDevConfig(int loginHandle, int command, int, void *buffer, int mode, unsigned char)
{
    return Manager()->SetDevConfig(loginHandle, command, buffer, mode);
}

QUVO_EXPORT QUVO_BOOL Quvo_MakeKeyFrame(int loginHandle, int channel, int streamType)
{
    // Stream types 0 and 1 map to vendor stream 0 and every other type to 1; for example, 2 gives
    // 1.
    return NS_MakeKeyFrame(loginHandle, channel, streamType == 0 || streamType == 1 ? 0 : 1) != 0;
}

QUVO_EXPORT QUVO_BOOL Quvo_SendPtzCtrl(int loginHandle, int channel, int command, VG_PTZ_PARAM *param, void *, int,
                                       unsigned char)
{
    return Manager()->SendPtzCtrl(loginHandle, channel, command, param);
}

QUVO_EXPORT int Quvo_QueryRecrodFile(RecordQueryInfo *query, RecordQueryCallback cb, void *user)
{
    return Manager()->QueryRecordFile(query, cb, user);
}

QUVO_EXPORT int Quvo_PlaybackByRecordFile(int loginHandle, int, VG_Record_File_Info *file, PlayPosCallback posCb,
                                          StreamDataCallback dataCb, void *user)
{
    return Manager()->PlaybackByRecordFile(loginHandle, file, posCb, dataCb, user);
}

QUVO_EXPORT int Quvo_DownLoadByRecordFile(int loginHandle, int, VG_Record_File_Info *file, const char *localPath,
                                          PlayPosCallback posCb, void *user)
{
    return Manager()->DownLoadByRecordFile(loginHandle, file, localPath, posCb, user);
}

QUVO_EXPORT int Quvo_PlaybackByTime(int loginHandle, int channel, quvo_time_t start, quvo_time_t end,
                                    PlayPosCallback posCb, StreamDataCallback dataCb, void *user, intptr_t, int)
{
    return Manager()->PlaybackByTime(loginHandle, channel, start, end, posCb, dataCb, user);
}

// Accepts any control and reports success without doing anything.
QUVO_EXPORT QUVO_BOOL Quvo_PlaybackControl(int, int, int, int, int)
{
    return true;
}

QUVO_EXPORT QUVO_BOOL Quvo_PausePlayback(int playHandle, int, int, unsigned char pause)
{
    return NS_PlayPause(playHandle, pause) != 0;
}

QUVO_EXPORT QUVO_BOOL Quvo_StopPlayback(int playHandle, int, int)
{
    return Manager()->StopPlayback(playHandle);
}

QUVO_EXPORT QUVO_BOOL Quvo_StopDownLoad(int downloadHandle, int, int)
{
    // A download is stopped through the same manager call as a playback.
    return Manager()->StopPlayback(downloadHandle);
}

QUVO_EXPORT QUVO_BOOL Quvo_SeekPlayBack(int playHandle, int time, int offset, int, int)
{
    // The vendor call takes the offset before the time, the reverse of this export's order.
    return NS_PlaySeek(playHandle, offset, time) != 0;
}

QUVO_EXPORT QUVO_BOOL Quvo_SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count, int waitMs)
{
    return Manager()->SearchDevice(out, count, waitMs);
}

QUVO_EXPORT void Quvo_SetMessageCallback(int type, void *callback, void *user)
{
    Manager()->SetMessageCallback(type, callback, user);
}

// Does nothing.
QUVO_EXPORT void Quvo_SynDeviceTime(int)
{
}

QUVO_EXPORT QUVO_BOOL Quvo_IoControl(int loginHandle, int ioType, void *buffer, int length)
{
    return Manager()->IoControl(loginHandle, ioType, buffer, length);
}

QUVO_EXPORT QUVO_BOOL QUVO_InitP2PServerAddress(const char *, int, const char *, const char *, int)
{
    // Always reports failure.
    return false;
}
