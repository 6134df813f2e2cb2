#include "video/CLogicBus.h"

#include "app/CAppContext.h"
#include "app/ILogicRouter.h"
#include "video/CChannelGate.h"

CLogicBus::CLogicBus(ILogicSink *sink, QObject *parent)
    : QObject(parent), m_pending([] { return CAppContext::GetInstance()->NextSequence(); }),
      m_dispatcher(sink, m_pending)
{
}

CLogicBus::~CLogicBus()
{
    StopPump();
}

int CLogicBus::Post(Inner_Msg_t *msg)
{
    CAppContext *context = CAppContext::GetInstance();
    if (!context)
        return 0;
    if (msg->kind == MSG_KIND_REQUEST)
        AddPendingRequest(msg);
    if (!CChannelGate::Allows(*msg)) {
        // Answered as the logic layer answers a failed open, through the pump like its answers:
        // the poster may hold a window's lock that the answer's handler takes.
        const Inner_Msg_t refusal = CChannelGate::Refusal(*msg);
        context->PushGuiMessage(&refusal);
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_routerMutex);
    if (m_router)
        m_router->PostGuiMessage(msg);
    return 0;
}

void CLogicBus::SetRouter(ILogicRouter *router)
{
    if (router)
        router->SetGuiCallback(FromRouter, this);
    std::lock_guard<std::mutex> lock(m_routerMutex);
    m_router = router;
}

ILogicRouter *CLogicBus::TakeRouter()
{
    std::lock_guard<std::mutex> lock(m_routerMutex);
    ILogicRouter *router = m_router;
    m_router = nullptr;
    return router;
}

int CLogicBus::FromRouter(const Inner_Msg_Envelope_t *msg, void *user)
{
    // Router thread: only a copy into the inbox; the pump dispatches it.
    if (user)
        CAppContext::GetInstance()->PushGuiMessage(&msg->msg);
    return 0;
}

void CLogicBus::StartPump()
{
    m_stop = false;
    m_started = true;
    m_pump.setCallback(PumpProc, reinterpret_cast<intptr_t>(this));
    m_pump.start(QThread::InheritPriority);
}

void CLogicBus::PumpProc(intptr_t arg)
{
    auto *bus = reinterpret_cast<CLogicBus *>(arg);
    CAppContext *context = CAppContext::GetInstance();
    std::vector<Inner_Msg_t> logs;
    // A message wakes the pump at once, and so does its stop: an idle pump sleeps.
    while (!bus->m_stop.load()) {
        Inner_Msg_t msg;
        if (context->WaitGuiMessage(&msg, -1) != 0)
            continue;
        if (!CLogicDispatcher::IsLogRecord(msg)) {
            bus->Dispatch(msg);
            continue;
        }
        // The log rows that wait behind it go into the file at once: one by one, a commit each, the
        // writer falls behind a large import while their messages fill the inbox.
        logs.clear();
        logs.push_back(msg);
        while (logs.size() < LogRecordsAtOnce && context->GuiInbox().PopIf(&msg, &CLogicDispatcher::IsLogRecord) == 0)
            logs.push_back(msg);
        bus->DispatchLogRecords(logs);
    }
}

void CLogicBus::StopPump()
{
    if (!m_started)
        return;
    m_started = false;
    m_stop = true;
    CAppContext::GetInstance()->WakeGuiWaiter();
    m_pump.waitForEnd();
}
