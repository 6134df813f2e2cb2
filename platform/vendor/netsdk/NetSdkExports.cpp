// The exports of netsdk: each forwards to the one state object.
#include "platform/devsim/client/DevsimFamilyProtocol.h"
#include "platform/vendor/netsdk/CNetSdk.h"

using devsim::DevsimFields;

namespace {
// Forwards each netsdk export to the one CNetSdk instance, adapting arguments on the way. The wait
// and reserved parameters are accepted but dropped. Null pointers that the state object would
// dereference make the export return 0 before reaching it. Key frames, IO control and PTZ have no
// method of their own: they go out as simulator family messages built from named fields. A few
// exports do no work and just report success.
CNetSdk &Sdk()
{
    return CNetSdk::Instance();
}
} // namespace

NETSDK_API int NS_Init(NsConnectionProc proc, void *user)
{
    return Sdk().Init(proc, user);
}
NETSDK_API void NS_Cleanup()
{
    Sdk().Cleanup();
}

NETSDK_API int NS_Login(const char *address, uint16_t port, const char *user, const char *password, NsDeviceInfo *info,
                        int *error)
{
    return Sdk().Login(address, port, user, password, info, error);
}

NETSDK_API int NS_Logout(int login)
{
    return Sdk().Logout(login);
}
NETSDK_API int NS_SetMessageProc(NsMessageProc proc, void *user)
{
    Sdk().SetMessageProc(proc, user);
    // SetMessageProc returns nothing, so this export always reports success.
    return 1;
}
NETSDK_API int NS_StopListen(int login)
{
    // Stopping and starting listening share one method, told apart only by the flag.
    return Sdk().SetListen(login, false);
}
NETSDK_API int NS_StartListen(int login)
{
    return Sdk().SetListen(login, true);
}
NETSDK_API int NS_StopRealPlay(int handle)
{
    // The flag tells StopMedia this handle came from a live play; the playback stop passes false.
    return Sdk().StopMedia(handle, true);
}
NETSDK_API int NS_SetRealDataProc(int handle, NsDataProc proc, void *user)
{
    return Sdk().SetRealData(handle, proc, user);
}

NETSDK_API int NS_FindFile(int login, int channel, int recordType, const NsDateTime *start, const NsDateTime *end, int,
                           NsFileEntry *entries, int size, int *count, int, int)
{
    // Both times are copied by value into FindFile, so a null pointer is refused here with 0.
    if (!start || !end)
        return 0;
    return Sdk().FindFile(login, channel, recordType, *start, *end, entries, size, count);
}

NETSDK_API int NS_PlayPause(int handle, unsigned char pause)
{
    // Any nonzero pause byte pauses; the value argument is unused for both operations.
    return Sdk().PlayControl(handle, pause ? "pause" : "resume", 0);
}
NETSDK_API int NS_PlaySeek(int handle, int bytePosition, int timePosition)
{
    return Sdk().Seek(handle, bytePosition, timePosition);
}
NETSDK_API int NS_StopPlay(int handle)
{
    return Sdk().StopMedia(handle, false);
}

NETSDK_API int NS_DownloadToFile(int login, const NsFileEntry *entry, const char *path, NsPosProc proc, void *user)
{
    // The entry is passed on by reference, so a null entry returns 0 here.
    return entry ? Sdk().DownloadToFile(login, *entry, path, proc, user) : 0;
}

NETSDK_API int NS_MakeKeyFrame(int login, int channel, int sub)
{
    // No output fields are wanted, so the answer's contents are dropped and only success counts.
    return Sdk().Family(login, devsim::MsgFamilyKeyFrame, DevsimFields().add("channel", channel).add("sub", sub),
                        nullptr);
}

NETSDK_API int NS_GetConfig(int login, int command, int channel, void *buffer, int size, int *returned, int)
{
    return Sdk().GetConfig(login, command, channel, buffer, size, returned);
}

// The channel argument is dropped: SetConfig takes none.
NETSDK_API int NS_SetConfig(int login, int command, int, const void *buffer, int size, int)
{
    return Sdk().SetConfig(login, command, buffer, size);
}

NETSDK_API int NS_IoControl(int login, int type, const void *buffer, int length)
{
    // Four bytes are read below, so a shorter buffer returns 0.
    if (!buffer || length < 4)
        return 0;
    const auto *b = static_cast<const uint8_t *>(buffer);
    // Reads two little-endian 16-bit halves and puts the first in the high half. For example,
    // bytes 01 00 02 00 give (1 << 16) | 2 = 65538.
    const int value = (b[0] | b[1] << 8) << 16 | (b[2] | b[3] << 8);
    return Sdk().Family(login, devsim::MsgFamilyIo, DevsimFields().add("type", type).add("value", value), nullptr);
}

NETSDK_API int NS_Relogin(int)
{
    // Relogin does nothing and always reports success.
    return 1;
}

NETSDK_API int NS_QueryAbility(int login, int query, void *buffer, int size, int *returned, int)
{
    return Sdk().QueryAbility(login, query, buffer, size, returned);
}

NETSDK_API int NS_RealPlay(int login, int channel, int, int kind)
{
    return Sdk().RealPlay(login, channel, kind);
}
NETSDK_API int NS_ReleaseTalk()
{
    // Talk release does nothing here; talks end through NS_StopTalk.
    return 1;
}

NETSDK_API int NS_PlayByFile(int login, const NsFileEntry *entry, int, NsPosProc pos, void *posUser, NsDataProc data,
                             void *dataUser)
{
    return entry ? Sdk().PlayByFile(login, *entry, pos, posUser, data, dataUser) : 0;
}

NETSDK_API int NS_PlayByTime(int login, int channel, const NsDateTime *start, const NsDateTime *end, int, NsPosProc pos,
                             void *posUser, NsDataProc data, void *dataUser)
{
    if (!start || !end)
        return 0;
    return Sdk().PlayByTime(login, channel, *start, *end, pos, posUser, data, dataUser);
}

NETSDK_API int NS_StartTalk(int login, NsTalkProc proc, void *user)
{
    return Sdk().StartTalk(login, proc, user);
}

NETSDK_API int NS_SendTalk(int talk, const char *data, int length)
{
    // A null data pointer returns 0 without reaching the talk.
    return data ? Sdk().SendTalk(talk, data, length) : 0;
}
NETSDK_API int NS_StopTalk(int talk)
{
    return Sdk().StopTalk(talk);
}

NETSDK_API int NS_PtzControl(int login, int channel, int command, int value1, int value2, int value3,
                             unsigned char stop)
{
    // Every PTZ argument, including the stop byte, goes into the family message as a named field.
    return Sdk().Family(login, devsim::MsgFamilyPtz,
                        DevsimFields()
                            .add("channel", channel)
                            .add("command", command)
                            .add("value1", value1)
                            .add("value2", value2)
                            .add("value3", value3)
                            .add("stop", stop),
                        nullptr);
}

NETSDK_API int NS_SetTalkFormat(int login, int what, const void *format)
{
    return Sdk().SetTalkFormat(login, what, format);
}
NETSDK_API int NS_SetNetParams(const int32_t *)
{
    // The network parameters are neither read nor stored; success is always reported.
    return 1;
}
NETSDK_API int NS_StartSearch(NsSearchProc proc, void *user, int)
{
    return Sdk().StartSearch(proc, user);
}
NETSDK_API int NS_StopSearch(int search)
{
    return Sdk().StopSearch(search);
}
