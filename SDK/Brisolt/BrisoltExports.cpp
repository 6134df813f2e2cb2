// The plug-in exports: the supported ones forward to the one manager, the others answer at once.
#include "SDK/Brisolt/CBrisoltManager.h"
#include "SDK/common/AdapterInstance.h"
#include "SDK/common/UnsupportedExports.h"

#include <QtGlobal>

namespace {

// Every export reaches the one manager through AdapterInstance's Get.
CBrisoltManager *Manager()
{
    return AdapterInstance<CBrisoltManager>::Get();
}

} // namespace

QUVO_EXPORT QUVO_BOOL Quvo_InitSDK(int adapterId)
{
    return Manager()->InitSDK(adapterId);
}

QUVO_EXPORT void Quvo_UnInitSDK()
{
    // The manager's destructor is what runs JC_Cleanup, when InitSDK ran, and it clears the
    // pointer the vendor callbacks use.
    AdapterInstance<CBrisoltManager>::Destroy();
}

// An error argument of the value 1 asks for the second mode: the address is the device's id.
QUVO_EXPORT int Quvo_LoginDevice(const char *address, int port, const char *user, const char *password,
                                 LoginResultBlock *info, int *error, int)
{
    // The error pointer is used as a flag: its value, not what it points to, is compared with 1.
    // Passing (int *)1 asks for an id login; any other pointer, null included, asks for an
    // address-and-port login.
    return Manager()->LoginDevice(address, port, user, password, info, reinterpret_cast<intptr_t>(error) == 1);
}

QUVO_EXPORT void Quvo_Logout(int loginHandle)
{
    Manager()->Logout(loginHandle);
}

QUVO_EXPORT int Quvo_StartRealPlay(int loginHandle, int channel, int, int, StreamDataCallback cb, void *user,
                                   int *error)
{
    // The stream type and the next argument are ignored. On a channel connection failure, error
    // receives QUVO_ERR_11200.
    return Manager()->StartRealPlay(loginHandle, channel, cb, user, error);
}

QUVO_EXPORT int Quvo_StopRealPlay(int, int loginHandle, int channel)
{
    // The first argument is ignored, and the stream is found by login and channel.
    return Manager()->StopRealPlay(loginHandle, channel);
}

QUVO_EXPORT QUVO_BOOL Quvo_GetDevConfig(int loginHandle, int command, int, int, void *, int, int, unsigned char)
{
    return Manager()->GetDevConfig(loginHandle, command);
}

QUVO_EXPORT QUVO_BOOL Quvo_SendPtzCtrl(int, int, int command, VG_PTZ_PARAM *, void *, int, unsigned char)
{
    // The manager is created as in the other exports; PTZ commands are only logged and then
    // refused.
    Manager();
    qDebug("PtzCmdCtrl-----------%d", command);
    return false;
}

QUVO_EXPORT QUVO_BOOL Quvo_SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count, int)
{
    return Manager()->SearchDevice(out, count);
}

QUVO_EXPORT void Quvo_SetMessageCallback(int type, void *callback, void *user)
{
    Manager()->SetMessageCallback(type, callback, user);
}

QUVO_UNSUPPORTED_DEVICE_EXPORTS(Manager)
QUVO_UNSUPPORTED_RECORD_EXPORTS(Manager)
