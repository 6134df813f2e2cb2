#pragma once

#include "SDK/Pelmark/CPelmarkIdTable.h"
#include "SDK/Pelmark/PelmarkLiveEntry.h"
#include "SDK/Pelmark/PelmarkPlayEntry.h"
#include "SDK/common/CRecordSearchRunner.h"
#include "SDK/common/QuvoSdk.h"
#include "core/CMyThread.h"
#include "platform/vendor/gtnetsdk/GtNetSdk.h"

#include <atomic>
#include <map>
#include <mutex>

// The Pelmark adapter: the plug-in interface mapped onto gtnetsdk. One instance per process.
class CPelmarkSdk
{
public:
    CPelmarkSdk();
    ~CPelmarkSdk();

    bool InitSDK(int adapterId);
    int LoginDevice(const char *address, int port, const char *user, const char *password, LoginResultBlock *info,
                    int *error);
    void Logout(int loginHandle);
    int StartRealPlay(int loginHandle, int channel, int streamType, int reserved, StreamDataCallback cb, void *user,
                      int *error);
    int StopRealPlay(int streamHandle);
    int StartTalk(int loginHandle, TalkDataCallback cb, void *user);
    bool StopTalk(int talkHandle);
    // The bytes sent, 0 when the device did not take the frame.
    int SendTalkData(int talkHandle, const char *data, int length);
    int QueryRecordFile(const RecordQueryInfo *query, RecordQueryCallback cb, void *user);
    int PlaybackByRecordFile(int loginHandle, const VG_Record_File_Info *file, PlayPosCallback posCb,
                             StreamDataCallback dataCb, void *user);
    int DownLoadByRecordFile(int loginHandle, const VG_Record_File_Info *file, const char *localPath,
                             PlayPosCallback posCb, void *user);
    int PlaybackByTime(int loginHandle, int channel, quvo_time_t start, quvo_time_t end, PlayPosCallback posCb,
                       StreamDataCallback dataCb, void *user);
    bool PlaybackControl(int playHandle, int direction, int level);
    bool PausePlayback(int playHandle, bool pause);
    bool StopPlayback(int playHandle);
    bool StopDownLoad(int downloadHandle);
    bool SeekPlayBack(int playHandle, int time, int offset);
    bool SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count);
    void SetMessageCallback(int type, void *callback, void *user);
    // The vendor login a program login handle stands for; -1 when unknown.
    int VendorLogin(int loginHandle) const { return m_ids.ToVendor(loginHandle); }

    // Test seams: the pause of the download poll and the bound of the "not ready" answers.
    static std::atomic<int> s_progressIntervalMs;
    static std::atomic<int> s_notReadyLimit;
    static const char *DefaultUserName();

    enum { MAX_RECORD_ENTRIES = 60 };

private:
    static void OnStreamData(int handle, int dataType, const char *data, int length, void *user);
    static void OnPlayData(int handle, int dataType, const char *data, int length, void *user);
    static void OnPlayPos(int handle, int total, int position, void *user);
    static void OnMessage(int command, int loginHandle, const GtAlarmEvent *event, int length, void *user);
    static void ProgressThreadMain(intptr_t self);

    int OpenPlayback(int vendorHandle, PelmarkPlayEntry entry);
    bool FindPlayEntry(int vendorHandle, PelmarkPlayEntry *out);
    void RemovePlayEntry(int vendorHandle);
    CRecordSearchRunner::Answer RunSearch(const RecordQueryInfo &query);
    void RunProgress();
    bool PollDownloads();
    void StartProgressThread();

    AlarmMessageCallback m_messageCallback = nullptr;
    void *m_messageUser = nullptr;
    std::map<int, PelmarkLiveEntry> m_liveTable;
    std::map<int, PelmarkPlayEntry> m_playTable;
    std::mutex m_streamMutex;
    CMyThread m_progressThread;
    DisconnectCallback m_disconnectCallback = nullptr;
    void *m_disconnectUser = nullptr;
    int m_adapterId = 9;
    CPelmarkIdTable m_ids;

    std::mutex m_threadMutex; // guards the running flag of the progress thread
    bool m_progressRunning = false;
    std::mutex m_progressCallMutex; // held while a download progress report runs
    std::mutex m_messageMutex;
    bool m_messageEntryRemoved = false;
    std::atomic<bool> m_stopping{false};
    CRecordSearchRunner m_search; // last: its thread ends before the members it reads go
};
