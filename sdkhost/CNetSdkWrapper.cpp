/*
 * Forwards each device-SDK operation to the export of the same name in a loaded adapter library,
 * looking the symbol up through CLateBinding again on every call. Methods that return int pass the
 * raw result through Printed, which logs it, and methods that return bool report a nonzero result
 * as true. A missing export gives 0, false or no action, except in SetConfigOverNet, which reports
 * -1. Construction starts the SDK with the adapter id and then applies the process-wide P2P server
 * settings, so SetP2PServerSettings must run before a wrapper is built if those settings are to
 * reach it.
 */
#include "sdkhost/CNetSdkWrapper.h"

#include <QtGlobal>

namespace {
// Guards g_p2p, which every wrapper instance shares, so a store and a read from different threads
// never see a half-copied value.
QMutex g_p2pMutex;
// Holds default-constructed settings until SetP2PServerSettings stores a value. Each wrapper's
// constructor reads it once.
P2PServerSettings g_p2p;
}

// The same fac value is kept in m_fac and is also passed to InitSDK as the adapter id.
CNetSdkWrapper::CNetSdkWrapper(int fac, void *module) : m_binding(module), m_fac(fac)
{
    InitSDK(fac);
    m_bInit = true;
    // This is a copy taken under the lock. The constData() pointers passed on the next line point
    // into this local copy, so they stay valid for the whole call even if another thread replaces
    // g_p2p meanwhile.
    const P2PServerSettings p2p = GetP2PServerSettings();
    InitP2PServerAddress(p2p.serverIp.constData(), p2p.serverPort, p2p.loginName.constData(), p2p.loginPwd.constData(),
                         p2p.type);
}

// The settings are copied under the lock. Only wrappers constructed after this call pick them up,
// because each wrapper reads them only in its constructor.
void CNetSdkWrapper::SetP2PServerSettings(const P2PServerSettings &settings)
{
    QMutexLocker lock(&g_p2pMutex);
    g_p2p = settings;
}

// Returns a copy by value while the lock is held, so callers never hold a reference into the
// shared object.
P2PServerSettings CNetSdkWrapper::GetP2PServerSettings()
{
    QMutexLocker lock(&g_p2pMutex);
    return g_p2p;
}

// Logs the value with a dashed prefix and returns it unchanged, so it can wrap a call inline. For
// example, 5 prints --------5 and the method returns 5.
int CNetSdkWrapper::Printed(int result)
{
    qDebug("--------%d", result);
    return result;
}

// A nonzero value from the export counts as success. A missing export makes Call return 0, so the
// result is false.
bool CNetSdkWrapper::InitSDK(int adapterId)
{
    return m_binding.Call<PFN_Quvo_InitSDK>("Quvo_InitSDK", adapterId) != 0;
}

// If the library lacks this export, nothing is called and nothing is reported.
void CNetSdkWrapper::UnInitSDK()
{
    m_binding.Call<PFN_Quvo_UnInitSDK>("Quvo_UnInitSDK");
}

int CNetSdkWrapper::LoginDevice(const char *address, int port, const char *user, const char *password,
                                LoginResultBlock *info, int *error, int loginMode)
{
    // The handle is logged and returned as is. A missing export also yields 0, so a 0 result
    // covers both that case and a 0 from the library.
    return Printed(m_binding.Call<PFN_Quvo_LoginDevice>("Quvo_LoginDevice", address, port, user, password, info, error,
                                                        loginMode));
}

void CNetSdkWrapper::Logout(int loginHandle)
{
    // This is a void call, so a missing export is silent.
    m_binding.Call<PFN_Quvo_Logout>("Quvo_Logout", loginHandle);
}

int CNetSdkWrapper::StartRealPlay(int loginHandle, int channel, int streamType, int reserved, StreamDataCallback cb,
                                  void *user, int *error)
{
    // The wrapper stores neither cb nor user. Both go straight to the export together with the
    // error out-pointer.
    return Printed(m_binding.Call<PFN_Quvo_StartRealPlay>("Quvo_StartRealPlay", loginHandle, channel, streamType,
                                                          reserved, cb, user, error));
}

int CNetSdkWrapper::StopRealPlay(int streamHandle, int loginHandle, int channel)
{
    // Stopping takes the stream handle together with the login handle and channel used to start
    // the stream.
    return Printed(m_binding.Call<PFN_Quvo_StopRealPlay>("Quvo_StopRealPlay", streamHandle, loginHandle, channel));
}

int CNetSdkWrapper::StartTalk(int loginHandle, VG_TALK_PARAM *param, TalkDataCallback cb, void *user)
{
    // param, cb and user are passed through untouched. The returned handle is what StopTalk and
    // SendTalkData take.
    return Printed(m_binding.Call<PFN_Quvo_StartTalk>("Quvo_StartTalk", loginHandle, param, cb, user));
}

bool CNetSdkWrapper::StopTalk(int talkHandle, int reserved)
{
    // The result is converted to a bool, so any nonzero value means true.
    return m_binding.Call<PFN_Quvo_StopTalk>("Quvo_StopTalk", talkHandle, reserved) != 0;
}

int CNetSdkWrapper::SendTalkData(int talkHandle, const char *data, int length)
{
    // The integer returned by the library is logged and returned without interpretation.
    return Printed(m_binding.Call<PFN_Quvo_SendTalkData>("Quvo_SendTalkData", talkHandle, data, length));
}

bool CNetSdkWrapper::GetDevConfig(int loginHandle, int command, int channel, int value1, void *buffer, int waitMs,
                                  int value2, unsigned char flag)
{
    // The buffer is passed as void*, and the wrapper neither sizes nor reads it. The bool only
    // reflects whether the export returned nonzero.
    return m_binding.Call<PFN_Quvo_GetDevConfig>("Quvo_GetDevConfig", loginHandle, command, channel, value1, buffer,
                                                 waitMs, value2, flag)
        != 0;
}

bool CNetSdkWrapper::SetDevConfig(int loginHandle, int command, int channel, void *buffer, int size, unsigned char flag)
{
    // Like GetDevConfig, the buffer and its size go to the export unchecked.
    return m_binding.Call<PFN_Quvo_SetDevConfig>("Quvo_SetDevConfig", loginHandle, command, channel, buffer, size, flag)
        != 0;
}

bool CNetSdkWrapper::SendPtzCtrl(int loginHandle, int channel, int command, VG_PTZ_PARAM *param, void *extra,
                                 int listFlag, unsigned char reserved)
{
    // The pointer arguments param and extra are forwarded as given.
    return m_binding.Call<PFN_Quvo_SendPtzCtrl>("Quvo_SendPtzCtrl", loginHandle, channel, command, param, extra,
                                                listFlag, reserved)
        != 0;
}

// The method name copies the export string's spelling. The lookup is by exact name, so changing
// the string alone would make every call return 0.
int CNetSdkWrapper::QueryRecrodFile(RecordQueryInfo *query, RecordQueryCallback cb, void *user)
{
    return Printed(m_binding.Call<PFN_Quvo_QueryRecrodFile>("Quvo_QueryRecrodFile", query, cb, user));
}

int CNetSdkWrapper::PlaybackByRecordFile(int loginHandle, int channel, VG_Record_File_Info *file, PlayPosCallback posCb,
                                         StreamDataCallback dataCb, void *user)
{
    // Both callbacks and user go to the export in one call. The logged return value is the
    // playback handle used by the controls below.
    return Printed(m_binding.Call<PFN_Quvo_PlaybackByRecordFile>("Quvo_PlaybackByRecordFile", loginHandle, channel,
                                                                 file, posCb, dataCb, user));
}

int CNetSdkWrapper::DownLoadByRecordFile(int loginHandle, int channel, VG_Record_File_Info *file, const char *localPath,
                                         PlayPosCallback posCb, void *user)
{
    // The local path is passed as a C string, and the wrapper does not check it.
    return Printed(m_binding.Call<PFN_Quvo_DownLoadByRecordFile>("Quvo_DownLoadByRecordFile", loginHandle, channel,
                                                                 file, localPath, posCb, user));
}

int CNetSdkWrapper::PlaybackByTime(int loginHandle, int channel, quvo_time_t start, quvo_time_t end,
                                   PlayPosCallback posCb, StreamDataCallback dataCb, void *user, intptr_t windowHandle,
                                   int reserved)
{
    // The window handle travels as intptr_t, so it holds a pointer-sized value on each platform.
    return Printed(m_binding.Call<PFN_Quvo_PlaybackByTime>("Quvo_PlaybackByTime", loginHandle, channel, start, end,
                                                           posCb, dataCb, user, windowHandle, reserved));
}

bool CNetSdkWrapper::PlaybackControl(int playHandle, int direction, int level, int r1, int r2)
{
    // Each playback control below converts the export's integer result to true when it is nonzero.
    return m_binding.Call<PFN_Quvo_PlaybackControl>("Quvo_PlaybackControl", playHandle, direction, level, r1, r2) != 0;
}

bool CNetSdkWrapper::PausePlayback(int playHandle, int r1, int r2, unsigned char pause)
{
    return m_binding.Call<PFN_Quvo_PausePlayback>("Quvo_PausePlayback", playHandle, r1, r2, pause) != 0;
}

bool CNetSdkWrapper::StopPlayback(int playHandle, int r1, int r2)
{
    // Without the export this returns false, just as it would for a failure reported by the
    // library.
    return m_binding.Call<PFN_Quvo_StopPlayback>("Quvo_StopPlayback", playHandle, r1, r2) != 0;
}

bool CNetSdkWrapper::StopDownLoad(int downloadHandle, int r1, int r2)
{
    return m_binding.Call<PFN_Quvo_StopDownLoad>("Quvo_StopDownLoad", downloadHandle, r1, r2) != 0;
}

bool CNetSdkWrapper::SeekPlayBack(int playHandle, int time, int offset, int r1, int r2)
{
    // time and offset are forwarded unchanged, and the wrapper applies no units or ranges.
    return m_binding.Call<PFN_Quvo_SeekPlayBack>("Quvo_SeekPlayBack", playHandle, time, offset, r1, r2) != 0;
}

bool CNetSdkWrapper::SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count, int waitMs)
{
    // count is an in/out pointer handed straight to the export.
    return m_binding.Call<PFN_Quvo_SearchDevice>("Quvo_SearchDevice", out, count, waitMs) != 0;
}

void CNetSdkWrapper::SetMessageCallback(int type, void *callback, void *user)
{
    // callback is untyped here, so the library receives whatever function pointer the caller
    // supplies.
    m_binding.Call<PFN_Quvo_SetMessageCallback>("Quvo_SetMessageCallback", type, callback, user);
}

void CNetSdkWrapper::SynDeviceTime(int loginHandle)
{
    // This is a void call with no result, so a missing export goes unnoticed.
    m_binding.Call<PFN_Quvo_SynDeviceTime>("Quvo_SynDeviceTime", loginHandle);
}

bool CNetSdkWrapper::IoControl(int loginHandle, int ioType, void *buffer, int length)
{
    return m_binding.Call<PFN_Quvo_IoControl>("Quvo_IoControl", loginHandle, ioType, buffer, length) != 0;
}

bool CNetSdkWrapper::InitP2PServerAddress(const char *server, int port, const char *user, const char *password,
                                          int type)
{
    // The constructor calls this with the shared settings. Exports starting with QUVO_ use a
    // different case from the Quvo_ ones above, and lookup needs the exact case.
    return m_binding.Call<PFN_QUVO_InitP2PServerAddress>("QUVO_InitP2PServerAddress", server, port, user, password,
                                                         type)
        != 0;
}

int CNetSdkWrapper::SetConfigOverNet(int a, int b, VG_CONFIG_NET_COMMON *block, int size, int timeoutMs)
{
    // 0 is this call's success: an adapter without the export must not seem to have done it.
    if (!Resolve("QUVO_SetConfigOverNet"))
        return Printed(-1);
    // This is reached only when the export exists, so any result here, including 0, comes from the
    // library.
    return Printed(m_binding.Call<PFN_QUVO_SetConfigOverNet>("QUVO_SetConfigOverNet", a, b, block, size, timeoutMs));
}

bool CNetSdkWrapper::AudioEnableSend(int streamHandle, unsigned char enable)
{
    // enable is forwarded as a single byte.
    return m_binding.Call<PFN_QUVO_AudioEnableSend>("QUVO_AudioEnableSend", streamHandle, enable) != 0;
}

int CNetSdkWrapper::DownLoadByTime(int loginHandle, int channel, quvo_time_t start, quvo_time_t end, int r,
                                   const char *localPath, unsigned char r2, PlayPosCallback cb, void *user,
                                   int recordFormat)
{
    // The ten arguments are passed through in order, so their order must match the export's
    // signature.
    return Printed(m_binding.Call<PFN_QUVO_DownLoadByTime>("QUVO_DownLoadByTime", loginHandle, channel, start, end, r,
                                                           localPath, r2, cb, user, recordFormat));
}

bool CNetSdkWrapper::MouseClick(int loginHandle, int *action)
{
    // action is an out-pointer forwarded unchanged.
    return m_binding.Call<PFN_QUVO_MouseClick>("QUVO_MouseClick", loginHandle, action) != 0;
}

bool CNetSdkWrapper::Upgrade(int loginHandle, const char *firmwareFile, int r, UpgradeProgressCallback cb, void *user)
{
    // The progress callback and user are handed to the export, and the wrapper keeps neither.
    return m_binding.Call<PFN_QUVO_Upgrade>("QUVO_Upgrade", loginHandle, firmwareFile, r, cb, user) != 0;
}

int CNetSdkWrapper::CheckUpgradeFromServer(int loginHandle, char *versionText, int timeoutMs)
{
    // versionText is a caller-owned writable buffer. No size is passed with it.
    return Printed(m_binding.Call<PFN_QUVO_CheckUpgradeFromServer>("QUVO_CheckUpgradeFromServer", loginHandle,
                                                                   versionText, timeoutMs));
}

int CNetSdkWrapper::StartUpgradeFromServer(int loginHandle, const char *version, UpgradeProgressCallback cb, void *user)
{
    // The logged integer is returned without interpretation.
    return Printed(
        m_binding.Call<PFN_QUVO_StartUpgradeFromServer>("QUVO_StartUpgradeFromServer", loginHandle, version, cb, user));
}

bool CNetSdkWrapper::LoginUser(const char *user, const char *password, int *out)
{
    // out is filled by the library, if at all. The wrapper does not read it.
    return m_binding.Call<PFN_QUVO_LoginUser>("QUVO_LoginUser", user, password, out) != 0;
}

int CNetSdkWrapper::GetDeviceList(void *entries196, int startIndex, int max)
{
    // entries196 is passed through as void*, and the wrapper never reads or sizes it.
    return Printed(m_binding.Call<PFN_QUVO_GetDeviceList>("QUVO_GetDeviceList", entries196, startIndex, max));
}

int CNetSdkWrapper::Registered(const char *phoneOrEmail)
{
    // Like the account calls below, this logs and returns the library's integer result as is.
    return Printed(m_binding.Call<PFN_QUVO_Registered>("QUVO_Registered", phoneOrEmail));
}

int CNetSdkWrapper::UserRegCheck(const char *account, const char *password, const char *code)
{
    return Printed(m_binding.Call<PFN_QUVO_UserRegCheck>("QUVO_UserRegCheck", account, password, code));
}

int CNetSdkWrapper::ForgetPwd(const char *account)
{
    return Printed(m_binding.Call<PFN_QUVO_ForgetPwd>("QUVO_ForgetPwd", account));
}

int CNetSdkWrapper::ForgetPwdCheck(const char *account, const char *newPassword, const char *code)
{
    return Printed(m_binding.Call<PFN_QUVO_ForgetPwdCheck>("QUVO_ForgetPwdCheck", account, newPassword, code));
}

int CNetSdkWrapper::AddDevice(const char *cloudId, const char *value)
{
    return Printed(m_binding.Call<PFN_QUVO_AddDevice>("QUVO_AddDevice", cloudId, value));
}

int CNetSdkWrapper::DecDevice(const char *cloudId)
{
    return Printed(m_binding.Call<PFN_QUVO_DecDevice>("QUVO_DecDevice", cloudId));
}

int CNetSdkWrapper::DeviceEdit(const char *cloudId, const char *value)
{
    return Printed(m_binding.Call<PFN_QUVO_DeviceEdit>("QUVO_DeviceEdit", cloudId, value));
}

int CNetSdkWrapper::DeviceShare(const char *a, const char *b, const char *c, int d)
{
    return Printed(m_binding.Call<PFN_QUVO_DeviceShare>("QUVO_DeviceShare", a, b, c, d));
}

// The name keeps the export's spelling, because lookup depends on that exact string.
int CNetSdkWrapper::HS_GerDevState(void *entries68, int count)
{
    return Printed(m_binding.Call<PFN_QUVO_HS_GerDevState>("QUVO_HS_GerDevState", entries68, count));
}

bool CNetSdkWrapper::LoginZQUser(const char *user, const char *password)
{
    return m_binding.Call<PFN_QUVO_LoginZQUser>("QUVO_LoginZQUser", user, password) != 0;
}

bool CNetSdkWrapper::GetZQDevList(const char *groupId, int page, int pageSize, void *entries324, int *count)
{
    return m_binding.Call<PFN_QUVO_GetZQDevList>("QUVO_GetZQDevList", groupId, page, pageSize, entries324, count) != 0;
}

bool CNetSdkWrapper::Importend()
{
    // This takes no arguments, and any nonzero result is reported as true.
    return m_binding.Call<PFN_QUVO_Importend>("QUVO_Importend") != 0;
}

bool CNetSdkWrapper::LoginOlvarUser(const char *user, const char *password, int *out)
{
    return m_binding.Call<PFN_QUVO_LoginOlvarUser>("QUVO_LoginOlvarUser", user, password, out) != 0;
}

int CNetSdkWrapper::GetOlvarDeviceList(void *entries132)
{
    // Only the buffer is passed. The returned integer is logged and returned unchanged.
    return Printed(m_binding.Call<PFN_QUVO_GetOlvarDeviceList>("QUVO_GetOlvarDeviceList", entries132));
}
