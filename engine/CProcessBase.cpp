/*
 * Runs a module's message loop on its own QThread. PostMessage queues a copy of an envelope and
 * wakes the loop; run takes one message at a time and hands requests, replies and notifications to
 * the virtual handlers, or every message to OnRawMessage in raw mode. A request sent through
 * SendMessage gets a fresh sequence number and a pending copy, so its reply can be matched to it;
 * a reply without a pending entry is dropped. A request that needs a device login can be parked
 * under a key while a login request carries that key, then runs again or is answered -1 when the
 * login reply comes.
 */
#include "engine/CProcessBase.h"

#include <chrono>

#include "core/TakeUnderLock.h"
#include "msg/LogicMsgIds.h"

namespace {
// The longest an idle loop waits before it looks at its queue again; 0: until woken. A post wakes
// it at once, so an idle program does not wake for nothing.
std::atomic<int> s_idleWaitMs{0};
}

CProcessBase::CProcessBase(CProcessBase *router, bool rawMode) : m_pRouter(router), m_bRawMode(rawMode)
{
}

CProcessBase::~CProcessBase()
{
    {
        // Each map is cleared under its own mutex.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_msgQueue.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        m_pendingMap.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_parkedMutex);
        m_parkedMap.clear();
    }
}

void CProcessBase::SetIdleWaitMs(int ms)
{
    s_idleWaitMs = ms;
}

void CProcessBase::Start(int priority)
{
    start(static_cast<QThread::Priority>(priority));
}

bool CProcessBase::Stop(int timeout)
{
    {
        // Under the queue mutex, so that the loop cannot miss the wake between its test and its wait.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_bStop = true;
    }
    m_queueWake.notify_all();
    // A negative timeout waits without limit.
    const bool ended = wait(timeout < 0 ? ULONG_MAX : static_cast<unsigned long>(timeout));
    // Pairs with the loop's last store: all the loop did is seen here, so the module may now be
    // destroyed (the value itself does not matter; a module never started has no loop).
    (void)m_bLoopEnded.load(std::memory_order_acquire);
    return ended;
}

int CProcessBase::PostMessage(const Inner_Msg_Envelope_t *envelope)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // The envelope is copied, so the caller may reuse its own at once.
        m_msgQueue.push_back(*envelope);
    }
    m_queueWake.notify_one();
    return 0;
}

int CProcessBase::SendMessage(Inner_Msg_Envelope_t *envelope, CProcessBase *target)
{
    // A null target means the router; with no router either the result is -1.
    if (!target)
        target = m_pRouter;
    if (!target)
        return -1;
    // Only requests get a sequence number and a pending copy; replies and notifications are just
    // posted.
    if (envelope->msg.kind == MSG_KIND_REQUEST) {
        envelope->msg.seq = NextSequence();
        AddPending(envelope);
    }
    return target->PostMessage(envelope);
}

int CProcessBase::NextSequence()
{
    return m_seqCounter.Next();
}

int CProcessBase::AddPending(const Inner_Msg_Envelope_t *envelope)
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    // A repeated sequence number overwrites the older entry.
    m_pendingMap[envelope->msg.seq] = *envelope;
    return 0;
}

int CProcessBase::TakePending(int seq, Inner_Msg_Envelope_t *out)
{
    return TakeUnderLock(m_pendingMutex, m_pendingMap, seq, out);
}

int CProcessBase::ParkRequest(const Inner_Msg_Envelope_t *envelope)
{
    std::lock_guard<std::mutex> lock(m_parkedMutex);
    int key = m_parkCounter.Next();
    m_parkedMap[key] = *envelope;
    return key;
}

int CProcessBase::TakeParked(int key, Inner_Msg_Envelope_t *out)
{
    return TakeUnderLock(m_parkedMutex, m_parkedMap, key, out);
}

void CProcessBase::MakeReply(const Inner_Msg_Envelope_t *request, Inner_Msg_Envelope_t *reply, int result)
{
    Inner_Msg_Envelope_t out;
    // The whole message is kept, sequence and park key included, so the sender's TakePending finds
    // its request; addresses swap, so a request from 3 to 5 is answered from 5 to 3.
    out.msg = request->msg;
    out.msg.kind = MSG_KIND_REPLY;
    out.msg.result = result;
    out.srcModule = request->dstModule;
    out.dstModule = request->srcModule;
    *reply = out;
}

Inner_Msg_Envelope_t CProcessBase::MakeNotify(const Inner_Msg_t &msg, int src, int dst)
{
    Inner_Msg_Envelope_t env;
    env.msg = msg;
    env.msg.kind = MSG_KIND_NOTIFY;
    env.srcModule = src;
    env.dstModule = dst;
    return env;
}

int CProcessBase::ReplyOk(const Inner_Msg_Envelope_t *request)
{
    Inner_Msg_Envelope_t reply;
    MakeReply(request, &reply, 0);
    // The send's result is not looked at; the caller always gets 0.
    SendMessage(&reply);
    return 0;
}

int CProcessBase::QueuedCount()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return static_cast<int>(m_msgQueue.size());
}

void CProcessBase::run()
{
    while (!m_bStop) {
        // The loop waits only when ProcessOne found the queue empty.
        if (ProcessOne() == 1)
            WaitForMessage();
    }
    // Published for Stop: QThread::wait orders the thread's end before the caller, but through
    // Qt's own lock, which the thread sanitizer cannot see.
    m_bLoopEnded.store(true, std::memory_order_release);
}

void CProcessBase::WaitForMessage()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    const auto ready = [this] { return !m_msgQueue.empty() || m_bStop; };
    // Read at each wait, so SetIdleWaitMs takes effect at the next one.
    const int boundMs = s_idleWaitMs.load();
    if (boundMs > 0)
        m_queueWake.wait_for(lock, std::chrono::milliseconds(boundMs), ready);
    else
        m_queueWake.wait(lock, ready);
}

int CProcessBase::ProcessOne()
{
    Inner_Msg_Envelope_t env;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_msgQueue.empty())
            return 1;
        env = m_msgQueue.front();
        // The message leaves the queue under the lock but is handled outside it, so handlers may
        // post back to this module.
        m_msgQueue.pop_front();
    }
    if (m_bRawMode) {
        OnRawMessage(&env);
        return 0;
    }
    switch (env.msg.kind) {
    case MSG_KIND_REQUEST: HandleRequest(&env); break;
    case MSG_KIND_REPLY: {
        Inner_Msg_Envelope_t request;
        // 0 means the request was still pending.
        if (TakePending(env.msg.seq, &request) == 0)
            OnReply(&env, &request);
        break;
    }
    case MSG_KIND_NOTIFY: OnNotify(&env); break;
    default: break;
    }
    return 0;
}

void CProcessBase::HandleRequest(const Inner_Msg_Envelope_t *request)
{
    int r = OnRequest(request);
    // 0 means the handler answers itself, now or later; any other value is sent as the reply's
    // result straight to the router, with no pending entry.
    if (r != 0) {
        Inner_Msg_Envelope_t reply;
        MakeReply(request, &reply, r);
        PostToRouter(&reply);
    }
}

void CProcessBase::PostToRouter(const Inner_Msg_Envelope_t *envelope)
{
    if (m_pRouter)
        m_pRouter->PostMessage(envelope);
}

int CProcessBase::ParkForLogin(const Inner_Msg_Envelope_t *request, int ownModule)
{
    // The login request keeps the parked request's other fields; only its id, kind, result and
    // addresses change.
    Inner_Msg_Envelope_t login = *request;
    login.msg.msgId = MSG_LOGIN_DEVICE;
    login.msg.kind = MSG_KIND_REQUEST;
    login.msg.result = 0;
    login.srcModule = ownModule;
    login.dstModule = MODULE_LOGIN_DEVICE;
    // Parked before the send so that the key can travel in the login request.
    int key = ParkRequest(request);
    login.msg.parkKey = key;
    if (SendMessage(&login) != 0) {
        // No router: nobody could ever release it.
        Inner_Msg_Envelope_t dropped;
        TakeParked(key, &dropped);
        return -1;
    }
    return key;
}

void CProcessBase::ReleaseParkedAfterLogin(const Inner_Msg_Envelope_t *loginReply)
{
    Inner_Msg_Envelope_t parked;
    if (TakeParked(loginReply->msg.parkKey, &parked) != 0)
        return;
    int result = loginReply->msg.result;
    // Login results 0 and 1 both count as success: the parked request runs as if it had just
    // arrived; any other result answers it with -1.
    if (result == 0 || result == 1) {
        HandleRequest(&parked);
        return;
    }
    Inner_Msg_Envelope_t reply;
    MakeReply(&parked, &reply, -1);
    SendMessage(&reply);
}

int CProcessBase::OnRawMessage(const Inner_Msg_Envelope_t *)
{
    // The default handlers accept and ignore everything with 0, which for a request means no
    // automatic reply.
    return 0;
}

int CProcessBase::OnRequest(const Inner_Msg_Envelope_t *)
{
    return 0;
}

int CProcessBase::OnNotify(const Inner_Msg_Envelope_t *)
{
    return 0;
}

int CProcessBase::OnReply(const Inner_Msg_Envelope_t *, const Inner_Msg_Envelope_t *)
{
    return 0;
}
