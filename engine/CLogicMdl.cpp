/*
 * Router that creates the five worker modules, through a given factory or a local default one, and
 * starts each of them before its own thread. Every message that reaches it is forwarded by
 * destination: to a worker's queue, to the GUI callback, or handled here by kind. GUI messages get
 * their destination from the message id's range. A device-offline notice is fanned out to the
 * live-view and talk modules.
 */
#include "engine/CLogicMdl.h"

#include "engine/CConfigureMdl.h"
#include "engine/CDevTalkMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "engine/CModuleFactory.h"
#include "engine/CPlayBackMdl.h"
#include "engine/CRealPlayMdl.h"
#include "msg/LogicMsgIds.h"
#include "msg/LoginMsgFields.h"

// The router passes itself as the router of its own base.
CLogicMdl::CLogicMdl(CModuleFactory *factory) : CProcessBase(this, true)
{
    CModuleFactory defaults;
    CModuleFactory *f = factory ? factory : &defaults;
    m_pRealPlayMdl = f->CreateRealPlay(this);
    m_pLoginDeviceMdl = f->CreateLoginDevice(this);
    m_pConfigureMdl = f->CreateConfigure(this);
    m_pDevTalkMdl = f->CreateDevTalk(this);
    m_pPlayBackMdl = f->CreatePlayBack(this);

    const int inherit = QThread::InheritPriority;
    m_pRealPlayMdl->Start(inherit);
    m_pLoginDeviceMdl->Start(inherit);
    m_pConfigureMdl->Start(inherit);
    m_pDevTalkMdl->Start(inherit);
    m_pPlayBackMdl->Start(inherit);
    Start(inherit);
}

CLogicMdl::~CLogicMdl()
{
    // Every module, the router included, gets Stop(-1) before any module is deleted. The login
    // module is deleted last.
    Stop(-1);
    StopAll();
    delete m_pRealPlayMdl;
    m_pRealPlayMdl = nullptr;
    delete m_pConfigureMdl;
    m_pConfigureMdl = nullptr;
    delete m_pDevTalkMdl;
    m_pDevTalkMdl = nullptr;
    delete m_pPlayBackMdl;
    m_pPlayBackMdl = nullptr;
    delete m_pLoginDeviceMdl;
    m_pLoginDeviceMdl = nullptr;
}

ILogicRouter *CLogicMdl::CreateRouter()
{
    return new CLogicMdl();
}

void CLogicMdl::SetGuiCallback(GuiMsgCallback callback, void *user)
{
    // Under the GUI mutex so that a running router never sees a callback with another's user value.
    std::lock_guard<std::mutex> lock(m_guiMutex);
    m_pfnGuiCallback = callback;
    m_pGuiUser = user;
}

int CLogicMdl::ModuleForMessage(int msgId)
{
    if (msgId >= MSG_RANGE_REALPLAY_FIRST && msgId <= MSG_RANGE_REALPLAY_LAST)
        return MODULE_REALPLAY;
    if (msgId >= MSG_RANGE_LOGIN_FIRST && msgId <= MSG_RANGE_LOGIN_LAST)
        return MODULE_LOGIN_DEVICE;
    if (msgId >= MSG_RANGE_CONFIGURE_FIRST && msgId <= MSG_RANGE_CONFIGURE_LAST)
        return MODULE_CONFIGURE;
    if (msgId >= MSG_RANGE_TALK_FIRST && msgId <= MSG_RANGE_TALK_LAST)
        return MODULE_TALK;
    if (msgId >= MSG_RANGE_PLAYBACK_FIRST && msgId <= MSG_RANGE_PLAYBACK_LAST)
        return MODULE_PLAYBACK;
    // Any id outside all five ranges is handled by the router itself.
    return MODULE_ROUTER;
}

void CLogicMdl::PostGuiMessage(const Inner_Msg_t *message)
{
    Inner_Msg_Envelope_t env;
    env.msg = *message;
    env.srcModule = MODULE_GUI;
    env.dstModule = ModuleForMessage(message->msgId);
    PostMessage(&env);
}

void CLogicMdl::StopAll()
{
    m_pRealPlayMdl->Stop(-1);
    m_pLoginDeviceMdl->Stop(-1);
    m_pConfigureMdl->Stop(-1);
    m_pDevTalkMdl->Stop(-1);
    m_pPlayBackMdl->Stop(-1);
}

CProcessBase *CLogicMdl::ModuleById(int id) const
{
    switch (id) {
    case MODULE_REALPLAY: return m_pRealPlayMdl;
    case MODULE_TALK: return m_pDevTalkMdl;
    case MODULE_PLAYBACK: return m_pPlayBackMdl;
    case MODULE_CONFIGURE: return m_pConfigureMdl;
    case MODULE_LOGIN_DEVICE: return m_pLoginDeviceMdl;
    default: return nullptr;
    }
}

int CLogicMdl::OnRawMessage(const Inner_Msg_Envelope_t *envelope)
{
    // Messages for a worker are re-posted to that worker's own queue, not handled on this thread.
    if (CProcessBase *module = ModuleById(envelope->dstModule)) {
        module->PostMessage(envelope);
        return 0;
    }
    if (envelope->dstModule == MODULE_GUI) {
        std::lock_guard<std::mutex> lock(m_guiMutex);
        if (m_pfnGuiCallback)
            m_pfnGuiCallback(envelope, m_pGuiUser);
        return 0;
    }
    switch (envelope->msg.kind) {
    case MSG_KIND_REQUEST: OnRequest(envelope); break;
    case MSG_KIND_REPLY: {
        Inner_Msg_Envelope_t request;
        // A reply is passed on only together with the pending request of the same sequence number;
        // a reply without one is dropped.
        if (TakePending(envelope->msg.seq, &request) == 0)
            OnReply(envelope, &request);
        break;
    }
    case MSG_KIND_NOTIFY: OnNotify(envelope); break;
    default: break;
    }
    return 0;
}

int CLogicMdl::OnRequest(const Inner_Msg_Envelope_t *)
{
    return 0;
}

int CLogicMdl::OnReply(const Inner_Msg_Envelope_t *, const Inner_Msg_Envelope_t *)
{
    return 0;
}

int CLogicMdl::OnNotify(const Inner_Msg_Envelope_t *envelope)
{
    if (envelope->msg.msgId != MSG_DEVICE_OFFLINE)
        return 0;
    // One envelope carries the device id to both modules; only its message id and destination
    // change between the two posts.
    Inner_Msg_Envelope_t fan;
    fan.msg.msgId = MSG_REALPLAY_DEVICE_OFFLINE;
    fan.msg.kind = MSG_KIND_NOTIFY;
    DeviceMsg::device(fan.msg) = DeviceMsg::device(envelope->msg);
    fan.srcModule = MODULE_ROUTER;
    fan.dstModule = MODULE_REALPLAY;
    static_cast<CProcessBase *>(m_pRealPlayMdl)->PostMessage(&fan);
    fan.msg.msgId = MSG_TALK_DEVICE_OFFLINE;
    fan.dstModule = MODULE_TALK;
    static_cast<CProcessBase *>(m_pDevTalkMdl)->PostMessage(&fan);
    return 0;
}
