/*
 * Reopens live windows whose record carries the reopen flag once their device is logged in, and
 * shows a connecting message in a window after every ten seconds it waits. Start runs a one-second
 * timer whose Tick walks this page's window records; DeviceLoggedIn does the same walk at once for
 * one device. Both go through Reopen, which claims the channel's idle stream state before posting
 * the open message, so later callers for that channel skip it. The wait counts are file-wide and
 * indexed by window only, so timers of different pages add to the same counter for the same index.
 */
#include "pages/liveview/CLiveReconnectTimer.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/CPlayWndInfo.h"
#include "engine/CDeviceRef.h"
#include "model/CDataCenter.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "pages/liveview/CLivePageHost.h"
#include "pages/liveview/CLiveViewRules.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "video/CRealPlayHandle.h"

#include <cstdint>

namespace {
// With one tick per second, a waiting window counts 1 to 10, shows the message at 10 seconds,
// resets to 0, and shows it again at 20.
enum { LOGGED_IN = 2, MESSAGE_AFTER_TICKS = 10 };
// Seconds each window's device has not been logged in; shared by the pages, as the windows are.
int g_waitTicks[CLiveViewRules::PAGE_WINDOWS] = {};
} // namespace

CLiveReconnectTimer::CLiveReconnectTimer(int page, std::function<void(int, const QString &)> showMessage,
                                         QObject *parent)
    : QObject(parent), m_page(page), m_showMessage(std::move(showMessage))
{
    // Each tick counts as one second in g_waitTicks.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CLiveReconnectTimer::Tick);
}

void CLiveReconnectTimer::Start()
{
    // Starting a running timer does nothing, so repeated broadcasts do not push back the next
    // tick.
    if (!m_timer.isActive())
        m_timer.start();
}

void CLiveReconnectTimer::Tick()
{
    CDataCenter *center = CDataCenter::GetInstance();
    // Without a data center no login state can be read; the timer stops and waits for the next
    // Start.
    if (!center) {
        m_timer.stop();
        return;
    }
    CAppContext *context = CAppContext::GetInstance();
    bool waiting = false;
    for (int i = 0; i < CLiveViewRules::PAGE_WINDOWS; ++i) {
        CPlayWndInfo *wnd = context->GetPreviewWnd(m_page, i);
        if (!wnd || !wnd->m_bReopen)
            continue;
        waiting = true;
        // A logged-in device goes to Reopen, which also resets this window's count; otherwise the
        // count grows.
        if (center->GetDeviceLoginState(wnd->m_nDeviceId) == LOGGED_IN) {
            Reopen(i, wnd);
        } else if (++g_waitTicks[i] >= MESSAGE_AFTER_TICKS) {
            g_waitTicks[i] = 0;
            if (m_showMessage)
                m_showMessage(
                    i, CInitLanguage::GetInstance()->translate(QStringLiteral("LiveView.Connecting device now")));
        }
    }
    // Stops only when no record of the page has the reopen flag; a later Start is needed to run
    // again.
    if (!waiting)
        m_timer.stop();
}

void CLiveReconnectTimer::DeviceLoggedIn(int devId)
{
    CDataCenter *center = CDataCenter::GetInstance();
    // The timer runs while windows wait; the count of seconds waited is the tick's own.
    if (!m_timer.isActive() || !center || center->GetDeviceLoginState(devId) != LOGGED_IN)
        return;
    CAppContext *context = CAppContext::GetInstance();
    for (int i = 0; i < CLiveViewRules::PAGE_WINDOWS; ++i) {
        CPlayWndInfo *wnd = context->GetPreviewWnd(m_page, i);
        // Every waiting window of that device opens, not just the first.
        if (wnd && wnd->m_bReopen && wnd->m_nDeviceId == devId)
            Reopen(i, wnd);
    }
}

void CLiveReconnectTimer::Reopen(int index, CPlayWndInfo *wnd)
{
    CDataCenter *center = CDataCenter::GetInstance();
    CDeviceRef device(wnd->m_nDeviceId);
    if (device) {
        // The tool buttons read this flag later, as the second argument of SetToolBtnEnable.
        wnd->m_bBelowChannelCount = wnd->m_nChannel < device->LoginInfo12;
        const std::string key = CDataCenter::ChannelKey(wnd->m_nDeviceId, wnd->m_nChannel);
        ChannelStreamState state;
        center->GetChannelStreamState(key, &state);
        // Only a closed, idle channel is opened. Clearing openIdle before posting makes a second
        // Reopen of the same channel skip the post, whether it comes from another window, another
        // page or the next tick.
        if (state.isOpen == 0 && state.openIdle == 1) {
            state.openIdle = 0;
            center->SetChannelStreamState(key, state);
            Inner_Msg_t open;
            open.msgId = MSG_REALPLAY_OPEN;
            open.kind = MSG_KIND_NOTIFY;
            LiveOpen::channel(open) = wnd->m_nChannel;
            LiveOpen::streamType(open) = wnd->m_nStreamType;
            LiveOpen::windowKind(open) = wnd->m_nWndKind;
            // The window pointer travels in the message as an integer.
            LiveOpen::window(open) = reinterpret_cast<intptr_t>(wnd->m_pWnd);
            LiveOpen::windowHandle(open) = wnd->m_hWnd;
            LiveOpen::device(open) = wnd->m_nDeviceId;
            // For example, page 1, window 5 gives id 1005.
            LiveOpen::windowId(open) = CLiveViewRules::WindowId(m_page, index);
            LiveOpen::openParam(open) = wnd->m_nOpenParam;
            if (CLivePageHost *host = CLiveViewWidget::PageHost())
                host->PostLogicMsg(&open);
            // A window that was recording resumes recording on the reopened stream.
            if (wnd->m_bRecording)
                CRealPlayHandle::GetInstance()->StartRecord(wnd);
        }
    }
    // The count is reset even when the device is gone or the channel is already open or opening.
    g_waitTicks[index] = 0;
}
