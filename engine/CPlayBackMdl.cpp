/*
 * Serves the playback requests routed to this module: record-file searches, which the adapter
 * answers later, and start, stop, pause, seek and speed on sessions keyed by device and channel. A
 * search parks its request, gets a deadline in m_queryDeadlines and a ticket in g_queries, and
 * then ends in exactly one reply: from OnRecordQueryResult when the answer comes, or from
 * ExpireQueries when the deadline passes first. The poll thread, started in the constructor, runs
 * ExpireQueries and also polls live sessions for stalled streams. m_sessions owns the sessions and
 * deletes them on stop, on a refused first start and on destruction.
 */
#include "engine/CPlayBackMdl.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/CCallbackTickets.h"
#include "engine/CDeviceRef.h"
#include "engine/CPlaybackSession.h"
#include "engine/StreamFlowNotice.h"
#include "model/CDataCenter.h"
#include "model/CPlaybackStore.h"
#include "msg/LogicMsgIds.h"
#include "msg/PlaybackMsgFields.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkManager.h"

namespace {
// Milliseconds between stall polls of live sessions, read again after each poll.
std::atomic<int> g_pollIntervalMs{5000};
// How long a record search waits for the adapter before its parked request is answered with -1.
std::atomic<int> g_queryTimeoutMs{30000};

struct RecordQueryContext
{
    int parkKey;
    CPlayBackMdl *module;
};

// A search given up on, or whose module has gone, is dropped when its answer comes late.
CCallbackTickets<RecordQueryContext> g_queries;

// A count below 1 passes no entries, and any negative count becomes -1, which OnRecordQueryResult
// answers as a failure. A count of 0 is an empty success: nothing is added and the reply is 0.
void RecordQueryTrampoline(VG_Record_File_Info *entries, int count, void *user)
{
    g_queries.Redeem(user, [&](const RecordQueryContext &context) {
        context.module->OnRecordQueryResult(context.parkKey, count < 1 ? nullptr : entries, count < 0 ? -1 : count);
    });
}

// Modes 1 and 3 play from a stored time span, and modes 0 and 2 from a stored file record.
bool IsTimeMode(intptr_t mode)
{
    return mode == 1 || mode == 3;
}
}

void CPlayBackMdl::SetPollIntervalMs(int ms)
{
    g_pollIntervalMs = ms;
}

void CPlayBackMdl::SetQueryTimeoutMs(int ms)
{
    g_queryTimeoutMs = ms;
}

CPlayBackMdl::CPlayBackMdl(CProcessBase *router) : CProcessBase(router, false)
{
    m_pollThread.Start(&CPlayBackMdl::PollMain, reinterpret_cast<intptr_t>(this));
}

// This module's tickets are dropped first, so an answer redeemed afterwards does not call into it.
// Sessions are deleted only after the poll thread has stopped.
CPlayBackMdl::~CPlayBackMdl()
{
    g_queries.DropIf([this](const RecordQueryContext &c) { return c.module == this; });
    m_pollThread.Stop();
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    for (auto &item : m_sessions)
        delete item.second;
    m_sessions.clear();
}

int CPlayBackMdl::SessionCount()
{
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    return int(m_sessions.size());
}

// The pointer is returned after the lock is released, and the session stays owned by m_sessions.
CPlaybackSession *CPlayBackMdl::FindSession(const std::string &key)
{
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    auto it = m_sessions.find(key);
    return it == m_sessions.end() ? nullptr : it->second;
}

int CPlayBackMdl::OnRequest(const Inner_Msg_Envelope_t *envelope)
{
    switch (envelope->msg.msgId) {
    case MSG_PB_QUERY_FILE: return QueryRecordFile(envelope);
    case MSG_PB_START: return StartPlayback(envelope);
    case MSG_PB_STOP: return StopSession(envelope);
    case MSG_PB_PAUSE:
    case MSG_PB_SEEK:
    case MSG_PB_SPEED: return Control(envelope);
    default: return -1;
    }
}

int CPlayBackMdl::OnNotify(const Inner_Msg_Envelope_t *)
{
    return -1;
}

int CPlayBackMdl::OnReply(const Inner_Msg_Envelope_t *, const Inner_Msg_Envelope_t *)
{
    return -1;
}

// Returns the adapter's result. On 0 the reply comes later, through OnRecordQueryResult or
// ExpireQueries; on a refusal the parked request, deadline and ticket are all removed here.
int CPlayBackMdl::QueryRecordFile(const Inner_Msg_Envelope_t *envelope)
{
    CPlaybackStore *store = CPlaybackStore::GetInstance();
    RecordQueryInfo query;
    if (store->GetRecordQuery(int(PbQuery::queryId(envelope->msg)), &query) != 0)
        return -1;
    CNetSdkWrapper *wrapper = nullptr;
    {
        // The device reference ends with this block, before the adapter is called.
        CDeviceRef device(int(query.dwDeviceId));
        if (!device || device->loginHandle == 0)
            return -1;
        wrapper = CSdkManager::GetInstance()->GetNetSdk(device->DevFac);
        query.nLoginHandle = device->loginHandle;
    }
    if (!wrapper)
        return -1;
    query.nStreamType = store->playbackStream;
    // The request is parked and given its deadline before the adapter call, so an answer that
    // arrives during the call finds both.
    const int key = ParkRequest(envelope);
    {
        std::lock_guard<std::mutex> lock(m_queryMutex);
        m_queryDeadlines[key] = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_queryTimeoutMs.load());
    }
    // The poll thread sleeps to its next own deadline, which this one may precede.
    m_pollThread.Wake();
    void *ticket = g_queries.Issue(RecordQueryContext{key, this});
    const int result = wrapper->QueryRecrodFile(&query, RecordQueryTrampoline, ticket);
    if (result != 0) {
        // Refused at once: the adapter keeps nothing and calls nothing back.
        g_queries.Drop(ticket);
        // The parked request is taken only to discard it.
        Inner_Msg_Envelope_t parked;
        TakeParked(key, &parked);
        std::lock_guard<std::mutex> lock(m_queryMutex);
        m_queryDeadlines.erase(key);
    }
    return result;
}

// The answer's rows are appended under the query id carried by the parked request. A count of -1
// replies -1 and stores nothing.
void CPlayBackMdl::OnRecordQueryResult(int parkKey, VG_Record_File_Info *entries, int count)
{
    {
        std::lock_guard<std::mutex> lock(m_queryMutex);
        m_queryDeadlines.erase(parkKey);
    }
    Inner_Msg_Envelope_t request;
    // Already answered -1 when the search gave up waiting: the late answer changes nothing.
    if (TakeParked(parkKey, &request) != 0)
        return;
    int result = -1;
    if (count >= 0) {
        CPlaybackStore::GetInstance()->AppendRecordResult(int(PbQuery::queryId(request.msg)), entries, count);
        result = 0;
    }
    Inner_Msg_Envelope_t reply;
    MakeReply(&request, &reply, result);
    SendMessage(&reply);
}

// Expired keys are collected under the lock and answered after it is released. A failed TakeParked
// means the adapter's answer was handled first.
void CPlayBackMdl::ExpireQueries()
{
    std::vector<int> expired;
    {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> lock(m_queryMutex);
        for (auto it = m_queryDeadlines.begin(); it != m_queryDeadlines.end();) {
            if (it->second <= now) {
                expired.push_back(it->first);
                it = m_queryDeadlines.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (int key : expired) {
        g_queries.DropIf([key, this](const RecordQueryContext &c) { return c.module == this && c.parkKey == key; });
        Inner_Msg_Envelope_t request;
        if (TakeParked(key, &request) != 0)
            continue;
        Inner_Msg_Envelope_t reply;
        MakeReply(&request, &reply, -1);
        SendMessage(&reply);
    }
}

// Only the record kind asked for is filled. The key depends only on device and channel, so file
// and time playback of one channel share a session.
bool CPlayBackMdl::LoadRecord(int id, bool timeRecord, Record *out)
{
    CPlaybackStore *store = CPlaybackStore::GetInstance();
    int deviceId = 0, channel = 0;
    if (timeRecord) {
        if (!store->GetTimePlayback(id, &out->span))
            return false;
        deviceId = out->span.deviceId;
        channel = out->span.channel;
    } else {
        if (!store->GetFilePlayback(id, &out->file))
            return false;
        deviceId = out->file.lDevID;
        channel = out->file.nChannel;
    }
    out->deviceId = deviceId;
    out->key = CDataCenter::ChannelKey(deviceId, channel);
    return true;
}

// The device only has to exist, not be logged in. An existing session with a live handle answers
// ResultBusy.
int CPlayBackMdl::StartPlayback(const Inner_Msg_Envelope_t *envelope)
{
    const Inner_Msg_t &msg = envelope->msg;
    const int mode = int(PbStart::mode(msg));
    if (mode < 0 || mode > 3)
        return -1;
    Record record;
    if (!LoadRecord(int(PbStart::session(msg)), IsTimeMode(mode), &record))
        return -1;
    {
        CDeviceRef device(record.deviceId);
        if (!device)
            return ResultNoDevice;
    }
    CPlaybackSession *session = nullptr;
    bool created = false;
    {
        std::lock_guard<std::mutex> lock(m_sessionsMutex);
        auto it = m_sessions.find(record.key);
        if (it == m_sessions.end()) {
            it = m_sessions.emplace(record.key, new CPlaybackSession(this)).first;
            created = true;
        }
        session = it->second;
    }
    if (session->Handle())
        return ResultBusy;
    if (mode == CPlaybackSession::DownloadFile)
        session->SetOpenAfterStop(record.file.bHideProgress != 0);
    if (mode == CPlaybackSession::DownloadFile || mode == CPlaybackSession::DownloadTime)
        session->SetLocalPath(QByteArray(msg.text[0], int(strnlen(msg.text[0], INNER_MSG_TEXT_LEN))));
    const int handle = IsTimeMode(mode)
        ? session->StartByTime(mode == CPlaybackSession::DownloadTime, record.span)
        : session->StartByFile(mode == CPlaybackSession::DownloadFile, record.file, PbStart::byTimeSpan(msg) != 0, 0);
    if (handle == 0) {
        // The page sends no stop after a refused start: a session made for it would stay for ever.
        if (created) {
            std::lock_guard<std::mutex> lock(m_sessionsMutex);
            m_sessions.erase(record.key);
            delete session;
        }
        return -1;
    }
    return ReplyOk(envelope);
}

int CPlayBackMdl::StopSession(const Inner_Msg_Envelope_t *envelope)
{
    Record record;
    CPlaybackSession *session =
        LoadRecord(int(PbStop::session(envelope->msg)), IsTimeMode(PbStop::mode(envelope->msg)), &record)
        ? FindSession(record.key)
        : nullptr;
    if (!session)
        return -1;
    session->Stop();
    {
        std::lock_guard<std::mutex> lock(m_sessionsMutex);
        m_sessions.erase(record.key);
        delete session;
    }
    return ReplyOk(envelope);
}

int CPlayBackMdl::Control(const Inner_Msg_Envelope_t *envelope)
{
    const Inner_Msg_t &msg = envelope->msg;
    // Speed takes any non-zero mode as a time record, while pause and seek use IsTimeMode. So mode
    // 2 finds the time record for speed but the file record for seek.
    const bool timeRecord = msg.msgId == MSG_PB_SPEED ? PbSeek::mode(msg) != 0 : IsTimeMode(PbSeek::mode(msg));
    Record record;
    CPlaybackSession *session =
        LoadRecord(int(PbSeek::session(msg)), timeRecord, &record) ? FindSession(record.key) : nullptr;
    if (!session)
        return -1;
    bool done = false;
    switch (msg.msgId) {
    case MSG_PB_PAUSE:
        // A failed toggle answers ResultRefused, not -1.
        if (!session->TogglePause())
            return ResultRefused;
        return ReplyOk(envelope);
    case MSG_PB_SEEK: {
        const bool restart = PbSeek::restart(msg) != 0;
        done = timeRecord ? session->SeekTime(record.span, restart)
                          : session->SeekFile(int(PbSeek::position(msg)), record.file, restart);
        break;
    }
    default: done = session->SetSpeed(int(PbSpeed::direction(msg)), int(PbSpeed::level(msg))); break;
    }
    return done ? ReplyOk(envelope) : -1;
}

void CPlayBackMdl::SendToGui(const Inner_Msg_t &msg)
{
    Inner_Msg_Envelope_t env = MakeNotify(msg, MODULE_PLAYBACK, MODULE_GUI);
    SendMessage(&env);
}

// Value and total are filled only for position events.
void CPlayBackMdl::OnPlaybackEvent(int event, CPlaybackSession *session, int value)
{
    if (!session)
        return;
    Inner_Msg_t msg;
    msg.msgId = MSG_NTF_PLAYBACK;
    PlaybackNotify::event(msg) = event;
    PlaybackNotify::mode(msg) = session->GetMode();
    PlaybackNotify::session(msg) = session->SessionId();
    if (event == CPlaybackSession::EventPosition) {
        PlaybackNotify::value(msg) = value;
        PlaybackNotify::total(msg) = session->Total();
    }
    SendToGui(msg);
}

void CPlayBackMdl::PollMain(intptr_t self)
{
    reinterpret_cast<CPlayBackMdl *>(self)->PollLoop();
}

// Each pass first expires searches, then polls if a poll is due, then sleeps until the earlier of
// the next poll and the nearest search deadline. For example, with a poll 5000 ms away and a
// search due in 200 ms, it wakes at 200 ms and answers that search. The loop ends when WaitUntil
// returns false.
void CPlayBackMdl::PollLoop()
{
    auto nextPoll = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point due;
    do {
        ExpireQueries();
        if (std::chrono::steady_clock::now() >= nextPoll) {
            PollSessions();
            nextPoll = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_pollIntervalMs.load());
        }
        due = nextPoll;
        std::lock_guard<std::mutex> lock(m_queryMutex);
        for (const auto &item : m_queryDeadlines)
            due = std::min(due, item.second);
    } while (m_pollThread.WaitUntil(due));
}

void CPlayBackMdl::PollSessions()
{
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    for (auto &item : m_sessions) {
        CPlaybackSession *session = item.second;
        // A session left idle by a failed start has no stream to watch; a download has no data
        // callback, its progress and silence are the session's own to tell.
        if (!session->Handle() || session->IsDownload())
            continue;
        Inner_Msg_t msg;
        // The notice is sent only when MakeStreamFlowNotice builds one from the session's stall
        // state.
        if (MakeStreamFlowNotice(session->PollStall(), session->DeviceId(), session->Channel(), 1, &msg))
            SendToGui(msg);
    }
    // Counts completed poll passes, including passes with no live session.
    ++m_pollPasses;
}
