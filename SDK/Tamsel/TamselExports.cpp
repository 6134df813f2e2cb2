// The plug-in exports: the supported ones forward to the one manager, the others answer at once.
#include "SDK/Tamsel/CTamselManager.h"
#include "SDK/common/AdapterInstance.h"
#include "SDK/common/UnsupportedExports.h"

namespace {

// After Quvo_UnInitSDK, the next call here creates a fresh manager.
CTamselManager *Manager()
{
    return AdapterInstance<CTamselManager>::Get();
}

} // namespace

QUVO_EXPORT QUVO_BOOL Quvo_InitSDK(int adapterId)
{
    return Manager()->InitSDK(adapterId);
}

QUVO_EXPORT void Quvo_UnInitSDK()
{
    AdapterInstance<CTamselManager>::Destroy();
}

QUVO_EXPORT int Quvo_LoginDevice(const char *address, int port, const char *user, const char *password,
                                 LoginResultBlock *info, int *, int)
{
    // The error pointer and the login mode are not used.
    return Manager()->LoginDevice(address, port, user, password, info);
}

QUVO_EXPORT void Quvo_Logout(int loginHandle)
{
    Manager()->Logout(loginHandle);
}

QUVO_EXPORT int Quvo_StartRealPlay(int loginHandle, int channel, int streamType, int, StreamDataCallback cb, void *user,
                                   int *error)
{
    return Manager()->StartRealPlay(loginHandle, channel, streamType, cb, user, error);
}

QUVO_EXPORT int Quvo_StopRealPlay(int streamHandle, int, int)
{
    return Manager()->StopRealPlay(streamHandle);
}

QUVO_EXPORT QUVO_BOOL Quvo_GetDevConfig(int, int, int, int, void *, int, int, unsigned char)
{
    // The manager is fetched only so that the instance exists, and the answer is always false.
    Manager();
    return false;
}

QUVO_EXPORT QUVO_BOOL Quvo_SendPtzCtrl(int, int, int, VG_PTZ_PARAM *, void *, int, unsigned char)
{
    // The same applies to PTZ, which always answers false.
    Manager();
    return false;
}

QUVO_EXPORT QUVO_BOOL Quvo_SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count, int waitMs)
{
    return Manager()->SearchDevice(out, count, waitMs);
}

QUVO_EXPORT void Quvo_SetMessageCallback(int type, void *callback, void *user)
{
    Manager()->SetMessageCallback(type, callback, user);
}

// The remaining exports are generated by these macros from Manager.
QUVO_UNSUPPORTED_DEVICE_EXPORTS(Manager)
QUVO_UNSUPPORTED_RECORD_EXPORTS(Manager)
