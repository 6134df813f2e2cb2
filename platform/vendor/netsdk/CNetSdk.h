#pragma once

#include "platform/devsim/client/DevsimClient.h"
#include "platform/vendor/common/VendorCallGate.h"
#include "platform/vendor/common/VendorEarlyEnds.h"
#include "platform/vendor/common/VendorLateDelivery.h"
#include "platform/vendor/common/VendorSearchRun.h"
#include "platform/vendor/netsdk/NetSdk.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The state of netsdk: one simulator session per login and the media of each. No lock of this
// object is held while a simulator request runs or a callback is made.
class CNetSdk
{
public:
    static CNetSdk &Instance();

    int Init(NsConnectionProc proc, void *user);
    void Cleanup();
    void SetMessageProc(NsMessageProc proc, void *user);
    int Login(const char *address, uint16_t port, const char *user, const char *password, NsDeviceInfo *info,
              int *error);
    int Logout(int login);
    int SetListen(int login, bool on);
    int RealPlay(int login, int channel, int kind);
    int SetRealData(int handle, NsDataProc proc, void *user);
    int StopMedia(int handle, bool live);
    int FindFile(int login, int channel, int recordType, const NsDateTime &start, const NsDateTime &end,
                 NsFileEntry *entries, int size, int *count);
    int PlayControl(int handle, const char *op, int value);
    int Seek(int handle, int bytePosition, int timePosition);
    int DownloadToFile(int login, const NsFileEntry &entry, const char *path, NsPosProc proc, void *user);
    int PlayByFile(int login, const NsFileEntry &entry, NsPosProc pos, void *posUser, NsDataProc data, void *dataUser);
    int PlayByTime(int login, int channel, const NsDateTime &start, const NsDateTime &end, NsPosProc pos, void *posUser,
                   NsDataProc data, void *dataUser);
    int Family(int login, uint16_t type, const devsim::DevsimFields &in, devsim::DevsimFields *out);
    int GetConfig(int login, int command, int channel, void *buffer, int size, int *returned);
    int SetConfig(int login, int command, const void *buffer, int size);
    int QueryAbility(int login, int query, void *buffer, int size, int *returned);
    int StartTalk(int login, NsTalkProc proc, void *user);
    int StopTalk(int talk);
    int SendTalk(int talk, const char *data, int length);
    int SetTalkFormat(int login, int what, const void *format);
    int StartSearch(NsSearchProc proc, void *user);
    int StopSearch(int search);

    // Test seam: runs when a recording's open has its answer, before its stream is tied to it.
    typedef void (*OpenHook)();
    static void SetOpenAnsweredHook(OpenHook hook);

private:
    struct Media
    {
        enum Kind { LIVE, PLAYBACK, DOWNLOAD_FILE, TALK };
        Kind kind = LIVE;
        int handle = 0;
        int login = 0;
        std::atomic<int32_t> devsimStream{0};
        std::atomic<int> fps{25};
        std::atomic<int64_t> size{0};
        int64_t start = 0, end = 0;
        VendorCallGate gate;
        std::mutex mutex; // guards the members below
        NsDataProc data = nullptr;
        void *dataUser = nullptr;
        NsPosProc pos = nullptr;
        void *posUser = nullptr;
        NsTalkProc talk = nullptr;
        std::vector<std::string> waiting; // live packets until the data entry is set or flushed
        bool flushing = false;            // the late delivery hands `waiting` over: packets queue behind it
        FILE *out = nullptr;              // DOWNLOAD_FILE
        int64_t sent = 0;
        bool ended = false;
    };
    struct LoginState
    {
        int id = 0;
        std::shared_ptr<devsim::DevsimClient> client;
        VendorEarlyEnds earlyEnds; // guarded by CNetSdk::m_mutex
        VendorCallGate gate;
        std::mutex mutex; // guards the members below
        bool listening = false;
        bool talkFormat = false;
        uint8_t states[9][32] = {}; // per simulator alarm kind
    };
    CNetSdk() = default;
    ~CNetSdk() { JoinClosers(); }
    std::shared_ptr<LoginState> FindLogin(int id);
    std::shared_ptr<Media> FindMedia(int handle);
    std::shared_ptr<Media> AddMedia(int login, Media::Kind kind);
    std::shared_ptr<Media> TakeMedia(int handle);
    void Stop(const std::shared_ptr<Media> &media);
    void OnFrame(const std::shared_ptr<Media> &media, const devsim::DevsimFrame &frame);
    void OnEvent(const std::shared_ptr<LoginState> &login, const devsim::DevsimEvent &event);
    void EndMedia(const std::shared_ptr<Media> &media);
    void BeginOpen(const std::shared_ptr<LoginState> &login);
    // Ties the stream to the medium (none: the open failed) and tells an end that came before.
    void EndOpen(const std::shared_ptr<LoginState> &login, const std::shared_ptr<Media> &media, int32_t stream);
    // On the late delivery's thread: the live packets that came before the data entry.
    void FlushLive(const std::shared_ptr<Media> &media);
    int StartRecorded(const std::shared_ptr<LoginState> &login, const std::shared_ptr<Media> &media,
                      const std::string &file, int channel, int64_t start, int64_t end);
    devsim::DevsimClient::FrameCallback FrameEntry(const std::shared_ptr<Media> &media);
    void AddCloser(std::function<void()> close);
    void JoinClosers();

    std::mutex m_mutex;
    bool m_initialized = false;
    int m_nextHandle = 1;
    std::map<int, std::shared_ptr<LoginState>> m_logins;
    std::map<int, std::shared_ptr<Media>> m_media;
    std::map<int, std::shared_ptr<VendorSearchRun>> m_searches;
    std::vector<std::thread> m_closers; // closes asked for from inside a callback
    std::recursive_mutex m_entryMutex;  // held while the connection or message entry runs
    NsConnectionProc m_connection = nullptr;
    void *m_connectionUser = nullptr;
    NsMessageProc m_message = nullptr;
    void *m_messageUser = nullptr;
    VendorLateDelivery m_late;
};
