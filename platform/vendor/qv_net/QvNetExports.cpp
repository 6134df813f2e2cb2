// The exports of qv_net: each forwards to the one state object.
#include "platform/vendor/qv_net/CQvNet.h"

QV_NET_API int QV_NET_Init()
{
    return CQvNet::Instance().Init();
}

QV_NET_API int QV_NET_DeInit()
{
    return CQvNet::Instance().DeInit();
}

// The login parameter block and the device-out pointer are not passed on; the state object gets
// the credentials, address, port, timeout, disconnect entry and user pointer.
QV_NET_API int QV_NET_Login(int *loginId, const char *userName, const char *password, const char *address,
                            uint16_t port, QvLoginParam, int timeoutMs, QvDisconnectProc proc, void *, void *user)
{
    return CQvNet::Instance().Login(loginId, userName, password, address, port, timeoutMs, proc, user);
}

QV_NET_API int QV_NET_Logout(int loginId)
{
    return CQvNet::Instance().Logout(loginId);
}

// The reserved argument after the selector is dropped.
QV_NET_API int QV_NET_StartStream(int *handle, int loginId, int channel, int contentMask, int selector, int,
                                  QvStreamDataProc data, QvStreamEventProc event, void *user)
{
    return CQvNet::Instance().StartStream(handle, loginId, channel, contentMask, selector, data, event, user);
}

QV_NET_API int QV_NET_StopStream(int handle)
{
    return CQvNet::Instance().StopStream(handle);
}

QV_NET_API int QV_NET_GetServerConfig(int loginId, int query, void *buffer, int *length)
{
    return CQvNet::Instance().GetConfig(loginId, query, buffer, length);
}

QV_NET_API int QV_NET_SetServerConfig(int loginId, int command, const void *buffer, int length)
{
    return CQvNet::Instance().SetConfig(loginId, command, buffer, length);
}

QV_NET_API int QV_NET_StartTalk(int loginId, QvTalkProc proc, void *user)
{
    return CQvNet::Instance().StartTalk(loginId, proc, user);
}

QV_NET_API int QV_NET_StopTalk(int loginId)
{
    return CQvNet::Instance().StopTalk(loginId);
}

// A null buffer is refused here with QV_ERR_PARAM before the state object is asked; the two
// trailing arguments are dropped.
QV_NET_API int QV_NET_SendTalkData(int loginId, const char *data, int length, int, int)
{
    return data ? CQvNet::Instance().SendTalkData(loginId, data, length) : QV_ERR_PARAM;
}

// The range arrives by value and is handed on by reference, so the state object reads the caller's
// copy only for the length of the call.
QV_NET_API int QV_NET_SearchAVFileList(int loginId, QvTimeRange range, QvFileList *list)
{
    return CQvNet::Instance().SearchFiles(loginId, range, list);
}

QV_NET_API int QV_NET_FreeAVFileList(int loginId, QvNameList *names)
{
    return CQvNet::Instance().FreeFiles(loginId, names);
}

QV_NET_API int QV_NET_PlayBackByTime(int *handle, int loginId, QvTimeRange range)
{
    return CQvNet::Instance().PlayByTime(handle, loginId, range);
}

// The export takes the user pointer before the entry; the member takes them the other way round,
// so the order is swapped here.
QV_NET_API int QV_NET_SetPlayBackDataCallBack(int handle, void *user, QvPlayDataProc proc)
{
    return CQvNet::Instance().SetPlayData(handle, proc, user);
}

QV_NET_API int QV_NET_StopPlayBack(int handle)
{
    return CQvNet::Instance().StopPlay(handle);
}

// As with the playback entry, the user pointer and entry are swapped for the member's order.
QV_NET_API int QV_NET_SetFileDataCallBackVMS(int loginId, void *user, QvFileDataProc proc)
{
    return CQvNet::Instance().SetFileData(loginId, proc, user);
}

// The block is copied in by value. Per the SDK's declaration the result is nonzero when the
// download started, unlike the 0-for-success results of the other calls.
QV_NET_API int QV_NET_VodDownloadClipVMS(int loginId, QvDownloadBlock block)
{
    return CQvNet::Instance().Download(loginId, block);
}

QV_NET_API int QV_NET_StopDownLoadVideoFile(int loginId)
{
    return CQvNet::Instance().StopDownload(loginId);
}
