#pragma once

#include "mainwindow/CDeviceRemoval.h"
#include "model/DEVICE_INFO.h"
#include "model/GroupOrgRecord.h"
#include "model/StoreResult.h"
#include "model/XMLDeviceInfo.h"

#include <QList>
#include <QString>
#include <vector>

class FatherTabWidget;

// Every change of the devices and their groups, and the one place where a change the operator asks
// for needs the Devices right. A change by the operator (from any page, tree or dialog) is refused
// without it: nothing changes, the refusal is said on screen and written to the operation log. A
// change a cloud account makes of its own accord asks for no right. The data center changes first;
// the main window's signals then tell every page and tree. GUI thread.
class CDeviceChanges
{
public:
    enum By { OPERATOR, ACCOUNT };
    // Answered, besides the data center's own results, when the right is missing.
    enum { REFUSED = STORE_NO_RIGHT };

    CDeviceChanges(FatherTabWidget *window, CDeviceRemoval *removal) : m_window(window), m_removal(removal) {}

    // Whether the current user may change devices and groups: the commands are offered only then.
    static bool Allowed();
    // The question each command asks first; a refusal of `what` is said and written.
    bool Permit(By by, const QString &what) const;

    // 0 on success, -1 when the data center refuses, STORE_FULL when every id has been given out,
    // STORE_TOO_LARGE when the device list's file would grow past what the start reads back.
    int AddDevice(DEVICE_INFO info, By by);
    // Many in one pass (CDataCenter::AddDevices, its answers in `results`, REFUSED for each without
    // the right), their growth of the device list's file taken from `room` when given; each one
    // added is announced and put on the automatic login as AddDevice does. Memory that runs out
    // (std::bad_alloc), announcing included, takes the pass's additions back before it goes on up.
    void AddDevices(std::vector<DEVICE_INFO> *devices, std::vector<int> *results, XMLDeviceInfo::Reservation *room,
                    By by);
    // An account's changes are written with the store's next cycle, the operator's at once.
    int UpdateDevice(DEVICE_INFO info, By by);
    // By id, read after any question; how many went (REFUSED without the right).
    int DeleteDevices(const QList<int> &deviceIds, By by);
    // A group's devices go the way of any removal of a device, then the group and its sub-groups.
    int DeleteGroup(int groupId, By by);
    // 0 on success; the group's new id is written into `group`. The group commands answer
    // STORE_TOO_LARGE, nothing changed, when the device list's file has no room for the change:
    // the operator is told in a box.
    int AddGroup(GroupOrgRecord *group, By by);
    int RenameGroup(const GroupOrgRecord &group, By by);
    // A device or group dropped on another group (the operator's drag).
    int MoveDevice(int deviceId, int groupId);
    int MoveGroup(int groupId, int parentId);

    CDeviceRemoval &Removal() { return *m_removal; }
    // Tells the operator in a toast what a change that no page asked for did or refused.
    void Tell(const QString &text);

private:
    FatherTabWidget *m_window;
    CDeviceRemoval *m_removal;
};
