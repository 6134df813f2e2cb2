// An adapter plug-in for the login module's tests. The password chooses the answer:
//   anything else   logs in with 16 channels and 4 alarm inputs
//   "err:<n>"       fails with error n
//   "preset"        fails and leaves the error value alone
//   "quiet"         logs in and leaves the error value alone
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "SDK/common/QuvoSdk.h"

namespace {
std::mutex g_mutex;
int g_logins = 0;
int g_logouts = 0;
int g_lastLogout = 0;
int g_nextHandle = 1000;
std::string g_lastAddress;
int g_lastPort = 0;
int g_lastMode = -1;
DisconnectCallback g_disconnect = nullptr;
void *g_disconnectUser = nullptr;
AlarmMessageCallback g_alarm = nullptr;
std::atomic<int> g_resolutionIndex{1};
UpgradeProgressCallback g_upgradeCallback = nullptr;
void *g_upgradeUser = nullptr;
}

extern "C" {

QUVO_EXPORT QUVO_BOOL Quvo_InitSDK(int)
{
    return 1;
}

QUVO_EXPORT void Quvo_UnInitSDK()
{
}

QUVO_EXPORT int Quvo_LoginDevice(const char *address, int port, const char *, const char *password,
                                 LoginResultBlock *info, int *error, int loginMode)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_logins;
    g_lastAddress = address ? address : "";
    g_lastPort = port;
    g_lastMode = loginMode;
    const std::string pw = password ? password : "";
    if (pw.rfind("err:", 0) == 0) {
        *error = std::atoi(pw.c_str() + 4);
        return 0;
    }
    if (pw == "preset")
        return 0;
    if (pw != "quiet")
        *error = 0;
    info->nChannelCount = 16;
    info->nAlarmInCount = 4;
    info->nLoginInfo08 = 2;
    info->nLoginInfo12 = 12;
    info->nDigitChannel = 4;
    // "counts:C:A:D" reports C channels, A alarm inputs and D digital channels.
    int channels = 0, alarms = 0, digital = 0;
    if (std::sscanf(pw.c_str(), "counts:%d:%d:%d", &channels, &alarms, &digital) == 3) {
        info->nChannelCount = channels;
        info->nAlarmInCount = alarms;
        info->nDigitChannel = digital;
    }
    info->nLoginInfo20 = 1;
    info->nDevType = 4;
    info->bLoginInfo32 = 1;
    info->nLoginInfo36 = 36;
    info->nLoginInfo40 = 40;
    info->nLoginInfo44 = 44;
    return ++g_nextHandle;
}

QUVO_EXPORT void Quvo_Logout(int handle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_logouts;
    g_lastLogout = handle;
}

QUVO_EXPORT QUVO_BOOL Quvo_GetDevConfig(int, int command, int, int, void *buffer, int, int, unsigned char)
{
    if (command != 7)
        return 0;
    auto *cfg = static_cast<VG_RESOLUTION_CFG *>(buffer);
    std::strcpy(cfg->szResolution[0], "704*576");
    std::strcpy(cfg->szResolution[1], "1920*1080");
    cfg->nCount = 2;
    cfg->nCurrent = g_resolutionIndex;
    return 1;
}

QUVO_EXPORT void Quvo_SetMessageCallback(int type, void *callback, void *user)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (type == MSG_CALLBACK_DISCONNECT) {
        g_disconnect = reinterpret_cast<DisconnectCallback>(callback);
        g_disconnectUser = user;
    } else if (type == MSG_CALLBACK_ALARM) {
        g_alarm = reinterpret_cast<AlarmMessageCallback>(callback);
    }
}

// Takes the upgrade and keeps what it was handed for the progress.
QUVO_EXPORT QUVO_BOOL QUVO_Upgrade(int, const char *, int, UpgradeProgressCallback cb, void *user)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_upgradeCallback = cb;
    g_upgradeUser = user;
    return 1;
}

// Test controls.
QUVO_EXPORT void FakeLogin_LastUpgrade(UpgradeProgressCallback *cb, void **user)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    *cb = g_upgradeCallback;
    *user = g_upgradeUser;
}

QUVO_EXPORT void FakeLogin_Counts(int *logins, int *logouts, int *lastLogout)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    *logins = g_logins;
    *logouts = g_logouts;
    *lastLogout = g_lastLogout;
}

QUVO_EXPORT void FakeLogin_LastCall(char *address, int size, int *port, int *mode)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::strncpy(address, g_lastAddress.c_str(), size_t(size) - 1);
    address[size - 1] = 0;
    *port = g_lastPort;
    *mode = g_lastMode;
}

QUVO_EXPORT int FakeLogin_Registered()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return (g_disconnect ? 1 : 0) + (g_alarm ? 2 : 0);
}

// The current-entry index that configuration 7 answers (the table holds two entries).
QUVO_EXPORT void FakeLogin_SetResolutionIndex(int index)
{
    g_resolutionIndex = index;
}

// Reports a lost connection as the vendor SDK would, on the calling thread.
QUVO_EXPORT void FakeLogin_Disconnect(int handle)
{
    DisconnectCallback cb;
    void *user;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        cb = g_disconnect;
        user = g_disconnectUser;
    }
    if (cb)
        cb(handle, 0, 0, user);
}
}
