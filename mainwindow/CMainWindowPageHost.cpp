#include "mainwindow/CMainWindowPageHost.h"

#include "mainwindow/CGuiCenter.h"
#include "mainwindow/FatherTabWidget.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/liveview/CLiveViewWidget.h"

CMainWindowPageHost::~CMainWindowPageHost()
{
    if (CLiveViewWidget::PageHost() == this)
        CLiveViewWidget::SetPageHost(nullptr);
}

QObject *CMainWindowPageHost::MainWindow()
{
    return m_window;
}

int CMainWindowPageHost::PostLogicMsg(Inner_Msg_t *msg)
{
    return m_window->PostLogicMsg(msg);
}

void CMainWindowPageHost::updateView()
{
    m_window->updateView();
}

int CMainWindowPageHost::AddGroupOrg(GroupOrgRecord *group)
{
    return m_window->AddGroupOrg(group);
}

int CMainWindowPageHost::EditGroupOrg(const GroupOrgRecord &group)
{
    return m_window->EditGroupOrg(group);
}

int CMainWindowPageHost::DelGroupOrg(const GroupOrgRecord &group)
{
    return m_window->DelGroupOrg(group);
}

void CMainWindowPageHost::DropDevice(long devId, long groupId)
{
    m_window->DropDevice(devId, groupId);
}

void CMainWindowPageHost::DropGroup(long childId, long fatherId)
{
    m_window->DropGroup(childId, fatherId);
}

void CMainWindowPageHost::RefreshDeviceTables()
{
    // Made here when it does not exist yet, so that it shows the change whenever it is opened.
    if (auto *devices = qobject_cast<CDevicesWidget *>(CGuiCenter::GetInstance()->GetDevicesWidget()))
        devices->updateLocalTableWidgetinfo();
}

void CMainWindowPageHost::SetWndMessage(int wnd, int type, const QString &text)
{
    m_window->SetWndMessage(wnd, type, text);
}

void CMainWindowPageHost::SetWndTitle(int wnd, int type, const QString &title)
{
    m_window->SetWndTitle(wnd, type, title);
}

void CMainWindowPageHost::startReconnectTimer()
{
    m_window->startReconnectTimer();
}

void CMainWindowPageHost::ShowEmap()
{
    m_window->slot_ShowEmap();
}
