#pragma once
// The adapter's one state object: its logged-in devices and their channel connections, the live
// streams by connection, the outcome of each connection being opened, and the LAN search.
#include "SDK/Brisolt/CBrisoltDevice.h"
#include "SDK/Brisolt/CBrisoltStream.h"
#include "SDK/common/CAdapterCallbacks.h"
#include "SDK/common/CSearchResults.h"
#include "SDK/common/QuvoSdk.h"
#include "platform/vendor/JCSDK/JcSdk.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class CBrisoltManager
{
public:
    CBrisoltManager();
    ~CBrisoltManager();

    bool InitSDK(int adapterId);
    // idMode: the address is a device id (the second login mode).
    int LoginDevice(const char *address, int port, const char *user, const char *password, LoginResultBlock *info,
                    bool idMode);
    void Logout(int loginHandle);
    int StartRealPlay(int loginHandle, int channel, StreamDataCallback callback, void *user, int *error);
    // 1 when a stream stopped, 0 when there was none.
    int StopRealPlay(int loginHandle, int channel);
    bool GetDevConfig(int loginHandle, int command);
    bool SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count);
    void SetMessageCallback(int type, void *callback, void *user);

    // What the vendor's entries hand on.
    void ConnectionEvent(int connection, int event);
    void Frame(int connection, const JcFrame &frame);
    void Found(const JcSearchRecord &record);

    static const char *DefaultUserName() { return "admin"; }
    // How long a LAN search listens, and how long an opening connection is waited for (test seams).
    static std::atomic<int> s_searchWaitMs;
    static std::atomic<int> s_connectWaitMs;
    enum { VENDOR_RECORDS_MAX = 1024 };

private:
    static void OnConnection(int connection, int event);
    static void OnFrame(int connection, const JcFrame *frame);
    static void OnSearch(const JcSearchRecord *record);

    // Opens a connection and waits for its own outcome; the id, or -1 (the connection is closed).
    int OpenConnection(const CBrisoltDevice &device, int channelArgument, int waitMs);
    std::shared_ptr<CBrisoltDevice> FindDevice(int loginHandle);
    // The streams of these connections leave the map and are stopped; then the connections close.
    void CloseConnections(const int *connections, int count);
    // Records the owner of a connection that OpenConnection made (under m_deviceLock); false when
    // the connection was lost before this: then it has no owner and is the caller's to close.
    bool OwnLocked(int connection, int login);
    void ChannelCount(const CBrisoltDevice &device, const char *address, int port, LoginResultBlock *info);

    static std::atomic<CBrisoltManager *> s_live; // the vendor's entries reach the manager through it

    CAdapterCallbacks m_callbacks;
    int m_adapterId = 12;
    bool m_initialised = false;

    std::mutex m_deviceLock; // guards the members below
    std::map<int, std::shared_ptr<CBrisoltDevice>> m_devices;
    std::map<int, int> m_owners; // connection -> login handle
    // Connections made but not yet given their owner -> lost meanwhile. The vendor may tell a loss
    // between the connection's success and its owner's record, when nobody could be told of it.
    std::map<int, bool> m_unowned;
    int m_nextLogin = 1;

    std::mutex m_streamLock;                                  // guards the members below
    std::map<int, std::shared_ptr<CBrisoltStream>> m_streams; // by connection
    int m_nextStream = 1;

    // Held while a connection is asked for, so its outcome finds it waited for. Lock order:
    // m_connectLock, then m_deviceLock.
    std::mutex m_connectLock;
    std::condition_variable m_connectDone;
    std::map<int, int> m_outcomes; // connection being opened -> its event, 0 until it came

    std::mutex m_searchRun; // one search at a time
    CSearchResults m_found;
    std::mutex m_recordLock;                               // guards the member below
    std::map<std::string, JcSearchRecord> m_vendorRecords; // by device id, kept for later logins
};
