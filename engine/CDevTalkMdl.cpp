/*
 * Talk module that holds at most one CDevTalkSession at a time. Start and stop requests arrive on
 * its thread. A device-offline notice from the router ends a session on that device and tells the
 * GUI. The talking device id is atomic so other threads can read it.
 */
#include "engine/CDevTalkMdl.h"

#include "engine/CDevTalkSession.h"
#include "engine/CDeviceRef.h"
#include "msg/LogicMsgIds.h"
#include "msg/TalkMsgFields.h"

CDevTalkMdl::CDevTalkMdl(CProcessBase *router) : CProcessBase(router, false)
{
}

CDevTalkMdl::~CDevTalkMdl()
{
    EndSession();
}

int CDevTalkMdl::TalkingDevice() const
{
    return m_talkingDevice;
}

void CDevTalkMdl::EndSession()
{
    if (!m_session)
        return;
    m_session->Stop();
    delete m_session;
    m_session = nullptr;
    // A reset to 0 means no talk is running, as TalkingDevice reports.
    m_talkingDevice = 0;
}

int CDevTalkMdl::OnRequest(const Inner_Msg_Envelope_t *envelope)
{
    switch (envelope->msg.msgId) {
    case MSG_TALK_START: return StartTalk(envelope);
    case MSG_TALK_STOP: return StopTalk(envelope);
    default: return -1;
    }
}

int CDevTalkMdl::OnNotify(const Inner_Msg_Envelope_t *envelope)
{
    switch (envelope->msg.msgId) {
    case MSG_TALK_STOP: StopTalk(envelope); break;
    case MSG_TALK_DEVICE_OFFLINE: OnDeviceOffline(int(TalkRequest::device(envelope->msg))); break;
    default: break;
    }
    return 0;
}

int CDevTalkMdl::OnReply(const Inner_Msg_Envelope_t *, const Inner_Msg_Envelope_t *)
{
    return 0;
}

int CDevTalkMdl::StartTalk(const Inner_Msg_Envelope_t *envelope)
{
    // A second start while a session exists returns ResultBusy and sends no reply.
    if (m_session)
        return ResultBusy;
    const int deviceId = int(TalkRequest::device(envelope->msg));
    {
        CDeviceRef device(deviceId);
        if (!device)
            return -1;
    }
    auto *session = new CDevTalkSession(deviceId, int(TalkRequest::audioType(envelope->msg)));
    // A failed start sends no reply, and the session is deleted here because m_session never held
    // it.
    if (!session->Start()) {
        delete session;
        return ResultStartFailed;
    }
    m_session = session;
    m_talkingDevice = deviceId;
    return ReplyOk(envelope);
}

int CDevTalkMdl::StopTalk(const Inner_Msg_Envelope_t *envelope)
{
    // A stop naming another device is refused with -1. With no session at all, the stop still
    // replies ok.
    if (m_session && m_session->DeviceId() != int(TalkRequest::device(envelope->msg)))
        return -1;
    EndSession();
    return ReplyOk(envelope);
}

void CDevTalkMdl::OnDeviceOffline(int deviceId)
{
    // An offline notice for any device other than the one talking is ignored.
    if (!m_session || m_session->DeviceId() != deviceId)
        return;
    EndSession();
    // The GUI keeps the talking device for its menus and its sound: it hears that the talk is over.
    Inner_Msg_t ended;
    ended.msgId = MSG_NTF_TALK_ENDED;
    TalkRequest::device(ended) = deviceId;
    Inner_Msg_Envelope_t env = MakeNotify(ended, MODULE_TALK, MODULE_GUI);
    SendMessage(&env);
}
