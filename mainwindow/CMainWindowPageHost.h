#pragma once

#include "pages/liveview/CLivePageHost.h"

class CDeviceChanges;
class FatherTabWidget;

// The live pages' way into the main window: its signals, its message entry, the view reload and the
// changes of groups, which ask for the Devices right.
class CMainWindowPageHost : public CLivePageHost
{
public:
    CMainWindowPageHost(FatherTabWidget *window, CDeviceChanges *changes) : m_window(window), m_changes(changes) {}
    // Pages that outlive the window post nothing more.
    ~CMainWindowPageHost() override;

    QObject *MainWindow() override;
    int PostLogicMsg(Inner_Msg_t *msg) override;
    void updateView() override;
    bool MayChangeDevices() override;
    int AddGroupOrg(GroupOrgRecord *group) override;
    int EditGroupOrg(const GroupOrgRecord &group) override;
    int DelGroupOrg(int groupId) override;
    int MoveDevice(int deviceId, int groupId) override;
    int MoveGroup(int groupId, int parentId) override;
    void SetWndMessage(int wnd, int type, const QString &text) override;
    void SetWndTitle(int wnd, int type, const QString &title) override;
    void startReconnectTimer() override;
    void ShowEmap() override;

private:
    FatherTabWidget *m_window;
    CDeviceChanges *m_changes;
};
