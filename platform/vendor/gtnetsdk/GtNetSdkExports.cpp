// The exported calls of gtnetsdk.
#include "platform/vendor/gtnetsdk/CGtNetSdk.h"

namespace {
// Every export in this file forwards to the object that CGtNetSdk::Instance returns, so the
// handles they hand out and take back all belong to that one object.
CGtNetSdk &Sdk()
{
    return CGtNetSdk::Instance();
}
} // namespace

GTNET_API int GT_Init()
{
    return Sdk().Init();
}
GTNET_API void GT_Cleanup()
{
    Sdk().Cleanup();
}
// Reads the error through a static member instead of Sdk(), so the last error can be read without
// going through the instance.
GTNET_API int GT_GetLastError()
{
    return CGtNetSdk::LastError();
}
GTNET_API void GT_SetMessageEntry(GtMessageEntry entry, void *user)
{
    Sdk().SetMessageEntry(entry, user);
}

GTNET_API int GT_Login(const char *address, uint16_t port, const char *user, const char *password, GtDeviceInfo *info,
                       int *error)
{
    return Sdk().Login(address, port, user, password, info, error);
}
GTNET_API int GT_StartAlarmWatch(int loginHandle)
{
    return Sdk().SetAlarmWatch(loginHandle, true);
}
GTNET_API int GT_StopAlarmWatch(int loginHandle)
{
    return Sdk().SetAlarmWatch(loginHandle, false);
}
GTNET_API int GT_Logout(int loginHandle)
{
    return Sdk().Logout(loginHandle);
}

// reserved is not forwarded; only loginHandle, channel and subStream reach OpenStream.
GTNET_API int GT_OpenStream(int loginHandle, int channel, int reserved, int subStream)
{
    return Sdk().OpenStream(loginHandle, channel, subStream);
}
// reserved is dropped; the data entry and its user pointer are bound to the stream handle alone.
GTNET_API int GT_SetDataEntry(int streamHandle, GtDataEntry entry, void *user, int reserved)
{
    return Sdk().SetDataEntry(streamHandle, entry, user);
}
GTNET_API int GT_CloseStream(int streamHandle)
{
    return Sdk().CloseStream(streamHandle);
}

// reserved and flag are not passed on; the talk is opened with entry and user only.
GTNET_API int GT_OpenTalk(int loginHandle, GtTalkEntry entry, void *user, int reserved, unsigned char flag)
{
    return Sdk().OpenTalk(loginHandle, entry, user);
}
GTNET_API int GT_CloseTalk(int talkHandle)
{
    return Sdk().CloseTalk(talkHandle);
}
GTNET_API int GT_SendTalk(int talkHandle, const char *frame, int length)
{
    return Sdk().SendTalk(talkHandle, frame, length);
}

// bindAddress is not passed on; SearchDevice receives only the caller's buffer and its size.
GTNET_API int GT_SearchDevice(void *buffer, int size, const char *bindAddress)
{
    return Sdk().SearchDevice(buffer, size);
}

// reserved, reserved2 and waitMs are dropped, so the search depends only on channel, recordType
// and the two times.
GTNET_API int GT_FindFile(int loginHandle, int channel, int recordType, int reserved, const GtTime *start,
                          const GtTime *end, int reserved2, int waitMs)
{
    return Sdk().FindFile(loginHandle, channel, recordType, start, end);
}
GTNET_API int GT_FindNextFile(int findHandle, GtFileInfo *out)
{
    return Sdk().FindNextFile(findHandle, out);
}
GTNET_API int GT_Close(int handle)
{
    return Sdk().Close(handle);
}

// reserved is dropped; fileRecord goes through as an untyped pointer for PlayByFile to read.
GTNET_API int GT_PlayByFile(int loginHandle, const void *fileRecord, int reserved)
{
    return Sdk().PlayByFile(loginHandle, fileRecord);
}
GTNET_API int GT_DownloadByFile(int loginHandle, const void *fileRecord, const char *localPath)
{
    return Sdk().DownloadByFile(loginHandle, fileRecord, localPath);
}
// reserved is dropped; the time range and channel alone choose what plays.
GTNET_API int GT_PlayByTime(int loginHandle, int channel, const GtTime *start, const GtTime *end, int reserved)
{
    return Sdk().PlayByTime(loginHandle, channel, start, end);
}
GTNET_API int GT_SetPlayEntry(int playHandle, GtDataEntry data, GtPosEntry pos, void *user)
{
    return Sdk().SetPlayEntry(playHandle, data, pos, user);
}
GTNET_API int GT_PlayStart(int handle)
{
    return Sdk().PlayStart(handle);
}
GTNET_API int GT_PlayStop(int playHandle)
{
    return Sdk().PlayStop(playHandle);
}
GTNET_API int GT_GetDownloadPos(int downloadHandle, int *total, int *position)
{
    return Sdk().GetDownloadPos(downloadHandle, total, position);
}
// Pause and resume share one PlayControl call. A nonzero pause sends "pause" and zero sends
// "resume". The value is 0 for every step except seek.
GTNET_API int GT_PlayPause(int playHandle, int pause)
{
    return Sdk().PlayControl(playHandle, pause ? "pause" : "resume", 0);
}
GTNET_API int GT_PlayFast(int playHandle)
{
    return Sdk().PlayControl(playHandle, "faster", 0);
}
GTNET_API int GT_PlaySlow(int playHandle)
{
    return Sdk().PlayControl(playHandle, "slower", 0);
}
// perMille goes through unchanged as the "seek" value. No range check happens here, so any limit
// is left to PlayControl.
GTNET_API int GT_PlaySeek(int playHandle, int perMille)
{
    return Sdk().PlayControl(playHandle, "seek", perMille);
}
