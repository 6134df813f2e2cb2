#include "video/CChannelGate.h"

#include "app/CAppContext.h"
#include "app/Tr.h"
#include "engine/CDeviceRef.h"
#include "engine/CRealPlayMdl.h"
#include "model/CPlaybackStore.h"
#include "model/UserRights.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "msg/PlaybackMsgFields.h"

#include <climits>

namespace {
// The channel of a playback session, from the record its start was stored with.
bool PlaybackChannel(const Inner_Msg_t &msg, int *devId, int *channel)
{
    const int session = int(PbStart::session(msg));
    const int mode = int(PbStart::mode(msg));
    CPlaybackStore *store = CPlaybackStore::GetInstance();
    if (mode == PbStart::ModeFile || mode == PbStart::ModeFileDownload) {
        Series_Play_Info_t info;
        if (!store->GetFilePlayback(session, &info))
            return false;
        *devId = info.lDevID;
        *channel = info.nChannel;
        return true;
    }
    if (mode == PbStart::ModeTime || mode == PbStart::ModeTimeDownload) {
        TimePlaybackInfo info;
        if (!store->GetTimePlayback(session, &info))
            return false;
        *devId = info.deviceId;
        *channel = info.channel;
        return true;
    }
    return false;
}

// What a message asks of the gate.
enum Ask { OpensNothing, Placed, Unplaced };

// A device and channel carried in a message's parameters; a value beyond an int names neither (its
// low bits would name another).
Ask Carried(intptr_t device, intptr_t channel, int *devId, int *out)
{
    if (device < INT_MIN || device > INT_MAX || channel < INT_MIN || channel > INT_MAX)
        return Unplaced;
    *devId = int(device);
    *out = int(channel);
    return Placed;
}

// The channel right (UserRights::ChannelRightKind) a message needs, with its channel. Live opens need
// Preview; playback, downloads and instant replay Playback. Unplaced: the message opens a channel, but
// which one cannot be found.
Ask Needs(const Inner_Msg_t &msg, int *kind, int *devId, int *channel)
{
    // A reply comes back from the logic layer: it opens nothing.
    if (msg.kind == MSG_KIND_REPLY)
        return OpensNothing;
    switch (msg.msgId) {
    case MSG_REALPLAY_OPEN:
        *kind = UserRights::Preview;
        return Carried(LiveOpen::device(msg), LiveOpen::channel(msg), devId, channel);
    case MSG_REPLAY_START:
        *kind = UserRights::PlaybackKind;
        return Carried(ReplayStart::device(msg), ReplayStart::channel(msg), devId, channel);
    case MSG_PB_START:
        *kind = UserRights::PlaybackKind;
        return PlaybackChannel(msg, devId, channel) ? Placed : Unplaced;
    default: return OpensNothing;
    }
}
} // namespace

bool CChannelGate::Allows(int devId, int channel, int kind)
{
    const CAppContext *context = CAppContext::GetInstance();
    if (!context || channel < 0 || channel >= CRealPlayMdl::MaxDeviceChannel || !CDeviceRef(devId))
        return false;
    return UserRights::HasChannelRight(context->m_mapChannelRights, UserRights::ChannelKey(devId, channel), kind);
}

bool CChannelGate::AllowsDevice(int devId, int kind)
{
    const CAppContext *context = CAppContext::GetInstance();
    return context && CDeviceRef(devId)
        && UserRights::HasChannelRight(context->m_mapDeviceRights, QString::number(devId), kind);
}

bool CChannelGate::Allows(const Inner_Msg_t &msg)
{
    int kind = 0, devId = 0, channel = 0;
    switch (Needs(msg, &kind, &devId, &channel)) {
    case OpensNothing: return true;
    case Placed: return Allows(devId, channel, kind);
    case Unplaced: break;
    }
    return false;
}

Inner_Msg_t CChannelGate::Refusal(const Inner_Msg_t &msg)
{
    Inner_Msg_t answer;
    if (msg.msgId == MSG_REALPLAY_OPEN) {
        answer.msgId = MSG_NTF_OPEN_RESULT;
        answer.kind = MSG_KIND_NOTIFY;
        OpenResultNotify::channel(answer) = LiveOpen::channel(msg);
        OpenResultNotify::result(answer) = NoRight;
        OpenResultNotify::windowId(answer) = LiveOpen::windowId(msg);
        OpenResultNotify::device(answer) = LiveOpen::device(msg);
        OpenResultNotify::windowKind(answer) = LiveOpen::windowKind(msg);
        return answer;
    }
    if (msg.msgId == MSG_REPLAY_START) {
        // As the live-video module tells a replay it cannot start.
        answer.msgId = MSG_NTF_REPLAY_NO_FILE;
        answer.kind = MSG_KIND_NOTIFY;
        answer.result = NoRight;
        ReplayNotify::channel(answer) = ReplayStart::channel(msg);
        ReplayNotify::value(answer) = ReplayStart::windowId(msg);
        ReplayNotify::device(answer) = ReplayStart::device(msg);
        return answer;
    }
    answer.msgId = msg.msgId;
    answer.kind = MSG_KIND_REPLY;
    answer.seq = msg.seq;
    answer.result = NoRight;
    return answer;
}

QString CChannelGate::RefusedText(int kind)
{
    return kind == UserRights::Preview ? Tr("LiveView.No right to view this channel")
                                       : Tr("Playback.No right to play back this channel");
}
