// The window menu of the live-view page: built for the right-clicked window, acting on the
// page's active window.
#include "pages/liveview/CLiveViewWidget.h"

#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "app/Tr.h"
#include "engine/CDeviceRef.h"
#include "model/CDataCenter.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "pages/liveview/CImageAdjustDialog.h"
#include "pages/liveview/CLiveViewRules.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CRealPlayHandle.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace {
// Stores the item's code as the action's integer data, which slot_OnMenuTriggered reads back; the
// checked state only marks the current choice and is not read when the item fires.
QAction *AddItem(QMenu *menu, const QString &text, int data, bool checkable = false, bool checked = false)
{
    QAction *action = menu->addAction(text);
    action->setData(data);
    action->setCheckable(checkable);
    action->setChecked(checked);
    return action;
}

// The order matters: entry i gets the data MENU_SCALE_4_3 + i and stands for scale type 3 + i, so
// "16:9" (i = 4) carries 19 and means scale type 7.
const char *const kRatios[] = {"4:3", "3:4", "5:4", "4:5", "16:9", "9:16", "64:9", "9:64"};

void AddScaleMenu(QMenu *menu, WndScase current)
{
    QMenu *scale = menu->addMenu(Tr("LiveView.Window Scale"));
    AddItem(scale, Tr("LiveView.Original"), CLiveViewWidget::MENU_SCALE_ORIGINAL, true, current == Scase_Original);
    AddItem(scale, Tr("LiveView.Full-Win"), CLiveViewWidget::MENU_SCALE_FULL, true, current == Scase_Full);
    // An item is checked when the window's current scale type equals 3 + i, the same mapping
    // slot_OnMenuTriggered reverses.
    for (int i = 0; i < 8; ++i)
        AddItem(scale, QLatin1String(kRatios[i]), CLiveViewWidget::MENU_SCALE_4_3 + i, true, int(current) == 3 + i);
}
} // namespace

QMenu *CLiveViewWidget::BuildWindowMenu(int n)
{
    // No menu for a window outside the page or for one that mousMsg reports set, which is what
    // MENU_REMOTE turns on.
    if (n < 0 || n >= CLiveViewRules::PAGE_WINDOWS || m_pVideoWnd->mousMsg(n))
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("windowMenu"));
    // The caption item has no data, so toInt fails on it and slot_OnMenuTriggered ignores it.
    menu->addAction(Tr("LiveView.Window") + QStringLiteral(":%1").arg(n + 1));
    const bool full = m_pVideoWnd->isFull();
    CPlayWndInfo *wnd = Record(n);
    // Only a window with play state 1 gets the channel items; any other window gets only scale,
    // close all and full screen.
    if (wnd && wnd->m_nPlayState == 1) {
        CDeviceRef device(wnd->m_nDeviceId);
        // A window whose device is gone offers nothing, though its record still says video.
        if (!device) {
            delete menu;
            return nullptr;
        }
        CDataCenter *center = CDataCenter::GetInstance();
        const std::string key = CDataCenter::ChannelKey(wnd->m_nDeviceId, wnd->m_nChannel);
        if (device->DevFac != 12)
            AddItem(menu, Tr("LiveView.Ptz simulate"), MENU_PTZ, true, wnd->m_nMouseMode == 1);
        if (device->DevFac != 4 && device->DevFac != 9)
            AddItem(menu, Tr("LiveView.Region enlarge"), MENU_ZOOM, true, wnd->m_nMouseMode == 2);
        AddItem(menu, Tr(center->IsChannelRecording(key) ? "LiveView.Stop Record" : "LiveView.Start Record"),
                MENU_RECORD);
        if (wnd->m_nChannel >= device->TotalChannel)
            AddItem(menu, Tr("LiveView.Open Remote Control"), MENU_REMOTE);
        // Not offered to a user who may not replay; one running can always be closed.
        if (center->IsInstantReplayOn(key))
            AddItem(menu, Tr("LiveView.Close Instant playback"), MENU_REPLAY);
        else if (CLiveViewRules::MayReplay(wnd->m_nDeviceId, wnd->m_nChannel))
            AddItem(menu, Tr("LiveView.Instant playback"), MENU_REPLAY);
        AddItem(menu, Tr("LiveView.Imag Adjust"), MENU_IMAGE);
        menu->addSeparator();
        QMenu *stream = menu->addMenu(Tr("LiveView.Stream Type"));
        // Stream types up to 1 count as main and higher ones as sub, the same split that decides
        // whether a switch is posted.
        AddItem(stream, Tr("LiveView.Main Stream"), MENU_MAIN_STREAM, true, wnd->m_nStreamType <= 1);
        AddItem(stream, Tr("LiveView.Extern Stream"), MENU_SUB_STREAM, true, wnd->m_nStreamType > 1);
        AddScaleMenu(menu, m_pVideoWnd->getScaseType(n));
        menu->addSeparator();
        AddItem(menu, Tr("LiveView.Close Video"), MENU_CLOSE);
        AddItem(menu, Tr("LiveView.Close All Video"), MENU_CLOSE_ALL);
    } else {
        AddScaleMenu(menu, m_pVideoWnd->getScaseType(n));
        menu->addSeparator();
        AddItem(menu, Tr("LiveView.Close All Video"), MENU_CLOSE_ALL);
    }
    if (full)
        AddItem(menu, Tr("LiveView.Quit Full Screen"), MENU_QUIT_FULL);
    else
        AddItem(menu, Tr("LiveView.Full Screen"), MENU_FULL);
    // The menu's triggered signal delivers the chosen action to one slot, which picks the
    // operation by the action's data.
    connect(menu, &QMenu::triggered, this, &CLiveViewWidget::slot_OnMenuTriggered);
    return menu;
}

void CLiveViewWidget::slot_OnRBtnWnd(int nWndNo)
{
    QMenu *menu = BuildWindowMenu(nWndNo);
    if (!menu)
        return;
    // exec blocks until the menu closes, and the chosen item is handled inside it, so deleting
    // afterwards does not cut the action short.
    menu->exec(QCursor::pos());
    delete menu;
}

void CLiveViewWidget::slot_OnMenuTriggered(QAction *action)
{
    bool ok = false;
    const int data = action ? action->data().toInt(&ok) : 0;
    if (!ok)
        return;
    // Every item acts on the active window, not on the window passed to BuildWindowMenu.
    const int w = ActiveIndex();
    if (w < 0 || w >= CLiveViewRules::PAGE_WINDOWS)
        return;
    CPlayWndInfo *wnd = Record(w);
    const bool video = wnd && wnd->m_nPlayState == 1;
    // Ratio items map back by offset: data 19 gives scale type 3 + 19 - 15 = 7.
    if (data >= MENU_SCALE_4_3 && data <= MENU_SCALE_4_3 + 7) {
        m_pVideoWnd->setScaseType(static_cast<WndScase>(3 + data - MENU_SCALE_4_3), w);
        return;
    }
    switch (data) {
    // Close all, full screen and scale work on an empty window too; everything after the next
    // check needs a window showing video.
    case MENU_CLOSE_ALL: slot_closeAllWnd(); return;
    case MENU_FULL: m_pVideoWnd->ChangeFull(true); return;
    case MENU_QUIT_FULL: m_pVideoWnd->ChangeFull(false); return;
    case MENU_SCALE_ORIGINAL: m_pVideoWnd->setScaseType(Scase_Original, w); return;
    case MENU_SCALE_FULL: m_pVideoWnd->setScaseType(Scase_Full, w); return;
    default: break;
    }
    if (!video)
        return;
    switch (data) {
    case MENU_PTZ:
        slot_MousePtz();
        // The mouse-PTZ toggle and the PTZ panel's mouse button are flipped together, so they stay
        // in step.
        TogglePtzMouseButton();
        break;
    case MENU_ZOOM:
        // Keeps the window's zoom button in step with the menu choice before the mode changes.
        m_pVideoWnd->setBtnCheck(w, Btn_Zoom);
        // Enters region-zoom mode (2) from any other mode; when zoom is already on, the zoom is
        // cleared first and the mode drops to 0.
        if (wnd->m_nMouseMode != 2) {
            SetMode(w, 2);
        } else {
            ZoomOff(w);
            SetMode(w, 0);
        }
        break;
    case MENU_CLOSE: CloseVideoWindow(wnd); break;
    case MENU_RECORD:
        m_pVideoWnd->setBtnCheck(w, Btn_Record);
        ToggleRecord(wnd);
        break;
    case MENU_REMOTE: m_pVideoWnd->setMousMsg(w, true); break;
    case MENU_IMAGE: ShowImageAdjust(w); break;
    case MENU_MAIN_STREAM:
        // Posts only when the window is on the other stream; choosing the stream already in use
        // sends nothing.
        if (wnd->m_nStreamType > 1)
            PostStreamSwitch(wnd);
        break;
    case MENU_SUB_STREAM:
        if (wnd->m_nStreamType <= 1)
            PostStreamSwitch(wnd);
        break;
    // Replay goes through the same handler as the window's replay button, so both paths behave
    // alike.
    case MENU_REPLAY: slot_OnWndBtnClick(w, Btn_Replay); break;
    default: break;
    }
}

// Posts a switch request only; the window's stream type is not changed here.
void CLiveViewWidget::PostStreamSwitch(const CPlayWndInfo *wnd)
{
    Inner_Msg_t msg;
    msg.msgId = MSG_REALPLAY_SWITCH_STREAM;
    msg.kind = MSG_KIND_REQUEST;
    LiveSwitchStream::channel(msg) = wnd->m_nChannel;
    // The reply finds the window by page and index, as for the switches the play handle asks itself.
    LiveSwitchStream::windowId(msg) = CLiveViewRules::WindowId(wnd->m_nPage, wnd->m_nIndex);
    LiveSwitchStream::device(msg) = wnd->m_nDeviceId;
    PostMsg(&msg);
}

void CLiveViewWidget::ShowImageAdjust(int w)
{
    // Sets this page as the current live page in the shared context before loading window w's
    // colours, then blocks in a modal run until the dialog closes.
    CAppContext::GetInstance()->m_nCurrentLivePage = m_nPageIndex;
    m_pImageAdjust->LoadWindowColor(w);
    m_pImageAdjust->setModal(true);
    m_pImageAdjust->exec();
}
