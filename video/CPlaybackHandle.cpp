/*
 * Runs the playback windows: recordings played or downloaded from devices through requests on the
 * logic bus, and local files played on decode channels. Each device start draws a session id from
 * the context's sequence counter, keeps the play info in CPlaybackStore under it, fills the
 * window's record and posts MSG_PB_START. The bus brings start and stop replies back to
 * OnLogicReply, which finds the window again through the store by session, and on failure resets
 * it and forgets the session. Local files end through a decode callback that queues the next file
 * of the list. The timeline helpers paint one pixel per second of a day.
 */
#include "video/CPlaybackHandle.h"

#include <QDateTime>
#include <QFile>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "app/OperationErrorTexts.h"
#include "app/Tr.h"
#include "core/ToolFunctions.h"
#include "decode/CDecodeChannel.h"
#include "decode/CDecodeChannelMgr.h"
#include "engine/CDeviceRef.h"
#include "model/CPlaybackStore.h"
#include "model/UserRights.h"
#include "msg/LogicMsgIds.h"
#include "msg/PlaybackMsgFields.h"
#include "video/CChannelGate.h"
#include "video/CLogicBus.h"
#include "video/CPlaybackHost.h"

namespace {
// Created on the first GetInstance and deleted by ReleaseInstance; a GetInstance after the release
// creates a new one.
CPlaybackHandle *g_handle = nullptr;

// PlayPlaying and PlayPaused are the values of a window's m_nPlayState; BusyResult is the start
// reply's result that gets the busy texts. VolumeStep turns a level into a decoder volume: level
// 10 gives 65530, just under the 16-bit top of 65535.
enum { PlayPlaying = 1, PlayPaused = 2, TypePlayback = 2, VolumeStep = 6553, BusyResult = -10 };
// Status codes handed to the host's FlushDownLoadStatus with a download's session.
enum { DownloadWaiting = 0, DownloadRunning = 1, DownloadRefused = 4 };

// Record kinds H, A, D, R, M, I.
const QRgb kRecordTypeColors[6] = {qRgb(255, 241, 0), qRgb(0, 0, 255), qRgb(231, 129, 39),
                                   qRgb(0, 255, 0),   qRgb(255, 0, 0), qRgb(145, 65, 255)};
// A recording of a kind the table does not know: shown, in a neutral colour.
const QRgb kOtherKindColor = qRgb(160, 160, 160);

// The decode channel calls this with its port, and with the handle given to SetFileEndCallBack as
// `user`.
void LocalFileEndCallback(int port, void *user)
{
    if (auto *handle = static_cast<CPlaybackHandle *>(user))
        handle->OnLocalFileEnd(port);
}

// Every request here carries its session id and mode in PbStart's fields; the bus writes its own
// sequence number into the message when it is posted.
Inner_Msg_t Request(int msgId, int sessionId, int mode)
{
    Inner_Msg_t msg;
    msg.msgId = msgId;
    msg.kind = MSG_KIND_REQUEST;
    PbStart::session(msg) = sessionId;
    PbStart::mode(msg) = mode;
    return msg;
}

// Direction and level of a speed of the window (x1024): 1 faster by 0..3 doublings, 0 slower.
void SpeedStep(int speed, int *direction, int *level)
{
    // With SpeedNormal as the unit, 4 × SpeedNormal halves twice down to it: direction 1, level 2;
    // SpeedNormal / 4 doubles twice up: direction 0, level 2; SpeedNormal itself gives direction
    // 1, level 0.
    int steps = 0;
    for (int s = speed; s > CPlaybackHandle::SpeedNormal; s /= 2)
        ++steps;
    for (int s = speed; s < CPlaybackHandle::SpeedNormal; s *= 2)
        ++steps;
    *direction = speed >= CPlaybackHandle::SpeedNormal ? 1 : 0;
    *level = steps;
}

int SecondOfDay(const QDateTime &t)
{
    // 0 to 86399 in local time, which FillTimeline uses as a pixel index: 10:00:30 is 36030.
    return t.time().hour() * 3600 + t.time().minute() * 60 + t.time().second();
}
}

CPlaybackHandle *CPlaybackHandle::GetInstance()
{
    if (!g_handle)
        g_handle = new CPlaybackHandle();
    return g_handle;
}

void CPlaybackHandle::ReleaseInstance()
{
    delete g_handle;
    g_handle = nullptr;
}

CPlayWndInfo *CPlaybackHandle::Window(int window) const
{
    // Indices outside 0..Windows-1 give null, which the callers check before touching the record.
    if (window < 0 || window >= Windows)
        return nullptr;
    return CAppContext::GetInstance()->GetPlaybackWnd(window);
}

CDecodeChannel *CPlaybackHandle::Channel(int window)
{
    if (window < 0 || window >= Windows)
        return nullptr;
    // A window's decode channel is number window + ChannelBase; OnLocalFileEnd subtracts
    // ChannelBase to find the window again.
    return CDecodeChannelMgr::GetInstance()->GetChannel(window + ChannelBase);
}

void CPlaybackHandle::Post(Inner_Msg_t &msg)
{
    // With no bus set the message is dropped without notice.
    if (CLogicBus *bus = m_bus.load())
        bus->Post(&msg);
}

int CPlaybackHandle::NewSessionId() const
{
    // Drawn from the same counter as the bus's request sequence numbers, so a session id and a
    // request number never coincide.
    return CAppContext::GetInstance()->NextSequence();
}

void CPlaybackHandle::ShowActive(int window)
{
    // Only the page's active playback window is announced.
    if (window == CAppContext::GetInstance()->m_nActivePlaybackWnd)
        emit sig_activeWnd(window);
}

void CPlaybackHandle::QueryRecordFile(int queryId)
{
    // The query id travels as the session, with mode 0.
    Inner_Msg_t msg = Request(MSG_PB_QUERY_FILE, queryId, 0);
    Post(msg);
}

bool CPlaybackHandle::StartFilePlayback(Series_Play_Info_t *info)
{
    CPlayWndInfo *wnd = info ? Window(info->nWndNo) : nullptr;
    if (!wnd)
        return false;
    // byTimeSpan stays 1 unless the device has bIp 3 and LoginInfo32 0; the device reference is
    // held only for this block.
    int byTimeSpan = 1;
    bool tool = false;
    {
        CDeviceRef device(info->lDevID);
        if (device) {
            if (device->bIp == 3 && device->LoginInfo32 == 0)
                byTimeSpan = 0;
            // m_bBelowChannelCount gets whether the channel number is below the device's
            // LoginInfo12; with no device it is false.
            tool = info->nChannel < device->LoginInfo12;
        }
    }
    // The close runs before the new session id is written into the window, because it stops the
    // window's current session by the id the window holds; in the other order the old session's
    // stop would not match and it would keep playing.
    CloseWindow(info->nWndNo);
    info->lPlayID = NewSessionId();
    // The store is keyed by the new id, the same session OnStartReply looks up to find this
    // window.
    CPlaybackStore::GetInstance()->SetFilePlayback(info->lPlayID, info);
    wnd->m_nDeviceId = info->lDevID;
    wnd->m_nChannel = info->nChannel;
    // With no current file the window's size and time fields keep what the close left.
    if (const VG_Record_File_Info *entry = info->Current()) {
        wnd->m_nFileSize = int(entry->dwFileSize);
        wnd->m_nRecordType = entry->bKeep;
        wnd->m_nBeginTime = entry->tStart;
        wnd->m_nPlayTime = entry->tStart;
        wnd->m_nEndTime = entry->tEnd;
    }
    wnd->m_nPlaybackId = info->lPlayID;
    wnd->m_nMode = StatusDevice;
    wnd->m_nPlayState = PlayPlaying;
    wnd->m_nPlaybackMode = PbStart::ModeFile;
    wnd->m_bBelowChannelCount = tool;
    Inner_Msg_t msg = Request(MSG_PB_START, info->lPlayID, PbStart::ModeFile);
    PbStart::byTimeSpan(msg) = byTimeSpan;
    Post(msg);
    return true;
}

namespace {
// The local target of a download in a message's first text; false when it does not fit whole.
bool PutPath(Inner_Msg_t *msg, const QString &path)
{
    const QByteArray bytes = path.toUtf8();
    // An empty path, or one of INNER_MSG_TEXT_LEN bytes or more, is refused; OnStartReply reads
    // the path back bounded by that length to remove a failed download's file.
    if (bytes.isEmpty() || bytes.size() >= INNER_MSG_TEXT_LEN)
        return false;
    std::memcpy(msg->text[0], bytes.constData(), size_t(bytes.size()));
    return true;
}
}

bool CPlaybackHandle::StartFileDownload(Series_Play_Info_t *info, const QString &path)
{
    if (!info)
        return false;
    Inner_Msg_t msg = Request(MSG_PB_START, 0, PbStart::ModeFileDownload);
    // The path is checked before a session id is drawn or anything stored, so a refused path
    // leaves no record; the session field is filled once the id exists.
    if (!PutPath(&msg, path))
        return false;
    info->lPlayID = NewSessionId();
    CPlaybackStore::GetInstance()->SetFilePlayback(info->lPlayID, info);
    PbStart::session(msg) = info->lPlayID;
    Post(msg);
    return true;
}

bool CPlaybackHandle::StopFilePlayback(int sessionId, bool final)
{
    CPlaybackStore *store = CPlaybackStore::GetInstance();
    Series_Play_Info_t info;
    // Fails when the session is not in the store, or when the window has since been given another
    // session.
    if (!store->GetFilePlayback(sessionId, &info))
        return false;
    CPlayWndInfo *wnd = Window(info.nWndNo);
    if (!wnd || wnd->m_nPlaybackId != sessionId)
        return false;
    Inner_Msg_t stop = Request(MSG_PB_STOP, sessionId, PbStart::ModeFile);
    // The stop is posted whether the session ends or moves on; `final` tells OnStopReply whether
    // to forget the session record.
    PbStop::reserved(stop) = -1;
    PbStop::final(stop) = final ? 1 : 0;
    PbStop::window(stop) = info.nWndNo;
    Post(stop);
    if (final) {
        wnd->Reset();
        return true;
    }
    // Not final: the same session moves to the next file of its list and is started again at
    // normal speed.
    store->NextFilePlayback(sessionId, &info);
    const VG_Record_File_Info *entry = info.Current();
    if (!entry) {
        // The list is played through: nothing is left to start.
        wnd->Reset();
        return true;
    }
    wnd->m_nSpeed = SpeedNormal;
    wnd->m_nFileSize = int(entry->dwFileSize);
    wnd->m_nRecordType = entry->bKeep;
    wnd->m_nBeginTime = entry->tStart;
    wnd->m_nPlayTime = entry->tStart;
    wnd->m_nEndTime = entry->tEnd;
    int byTimeSpan = 1;
    {
        CDeviceRef device(info.lDevID);
        // Here byTimeSpan is 0 for any device with bIp 3.
        if (device && device->bIp == 3)
            byTimeSpan = 0;
    }
    Inner_Msg_t start = Request(MSG_PB_START, sessionId, PbStart::ModeFile);
    PbStart::byTimeSpan(start) = byTimeSpan;
    Post(start);
    return true;
}

bool CPlaybackHandle::StopFileDownload(int sessionId)
{
    // Posted without checking the store; OnStopReply removes the download's record. Always true.
    Inner_Msg_t msg = Request(MSG_PB_STOP, sessionId, PbStart::ModeFileDownload);
    Post(msg);
    return true;
}

bool CPlaybackHandle::StartTimePlayback(TimePlaybackInfo *info, bool flag)
{
    CPlayWndInfo *wnd = info ? Window(info->windowIndex) : nullptr;
    if (!wnd)
        return false;
    CloseWindow(info->windowIndex);
    info->sessionId = NewSessionId();
    // The window's handles go into the info before it is stored, so the stored copy carries them.
    info->window = reinterpret_cast<intptr_t>(wnd->m_pWnd);
    info->windowHandle = wnd->m_hWnd;
    bool tool = false;
    {
        CDeviceRef device(info->deviceId);
        tool = device && info->channel < device->LoginInfo12;
    }
    wnd->m_nDeviceId = info->deviceId;
    wnd->m_nChannel = info->channel;
    wnd->m_nBeginTime = info->rangeStart;
    wnd->m_nEndTime = info->rangeEnd;
    wnd->m_nPlaybackId = info->sessionId;
    wnd->m_bBelowChannelCount = tool;
    wnd->m_nMode = StatusDevice;
    wnd->m_bTimePlayback = true;
    wnd->m_nPlayState = PlayPlaying;
    wnd->m_nPlaybackMode = PbStart::ModeTime;
    // Stays set until OnStartReply clears it, whatever the reply's result.
    wnd->m_bSeekPending = true;
    CPlaybackStore *store = CPlaybackStore::GetInstance();
    store->SetTimePlayback(info->sessionId, info);
    RecordResultCopy found;
    // When the store holds a record search result for this device and channel, a bar of
    // TimeBarPixels pixels is painted from its files and saved into the window as frame bytes.
    if (store->GetRecordResultFor(info->deviceId, info->channel, &found)) {
        std::vector<uint32_t> bar(TimeBarPixels);
        PaintTimeline(bar.data(), TimeBarPixels, found.files);
        wnd->SaveFrame(reinterpret_cast<const uint8_t *>(bar.data()));
    }
    Inner_Msg_t msg = Request(MSG_PB_START, info->sessionId, PbStart::ModeTime);
    PbStart::syncFollower(msg) = flag ? 1 : 0;
    Post(msg);
    return true;
}

bool CPlaybackHandle::StartTimeDownload(TimePlaybackInfo *info, const QString &path)
{
    if (!info)
        return false;
    Inner_Msg_t msg = Request(MSG_PB_START, 0, PbStart::ModeTimeDownload);
    if (!PutPath(&msg, path))
        return false;
    info->sessionId = NewSessionId();
    CPlaybackStore::GetInstance()->SetTimePlayback(info->sessionId, info);
    PbStart::session(msg) = info->sessionId;
    Post(msg);
    return true;
}

bool CPlaybackHandle::StopTimePlayback(int sessionId)
{
    TimePlaybackInfo info;
    if (!CPlaybackStore::GetInstance()->GetTimePlayback(sessionId, &info))
        return false;
    CPlayWndInfo *wnd = Window(info.windowIndex);
    if (!wnd || wnd->m_nPlaybackId != sessionId)
        return false;
    Inner_Msg_t msg = Request(MSG_PB_STOP, sessionId, PbStart::ModeTime);
    PbStop::reserved(msg) = -1;
    PbStop::window(msg) = info.windowIndex;
    Post(msg);
    wnd->Reset();
    return true;
}

bool CPlaybackHandle::StopTimeDownload(int sessionId)
{
    Inner_Msg_t msg = Request(MSG_PB_STOP, sessionId, PbStart::ModeTimeDownload);
    Post(msg);
    return true;
}

int CPlaybackHandle::StartTimePlaybackList(std::vector<TimePlaybackInfo> &list)
{
    // Window 0 starts as the leader and every other window as a sync follower; syncPlayback then
    // makes SeekAllTime seek them all. The count is the list's size, whether or not each start
    // succeeded.
    for (TimePlaybackInfo &info : list)
        StartTimePlayback(&info, info.windowIndex != 0);
    syncPlayback = true;
    return int(list.size());
}

void CPlaybackHandle::CloseWindow(int window)
{
    CPlayWndInfo *wnd = Window(window);
    if (!wnd)
        return;
    // A device session is stopped through its own stop call, which resets the window only if the
    // session still owns it; a local file is stopped on its decode channel, a running clip first,
    // and the window reset. An idle window is left alone.
    if (wnd->m_nMode == StatusDevice) {
        if (wnd->m_bTimePlayback)
            StopTimePlayback(wnd->m_nPlaybackId);
        else
            StopFilePlayback(wnd->m_nPlaybackId, true);
    } else if (wnd->m_nMode == StatusLocal) {
        if (CDecodeChannel *decode = Channel(window)) {
            if (wnd->m_bRecording)
                decode->StopDataRecord(0);
            decode->StopPlay(0, 1);
            decode->CloseFile(0);
            decode->RemoveAllWindows();
        }
        wnd->Reset();
    }
}

void CPlaybackHandle::CloseAllWindows()
{
    for (int i = 0; i < Windows; ++i)
        CloseWindow(i);
    // Cleared after the closes, so later seeks go to one window only.
    syncPlayback = false;
}

bool CPlaybackHandle::StartLocalPlayback(Series_Play_Info_t info, bool store)
{
    const int window = info.nWndNo;
    CPlayWndInfo *wnd = Window(window);
    if (!wnd)
        return false;
    CPlaybackStore *records = CPlaybackStore::GetInstance();
    // A fresh list gets a new session and store record; the next file of a running list (store
    // false) keeps its session.
    if (store) {
        info.lPlayID = NewSessionId();
        records->SetFilePlayback(info.lPlayID, &info);
    }
    // The close comes after storing but before opening, so the decode channel is free for the new
    // file.
    CloseWindow(window);
    CDecodeChannel *decode = Channel(window);
    const VG_Record_File_Info *entry = info.Current();
    bool started = false;
    if (decode && entry && decode->OpenFile(0, 0, entry->szFileName)) {
        records->SetFilePlaybackField(info.lPlayID, decode->PlayFac());
        decode->AddWindow(wnd->m_pWnd, wnd->m_hWnd, 0);
        started = decode->StartPlay(wnd->m_hWnd);
        // A file that opens but does not start playing is closed and its windows removed again.
        if (!started) {
            decode->CloseFile(0);
            decode->RemoveAllWindows();
        }
    }
    if (started) {
        // The end callback and the window's local state are set only for a started file; the host
        // is updated in either case.
        decode->SetFileEndCallBack(0, reinterpret_cast<void *>(&LocalFileEndCallback), this);
        wnd->m_bSound = true;
        wnd->m_nMode = StatusLocal;
        wnd->m_nPlaybackId = info.lPlayID;
        wnd->m_nPlayState = PlayPlaying;
        wnd->m_bBelowChannelCount = true;
    }
    if (CPlaybackHost *host = m_host.load()) {
        host->EnableRefresWnd(window, false, TypePlayback);
        host->SetToolBtnEnable(true, true);
    }
    ShowActive(window);
    return started;
}

void CPlaybackHandle::OnLocalFileEnd(int channelIndex)
{
    // The port cannot be closed and opened again inside its own callback: the next file starts in
    // the controller's thread.
    const int window = channelIndex - ChannelBase;
    QMetaObject::invokeMethod(
        this, [this, window] { PlayNextLocalFile(window); }, Qt::QueuedConnection);
}

void CPlaybackHandle::PlayNextLocalFile(int window)
{
    // The pump thread reads and writes the same records under the page's lock.
    if (CPlaybackHost *host = m_host.load())
        host->WithWindowLock([this, window] { PlayNextLocalFileLocked(window); });
    else
        PlayNextLocalFileLocked(window);
}

void CPlaybackHandle::PlayNextLocalFileLocked(int window)
{
    CPlayWndInfo *wnd = Window(window);
    // An idle window was closed meanwhile, and a false NextFilePlayback ends here too: nothing
    // more plays.
    if (!wnd || wnd->m_nMode == StatusIdle)
        return;
    Series_Play_Info_t info;
    if (!CPlaybackStore::GetInstance()->NextFilePlayback(wnd->m_nPlaybackId, &info))
        return;
    CloseWindow(window);
    if (CPlaybackHost *host = m_host.load())
        host->ResetWndBtnStatus(window);
    // The next file plays under the same session (store false); with none left the window stays
    // closed.
    if (info.Current())
        StartLocalPlayback(info, false);
}

bool CPlaybackHandle::Pause(int window)
{
    CPlayWndInfo *wnd = Window(window);
    if (!wnd)
        return false;
    if (wnd->m_nMode == StatusDevice) {
        Inner_Msg_t msg =
            Request(MSG_PB_PAUSE, wnd->m_nPlaybackId, wnd->m_bTimePlayback ? PbStart::ModeTime : PbStart::ModeFile);
        PbPause::reserved(msg) = -1;
        // Device playback sends pause 1 when playing and 0 to resume, and flips the window's state
        // at once without waiting for the reply; local playback flips only when the decoder
        // accepts.
        PbPause::pause(msg) = wnd->m_nPlayState == PlayPlaying ? 1 : 0;
        PbPause::window(msg) = window;
        Post(msg);
        wnd->m_nPlayState = wnd->m_nPlayState == PlayPlaying ? PlayPaused : PlayPlaying;
        return true;
    }
    if (wnd->m_nMode == StatusLocal) {
        CDecodeChannel *decode = Channel(window);
        const bool pause = wnd->m_nPlayState == PlayPlaying;
        if (!decode || !decode->Pause(0, pause))
            return false;
        wnd->m_nPlayState = pause ? PlayPaused : PlayPlaying;
        return true;
    }
    return false;
}

bool CPlaybackHandle::SeekTime(int window, int value)
{
    CPlayWndInfo *wnd = Window(window);
    if (!wnd)
        return false;
    CDecodeChannel *decode = Channel(window);
    if (wnd->m_nMode == StatusDevice) {
        Inner_Msg_t msg =
            Request(MSG_PB_SEEK, wnd->m_nPlaybackId, wnd->m_bTimePlayback ? PbStart::ModeTime : PbStart::ModeFile);
        PbSeek::reserved(msg) = -1;
        PbSeek::restart(msg) = 1;
        PbSeek::position(msg) = value;
        PbSeek::window(msg) = window;
        Post(msg);
        // The seek is marked pending with the wall-clock second it began, and the decoder's
        // position is set to -1.
        wnd->m_bSeekPending = true;
        wnd->m_nSeekTime = int(QDateTime::currentSecsSinceEpoch());
        if (decode)
            decode->SetPlayPos(0, -1.0f);
        return true;
    }
    if (wnd->m_nMode == StatusLocal)
        return decode && decode->SetPlayPos(0, float(value) / 1000.0f);
    return false;
}

void CPlaybackHandle::SeekAllTime(const TimePlaybackInfo *info)
{
    if (!info)
        return;
    CPlaybackStore *store = CPlaybackStore::GetInstance();
    // The reply brings the window named in the request back to normal playing: the seeking one, not
    // window 0.
    auto seek = [&](int sessionId, int window) {
        // The start point is kept in the store by session; the request itself carries no position.
        store->SetTimePlayFrom(sessionId, info->playFrom);
        Inner_Msg_t msg = Request(MSG_PB_SEEK, sessionId, PbStart::ModeTime);
        PbSeek::reserved(msg) = -1;
        PbSeek::restart(msg) = 1;
        PbSeek::window(msg) = window;
        Post(msg);
    };
    if (!syncPlayback) {
        seek(info->sessionId, info->windowIndex);
        return;
    }
    for (int i = 0; i < Windows; ++i) {
        CPlayWndInfo *wnd = Window(i);
        // In sync mode each device window whose session is a time playback in the store is sought;
        // file sessions fail that lookup and are left out.
        if (wnd && wnd->m_nMode == StatusDevice && store->GetTimePlayback(wnd->m_nPlaybackId, nullptr))
            seek(wnd->m_nPlaybackId, i);
    }
}

bool CPlaybackHandle::ChangeSpeed(int window, bool faster)
{
    CPlayWndInfo *wnd = Window(window);
    if (!wnd || (wnd->m_nMode != StatusDevice && wnd->m_nMode != StatusLocal))
        return false;
    // Refused at the limit in the asked direction, or while paused. One step doubles or halves:
    // faster from SpeedNormal gives 2 × SpeedNormal.
    if ((faster ? wnd->m_nSpeed >= SpeedMax : wnd->m_nSpeed <= SpeedMin) || wnd->m_nPlayState == PlayPaused)
        return false;
    const int speed = faster ? wnd->m_nSpeed * 2 : wnd->m_nSpeed / 2;
    // A device session is also told the new speed as a direction and level; the window's decoder
    // is stepped too, and m_nSpeed changes only when the window has one.
    if (wnd->m_nMode == StatusDevice) {
        int direction = 0, level = 0;
        SpeedStep(speed, &direction, &level);
        Inner_Msg_t msg = Request(MSG_PB_SPEED, wnd->m_nPlaybackId, wnd->m_nPlaybackMode);
        PbSpeed::direction(msg) = direction;
        PbSpeed::level(msg) = level;
        Post(msg);
    }
    CDecodeChannel *decode = Channel(window);
    if (!decode)
        return false;
    if (faster)
        decode->PlayFast(0);
    else
        decode->PlaySlow(0);
    wnd->m_nSpeed = speed;
    return true;
}

bool CPlaybackHandle::Faster(int window)
{
    return ChangeSpeed(window, true);
}

bool CPlaybackHandle::Slower(int window)
{
    return ChangeSpeed(window, false);
}

bool CPlaybackHandle::SetSound(int window, bool on)
{
    CPlayWndInfo *wnd = Window(window);
    if (!wnd)
        return false;
    CDecodeChannel *decode = Channel(window);
    const bool busy = wnd->m_nMode == StatusDevice || wnd->m_nMode == StatusLocal;
    // Off silences every window; it fails only for a busy window without a decode channel, and an
    // idle window reports success.
    if (!on) {
        StopAllSound();
        if (busy && decode)
            wnd->m_bSound = false;
        return busy ? decode != nullptr : true;
    }
    // The sound card belongs to a two-way talk while one runs.
    if (!busy || !decode || CAppContext::GetInstance()->m_nTalkDevice != 0)
        return false;
    // Only one window plays sound: all others are stopped first.
    StopAllSound();
    wnd->m_bSound = true;
    return decode->PlaySound(0);
}

bool CPlaybackHandle::SetVolume(int window, int level)
{
    CDecodeChannel *decode = Window(window) ? Channel(window) : nullptr;
    // Level times VolumeStep: level 5 gives 32765, which GetVolume reads back as 5.
    return decode && decode->SetVolume(0, level * VolumeStep);
}

int CPlaybackHandle::GetVolume(int window)
{
    CPlayWndInfo *wnd = Window(window);
    CDecodeChannel *decode = Channel(window);
    if (!wnd || wnd->m_nMode == StatusIdle || !decode)
        return 1;
    // The low 16 bits of the decoder's volume scale to 0..10, then rise by one and cap at 10:
    // 32765 gives 4, then 5; 65535 gives 10. An idle window, or one without a channel, reads 1.
    const int v = int(unsigned(uint16_t(decode->GetVolume(0))) * 10 / 65535);
    return v < 10 ? v + 1 : 10;
}

bool CPlaybackHandle::CapturePicture(int window, const char *fileName, int pictureType)
{
    CDecodeChannel *decode = Window(window) ? Channel(window) : nullptr;
    return decode && decode->CatchPic(0, fileName, pictureType);
}

bool CPlaybackHandle::SetClipRecord(int window, const char *fileName, int type, bool start)
{
    CPlayWndInfo *wnd = Window(window);
    if (!wnd)
        return false;
    CDecodeChannel *decode = Channel(window);
    // CloseWindow reads the flag set below to stop a clip before closing a local file.
    bool ok = false;
    if (decode)
        ok = start ? decode->StartDataRecord(0, fileName, type) : decode->StopDataRecord(0);
    // The flag tells a running clip only.
    wnd->m_bRecording = start && ok;
    return ok;
}

bool CPlaybackHandle::SetDrawRect(int window, int x1, int y1, int x2, int y2)
{
    CPlayWndInfo *wnd = Window(window);
    CDecodeChannel *decode = Channel(window);
    // Needs a window that is not idle and a decode channel with a file open.
    if (!wnd || wnd->m_nMode == StatusIdle || !decode || !decode->IsOpen())
        return false;
    decode->SetDrawRect(wnd->m_pWnd, QPoint(x1, y1), QPoint(x2, y2));
    return true;
}

bool CPlaybackHandle::SetZoomRegion(int window, QPoint p1, QPoint p2)
{
    CPlayWndInfo *wnd = Window(window);
    CDecodeChannel *decode = Channel(window);
    if (!wnd || wnd->m_nMode == StatusIdle || !decode || !decode->IsOpen())
        return false;
    // The last argument is true when p2 lies at or right of p1.
    decode->SetDisplayRegion(wnd->m_pWnd, p1, p2, p2.x() >= p1.x());
    return true;
}

int CPlaybackHandle::OnLogicReply(const Inner_Msg_t *request, const Inner_Msg_t *reply)
{
    if (!request || !reply)
        return 0;
    // Only start and stop replies act; other playback replies are ignored.
    if (reply->msgId == MSG_PB_START)
        OnStartReply(*request, *reply);
    else if (reply->msgId == MSG_PB_STOP)
        OnStopReply(*request);
    return 0;
}

int CPlaybackHandle::OnLogicNotify(const Inner_Msg_t *)
{
    return 0;
}

int CPlaybackHandle::RefusedWindow(const Inner_Msg_t &request, const Inner_Msg_t &reply)
{
    // Only a start refused for lack of rights names a window: the time or file session's window
    // while the store still has it. Downloads and everything else give -1.
    if (reply.msgId != MSG_PB_START || reply.result != CChannelGate::NoRight)
        return -1;
    const int sessionId = int(PbStart::session(request));
    const int mode = int(PbStart::mode(request));
    CPlaybackStore *store = CPlaybackStore::GetInstance();
    if (mode == PbStart::ModeTime) {
        TimePlaybackInfo info;
        return store->GetTimePlayback(sessionId, &info) ? info.windowIndex : -1;
    }
    Series_Play_Info_t info;
    return mode == PbStart::ModeFile && store->GetFilePlayback(sessionId, &info) ? info.nWndNo : -1;
}

void CPlaybackHandle::OnStartReply(const Inner_Msg_t &request, const Inner_Msg_t &reply)
{
    CPlaybackStore *store = CPlaybackStore::GetInstance();
    CPlaybackHost *host = m_host.load();
    const int sessionId = int(PbStart::session(request));
    const int mode = int(PbStart::mode(request));
    const int result = reply.result;
    // Downloads have no window: success marks the row running; any failure forgets the session.
    if (mode == PbStart::ModeFileDownload || mode == PbStart::ModeTimeDownload) {
        if (result == 0) {
            if (host)
                host->FlushDownLoadStatus(sessionId, DownloadRunning, Tr("Playback.Down Loading"));
            return;
        }
        if (mode == PbStart::ModeFileDownload)
            store->RemoveFilePlayback(sessionId);
        else
            store->RemoveTimePlayback(sessionId);
        if (result == BusyResult || result == CChannelGate::NoRight) {
            // Refused before anything was written: the file at that path is not this download's.
            if (host)
                host->FlushDownLoadStatus(sessionId, DownloadRefused,
                                          result == BusyResult ? GetOperationErrorText(reply)
                                                               : CChannelGate::RefusedText(UserRights::PlaybackKind));
            return;
        }
        // Any other failure removes the file at the request's path; a negative result also sets
        // the row back to waiting.
        if (result < 0 && host)
            host->FlushDownLoadStatus(sessionId, DownloadWaiting, Tr("Playback.Waiting"));
        QFile::remove(QString::fromUtf8(request.text[0], int(qstrnlen(request.text[0], INNER_MSG_TEXT_LEN))));
        return;
    }
    int window = -1;
    if (mode == PbStart::ModeTime) {
        TimePlaybackInfo info;
        // A session missing from the store was stopped meanwhile, and its reply is ignored.
        if (!store->GetTimePlayback(sessionId, &info))
            return;
        window = info.windowIndex;
    } else {
        Series_Play_Info_t info;
        if (!store->GetFilePlayback(sessionId, &info))
            return;
        window = info.nWndNo;
    }
    CPlayWndInfo *wnd = Window(window);
    if (wnd && mode == PbStart::ModeTime)
        wnd->m_bSeekPending = false;
    // On failure the window is reset only if it still holds this session, since a later start may
    // own it; the session is forgotten, and a busy time playback shows a tip.
    if (result != 0) {
        if (wnd && wnd->m_nPlaybackId == sessionId)
            wnd->Reset();
        if (mode == PbStart::ModeTime) {
            store->RemoveTimePlayback(sessionId);
            if (result == BusyResult && host)
                host->showTipMessage(Tr("Tip.Download or open!"), true, 0);
        } else {
            store->RemoveFilePlayback(sessionId);
        }
    } else if (host) {
        host->EnableRefresWnd(window, false, TypePlayback);
        host->SetToolBtnEnable(true, true);
    }
    // Reached on success and on failure alike.
    ShowActive(window);
}

void CPlaybackHandle::OnStopReply(const Inner_Msg_t &request)
{
    CPlaybackStore *store = CPlaybackStore::GetInstance();
    const int sessionId = int(PbStop::session(request));
    const int mode = int(PbStop::mode(request));
    const int window = int(PbStop::window(request));
    CPlaybackHost *host = m_host.load();
    // File and time stops reset the window's buttons when the index is valid. A non-final file
    // stop keeps its record, since the session goes on with the next file.
    if ((mode == PbStart::ModeFile || mode == PbStart::ModeTime) && host && Window(window))
        host->ResetWndBtnStatus(window);
    // A stopped download is over as well: its record would otherwise stay for good.
    if ((mode == PbStart::ModeFile && PbStop::final(request) != 0) || mode == PbStart::ModeFileDownload)
        store->RemoveFilePlayback(sessionId);
    else if (mode == PbStart::ModeTime || mode == PbStart::ModeTimeDownload)
        store->RemoveTimePlayback(sessionId);
}

int CPlaybackHandle::ParseRecordTag(const char *fileName)
{
    if (!fileName)
        return -1;
    // Only the first bracket triple decides: "x[A]" gives 1, but "[x][A]" gives -1 since "[x]" is
    // met first. The scan stays within the name field's size.
    const size_t length = strnlen(fileName, sizeof(VG_Record_File_Info::szFileName));
    for (size_t i = 0; i + 2 < length; ++i) {
        if (fileName[i] != '[' || fileName[i + 2] != ']')
            continue;
        switch (fileName[i + 1]) {
        case 'H': return 0;
        case 'A': return 1;
        case 'D': return 2;
        case 'R': return 3;
        case 'M': return 4;
        case 'I': return 5;
        default: return -1;
        }
    }
    return -1;
}

QRgb CPlaybackHandle::RecordTypeColor(int kind)
{
    // Kinds 0 to 5 index the table in ParseRecordTag's order; anything else, such as a bRecordType
    // above 5, gets the neutral grey.
    return kind >= 0 && kind < 6 ? kRecordTypeColors[kind] : kOtherKindColor;
}

void CPlaybackHandle::FillTimeline(uint32_t *buffer, int count, const std::vector<VG_Record_File_Info> &entries)
{
    if (!buffer || count <= 0)
        return;
    for (const VG_Record_File_Info &entry : entries) {
        int kind = ParseRecordTag(entry.szFileName);
        // A name without a tag falls back to the entry's record type.
        if (kind == -1)
            kind = entry.bRecordType;
        const QRgb colour = RecordTypeColor(kind);
        const QDateTime start = QDateTime::fromSecsSinceEpoch(entry.tStart);
        const QDateTime end = QDateTime::fromSecsSinceEpoch(entry.tEnd);
        const int from = SecondOfDay(start);
        // Pixels run from the start's second of the day up to, not including, the end's: 10:00:00
        // to 10:00:30 paints 36000 to 36029. An entry ending on a later date runs to TimeBarPixels
        // - 1; later entries paint over earlier ones.
        const int to = end.date() > start.date() ? TimeBarPixels - 1 : SecondOfDay(end);
        for (int px = from; px < to && px < count; ++px)
            buffer[px] = colour;
    }
}

void CPlaybackHandle::PaintTimeline(uint32_t *buffer, int count, const std::vector<VG_Record_File_Info> &entries)
{
    if (!buffer || count <= 0)
        return;
    // 0x80 in every byte: the grey of a second without recording.
    std::fill(buffer, buffer + count, 0x80808080u);
    FillTimeline(buffer, count, entries);
}
