#pragma once

#include "core/CMyThread.h"
#include "msg/InnerMsg.h"
#include "video/CLogicDispatcher.h"
#include "video/CPendingRequests.h"

#include <QObject>
#include <atomic>
#include <mutex>
#include <vector>

class ILogicRouter;
class ILogicSink;

// The road between the GUI side and the logic layer. Posting: a page's or controller's message goes
// to the router, a request first kept in the bus's pending map under its new sequence number.
// The way back: the router's thread copies each message for the GUI into the GUI inbox, and the pump
// thread takes them in order and hands each to the dispatcher's routes, or to the sink.
//
// Threads: Post from any thread; the router is set and taken in the GUI thread; the pump is started
// and stopped in the GUI thread.
class CLogicBus : public QObject
{
    Q_OBJECT
public:
    // A child of its owner, which deletes it itself (the order of its members' release counts).
    explicit CLogicBus(ILogicSink *sink, QObject *parent = nullptr);
    // Stops the pump.
    ~CLogicBus() override;
    CLogicBus(const CLogicBus &) = delete;
    CLogicBus &operator=(const CLogicBus &) = delete;

    // The caller keeps `msg`; a request gets its sequence number written into it. Without a router
    // the message goes nowhere. A message that opens a channel the current user has no right on
    // goes nowhere either: the GUI gets its refusal (CChannelGate) as an answer. Always 0.
    int Post(Inner_Msg_t *msg);
    // Messages for the GUI come through the router's callback from now on.
    void SetRouter(ILogicRouter *router);
    // Later posts find no router; the caller releases it.
    ILogicRouter *TakeRouter();
    // The pending map, any thread. Add: what Post does with a request before it sends it (the next
    // sequence number written into `msg`, a copy kept). Take: the request that the reply numbered
    // `seq` answers, forgotten once taken: 0, or -1 when there is none (answered already, or never
    // posted as a request).
    void AddPendingRequest(Inner_Msg_t *msg) { m_pending.Add(msg); }
    int TakePendingRequest(int seq, Inner_Msg_t *out) { return m_pending.Take(seq, out); }

    // Receivers that are not part of the main window; set before their messages can arrive.
    void SetRoutes(const LogicMsgRoutes &routes) { m_dispatcher.SetRoutes(routes); }
    // One inbound message, by kind and id: the pump's step, and a test's.
    void Dispatch(const Inner_Msg_t &msg) { m_dispatcher.Dispatch(msg); }
    // Log messages that waited one after another, in their order: the pump's step, and a test's.
    void DispatchLogRecords(const std::vector<Inner_Msg_t> &msgs) { m_dispatcher.DispatchLogRecords(msgs); }

    void StartPump();
    // Ends the pump and waits for it; messages still queued stay in the inbox.
    void StopPump();

    // The most log messages the pump (and the close) writes in one transaction: bounded, so that
    // their copies stay under half a MiB and the linkage thread's alarm rows wait for one short
    // transaction.
    static constexpr size_t LogRecordsAtOnce = 500;

private:
    static int FromRouter(const Inner_Msg_Envelope_t *msg, void *user);
    static void PumpProc(intptr_t arg);

    CPendingRequests m_pending; // before the dispatcher, which takes from it
    CLogicDispatcher m_dispatcher;
    // Held while the router queues a copy, so that the release never deletes it under a post. Lock
    // order: this, then the pending map, then the router's queue.
    std::mutex m_routerMutex;
    ILogicRouter *m_router = nullptr;
    CMyThread m_pump;
    std::atomic<bool> m_stop{false};
    bool m_started = false; // GUI thread
};
