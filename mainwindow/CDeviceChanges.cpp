#include "mainwindow/CDeviceChanges.h"

#include "app/CAppContext.h"
#include "app/Tr.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CRefusalLog.h"
#include "mainwindow/FatherTabWidget.h"
#include "model/CDataCenter.h"
#include "model/CDeviceListRoom.h"
#include "model/GroupDeviceEntry.h"
#include "model/StoreResult.h"
#include "model/UserRights.h"
#include "pages/devices/CDevicesWidget.h"
#include "video/CRealPlayHandle.h"
#include "widgets/InformationBox.h"

#include <new>

namespace {
// A group change the device list's file has no room for changed nothing: the operator is told; an
// account's flow tells its own.
int Judged(int result, CDeviceChanges::By by)
{
    if (result == STORE_TOO_LARGE && by == CDeviceChanges::OPERATOR)
        InformationBox::Show(CDeviceListRoom::NoRoomForGroupChange());
    return result;
}
} // namespace

bool CDeviceChanges::Allowed()
{
    const CAppContext *context = CAppContext::GetInstance();
    return context && (context->m_nMenuRights & UserRights::Devices) != 0;
}

bool CDeviceChanges::Permit(By by, const QString &what) const
{
    if (by == ACCOUNT || Allowed())
        return true;
    CRefusalLog::Refuse(what);
    return false;
}

int CDeviceChanges::AddDevice(DEVICE_INFO info, By by)
{
    std::vector<DEVICE_INFO> devices{info};
    std::vector<int> results;
    AddDevices(&devices, &results, nullptr, by);
    const int id = results.at(0);
    if (id <= 0)
        return id == STORE_FULL || id == STORE_TOO_LARGE || id == REFUSED ? id : -1;
    return 0;
}

void CDeviceChanges::AddDevices(std::vector<DEVICE_INFO> *devices, std::vector<int> *results,
                                XMLDeviceInfo::Reservation *room, By by)
{
    if (!Permit(by, Tr("Device.Add"))) {
        results->assign(devices->size(), REFUSED);
        return;
    }
    CDataCenter::GetInstance()->AddDevices(devices, results, room);
    try {
        for (int id : *results) {
            if (id <= 0)
                continue;
            emit m_window->sig_AddDevice(id);
            CRealPlayHandle::GetInstance()->AddAutoLogin(id);
        }
    } catch (const std::bad_alloc &) {
        // Memory that runs out while they are announced takes the pass back, as the data center's
        // own pass does: no page, tree or automatic login keeps a device the store lets go.
        QList<int> added;
        for (int id : *results)
            if (id > 0)
                added << id;
        m_removal->Remove(added, CDeviceRemoval::IMPORT_TAKEN_BACK);
        throw;
    }
}

void CDeviceChanges::Tell(const QString &text)
{
    m_window->showTipMessage(text, true, 0);
}

int CDeviceChanges::UpdateDevice(DEVICE_INFO info, By by)
{
    if (!Permit(by, Tr("Device.Modify")))
        return REFUSED;
    CDataCenter *center = CDataCenter::GetInstance();
    const int id = info.ID;
    DEVICE_INFO before;
    // An unknown device changes nothing and is a failure, not a success.
    if (!CDeviceRemoval::CopyOfDevice(id, &before))
        return -1;
    const int change = CDataCenter::CompareDEVICE_INFOs(info, before);
    // An account's many changes are written together: a whole save for each would hold the window.
    const int result =
        center->ModifyDevice(id, &info, by == ACCOUNT ? XMLDeviceInfo::SAVE_NEXT_CYCLE : XMLDeviceInfo::SAVE_AT_ONCE);
    if (result == 0)
        emit m_window->sig_UpdateDevice(id);
    // A refused change leaves the device as it was: no new login for it.
    if (result == 0 && before.loginHandle != 0 && change == 1)
        CRealPlayHandle::GetInstance()->ReloginDevice(id);
    return result;
}

int CDeviceChanges::DeleteDevices(const QList<int> &deviceIds, By by)
{
    if (!Permit(by, Tr("Device.Delete")))
        return REFUSED;
    return m_removal->Remove(deviceIds, CDeviceRemoval::DELETED);
}

int CDeviceChanges::DeleteGroup(int groupId, By by)
{
    if (!Permit(by, Tr("LiveView.Delete Group")))
        return REFUSED;
    CDataCenter *center = CDataCenter::GetInstance();
    GroupOrgRecord group;
    QList<GroupDeviceEntry> devices;
    if (center->GetGroupOrg(groupId, &group) != 0 || center->CollectGroupDevices(groupId, &devices) != 0)
        return -1;
    QList<int> ids;
    for (const GroupDeviceEntry &device : devices)
        ids << device.nDeviceId;
    CDeviceRemoval::Pass pass(*m_removal, CDeviceRemoval::DELETED);
    pass.Remove(ids);
    center->DeleteGroupOrg(groupId, true);
    if (group.treeItem)
        emit m_window->sig_DelOrgItem(groupId, true);
    emit m_window->sig_DelGroupOrg(groupId);
    pass.End();
    return 0;
}

int CDeviceChanges::AddGroup(GroupOrgRecord *group, By by)
{
    if (!Permit(by, Tr("LiveView.Add Group")))
        return REFUSED;
    CDataCenter *center = CDataCenter::GetInstance();
    if (!group || center->FindGroupOrgIdByName(group->szName) != 0)
        return -1;
    const int id = center->AddGroupOrg(group);
    if (id <= 0)
        return id == STORE_FULL ? STORE_FULL : Judged(id == STORE_TOO_LARGE ? id : -1, by);
    emit m_window->sig_AddGroupOrg(id);
    return 0;
}

int CDeviceChanges::RenameGroup(const GroupOrgRecord &group, By by)
{
    if (!Permit(by, Tr("LiveView.Edit Group")))
        return REFUSED;
    const int result = Judged(CDataCenter::GetInstance()->ModifyGroupOrg(group), by);
    if (result == 0)
        emit m_window->sig_EditGroupOrg(group.nId);
    return result;
}

int CDeviceChanges::MoveDevice(int deviceId, int groupId)
{
    if (!Permit(OPERATOR, Tr("LiveView.Move a device to another group")))
        return REFUSED;
    DEVICE_INFO before, moved;
    if (!CDeviceRemoval::CopyOfDevice(deviceId, &before))
        return -1;
    moved.Clear();
    moved.Assign(before);
    moved.OrgID = groupId;
    // The trees move their item only once "data.xml" holds the new group.
    const int result = CDataCenter::GetInstance()->ModifyDevice(deviceId, &moved);
    // A group's id longer than the last one's may not fit in the list's file: said, nothing moves.
    if (result == STORE_TOO_LARGE)
        InformationBox::Show(CDeviceListRoom::NoRoomForChange(before, moved));
    if (result != 0)
        return result;
    emit m_window->sig_DropDevice(deviceId, groupId);
    // Made here when it does not exist yet, so that it shows the change whenever it is opened.
    if (auto *devices = qobject_cast<CDevicesWidget *>(CGuiCenter::GetInstance()->GetDevicesWidget()))
        devices->updateLocalTableWidgetinfo();
    return 0;
}

int CDeviceChanges::MoveGroup(int groupId, int parentId)
{
    if (!Permit(OPERATOR, Tr("LiveView.Move a group into another group")))
        return REFUSED;
    CDataCenter *center = CDataCenter::GetInstance();
    GroupOrgRecord group;
    if (center->GetGroupOrg(groupId, &group) != 0)
        return -1;
    group.nParentId = parentId;
    const int result = Judged(center->ModifyGroupOrg(group), OPERATOR);
    if (result == 0)
        emit m_window->sig_DropGroup(groupId, parentId);
    return result;
}
