// The live-view notifications of the logic layer, handled in the main window's pump thread.
#include "video/CRealPlayHandle.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/CPlayWndInfo.h"
#include "app/OperationErrorTexts.h"
#include "core/ToolFunctions.h"
#include "engine/CDeviceRef.h"
#include "model/CAlarmLinkEvent.h"
#include "model/CDataCenter.h"
#include "model/CStorageIndex.h"
#include "model/UserRights.h"
#include "msg/AlarmMsgFields.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "msg/LoginMsgFields.h"
#include "msg/TalkMsgFields.h"
#include "video/CChannelGate.h"
#include "video/CLiveViewHost.h"
#include "video/LiveWindowWalk.h"

namespace {
// Login states as GetDeviceLoginState reports them, the logout mode sent for a dropped device,
// record types written to the storage index, and the smallest recording worth indexing, in bytes
// as QFileInfo::size gives them.
enum {
    LoggedIn = 2,
    ConnectionLost = 3,
    OfflineLogout = 16,
    ManualRecordType = 4,
    AlarmCaptureType = 11,
    SmallestRecording = 1024
};
// Values of RecordFileNotify::reason; any other value, such as 1, means the recording goes on in a
// new file.
enum { ReasonStopped = 0, ReasonDiskFull = 2, ReasonOffline = 3 };

// Copies the text area up to its first NUL or INNER_MSG_TEXT_LEN bytes, whichever comes first, so
// an area filled to the end without a terminator still gives a bounded array.
QByteArray TextArea(const Inner_Msg_t &msg, int area)
{
    return QByteArray(msg.text[area], int(qstrnlen(msg.text[area], INNER_MSG_TEXT_LEN)));
}

// Another window of the kind shows the same source with the same stream type (for -14: the stream is
// already shown in a window of this kind). The configuration preview and the e-map windows count as
// their own other window.
bool ShownElsewhere(const CPlayWndInfo *wnd, int wndKind, int wndId)
{
    bool found = false;
    if (wndKind == CRealPlayHandle::KIND_ALARM) {
        // Skips the window's own index and stops at the first alarm window with the same source.
        for (int i = 0; i < CPlayWndRegistry::ALARM_WINDOWS && !found; ++i) {
            const CPlayWndInfo *other = CAppContext::GetInstance()->GetAlarmWnd(i);
            found = i != wndId && other->IsSameSource(*wnd);
        }
    } else if (wndKind == CRealPlayHandle::KIND_PREVIEW || wndKind == CRealPlayHandle::KIND_EMAP) {
        // So a -14 result always resets a preview or e-map record.
        found = true;
    } else {
        // Live windows are told apart by record pointer, not by id, since a live id mixes page and
        // index.
        LiveWindowWalk::Live(
            [&](CPlayWndInfo *other, int) { found = found || (other != wnd && other->IsSameSource(*wnd)); });
    }
    return found;
}
} // namespace

// Returns the handler's result; a null message and any notification not listed give 0.
int CRealPlayHandle::OnLogicNotify(const Inner_Msg_t *msg)
{
    if (!msg)
        return 0;
    switch (msg->msgId) {
    case MSG_NTF_DEVICE_DISCONNECT: return OnDeviceDisconnect(*msg);
    case MSG_NTF_OPEN_RESULT: return OnOpenResult(*msg);
    case MSG_NTF_ALARM_LINK: return OnAlarmLink(*msg);
    case MSG_NTF_STREAM_EVENT: return OnStreamClosed(*msg);
    case MSG_NTF_STREAM_STALLED: return OnStreamFlow(*msg, true);
    case MSG_NTF_STREAM_RESUMED: return OnStreamFlow(*msg, false);
    case MSG_NTF_RECORD_FILE: return OnRecordFileClosed(*msg);
    case MSG_NTF_DISK_LOW: return OnDiskLow(*msg);
    case MSG_NTF_SNAPSHOT: return OnSnapshotSaved(*msg);
    // Talk end has no result of its own and always answers 0.
    case MSG_NTF_TALK_ENDED: OnTalkEnded(int(TalkRequest::device(*msg))); return 0;
    default: return 0;
    }
}

// The host is required before anything else: without it the notification is dropped entirely,
// including the raw hand-over at the end.
int CRealPlayHandle::OnDeviceDisconnect(const Inner_Msg_t &msg)
{
    const int devId = int(DisconnectNotify::device(msg));
    const int loginHandle = int(DisconnectNotify::lostHandle(msg));
    CLiveViewHost *host = m_host.load();
    if (!host)
        return 0;
    // The device already logged in again before this notice was handled, so nothing is logged out
    // or left waiting.
    if (CDataCenter::GetInstance()->GetDeviceLoginState(devId) == LoggedIn) {
        // Logged in again already: the tree only shows it online.
        host->LoginDevice(devId, 0);
    } else {
        bool known = false;
        int groupId = 0;
        {
            // The device reference lives only in this block; the group id is copied out for the
            // tree update below.
            CDeviceRef device(devId);
            known = bool(device);
            if (device)
                groupId = device->OrgID;
        }
        // A zero lost handle skips the logout request, the offline notice and the window wait; the
        // alarm and tree updates below still run for a known device.
        if (known && loginHandle != 0) {
            Inner_Msg_t logout;
            logout.msgId = MSG_LOGOUT_DEVICE;
            logout.kind = MSG_KIND_NOTIFY;
            LogoutRequest::mode(logout) = OfflineLogout;
            LogoutRequest::device(logout) = devId;
            LogoutRequest::loginHandle(logout) = loginHandle;
            Post(logout);
            NotifyDeviceOffline(devId);
            AwaitDevice(devId, AllChannels);
        }
        if (known) {
            host->SendAllAlarmMiss(devId);
            host->LogoutDevice(devId, groupId, true);
        }
    }
    // Both branches end here, so the main window always sees the raw notification after the
    // controller's own work.
    host->OnLogicMsgNotify(msg);
    return 0;
}

void CRealPlayHandle::AwaitDevice(int devId, int channel)
{
    CLiveViewHost *host = m_host.load();
    bool waiting = false;
    // Only kind 1 windows wait; tour-driven windows of the device are left alone here.
    LiveWindowWalk::Live([&](CPlayWndInfo *wnd, int id) {
        if (wnd->m_nWndKind != KIND_LIVE || wnd->m_nDeviceId != devId
            || (channel != AllChannels && wnd->m_nChannel != channel))
            return;
        // The window says so at once: the reconnect timer's own word comes only after a while.
        if (host) {
            host->EnableRefresWnd(id, true, TYPE_LIVE);
            host->SetWndMessage(id, TYPE_LIVE, DeviceOfflineText());
        }
        // The flag marks the record for the reconnect timer, and OnOpenResult clears it once an
        // open succeeds.
        wnd->m_bReopen = true;
        waiting = true;
    });
    // The timer is started only when at least one window now waits.
    if (waiting && host)
        host->startReconnectTimer();
}

int CRealPlayHandle::OnOpenResult(const Inner_Msg_t &msg)
{
    const int channel = int(OpenResultNotify::channel(msg));
    const int result = int(OpenResultNotify::result(msg));
    const int wndId = int(OpenResultNotify::windowId(msg));
    const int devId = int(OpenResultNotify::device(msg));
    const int wndKind = int(OpenResultNotify::windowKind(msg));
    CPlayWndInfo *wnd = WindowRecord(wndKind, wndId);
    CDataCenter *center = CDataCenter::GetInstance();
    const std::string key = CDataCenter::ChannelKey(devId, channel);
    ChannelStreamState state;
    // The stream state is marked open-idle only when the channel already has an entry; none is
    // created here.
    if (center->GetChannelStreamState(key, &state)) {
        state.openIdle = 1;
        center->SetChannelStreamState(key, state);
    }
    // The alarm video dialog reads and closes its records from the GUI thread.
    std::unique_lock<std::mutex> alarmLock(CAppContext::GetInstance()->AlarmWndMutex(), std::defer_lock);
    if (wndKind == KIND_ALARM)
        alarmLock.lock();
    // A refusal is handled before the source check, so even a window given another channel goes
    // through OnOpenRefused, which decides whether it keeps that channel.
    if (result == CChannelGate::NoRight) {
        OnOpenRefused(wnd, wndId, wndKind, devId, channel);
        return 0;
    }
    // Any answer other than a refusal clears the window's refused mark, so its refusal text is not
    // kept.
    MarkRefused(WindowTypeOf(wndKind), wndId, false);
    if (wnd && !wnd->IsSource(devId, channel)) {
        // The window was given another channel meanwhile: the stream just opened for it goes again.
        if (result == 0) {
            Inner_Msg_t close;
            close.msgId = MSG_REALPLAY_CLOSE;
            close.kind = MSG_KIND_REQUEST;
            LiveClose::channel(close) = channel;
            LiveClose::windowId(close) = WindowIdOf(wnd);
            LiveClose::windowKind(close) = wndKind; // the kind the stream was opened for
            LiveClose::window(close) = reinterpret_cast<intptr_t>(wnd->m_pWnd);
            LiveClose::device(close) = devId;
            Post(close);
        }
        return 0;
    }
    CLiveViewHost *host = m_host.load();
    const int type = WindowTypeOf(wndKind);
    if (result != 0) {
        // Error -14 resets the record only when another window of the kind shows the source; any
        // other error resets it unless it waits to reopen, so a reconnecting window keeps its
        // channel.
        if (result != -14) {
            if (wnd && !wnd->m_bReopen)
                wnd->Reset();
        } else if (wnd && ShownElsewhere(wnd, wndKind, wndId)) {
            wnd->Reset();
        }
        // The window's text depends on whether the record still waits to reopen, for any failure.
        if (host)
            host->SetWndMessage(wndId, type, LiveWindowText(msg, wnd && wnd->m_bReopen));
        return 0;
    }
    // A success for a window id outside its kind's windows changes nothing further.
    if (!wnd)
        return 0;
    wnd->m_bReopen = false;
    if (wndKind == KIND_ALARM)
        wnd->m_nOpenTime = int(QDateTime::currentSecsSinceEpoch());
    CDeviceRef device(devId);
    if (!host)
        return 0;
    if (device) {
        const bool isIpc = LiveWindowWalk::IsIpc(device->DevType);
        // An IPC device's channel gets image 2, any other device's gets 0.
        host->SetChannelImage(devId, wnd->m_nChannel, isIpc ? 2 : 0, isIpc, false);
        // The title reads "device label:channel name" and is kept in the record as well as shown.
        wnd->m_strTitle = QStringLiteral("%1:%2").arg(LiveWindowWalk::DeviceLabel(device.operator->()),
                                                      center->GetChannelName(devId, channel));
        host->SetWndTitle(wndId, type, wnd->m_strTitle);
    }
    // Video is drawn into the window now: the grid stops painting it itself, and what the window
    // said while it waited ("Connecting device now", a failed open's error) is over.
    host->EnableRefresWnd(wndId, false, type);
    host->SetWndMessage(wndId, type, QString());
    return 0;
}

void CRealPlayHandle::OnOpenRefused(CPlayWndInfo *wnd, int wndId, int wndKind, int devId, int channel)
{
    // A window given another channel meanwhile keeps it; one waiting to open this channel again
    // (a restored or reconnecting window) waits no more: the right will not come.
    if (wnd && wnd->m_nMode != 0 && !wnd->IsSource(devId, channel))
        return;
    if (wnd)
        wnd->Reset();
    const int type = WindowTypeOf(wndKind);
    MarkRefused(type, wndId, true);
    CLiveViewHost *host = m_host.load();
    if (!host)
        return;
    // The grid is reset before the refusal text is set, so the text is what the window is left
    // showing.
    host->ResetWnd(wndId, type);
    host->SetWndMessage(wndId, type, CChannelGate::RefusedText(UserRights::Preview));
}

void CRealPlayHandle::MarkRefused(int type, int wndId, bool refused)
{
    // The GUI and the tour thread both mark and read, so every access takes this lock.
    std::lock_guard<std::mutex> lock(m_refusedMutex);
    if (refused)
        m_refusedWindows.insert({type, wndId});
    else
        m_refusedWindows.erase({type, wndId});
}

bool CRealPlayHandle::IsRefused(int type, int wndId)
{
    std::lock_guard<std::mutex> lock(m_refusedMutex);
    return m_refusedWindows.count({type, wndId}) != 0;
}

int CRealPlayHandle::OnAlarmLink(const Inner_Msg_t &msg)
{
    CAppContext *context = CAppContext::GetInstance();
    AlarmPopupRecord record;
    // A record key with no stored record gives -1 and nothing is shown.
    if (context->TakeAlarmRecord(int(AlarmLinkNotify::recordKey(msg)), &record) != 0)
        return -1;
    // The linkage copy goes with `record`, whatever is done with it here.
    const CAlarmLinkEvent *linkage = record.linkage.get();
    CLiveViewHost *host = m_host.load();
    // Only an existing alarm video dialog and a linkage whose Open is 1 lead to any display.
    if (!host || !linkage || !host->HasAlarmVideoDlg() || linkage->Open != 1)
        return 0;
    const int state = int(AlarmLinkNotify::start(msg));
    // Only state 1 starts; any other value is treated as an end, and the raw value still goes to
    // the e-map.
    const bool start = state == 1;
    // The dialog pops up only when the context allows it and the linkage has policies.
    if (start && context->m_bPopDialog && !linkage->IsPolicyListEmpty())
        host->showAlarmVideoDlg();
    if (start)
        host->ShowAlarmLinkVideo(record);
    if (host->HasEmapDlg() && linkage->Emap != 0) {
        if (start && context->m_bPopEmap)
            host->ShowEmap();
        // Alarm type 0 is sent as 0, every other type as 1.
        host->SendEmapAlarm(record.deviceId, record.channel, record.alarmType == 0 ? 0 : 1, state);
    }
    return 0;
}

int CRealPlayHandle::OnStreamClosed(const Inner_Msg_t &msg)
{
    const int devId = int(StreamNotify::device(msg));
    const int channel = int(StreamNotify::channel(msg));
    // A stream that closed with its device's connection is the device's loss, whichever of the two
    // notices comes first: its live windows wait for the device's return instead of being emptied
    // (the loss would then find nothing left to reopen). A stream that failed alone empties them.
    const bool lost = int(StreamNotify::deviceLost(msg)) != 0
        || CDataCenter::GetInstance()->GetDeviceLoginState(devId) == ConnectionLost;
    // Waiting windows are marked before they are reset, and the text reflects the loss in either
    // case.
    if (lost)
        AwaitDevice(devId, channel);
    ResetChannelWindows(devId, channel, LiveWindowText(msg, lost));
    ShowChannelIdle(devId, channel);
    return 0;
}

int CRealPlayHandle::OnStreamFlow(const Inner_Msg_t &msg, bool stalled)
{
    const int devId = int(StreamNotify::device(msg));
    const int channel = int(StreamNotify::channel(msg));
    CLiveViewHost *host = m_host.load();
    if (!host)
        return 0;
    CAppContext *context = CAppContext::GetInstance();
    const auto refresh = [&](const CPlayWndInfo *wnd, int id, int type) {
        if (wnd && wnd->IsSource(devId, channel))
            host->EnableRefresWnd(id, stalled, type);
    };
    // Source 0 is live video and its other displays, 1 is playback; any other source changes
    // nothing.
    if (int(StreamNotify::source(msg)) == 0) {
        LiveWindowWalk::LiveAndAlarm(refresh);
        // The configuration window is named by its own index, the e-map windows by their position.
        refresh(context->GetConfigWnd(), context->GetConfigWnd()->m_nIndex, TYPE_PREVIEW);
        for (int i = 0; i < CPlayWndRegistry::EMAP_WINDOWS; ++i)
            refresh(context->GetEmapWnd(i), i, TYPE_EMAP);
    } else if (int(StreamNotify::source(msg)) == 1) {
        for (int i = 0; i < CPlayWndRegistry::PLAYBACK_WINDOWS; ++i)
            refresh(context->GetPlaybackWnd(i), i, TYPE_PLAYBACK);
    }
    return 0;
}

int CRealPlayHandle::OnRecordFileClosed(const Inner_Msg_t &msg)
{
    const int channel = int(RecordFileNotify::channel(msg));
    const int reason = int(RecordFileNotify::reason(msg));
    const int devId = int(RecordFileNotify::device(msg));
    // The open window is looked up before the device check; the channel's recording flag is stored
    // only for a known device.
    CPlayWndInfo *wnd = CAppContext::GetInstance()->FindOpenPreviewWnd(devId, channel);
    CDeviceRef device(devId);
    if (!device)
        return 0;
    // Reason 1: the recording goes on in a new file.
    const bool recording = reason != ReasonStopped && reason != ReasonDiskFull && reason != ReasonOffline;
    CDataCenter::GetInstance()->SetChannelRecording(CDataCenter::ChannelKey(devId, channel), recording ? 1 : 0);
    int icon = 0;
    if (wnd) {
        wnd->m_bRecording = recording;
        // Only a window in mode 1 gets a recording icon: 3 while recording, 2 when stopped. For
        // example, reason 2 in mode 1 gives icon 2; any other mode gives 0.
        icon = wnd->m_nMode == 1 ? (recording ? 3 : 2) : 0;
    }
    CLiveViewHost *host = m_host.load();
    if (reason == ReasonDiskFull && host)
        host->showTipMessage(
            CInitLanguage::GetInstance()->translate(QStringLiteral(
                "Tip.The disk is full,so all the handle record is stoped,please remove the files in the disk!")),
            true, 0);
    const QByteArray name = TextArea(msg, 0);
    // Area 1 holds the folder and area 0 the file name; an empty name skips the file entirely.
    const QByteArray path = TextArea(msg, 1) + '/' + name;
    const QFileInfo file(QString::fromUtf8(path));
    if (!name.isEmpty() && file.isFile()) {
        // A file without a picture in it is not worth keeping.
        if (file.size() > SmallestRecording)
            IndexFile(devId, channel, ManualRecordType, false, int32_t(RecordFileNotify::start(msg)),
                      int32_t(RecordFileNotify::end(msg)), path, file.size());
        else
            QFile::remove(file.filePath());
    }
    // An offline reason leaves the tree icons alone; an IPC device updates its device image,
    // others the channel image.
    if (reason != ReasonOffline && host) {
        if (LiveWindowWalk::IsIpc(device->DevType))
            host->SetDevImage(devId, icon, true);
        else
            host->SetChannelImage(devId, channel, icon, false, false);
    }
    return 0;
}

int CRealPlayHandle::OnDiskLow(const Inner_Msg_t &)
{
    // The notice's contents are not read; it only starts the storage recycle.
    CStorageIndex::GetInstance()->StartRecycle(true, false);
    return 0;
}

int CRealPlayHandle::OnSnapshotSaved(const Inner_Msg_t &msg)
{
    const int devId = int(SnapshotNotify::device(msg));
    const QByteArray path = TextArea(msg, 0);
    const QFileInfo file(QString::fromUtf8(path));
    // A snapshot is indexed only with result 0, a non-empty path and an existing file.
    if (msg.result != 0 || path.isEmpty() || !file.isFile())
        return 0;
    {
        CDeviceRef device(devId);
        // The device reference is needed only to check that the device is known.
        if (!device)
            return 0;
    }
    int type = int(SnapshotNotify::captureType(msg));
    // Capture types 16 and 17 are both indexed as alarm captures (11).
    if (type == 16 || type == 17)
        type = AlarmCaptureType;
    // A picture has a single moment, so it serves as both start and end.
    const int32_t time = int32_t(SnapshotNotify::time(msg));
    IndexFile(devId, int(SnapshotNotify::channel(msg)), type, true, time, time, path, file.size());
    return 0;
}

void CRealPlayHandle::IndexFile(int devId, int channel, int recordType, bool picture, int32_t start, int32_t end,
                                const QByteArray &path, qint64 size)
{
    VG_Record_File_Info entry;
    // Zeroing the entry leaves a terminator after the copied name, since the name is shorter than
    // the array.
    std::memset(&entry, 0, sizeof entry);
    // A longer path would not fit the entry whole and would name another file.
    if (path.size() >= int(sizeof entry.szFileName))
        return;
    entry.dwDeviceId = uint32_t(devId);
    entry.bPicture = picture ? 1 : 0;
    entry.bRecordType = uint8_t(recordType);
    entry.bChannel = uint8_t(channel);
    entry.tStart = start;
    entry.tEnd = end;
    std::memcpy(entry.szFileName, path.constData(), size_t(path.size()));
    // The size is stored in whole KiB, truncated: 5000 bytes give 4.
    entry.dwFileSize = uint32_t(size / 1024);
    CopyBounded(entry.szDeviceAddress, sizeof entry.szDeviceAddress,
                CDataCenter::GetInstance()->GetDeviceAddress(devId).constData());
    CStorageIndex::GetInstance()->Insert(entry);
}
