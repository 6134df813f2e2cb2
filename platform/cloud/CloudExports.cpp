// The cloud-account plug-in's exports: the account functions and the device functions for the
// devices of the accounts; what a cloud device cannot do answers at once.
#include "SDK/common/AdapterInstance.h"
#include "SDK/common/UnsupportedExports.h"
#include "platform/cloud/CCloudPlugin.h"

namespace {

// Each export reaches the plug-in through this single accessor, so all of them share the one
// CCloudPlugin that Quvo_UnInitSDK destroys.
CCloudPlugin *Plugin()
{
    return AdapterInstance<CCloudPlugin>::Get();
}

// All of the account exports below go through the plug-in's CCloudService.
CCloudService &Service()
{
    return Plugin()->Service();
}

} // namespace

QUVO_EXPORT QUVO_BOOL Quvo_InitSDK(int)
{
    // Only reaches the plug-in. The argument is ignored, and the call answers true whatever
    // happens.
    Plugin();
    return true;
}

QUVO_EXPORT void Quvo_UnInitSDK()
{
    // Destroys the shared plug-in through the same AdapterInstance that Plugin() reads.
    AdapterInstance<CCloudPlugin>::Destroy();
}

// The port is the cloud's own (34567 for every cloud device): the service says where the device is.
QUVO_EXPORT int Quvo_LoginDevice(const char *address, int, const char *user, const char *password,
                                 LoginResultBlock *info, int *error, int)
{
    // The port and the trailing int are dropped. The plug-in's device set fills info and error.
    return Plugin()->Devices().Login(address, user, password, info, error);
}

QUVO_EXPORT void Quvo_Logout(int loginHandle)
{
    Plugin()->Devices().Logout(loginHandle);
}

QUVO_EXPORT int Quvo_StartRealPlay(int loginHandle, int channel, int streamType, int, StreamDataCallback cb, void *user,
                                   int *error)
{
    return Plugin()->Devices().StartRealPlay(loginHandle, channel, streamType, cb, user, error);
}

QUVO_EXPORT int Quvo_StopRealPlay(int streamHandle, int, int)
{
    // Both trailing arguments are ignored.
    return Plugin()->Devices().StopRealPlay(streamHandle);
}

QUVO_EXPORT void Quvo_SetMessageCallback(int type, void *callback, void *user)
{
    Plugin()->Devices().SetMessageCallback(type, callback, user);
}

QUVO_EXPORT QUVO_BOOL Quvo_SendPtzCtrl(int, int, int, VG_PTZ_PARAM *, void *, int, unsigned char)
    QUVO_TOUCH_AND_ANSWER(Plugin, false)

    // Cloud devices are found through their accounts, not on the local network.
    QUVO_EXPORT QUVO_BOOL Quvo_SearchDevice(VG_SEARCH_DEVICE_INFO *, int *count, int)
{
    // Reaches the plug-in as Quvo_InitSDK does. A null count is tolerated; otherwise it reads as
    // an empty result.
    Plugin();
    if (count)
        *count = 0;
    return false;
}

// Configuration is handed to the same macro as PTZ, with false.
QUVO_EXPORT QUVO_BOOL Quvo_GetDevConfig(int, int, int, int, void *, int, int, unsigned char)
    QUVO_TOUCH_AND_ANSWER(Plugin, false)

        QUVO_UNSUPPORTED_DEVICE_EXPORTS(Plugin) QUVO_UNSUPPORTED_RECORD_EXPORTS(Plugin)

    // ---- Cloud accounts ----

    QUVO_EXPORT QUVO_BOOL QUVO_LoginUser(const char *user, const char *password, int *out)
{
    // out receives 0 when signed in, else the service's code; the bool comes from the service.
    return Service().LoginUser(user, password, out);
}

QUVO_EXPORT int QUVO_GetDeviceList(void *entries, int startIndex, int max)
{
    // The export takes an untyped pointer, so the caller must pass an array of VennDeviceEntry.
    return Service().GetDeviceList(static_cast<VennDeviceEntry *>(entries), startIndex, max);
}

QUVO_EXPORT int QUVO_Registered(const char *account)
{
    return Service().Registered(account);
}

QUVO_EXPORT int QUVO_UserRegCheck(const char *account, const char *password, const char *code)
{
    return Service().UserRegCheck(account, password, code);
}

QUVO_EXPORT int QUVO_ForgetPwd(const char *account)
{
    return Service().ForgetPwd(account);
}

QUVO_EXPORT int QUVO_ForgetPwdCheck(const char *account, const char *password, const char *code)
{
    return Service().ForgetPwdCheck(account, password, code);
}

QUVO_EXPORT int QUVO_AddDevice(const char *cloudId, const char *name)
{
    return Service().AddDevice(cloudId, name);
}

QUVO_EXPORT int QUVO_DecDevice(const char *cloudId)
{
    return Service().DecDevice(cloudId);
}

QUVO_EXPORT int QUVO_DeviceEdit(const char *cloudId, const char *name)
{
    return Service().DeviceEdit(cloudId, name);
}

QUVO_EXPORT int QUVO_DeviceShare(const char *cloudId, const char *target, const char *remark, int mode)
{
    return Service().DeviceShare(cloudId, target, remark, mode);
}

QUVO_EXPORT int QUVO_HS_GerDevState(void *entries, int count)
{
    // The name stays as exported. entries must be an array of CloudStateEntry holding count items.
    return Service().GetDevState(static_cast<CloudStateEntry *>(entries), count);
}

QUVO_EXPORT QUVO_BOOL QUVO_LoginZQUser(const char *user, const char *password)
{
    return Service().LoginZQUser(user, password);
}

QUVO_EXPORT QUVO_BOOL QUVO_GetZQDevList(const char *folder, int page, int pageSize, void *entries, int *count)
{
    // entries must be an array of ZQListEntry; count is passed through to the service unchanged.
    return Service().GetZQDevList(folder, page, pageSize, static_cast<ZQListEntry *>(entries), count);
}

QUVO_EXPORT QUVO_BOOL QUVO_Importend()
{
    return Service().Importend();
}

QUVO_EXPORT QUVO_BOOL QUVO_LoginOlvarUser(const char *user, const char *password, int *out)
{
    return Service().LoginOlvarUser(user, password, out);
}

QUVO_EXPORT int QUVO_GetOlvarDeviceList(void *entries)
{
    // Up to OLVAR_LIST_SIZE entries are written, so the caller's array must hold that many
    // OlvarDeviceEntry.
    return Service().GetOlvarDeviceList(static_cast<OlvarDeviceEntry *>(entries));
}
