#pragma once
// A worker thread with a first-in first-out inbox of logic messages.
// Requests it sends are kept by sequence number until their reply arrives;
// requests it cannot serve yet can be parked under a key.

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>

#include "core/CSeqCounter.h"
#include "msg/InnerMsg.h"

class CProcessBase : public QThread
{
public:
    CProcessBase(CProcessBase *router, bool rawMode);
    ~CProcessBase() override;

    // The longest an idle loop waits before it looks at its queue again; 0 (the default) waits
    // until a message or a stop arrives. Tests set a bound to show a message is handled on arrival.
    static void SetIdleWaitMs(int ms);

    virtual void Start(int priority);
    virtual bool Stop(int timeout);

    int PostMessage(const Inner_Msg_Envelope_t *envelope);
    int SendMessage(Inner_Msg_Envelope_t *envelope, CProcessBase *target = nullptr);
    int NextSequence();
    int AddPending(const Inner_Msg_Envelope_t *envelope);
    int TakePending(int seq, Inner_Msg_Envelope_t *out);
    int ParkRequest(const Inner_Msg_Envelope_t *envelope);
    int TakeParked(int key, Inner_Msg_Envelope_t *out);
    static void MakeReply(const Inner_Msg_Envelope_t *request, Inner_Msg_Envelope_t *reply, int result);
    int ProcessOne();

    // Login first: parks the request and sends 202 for its device (DeviceMsg::device) to the login module.
    int ParkForLogin(const Inner_Msg_Envelope_t *request, int ownModule);
    // Called from OnReply with the reply to such a 202: answers or re-runs the parked request.
    void ReleaseParkedAfterLogin(const Inner_Msg_Envelope_t *loginReply);

    int QueuedCount();
    CProcessBase *Router() const { return m_pRouter; }

    // A notification from module `src` to module `dst`.
    static Inner_Msg_Envelope_t MakeNotify(const Inner_Msg_t &msg, int src, int dst);

protected:
    // Answers a request with result 0; a handler that did so returns 0.
    int ReplyOk(const Inner_Msg_Envelope_t *request);

    void run() override;
    virtual int OnRawMessage(const Inner_Msg_Envelope_t *envelope);
    virtual int OnRequest(const Inner_Msg_Envelope_t *envelope);
    virtual int OnNotify(const Inner_Msg_Envelope_t *envelope);
    virtual int OnReply(const Inner_Msg_Envelope_t *reply, const Inner_Msg_Envelope_t *request);

private:
    void HandleRequest(const Inner_Msg_Envelope_t *request);
    void PostToRouter(const Inner_Msg_Envelope_t *envelope);
    // Idle loop: returns when a message is queued or a stop is asked for (or after a bound set by SetIdleWaitMs).
    void WaitForMessage();

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bLoopEnded{false}; // set as the loop's last step
    CProcessBase *m_pRouter;               // the module that routes between modules and to the GUI
    bool m_bRawMode;
    std::list<Inner_Msg_Envelope_t> m_msgQueue;
    std::mutex m_queueMutex;
    std::condition_variable m_queueWake; // signalled on every post and on stop
    std::map<int32_t, Inner_Msg_Envelope_t> m_pendingMap;
    std::mutex m_pendingMutex;
    CSeqCounter m_seqCounter;
    std::map<int32_t, Inner_Msg_Envelope_t> m_parkedMap;
    std::mutex m_parkedMutex;
    CSeqCounter m_parkCounter;
};
