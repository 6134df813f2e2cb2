#include "video/CChannelGate.h"

#include "app/CAppContext.h"
#include "app/Tr.h"
#include "model/CPlaybackStore.h"
#include "model/UserRights.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "msg/PlaybackMsgFields.h"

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
} // namespace

bool CChannelGate::Needs(const Inner_Msg_t &msg, int *kind, int *devId, int *channel)
{
    if (msg.msgId == MSG_REALPLAY_OPEN && msg.kind != MSG_KIND_REPLY) {
        *kind = UserRights::Preview;
        *devId = int(LiveOpen::device(msg));
        *channel = int(LiveOpen::channel(msg));
        return true;
    }
    if (msg.msgId == MSG_PB_START && msg.kind == MSG_KIND_REQUEST) {
        *kind = UserRights::PlaybackKind;
        return PlaybackChannel(msg, devId, channel);
    }
    return false;
}

bool CChannelGate::Allows(int devId, int channel, int kind)
{
    const CAppContext *context = CAppContext::GetInstance();
    return context
        && UserRights::HasChannelRight(context->m_mapChannelRights, UserRights::ChannelKey(devId, channel), kind);
}

bool CChannelGate::Allows(const Inner_Msg_t &msg)
{
    int kind = 0, devId = 0, channel = 0;
    return !Needs(msg, &kind, &devId, &channel) || Allows(devId, channel, kind);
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
