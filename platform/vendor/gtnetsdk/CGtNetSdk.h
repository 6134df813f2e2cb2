#pragma once

#include "platform/devsim/client/DevsimClient.h"
#include "platform/vendor/common/VendorEarlyEnds.h"
#include "platform/vendor/gtnetsdk/GtFind.h"
#include "platform/vendor/gtnetsdk/GtMedia.h"
#include "platform/vendor/gtnetsdk/GtNetSdk.h"

#include <map>
#include <memory>
#include <mutex>

// The state of gtnetsdk: one simulator session per login, the media and searches of each.
// No lock of this object is held while a simulator request runs.
class CGtNetSdk
{
public:
    static CGtNetSdk &Instance();

    int Init();
    void Cleanup();
    static int LastError();
    void SetMessageEntry(GtMessageEntry entry, void *user);

    int Login(const char *address, uint16_t port, const char *user, const char *password, GtDeviceInfo *info,
              int *error);
    int SetAlarmWatch(int loginHandle, bool on);
    int Logout(int loginHandle);

    int OpenStream(int loginHandle, int channel, int subStream);
    int SetDataEntry(int streamHandle, GtDataEntry entry, void *user);
    int CloseStream(int streamHandle);
    int OpenTalk(int loginHandle, GtTalkEntry entry, void *user);
    int CloseTalk(int talkHandle);
    int SendTalk(int talkHandle, const char *frame, int length);

    int SearchDevice(void *buffer, int size);

    int FindFile(int loginHandle, int channel, int recordType, const GtTime *start, const GtTime *end);
    int FindNextFile(int findHandle, GtFileInfo *out);
    int Close(int handle);

    int PlayByFile(int loginHandle, const void *fileRecord);
    int PlayByTime(int loginHandle, int channel, const GtTime *start, const GtTime *end);
    int DownloadByFile(int loginHandle, const void *fileRecord, const char *localPath);
    int SetPlayEntry(int playHandle, GtDataEntry data, GtPosEntry pos, void *user);
    int PlayStart(int handle);
    int PlayStop(int playHandle);
    int GetDownloadPos(int handle, int *total, int *position);
    int PlayControl(int playHandle, const char *op, int value);

    // One request of the login's simulator session (the PTZ and configuration calls): 1, or 0 with the error set.
    int Request(int loginHandle, uint16_t type, const devsim::DevsimFields &in, devsim::DevsimFields *out);

    // Test seam: runs when a recording's start has its answer, before its stream is tied to it.
    typedef void (*OpenHook)();
    static void SetOpenAnsweredHook(OpenHook hook);

private:
    struct LoginState
    {
        int handle = 0;
        std::shared_ptr<devsim::DevsimClient> client;
        VendorEarlyEnds earlyEnds; // guarded by CGtNetSdk::m_mutex
        std::mutex mutex;          // guards the members below
        bool alarmWatch = false;
        GtAlarmEvent states[9] = {}; // per simulator alarm kind
    };

    CGtNetSdk() = default;

    int NextHandle();
    std::shared_ptr<LoginState> FindLogin(int handle);
    std::shared_ptr<GtMedia> FindMedia(int handle);
    std::shared_ptr<GtMedia> AddMedia(int loginHandle, GtMedia::Kind kind);
    void ForgetMedia(int handle);
    int StopMedia(const std::shared_ptr<GtMedia> &media);
    void OnEvent(const std::shared_ptr<LoginState> &login, const devsim::DevsimEvent &event);
    void OnStreamEnd(const std::shared_ptr<GtMedia> &media);
    void OnMediaFrame(GtMedia &media, const devsim::DevsimFrame &frame);
    void DeliverAlarm(int loginHandle, const GtAlarmEvent &event);
    static int Fail(int error);

    std::mutex m_mutex;
    bool m_initialized = false;
    int m_nextHandle = 1;
    std::map<int, std::shared_ptr<LoginState>> m_logins;
    std::map<int, std::shared_ptr<GtMedia>> m_media;
    std::map<int, std::shared_ptr<GtFind>> m_finds;

    std::recursive_mutex m_messageMutex; // held while the message entry runs
    GtMessageEntry m_messageEntry = nullptr;
    void *m_messageUser = nullptr;
};
