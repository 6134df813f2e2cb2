#pragma once

#include "SDK/Dorvane/CDorvaneStream.h"
#include "SDK/common/CRecordSearchRunner.h"
#include "SDK/common/QuvoSdk.h"
#include "platform/vendor/common/VendorCallGate.h"
#include "platform/vendor/qv_net/QvNetSdk.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class CDorvaneManager;

// One logged-in device of the Dorvane adapter. The vendor calls it back on its own threads;
// no lock of the device is held while the caller is called back, so the caller may stop
// anything of the device from inside a callback, and every stop returns only when no callback
// of what it stopped can come any more.
class CDorvaneDevice
{
public:
    explicit CDorvaneDevice(CDorvaneManager *manager);
    ~CDorvaneDevice();

    // The vendor login id, 0 on failure.
    int Login(const char *address, int port, const char *user, const char *password, LoginResultBlock *info);
    void Logout();
    int LoginId() const { return m_loginId; }

    int StartRealPlay(int channel, int streamType, StreamDataCallback cb, void *user, int *error);
    void StopRealPlay(int stream);
    int StartTalk(TalkDataCallback cb, void *user);
    bool StopTalk();
    int SendTalkData(const char *data, int length);
    bool SetNetConfig(const VG_NET_CONFIGURE *config);
    bool MakeKeyFrame(int channel, int streamType);
    bool SendPtz(int channel, int command, const VG_PTZ_PARAM *param, int value);
    void SynDeviceTime();

    int QueryRecords(const RecordQueryInfo *query, RecordQueryCallback cb, void *user);
    // The record search's own thread: a device must not be destroyed on it (it would wait for itself).
    bool OnSearchThread() const { return m_search.OnSearchThread(); }
    bool SearchThreadRunning() const { return m_search.ThreadRunning(); }
    int PlaybackByRecordFile(const VG_Record_File_Info *file, PlayPosCallback posCb, StreamDataCallback dataCb,
                             void *user);
    int PlaybackByTime(int channel, quvo_time_t start, quvo_time_t end, PlayPosCallback posCb,
                       StreamDataCallback dataCb, void *user);
    bool HasPlayback(int handle);
    void StopPlayback(int handle);
    int Download(const VG_Record_File_Info *file, const char *localPath, PlayPosCallback posCb, void *user);
    void StopDownload();

    // A page size below 1 takes every entry in one answer.
    enum { DOWNLOAD_FLAGS = 77056 };

private:
    struct Live
    {
        Live(int streamType, StreamDataCallback cb, void *user) : reframer(streamType, cb, user) {}
        CDorvaneStream reframer;
        VendorCallGate gate;
        bool stopped = false;   // guarded by m_streamMutex
        bool alarmUser = false; // counted among the alarm subscription's users
    };
    struct Playback
    {
        Playback(StreamDataCallback cb, void *owner) : data(cb), user(owner) {}
        // The recording comes as the device stores it, in whole frames of the program's framing
        // with the stored time of each key frame, and leaves unchanged.
        StreamDataCallback data = nullptr;
        PlayPosCallback pos = nullptr;
        void *user = nullptr;
        int total = 0;
        VendorCallGate gate;
    };
    struct DownloadState
    {
        FILE *out = nullptr;
        PlayPosCallback pos = nullptr;
        void *user = nullptr;
        int lastPercent = -1;
        bool over = false; // ended or failed: reported once
        VendorCallGate gate;
    };

    static void OnDisconnect(int reserved, int event, void *user);
    static void OnStreamData(int handle, int dataType, const char *data, int length, uint32_t stampLow,
                             uint32_t stampHigh, const QvFrameInfo *info, void *user);
    static void OnAlarm(int reserved, int code, int a, int b, int c, int d, void *user);
    static void OnTalk(int talkHandle, int dataType, const char *data, int length, int a, int b,
                       const QvFrameInfo *info, void *user);
    static void OnPlayData(int handle, int dataType, const char *data, int length, void *user);
    static void OnFileData(int loginId, int dataType, const char *data, int length, int64_t done, int64_t total,
                           void *user);

    int StartPlayback(const QvTimeRange &range, int total, PlayPosCallback posCb, StreamDataCallback dataCb,
                      void *user);
    CRecordSearchRunner::Answer RunSearch(const RecordQueryInfo &query, const CRecordSearchRunner::Page &sendPage);
    void ReportDownload(const std::shared_ptr<DownloadState> &download, int position);

    CDorvaneManager *const m_manager;
    int m_loginId = 0;
    int m_port = 0;
    std::string m_address;

    std::mutex m_startMutex;  // one live start at a time: its first frames may come before it returns
    std::mutex m_streamMutex; // guards the members below
    std::map<int, std::shared_ptr<Live>> m_streams;
    std::shared_ptr<Live> m_pendingLive;
    std::map<int, std::shared_ptr<Playback>> m_playbacks;
    std::shared_ptr<DownloadState> m_download;
    int m_alarmHandle = 0;
    int m_alarmUsers = 0; // live streams sharing the one alarm subscription
    TalkDataCallback m_talkCallback = nullptr;
    void *m_talkUser = nullptr;

    CRecordSearchRunner m_search; // last: its thread ends before the members it reads go
};
