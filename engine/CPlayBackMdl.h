#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "SDK/common/QuvoSdk.h"
#include "engine/CProcessBase.h"
#include "engine/CTickThread.h"
#include "engine/IPlaybackListener.h"
#include "model/Series_Play_Info_t.h"
#include "model/TimePlaybackInfo.h"

class CPlaybackSession;

// Worker module MODULE_PLAYBACK: record search, playback and download of recordings kept on the
// devices. One session per device channel; the request records lie in the playback store and a
// request carries their id. A poll thread watches the data flow of every session and answers the
// record searches that no adapter answered in time.
class CPlayBackMdl : public CProcessBase, public IPlaybackListener
{
public:
    enum { ModuleId = MODULE_PLAYBACK };
    // Results of the requests beyond 0 and -1.
    enum { ResultRefused = 1, ResultNoDevice = -7, ResultBusy = -10 };

    explicit CPlayBackMdl(CProcessBase *router);
    ~CPlayBackMdl() override;

    void OnPlaybackEvent(int event, CPlaybackSession *session, int value) override;
    // The adapter's answer to a record search (count -1: failed).
    void OnRecordQueryResult(int parkKey, VG_Record_File_Info *entries, int count);

    int SessionCount();
    CPlaybackSession *FindSession(const std::string &key);

    // The pause between two data-flow checks (5000 ms) and how long a record search may wait for
    // its answer (30000 ms); tests shorten them.
    static void SetPollIntervalMs(int ms);
    static void SetQueryTimeoutMs(int ms);
    // Data-flow checks made so far (tests wait for passes with it).
    int PollPasses() const { return m_pollPasses; }

protected:
    int OnRequest(const Inner_Msg_Envelope_t *envelope) override;
    int OnNotify(const Inner_Msg_Envelope_t *envelope) override;
    int OnReply(const Inner_Msg_Envelope_t *reply, const Inner_Msg_Envelope_t *request) override;

private:
    int QueryRecordFile(const Inner_Msg_Envelope_t *envelope);
    int StartPlayback(const Inner_Msg_Envelope_t *envelope);
    int StopSession(const Inner_Msg_Envelope_t *envelope);
    int Control(const Inner_Msg_Envelope_t *envelope);
    // A request's record in the playback store, a file list or a time span, and the key of its channel.
    struct Record
    {
        Series_Play_Info_t file;
        TimePlaybackInfo span;
        int deviceId = 0;
        std::string key;
    };
    // The record of `id` (a time span by `timeRecord`); false when the store has none.
    static bool LoadRecord(int id, bool timeRecord, Record *out);
    void SendToGui(const Inner_Msg_t &msg);

    static void PollMain(intptr_t self);
    void PollLoop();
    void PollSessions();
    void ExpireQueries();

    std::map<std::string, CPlaybackSession *> m_sessions;
    std::mutex m_sessionsMutex;
    CTickThread m_pollThread;
    std::atomic<int> m_pollPasses{0};
    // Record searches waiting for their answer: park key -> when they give up.
    std::map<int, std::chrono::steady_clock::time_point> m_queryDeadlines;
    std::mutex m_queryMutex;
};
