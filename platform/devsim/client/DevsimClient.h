#pragma once
// Client of the device simulator: one object is one TCP session with one device
// (or with the service port). A reader thread owned by the object receives replies,
// frames and events; frame and event callbacks run on that thread. Once
// closeStream()/stopPlay()/setEventCallback(nullptr)/close() has returned, the
// callbacks it removed are never called again. Callbacks must not issue requests
// on the same client (the reply would be read by the thread that waits for it),
// but may close it or destroy it. A media open that timed out is ended at the device when its
// answer still comes.
#include "platform/devsim/client/DevsimFields.h"
#include "platform/devsim/client/DevsimProtocol.h"
#include "platform/devsim/client/DevsimTypes.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devsim {

class DevsimClient
{
public:
    using FrameCallback = std::function<void(const DevsimFrame &)>;
    using EventCallback = std::function<void(const DevsimEvent &)>;

    DevsimClient();
    ~DevsimClient();
    DevsimClient(const DevsimClient &) = delete;
    DevsimClient &operator=(const DevsimClient &) = delete;

    // Only 127.0.0.1 is accepted as host. Returns StOk, StConnectFailed or StTimeout.
    int connect(const std::string &host, int port, int timeoutMs = 3000);
    void close();
    bool isConnected() const;
    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }

    // Generic request: returns the reply status (or a client-side code).
    int request(uint16_t type, const DevsimFields &fields, DevsimFields *reply = nullptr);

    // Device session.
    int login(const std::string &user, const std::string &password, DevsimLoginInfo *info = nullptr);
    int logout();
    int openStream(int channel, bool sub, FrameCallback cb, DevsimStreamInfo *info = nullptr);
    int closeStream(int32_t stream);
    int searchRecords(int channel, int type, int64_t start, int64_t end, std::vector<DevsimRecord> *out,
                      int max = 10000);
    int playFile(const std::string &file, FrameCallback cb, DevsimStreamInfo *info = nullptr);
    int playTime(int channel, int64_t start, int64_t end, FrameCallback cb, DevsimStreamInfo *info = nullptr);
    int downloadFile(const std::string &file, FrameCallback cb, DevsimStreamInfo *info = nullptr);
    int downloadTime(int channel, int64_t start, int64_t end, FrameCallback cb, DevsimStreamInfo *info = nullptr);
    // op: "pause", "resume", "faster", "slower", "normal", "seek" (value per mille).
    int playControl(int32_t stream, const std::string &op, int value = 0, int *speed = nullptr);
    int stopPlay(int32_t stream);
    int openTalk(FrameCallback cb, int32_t *stream);
    int closeTalk(int32_t stream);
    // One talk frame (header and payload) to the device; one larger than kMaxTalkFrame is not sent
    // (StBadRequest).
    int sendTalk(int32_t stream, const std::string &frame);
    int ping();

    // Alarms, stream ends and the loss of the connection.
    void setEventCallback(EventCallback cb);

    // Service port.
    int lanSearch(const std::string &family, std::vector<DevsimSearchEntry> *out);
    int ddnsQuery(const std::string &id, DevsimDdnsAnswer *out);
    int control(const std::string &command, std::string *text = nullptr);
    // Live streams of one device (name or port), or of all when device is empty; `closed`, when
    // given, gets what the closed live streams of each channel counted together (stream 0).
    int streamStats(const std::string &device, std::vector<DevsimStreamStats> *out,
                    std::vector<DevsimStreamStats> *closed = nullptr);

    // Service port from KORVEL_DEVSIM_SERVICE ("127.0.0.1:port" or "port"), else the default.
    static int servicePort();
    // One-shot helpers on the service port.
    static int lanSearchOnce(const std::string &family, std::vector<DevsimSearchEntry> *out, int port = 0);
    static int ddnsQueryOnce(const std::string &id, DevsimDdnsAnswer *out, int port = 0);
    static int controlOnce(const std::string &command, std::string *text = nullptr, int port = 0);
    static int streamStatsOnce(const std::string &device, std::vector<DevsimStreamStats> *out, int port = 0,
                               std::vector<DevsimStreamStats> *closed = nullptr);

private:
    struct Pending
    {
        bool done = false;
        int status = 0;
        std::string payload;
        FrameCallback media; // registered by the reader before any frame of the new stream
    };

    int exchange(uint16_t type, const DevsimFields &fields, DevsimFields *reply, FrameCallback media);

    int openMedia(uint16_t type, const DevsimFields &f, FrameCallback cb, DevsimStreamInfo *info);
    int removeStream(uint16_t type, int32_t stream);
    bool sendFrame(uint16_t type, uint32_t seq, const std::string &payload);
    void readLoop(int fd);
    // Reader thread; false when a callback destroyed the client.
    bool dispatchFrame(const std::string &payload);
    bool dispatchEvent(const DevsimEvent &ev);
    bool runCallback(const std::function<void()> &call);
    // Changes the callbacks, then waits until a callback that may still use the old ones is over.
    void changeCallbacks(const std::function<void()> &change);
    bool onReaderThread() const;
    void failPending();
    // Under m_pendingMutex.
    uint32_t nextSeq();
    // Reader thread: hands a reply to its waiter, or ends the medium of an open whose waiter gave up.
    void takeReply(uint32_t seq, int status, const std::string &payload);

    // Lock order: m_closeMutex, then m_writeMutex; m_pendingMutex, then m_callbackMutex.
    std::atomic<int> m_fd{-1};
    std::atomic<int> m_timeoutMs{5000};
    std::mutex m_closeMutex; // one close at a time: the socket is shut and closed once
    std::thread m_reader;
    std::atomic<std::thread::id> m_readerId{};
    bool *m_readerGone = nullptr; // reader thread only: set while a callback runs
    std::atomic<bool> m_connected{false};
    // Held while a frame goes out, so the socket is not closed (and its number reused) under it.
    std::mutex m_writeMutex;

    std::mutex m_pendingMutex;
    std::condition_variable m_pendingCv;
    std::map<uint32_t, Pending> m_pending;
    // Media opens whose waiters timed out, by sequence number: the request that ends their medium.
    std::map<uint32_t, uint16_t> m_abandoned;
    uint32_t m_nextSeq = 1;

    // Callbacks run without it; m_inCallback tells removal to wait for a running one.
    std::mutex m_callbackMutex;
    std::condition_variable m_callbackDone;
    bool m_inCallback = false;
    std::map<int32_t, FrameCallback> m_frameCallbacks;
    EventCallback m_eventCallback;
};

} // namespace devsim
