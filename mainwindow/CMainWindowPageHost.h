#pragma once

#include "pages/liveview/CLivePageHost.h"

class FatherTabWidget;

// The live pages' way into the main window: its signals, its message entry and the view reload.
class CMainWindowPageHost : public CLivePageHost
{
public:
    explicit CMainWindowPageHost(FatherTabWidget *window) : m_window(window) {}
    // Pages that outlive the window post nothing more.
    ~CMainWindowPageHost() override;

    QObject *MainWindow() override;
    int PostLogicMsg(Inner_Msg_t *msg) override;
    void updateView() override;
    int AddGroupOrg(GroupOrgRecord *group) override;
    int EditGroupOrg(const GroupOrgRecord &group) override;
    int DelGroupOrg(const GroupOrgRecord &group) override;
    void DropDevice(long devId, long groupId) override;
    void DropGroup(long childId, long fatherId) override;
    void RefreshDeviceTables() override;
    void SetWndMessage(int wnd, int type, const QString &text) override;
    void SetWndTitle(int wnd, int type, const QString &title) override;
    void startReconnectTimer() override;
    void ShowEmap() override;

private:
    FatherTabWidget *m_window;
};
