#pragma once

#include "msg/InnerMsg.h"
#include "video/LogicMsgRoutes.h"

#include <memory>
#include <mutex>
#include <vector>

class CPendingRequests;
class ILogicSink;

// Routes every message that reaches the GUI: a reply goes with the request it answers (taken out
// of the bus's pending map by sequence number, dropped when there is none) to its controller, page or
// the main window's sink; a notification goes by its id. Runs in the pump thread and keeps no state
// besides the routes.
class CLogicDispatcher
{
public:
    // Both outlive the dispatcher.
    CLogicDispatcher(ILogicSink *sink, CPendingRequests &pending);

    // Any thread; a dispatch under way finishes with the routes it started with.
    void SetRoutes(const LogicMsgRoutes &routes);
    void Dispatch(const Inner_Msg_t &msg);
    // Log messages (MSG_NTF_LOG_RECORD notices) that came one after another, in their order.
    void DispatchLogRecords(const std::vector<Inner_Msg_t> &msgs);
    static bool IsLogRecord(const Inner_Msg_t &msg);

private:
    void DispatchReply(const Inner_Msg_t &reply, const LogicMsgRoutes &routes);
    void DispatchNotify(const Inner_Msg_t &msg, const LogicMsgRoutes &routes);
    void OnDecodePassword(const Inner_Msg_t &msg, const LogicMsgRoutes &routes);
    void OnInstantReplay(const Inner_Msg_t &msg);
    std::shared_ptr<const LogicMsgRoutes> Routes() const;

    ILogicSink *m_sink;
    CPendingRequests &m_pending;
    mutable std::mutex m_routesMutex; // guards the pointer only; the routes themselves are immutable
    std::shared_ptr<const LogicMsgRoutes> m_routes;
};
