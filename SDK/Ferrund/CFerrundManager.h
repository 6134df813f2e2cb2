#pragma once

#include "SDK/Ferrund/CFerrundStream.h"
#include "SDK/common/CAdapterCallbacks.h"
#include "SDK/common/CRecordSearchRunner.h"
#include "SDK/common/CSearchResults.h"
#include "SDK/common/QuvoSdk.h"
#include "core/CMyThread.h"
#include "platform/vendor/netsdk/NetSdk.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// The Ferrund adapter: the plug-in interface on netsdk, whose login handle is the program's.
// Every live stream, playback and download keeps a CFerrundStream under its vendor handle. No
// lock is held while the caller is called back; every stop returns only when no callback of
// what it stopped can come any more, also when it is called from inside such a callback.
class CFerrundManager
{
public:
    CFerrundManager();
    ~CFerrundManager();

    bool InitSDK(int adapterId);
    int LoginDevice(const char *address, int port, const char *user, const char *password, LoginResultBlock *info);
    void Logout(int login);
    int StartRealPlay(int login, int channel, int streamType, int fourth, StreamDataCallback cb, void *user,
                      int *error);
    int StopRealPlay(int stream);
    int StartTalk(int login, const VG_TALK_PARAM *param, TalkDataCallback cb, void *user);
    bool GetDevConfig(int login, int command, int channel, void *buffer);
    bool SetDevConfig(int login, int command, void *buffer, int mode);
    bool SendPtzCtrl(int login, int channel, int command, const VG_PTZ_PARAM *param);
    bool IoControl(int login, int ioType, void *buffer, int length);
    int QueryRecordFile(const RecordQueryInfo *query, RecordQueryCallback cb, void *user);
    int PlaybackByRecordFile(int login, const VG_Record_File_Info *file, PlayPosCallback posCb,
                             StreamDataCallback dataCb, void *user);
    int PlaybackByTime(int login, int channel, quvo_time_t start, quvo_time_t end, PlayPosCallback posCb,
                       StreamDataCallback dataCb, void *user);
    int DownLoadByRecordFile(int login, const VG_Record_File_Info *file, const char *localPath, PlayPosCallback posCb,
                             void *user);
    bool StopPlayback(int handle);
    bool SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count, int waitMs);
    void SetMessageCallback(int type, void *callback, void *user);

    enum { DEFAULT_PAGE = 100 };
    static const char *DefaultUserName() { return "admin"; }
    // The pause of the download watchdog (test seam).
    static std::atomic<int> s_watchIntervalMs;

private:
    static void OnConnection(int login, int a, int b, void *user);
    static void OnMessage(int code, int login, const char *data, int length, int a, int b, void *user);
    static void OnStreamData(int handle, int dataType, const uint8_t *data, int length, void *user);
    static void OnPosition(int handle, int total, int position, void *user);
    static void OnSearch(const NsSearchRecord *record, void *user);
    static void WatchThreadMain(intptr_t self);

    std::shared_ptr<CFerrundStream> FindStream(int handle, bool adoptPending);
    // Out of the table, its calls closed; null when the handle has none.
    std::shared_ptr<CFerrundStream> RemoveStream(int handle);
    int StartRecorded(int login, const VG_Record_File_Info *file, int channel, quvo_time_t start, quvo_time_t end,
                      const std::shared_ptr<CFerrundStream> &stream);
    CRecordSearchRunner::Answer RunQuery(const RecordQueryInfo &query);
    void RunWatch();
    void StartWatch();

    std::mutex m_streamLock;
    std::map<int, std::shared_ptr<CFerrundStream>> m_streams;
    std::mutex m_startMutex;                   // one playback or download start at a time
    std::shared_ptr<CFerrundStream> m_pending; // its stream, until the vendor's handle is known

    CAdapterCallbacks m_callbacks;

    std::atomic<int> m_adapterId{0}; // written into every search record
    CSearchResults m_found;

    std::mutex m_watchMutex;
    bool m_watchRunning = false;
    std::atomic<bool> m_stopping{false};
    CMyThread m_watchThread;
    CRecordSearchRunner m_query; // last: its thread ends before the members it reads go
};
