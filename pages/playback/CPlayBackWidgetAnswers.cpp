// The playback page's side that the main window's pump thread calls: replies to the playback
// requests, the playback notification and the decode-password notice. Widgets are reached only
// through the page's signals, which arrive queued in the GUI thread; a search answer is handed
// there whole.
#include "pages/playback/CPlayBackWidget.h"

#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "app/OperationErrorTexts.h"
#include "app/Tr.h"
#include "core/ToolFunctions.h"
#include "engine/CPlaybackSession.h"
#include "model/CPlaybackStore.h"
#include "model/TimePlaybackInfo.h"
#include "model/UserRights.h"
#include "msg/LogicMsgIds.h"
#include "msg/PlaybackMsgFields.h"
#include "pages/playback/CPlaybackPageRules.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CChannelGate.h"
#include "video/CPlaybackHandle.h"

#include <QDateTime>
#include <QThread>
#include <cstring>

namespace {
using S = CPlaybackSession;
// The type code FlushDownLoadStatus passes on for a download that failed.
enum { DownloadFailed = 4 };

// Reads request parameter i as an int; the seek reply takes its second window from index 3.
int P(const Inner_Msg_t &msg, int i)
{
    return int(msg.param[i]);
}

} // namespace

// Runs in the pump thread and always returns 0. A search answer is copied into a lambda and queued
// to the GUI thread. Start and stop replies go to the playback handle under the window lock. A
// seek reply either stops a refused restart or sets its windows back to normal speed. Any other
// request id is ignored.
int CPlayBackWidget::OnLogicMsgAck(const Inner_Msg_t &request, const Inner_Msg_t &reply)
{
    switch (request.msgId) {
    case MSG_PB_QUERY_FILE:
        // The Device panel's search chain (its cursor and last request id) is GUI-thread data.
        QMetaObject::invokeMethod(
            this, [this, request, reply] { OnRecordQueryAnswer(request, reply); }, Qt::AutoConnection);
        break;
    case MSG_PB_START:
    case MSG_PB_STOP: {
        Lock lock(m_wndMutex);
        // Read before the handle takes the reply. A window number from 0 to Windows-1 gets the
        // refusal text; any other value shows nothing.
        const int refused = CPlaybackHandle::RefusedWindow(request, reply);
        CPlaybackHandle::GetInstance()->OnLogicReply(&request, &reply);
        // The window stays closed and says why.
        if (refused >= 0 && refused < CPlaybackHandle::Windows)
            emit sig_SetWndMessage(refused, CChannelGate::RefusedText(UserRights::PlaybackKind));
        break;
    }
    case MSG_PB_SEEK: {
        // A refused restart has stopped the stream: the window would go on showing a playback that
        // no longer runs.
        if (reply.result != 0 && PbSeek::restart(request) != 0) {
            StopFailedPlayback(int(PbSeek::session(request)), int(PbSeek::mode(request)));
            break;
        }
        // A seek always resumes normal-speed playing of the window.
        Lock lock(m_wndMutex);
        // The reset applies only when the seek's window has a record: normal speed, play state 1,
        // no seek pending, the pause button in state 0.
        const int wnd = int(PbSeek::window(request));
        if (CPlayWndInfo *record = Wnd(wnd)) {
            record->m_nSpeed = CPlaybackHandle::SpeedNormal;
            record->m_nPlayState = 1;
            record->m_bSeekPending = false;
            emit sig_SetSpeedInfo(wnd, CPlaybackHandle::SpeedNormal);
            emit sig_SetWndBtnStatus(wnd, Btn_Pause, 0);
        }
        // Parameter 3 may name a second window, whose speed alone is set back to normal.
        const int second = P(request, 3);
        if (CPlayWndInfo *record = Wnd(second)) {
            record->m_nSpeed = CPlaybackHandle::SpeedNormal;
            emit sig_SetSpeedInfo(second, CPlaybackHandle::SpeedNormal);
        }
        break;
    }
    default: break;
    }
    return 0;
}

// Runs in the GUI thread. When the store no longer has the query, nothing is shown; deviceSearch
// stays true, so the Device chain still moves on.
void CPlayBackWidget::OnRecordQueryAnswer(const Inner_Msg_t &request, const Inner_Msg_t &reply)
{
    CPlaybackStore *store = CPlaybackStore::GetInstance();
    const int id = int(PbQuery::queryId(request));
    RecordQueryInfo query;
    // Zeroed so a failed lookup leaves no stale fields behind.
    std::memset(&query, 0, sizeof query);
    const bool stored = store->GetRecordQuery(id, &query) == 0;
    bool deviceSearch = true;
    QString told;
    if (stored) {
        lLastDevID = int(query.dwDeviceId);
        nLastChannel = query.nChannel;
        deviceSearch = query.nLocal == 0;
        // The address buffer need not be terminated, since qstrnlen stops at its size. Channels
        // are shown from 1, so channel 0 reads as address:1.
        const QString address = QString::fromUtf8(query.szDeviceAddress,
                                                  int(qstrnlen(query.szDeviceAddress, sizeof query.szDeviceAddress)));
        const QString where = address + QLatin1Char(':') + QString::number(query.nChannel + 1);
        if (deviceSearch && !IsCurrentDeviceQuery(id)) {
            // A late answer of a search the operator has left.
            store->RemoveRecordQuery(id);
            store->RemoveRecordResult(id);
            EnableDeviceSearch();
            return;
        }
        RecordResultCopy found;
        // A failed query and a result the store cannot give are both dropped from the store, but
        // only the failed query tells the operator.
        if (reply.result != 0) {
            told = where + Tr("PlayBack.Query Failed!");
            store->RemoveRecordQuery(id);
            store->RemoveRecordResult(id);
        } else if (store->GetRecordResult(id, &found) != 0) {
            store->RemoveRecordQuery(id);
            store->RemoveRecordResult(id);
        } else if (!found.files.empty()) {
            if (deviceSearch && IsFirstDeviceQuery(id))
                ShowDeviceRecords(found);
        } else {
            emit sig_ClearSearchResult();
            ClearTimeBar();
            told = where + Tr(query.bPicture ? "PlayBack.No Picture!" : "PlayBack.No record!");
        }
    }
    // A local search never advances the Device chain.
    if (deviceSearch)
        QueryNextDevice();
    // Last: the box runs its own event loop, and the next channel's query is on its way already.
    if (!told.isEmpty())
        emit sig_Messagebox(told);
}

// The page handles failures and positions first. Every notice, whatever its event, then goes to
// the playback handle.
int CPlayBackWidget::OnLogicMsgNotify(const Inner_Msg_t &msg)
{
    if (int(PlaybackNotify::event(msg)) == S::EventDownloadFailed)
        OnPlayFailure(msg);
    else if (int(PlaybackNotify::event(msg)) == S::EventPosition)
        OnPlayPosition(msg);
    CPlaybackHandle::GetInstance()->OnLogicNotify(&msg);
    return 0;
}

// The window lock is recursive, so StopFailedPlayback can take it again. A playback stops its
// request and closes its window. A download first reports the worker's error text to the download
// list through a queued signal, then stops. Sessions the store no longer knows are ignored.
void CPlayBackWidget::OnPlayFailure(const Inner_Msg_t &msg)
{
    CPlaybackStore *store = CPlaybackStore::GetInstance();
    CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
    const int playId = int(PlaybackNotify::session(msg));
    Lock lock(m_wndMutex);
    switch (int(PlaybackNotify::mode(msg))) {
    case S::PlayFile:
    case S::PlayTime: StopFailedPlayback(playId, int(PlaybackNotify::mode(msg))); break;
    case S::DownloadFile: {
        Series_Play_Info_t info;
        if (store->GetFilePlayback(playId, &info)) {
            FlushDownLoadStatus(ulong(info.lPlayID), DownloadFailed, GetOperationErrorText(msg));
            handle->StopFileDownload(info.lPlayID);
        }
        break;
    }
    case S::DownloadTime: {
        TimePlaybackInfo info;
        if (store->GetTimePlayback(playId, &info)) {
            FlushDownLoadStatus(ulong(info.sessionId), DownloadFailed, GetOperationErrorText(msg));
            handle->StopTimeDownload(info.sessionId);
        }
        break;
    }
    default: break;
    }
}

// Called from the seek reply without the lock and from OnPlayFailure with it; the recursive mutex
// lets both take it. Any mode other than the two playbacks does nothing.
void CPlayBackWidget::StopFailedPlayback(int playId, int mode)
{
    CPlaybackStore *store = CPlaybackStore::GetInstance();
    CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
    Lock lock(m_wndMutex);
    if (mode == S::PlayFile) {
        Series_Play_Info_t info;
        if (store->GetFilePlayback(playId, &info))
            handle->StopFilePlayback(info.lPlayID, true);
    } else if (mode == S::PlayTime) {
        TimePlaybackInfo info;
        if (store->GetTimePlayback(playId, &info))
            handle->StopTimePlayback(info.sessionId);
    }
}

// A file or time playback moves the active window's bar and ends at its end. A download position
// feeds the download list's progress.
void CPlayBackWidget::OnPlayPosition(const Inner_Msg_t &msg)
{
    CPlaybackStore *store = CPlaybackStore::GetInstance();
    CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
    const int playId = int(PlaybackNotify::session(msg));
    const int position = int(PlaybackNotify::value(msg));
    Lock lock(m_wndMutex);
    switch (int(PlaybackNotify::mode(msg))) {
    case S::PlayFile: {
        CPlaybackStore::FileBrief info;
        if (!store->GetFilePlaybackBrief(playId, &info))
            return;
        const int w = info.nWndNo;
        CPlayWndInfo *wnd = Wnd(w);
        // A notice for a session this window no longer plays is ignored, since the window may now
        // hold another playback.
        if (!wnd || wnd->m_nPlaybackId != playId)
            return;
        if (CPlaybackPageRules::ShowFilePosition(w == ActiveWnd(), wnd->m_bSeekPending, wnd->m_nSeekTime,
                                                 QDateTime::currentSecsSinceEpoch())) {
            wnd->m_nSeekTime = 0;
            emit sig_wndPose(w, ulong(position), false);
        }
        if (position == S::PositionEnd)
            handle->StopFilePlayback(playId, info.lastFile);
        break;
    }
    case S::DownloadFile: {
        CPlaybackStore::FileBrief info;
        if (!store->GetFilePlaybackBrief(playId, &info))
            return;
        // A download with hidden progress is only stopped when its end arrives. With progress
        // shown, DownloadPosition gets the position and the total.
        if (!info.hideProgress)
            DownloadPosition(playId, position, int(PlaybackNotify::total(msg)));
        else if (position == S::PositionEnd)
            handle->StopFileDownload(playId);
        break;
    }
    case S::PlayTime: {
        TimePlaybackInfo info;
        if (!store->GetTimePlayback(playId, &info))
            return;
        const int w = info.windowIndex;
        CPlayWndInfo *wnd = Wnd(w);
        if (!wnd || wnd->m_nPlaybackId != playId)
            return;
        // A time position goes to the bar only for the active window with no seek pending, and
        // never as the end marker.
        if (w == ActiveWnd() && !wnd->m_bSeekPending && position != S::PositionEnd)
            emit sig_wndPose(w, ulong(position), true);
        if (CPlaybackPageRules::TimeSpanOver(position, info.rangeEnd))
            handle->StopTimePlayback(playId);
        break;
    }
    case S::DownloadTime: {
        TimePlaybackInfo info;
        if (store->GetTimePlayback(playId, &info))
            DownloadPosition(playId, position, int(PlaybackNotify::total(msg)));
        break;
    }
    default: break;
    }
}

// The lock covers only the record read; the signal is sent after it. An idle or unknown window
// gets an empty text instead of the given one.
void CPlayBackWidget::SetWndMessage(int nWndNo, QString text)
{
    bool busy = false;
    {
        Lock lock(m_wndMutex);
        const CPlayWndInfo *wnd = Wnd(nWndNo);
        busy = wnd && wnd->m_nMode != CPlaybackHandle::StatusIdle;
    }
    emit sig_SetWndMessage(nWndNo, busy ? text : QString());
}

// Window numbers outside 0 to Windows-1 are dropped without a signal.
void CPlayBackWidget::ResetWndBtnStatus(int nWndNo)
{
    if (nWndNo >= 0 && nWndNo < CPlaybackHandle::Windows)
        emit sig_ResetWndBtnStatus(nWndNo);
}

// Only emits, so any thread may call it; the list itself changes in the GUI thread.
void CPlayBackWidget::FlushDownLoadStatus(ulong lPlayID, int nType, QString strinfo)
{
    emit sig_FlushDownLoadStatus(lPlayID, nType, strinfo);
}

// Runs at once when called in the GUI thread and is queued otherwise. The grid then reads the
// cleared timeline through its data pointer.
void CPlayBackWidget::ClearTimeBar()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            ClearTimeline();
            m_pVideoWnd->SetTimerPeriod(timeline.data());
        },
        Qt::AutoConnection);
}
