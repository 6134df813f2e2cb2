#include "engine/CRealPlayMdl.h"

#include <QObject>
#include <QPoint>
#include <cstring>

#include "app/ToolFunctions.h"
#include "engine/CDeviceRef.h"
#include "engine/CRealPlaySession.h"
#include "engine/LogicMsgIds.h"
#include "model/CDataCenter.h"
#include "video/DrawBackPair.h"

namespace {
enum {
    KindLive = 1, KindAlarm = 2, KindTour = 3, KindPreview = 4, KindEmap = 5,
    LoggedIn = 2,
    ReasonStopped = 0, ReasonOffline = 3,
};

int KindBit(int kind)
{
    return 1 << (kind - 1);
}

bool ValidChannel(intptr_t channel)
{
    return channel >= 0 && channel < CRealPlayMdl::MaxDeviceChannel;
}

QObject *WindowOf(intptr_t value)
{
    return reinterpret_cast<QObject *>(value);
}

QPoint Corner(const char *text)
{
    int32_t xy[2];
    std::memcpy(xy, text, sizeof xy);
    return QPoint(xy[0], xy[1]);
}

ChannelStreamState ReadState(const std::string &key)
{
    ChannelStreamState state;
    CDataCenter::GetInstance()->GetChannelStreamState(key, &state);
    return state;
}

void WriteClosedState(const std::string &key)
{
    CDataCenter::GetInstance()->SetChannelStreamState(key, ChannelStreamState());
}

// The window-kind bits a closing window of `kind` keeps.
int KeptKinds(int kind)
{
    switch (kind) {
    case KindLive: return 6;
    case KindAlarm: return 5;
    case KindTour: return 3;
    default: return 7;
    }
}
}

CRealPlayMdl::CRealPlayMdl(CLogicMdl *router)
    : CProcessBase(router, false)
{
}

CRealPlayMdl::~CRealPlayMdl()
{
    DeleteAllSessions();
}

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

void CRealPlayMdl::AddSession(const std::string &key, CRealPlaySession *session)
{
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    auto it = m_sessions.find(key);
    if (it != m_sessions.end() && it->second != session)
        delete it->second;
    m_sessions[key] = session;
}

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

int CRealPlayMdl::OnRequest(const Inner_Msg_Envelope_t *envelope)
{
    switch (envelope->msg.msgId) {
    case MSG_REALPLAY_CLOSE: return CloseWindow(envelope);
    case MSG_REALPLAY_CLOSE_CHANNEL: return CloseChannel(envelope);
    case MSG_REALPLAY_CLOSE_DEVICE: return CloseDevice(envelope);
    case MSG_REALPLAY_SWAP_WINDOW: return SwapWindows(envelope);
    case MSG_REALPLAY_SWITCH_STREAM: return SwitchStream(envelope);
    default: return -1;
    }
}

int CRealPlayMdl::OnNotify(const Inner_Msg_Envelope_t *envelope)
{
    const Inner_Msg_t &msg = envelope->msg;
    switch (msg.msgId) {
    case MSG_REALPLAY_OPEN:
        OpenChannel(msg);
        break;
    case MSG_REALPLAY_SOUND_ON:
    case MSG_REALPLAY_SOUND_OFF:
    case MSG_REALPLAY_SET_COLOR:
    case MSG_REALPLAY_GET_COLOR:
    case MSG_REALPLAY_SET_VOLUME:
    case MSG_REALPLAY_GET_VOLUME:
    case MSG_REALPLAY_REGION_ZOOM:
    case MSG_REALPLAY_DISPLAY_RANGE:
        WindowControl(msg);
        break;
    case MSG_REALPLAY_DEVICE_OFFLINE:
        CloseDeviceSessions(int(msg.param[MSG_PARAM_DEVICE]), ReasonOffline, false);
        break;
    default:
        break;
    }
    return 0;
}

void CRealPlayMdl::SendToGui(Inner_Msg_t &msg)
{
    Inner_Msg_Envelope_t env;
    msg.kind = MSG_KIND_NOTIFY;
    env.msg = msg;
    env.srcModule = MODULE_REALPLAY;
    env.dstModule = MODULE_GUI;
    SendMessage(&env);
}

void CRealPlayMdl::NotifyOpenResult(int result, int windowId, int windowKind, int deviceId, int channel)
{
    Inner_Msg_t msg;
    msg.msgId = MSG_NTF_OPEN_RESULT;
    msg.param[0] = channel;
    msg.param[1] = result;
    msg.param[3] = windowId;
    msg.param[MSG_PARAM_DEVICE] = deviceId;
    msg.param[7] = windowKind;
    SendToGui(msg);
}

void CRealPlayMdl::NotifyRecordFile(int deviceId, int channel, int reason, int32_t start, int32_t end,
                                    const QByteArray &name, const QByteArray &dir)
{
    Inner_Msg_t msg;
    msg.msgId = MSG_NTF_RECORD_FILE;
    msg.param[0] = channel;
    msg.param[1] = reason;
    msg.param[MSG_PARAM_DEVICE] = deviceId;
    msg.param[7] = start;
    msg.param[8] = end;
    CopyBounded(msg.text[0], INNER_MSG_TEXT_LEN, name.constData());
    CopyBounded(msg.text[1], INNER_MSG_TEXT_LEN, dir.constData());
    SendToGui(msg);
}

void CRealPlayMdl::EndRecording(CRealPlaySession *session, int reason)
{
    if (!session->IsRecording())
        return;
    session->StopRecord();
    NotifyRecordFile(session->DeviceId(), session->Channel(), reason, session->RecordStart(), session->RecordEnd(),
                     session->RecordFile(), session->RecordDir());
}

void CRealPlayMdl::OpenChannel(const Inner_Msg_t &msg)
{
    const int channel = int(msg.param[0]);
    const int streamType = int(msg.param[1]);
    const int kind = int(msg.param[2]);
    QObject *window = WindowOf(msg.param[4]);
    const int deviceId = int(msg.param[MSG_PARAM_DEVICE]);
    const int windowId = int(msg.param[8]);
    auto *drawBack = reinterpret_cast<DrawBackPair *>(msg.param[10]);

    CDataCenter *center = CDataCenter::GetInstance();
    if (!center) {
        delete drawBack;
        return;
    }
    int result = -1;
    const std::string key = CDataCenter::ChannelKey(deviceId, channel);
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
    NotifyOpenResult(result, windowId, kind, deviceId, channel);
    if (result != 0) {
        // The pair is handed over only with an open window; otherwise nobody would free it.
        delete drawBack;
        return;
    }
    // A snapshot after the open (param[7]) is taken by the local-recording service.
    if (drawBack) {
        if (CRealPlaySession *session = FindSession(key))
            session->SetDrawBack(window, drawBack);
        else
            delete drawBack;
    }
}

int CRealPlayMdl::OpenStream(const Inner_Msg_t &msg, const std::string &key, int kind)
{
    const int channel = int(msg.param[0]);
    const int streamType = int(msg.param[1]);
    QObject *window = WindowOf(msg.param[4]);
    const intptr_t windowHandle = msg.param[5];
    const int deviceId = int(msg.param[MSG_PARAM_DEVICE]);
    CDataCenter *center = CDataCenter::GetInstance();

    {
        CDeviceRef device(deviceId);
        if (!device)
            return ResultNoDevice;
    }
    if (center->GetDeviceLoginState(deviceId) != LoggedIn)
        return ResultNotLoggedIn;

    CRealPlaySession *session = FindSession(key);
    if (!session) {
        session = new CRealPlaySession(deviceId, channel);
        AddSession(key, session);
    }
    if (!session->StreamHandle()) {
        session->SetStreamType(streamType);
        const int started = session->Start(window, windowHandle, int(msg.param[8]), kind);
        if (started == 0) {
            ChannelStreamState state;
            state.isOpen = 1;
            state.streamType = streamType;
            state.windowKinds = KindBit(kind);
            state.autoStream = int(msg.param[9]);
            center->SetChannelStreamState(key, state);
        }
        int mapped = -1;
        MapSdkError(started, mapped);
        return mapped;
    }
    ChannelStreamState state = ReadState(key);
    if ((state.windowKinds & KindBit(kind)) != 0 && KindBit(kind) != 4)
        return ResultAlreadyShown;
    state.windowKinds |= KindBit(kind);
    center->SetChannelStreamState(key, state);
    session->AddWindow(window, windowHandle, kind);
    return 0;
}

int CRealPlayMdl::ReplyOk(const Inner_Msg_Envelope_t *request)
{
    Inner_Msg_Envelope_t reply;
    MakeReply(request, &reply, 0);
    SendMessage(&reply);
    return 0;
}

CRealPlaySession *CRealPlayMdl::SessionOf(const Inner_Msg_t &msg, std::string *key)
{
    if (!ValidChannel(msg.param[0]))
        return nullptr;
    *key = CDataCenter::ChannelKey(int(msg.param[MSG_PARAM_DEVICE]), int(msg.param[0]));
    return FindSession(*key);
}

int CRealPlayMdl::CloseWindow(const Inner_Msg_Envelope_t *envelope)
{
    const Inner_Msg_t &msg = envelope->msg;
    const int kind = msg.param[3] == 0 ? KindLive : int(msg.param[3]);
    QObject *window = WindowOf(msg.param[4]);
    std::string key;
    CRealPlaySession *session = SessionOf(msg, &key);
    if (!session)
        return -1;
    const bool lastWindow = session->GetWindowCount() == 1 && session->HasWindow(window);
    if (msg.param[2] != 0 || lastWindow)
        EndRecording(session, ReasonStopped);
    session->Stop(window, msg.param[5]);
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

int CRealPlayMdl::CloseChannel(const Inner_Msg_Envelope_t *envelope)
{
    std::string key;
    CRealPlaySession *session = SessionOf(envelope->msg, &key);
    if (!session)
        return -1;
    if (session->DecodeIndex() != -1) {
        EndRecording(session, ReasonStopped);
        session->Stop(nullptr, 0);
        WriteClosedState(key);
    }
    return ReplyOk(envelope);
}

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
        session->Stop(nullptr, 0);
        if (writeClosedState)
            WriteClosedState(it->first);
        delete session;
        it = m_sessions.erase(it);
    }
    return held;
}

int CRealPlayMdl::CloseDevice(const Inner_Msg_Envelope_t *envelope)
{
    const int held = CloseDeviceSessions(int(envelope->msg.param[MSG_PARAM_DEVICE]), ReasonStopped, true);
    if (held == 0)
        return -1;
    return ReplyOk(envelope);
}

int CRealPlayMdl::SwapWindows(const Inner_Msg_Envelope_t *envelope)
{
    const Inner_Msg_t &msg = envelope->msg;
    QObject *windowA = WindowOf(msg.param[4]);
    QObject *windowB = WindowOf(msg.param[5]);
    if (ValidChannel(msg.param[2]))
        if (CRealPlaySession *a = FindSession(CDataCenter::ChannelKey(int(msg.param[0]), int(msg.param[2]))))
            a->MoveWindow(windowA, windowB);
    if (ValidChannel(msg.param[3]))
        if (CRealPlaySession *b = FindSession(CDataCenter::ChannelKey(int(msg.param[1]), int(msg.param[3]))))
            b->MoveWindow(windowB, windowA);
    return ReplyOk(envelope);
}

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
        NotifyRecordFile(session->DeviceId(), session->Channel(), ReasonStopped, start, session->RecordEnd(), file, dir);
    RemoveSession(key);
    WriteClosedState(key);
    return result;
}

void CRealPlayMdl::WindowControl(const Inner_Msg_t &msg)
{
    const int channel = int(msg.param[0]);
    const int deviceId = int(msg.param[MSG_PARAM_DEVICE]);
    const bool valid = ValidChannel(channel);
    const std::string key = CDataCenter::ChannelKey(deviceId, valid ? channel : 0);
    std::unique_lock<std::mutex> lock(m_sessionsMutex);
    CRealPlaySession *session = nullptr;
    if (valid) {
        auto it = m_sessions.find(key);
        if (it != m_sessions.end())
            session = it->second;
    }
    QObject *window = WindowOf(msg.param[4]);
    switch (msg.msgId) {
    case MSG_REALPLAY_SOUND_ON:
        if (session)
            session->OpenSound(int(msg.param[1]));
        break;
    case MSG_REALPLAY_SOUND_OFF:
        if (session)
            session->CloseSound();
        break;
    case MSG_REALPLAY_SET_COLOR:
        if (session)
            session->SetColor(int(msg.param[1]), int(msg.param[2]), msg.parkKey, msg.seq);
        break;
    case MSG_REALPLAY_GET_COLOR: {
        int values[4] = {0, 0, 0, 0};
        if (session)
            session->GetColor(&values[0], &values[1], &values[2], &values[3]);
        lock.unlock();
        Inner_Msg_t out;
        out.msgId = MSG_NTF_COLOR;
        out.param[0] = channel;
        out.param[1] = values[0];
        out.param[2] = values[1];
        out.param[3] = values[2];
        out.param[7] = values[3];
        out.param[MSG_PARAM_DEVICE] = deviceId;
        SendToGui(out);
        break;
    }
    case MSG_REALPLAY_SET_VOLUME:
        if (session)
            session->SetVolume(int(msg.param[1]));
        break;
    case MSG_REALPLAY_GET_VOLUME: {
        int level = 0;
        if (session)
            session->GetVolume(&level);
        lock.unlock();
        Inner_Msg_t out;
        out.msgId = MSG_NTF_VOLUME;
        out.param[0] = channel;
        out.param[1] = level;
        out.param[MSG_PARAM_DEVICE] = deviceId;
        SendToGui(out);
        break;
    }
    case MSG_REALPLAY_REGION_ZOOM:
        if (session) {
            const QPoint a = Corner(msg.text[0]), b = Corner(msg.text[1]);
            session->SetDrawRect(window, a.x(), a.y(), b.x(), b.y());
        }
        break;
    case MSG_REALPLAY_DISPLAY_RANGE:
        if (session) {
            const QPoint a = Corner(msg.text[0]), b = Corner(msg.text[1]);
            session->SetDisplayRegion(window, a.x(), a.y(), b.x(), b.y(), msg.param[2] != 0);
        }
        break;
    default:
        break;
    }
}
