/*
 * Declares the wrapper that CSdkManager creates for each adapter library it loads, keys by m_fac
 * and deletes in its own destructor. Calls go through m_binding, which keeps only the module
 * handle. m_bInit records the adapter's initialisation state for IsInitialised. The P2P settings
 * are static and shared by every instance, so they have to be set before LoadAll binds adapters if
 * those adapters are to receive them.
 */
#pragma once
// The program's handle on one loaded adapter plug-in. Every call looks its export up by name at
// that moment: a missing library or export answers 0, false or nothing and calls nothing.

#include <QMutex>

#include "SDK/common/QuvoSdk.h"
#include "sdkhost/CLateBinding.h"
#include "sdkhost/P2PServerSettings.h"

class CNetSdkWrapper
{
public:
    // Initialises the adapter (Quvo_InitSDK) and hands it the P2P server settings.
    CNetSdkWrapper(int fac, void *module);

    // Settings given to adapters bound from now on (normally set once from Config.ini).
    static void SetP2PServerSettings(const P2PServerSettings &settings);
    // Returns a copy by value, so a caller's edits reach neither the shared settings nor any other
    // adapter.
    static P2PServerSettings GetP2PServerSettings();

    // This is the fac from the list entry. CSdkManager keys its map by the same number, and the
    // wrapper with fac 0 is the only one its destructor calls UnInitSDK on.
    int Fac() const { return m_fac; }
    bool IsInitialised() const { return m_bInit; }
    // Gives raw access to exports that have no method here. The caller must cast the pointer to
    // the export's exact signature, because calling through a mismatched function type is
    // undefined behaviour. Check for null before calling.
    void *Resolve(const char *name) const { return m_binding.Resolve(name); }

    bool InitSDK(int adapterId);
    // CSdkManager calls this only for fac 0, from its destructor. Other adapters are not
    // uninitialised there.
    void UnInitSDK();
    // The returned int is the loginHandle that Logout, StartRealPlay and the other per-device
    // calls take. error is an out-parameter filled by the adapter.
    int LoginDevice(const char *address, int port, const char *user, const char *password, LoginResultBlock *info,
                    int *error, int loginMode);
    void Logout(int loginHandle);
    // The returned stream handle goes to StopRealPlay, which needs the same loginHandle and
    // channel as well.
    int StartRealPlay(int loginHandle, int channel, int streamType, int reserved, StreamDataCallback cb, void *user,
                      int *error);
    int StopRealPlay(int streamHandle, int loginHandle, int channel);
    // The returned talk handle is what SendTalkData and StopTalk take.
    int StartTalk(int loginHandle, VG_TALK_PARAM *param, TalkDataCallback cb, void *user);
    bool StopTalk(int talkHandle, int reserved);
    int SendTalkData(int talkHandle, const char *data, int length);
    bool GetDevConfig(int loginHandle, int command, int channel, int value1, void *buffer, int waitMs, int value2,
                      unsigned char flag);
    bool SetDevConfig(int loginHandle, int command, int channel, void *buffer, int size, unsigned char flag);
    bool SendPtzCtrl(int loginHandle, int channel, int command, VG_PTZ_PARAM *param, void *extra, int listFlag,
                     unsigned char reserved);
    int QueryRecrodFile(RecordQueryInfo *query, RecordQueryCallback cb, void *user);
    // The returned handle is the playHandle taken by PlaybackControl, PausePlayback, SeekPlayBack
    // and StopPlayback. DownLoadByRecordFile's handle goes to StopDownLoad instead.
    int PlaybackByRecordFile(int loginHandle, int channel, VG_Record_File_Info *file, PlayPosCallback posCb,
                             StreamDataCallback dataCb, void *user);
    int DownLoadByRecordFile(int loginHandle, int channel, VG_Record_File_Info *file, const char *localPath,
                             PlayPosCallback posCb, void *user);
    int PlaybackByTime(int loginHandle, int channel, quvo_time_t start, quvo_time_t end, PlayPosCallback posCb,
                       StreamDataCallback dataCb, void *user, intptr_t windowHandle, int reserved);
    bool PlaybackControl(int playHandle, int direction, int level, int r1, int r2);
    bool PausePlayback(int playHandle, int r1, int r2, unsigned char pause);
    bool StopPlayback(int playHandle, int r1, int r2);
    bool StopDownLoad(int downloadHandle, int r1, int r2);
    bool SeekPlayBack(int playHandle, int time, int offset, int r1, int r2);
    bool SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count, int waitMs);
    void SetMessageCallback(int type, void *callback, void *user);
    void SynDeviceTime(int loginHandle);
    bool IoControl(int loginHandle, int ioType, void *buffer, int length);
    bool InitP2PServerAddress(const char *server, int port, const char *user, const char *password, int type);
    // 0 or 1 done; -1 also when the adapter has no such export.
    int SetConfigOverNet(int a, int b, VG_CONFIG_NET_COMMON *block, int size, int timeoutMs);
    bool AudioEnableSend(int streamHandle, unsigned char enable);
    int DownLoadByTime(int loginHandle, int channel, quvo_time_t start, quvo_time_t end, int r, const char *localPath,
                       unsigned char r2, PlayPosCallback cb, void *user, int recordFormat);
    bool MouseClick(int loginHandle, int *action);
    bool Upgrade(int loginHandle, const char *firmwareFile, int r, UpgradeProgressCallback cb, void *user);
    int CheckUpgradeFromServer(int loginHandle, char *versionText, int timeoutMs);
    int StartUpgradeFromServer(int loginHandle, const char *version, UpgradeProgressCallback cb, void *user);
    bool LoginUser(const char *user, const char *password, int *out);
    int GetDeviceList(void *entries196, int startIndex, int max);
    int Registered(const char *phoneOrEmail);
    int UserRegCheck(const char *account, const char *password, const char *code);
    int ForgetPwd(const char *account);
    int ForgetPwdCheck(const char *account, const char *newPassword, const char *code);
    int AddDevice(const char *cloudId, const char *value);
    int DecDevice(const char *cloudId);
    int DeviceEdit(const char *cloudId, const char *value);
    int DeviceShare(const char *a, const char *b, const char *c, int d);
    int HS_GerDevState(void *entries68, int count);
    bool LoginZQUser(const char *user, const char *password);
    bool GetZQDevList(const char *groupId, int page, int pageSize, void *entries324, int *count);
    bool Importend();
    bool LoginOlvarUser(const char *user, const char *password, int *out);
    int GetOlvarDeviceList(void *entries132);

private:
    static int Printed(int result);

    // Holds only the module handle. Each method resolves its export through it at call time.
    CLateBinding m_binding;
    int m_fac;
    // Starts false; IsInitialised reports it until something sets it.
    bool m_bInit = false;
};
