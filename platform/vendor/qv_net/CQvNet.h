#pragma once

#include "platform/devsim/client/DevsimClient.h"
#include "platform/vendor/common/VendorCallGate.h"
#include "platform/vendor/common/VendorEarlyEnds.h"
#include "platform/vendor/common/VendorLateDelivery.h"
#include "platform/vendor/qv_net/QvNetSdk.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The state of qv_net: one simulator session per login and the media of each. No lock of this
// object is held while a simulator request runs or a callback is made.
class CQvNet
{
public:
    static CQvNet &Instance();

    int Init();
    int DeInit();
    int Login(int *loginId, const char *userName, const char *password, const char *address, uint16_t port,
              int timeoutMs, QvDisconnectProc proc, void *user);
    int Logout(int loginId);
    int StartStream(int *handle, int loginId, int channel, int mask, int selector, QvStreamDataProc data,
                    QvStreamEventProc event, void *user);
    int StopStream(int handle);
    int GetConfig(int loginId, int query, void *buffer, int *length);
    int SetConfig(int loginId, int command, const void *buffer, int length);
    int StartTalk(int loginId, QvTalkProc proc, void *user);
    int StopTalk(int loginId);
    int SendTalkData(int loginId, const char *data, int length);
    int SearchFiles(int loginId, const QvTimeRange &range, QvFileList *list);
    int FreeFiles(int loginId, QvNameList *names);
    int PlayByTime(int *handle, int loginId, const QvTimeRange &range);
    int SetPlayData(int handle, QvPlayDataProc proc, void *user);
    int StopPlay(int handle);
    int SetFileData(int loginId, QvFileDataProc proc, void *user);
    int Download(int loginId, const QvDownloadBlock &block);
    int StopDownload(int loginId);

    // Test seam: runs when a recording's open has its answer, before its stream is tied to it.
    typedef void (*OpenHook)();
    static void SetOpenAnsweredHook(OpenHook hook);

private:
    // One live stream, alarm subscription, playback, talk or download.
    struct Media
    {
        enum Kind { LIVE, ALARMS, PLAYBACK, TALK, DOWNLOAD };
        Kind kind = LIVE;
        int handle = 0;
        int login = 0;
        std::atomic<int32_t> devsimStream{0};
        std::atomic<int> fps{25};
        VendorCallGate gate;
        std::mutex mutex; // guards the members below
        QvStreamDataProc data = nullptr;
        QvStreamEventProc event = nullptr;
        QvPlayDataProc play = nullptr;
        QvTalkProc talk = nullptr;
        void *user = nullptr;
        std::vector<std::string> waiting; // playback blocks until the data entry is set or flushed
        bool flushing = false;            // the late delivery hands `waiting` over: blocks queue behind it
        bool ended = false;
        bool endTold = false;
        std::atomic<int64_t> size{0};
    };
    struct LoginState
    {
        int id = 0;
        std::shared_ptr<devsim::DevsimClient> client;
        QvDisconnectProc disconnect = nullptr;
        void *user = nullptr;
        VendorEarlyEnds earlyEnds; // guarded by CQvNet::m_mutex
        VendorCallGate gate;       // the disconnect and file-data entries
        std::mutex mutex;          // guards the members below
        QvFileDataProc fileData = nullptr;
        void *fileUser = nullptr;
        std::vector<QvFileEntry *> lists; // handed out by SearchFiles until freed
    };

    CQvNet() = default;
    ~CQvNet() { JoinClosers(); }
    std::shared_ptr<LoginState> FindLogin(int id);
    std::shared_ptr<Media> FindMedia(int handle);
    std::shared_ptr<Media> AddMedia(int login, Media::Kind kind);
    std::shared_ptr<Media> TakeMedia(int handle);
    // The login's medium of that kind; taken out of the table when `take`.
    std::shared_ptr<Media> LoginMedia(int login, Media::Kind kind, bool take);
    int Request(int loginId, uint16_t type, const devsim::DevsimFields &in, devsim::DevsimFields *out);
    void StopMedia(const std::shared_ptr<Media> &media);
    void OnFrame(const std::shared_ptr<Media> &media, const devsim::DevsimFrame &frame);
    void OnEvent(const std::shared_ptr<LoginState> &login, const devsim::DevsimEvent &event);
    void EndPlayback(const std::shared_ptr<Media> &media);
    void BeginOpen(const std::shared_ptr<LoginState> &login);
    // Ties the stream to the medium (0: the open failed) and tells an end that came before.
    void EndOpen(const std::shared_ptr<LoginState> &login, const std::shared_ptr<Media> &media, int32_t stream);
    // On the late delivery's thread: the playback blocks and the end that came before the entry.
    void FlushPlayback(const std::shared_ptr<Media> &media);
    void AddCloser(std::function<void()> close);
    void JoinClosers();

    std::mutex m_mutex;
    bool m_initialized = false;
    int m_nextHandle = 1;
    std::map<int, std::shared_ptr<LoginState>> m_logins;
    std::map<int, std::shared_ptr<Media>> m_media;
    std::vector<std::thread> m_closers; // closes asked for from inside a callback
    VendorLateDelivery m_late;
};
