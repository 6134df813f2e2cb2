/*
 * Forwards the live pages' calls to the main window, and their group changes to the device
 * changes. Adding, renaming and deleting a group carry the operator's standing, while moving a
 * device or group passes no standing. The destructor clears the live view's page host only if it
 * is still this one.
 */
#include "mainwindow/CMainWindowPageHost.h"

#include "mainwindow/CDeviceChanges.h"
#include "mainwindow/FatherTabWidget.h"
#include "pages/liveview/CLiveViewWidget.h"

CMainWindowPageHost::~CMainWindowPageHost()
{
    // A host set later for another window is left in place.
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

bool CMainWindowPageHost::MayChangeDevices()
{
    return CDeviceChanges::Allowed();
}

int CMainWindowPageHost::AddGroupOrg(GroupOrgRecord *group)
{
    return m_changes->AddGroup(group, CDeviceChanges::OPERATOR);
}

int CMainWindowPageHost::EditGroupOrg(const GroupOrgRecord &group)
{
    return m_changes->RenameGroup(group, CDeviceChanges::OPERATOR);
}

int CMainWindowPageHost::DelGroupOrg(int groupId)
{
    return m_changes->DeleteGroup(groupId, CDeviceChanges::OPERATOR);
}

int CMainWindowPageHost::MoveDevice(int deviceId, int groupId)
{
    return m_changes->MoveDevice(deviceId, groupId);
}

int CMainWindowPageHost::MoveGroup(int groupId, int parentId)
{
    return m_changes->MoveGroup(groupId, parentId);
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
    // Goes to the window's slot_ShowEmap, not to the ShowEmap that the live-view host calls.
    m_window->slot_ShowEmap();
}
