#pragma once

#include "model/GroupOrgRecord.h"
#include "msg/InnerMsg.h"

#include <QString>

class QObject;

// What a live-view page needs of the main window: the window whose broadcasts it follows, its
// message entry, the reload of the view trees and the e-map. The main window sets one before it
// makes pages.
class CLivePageHost
{
public:
    virtual ~CLivePageHost() = default;

    virtual QObject *MainWindow() = 0;
    virtual int PostLogicMsg(Inner_Msg_t *msg) = 0;
    virtual void updateView() = 0;

    // The group operations of the main window: 0 when done (the main window then tells every tree);
    // AddGroupOrg answers STORE_FULL when every id has been given out.
    virtual int AddGroupOrg(GroupOrgRecord *) { return -1; }
    virtual int EditGroupOrg(const GroupOrgRecord &) { return -1; }
    virtual int DelGroupOrg(const GroupOrgRecord &) { return -1; }
    // Tell every tree that a device or group moved (the model has it already).
    virtual void DropDevice(long, long) {}
    virtual void DropGroup(long, long) {}
    // The device list page shows the model again.
    virtual void RefreshDeviceTables() {}
    // Window broadcasts: text and title of window index (page 0 reads them), and the reconnect
    // timers of all live pages.
    virtual void SetWndMessage(int, int, const QString &) {}
    virtual void SetWndTitle(int, int, const QString &) {}
    virtual void startReconnectTimer() {}
    // The e-map dialog, for the page's map button.
    virtual void ShowEmap() {}
};
