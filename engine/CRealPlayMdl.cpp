/*
 * Runs live view, recording, instant replay and stream-event handling for each device channel as a
 * logic module on its own CProcessBase thread. Each device-channel key owns one CRealPlaySession
 * in m_sessions, guarded by m_sessionsMutex, while the channel's open state, window-kind bits and
 * replay state are mirrored in CDataCenter. Requests and notices from other modules go through
 * OnRequest and OnNotify, serialized by m_handlerMutex. Requests are answered with ReplyOk.
 * Callbacks from the SDK adapters (stream events, record-file search results, replay end) are
 * turned into notices posted to this module's own queue, so they run in order between requests. A
 * separate watchdog thread checks every session for stalls and sends flow notices to the GUI.
 */
#include "engine/CRealPlayMdl.h"

#include <QObject>
#include <QPoint>
#include <cstring>

#include "app/CAppContext.h"
#include "core/ToolFunctions.h"
#include "decode/DrawBackPair.h"
#include "engine/CCallbackTickets.h"
#include "engine/CDeviceRef.h"
#include "engine/CLiveObjects.h"
#include "engine/CRealPlaySession.h"
#include "engine/StreamFlowNotice.h"
#include "model/CDataCenter.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "msg/LoginMsgFields.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkManager.h"

namespace {
// Values 1 to 5 are window kinds, each owning one bit of ChannelStreamState::windowKinds through
// KindBit. LoggedIn and ConnectionLost are compared with GetDeviceLoginState, so they overlap the
// kind numbers without being related to them.
enum {
    KindLive = 1,
    KindAlarm = 2,
    KindTour = 3,
    KindPreview = 4,
    KindEmap = 5,
    LoggedIn = 2,
    ConnectionLost = 3,
};

// Maps kind 1..5 to bits 1, 2, 4, 8 and 16. For example, KindTour (3) gives 1 << 2 = 4 and
// KindEmap gives 16. Callers check the kind range first.
int KindBit(int kind)
{
    return 1 << (kind - 1);
}

// Takes the raw intptr_t message field so an out-of-range value is rejected before it is narrowed
// to int.
bool ValidChannel(intptr_t channel)
{
    return channel >= 0 && channel < CRealPlayMdl::MaxDeviceChannel;
}

// Window fields in messages carry a QObject pointer as an integer. This cast only restores it and
// takes no ownership.
QObject *WindowOf(intptr_t value)
{
    return reinterpret_cast<QObject *>(value);
}

// Reads two native int32 values, x then y, from the first eight bytes of a text slot. memcpy
// avoids any alignment requirement on the char buffer.
QPoint Corner(const char *text)
{
    int32_t xy[2];
    std::memcpy(xy, text, sizeof xy);
    return QPoint(xy[0], xy[1]);
}

// The state starts default-constructed, so that value is what comes back if the data center leaves
// it untouched.
ChannelStreamState ReadState(const std::string &key)
{
    ChannelStreamState state;
    CDataCenter::GetInstance()->GetChannelStreamState(key, &state);
    return state;
}

// Replaces the key's state with a default-constructed one, which is the form this file writes
// whenever a channel closes.
void WriteClosedState(const std::string &key)
{
    CDataCenter::GetInstance()->SetChannelStreamState(key, ChannelStreamState());
}

// Atomic because SetWatchdogIntervalMs may run on another thread while the watchdog reads it
// before every wait.
std::atomic<int> g_watchdogIntervalMs{5000};

// Callbacks that come after their module has gone are dropped.
CLiveObjects<CRealPlayMdl> g_liveModules;

// Each replay request has its own copy of its envelope: a second request does not take it over.
struct ReplayQueryContext
{
    CRealPlayMdl *module;
    Inner_Msg_Envelope_t request;
};

// Each issued ticket is passed to the SDK as the user pointer. Redeem looks the context up again,
// and the destructor drops every ticket that still names this module.
CCallbackTickets<ReplayQueryContext> g_replayQueries;

// Runs on the adapter's thread. The file list is ignored, and only the count reaches the module,
// which posts it to its own queue.
void ReplayQueryCallback(VG_Record_File_Info *, int count, void *user)
{
    g_replayQueries.Redeem(user, [&](const ReplayQueryContext &c) { c.module->OnReplayQueryAnswer(c.request, count); });
}

// The module pointer given as the user value in the constructor is used only if the module is
// still registered in g_liveModules.
void RealPlayStreamEventCallback(int streamHandle, int event, void *user)
{
    g_liveModules.IfAlive(static_cast<CRealPlayMdl *>(user),
                          [&](CRealPlayMdl *module) { module->QueueStreamEvent(streamHandle, event); });
}

// The window-kind bits a closing window of `kind` keeps.
int KeptKinds(int kind)
{
    // Masks over the kind bits. 6 clears Live (bit 1), 5 clears Alarm (bit 2), 3 clears Tour (bit
    // 4), and the default 7 clears Preview and Emap. For example, bits 1|2|8 (Live, Alarm,
    // Preview) closing a Live window become 11 & 6 = 2, leaving only Alarm.
    switch (kind) {
    case KindLive: return 6;
    case KindAlarm: return 5;
    case KindTour: return 3;
    default: return 7;
    }
}
}

// Takes effect at the watchdog's next wait, since the loop reads the value anew on each pass.
void CRealPlayMdl::SetWatchdogIntervalMs(int ms)
{
    g_watchdogIntervalMs = ms;
}

// The module is registered as alive before `this` is handed to each adapter, so an event arriving
// at once is not dropped. Every net SDK wrapper the manager lists gets the same stream-event
// callback. The watchdog starts last, once the module is set up.
CRealPlayMdl::CRealPlayMdl(CProcessBase *router) : CProcessBase(router, false)
{
    g_liveModules.Add(this);
    CSdkManager *manager = CSdkManager::GetInstance();
    for (CNetSdkWrapper *wrapper = manager->FirstNetSdk(); wrapper; wrapper = manager->NextNetSdk())
        wrapper->SetMessageCallback(MSG_CALLBACK_STREAM_EVENT, reinterpret_cast<void *>(&RealPlayStreamEventCallback),
                                    this);
    m_watchdogThread.Start(&CRealPlayMdl::WatchdogMain, reinterpret_cast<intptr_t>(this));
}

// Teardown order matters. The module leaves g_liveModules and drops its replay tickets first, so
// late callbacks no longer reach it. The watchdog, which walks m_sessions, stops before the
// sessions are deleted. The disk thread's stop flag is set under m_diskMutex before the notify, so
// its waiter cannot miss it, and the thread is joined before the sessions go.
CRealPlayMdl::~CRealPlayMdl()
{
    g_liveModules.Remove(this);
    g_replayQueries.DropIf([this](const ReplayQueryContext &c) { return c.module == this; });
    m_watchdogThread.Stop();
    {
        std::lock_guard<std::mutex> lock(m_diskMutex);
        m_diskStop = true;
    }
    m_diskWake.notify_all();
    m_diskThread.wait();
    DeleteAllSessions();
}

// The returned pointer stays owned by m_sessions. It is deleted by AddSession, RemoveSession,
// CloseDeviceSessions or DeleteAllSessions, and the lock is already released when the caller uses
// it.
CRealPlaySession *CRealPlayMdl::FindSession(const std::string &key)
{
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    auto it = m_sessions.find(key);
    return it == m_sessions.end() ? nullptr : it->second;
}

int CRealPlayMdl::SessionCount()
{
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    return int(m_sessions.size());
}

// The map takes ownership. A different session already under the key is deleted, while adding the
// same pointer again only rewrites the entry.
void CRealPlayMdl::AddSession(const std::string &key, CRealPlaySession *session)
{
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    auto it = m_sessions.find(key);
    if (it != m_sessions.end() && it->second != session)
        delete it->second;
    m_sessions[key] = session;
}

// An unknown key is ignored. Otherwise the session is deleted before its entry is erased.
void CRealPlayMdl::RemoveSession(const std::string &key)
{
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    auto it = m_sessions.find(key);
    if (it == m_sessions.end())
        return;
    delete it->second;
    m_sessions.erase(it);
}

void CRealPlayMdl::DeleteAllSessions()
{
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    for (auto &item : m_sessions)
        delete item.second;
    m_sessions.clear();
}

// m_handlerMutex keeps requests and notices from running at the same time. Unknown ids and failed
// handlers return -1, and a handler that answered returns ReplyOk's 0.
int CRealPlayMdl::OnRequest(const Inner_Msg_Envelope_t *envelope)
{
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    switch (envelope->msg.msgId) {
    case MSG_REALPLAY_CLOSE: return CloseWindow(envelope);
    case MSG_REALPLAY_CLOSE_CHANNEL: return CloseChannel(envelope);
    case MSG_REALPLAY_CLOSE_DEVICE: return CloseDevice(envelope);
    case MSG_REALPLAY_SWAP_WINDOW: return SwapWindows(envelope);
    case MSG_REALPLAY_START_RECORD: return StartRecord(envelope);
    case MSG_REALPLAY_STOP_RECORD: return StopRecord(envelope);
    case MSG_REALPLAY_SWITCH_STREAM: return SwitchStream(envelope);
    default: return -1;
    }
}

// Notices are never answered, so this always returns 0. An offline device passes false, which
// closes its sessions but leaves their channel state as it was.
int CRealPlayMdl::OnNotify(const Inner_Msg_Envelope_t *envelope)
{
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    const Inner_Msg_t &msg = envelope->msg;
    switch (msg.msgId) {
    case MSG_REALPLAY_OPEN: OpenChannel(msg); break;
    case MSG_REALPLAY_SNAPSHOT: CapturePicture(msg); break;
    case MSG_REALPLAY_SOUND_ON:
    case MSG_REALPLAY_SOUND_OFF:
    case MSG_REALPLAY_SET_COLOR:
    case MSG_REALPLAY_GET_COLOR:
    case MSG_REALPLAY_SET_VOLUME:
    case MSG_REALPLAY_GET_VOLUME:
    case MSG_REALPLAY_REGION_ZOOM:
    case MSG_REALPLAY_DISPLAY_RANGE: WindowControl(msg); break;
    case MSG_REALPLAY_DEVICE_OFFLINE: CloseDeviceSessions(int(DeviceMsg::device(msg)), ReasonOffline, false); break;
    case MSG_REPLAY_START: StartInstantReplay(*envelope); break;
    case MSG_REPLAY_FOUND: StartFoundReplay(msg); break;
    case MSG_REPLAY_CLOSE:
    case MSG_REPLAY_ENDED:
    case MSG_REPLAY_PAUSE:
    case MSG_REPLAY_SEEK: ReplayControl(msg); break;
    case MSG_STREAM_EVENT_CLOSE: CloseOnStreamEvent(msg); break;
    default: break;
    }
    return 0;
}

// Every GUI notice from this module, including those sent from the watchdog thread, goes through
// this path as a REALPLAY-to-GUI notification.
void CRealPlayMdl::SendToGui(Inner_Msg_t &msg)
{
    Inner_Msg_Envelope_t env = MakeNotify(msg, MODULE_REALPLAY, MODULE_GUI);
    SendMessage(&env);
}

void CRealPlayMdl::NotifyOpenResult(int result, int windowId, int windowKind, int deviceId, int channel)
{
    Inner_Msg_t msg;
    msg.msgId = MSG_NTF_OPEN_RESULT;
    OpenResultNotify::channel(msg) = channel;
    OpenResultNotify::result(msg) = result;
    OpenResultNotify::windowId(msg) = windowId;
    OpenResultNotify::device(msg) = deviceId;
    OpenResultNotify::windowKind(msg) = windowKind;
    SendToGui(msg);
}

// The file name and directory are copied, cut to INNER_MSG_TEXT_LEN, into text slots 0 and 1.
void CRealPlayMdl::NotifyRecordFile(int deviceId, int channel, int reason, int32_t start, int32_t end,
                                    const QByteArray &name, const QByteArray &dir)
{
    Inner_Msg_t msg;
    msg.msgId = MSG_NTF_RECORD_FILE;
    RecordFileNotify::channel(msg) = channel;
    RecordFileNotify::reason(msg) = reason;
    RecordFileNotify::device(msg) = deviceId;
    RecordFileNotify::start(msg) = start;
    RecordFileNotify::end(msg) = end;
    CopyBounded(msg.text[0], INNER_MSG_TEXT_LEN, name.constData());
    CopyBounded(msg.text[1], INNER_MSG_TEXT_LEN, dir.constData());
    SendToGui(msg);
}

// Does nothing for a session that is not recording, so callers may call it unconditionally. The
// end time is read after StopRecord.
void CRealPlayMdl::EndRecording(CRealPlaySession *session, int reason)
{
    if (!session->IsRecording())
        return;
    session->StopRecord();
    NotifyRecordFile(session->DeviceId(), session->Channel(), reason, session->RecordStart(), session->RecordEnd(),
                     session->RecordFile(), session->RecordDir());
}

// MSG_REALPLAY_OPEN arrives as a notice, so its outcome goes to the GUI as MSG_NTF_OPEN_RESULT
// rather than as a reply. This function owns the DrawBackPair from the message and deletes it on
// every path except the hand-off to a session. With no data center it returns without any notice.
void CRealPlayMdl::OpenChannel(const Inner_Msg_t &msg)
{
    const int channel = int(LiveOpen::channel(msg));
    const int streamType = int(LiveOpen::streamType(msg));
    const int kind = int(LiveOpen::windowKind(msg));
    QObject *window = WindowOf(LiveOpen::window(msg));
    const int deviceId = int(LiveOpen::device(msg));
    const int windowId = int(LiveOpen::windowId(msg));
    auto *drawBack = reinterpret_cast<DrawBackPair *>(LiveOpen::drawBack(msg));

    CDataCenter *center = CDataCenter::GetInstance();
    if (!center) {
        delete drawBack;
        return;
    }
    int result = -1;
    const std::string key = CDataCenter::ChannelKey(deviceId, channel);
    // Kinds outside KindLive..KindEmap (1..5) and invalid channels are reported with -1.
    if (!ValidChannel(channel) || kind < KindLive || kind > KindEmap) {
        result = -1;
    } else {
        const ChannelStreamState state = ReadState(key);
        // Already showing this stream type: answered, so the window does not wait for ever.
        if (state.isOpen == 1 && state.streamType == streamType && kind != KindAlarm && kind != KindPreview)
            result = ResultAlreadyShown;
        else
            result = OpenStream(msg, key, kind);
    }
    // The result is sent before the snapshot and the draw-back hand-off, so it is sent even if
    // those steps do nothing.
    NotifyOpenResult(result, windowId, kind, deviceId, channel);
    if (result != 0) {
        // The pair is handed over only with an open window; otherwise nobody would free it.
        delete drawBack;
        return;
    }
    // The snapshot is taken only after a successful open, and only when the message asks for it.
    if (LiveOpen::snapshot(msg) != 0)
        SnapshotAfterOpen(msg, key);
    if (drawBack) {
        if (CRealPlaySession *session = FindSession(key))
            session->SetDrawBack(window, drawBack);
        else
            delete drawBack;
    }
}

// Returns 0 on success or a Result code. When the session has no stream handle, the stream is
// started and the state is written only if Start returned 0, and Start's result is then mapped
// through MapSdkError. With a stream already running, the window joins it and its kind bit is
// added. For example, windowKinds 1 (Live) plus a Tour window gives 1|4 = 5.
int CRealPlayMdl::OpenStream(const Inner_Msg_t &msg, const std::string &key, int kind)
{
    const int channel = int(LiveOpen::channel(msg));
    const int streamType = int(LiveOpen::streamType(msg));
    QObject *window = WindowOf(LiveOpen::window(msg));
    const intptr_t windowHandle = LiveOpen::windowHandle(msg);
    const int deviceId = int(LiveOpen::device(msg));
    CDataCenter *center = CDataCenter::GetInstance();

    {
        // The device reference is held only for this existence check and is released before the
        // login state is read.
        CDeviceRef device(deviceId);
        if (!device)
            return ResultNoDevice;
    }
    if (center->GetDeviceLoginState(deviceId) != LoggedIn)
        return ResultNotLoggedIn;

    CRealPlaySession *session = FindSession(key);
    // A missing session is created and stored before the start, so it stays in the map even if the
    // start fails.
    if (!session) {
        session = new CRealPlaySession(deviceId, channel);
        AddSession(key, session);
    }
    if (!session->StreamHandle()) {
        session->SetStreamType(streamType);
        const int started = session->Start(window, windowHandle, int(LiveOpen::windowId(msg)), kind);
        if (started == 0) {
            ChannelStreamState state;
            state.isOpen = 1;
            state.streamType = streamType;
            state.windowKinds = KindBit(kind);
            state.autoStream = int(LiveOpen::openParam(msg));
            center->SetChannelStreamState(key, state);
        }
        int mapped = -1;
        MapSdkError(started, mapped);
        return mapped;
    }
    ChannelStreamState state = ReadState(key);
    // A second window of the same kind is refused, except when the bit is 4 (KindTour), which may
    // show the same stream several times.
    if ((state.windowKinds & KindBit(kind)) != 0 && KindBit(kind) != 4)
        return ResultAlreadyShown;
    state.windowKinds |= KindBit(kind);
    center->SetChannelStreamState(key, state);
    session->AddWindow(window, windowHandle, kind);
    return 0;
}

// key is written only when the channel is valid. A null result means either an invalid channel or
// no session for the key.
CRealPlaySession *CRealPlayMdl::SessionOf(const Inner_Msg_t &msg, std::string *key)
{
    if (!ValidChannel(LiveChannel::channel(msg)))
        return nullptr;
    *key = CDataCenter::ChannelKey(int(LiveChannel::device(msg)), int(LiveChannel::channel(msg)));
    return FindSession(*key);
}

// Kind 0 in the message is treated as KindLive. lastWindow is taken before Stop, because Stop
// changes the window count. After the stop, a stream that still runs keeps only the kind bits
// KeptKinds allows. A stream that ended removes the session and marks the channel closed.
int CRealPlayMdl::CloseWindow(const Inner_Msg_Envelope_t *envelope)
{
    const Inner_Msg_t &msg = envelope->msg;
    const int kind = LiveClose::windowKind(msg) == 0 ? KindLive : int(LiveClose::windowKind(msg));
    QObject *window = WindowOf(LiveClose::window(msg));
    std::string key;
    CRealPlaySession *session = SessionOf(msg, &key);
    if (!session)
        return -1;
    const bool lastWindow = session->GetWindowCount() == 1 && session->HasWindow(window);
    if (LiveClose::stopRecord(msg) != 0 || lastWindow)
        EndRecording(session, ReasonStopped);
    // Live is not brought back into the window that closes.
    CloseReplayOf(session, key, !session->IsReplayWindow(window));
    session->Stop(window, LiveClose::windowHandle(msg));
    if (session->StreamHandle()) {
        ChannelStreamState state = ReadState(key);
        state.windowKinds &= KeptKinds(kind);
        CDataCenter::GetInstance()->SetChannelStreamState(key, state);
    } else {
        RemoveSession(key);
        WriteClosedState(key);
    }
    return ReplyOk(envelope);
}

// Only a session whose DecodeIndex is not -1 is stopped and marked closed. Either way the session
// stays in m_sessions and the request is answered OK.
int CRealPlayMdl::CloseChannel(const Inner_Msg_Envelope_t *envelope)
{
    std::string key;
    CRealPlaySession *session = SessionOf(envelope->msg, &key);
    if (!session)
        return -1;
    if (session->DecodeIndex() != -1) {
        EndRecording(session, ReasonStopped);
        CloseReplayOf(session, key, false);
        session->Stop(nullptr, 0);
        WriteClosedState(key);
    }
    return ReplyOk(envelope);
}

// The lock is held across the whole loop. Sessions of other devices, and those without a stream
// handle, are left in place. Each closed session is deleted and erased, with erase returning the
// next iterator. The return value is the map size before closing, across all devices. For example,
// 3 sessions with none for this device still return 3.
int CRealPlayMdl::CloseDeviceSessions(int deviceId, int reason, bool writeClosedState)
{
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    const int held = int(m_sessions.size());
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        CRealPlaySession *session = it->second;
        if (session->DeviceId() != deviceId || !session->StreamHandle()) {
            ++it;
            continue;
        }
        EndRecording(session, reason);
        if (session->ReplayActive()) {
            // Its live stream is not brought back: the device's streams all end.
            session->CloseReplay(false);
            CDataCenter::GetInstance()->SetInstantReplayState(it->first, 0, 0);
            NotifyReplay(MSG_NTF_REPLAY_END, session->DeviceId(), session->Channel(), 0);
        }
        session->Stop(nullptr, 0);
        if (writeClosedState)
            WriteClosedState(it->first);
        delete session;
        it = m_sessions.erase(it);
    }
    return held;
}

// The request fails only when m_sessions was empty. A device with no sessions of its own is still
// answered OK while others exist.
int CRealPlayMdl::CloseDevice(const Inner_Msg_Envelope_t *envelope)
{
    const int held = CloseDeviceSessions(int(DeviceMsg::device(envelope->msg)), ReasonStopped, true);
    if (held == 0)
        return -1;
    return ReplyOk(envelope);
}

// The two sides are handled independently. A side with an invalid channel or no session is
// skipped, and the request is answered OK either way.
int CRealPlayMdl::SwapWindows(const Inner_Msg_Envelope_t *envelope)
{
    const Inner_Msg_t &msg = envelope->msg;
    QObject *windowA = WindowOf(LiveSwap::windowA(msg));
    QObject *windowB = WindowOf(LiveSwap::windowB(msg));
    if (ValidChannel(LiveSwap::channelA(msg)))
        if (CRealPlaySession *a =
                FindSession(CDataCenter::ChannelKey(int(LiveSwap::deviceA(msg)), int(LiveSwap::channelA(msg)))))
            a->MoveWindow(windowA, windowB);
    if (ValidChannel(LiveSwap::channelB(msg)))
        if (CRealPlaySession *b =
                FindSession(CDataCenter::ChannelKey(int(LiveSwap::deviceB(msg)), int(LiveSwap::channelB(msg)))))
            b->MoveWindow(windowB, windowA);
    return ReplyOk(envelope);
}

// The recording details are saved before the switch, so a failed switch that stops the recording
// can still be reported with its original start, file and directory.
int CRealPlayMdl::SwitchStream(const Inner_Msg_Envelope_t *envelope)
{
    std::string key;
    CRealPlaySession *session = SessionOf(envelope->msg, &key);
    if (!session)
        return -1;
    const bool wasRecording = session->IsRecording();
    const int32_t start = session->RecordStart();
    const QByteArray file = session->RecordFile();
    const QByteArray dir = session->RecordDir();
    const int result = session->SwitchStream();
    // A successful switch records the new stream type and sets switchIdle in the channel state.
    if (result == 0) {
        ChannelStreamState state = ReadState(key);
        state.streamType = session->StreamType();
        state.switchIdle = 1;
        CDataCenter::GetInstance()->SetChannelStreamState(key, state);
        return ReplyOk(envelope);
    }
    // The session was torn down only when the restart failed, not when nothing could be switched.
    if (session->StreamHandle())
        return result;
    if (wasRecording)
        NotifyRecordFile(session->DeviceId(), session->Channel(), ReasonStopped, start, session->RecordEnd(), file,
                         dir);
    RemoveSession(key);
    WriteClosedState(key);
    return result;
}

// m_sessionsMutex stays held while the session is used, so no other thread can delete it in
// between. An invalid channel leaves session null, yet the GET cases still send their notice,
// carrying zeros.
void CRealPlayMdl::WindowControl(const Inner_Msg_t &msg)
{
    const int channel = int(LiveChannel::channel(msg));
    const int deviceId = int(LiveChannel::device(msg));
    const bool valid = ValidChannel(channel);
    const std::string key = CDataCenter::ChannelKey(deviceId, valid ? channel : 0);
    std::unique_lock<std::mutex> lock(m_sessionsMutex);
    CRealPlaySession *session = nullptr;
    if (valid) {
        auto it = m_sessions.find(key);
        if (it != m_sessions.end())
            session = it->second;
    }
    QObject *window = WindowOf(LiveRegion::window(msg));
    switch (msg.msgId) {
    case MSG_REALPLAY_SOUND_ON:
        if (session)
            session->OpenSound(int(LiveSound::deviceAudio(msg)));
        break;
    case MSG_REALPLAY_SOUND_OFF:
        if (session)
            session->CloseSound();
        break;
    case MSG_REALPLAY_SET_COLOR:
        if (session)
            session->SetColor(int(LiveColor::brightness(msg)), int(LiveColor::contrast(msg)), msg.parkKey, msg.seq);
        break;
    case MSG_REALPLAY_GET_COLOR: {
        int values[4] = {0, 0, 0, 0};
        if (session)
            session->GetColor(&values[0], &values[1], &values[2], &values[3]);
        // The lock is released before sending to the GUI, since the session is no longer needed.
        lock.unlock();
        Inner_Msg_t out;
        out.msgId = MSG_NTF_COLOR;
        LiveColor::channel(out) = channel;
        LiveColor::brightness(out) = values[0];
        LiveColor::contrast(out) = values[1];
        LiveColor::saturation(out) = values[2];
        LiveColor::hue(out) = values[3];
        LiveColor::device(out) = deviceId;
        SendToGui(out);
        break;
    }
    case MSG_REALPLAY_SET_VOLUME:
        if (session)
            session->SetVolume(int(LiveVolume::level(msg)));
        break;
    case MSG_REALPLAY_GET_VOLUME: {
        int level = 0;
        if (session)
            session->GetVolume(&level);
        lock.unlock();
        Inner_Msg_t out;
        out.msgId = MSG_NTF_VOLUME;
        LiveVolume::channel(out) = channel;
        LiveVolume::level(out) = level;
        LiveVolume::device(out) = deviceId;
        SendToGui(out);
        break;
    }
    case MSG_REALPLAY_REGION_ZOOM:
        if (session) {
            // The first two text slots hold the two corners, each as an x,y pair read by Corner.
            const QPoint a = Corner(msg.text[0]), b = Corner(msg.text[1]);
            session->SetDrawRect(window, a.x(), a.y(), b.x(), b.y());
        }
        break;
    case MSG_REALPLAY_DISPLAY_RANGE:
        if (session) {
            const QPoint a = Corner(msg.text[0]), b = Corner(msg.text[1]);
            session->SetDisplayRegion(window, a.x(), a.y(), b.x(), b.y(), LiveRegion::showRegion(msg) != 0);
        }
        break;
    default: break;
    }
}

// ---- Instant replay ----

void CRealPlayMdl::PostToSelf(Inner_Msg_t msg)
{
    // Sent from this module to itself, so the notice is handled by OnNotify on this module's
    // thread under m_handlerMutex. Callbacks use it to leave the adapter's thread.
    Inner_Msg_Envelope_t env = MakeNotify(msg, MODULE_REALPLAY, MODULE_REALPLAY);
    PostMessage(&env);
}

// value carries a window id, a permille position or 0, depending on msgId.
void CRealPlayMdl::NotifyReplay(int msgId, int deviceId, int channel, int value, int32_t time)
{
    Inner_Msg_t msg;
    msg.msgId = msgId;
    ReplayNotify::channel(msg) = channel;
    ReplayNotify::value(msg) = value;
    ReplayNotify::device(msg) = deviceId;
    ReplayNotify::time(msg) = time;
    SendToGui(msg);
}

// Searches the last m_nReplayTime minutes of records. For example, m_nReplayTime 5 gives tStart =
// now - 300 and tEnd = now. The memset leaves every field not set here at zero. The device
// reference is held only while the login handle and adapter are read.
void CRealPlayMdl::StartInstantReplay(const Inner_Msg_Envelope_t &envelope)
{
    const Inner_Msg_t &msg = envelope.msg;
    const int deviceId = int(ReplayStart::device(msg));
    const int channel = int(ReplayStart::channel(msg));
    if (!ValidChannel(channel))
        return;
    RecordQueryInfo query;
    std::memset(&query, 0, sizeof query);
    CNetSdkWrapper *wrapper = nullptr;
    {
        CDeviceRef device(deviceId);
        if (!device)
            return;
        query.nLoginHandle = device->loginHandle;
        query.dwDeviceId = uint32_t(deviceId);
        wrapper = CSdkManager::GetInstance()->GetNetSdk(device->DevFac);
    }
    const int32_t now = CRealPlaySession::Now();
    query.nChannel = channel;
    query.tStart = now - CAppContext::GetInstance()->m_nReplayTime * 60;
    query.tEnd = now;
    query.nRecordType = int32_t(ReplayStart::recordType(msg));
    query.nPageSize = 50;
    // A search the adapter refuses (busy, unsupported) is answered as one that found nothing, so
    // that the window does not wait for a replay that will never come.
    void *ticket = wrapper ? g_replayQueries.Issue(ReplayQueryContext{this, envelope}) : nullptr;
    if (!wrapper || wrapper->QueryRecrodFile(&query, ReplayQueryCallback, ticket) != 0) {
        g_replayQueries.Drop(ticket);
        NotifyReplay(MSG_NTF_REPLAY_NO_FILE, deviceId, channel, int(ReplayStart::windowId(msg)));
    }
}

// Called from ReplayQueryCallback on the adapter's thread. It reuses the request's fields,
// replaces the id with MSG_REPLAY_FOUND, adds the file count, and posts the result to this module.
void CRealPlayMdl::OnReplayQueryAnswer(const Inner_Msg_Envelope_t &request, int count)
{
    Inner_Msg_t msg = request.msg;
    msg.msgId = MSG_REPLAY_FOUND;
    ReplayStart::fileCount(msg) = count;
    PostToSelf(msg);
}

// A count of 0 or less is reported as no file. Otherwise a session is created if the channel has
// none, and any replay already running is closed first. A start counts only when StartReplay
// returns more than 0, and only then are the state and the GUI updated.
void CRealPlayMdl::StartFoundReplay(const Inner_Msg_t &msg)
{
    const int deviceId = int(ReplayStart::device(msg));
    const int channel = int(ReplayStart::channel(msg));
    const int windowId = int(ReplayStart::windowId(msg));
    if (ReplayStart::fileCount(msg) <= 0) {
        NotifyReplay(MSG_NTF_REPLAY_NO_FILE, deviceId, channel, windowId);
        return;
    }
    {
        CDeviceRef device(deviceId);
        if (!device)
            return;
    }
    const std::string key = CDataCenter::ChannelKey(deviceId, channel);
    CRealPlaySession *session = FindSession(key);
    if (!session) {
        session = new CRealPlaySession(deviceId, channel);
        AddSession(key, session);
    }
    if (session->ReplayActive())
        CloseReplayOf(session, key);
    if (session->StartReplay(WindowOf(ReplayStart::window(msg)), ReplayStart::windowHandle(msg), this) > 0) {
        CDataCenter::GetInstance()->SetInstantReplayState(key, 1, windowId);
        NotifyReplay(MSG_NTF_REPLAY_START, deviceId, channel, windowId);
    }
}

// A session without an active replay is left untouched. The restoreLive argument is passed
// straight to CloseReplay.
void CRealPlayMdl::CloseReplayOf(CRealPlaySession *session, const std::string &key, bool restoreLive)
{
    if (!session->ReplayActive())
        return;
    // The live picture is back whether or not the adapter confirmed the stop: so is the state.
    session->CloseReplay(restoreLive);
    CDataCenter::GetInstance()->SetInstantReplayState(key, 0, 0);
    NotifyReplay(MSG_NTF_REPLAY_END, session->DeviceId(), session->Channel(), 0);
}

// The ended replay's stream handle travels with the notice, so ReplayControl closes the replay
// only if that handle is still the session's.
void CRealPlayMdl::OnReplayEnded(int deviceId, int channel, int handle)
{
    Inner_Msg_t msg;
    msg.msgId = MSG_REPLAY_ENDED;
    StreamHandover::channel(msg) = channel;
    StreamHandover::handle(msg) = handle;
    StreamHandover::device(msg) = deviceId;
    PostToSelf(msg);
}

// Goes straight to the GUI with the position in permille and its time.
void CRealPlayMdl::OnReplayPosition(int deviceId, int channel, int permille, int32_t time)
{
    NotifyReplay(MSG_NTF_REPLAY_POS, deviceId, channel, permille, time);
}

// The device must still exist, and the channel must have a session. Only MSG_REPLAY_SEEK reaches
// the default branch among the four ids OnNotify routes here.
void CRealPlayMdl::ReplayControl(const Inner_Msg_t &msg)
{
    {
        CDeviceRef device(int(LiveChannel::device(msg)));
        if (!device)
            return;
    }
    std::string key;
    CRealPlaySession *session = SessionOf(msg, &key);
    if (!session)
        return;
    switch (msg.msgId) {
    case MSG_REPLAY_CLOSE: CloseReplayOf(session, key); break;
    case MSG_REPLAY_ENDED:
        // Only the replay that ended: another one may have started since.
        if (session->StreamHandle() == int(StreamHandover::handle(msg)))
            CloseReplayOf(session, key);
        break;
    case MSG_REPLAY_PAUSE: session->PauseReplay(ReplayPause::pause(msg) != 0); break;
    default:
        // A replay that could not move would stay frozen on its last picture: live comes back.
        if (!session->SeekReplay(int(qBound<intptr_t>(0, ReplaySeek::position(msg), 1000))))
            CloseReplayOf(session, key);
        break;
    }
}

// ---- Stream events and the stall watchdog ----

void CRealPlayMdl::QueueStreamEvent(int handle, int event)
{
    // Handed to the module's own thread and handled there at once, in arrival order, between the
    // requests: a close never races a request of the same channel (a separate event thread would),
    // and no closed stream waits a second per event queued before it for its notice.
    // Events 1 to 6 close with -1, 0 and 8 with -2; others are dropped.
    if (event < 0 || (event > 6 && event != 8))
        return;
    Inner_Msg_t msg;
    msg.msgId = MSG_STREAM_EVENT_CLOSE;
    // For example, event 3 closes with -1, while events 0 and 8 close with -2.
    StreamHandover::code(msg) = (event == 0 || event == 8) ? -2 : -1;
    StreamHandover::handle(msg) = handle;
    PostToSelf(msg);
}

// Handle 0 is ignored. The session is found by a linear search for its stream handle, and the lock
// is released before the close work begins. The session stays in m_sessions, while its channel
// state is written as closed.
void CRealPlayMdl::CloseOnStreamEvent(const Inner_Msg_t &msg)
{
    const int handle = int(StreamHandover::handle(msg));
    if (handle == 0)
        return;
    std::string key;
    CRealPlaySession *session = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_sessionsMutex);
        for (auto &item : m_sessions)
            if (item.second->StreamHandle() == handle) {
                key = item.first;
                session = item.second;
                break;
            }
    }
    if (!session)
        return;
    const int device = session->DeviceId();
    const int channel = session->Channel();
    // A replay's stream broke: the replay ends as any closed replay does, and the channel is
    // closed with the event like a live stream (the device would not give its live stream back).
    const bool replay = session->ReplayActive();
    CloseReplayOf(session, key, false);
    // The recording ends with its stream, and is reported like any closed file.
    EndRecording(session, ReasonStopped);
    if (!replay)
        session->Stop(nullptr, 0);
    WriteClosedState(key);
    Inner_Msg_t out;
    out.msgId = MSG_NTF_STREAM_EVENT;
    StreamNotify::closed(out) = 1;
    StreamNotify::code(out) = StreamHandover::code(msg);
    // The controller may hear of the close before it hears of the loss: the close says so itself.
    StreamNotify::deviceLost(out) = CDataCenter::GetInstance()->GetDeviceLoginState(device) == ConnectionLost ? 1 : 0;
    StreamNotify::device(out) = device;
    StreamNotify::channel(out) = channel;
    SendToGui(out);
}

// A static thread entry that receives the module pointer as an intptr_t.
void CRealPlayMdl::WatchdogMain(intptr_t self)
{
    reinterpret_cast<CRealPlayMdl *>(self)->WatchdogLoop();
}

void CRealPlayMdl::WatchdogLoop()
{
    // The loop runs while Wait returns true, and the destructor's Stop ends it. The interval is
    // re-read before every wait.
    while (m_watchdogThread.Wait(g_watchdogIntervalMs.load())) {
        {
            std::lock_guard<std::mutex> lock(m_sessionsMutex);
            for (auto &item : m_sessions) {
                CRealPlaySession *session = item.second;
                Inner_Msg_t msg;
                // A notice is sent only when MakeStreamFlowNotice fills msg from the session's
                // CheckStall result. The send happens on the watchdog thread while the lock is
                // held.
                if (MakeStreamFlowNotice(session->CheckStall(), session->DeviceId(), session->Channel(), 0, &msg))
                    SendToGui(msg);
            }
        }
    }
}
