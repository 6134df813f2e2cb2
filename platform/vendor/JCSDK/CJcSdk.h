#pragma once

#include "platform/devsim/client/DevsimClient.h"
#include "platform/vendor/JCSDK/JcSdk.h"
#include "platform/vendor/common/VendorCallGate.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The state of JCSDK: one simulator session per connection, opened by a worker thread of its
// own so that JC_Connect returns at once. No lock of this object is held while a simulator
// request runs or an entry of the caller is called.
class CJcSdk
{
public:
    static CJcSdk &Instance();

    int Init();
    void Cleanup();
    void SetCallbacks(JcConnectionProc connection, JcFrameProc frame, JcSearchProc search);
    int Connect(const char *address, int port, int channel, const char *user, const char *password, int idMode);
    void Disconnect(int id);
    int GetDeviceType(int id, int *type);
    int GetStreamFormat(int id, JcStreamFormat *format);
    int StartSearch(int durationMs);
    int RequestSettings(int id, int page);

private:
    struct Connection : std::enable_shared_from_this<Connection>
    {
        int id = 0;
        std::string address;
        int port = 0;
        int channel = 0; // 1-based
        std::string user, password;
        bool idMode = false;
        std::shared_ptr<devsim::DevsimClient> client = std::make_shared<devsim::DevsimClient>();
        std::thread worker;
        VendorCallGate gate;
        std::mutex mutex; // guards the members below
        bool connected = false;
        bool told = false;        // the connection's success has been told
        bool lostWaiting = false; // lost before that: told right after it
        int deviceType = 0;
        JcStreamFormat format = {};
    };

    CJcSdk() = default;
    ~CJcSdk() { Cleanup(); }
    std::shared_ptr<Connection> Find(int id);
    void Open(const std::shared_ptr<Connection> &connection);
    int Establish(Connection &connection);
    void OnFrame(Connection &connection, const devsim::DevsimFrame &frame);
    void Notify(Connection &connection, int event);
    void RunSearch(int durationMs);
    void AnnounceDevices();
    enum { SEARCH_REPEAT_MS = 1000 };
    void JoinFinished();

    std::mutex m_mutex; // guards the members below
    bool m_ready = false;
    int m_nextId = 0;
    std::map<int, std::shared_ptr<Connection>> m_connections;
    std::vector<std::thread> m_finished; // workers that closed their own connection
    std::thread m_search;                // one search at a time; ended and joined before the next and at the clean-up
    bool m_searchEnd = false;            // asks the running search to end before its time
    std::condition_variable m_searchWake;

    std::mutex m_entryMutex; // guards the caller's entries
    JcConnectionProc m_connectionProc = nullptr;
    JcFrameProc m_frameProc = nullptr;
    JcSearchProc m_searchProc = nullptr;
};
