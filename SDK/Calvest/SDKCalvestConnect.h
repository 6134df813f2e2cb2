#pragma once
// The Calvest adapter's one state object: logged-in cameras, their live streams and PTZ handles,
// the vendor's alarm centre (alarms and lost connections) and the LAN discovery.
#include "SDK/Calvest/CalvestLogin.h"
#include "SDK/Calvest/CalvestStream.h"
#include "SDK/common/CAdapterCallbacks.h"
#include "SDK/common/CSearchResults.h"
#include "SDK/common/QuvoSdk.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class SDKCalvestConnect
{
public:
    SDKCalvestConnect() = default;
    ~SDKCalvestConnect();

    bool InitNetSDK(int adapterId);
    // The vendor's handle, 0 when the login failed.
    int LoginDevice(const char *address, int port, const char *user, const char *password, LoginResultBlock *info);
    void Logout(int loginHandle);
    int StartRealPlay(int loginHandle, int channel, int streamType, StreamDataCallback callback, void *user);
    // 1 stopped, 0 no such stream.
    int StopRealPlay(int streamHandle);
    bool SendPtzCtrl(int loginHandle, int command, VG_PTZ_PARAM *param);
    bool SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count, int waitMs);
    void SetMessageCallback(int type, void *callback, void *user);

    // A device that answered the discovery (at most SEARCH_DEVICE_MAX are kept, each once).
    void AddFound(const NvdcDiscoveryRecord &record);
    // Copies what the discovery found into `out` (room for SEARCH_DEVICE_MAX); their count.
    int CopyFound(VG_SEARCH_DEVICE_INFO *out);

    static const char *DefaultUserName() { return "admin"; }
    static const char *DefaultPassword() { return "60798"; }

    // The vendor's callbacks (the adapter object is the user pointer).
    static void OnLiveData(int videoHandle, NvdcFrameInfo *info, void *user);
    static void OnAlarm(int cmsHandle, NvdcAlarmRecord *record, void *user);
    static void OnMessage(int cmsHandle, const char *address, const char *deviceId, int messageId, void *user);
    static void OnDiscovery(int discoveryHandle, NvdcDiscoveryRecord *record, void *user);

private:
    // The newest login of the device, 0 when none.
    int LoginOf(const std::string &endpoint);
    void UnInitNetSDK();

    CAdapterCallbacks m_callbacks;
    std::atomic<int> m_adapterId{4};
    std::mutex m_searchRunLock; // one search at a time
    int m_discoveryHandle = 0;  // made by the first search, kept for the next
    CSearchResults m_found;     // written on the vendor's thread
    std::mutex m_loginLock;
    std::map<int, CalvestLogin> m_logins;
    struct LiveStream
    {
        std::shared_ptr<CalvestStream> stream;
        int login = 0; // its streams go with a logout: the vendor drops them
    };
    // The login's streams leave the table, stopped.
    void DropStreams(int loginHandle);

    std::mutex m_streamLock;
    std::map<int, LiveStream> m_streams; // by the vendor's video handle
    int m_lCmsHandle = 0;
    std::atomic<bool> m_sdkStarted{false};
    std::mutex m_ipStateLock;
    std::map<std::string, int> m_ipStates; // 1: logged in and no lost connection reported since
};
