/*
 * Turns each message the pump hands over into a call on the GUI side. Dispatch takes one snapshot
 * of the routes, then sends replies and notifications down separate paths; any other kind is
 * ignored. A reply first takes its request out of the shared pending map by sequence number and is
 * dropped when none is there; the reply's id then picks a route, or one of the sink's answers,
 * through tests in a fixed order. A notification is chosen by its id in one switch, and unlisted
 * ids are ignored. Routes left unset are skipped by Call.
 */
#include "video/CLogicDispatcher.h"

#include "app/CPlayWndRegistry.h"
#include "app/Tr.h"
#include "model/CDataCenter.h"
#include "model/CDeviceListRoom.h"
#include "model/UserRights.h"
#include "msg/AlarmMsgFields.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "msg/LoginMsgFields.h"
#include "msg/NotifyMsgFields.h"
#include "video/CChannelGate.h"
#include "video/CPendingRequests.h"
#include "video/ILogicSink.h"

#include <cstring>

namespace {
// A text area as UTF-8, up to its first zero or its end.
QString TextArea(const Inner_Msg_t &msg, int area)
{
    // strnlen stops at INNER_MSG_TEXT_LEN, so an area filled to its end with no zero byte is read
    // whole and never past it.
    const char *text = msg.text[area];
    return QString::fromUtf8(text, static_cast<int>(strnlen(text, INNER_MSG_TEXT_LEN)));
}

// A record carried in place of a text area.
template <typename T>
T RecordInArea(const Inner_Msg_t &msg, int area)
{
    // The assertion keeps the copy inside the area; copying bytes instead of casting the area's
    // pointer needs no alignment of T within the message.
    static_assert(sizeof(T) <= INNER_MSG_TEXT_LEN, "the record fits its text area");
    T record;
    std::memcpy(&record, msg.text[area], sizeof record);
    return record;
}

// What a ZQ import did: stored the account's devices, or some of them beside those the device
// list's file had no room for, or none.
QString ZQImportText(const Inner_Msg_t &msg)
{
    // Not logged in, or nothing refused, gives one fixed text. Otherwise, say with 5 stored and 2
    // refused, the text is the "5 of the account's devices" line, a newline, then the device
    // list's no-room text for 2 with names from the first two areas; 0 stored swaps the first line
    // for the failure text.
    const int refused = int(ZQImportNotify::refused(msg)), stored = int(ZQImportNotify::stored(msg));
    const bool loggedIn = int(CloudResultNotify::result(msg)) == 0;
    if (!loggedIn || refused <= 0)
        return Tr(loggedIn ? "Device.Successfully to import device for P2P!"
                           : "Device.Failed to import device for P2P!");
    QStringList named;
    // Names come from areas 0, 1, … in order, at most `refused` of them and at most
    // INNER_MSG_TEXT_COUNT, so a refused count above the number of areas gets a shorter list.
    for (int area = 0; area < INNER_MSG_TEXT_COUNT && named.size() < refused; ++area)
        named << TextArea(msg, area);
    const QString done = stored > 0 ? Tr("Device.%1 of the account's devices were imported for P2P.").arg(stored)
                                    : Tr("Device.Failed to import device for P2P!");
    return done + QLatin1Char('\n') + CDeviceListRoom::NoRoomForAccountDevices(refused, named);
}

// A route that tests false, such as one never set, drops the call without notice.
template <typename Route, typename... Args>
void Call(const Route &route, Args &&...args)
{
    if (route)
        route(std::forward<Args>(args)...);
}

bool IsLiveReply(int id)
{
    switch (id) {
    case MSG_REALPLAY_CLOSE:
    case MSG_REALPLAY_CLOSE_CHANNEL:
    case MSG_REALPLAY_CLOSE_DEVICE:
    case MSG_REALPLAY_SWAP_WINDOW:
    case MSG_REALPLAY_START_RECORD:
    case MSG_REALPLAY_STOP_RECORD:
    case MSG_REALPLAY_SWITCH_STREAM:
    case MSG_LOGIN_DEVICE:
    case MSG_CFG_CHECK_BEFORE_OPEN:
    case MSG_TALK_START:
    case MSG_TALK_STOP: return true;
    default: return false;
    }
}

// Relies on the numeric order of the PTZ ids: every id from MSG_PTZ_GET_PRESET to
// MSG_PTZ_UNUSED_257 inclusive counts, plus three ids outside that range.
bool IsPtzReply(int id)
{
    return (id >= MSG_PTZ_GET_PRESET && id <= MSG_PTZ_UNUSED_257) || id == MSG_PTZ_MOVE || id == MSG_PTZ_LENS
        || id == MSG_PTZ_FUNCTION;
}

bool IsConfigureReply(int id)
{
    // MSG_CFG_SET_CHANNEL_NAME itself is left out by the strict lower bound; the upper bound is
    // inclusive. MSG_CFG_GET and MSG_CFG_SET are caught by their own branches in DispatchReply
    // before this test.
    return id == MSG_CFG_GET_CHANNEL_NAME || (id > MSG_CFG_SET_CHANNEL_NAME && id <= MSG_CFG_SET_SCREEN_DIV)
        || id == MSG_CFG_IO_CONTROL;
}
} // namespace

// The routes start as an empty set rather than null, so a message dispatched before SetRoutes
// finds a valid object and every Call on it does nothing.
CLogicDispatcher::CLogicDispatcher(ILogicSink *sink, CPendingRequests &pending)
    : m_sink(sink), m_pending(pending), m_routes(std::make_shared<const LogicMsgRoutes>())
{
}

void CLogicDispatcher::SetRoutes(const LogicMsgRoutes &routes)
{
    // The copy is built before the lock, which then covers only the pointer swap; a dispatch still
    // holding the old pointer keeps the old routes alive until it ends.
    auto fresh = std::make_shared<const LogicMsgRoutes>(routes);
    std::lock_guard<std::mutex> lock(m_routesMutex);
    m_routes = std::move(fresh);
}

std::shared_ptr<const LogicMsgRoutes> CLogicDispatcher::Routes() const
{
    std::lock_guard<std::mutex> lock(m_routesMutex);
    return m_routes;
}

void CLogicDispatcher::Dispatch(const Inner_Msg_t &msg)
{
    // One snapshot per message: a SetRoutes during this call changes nothing for it.
    const std::shared_ptr<const LogicMsgRoutes> routes = Routes();
    if (msg.kind == MSG_KIND_REPLY)
        DispatchReply(msg, *routes);
    else if (msg.kind == MSG_KIND_NOTIFY)
        DispatchNotify(msg, *routes);
}

void CLogicDispatcher::DispatchLogRecords(const std::vector<Inner_Msg_t> &msgs)
{
    m_sink->LogRecords(msgs);
}

bool CLogicDispatcher::IsLogRecord(const Inner_Msg_t &msg)
{
    // The pump also uses this as its PopIf predicate to gather the log notices that wait behind
    // the first.
    return msg.kind == MSG_KIND_NOTIFY && msg.msgId == MSG_NTF_LOG_RECORD;
}

void CLogicDispatcher::DispatchReply(const Inner_Msg_t &reply, const LogicMsgRoutes &routes)
{
    Inner_Msg_t request;
    // Take removes the entry, so a second reply with the same number is dropped here. The request
    // is taken before the id is looked at: a reply whose id matches no branch below still consumes
    // it.
    if (m_pending.Take(reply.seq, &request) != 0)
        return; // answered already, or never asked as a request

    const int id = reply.msgId;
    if (IsLiveReply(id)) {
        Call(routes.liveReply, request, reply);
    } else if (IsPtzReply(id)) {
        Inner_Msg_t answer = reply;
        m_sink->PtzAnswer(request, answer);
    } else if (id == MSG_CFG_GET) {
        // request.seq equals reply.seq here, since Add wrote that number into the stored copy and
        // Take found it by it.
        Call(routes.remoteConfigGetAck, request.seq, reply.result);
    } else if (id == MSG_CFG_SET) {
        Call(routes.remoteConfigSetAck, request.seq, reply.result);
    } else if (IsConfigureReply(id)) {
        Call(routes.configureReply, request, reply);
    } else if (id == MSG_CFG_SET_NET) {
        // The configuration travels in the request; the reply brings only the result.
        m_sink->NetConfigAnswer(reply.result, RecordInArea<LOGININFO>(request, 1),
                                RecordInArea<VG_NET_CONFIGURE>(request, 0));
    } else if (id == MSG_CFG_SET_NET_OVER_NET) {
        // As for MSG_CFG_SET_NET, area 1 holds the login and area 0 the configuration record the
        // request carried.
        m_sink->NetConfigOverNetAnswer(reply.result, RecordInArea<LOGININFO>(request, 1),
                                       RecordInArea<VG_CONFIG_NET_COMMON>(request, 0));
    } else if (id == MSG_UPGRADE) {
        m_sink->UpgradeAnswer(reply.result);
    } else if (id >= MSG_PB_QUERY_FILE && id <= MSG_PB_SEEK) {
        // Every id from MSG_PB_QUERY_FILE to MSG_PB_SEEK inclusive, by numeric order, goes to the
        // playback route with its request.
        Call(routes.playbackReply, request, reply);
    }
}

void CLogicDispatcher::DispatchNotify(const Inner_Msg_t &msg, const LogicMsgRoutes &routes)
{
    switch (msg.msgId) {
    case MSG_NTF_DEVICE_DISCONNECT:
    case MSG_NTF_OPEN_RESULT:
    case MSG_NTF_ALARM_LINK:
    case MSG_NTF_STREAM_EVENT:
    case MSG_NTF_STREAM_STALLED:
    case MSG_NTF_STREAM_RESUMED:
    case MSG_NTF_DISK_LOW:
    case MSG_NTF_TALK_ENDED: Call(routes.liveNotify, msg); break;
    case MSG_NTF_RECORD_FILE:
        Call(routes.liveNotify, msg);
        // The route hears of every file; the tip, on success only, joins area 1, a slash and area
        // 0: areas "dir" and "a.mp4" give "dir/a.mp4".
        if (msg.result == 0)
            m_sink->Tip(TextArea(msg, 1) + QLatin1Char('/') + TextArea(msg, 0), true, 1);
        break;
    case MSG_NTF_SNAPSHOT:
        Call(routes.liveNotify, msg);
        // The tip needs success and a non-empty area 0; the route is called either way.
        if (msg.result == 0 && msg.text[0][0] != '\0')
            m_sink->Tip(TextArea(msg, 0), true, 1);
        break;
    case MSG_NTF_DEVICE_ALARM: Call(routes.alarmPush, msg); break;
    // A log notice that reaches Dispatch directly, outside the pump's batching, goes to the sink
    // as a batch of one.
    case MSG_NTF_LOG_RECORD: DispatchLogRecords({msg}); break;
    case MSG_NTF_PLAYBACK: Call(routes.playbackNotify, msg); break;
    // The save runs on the dispatching thread, on the data center itself and not through the sink.
    case MSG_NTF_SAVE_DEVICE: CDataCenter::GetInstance()->SaveDevice(int(DeviceMsg::device(msg))); break;
    case MSG_NTF_SEARCH_RESULT:
        m_sink->SearchAnswer(msg.result, int(DeviceSearch::searchCount(msg)), int(DeviceSearch::adapter(msg)));
        break;
    case MSG_NTF_VOLUME:
        m_sink->Volume(int(LiveVolume::device(msg)), int(LiveVolume::channel(msg)), int(LiveVolume::level(msg)));
        break;
    case MSG_NTF_DECODE_PASSWORD: OnDecodePassword(msg, routes); break;
    case MSG_NTF_DEVICE_UPDATED: m_sink->DeviceUpdated(static_cast<long>(DeviceMsg::device(msg))); break;
    case MSG_NTF_COLOR:
        m_sink->Colour(int(LiveColor::device(msg)), int(LiveColor::channel(msg)), int(LiveColor::brightness(msg)),
                       int(LiveColor::contrast(msg)), int(LiveColor::saturation(msg)), int(LiveColor::hue(msg)));
        break;
    case MSG_NTF_VENN_LOGIN:
    case MSG_NTF_REGISTER_CODE:
    case MSG_NTF_REGISTER:
    case MSG_NTF_FORGET_CODE:
    case MSG_NTF_FORGET:
    case MSG_NTF_CLOUD_ADD:
    case MSG_NTF_CLOUD_DEL:
    case MSG_NTF_CLOUD_EDIT:
    case MSG_NTF_CLOUD_SHARE: m_sink->CloudAnswer(msg.msgId, int(CloudResultNotify::result(msg))); break;
    case MSG_NTF_DEVICE_STATUS: m_sink->CloudDeviceState(int(CloudResultNotify::result(msg))); break;
    case MSG_NTF_REPLAY_START:
    case MSG_NTF_REPLAY_END:
    case MSG_NTF_REPLAY_POS: OnInstantReplay(msg); break;
    case MSG_NTF_REPLAY_NO_FILE:
        // The gate's refusal comes as the module's answer to a replay it cannot start.
        m_sink->Tip(msg.result == CChannelGate::NoRight ? CChannelGate::RefusedText(UserRights::PlaybackKind)
                                                        : Tr("Main.No video file"),
                    true, 0);
        break;
    case MSG_NTF_QV_IMPORT: m_sink->Tip(ZQImportText(msg), true, 0); break;
    case MSG_NTF_OLVAR_LOGIN:
        m_sink->OlvarLoginAnswer(int(OlvarLoginNotify::loggedIn(msg)), int(OlvarLoginNotify::loginResult(msg)));
        break;
    default: break;
    }
}

void CLogicDispatcher::OnDecodePassword(const Inner_Msg_t &msg, const LogicMsgRoutes &routes)
{
    // With PREVIEW_WINDOWS live windows, port PREVIEW_WINDOWS + 2 becomes playback window 2 on the
    // playback route; lower ports go to the sink as type 0 window messages.
    const int wnd = int(DecodePasswordNotify::port(msg));
    const QString text = Tr("Main.Please input right decode password!");
    // Ports below the live windows' count are live windows; the playback windows follow them.
    if (wnd < CPlayWndRegistry::PREVIEW_WINDOWS)
        m_sink->WindowMessage(wnd, 0, text);
    else
        Call(routes.playbackWndMessage, wnd - CPlayWndRegistry::PREVIEW_WINDOWS, text);
}

void CLogicDispatcher::OnInstantReplay(const Inner_Msg_t &msg)
{
    CDataCenter *center = CDataCenter::GetInstance();
    const std::string key = CDataCenter::ChannelKey(int(ReplayNotify::device(msg)), int(ReplayNotify::channel(msg)));
    // Start and end notices report the channel's current replay value and state as they are; a
    // position notice is passed on only while replay is on for that channel, with the position and
    // time it carries.
    const bool on = center->IsInstantReplayOn(key) != 0;
    const int value = center->GetInstantReplayValue(key);
    if (msg.msgId != MSG_NTF_REPLAY_POS)
        m_sink->ReplayChange(value, on);
    else if (on)
        m_sink->ReplayPosition(value, int(ReplayNotify::value(msg)), static_cast<long>(ReplayNotify::time(msg)));
}
