/*
 * Turns the dispatcher's answers into signals of the main window, and its tips, window messages
 * and log rows into direct calls on the window. Volume and colour answers are first checked
 * against the play-window state in CAppContext. That check is queued onto the window's thread, and
 * the signal goes out only if the channel is in the matching active window. Log rows go to the
 * event log writer once SetEventLog has supplied one, and are dropped until then.
 */
#include "mainwindow/CMainWindowLogicSink.h"

#include "app/CAppContext.h"
#include "app/CPlayWndRegistry.h"
#include "mainwindow/FatherTabWidget.h"
#include "video/CEventLogWriter.h"

namespace {
// A level belongs to the active window of the page showing the channel, when its sound is on.
bool IsActiveSoundingWindow(int device, int channel)
{
    // True only when the channel has an open preview with sound on, its page index lies in
    // 0..PREVIEW_PAGES-1, and that page's active window index equals the preview's own index.
    CAppContext *context = CAppContext::GetInstance();
    const CPlayWndInfo *wnd = context->FindOpenPreviewWnd(device, channel);
    if (!wnd || !wnd->m_bSound || wnd->m_nPage < 0 || wnd->m_nPage >= CPlayWndRegistry::PREVIEW_PAGES)
        return false;
    return context->m_nActiveWnd[wnd->m_nPage] == wnd->m_nIndex;
}

// Colours belong to the active window of the live page shown.
bool IsCurrentActiveWindow(int device, int channel)
{
    CAppContext *context = CAppContext::GetInstance();
    const int page = context->m_nCurrentLivePage;
    // Both the shown page and its active window are range-checked before GetPreviewWnd, so an
    // unset index such as -1 gives false instead of a lookup.
    if (page < 0 || page >= CPlayWndRegistry::PREVIEW_PAGES)
        return false;
    const int active = context->m_nActiveWnd[page];
    if (active < 0 || active >= CPlayWndRegistry::PREVIEW_WINDOWS)
        return false;
    // True when the active window of the shown page takes its picture from this device and
    // channel.
    return context->GetPreviewWnd(page, active)->IsSource(device, channel);
}
} // namespace

void CMainWindowLogicSink::PtzAnswer(const Inner_Msg_t &request, Inner_Msg_t &reply)
{
    emit m_window->sig_ptzOnLogicMsgAck(request, reply);
}

void CMainWindowLogicSink::NetConfigAnswer(int result, const LOGININFO &login, const VG_NET_CONFIGURE &config)
{
    emit m_window->sig_ChangeDevInfoResult(result, login, config);
}

void CMainWindowLogicSink::NetConfigOverNetAnswer(int result, const LOGININFO &login,
                                                  const VG_CONFIG_NET_COMMON &config)
{
    emit m_window->sig_ChangeOverNetDevInfoResult(result, login, config);
}

void CMainWindowLogicSink::UpgradeAnswer(int result)
{
    emit m_window->sig_UpgradeResult(result);
}

void CMainWindowLogicSink::SearchAnswer(int result, int count, int adapter)
{
    emit m_window->sig_searchResult(result, count, adapter);
}

void CMainWindowLogicSink::CloudAnswer(int id, int result)
{
    emit m_window->sig_VennResult(id, result);
}

void CMainWindowLogicSink::CloudDeviceState(int state)
{
    emit m_window->sig_DevStutasResult(state);
}

void CMainWindowLogicSink::OlvarLoginAnswer(int loggedIn, int result)
{
    emit m_window->sig_OlvarLoginResult(loggedIn, result);
}

void CMainWindowLogicSink::DeviceUpdated(long devId)
{
    emit m_window->sig_UpdateDevice(devId);
}

void CMainWindowLogicSink::Volume(int device, int channel, int level)
{
    // The windows' sound flags and the active window are written on the GUI thread: read there.
    QMetaObject::invokeMethod(
        m_window,
        [window = m_window, device, channel, level] {
            // The check runs when the queued call runs, not when it was posted, so a level for a
            // window that is no longer active and sounding is dropped.
            if (IsActiveSoundingWindow(device, channel))
                emit window->sig_setVoice(level);
        },
        Qt::QueuedConnection);
}

void CMainWindowLogicSink::Colour(int device, int channel, int brightness, int contrast, int saturation, int hue)
{
    // Uses the same queued check as Volume, but against the active window of the live page
    // currently shown, with no sound condition.
    QMetaObject::invokeMethod(
        m_window,
        [window = m_window, device, channel, brightness, contrast, saturation, hue] {
            if (IsCurrentActiveWindow(device, channel))
                emit window->sig_setColor(brightness, contrast, saturation, hue);
        },
        Qt::QueuedConnection);
}

void CMainWindowLogicSink::ReplayChange(int value, bool on)
{
    emit m_window->sig_ReplayChange(value, on);
}

void CMainWindowLogicSink::ReplayPosition(int value, int pos, long time)
{
    emit m_window->sig_ReplayPos(value, pos, time);
}

void CMainWindowLogicSink::Tip(const QString &text, bool show, int type)
{
    // Unlike Volume and Colour, this is called straight from the pump thread with nothing queued.
    m_window->showTipMessage(text, show, type);
}

void CMainWindowLogicSink::WindowMessage(int wnd, int type, const QString &text)
{
    m_window->SetWndMessage(wnd, type, text);
}

void CMainWindowLogicSink::OperationLog(const Inner_Msg_t &msg)
{
    m_window->InsertOperateInfo(msg);
}

void CMainWindowLogicSink::AlarmLog(const Inner_Msg_t &msg)
{
    m_window->InsertAlarmInfo(msg);
}

void CMainWindowLogicSink::LogRecords(const std::vector<Inner_Msg_t> &msgs)
{
    // Rows that arrive before SetEventLog are dropped.
    if (m_eventLog)
        m_eventLog->WriteAll(msgs);
}
