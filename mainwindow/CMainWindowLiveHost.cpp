/*
 * Passes each live-view call to the main window member of the same name, except the calls that
 * address the alarm video or e-map dialog. Those dialogs are reached through the pointers
 * SetDialogs stores. While a pointer is null, its Has query answers false and the calls that use
 * it do nothing. Showing either dialog goes through the window, not through the stored pointer.
 */
#include "mainwindow/CMainWindowLiveHost.h"

#include "mainwindow/FatherTabWidget.h"
#include "pages/emap/CEMapDlg.h"
#include "pages/liveview/CAlarmVideoDlg.h"
#include "video/CRealPlayHandle.h"

void CMainWindowLiveHost::SetDialogs(CAlarmVideoDlg *alarmVideo, CEMapDlg *map)
{
    m_pAlarmVideoDlg = alarmVideo;
    m_pEMapDlg = map;
}

void CMainWindowLiveHost::SetWndTitle(int wnd, int type, const QString &title)
{
    m_window->SetWndTitle(wnd, type, title);
}

void CMainWindowLiveHost::SetWndMessage(int wnd, int type, const QString &text)
{
    m_window->SetWndMessage(wnd, type, text);
}

void CMainWindowLiveHost::showTipMessage(const QString &text, bool show, int type)
{
    m_window->showTipMessage(text, show, type);
}

void CMainWindowLiveHost::InsertOperateInfo(const Inner_Msg_t &record)
{
    m_window->InsertOperateInfo(record);
}

void CMainWindowLiveHost::ResetWnd(int wnd, int type)
{
    m_window->ResetWnd(wnd, type);
}

void CMainWindowLiveHost::EnableRefresWnd(int wnd, bool enable, int type)
{
    m_window->EnableRefresWnd(wnd, enable, type);
}

bool CMainWindowLiveHost::HasAlarmVideoDlg()
{
    // Answers only whether the window has handed the dialog over; whether it is visible is not
    // checked.
    return m_pAlarmVideoDlg != nullptr;
}

void CMainWindowLiveHost::showAlarmVideoDlg()
{
    // Pump thread: the dialog is shown in the GUI thread.
    m_window->showAlarmVideoDlg();
}

void CMainWindowLiveHost::ShowAlarmLinkVideo(const AlarmPopupRecord &record)
{
    // The pointer is copied once, so the null check and the call use the same value.
    if (CAlarmVideoDlg *dialog = m_pAlarmVideoDlg)
        dialog->ShowAlarmLinkVideo(record.key, record.deviceId, record.channel, record.alarmType, record.linkage.get());
}

void CMainWindowLiveHost::SetFunctionParam(int wnd, int value)
{
    m_window->SetFunctionParam(wnd, value);
}

void CMainWindowLiveHost::setActiceWnd(int wnd)
{
    m_window->setActiceWnd(wnd);
}

void CMainWindowLiveHost::ChangeShowWnd(int count)
{
    m_window->ChangeShowWnd(count);
}

void CMainWindowLiveHost::startReconnectTimer()
{
    m_window->startReconnectTimer();
}

void CMainWindowLiveHost::SetChannelImage(int devId, int channel, int state, bool isIpc, bool alarm)
{
    m_window->SetChannelImage(devId, channel, state, isIpc, alarm);
}

void CMainWindowLiveHost::SetDevImage(int devId, int state, bool isIpc)
{
    m_window->SetDevImage(devId, state, isIpc);
}

// The second argument is dropped, because the window's LoginDevice takes only the device id.
void CMainWindowLiveHost::LoginDevice(int devId, int)
{
    m_window->LoginDevice(devId);
}

void CMainWindowLiveHost::LogoutDevice(int devId, int groupId, bool flag)
{
    m_window->LogoutDevice(devId, groupId, flag);
}

void CMainWindowLiveHost::CreateDevChannelItem(void *treeItem, int devId, int channels, int alarms, bool isIpc)
{
    // The tree item arrives untyped and is cast to QTreeWidgetItem, so callers must pass one.
    m_window->CreateDevChannelItem(static_cast<QTreeWidgetItem *>(treeItem), devId, channels, alarms, isIpc);
}

void CMainWindowLiveHost::OnLogicMsgNotify(const Inner_Msg_t &msg)
{
    // The signal hands a reference on; the receivers get a copy of their own.
    Inner_Msg_t copy = msg;
    m_window->OnLogicMsgNotify(copy);
}

bool CMainWindowLiveHost::HasEmapDlg()
{
    return m_pEMapDlg != nullptr;
}

void CMainWindowLiveHost::ShowEmap()
{
    // Queued into the GUI thread.
    m_window->ShowEmap();
}

void CMainWindowLiveHost::SendEmapAlarm(int devId, int channel, int type, int status)
{
    if (CEMapDlg *dialog = m_pEMapDlg)
        dialog->SendEmapAlarm(static_cast<unsigned long>(static_cast<unsigned int>(devId)), channel, type, status);
}

void CMainWindowLiveHost::SendAllAlarmMiss(int devId)
{
    if (CEMapDlg *dialog = m_pEMapDlg)
        dialog->SendAllAlarmMiss(static_cast<unsigned long>(static_cast<unsigned int>(devId)), 0);
}
