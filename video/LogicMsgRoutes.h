#pragma once
// Where the dispatcher hands replies and notifications that belong to a controller or a page.
// The controllers (live view, configuration, alarm linkage) and the pages (remote configuration
// host of the Device CFG page, playback page) fill their routes when they exist; an empty route
// drops the message. A page route looks its page up at call time and skips a page that is absent.

#include "msg/InnerMsg.h"

#include <QString>
#include <functional>

struct LogicMsgRoutes
{
    typedef std::function<void(const Inner_Msg_t &request, const Inner_Msg_t &reply)> ReplyRoute;
    typedef std::function<void(const Inner_Msg_t &msg)> NotifyRoute;

    // Live-view controller: replies 152-159, 202, 272, 352, 353; notifications 1, 3, 4, 6-8, 12, 13, 16, 35.
    ReplyRoute liveReply;
    NotifyRoute liveNotify;
    // Configuration controller: replies 264, 266-271, 273.
    ReplyRoute configureReply;
    // Alarm-linkage thread: notification 2, queued there.
    NotifyRoute alarmPush;
    // Remote-configuration host of the Device CFG page: replies 262 (get) and 263 (set), with the
    // request's sequence number and the reply's result.
    std::function<void(int seq, int result)> remoteConfigGetAck;
    std::function<void(int seq, int result)> remoteConfigSetAck;
    // Playback page: replies 402-406, notification 9, and messages for playback window 0-8.
    ReplyRoute playbackReply;
    NotifyRoute playbackNotify;
    std::function<void(int wnd, const QString &text)> playbackWndMessage;
};
