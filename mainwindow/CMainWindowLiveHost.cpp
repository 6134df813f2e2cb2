#include "mainwindow/CMainWindowLiveHost.h"

#include "mainwindow/FatherTabWidget.h"
#include "pages/liveview/CAlarmVideoDlg.h"
#include "video/CRealPlayHandle.h"

int CMainWindowLiveHost::PostLogicMsg(Inner_Msg_t *msg)
{
    return m_window->PostLogicMsg(msg);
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
    if (type == CRealPlayHandle::TYPE_ALARM)
        emit m_window->sig_resetAlarmWnd(wnd);
}

void CMainWindowLiveHost::EnableRefresWnd(int wnd, bool enable, int type)
{
    // Pictures are drawn by the window itself here, so the alarm grid too stops painting over them.
    if (type == CRealPlayHandle::TYPE_ALARM)
        emit m_window->sig_AlarmEnableRefresWnd(wnd, enable);
}

bool CMainWindowLiveHost::HasAlarmVideoDlg()
{
    return m_window->AlarmVideoDlg() != nullptr;
}

void CMainWindowLiveHost::showAlarmVideoDlg()
{
    // Pump thread: the dialog is shown in the GUI thread.
    emit m_window->sig_ShowAlarmvideoWnd();
}

void CMainWindowLiveHost::ShowAlarmLinkVideo(const AlarmPopupRecord &record)
{
    if (CAlarmVideoDlg *dialog = m_window->AlarmVideoDlg())
        dialog->ShowAlarmLinkVideo(record.key, record.deviceId, record.channel, record.alarmType, record.linkage.get());
}
