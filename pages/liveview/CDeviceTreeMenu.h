#pragma once

#include <QList>
#include <QString>

#include "pages/liveview/CDeviceFacts.h"

// Which entries the context menu of a device-tree item offers, by the item's kind, the device's
// family and login state and the user's rights. Entries are action ids; Text gives their labels.
class CDeviceTreeMenu
{
public:
    enum Action {
        RemoteConfig = 300,
        SyncTime = 301,
        Talk = 302,
        RefreshNames = 303,
        MainStream = 305,
        SubStream = 306,
        OpenAll = 307,
        OpenAllMain = 308,
        OpenAllSub = 309,
        CloseAll = 310,
        DeleteGroup = 319,
        AddGroup = 320,
        EditGroup = 321,
        Login = 328,
        Logout = 329,
    };

    struct Input
    {
        int nodeType = 0;
        int groupId = 0;         // group items
        bool cloudGroup = false; // group items: the group of a cloud account
        bool deviceKnown = false;
        CDeviceFacts device;
        int loginState = 0; // the data center's: 0 out, 2 in, 3 connection lost
        int menuRights = 0;
        // The user may change devices and groups (the Devices right): group commands are offered.
        bool mayChangeDevices = false;
        int talkingDevice = 0;
    };

    static QList<int> Entries(const Input &input);
    // The menu on empty tree space.
    static QList<int> EmptySpaceEntries(bool mayChangeDevices);
    // The translated label of an entry; the talk entry reads "stop" on the device that talks.
    static QString Text(int action, bool talking);
    // Whether a group is the group of a cloud account. No cloud group exists while the lookup
    // answers 0, so the root group never counts as one.
    static bool IsCloudGroup(int groupId);

private:
    static QList<int> LoggedInEntries(const Input &input);
};
