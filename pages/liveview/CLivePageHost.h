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

    // Whether the current user may change devices and groups: the tree offers its group commands
    // and takes drops inside itself only then.
    virtual bool MayChangeDevices() { return false; }
    // The group operations of the main window: 0 when done (the main window then tells every tree
    // and the device list); STORE_NO_RIGHT when the user may not (told on screen and logged);
    // AddGroupOrg answers STORE_FULL when every id has been given out.
    virtual int AddGroupOrg(GroupOrgRecord *) { return -1; }
    virtual int EditGroupOrg(const GroupOrgRecord &) { return -1; }
    virtual int DelGroupOrg(int) { return -1; }
    // A device or group dropped on another group: the model changes, then every tree follows.
    virtual int MoveDevice(int, int) { return -1; }
    virtual int MoveGroup(int, int) { return -1; }
    // Window broadcasts: text and title of window index (page 0 reads them), and the reconnect
    // timers of all live pages.
    virtual void SetWndMessage(int, int, const QString &) {}
    virtual void SetWndTitle(int, int, const QString &) {}
    virtual void startReconnectTimer() {}
    // The e-map dialog, for the page's map button.
    virtual void ShowEmap() {}
};
