#pragma once

#include "SDK/Dorvane/CDorvaneDevice.h"
#include "SDK/common/CAdapterCallbacks.h"
#include "SDK/common/CSearchResults.h"
#include "SDK/common/QuvoSdk.h"
#include "platform/vendor/qv_search/QvSearchSdk.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// The Dorvane adapter: its devices by login handle, the LAN search and the program's message
// callbacks. One instance per process.
class CDorvaneManager
{
public:
    CDorvaneManager() = default;
    ~CDorvaneManager();

    bool InitSDK(int adapterId);
    int LoginDevice(const char *address, int port, const char *user, const char *password, LoginResultBlock *info);
    void Logout(int loginHandle);
    // Null when no device has the key.
    std::shared_ptr<CDorvaneDevice> Find(int loginHandle);
    std::shared_ptr<CDorvaneDevice> FindByPlayback(int playHandle);
    bool SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count);
    void SetMessageCallback(int type, void *callback, void *user);

    // Called by the devices from the vendor's threads.
    void ReportAlarm(int loginHandle, int messageType);
    void ReportDisconnect(int loginHandle, int port);

    static const char *DefaultUserName() { return "admin"; }
    // How long a LAN search listens (test seam).
    static std::atomic<int> s_searchWaitMs;

private:
    static void OnSearchResult(int a, int b, const QvSearchRecord *record, void *user);

    // Destroys the devices put aside whose record-search thread has ended.
    void ReleaseEnded();

    int m_adapterId = 0;
    std::mutex m_deviceLock;
    std::map<int, std::shared_ptr<CDorvaneDevice>> m_devices;
    // Devices logged out from inside their own record-search callback, kept until that thread ends.
    std::vector<std::shared_ptr<CDorvaneDevice>> m_ended;

    CAdapterCallbacks m_callbacks;

    CSearchResults m_found; // appended on the search library's thread
};
