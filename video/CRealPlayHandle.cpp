/*
 * Front end of live view: it turns UI requests into Inner_Msg_t messages posted on the logic bus,
 * and keeps window records (CPlayWndInfo) and CDataCenter channel stream state in step with them.
 * Replies come back through OnLogicReply, which updates the records and the host view. An open
 * that must wait for a device login is parked in a counter-keyed map. The login request carries
 * that key, and OnLoginReply takes the parked open and replays it. The host and bus pointers are
 * atomics loaded on each use: without a bus, posts are dropped, and without a host, view updates
 * are skipped.
 */
#include "video/CRealPlayHandle.h"

#include <QDateTime>

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/CPlayWndInfo.h"
#include "app/CPlayWndRegistry.h"
#include "app/OperationErrorTexts.h"
#include "app/OperationLogMessage.h"
#include "core/ToolFunctions.h"
#include "engine/CDeviceRef.h"
#include "model/CDataCenter.h"
#include "model/CStorageIndex.h"
#include "model/UserRights.h"
#include "msg/AlarmMsgFields.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "msg/LoginMsgFields.h"
#include "msg/TalkMsgFields.h"
#include "video/CChannelGate.h"
#include "video/CLiveViewHost.h"
#include "video/CLogicBus.h"
#include "video/LiveWindowWalk.h"

namespace {
// Compared against CDataCenter::GetDeviceLoginState in OpenChannel to decide between login, open
// and giving up.
enum { LoggedIn = 2, ConnectionLost = 3 };
const int LiveWindows = CPlayWndRegistry::PREVIEW_WINDOWS;
const int LivePages = CPlayWndRegistry::PREVIEW_PAGES;

std::mutex g_instanceMutex;
CRealPlayHandle *g_instance = nullptr;

// Sets only the id and kind. Callers fill the payload through the field accessors of each message
// family.
Inner_Msg_t Message(int msgId, int kind)
{
    Inner_Msg_t msg;
    msg.msgId = msgId;
    msg.kind = kind;
    return msg;
}

std::string KeyOf(const CPlayWndInfo *wnd)
{
    return CDataCenter::ChannelKey(wnd->m_nDeviceId, wnd->m_nChannel);
}
} // namespace

CRealPlayHandle *CRealPlayHandle::GetInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance = new CRealPlayHandle;
    return g_instance;
}

void CRealPlayHandle::ReleaseInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

void CRealPlayHandle::SetHost(CLiveViewHost *host)
{
    m_host.store(host);
}

CPlayWndInfo *CRealPlayHandle::WindowRecord(int wndKind, int wndId)
{
    CAppContext *context = CAppContext::GetInstance();
    switch (wndKind) {
    case KIND_LIVE:
    case KIND_TOUR:
        // Live and tour ids are page*1000 + index: for example, 2005 is page 2, window 5. A
        // negative id, or a page or index past the registry limits, yields null. Alarm ids are
        // passed through unchecked, and the preview kind ignores the id.
        if (wndId < 0 || wndId / 1000 >= LivePages || wndId % 1000 >= LiveWindows)
            return nullptr;
        return context->GetPreviewWnd(wndId / 1000, wndId % 1000);
    case KIND_ALARM: return context->GetAlarmWnd(wndId);
    case KIND_PREVIEW: return context->GetConfigWnd();
    case KIND_EMAP: return wndId >= 0 && wndId < CPlayWndRegistry::EMAP_WINDOWS ? context->GetEmapWnd(wndId) : nullptr;
    default: return nullptr;
    }
}

int CRealPlayHandle::WindowIdOf(const CPlayWndInfo *wnd)
{
    // Inverse of the decoding in WindowRecord: page 1, index 4 gives 1004.
    return wnd->m_nPage * 1000 + wnd->m_nIndex;
}

int CRealPlayHandle::WindowTypeOf(int wndKind)
{
    // Live, tour and any unknown kind map to TYPE_LIVE.
    switch (wndKind) {
    case KIND_ALARM: return TYPE_ALARM;
    case KIND_PREVIEW: return TYPE_PREVIEW;
    case KIND_EMAP: return TYPE_EMAP;
    default: return TYPE_LIVE;
    }
}

void CRealPlayHandle::Post(Inner_Msg_t &msg)
{
    // With no bus set, the message is dropped and the caller is not told.
    if (CLogicBus *bus = m_bus.load())
        bus->Post(&msg);
}

void CRealPlayHandle::Post(int msgId, int kind, int channel, int devId, int value)
{
    Inner_Msg_t msg = Message(msgId, kind);
    LiveChannel::channel(msg) = channel;
    LiveChannel::value(msg) = value;
    LiveChannel::device(msg) = devId;
    Post(msg);
}

// ---- Device login and logout ----

void CRealPlayHandle::LoginDevice(int devId)
{
    Post(MSG_LOGIN_DEVICE, MSG_KIND_REQUEST, 0, devId);
}

bool CRealPlayHandle::ResetDeviceWindows(int devId)
{
    bool any = false;
    CLiveViewHost *host = m_host.load();
    // Resets the record and host view of every live and alarm window showing any channel of the
    // device. The return says whether at least one window matched, which decides whether callers
    // send a close-device request or a plain logout.
    LiveWindowWalk::LiveAndAlarm([&](CPlayWndInfo *wnd, int id, int type) {
        if (wnd->m_nDeviceId != devId)
            return;
        wnd->Reset();
        if (host)
            host->ResetWnd(id, type);
        any = true;
    });
    return any;
}

void CRealPlayHandle::LogoutDevice(int devId)
{
    bool loggedIn = false;
    {
        // The device reference is held only inside this block; the posts below run after it.
        CDeviceRef device(devId);
        loggedIn = device && device->loginHandle != 0;
    }
    // Only a device holding a login handle is logged out. With windows open, the close request
    // carries logout 1, and OnCloseDeviceReply posts the logout after the close. With no windows,
    // the logout notice goes out at once. Talk is stopped in every case.
    if (loggedIn) {
        if (ResetDeviceWindows(devId)) {
            Inner_Msg_t msg = Message(MSG_REALPLAY_CLOSE_DEVICE, MSG_KIND_REQUEST);
            LiveCloseDevice::logout(msg) = 1; // the logout follows the close
            LiveCloseDevice::device(msg) = devId;
            Post(msg);
        } else {
            Post(MSG_LOGOUT_DEVICE, MSG_KIND_NOTIFY, 0, devId);
        }
    }
    StopTalk(devId);
}

void CRealPlayHandle::CloseDeviceAndLogout(int devId, int loginHandle, int devFac)
{
    // Unlike LogoutDevice, no login check is made. The caller's login handle and factory code ride
    // in the message so that the logout posted by OnCloseDeviceReply can reuse them.
    const bool any = ResetDeviceWindows(devId);
    Inner_Msg_t msg =
        Message(any ? MSG_REALPLAY_CLOSE_DEVICE : MSG_LOGOUT_DEVICE, any ? MSG_KIND_REQUEST : MSG_KIND_NOTIFY);
    LiveCloseDevice::logout(msg) = any ? 1 : 0;
    LiveCloseDevice::devFac(msg) = devFac;
    LiveCloseDevice::device(msg) = devId;
    LiveCloseDevice::loginHandle(msg) = loginHandle;
    Post(msg);
}

void CRealPlayHandle::AddAutoLogin(int devId)
{
    Post(MSG_AUTOLOGIN_ADD, MSG_KIND_NOTIFY, 0, devId);
}

void CRealPlayHandle::RemoveAutoLogin(int devId)
{
    Post(MSG_AUTOLOGIN_REMOVE, MSG_KIND_NOTIFY, 0, devId);
}

void CRealPlayHandle::ReloginDevice(int devId)
{
    Post(MSG_AUTOLOGIN_REFRESH, MSG_KIND_NOTIFY, 0, devId);
}

void CRealPlayHandle::RefreshDeviceState(bool flag)
{
    Post(MSG_CLOUD_DEVICE_STATE, MSG_KIND_NOTIFY, 0, flag ? 1 : 0);
}

void CRealPlayHandle::NotifyDeviceOffline(int devId)
{
    Post(MSG_DEVICE_OFFLINE, MSG_KIND_NOTIFY, 0, devId);
}

// ---- Video ----

void CRealPlayHandle::OpenChannel(int devId, int channel, int stream, int wndId, int wndKind, int, int, int, int,
                                  int autoStream)
{
    CPlayWndInfo *wnd = WindowRecord(wndKind, wndId);
    if (!wnd)
        return;
    // Clears any earlier refusal mark on this window before the new open is tried.
    MarkRefused(WindowTypeOf(wndKind), wndId, false);
    // The window's newest channel wins over one still waiting for its login.
    DropParkedOpens(wnd, 0);
    // A window already in mode 1 is closed first, which posts its close and resets its record.
    if (wnd->m_nMode == 1)
        CloseWindow(wndId, wndKind);
    CLiveViewHost *host = m_host.load();
    if (host)
        host->SetFunctionParam(wndId, 0);

    CDataCenter *center = CDataCenter::GetInstance();
    int loginHandle = 0, analogChannels = 0;
    {
        CDeviceRef device(devId);
        // An unknown device ends the call here, after any earlier stream in the window has already
        // been closed.
        if (!device)
            return;
        loginHandle = device->loginHandle;
        analogChannels = device->LoginInfo12;
    }
    const int state = center->GetDeviceLoginState(devId);

    Inner_Msg_t open = Message(MSG_REALPLAY_OPEN, MSG_KIND_NOTIFY);
    LiveOpen::channel(open) = channel;
    LiveOpen::streamType(open) = stream;
    LiveOpen::windowKind(open) = wndKind;
    LiveOpen::window(open) = reinterpret_cast<intptr_t>(wnd->m_pWnd);
    LiveOpen::windowHandle(open) = wnd->m_hWnd;
    LiveOpen::device(open) = devId;
    LiveOpen::windowId(open) = wndId;
    LiveOpen::openParam(open) = autoStream;

    if (!CChannelGate::Allows(open)) {
        // No login for a channel the user may not see: the bus answers the open with its refusal.
        Post(open);
        return;
    }
    // The order of checks is: gate, then login-and-park when there is no handle and the connection
    // is not lost. For example, a missing handle with state ConnectionLost falls through to the
    // next check and returns, so nothing opens.
    if (loginHandle == 0 && state != ConnectionLost) {
        // Login first; the login reply releases the open.
        Inner_Msg_t login = Message(MSG_LOGIN_DEVICE, MSG_KIND_REQUEST);
        LoginRequest::tourWindow(login) = wndKind == KIND_TOUR ? 1 : 0;
        LoginRequest::device(login) = devId;
        // The parked copy is taken before the record is filled in, so the replay through
        // OnLoginReply runs every check again.
        login.parkKey = ParkRequest(open);
        Post(login);
        return;
    }
    if (loginHandle == 0 || state != LoggedIn)
        return;
    const std::string key = CDataCenter::ChannelKey(devId, channel);
    ChannelStreamState streamState;
    center->GetChannelStreamState(key, &streamState);
    // One live open of a channel at a time until its result is in.
    if (streamState.openIdle != 1 && wndKind == KIND_LIVE)
        return;
    wnd->m_nDeviceId = devId;
    wnd->m_nChannel = channel;
    wnd->m_nStreamType = stream;
    wnd->m_nPlayState = 1;
    wnd->m_nMode = 1;
    wnd->m_nWndKind = wndKind;
    // Compared with the count in LoginInfo12: for example, a count of 16 and channel 3 give true,
    // while channel 16 gives false.
    wnd->m_bBelowChannelCount = channel < analogChannels;
    wnd->m_nOpenParam = autoStream;
    if (wndKind == KIND_LIVE) {
        // Marks a live open of this channel as pending, so the check above turns away the next
        // live open until the flag is set back.
        streamState.openIdle = 0;
        center->SetChannelStreamState(key, streamState);
    }
    Post(open);
}

void CRealPlayHandle::PostCloseWindow(CPlayWndInfo *wnd)
{
    // Every field is read from the record before Reset clears it; posting after the reset would
    // send a blank close.
    Inner_Msg_t msg = Message(MSG_REALPLAY_CLOSE, MSG_KIND_REQUEST);
    LiveClose::channel(msg) = wnd->m_nChannel;
    LiveClose::windowId(msg) = WindowIdOf(wnd);
    // A recording window asks the module to end the recording along with the stream.
    LiveClose::stopRecord(msg) = wnd->m_bRecording ? 1 : 0;
    LiveClose::windowKind(msg) = wnd->m_nWndKind;
    LiveClose::window(msg) = reinterpret_cast<intptr_t>(wnd->m_pWnd);
    LiveClose::device(msg) = wnd->m_nDeviceId;
    Post(msg);
    wnd->Reset();
}

void CRealPlayHandle::CloseWindow(int wndId, int wndKind)
{
    CPlayWndInfo *wnd = WindowRecord(wndKind, wndId);
    if (!wnd)
        return;
    // Parked opens of every kind aimed at this window are dropped, so a login that finishes later
    // cannot reopen it.
    DropParkedOpens(wnd, 0);
    if (CLiveViewHost *host = m_host.load())
        host->EnableRefresWnd(wndId, true, WindowTypeOf(wndKind));
    // Only alarm closes take the alarm-window mutex. OpenParkedAlarm holds the same mutex, so its
    // mode check and fill cannot interleave with this reset.
    std::unique_lock<std::mutex> alarmLock(CAppContext::GetInstance()->AlarmWndMutex(), std::defer_lock);
    if (wndKind == KIND_ALARM)
        alarmLock.lock();
    PostCloseWindow(wnd);
}

void CRealPlayHandle::CloseChannelWindows(int devId, int channel)
{
    // Unlike CloseWindow, this skips parked opens, the host refresh and the alarm mutex: each
    // matching live or alarm window gets a close post and a record reset.
    LiveWindowWalk::LiveAndAlarm([&](CPlayWndInfo *wnd, int, int) {
        if (wnd->IsSource(devId, channel))
            PostCloseWindow(wnd);
    });
}

void CRealPlayHandle::SwitchStreamByLayout(int wndId)
{
    CPlayWndInfo *wnd = WindowRecord(KIND_LIVE, wndId);
    if (!wnd || wnd->m_nMode != 1)
        return;
    CDataCenter *center = CDataCenter::GetInstance();
    const std::string key = KeyOf(wnd);
    if (center->IsInstantReplayOn(key))
        return;
    const int showMode = CAppContext::GetInstance()->m_nLiveShowMode;
    // Show modes 1 to 3 want stream type 1, and any other mode wants type 2: for example, mode 2
    // gives 1 and mode 4 gives 2.
    const int wanted = showMode >= 1 && showMode <= 3 ? 1 : 2;
    ChannelStreamState state;
    center->GetChannelStreamState(key, &state);
    // A switch goes out only for an auto-stream channel that is open, has no switch pending and is
    // not already on the wanted type. switchIdle is cleared before the post, so further layout
    // changes are ignored until it is set again.
    if (state.autoStream != 1 || state.isOpen != 1 || state.switchIdle != 1 || state.streamType == wanted)
        return;
    state.switchIdle = 0;
    center->SetChannelStreamState(key, state);
    Inner_Msg_t msg = Message(MSG_REALPLAY_SWITCH_STREAM, MSG_KIND_REQUEST);
    LiveSwitchStream::channel(msg) = wnd->m_nChannel;
    LiveSwitchStream::windowId(msg) = WindowIdOf(wnd);
    LiveSwitchStream::device(msg) = wnd->m_nDeviceId;
    Post(msg);
}

void CRealPlayHandle::ChangeShowWnd(int count)
{
    if (CLiveViewHost *host = m_host.load())
        host->ChangeShowWnd(count);
}

// ---- Instant replay ----

void CRealPlayHandle::StartInstantReplay(int devId, int channel, int wndId)
{
    CPlayWndInfo *wnd = WindowRecord(KIND_LIVE, wndId);
    if (!wnd)
        return;
    // Uses the live window's widget and handle as the replay target, with the reserved field set
    // to 1.
    Inner_Msg_t msg = Message(MSG_REPLAY_START, MSG_KIND_NOTIFY);
    ReplayStart::channel(msg) = channel;
    ReplayStart::reserved(msg) = 1;
    ReplayStart::window(msg) = reinterpret_cast<intptr_t>(wnd->m_pWnd);
    ReplayStart::windowHandle(msg) = wnd->m_hWnd;
    ReplayStart::device(msg) = devId;
    ReplayStart::windowId(msg) = wndId;
    Post(msg);
}

void CRealPlayHandle::CloseInstantReplay(int devId, int channel)
{
    Post(MSG_REPLAY_CLOSE, MSG_KIND_NOTIFY, channel, devId);
}

void CRealPlayHandle::StopInstantReplay(int devId, int channel, bool pause)
{
    Post(MSG_REPLAY_PAUSE, MSG_KIND_NOTIFY, channel, devId, pause ? 1 : 0);
}

void CRealPlayHandle::SeekInstantReplay(int devId, int channel, int position)
{
    Post(MSG_REPLAY_SEEK, MSG_KIND_NOTIFY, channel, devId, position);
}

// ---- Local recording and snapshots ----

int CRealPlayHandle::ToggleRecord(int wndId)
{
    CPlayWndInfo *wnd = WindowRecord(KIND_LIVE, wndId);
    if (!wnd || wnd->m_nMode != 1)
        return 0;
    // A recording channel is stopped and 0 is returned. Only a start can report a missing folder
    // or a full disk.
    if (CDataCenter::GetInstance()->IsChannelRecording(KeyOf(wnd))) {
        StopRecord(wnd);
        return 0;
    }
    const CAppContext *context = CAppContext::GetInstance();
    const QString folder = context->m_strHandleRecordPath;
    if (folder.isEmpty())
        return RECORD_NO_FOLDER;
    // Any non-zero result counts as full. A result of -2 gets one recycle and a second check, but
    // only when overwrite is on. For example, -2 with overwrite off returns RECORD_DISK_FULL
    // without recycling.
    int space = CheckDiskFreeSpace(folder, 1);
    if (space == -2 && context->m_bOverwrite) {
        CStorageIndex::GetInstance()->StartRecycle(true, true);
        space = CheckDiskFreeSpace(folder, 1);
    }
    // A drive that stays full is reported, recycling allowed or not: nothing was recorded.
    if (space != 0)
        return RECORD_DISK_FULL;
    StartRecord(wnd);
    return 0;
}

void CRealPlayHandle::StartRecord(CPlayWndInfo *wnd)
{
    if (!wnd)
        return;
    Inner_Msg_t msg = Message(MSG_REALPLAY_START_RECORD, MSG_KIND_REQUEST);
    LiveRecord::channel(msg) = wnd->m_nChannel;
    LiveRecord::format(msg) = CAppContext::GetInstance()->m_nRecordFormat;
    LiveRecord::device(msg) = wnd->m_nDeviceId;
    msg.parkKey = WindowIdOf(wnd); // the reply finds the window by it
    Post(msg);
}

void CRealPlayHandle::StopRecord(CPlayWndInfo *wnd)
{
    if (!wnd)
        return;
    Inner_Msg_t msg = Message(MSG_REALPLAY_STOP_RECORD, MSG_KIND_REQUEST);
    LiveChannel::channel(msg) = wnd->m_nChannel;
    LiveChannel::device(msg) = wnd->m_nDeviceId;
    // As in StartRecord, parkKey carries the window id, not a parked-map key; OnRecordReply reads
    // it back to find the window.
    msg.parkKey = WindowIdOf(wnd);
    Post(msg);
}

bool CRealPlayHandle::CapturePicture(int wndId, const char *path, int pictureFormat)
{
    CPlayWndInfo *wnd = WindowRecord(KIND_LIVE, wndId);
    // A snapshot needs play state 1; any other state, including idle, returns false and posts
    // nothing.
    if (!wnd || wnd->m_nPlayState != 1)
        return false;
    Inner_Msg_t msg = Message(MSG_REALPLAY_SNAPSHOT, MSG_KIND_NOTIFY);
    LiveSnapshot::channel(msg) = wnd->m_nChannel;
    LiveSnapshot::captureType(msg) = MANUAL_CAPTURE;
    LiveSnapshot::windowKind(msg) = wnd->m_nWndKind;
    LiveSnapshot::device(msg) = wnd->m_nDeviceId;
    LiveSnapshot::pictureFormat(msg) = pictureFormat;
    if (path)
        Utf8ToAnsi(path, msg.text[0], sizeof msg.text[0]);
    Post(msg);
    return true;
}

// ---- Sound, volume and colour ----

bool CRealPlayHandle::OpenSound(CPlayWndInfo *wnd)
{
    if (!wnd)
        return false;
    // The window's m_bSound flag travels as the value; CloseSound always sends 1.
    Post(MSG_REALPLAY_SOUND_ON, MSG_KIND_NOTIFY, wnd->m_nChannel, wnd->m_nDeviceId, wnd->m_bSound ? 1 : 0);
    return true;
}

bool CRealPlayHandle::CloseSound(CPlayWndInfo *wnd)
{
    if (!wnd)
        return false;
    Post(MSG_REALPLAY_SOUND_OFF, MSG_KIND_NOTIFY, wnd->m_nChannel, wnd->m_nDeviceId, 1);
    return true;
}

bool CRealPlayHandle::SetVolume(CPlayWndInfo *wnd, int volume)
{
    if (!wnd)
        return false;
    Post(MSG_REALPLAY_SET_VOLUME, MSG_KIND_NOTIFY, wnd->m_nChannel, wnd->m_nDeviceId, volume);
    return true;
}

bool CRealPlayHandle::GetVolume(CPlayWndInfo *wnd)
{
    if (!wnd)
        return false;
    // The true return says only that the request was posted; no volume is read here.
    Post(MSG_REALPLAY_GET_VOLUME, MSG_KIND_NOTIFY, wnd->m_nChannel, wnd->m_nDeviceId);
    return true;
}

bool CRealPlayHandle::SetImageParam(int brightness, int contrast, int saturation, int hue)
{
    const CAppContext *context = CAppContext::GetInstance();
    // Acts on the active window of the current live page. A page out of range, a negative active
    // index or an idle window returns false with nothing posted.
    const int page = context->m_nCurrentLivePage;
    if (page < 0 || page >= LivePages)
        return false;
    CPlayWndInfo *wnd = WindowRecord(KIND_LIVE, page * 1000 + context->m_nActiveWnd[page]);
    if (!wnd || context->m_nActiveWnd[page] < 0 || wnd->m_nPlayState == 0)
        return false;
    Inner_Msg_t msg = Message(MSG_REALPLAY_SET_COLOR, MSG_KIND_NOTIFY);
    LiveColor::channel(msg) = wnd->m_nChannel;
    LiveColor::brightness(msg) = brightness;
    LiveColor::contrast(msg) = contrast;
    // A notification has no sequence number of its own: saturation and hue travel in those fields.
    msg.parkKey = saturation;
    msg.seq = hue;
    LiveColor::device(msg) = wnd->m_nDeviceId;
    Post(msg);
    return true;
}

bool CRealPlayHandle::GetImageParam(CPlayWndInfo *wnd)
{
    if (!wnd || wnd->m_nPlayState == 0)
        return false;
    Post(MSG_REALPLAY_GET_COLOR, MSG_KIND_NOTIFY, wnd->m_nChannel, wnd->m_nDeviceId);
    return true;
}

// ---- Talk and the device's screen ----

void CRealPlayHandle::StartTalk(int devId, int audioType)
{
    // The channel field carries the audio type. m_nTalkDevice is set right after posting, before
    // any reply, and OnTalkStartFailed clears it if the start fails.
    Post(MSG_TALK_START, MSG_KIND_REQUEST, audioType, devId);
    CAppContext::GetInstance()->m_nTalkDevice = devId;
}

void CRealPlayHandle::StopTalk(int devId)
{
    Post(MSG_TALK_STOP, MSG_KIND_REQUEST, 0, devId);
    // The talk module ends only this device's talk: another device's talk goes on, and stays the
    // one the menus offer to stop.
    ForgetTalk(devId);
}

void CRealPlayHandle::SendMouseClick(int wndId, int nMousType, int nDownUp, QPoint point, int width, int height)
{
    CPlayWndInfo *wnd = WindowRecord(KIND_LIVE, wndId);
    // Zero width or height returns early, which keeps the scaling below from dividing by zero.
    if (!wnd || wnd->m_nMode != 1 || width == 0 || height == 0)
        return;
    int screenWidth = 0, screenHeight = 0;
    {
        CDeviceRef device(wnd->m_nDeviceId);
        // The channel after the last video channel is the device's own screen.
        if (!device || wnd->m_nChannel != device->TotalChannel)
            return;
        screenWidth = device->ResolutionWidth;
        screenHeight = device->ResolutionHeight;
    }
    if (screenWidth == 0 || screenHeight == 0)
        return;
    Inner_Msg_t msg = Message(MSG_MOUSE_CLICK, MSG_KIND_NOTIFY);
    // Scales view coordinates to the device screen, multiplying before dividing: x 320 in a
    // 640-wide view on a 1920-wide screen gives 320*1920/640 = 960.
    MouseClick::x(msg) = point.x() * screenWidth / width;
    MouseClick::y(msg) = point.y() * screenHeight / height;
    MouseClick::mouseType(msg) = nMousType;
    MouseClick::downUp(msg) = nDownUp;
    MouseClick::device(msg) = wnd->m_nDeviceId;
    Post(msg);
}

// ---- Parking ----

int CRealPlayHandle::ParkRequest(Inner_Msg_t msg)
{
    // The key comes from the counter outside the lock. The map holds its own copy of the message,
    // and an existing key would be overwritten.
    const int key = m_parkCounter.Next();
    std::lock_guard<std::mutex> lock(m_parkedMutex);
    m_parkedMap[key] = msg;
    return key;
}

// Returns 0 and erases the entry, or -1 when the key is absent because it was already taken or
// dropped, so each parked message is handed out at most once. A null out just discards it.
int CRealPlayHandle::TakeParked(int key, Inner_Msg_t *out)
{
    std::lock_guard<std::mutex> lock(m_parkedMutex);
    auto it = m_parkedMap.find(key);
    if (it == m_parkedMap.end())
        return -1;
    if (out)
        *out = it->second;
    m_parkedMap.erase(it);
    return 0;
}

void CRealPlayHandle::DropParkedOpens(int wndId, int wndKind)
{
    // wndKind both finds the window and limits the drop to parked opens of that kind.
    if (const CPlayWndInfo *wnd = WindowRecord(wndKind, wndId))
        DropParkedOpens(wnd, wndKind);
}

void CRealPlayHandle::DropParkedOpens(const CPlayWndInfo *wnd, int onlyKind)
{
    std::lock_guard<std::mutex> lock(m_parkedMutex);
    for (auto it = m_parkedMap.begin(); it != m_parkedMap.end();) {
        const Inner_Msg_t &open = it->second;
        const int kind = int(LiveOpen::windowKind(open));
        // Parked opens are matched by resolved record, not by id, so opens of different kinds that
        // address the same record all match. An onlyKind of 0 drops every kind.
        if (open.msgId == MSG_REALPLAY_OPEN && (onlyKind == 0 || kind == onlyKind)
            && WindowRecord(kind, int(LiveOpen::windowId(open))) == wnd)
            it = m_parkedMap.erase(it);
        else
            ++it;
    }
}

// ---- Replies ----

int CRealPlayHandle::OnLogicReply(const Inner_Msg_t *request, const Inner_Msg_t *reply)
{
    if (!request || !reply)
        return 0;
    // Dispatches by reply id and returns 0 in every case; ids with no handler are ignored.
    switch (reply->msgId) {
    case MSG_REALPLAY_CLOSE: OnCloseWindowReply(*request); break;
    case MSG_REALPLAY_CLOSE_DEVICE: OnCloseDeviceReply(*request, *reply); break;
    case MSG_REALPLAY_SWAP_WINDOW: OnSwapReply(*request); break;
    case MSG_REALPLAY_START_RECORD:
    case MSG_REALPLAY_STOP_RECORD: OnRecordReply(*request); break;
    case MSG_REALPLAY_SWITCH_STREAM: OnSwitchStreamReply(*request, *reply); break;
    case MSG_LOGIN_DEVICE: OnLoginReply(*request, *reply); break;
    case MSG_TALK_START:
        // Only a failed start needs handling: it clears the talk device and shows a tip.
        if (reply->result != 0)
            OnTalkStartFailed(int(TalkRequest::device(*request)));
        break;
    default: break;
    }
    return 0;
}

bool CRealPlayHandle::ForgetTalk(int devId)
{
    CAppContext *context = CAppContext::GetInstance();
    // Clears the talk device only when it is this device. The return tells OnTalkEnded whether the
    // talk was still current.
    if (context->m_nTalkDevice != devId)
        return false;
    context->m_nTalkDevice = 0;
    return true;
}

void CRealPlayHandle::TellTalk(int devId, const char *key)
{
    CLiveViewHost *host = m_host.load();
    CDeviceRef device(devId);
    if (!host || !device)
        return;
    const CInitLanguage *language = CInitLanguage::GetInstance();
    host->showTipMessage(language->translate(QStringLiteral("Oper.Device"))
                             + QStringLiteral("[%1]").arg(LiveWindowWalk::DeviceLabel(device.operator->()))
                             + language->translate(QLatin1String(key)),
                         true, 0);
}

void CRealPlayHandle::OnTalkStartFailed(int devId)
{
    ForgetTalk(devId);
    TellTalk(devId, "Tip.Talk failed to start");
}

void CRealPlayHandle::OnTalkEnded(int devId)
{
    // A talk the operator stopped or replaced meanwhile ended as asked: nothing to tell.
    if (ForgetTalk(devId))
        TellTalk(devId, "Tip.Talk ended as the device went offline");
}

void CRealPlayHandle::OnLoginReply(const Inner_Msg_t &request, const Inner_Msg_t &reply)
{
    const int devId = int(LoginRequest::device(request));
    // Results 0 and 1 both release the parked open. Only result 0 builds the channel tree and sets
    // the device image; result 1 only logs the success text.
    const bool loggedIn = reply.result == 0 || reply.result == 1;
    CLiveViewHost *host = m_host.load();
    {
        CDeviceRef device(devId);
        if (device && host) {
            const bool isIpc = LiveWindowWalk::IsIpc(device->DevType);
            const QString deviceText = CInitLanguage::GetInstance()->translate(QStringLiteral("Oper.Device"))
                + QStringLiteral("[%1]").arg(LiveWindowWalk::DeviceLabel(device.operator->()));
            QString text = deviceText + CInitLanguage::GetInstance()->translate(QStringLiteral("Tip.Login success"));
            bool write = true;
            if (reply.result == 0) {
                host->CreateDevChannelItem(device->treeItem, devId, device->TotalChannel + device->LoginInfo40,
                                           device->DevFac == 3 ? device->LoginInfo08 : 0, isIpc);
                host->SetDevImage(devId, 0, isIpc);
                host->LoginDevice(devId, 0);
            } else if (device->loginHandle == 0) {
                text = deviceText + CInitLanguage::GetInstance()->translate(QStringLiteral("Tip.Login error"));
                write = int(LoginRequest::tourWindow(request))
                    != 1; // logins a tour asked for leave no trace when they fail
            }
            if (write) {
                host->InsertOperateInfo(OperationLogMessage(text));
            }
        }
    }
    Inner_Msg_t parked;
    // The parked entry is taken whatever the result, so a failed login discards its open. Parked
    // messages that are not opens are discarded too.
    if (TakeParked(request.parkKey, &parked) != 0 || !loggedIn || parked.msgId != MSG_REALPLAY_OPEN)
        return;
    const int kind = int(LiveOpen::windowKind(parked));
    // Live and tour opens replay through OpenChannel, which checks everything again. Alarm opens
    // go to OpenParkedAlarm, and other kinds are dropped.
    if (kind == KIND_LIVE || kind == KIND_TOUR)
        OpenChannel(int(LiveOpen::device(parked)), int(LiveOpen::channel(parked)), int(LiveOpen::streamType(parked)),
                    int(LiveOpen::windowId(parked)), kind, 0, 0, 0, 0, int(LiveOpen::openParam(parked)));
    else if (kind == KIND_ALARM)
        OpenParkedAlarm(parked);
}

void CRealPlayHandle::OpenParkedAlarm(Inner_Msg_t open)
{
    CPlayWndInfo *wnd = WindowRecord(KIND_ALARM, int(LiveOpen::windowId(open)));
    if (!wnd)
        return;
    // The lock covers both the mode check and ShowLive, matching the lock CloseWindow takes for
    // alarm closes.
    std::lock_guard<std::mutex> lock(CAppContext::GetInstance()->AlarmWndMutex());
    // A window that took another alarm's video while the login ran keeps it: that alarm is newer.
    if (wnd->m_nMode != 0)
        return;
    wnd->ShowLive(int(LiveOpen::device(open)), int(LiveOpen::channel(open)), int(LiveOpen::streamType(open)),
                  KIND_ALARM, int(LiveOpen::openParam(open)));
    // The stay time rode along in the parked copy only; the module reads that field otherwise.
    LiveOpen::openParam(open) = 0;
    // A non-zero snapshot field starts a storage recycle before the open is posted.
    if (int(LiveOpen::snapshot(open)) != 0)
        CStorageIndex::GetInstance()->StartRecycle(true, false);
    Post(open);
}

void CRealPlayHandle::OnCloseWindowReply(const Inner_Msg_t &request)
{
    const int devId = int(LiveClose::device(request));
    const int channel = int(LiveClose::channel(request));
    CLiveViewHost *host = m_host.load();
    if (!host)
        return;
    ChannelStreamState state;
    // The channel icon goes idle when the data center has no state for the channel or shows it
    // closed.
    if (!CDataCenter::GetInstance()->GetChannelStreamState(CDataCenter::ChannelKey(devId, channel), &state)
        || state.isOpen == 0)
        ShowChannelIdle(devId, channel);
    const int kind = int(LiveClose::windowKind(request));
    const int wndId = int(LiveClose::windowId(request));
    const int type = kind == KIND_ALARM ? TYPE_ALARM : TYPE_LIVE;
    // Preview and emap closes update no window. Tour closes count as live, and a window id that no
    // longer resolves is skipped.
    if (kind == KIND_PREVIEW || kind == KIND_EMAP || !WindowRecord(type == TYPE_ALARM ? KIND_ALARM : KIND_LIVE, wndId))
        return;
    host->ResetWnd(wndId, type);
    // A refusal that came while the window's close was on its way stays said.
    if (IsRefused(type, wndId))
        host->SetWndMessage(wndId, type, CChannelGate::RefusedText(UserRights::Preview));
}

void CRealPlayHandle::OnCloseDeviceReply(const Inner_Msg_t &request, const Inner_Msg_t &reply)
{
    CLiveViewHost *host = m_host.load();
    if (reply.result == 0 && host) {
        // On success, every live window left in mode 0 is reset in the view, whichever device it
        // showed.
        LiveWindowWalk::Live([&](CPlayWndInfo *wnd, int id) {
            if (wnd->m_nMode == 0)
                host->ResetWnd(id, TYPE_LIVE);
        });
    }
    // The logout was asked for whatever the module still held: a device whose streams had already
    // ended would otherwise stay logged in.
    if (int(LiveCloseDevice::logout(request)) != 0) {
        Inner_Msg_t logout = Message(MSG_LOGOUT_DEVICE, MSG_KIND_NOTIFY);
        LiveCloseDevice::devFac(logout) = LiveCloseDevice::devFac(request);
        LiveCloseDevice::device(logout) = LiveCloseDevice::device(request);
        LiveCloseDevice::loginHandle(logout) = LiveCloseDevice::loginHandle(request);
        Post(logout);
    }
}

void CRealPlayHandle::OnSwapReply(const Inner_Msg_t &request)
{
    const int first = int(LiveSwap::windowIdA(request)), second = int(LiveSwap::windowIdB(request));
    CPlayWndInfo *a = WindowRecord(KIND_LIVE, first);
    CPlayWndInfo *b = WindowRecord(KIND_LIVE, second);
    CLiveViewHost *host = m_host.load();
    if (!a || !b || !host)
        return;
    // Before the exchange, idle windows are reset in the view and playing ones have refresh turned
    // off.
    for (auto item : {std::make_pair(first, a), std::make_pair(second, b)}) {
        if (item.second->m_nPlayState == 0)
            host->ResetWnd(item.first, TYPE_LIVE);
        else
            host->EnableRefresWnd(item.first, false, TYPE_LIVE);
    }
    CPlayWndInfo kept(0);
    // Three-step exchange through a temporary record, after which the first window becomes active
    // and both titles are shown again.
    kept.CopyFrom(*a);
    a->CopyFrom(*b);
    b->CopyFrom(kept);
    host->setActiceWnd(first);
    host->SetWndTitle(second, TYPE_LIVE, b->m_strTitle);
    host->SetWndTitle(first, TYPE_LIVE, a->m_strTitle);
}

void CRealPlayHandle::OnRecordReply(const Inner_Msg_t &request)
{
    const int devId = int(LiveRecord::device(request));
    const int channel = int(LiveRecord::channel(request));
    // State is read from the data center, not from the reply kind, so start and stop replies both
    // set the icon and flag from the actual state.
    const bool recording = CDataCenter::GetInstance()->IsChannelRecording(CDataCenter::ChannelKey(devId, channel)) != 0;
    CPlayWndInfo *wnd = WindowRecord(KIND_LIVE, request.parkKey);
    // Requests that name no window (the main window's stop of every recording at close) leave the
    // windows alone.
    if (wnd && !wnd->IsSource(devId, channel))
        wnd = nullptr;
    int icon = 0;
    if (wnd) {
        wnd->m_bRecording = recording;
        // A window in mode 1 shows icon 3 when recording and 2 when not; any other mode gives 0.
        // An IPC device updates its device image, and other devices update a channel image only
        // when a window matched.
        icon = wnd->m_nMode == 1 ? (recording ? 3 : 2) : 0;
    }
    CLiveViewHost *host = m_host.load();
    CDeviceRef device(devId);
    if (!device || !host)
        return;
    if (LiveWindowWalk::IsIpc(device->DevType))
        host->SetDevImage(devId, icon, true);
    else if (wnd)
        host->SetChannelImage(devId, wnd->m_nChannel, icon, false, false);
}

void CRealPlayHandle::OnSwitchStreamReply(const Inner_Msg_t &request, const Inner_Msg_t &reply)
{
    const int devId = int(LiveSwitchStream::device(request));
    const int channel = int(LiveSwitchStream::channel(request));
    CDataCenter *center = CDataCenter::GetInstance();
    // On success, the window's stream type follows the channel state. On failure, every window of
    // the channel is reset with the error text and the channel icon goes idle.
    if (reply.result == 0) {
        ChannelStreamState state;
        CPlayWndInfo *wnd = WindowRecord(KIND_LIVE, int(LiveSwitchStream::windowId(request)));
        if (wnd && center->GetChannelStreamState(CDataCenter::ChannelKey(devId, channel), &state))
            wnd->m_nStreamType = state.streamType;
        return;
    }
    ResetChannelWindows(devId, channel, GetOpenChannelErrorText(reply));
    ShowChannelIdle(devId, channel);
}

void CRealPlayHandle::ShowChannelIdle(int devId, int channel)
{
    CDeviceRef device(devId);
    CLiveViewHost *host = m_host.load();
    if (device && host) {
        const bool isIpc = LiveWindowWalk::IsIpc(device->DevType);
        // IPC devices get image 0 on the device entry; other devices get image 1 on the channel.
        host->SetChannelImage(devId, channel, isIpc ? 0 : 1, isIpc, false);
    }
}

void CRealPlayHandle::ResetChannelWindows(int devId, int channel, const QString &text)
{
    CLiveViewHost *host = m_host.load();
    LiveWindowWalk::LiveAndAlarm([&](CPlayWndInfo *wnd, int id, int type) {
        // A window waiting for its lost device to come back keeps its channel: the stream closed
        // with the device, and the window opens again when the device is back (as a failed open
        // leaves it).
        if (!wnd->IsSource(devId, channel) || wnd->m_bReopen)
            return;
        // The view is reset before the record and the message comes last, so the error text lands
        // on a cleared window.
        if (host)
            host->ResetWnd(id, type);
        wnd->Reset();
        if (host)
            host->SetWndMessage(id, type, text);
    });
}
