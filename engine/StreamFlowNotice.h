#pragma once

#include "msg/InnerMsg.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"

// Notification 7 (state 1: the data stopped) or 8 (state 2: they flow again) of a device channel;
// source 0 a live stream, 1 a playback. False for any other state: nothing to tell.
inline bool MakeStreamFlowNotice(int state, int deviceId, int channel, int source, Inner_Msg_t *out)
{
    if (state != 1 && state != 2)
        return false;
    *out = Inner_Msg_t();
    out->msgId = state == 1 ? MSG_NTF_STREAM_STALLED : MSG_NTF_STREAM_RESUMED;
    StreamNotify::device(*out) = deviceId;
    StreamNotify::channel(*out) = channel;
    StreamNotify::source(*out) = source;
    return true;
}
