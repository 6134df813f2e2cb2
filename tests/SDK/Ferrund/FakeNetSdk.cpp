/*
 * Stands in for the vendor netsdk. Every entry point answers at once, without a device. Most
 * return fixed values, while a few write their call into State().calls and answer with the values
 * in the shared NetSdkState. The realplay, playback and search callbacks either are kept in that
 * state for a test to call later or, for the search, are called during the call itself.
 */
#include "FakeNetSdk.h"

#include <algorithm>
#include <cstring>

namespace fake {
// There is one function-local static for the whole process, built on first use and shared by every
// entry point. Nothing here resets it between tests.
NetSdkState &State()
{
    static NetSdkState state;
    return state;
}
} // namespace fake

using fake::State;

namespace {
// Calls are appended in the order they are made. Tests compare these strings, so their wording
// (for example "setdata 7 on") must stay as it is.
void Call(const std::string &text)
{
    State().calls.push_back(text);
}
} // namespace

NETSDK_API int NS_Init(NsConnectionProc, void *)
{
    return 1;
}
NETSDK_API void NS_Cleanup()
{
    Call("cleanup");
}
// Login always answers 0 and writes nothing to the device info or error.
NETSDK_API int NS_Login(const char *, uint16_t, const char *, const char *, NsDeviceInfo *, int *)
{
    return 0;
}
NETSDK_API int NS_Logout(int)
{
    return 1;
}
NETSDK_API int NS_SetMessageProc(NsMessageProc, void *)
{
    return 1;
}
NETSDK_API int NS_StopListen(int)
{
    return 1;
}
NETSDK_API int NS_StartListen(int)
{
    return 1;
}
NETSDK_API int NS_Relogin(int)
{
    return 1;
}
NETSDK_API int NS_SetNetParams(const int32_t *)
{
    return 1;
}

NETSDK_API int NS_RealPlay(int, int, int, int)
{
    Call("realplay");
    return State().realPlayResult;
}

// A null proc is recorded and answered with 1 without touching the stored callback, so data and
// dataUser keep their last values. Only attaching a proc answers setDataResult.
NETSDK_API int NS_SetRealDataProc(int handle, NsDataProc proc, void *user)
{
    Call("setdata " + std::to_string(handle) + (proc ? " on" : " off"));
    if (!proc)
        return 1;
    State().data = proc;
    State().dataUser = user;
    return State().setDataResult;
}

NETSDK_API int NS_StopRealPlay(int handle)
{
    Call("stop " + std::to_string(handle));
    return 1;
}

NETSDK_API int NS_FindFile(int, int, int, const NsDateTime *, const NsDateTime *, int, NsFileEntry *entries, int size,
                           int *count, int, int)
{
    // room is the number of whole entries that fit in size bytes, and each one is zeroed and named
    // file0, file1 and so on. count comes from findClaims regardless of room, so a test can claim
    // more entries than were written.
    const int room = size / int(sizeof(NsFileEntry));
    for (int i = 0; i < room; ++i) {
        entries[i] = NsFileEntry{};
        snprintf(entries[i].fileName, sizeof entries[i].fileName, "file%d", i);
    }
    *count = State().findClaims;
    return State().findResult;
}

NETSDK_API int NS_StartSearch(NsSearchProc proc, void *user, int)
{
    for (int i = 0; i < State().searchAnswers; ++i) {
        NsSearchRecord r = {};
        snprintf(r.ip, sizeof r.ip, "127.0.%d.%d", i / 250, i % 250 + 1);
        r.port = 1000 + i;
        strcpy(r.deviceType, "IPC");
        proc(&r, user);
    }
    return 3;
}

NETSDK_API int NS_StopSearch(int)
{
    return 1;
}
NETSDK_API int NS_GetConfig(int, int command, int channel, void *, int, int *returned, int)
{
    Call("getconfig " + std::to_string(command) + " " + std::to_string(channel));
    *returned = State().configReturned;
    return State().configReturned > 0;
}
NETSDK_API int NS_SetConfig(int, int, int, const void *, int, int)
{
    return 0;
}
NETSDK_API int NS_QueryAbility(int, int, void *, int, int *, int)
{
    return 0;
}
NETSDK_API int NS_SetTalkFormat(int, int, const void *)
{
    return 0;
}
NETSDK_API int NS_StartTalk(int, NsTalkProc, void *)
{
    return 0;
}
NETSDK_API int NS_ReleaseTalk()
{
    return 1;
}
NETSDK_API int NS_PtzControl(int, int, int, int, int, int, unsigned char)
{
    return 0;
}
NETSDK_API int NS_IoControl(int, int, const void *, int)
{
    return 0;
}
NETSDK_API int NS_StopPlay(int handle)
{
    Call("stopplay " + std::to_string(handle));
    return 1;
}
NETSDK_API int NS_DownloadToFile(int, const NsFileEntry *, const char *, NsPosProc, void *)
{
    return 0;
}
// The last data argument is dropped, so playUser holds the user pointer given for the position
// callback.
NETSDK_API int NS_PlayByFile(int, const NsFileEntry *, int, NsPosProc pos, void *posUser, NsDataProc data, void *)
{
    State().playPos = pos;
    State().playData = data;
    State().playUser = posUser;
    return State().playResult;
}
NETSDK_API int NS_PlayByTime(int, int, const NsDateTime *, const NsDateTime *, int, NsPosProc, void *, NsDataProc,
                             void *)
{
    return 0;
}
