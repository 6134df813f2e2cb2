/*
 * Turns operator actions on the device tree (activating or dropping an item, and context-menu
 * actions) into calls on a CDeviceTreeOps and into signals. Channel state is read from the data
 * center and from the open preview and alarm windows. Stopping a recording or a window tour is
 * confirmed through InformationBox first. Window positions come from CDeviceTreeWindowStep, and
 * most opens then move the active window on. Without an ops object, a shared function-local
 * CDeviceTreeOps is used.
 */
#include "pages/liveview/CDeviceTreeCommands.h"

#include <QApplication>
#include <QTreeWidgetItem>
#include <mutex>

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "model/CDataCenter.h"
#include "msg/LogicMsgIds.h"
#include "pages/liveview/CDeviceFacts.h"
#include "pages/liveview/CDeviceTreeMenu.h"
#include "pages/liveview/CDeviceTreeOps.h"
#include "pages/liveview/CDeviceTreeWindowStep.h"
#include "pages/liveview/COrgTreeItem.h"
#include "widgets/InformationBox.h"

namespace {
using Step = CDeviceTreeWindowStep;

// Translation keys; Ask passes them through CInitLanguage before showing them.
const char kRecordWarning[] = "LiveView.This operation will stop local record,continue or not?";
const char kTourWarning[] =
    "LiveView.The window is polling now,the operation will stop polling until you close the window again,continue or not?";

CDeviceTreeOps *DefaultOps()
{
    // Made on first use and shared by every instance that was given no ops.
    static CDeviceTreeOps ops;
    return &ops;
}

struct ChannelState
{
    bool recording = false;
    bool open = false;
    int stream = 0;
};

// A live or alarm window shows the channel.
bool ShownInAWindow(int devId, int channel)
{
    CAppContext *context = CAppContext::GetInstance();
    if (context->FindOpenPreviewWnd(devId, channel))
        return true;
    // Alarm windows are read under the context's mutex, held for the whole loop. Only mode 1
    // counts as showing the channel.
    std::lock_guard<std::mutex> lock(context->AlarmWndMutex());
    for (int i = 0; i < CPlayWndRegistry::ALARM_WINDOWS; ++i) {
        const CPlayWndInfo *wnd = context->GetAlarmWnd(i);
        if (wnd && wnd->m_nMode == 1 && wnd->IsSource(devId, channel))
            return true;
    }
    return false;
}

ChannelState ReadChannel(int devId, int channel)
{
    CDataCenter *center = CDataCenter::GetInstance();
    const std::string key = CDataCenter::ChannelKey(devId, channel);
    ChannelState out;
    out.recording = center->IsChannelRecording(key) != 0;
    ChannelStreamState state;
    if (center->GetChannelStreamState(key, &state)) {
        // The windows are closed at once and the stream a moment later: a stream that no window
        // shows any more is closing, and a command on it opens it again instead of closing nothing.
        out.open = state.isOpen == 1 && ShownInAWindow(devId, channel);
        out.stream = state.streamType;
    }
    return out;
}
}

CDeviceTreeCommands::CDeviceTreeCommands(int page, CDeviceTreeOps *ops, QObject *parent)
    : QObject(parent), m_page(page), m_ops(ops ? ops : DefaultOps())
{
}

CDeviceTreeCommands::~CDeviceTreeCommands() = default;

void CDeviceTreeCommands::SetOps(CDeviceTreeOps *ops)
{
    m_ops = ops ? ops : DefaultOps();
}

// True only when the box returns 1.
bool CDeviceTreeCommands::Ask(const char *key)
{
    return InformationBox::Ask(CInitLanguage::GetInstance()->translate(QString::fromLatin1(key))) == 1;
}

CPlayWndInfo *CDeviceTreeCommands::WindowRecord(int index) const
{
    // An out-of-range page or window gives null, and callers then do nothing.
    if (m_page < 0 || m_page >= CPlayWndRegistry::PREVIEW_PAGES || !Step::IsWindow(index))
        return nullptr;
    return CAppContext::GetInstance()->GetPreviewWnd(m_page, index);
}

int CDeviceTreeCommands::ActiveWindow() const
{
    if (m_page < 0 || m_page >= CPlayWndRegistry::PREVIEW_PAGES)
        return -1;
    return CAppContext::GetInstance()->m_nActiveWnd[m_page];
}

int CDeviceTreeCommands::AutoStream()
{
    // Example: a show mode of 2 gives stream 1; a mode of 0 or 4 gives stream 2.
    const int mode = CAppContext::GetInstance()->m_nLiveShowMode;
    return mode >= 1 && mode <= 3 ? 1 : 2;
}

void CDeviceTreeCommands::ItemCommand(QTreeWidgetItem *item, int window, bool dropped)
{
    const OrgTreeNode *node = COrgTreeItem::NodeOf(item);
    if (!node)
        return;
    switch (node->nodeType) {
    case OrgTreeNode::Device: {
        CDeviceFacts device;
        if (!device.Read(node->id))
            return;
        // A camera opens its channel 0. Another device is logged in when its login state is 0, and
        // otherwise nothing happens.
        if (device.IsCamera())
            ChannelCommand(node->id, 0, window, CameraRule, dropped);
        else if (CDataCenter::GetInstance()->GetDeviceLoginState(node->id) == 0)
            m_ops->LoginDevice(node->id);
        return;
    }
    case OrgTreeNode::Channel: ChannelCommand(node->id, node->channel, window, ChannelRule, dropped); return;
    case OrgTreeNode::AlarmOutput:
        // Switched over; the icon follows when the result comes back.
        emit sig_IoControl(node->id, node->channel, 1, node->outputOn == 0);
        return;
    default: return;
    }
}

void CDeviceTreeCommands::ChannelCommand(int devId, int channel, int window, Rule rule, bool dropped)
{
    const ChannelState state = ReadChannel(devId, channel);
    // Activating an open channel closes it, as a toggle. A drop instead moves the channel, as
    // handled below.
    if (state.open && !dropped) {
        if (!state.recording || Ask(kRecordWarning))
            m_ops->CloseChannelWindows(devId, channel);
        return;
    }
    CPlayWndInfo *wnd = WindowRecord(window);
    if (!wnd)
        return;
    // Dropped where it plays already: the operator sees what was asked for.
    if (state.open && wnd->m_nPlayState == 1 && wnd->IsSource(devId, channel))
        return;
    // The tour warning applies only while a tour runs and the target window is of kind 3.
    const bool tourWindow = CAppContext::GetInstance()->m_nTourRunning == 1 && wnd->m_nWndKind == 3;
    if (tourWindow && !Ask(kTourWarning))
        return;
    if ((state.recording || wnd->m_bRecording) && !Ask(kRecordWarning))
        return;
    // A drop moves a playing channel: closed where it plays, opened in the window it was dropped on.
    if (state.open)
        m_ops->CloseChannelWindows(devId, channel);
    int stream = AutoStream();
    int follow = 1;
    CDeviceFacts device;
    const bool known = device.Read(devId);
    // The order of the tests decides conflicts. For a camera with fac 4 and connect type 3, the
    // later test gives stream 2; for a channel of that device, fac 4 comes last and gives stream
    // 1. An unreadable device on the channel rule keeps the auto stream with follow 1.
    if (rule == CameraRule) {
        if (device.fac == 4)
            stream = 1, follow = 0;
        if (device.connectType >= 3)
            stream = 2, follow = 0;
    } else if (known) {
        if (device.connectType >= 3)
            stream = 2, follow = 0;
        if (device.fac == 4)
            stream = 1, follow = 0;
        if (CDataCenter::GetInstance()->IsExtraChannel(devId, channel))
            stream = 1, follow = 0;
    }
    m_ops->OpenChannel(devId, channel, stream, Step::WindowId(m_page, window), follow);
    // The active window steps on past the window just filled.
    emit sig_setActiceWnd(Step::WindowId(m_page, Step::Next(window)));
}

void CDeviceTreeCommands::MenuAction(int action, QTreeWidgetItem *current)
{
    const OrgTreeNode *node = COrgTreeItem::NodeOf(current);
    if (action == CDeviceTreeMenu::AddGroup || action == CDeviceTreeMenu::DeleteGroup
        || action == CDeviceTreeMenu::EditGroup) {
        // Group actions carry the group id, or 0 when the current item is not a group.
        emit sig_GroupCommand(action, node && COrgTreeItem::IsGroup(node) ? node->id : 0);
        return;
    }
    if (!node)
        return;
    if (action == CDeviceTreeMenu::MainStream || action == CDeviceTreeMenu::SubStream) {
        const int stream = action == CDeviceTreeMenu::MainStream ? 1 : 2;
        // A device item stands for its channel 0. Only a sub-stream switch steps the active window
        // afterwards.
        StreamEntry(node->id, node->nodeType == OrgTreeNode::Device ? 0 : node->channel, stream,
                    action == CDeviceTreeMenu::SubStream);
        return;
    }
    if (node->nodeType != OrgTreeNode::Device)
        return;
    const int devId = node->id;
    if (action == CDeviceTreeMenu::SyncTime) {
        Inner_Msg_t msg;
        msg.msgId = MSG_SYNC_TIME;
        msg.kind = MSG_KIND_NOTIFY;
        msg.param[MSG_PARAM_DEVICE] = devId;
        emit sig_PostLogicMsg(msg);
        return;
    }
    if (action == CDeviceTreeMenu::RefreshNames) {
        emit sig_GetChannelName(devId);
        return;
    }
    CDeviceFacts device;
    if (!device.Read(devId))
        return;
    switch (action) {
    case CDeviceTreeMenu::RemoteConfig:
        // The wait cursor covers the emit, and directly connected slots run inside it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        emit sig_ShowRemoteConfigure(devId);
        QApplication::restoreOverrideCursor();
        return;
    case CDeviceTreeMenu::Talk: TalkEntry(devId); return;
    case CDeviceTreeMenu::OpenAll: OpenAllEntry(devId); return;
    case CDeviceTreeMenu::OpenAllMain: OneStreamEntry(devId, 1); return;
    case CDeviceTreeMenu::OpenAllSub: OneStreamEntry(devId, 2); return;
    case CDeviceTreeMenu::CloseAll:
        for (int i = 0; i < device.totalChannel; ++i)
            m_ops->CloseChannelWindows(devId, i);
        return;
    case CDeviceTreeMenu::Login: m_ops->LoginDevice(devId); return;
    case CDeviceTreeMenu::Logout: m_ops->LogoutDevice(devId); return;
    default: return;
    }
}

void CDeviceTreeCommands::StreamEntry(int devId, int channel, int stream, bool stepAfterSwitch)
{
    const ChannelState state = ReadChannel(devId, channel);
    const int active = ActiveWindow();
    CPlayWndInfo *wnd = WindowRecord(active);
    const bool tourWindow = wnd && wnd->m_nWndKind == 3;
    const bool wndRecording = wnd && wnd->m_bRecording;
    // The same stream already open is a toggle and closes the channel.
    if (state.open && state.stream == stream) {
        if (!state.recording || Ask(kRecordWarning))
            m_ops->CloseChannelWindows(devId, channel);
        return;
    }
    // A different stream is switched by closing the channel and reopening it in the active window.
    if (state.open) {
        if (tourWindow && !Ask(kTourWarning))
            return;
        if ((state.recording || wndRecording) && !Ask(kRecordWarning))
            return;
        m_ops->CloseChannelWindows(devId, channel);
        if (!wnd)
            return;
        // follow is 0 for an explicit stream choice.
        m_ops->OpenChannel(devId, channel, stream, Step::WindowId(m_page, active), 0);
        if (stepAfterSwitch)
            emit sig_setActiceWnd(Step::WindowId(m_page, Step::Next(active)));
        return;
    }
    if (!wnd)
        return;
    if (tourWindow && !Ask(kTourWarning))
        return;
    if (wndRecording && !Ask(kRecordWarning))
        return;
    m_ops->OpenChannel(devId, channel, stream, Step::WindowId(m_page, active), 0);
    emit sig_setActiceWnd(Step::WindowId(m_page, Step::Next(active)));
}

void CDeviceTreeCommands::OpenAllEntry(int devId)
{
    CDeviceFacts device;
    if (!device.Read(devId))
        return;
    CAppContext *context = CAppContext::GetInstance();
    // The window count is raised first when the device has more channels than windows.
    if (context->m_nLiveWndCount < device.totalChannel)
        emit sig_ChangeWndNum(device.totalChannel);
    int stream = AutoStream(), follow = 1;
    if (device.connectType >= 3)
        stream = 2, follow = 0;
    int next = 0;
    const auto plan = Step::OpenAll(ActiveWindow(), context->m_nLiveWndCount, device.totalChannel, &next);
    // Each channel is closed wherever it plays and then opened at its planned window; `next` comes
    // from the plan.
    for (const Step::Placement &p : plan) {
        m_ops->CloseChannelWindows(devId, p.channel);
        m_ops->OpenChannel(devId, p.channel, stream, Step::WindowId(m_page, p.window), follow);
    }
    emit sig_setActiceWnd(Step::WindowId(m_page, next));
}

void CDeviceTreeCommands::OneStreamEntry(int devId, int stream)
{
    CDeviceFacts device;
    if (!device.Read(devId))
        return;
    if (CAppContext::GetInstance()->m_nLiveWndCount < device.totalChannel)
        emit sig_ChangeWndNum(device.totalChannel);
    int next = 0;
    const auto plan = Step::OpenInRow(ActiveWindow(), device.totalChannel, &next);
    for (const Step::Placement &p : plan) {
        m_ops->CloseChannelWindows(devId, p.channel);
        m_ops->OpenChannel(devId, p.channel, stream, Step::WindowId(m_page, p.window), 0);
    }
    // The active window moves only after opening all main streams.
    if (stream == 1)
        emit sig_setActiceWnd(Step::WindowId(m_page, next));
}

void CDeviceTreeCommands::TalkEntry(int devId)
{
    // One device talks at a time.
    const int talking = CAppContext::GetInstance()->m_nTalkDevice;
    if (talking == devId) {
        m_ops->StopTalk(devId);
        return;
    }
    // Other sound is stopped before a new talk starts. A talk device of 0 means none is talking.
    m_ops->StopAllSound();
    if (talking != 0)
        m_ops->StopTalk(talking);
    m_ops->StartTalk(devId, 2);
}
