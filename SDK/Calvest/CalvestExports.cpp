// The plug-in exports: the supported ones forward to the one adapter object, the others answer at once.
#include "SDK/Calvest/SDKCalvestConnect.h"
#include "SDK/common/AdapterInstance.h"
#include "SDK/common/UnsupportedExports.h"

#include <QDebug>

namespace {

SDKCalvestConnect *Connect()
{
    // Every export reaches the one adapter object through AdapterInstance's Get.
    return AdapterInstance<SDKCalvestConnect>::Get();
}

} // namespace

QUVO_EXPORT QUVO_BOOL Quvo_InitSDK(int adapterId)
{
    return Connect()->InitNetSDK(adapterId);
}

QUVO_EXPORT void Quvo_UnInitSDK()
{
    qDebug("SDKCalvestConnect::UnInitNetSDK()");
    // The object's destructor calls UnInitNetSDK, which ends the SDK and the alarm centre and
    // stops discovery.
    AdapterInstance<SDKCalvestConnect>::Destroy();
    qDebug("SDKCalvestConnect::UnInitNetSDK()--end");
}

QUVO_EXPORT int Quvo_LoginDevice(const char *address, int port, const char *user, const char *password,
                                 LoginResultBlock *info, int *, int)
{
    // The error pointer and the last argument are ignored; only address-and-port logins exist
    // here.
    return Connect()->LoginDevice(address, port, user, password, info);
}

QUVO_EXPORT void Quvo_Logout(int loginHandle)
{
    Connect()->Logout(loginHandle);
}

QUVO_EXPORT int Quvo_StartRealPlay(int loginHandle, int channel, int streamType, int, StreamDataCallback cb, void *user,
                                   int *)
{
    // The returned value is the vendor's video handle, which StopRealPlay takes back.
    return Connect()->StartRealPlay(loginHandle, channel, streamType, cb, user);
}

QUVO_EXPORT int Quvo_StopRealPlay(int streamHandle, int, int)
{
    // Here the first argument is the stream handle; the login and channel are ignored.
    return Connect()->StopRealPlay(streamHandle);
}

QUVO_EXPORT QUVO_BOOL Quvo_SendPtzCtrl(int loginHandle, int, int command, VG_PTZ_PARAM *param, void *, int,
                                       unsigned char)
{
    return Connect()->SendPtzCtrl(loginHandle, command, param);
}

QUVO_EXPORT QUVO_BOOL Quvo_SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count, int waitMs)
{
    // waitMs is how long the search listens, and negative values count as 0.
    return Connect()->SearchDevice(out, count, waitMs);
}

QUVO_EXPORT void Quvo_SetMessageCallback(int type, void *callback, void *user)
{
    Connect()->SetMessageCallback(type, callback, user);
}

QUVO_EXPORT QUVO_BOOL Quvo_GetDevConfig(int, int, int, int, void *, int, int, unsigned char)
{
    // Config reads are not supported; the call only keeps the instance created.
    Connect();
    return false;
}

QUVO_UNSUPPORTED_DEVICE_EXPORTS(Connect)
QUVO_UNSUPPORTED_RECORD_EXPORTS(Connect)
