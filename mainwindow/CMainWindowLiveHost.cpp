#include "mainwindow/CMainWindowLiveHost.h"

#include "mainwindow/FatherTabWidget.h"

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
