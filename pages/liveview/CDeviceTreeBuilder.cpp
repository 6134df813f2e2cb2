/*
 * Builds a QTreeWidget of organization groups, the devices in each group and, for logged-in
 * devices, their channel and alarm-output children, all read from the CDataCenter singleton.
 * BuildTree makes every group item first and then the device items. From a device-count threshold
 * on, only the groups are made: they wait in m_waiting until they are expanded or
 * BuildWaitingGroups runs. Page 0 writes its item pointers back into the model's group and device
 * records, and forgetItem clears them again; the other pages find their items through m_groupItems
 * and by scanning. The three signals are connected to this object's own slots, so emitting one
 * builds channels, sets an icon or deletes items.
 */
#include "pages/liveview/CDeviceTreeBuilder.h"

#include <QTreeWidget>

#include "app/CAppContext.h"
#include "app/Tr.h"
#include "model/CDataCenter.h"
#include "model/UserRights.h"
#include "msg/LogicMsgIds.h"
#include "pages/liveview/CDeviceFacts.h"
#include "pages/liveview/COrgTreeItem.h"
#include "video/CChannelGate.h"

namespace {
// Icon kinds and states passed to GetTreeIcon. Several state names share the value 1 because a
// state is only read together with its kind.
enum { IconGroup = 0, IconChannel = 2, IconAlarm = 4 };
enum { StateOnline = 0, StateOffline = 1, StateIdleChannel = 1, StateOpenChannel = 2, StateOutputOff = 1 };

// Returns an empty QIcon when the context has no icon for the kind and state.
QIcon TreeIcon(int kind, int state)
{
    const QIcon *icon = CAppContext::GetInstance()->GetTreeIcon(kind, state);
    return icon ? *icon : QIcon();
}

OrgTreeNode *Node(const QTreeWidgetItem *item)
{
    return COrgTreeItem::NodeOf(item);
}

// A return of 0 from GetGroupOrg means the record was found and copied into `group`.
bool ReadGroup(int groupId, GroupOrgRecord *group)
{
    return CDataCenter::GetInstance()->GetGroupOrg(groupId, group) == 0;
}

// The stored name of a channel; empty when none is stored.
QString StoredName(const VG_CHANNELNAME_CFG *names, int channel)
{
    // `names` is null when the data center had no stored names. Out-of-range channels also give an
    // empty name, so the caller falls back to a numbered name.
    if (!names || channel < 0 || channel >= CHANNEL_NAME_COUNT)
        return QString();
    const char *name = names->entries[channel].szName;
    // qstrnlen stops at CHANNEL_NAME_LEN, so a name that fills the whole field without a
    // terminator is still read within the field.
    return QString::fromUtf8(name, int(qstrnlen(name, CHANNEL_NAME_LEN)));
}

// Channels behind the device's own (numbered from TotalChannel on) are its remote-control ones.
QString ChannelItemName(const QString &stored, int channel, int totalChannel)
{
    // Example with totalChannel 4: channel 4 gives the remote-control name; channel 2 with no
    // stored name gives the translated channel text followed by 3.
    if (channel >= totalChannel)
        return Tr("LiveView.RemoteControl");
    if (stored.isEmpty())
        return QStringLiteral("%1%2").arg(Tr("LiveView.Channel")).arg(channel + 1);
    return stored;
}

// False when no stream state is recorded for the channel's key.
bool ChannelOpen(int devId, int channel)
{
    ChannelStreamState state;
    return CDataCenter::GetInstance()->GetChannelStreamState(CDataCenter::ChannelKey(devId, channel), &state)
        && state.isOpen == 1;
}
}

// These are auto connections. An emit from this object's thread runs the slot at once, and one
// from another thread is queued, which is why the slots look their items up again.
CDeviceTreeBuilder::CDeviceTreeBuilder(QTreeWidget *tree, int page, QObject *parent)
    : QObject(parent), m_tree(tree), m_page(page)
{
    connect(this, &CDeviceTreeBuilder::OnCreateDevChannelItem, this, &CDeviceTreeBuilder::slot_CreateDevChannelItem);
    connect(this, &CDeviceTreeBuilder::OnSetDevImage, this, &CDeviceTreeBuilder::slot_SetDevImage);
    // qOverload picks the (long, bool) overload, because slot_DeleteDevTreeItem also has a version
    // that takes an item pointer.
    connect(this, &CDeviceTreeBuilder::OnDeleteDevTreeItem, this,
            qOverload<long, bool>(&CDeviceTreeBuilder::slot_DeleteDevTreeItem));
}

CDeviceTreeBuilder::~CDeviceTreeBuilder()
{
    // The model must not keep items of a tree that is gone: a page opened again would build on them.
    if (m_page != 0)
        return;
    // The iterator visits every item depth-first, children included; forgetItem ignores items that
    // are neither groups nor devices.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        forgetItem(*it);
}

void CDeviceTreeBuilder::BuildTree(int lazyFrom)
{
    CDataCenter *center = CDataCenter::GetInstance();
    GroupOrgRecord group;
    // GetFirstGroupOrg and GetNextGroupOrg return 0 while they still deliver a record. Every group
    // gets its item here, even a group with no devices.
    for (int r = center->GetFirstGroupOrg(&group); r == 0; r = center->GetNextGroupOrg(&group))
        BuildGroupItem(group);
    // Collected first: building looks devices up, and a walk has one cursor per thread.
    QList<QPair<int, int>> devices;
    for (DEVICE_INFO *device = center->GetFirstDevice(); device; device = center->GetNextDevice()) {
        {
            // The lock is held only while ID and OrgID are read. Release comes after the lock's
            // scope, for each device the walk hands out.
            DEVICE_INFO::FieldLock fields(*device);
            devices.append({device->ID, device->OrgID});
        }
        device->Release();
    }
    // Example: with lazyFrom 1000 and 1500 devices, only groups are made. With lazyFrom 0 the full
    // tree is always built.
    if (lazyFrom > 0 && devices.size() >= lazyFrom) {
        buildGroupsOnly(devices);
        return;
    }
    for (const auto &device : devices) {
        if (!ReadGroup(device.second, &group))
            continue;
        // The page-0 test only saves a call that BuildGroupItem would answer the same way. Either
        // path leaves group.treeItem set for the device to hang under.
        if ((m_page == 0 && group.treeItem) || BuildGroupItem(group))
            BuildDeviceItem(static_cast<QTreeWidgetItem *>(group.treeItem), device.first);
    }
}

// Ten thousand device items laid out at once held the window when the page opened: the groups come
// first, each group's devices when the operator opens it.
void CDeviceTreeBuilder::buildGroupsOnly(const QList<QPair<int, int>> &devices)
{
    for (const auto &device : devices) {
        GroupOrgRecord group;
        // Each group is marked only once. A group whose item cannot be made is skipped, and its
        // devices never appear.
        if (m_waiting.contains(device.second) || !ReadGroup(device.second, &group) || !BuildGroupItem(group))
            continue;
        m_waiting.insert(group.nId);
        // ShowIndicator draws the expand arrow although the group has no device children yet, so
        // the operator can still open it.
        static_cast<QTreeWidgetItem *>(group.treeItem)->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // UniqueConnection keeps a repeated BuildTree from adding a second connection.
    connect(m_tree, &QTreeWidget::itemExpanded, this, &CDeviceTreeBuilder::buildWaitingGroup, Qt::UniqueConnection);
    // A group opened for its subgroups shows its devices as before.
    const QSet<int> waiting = m_waiting;
    for (int id : waiting) {
        QTreeWidgetItem *item = GroupItem(id);
        if (item && item->isExpanded())
            buildWaitingGroup(item);
    }
}

// Runs on every expansion. Non-group items are ignored here, and groups that no longer wait are
// ignored in buildWaiting.
void CDeviceTreeBuilder::buildWaitingGroup(QTreeWidgetItem *groupItem)
{
    const OrgTreeNode *node = Node(groupItem);
    if (COrgTreeItem::IsGroup(node))
        buildWaiting({node->id});
}

// One walk of the devices for all the groups: a walk each made a search's first key quadratic.
void CDeviceTreeBuilder::buildWaiting(const QSet<int> &groupIds)
{
    QHash<int, QTreeWidgetItem *> groups;
    for (int id : groupIds) {
        // remove is true only for a group that still waits, so each group's devices are built at
        // most once.
        QTreeWidgetItem *item = m_waiting.remove(id) ? GroupItem(id) : nullptr;
        if (!item)
            continue;
        // Back to the normal policy, so a group that has no devices loses its arrow.
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
        groups.insert(id, item);
    }
    if (groups.isEmpty())
        return;
    CDataCenter *center = CDataCenter::GetInstance();
    // Collected first: building looks devices up, and a walk has one cursor per thread.
    QList<QPair<int, int>> devices; // device, group
    for (DEVICE_INFO *device = center->GetFirstDevice(); device; device = center->GetNextDevice()) {
        {
            DEVICE_INFO::FieldLock fields(*device);
            if (groups.contains(device->OrgID))
                devices.append({device->ID, device->OrgID});
        }
        device->Release();
    }
    for (const auto &device : devices)
        buildDeviceWithChannels(groups.value(device.second), device.first);
}

// A device item as the whole tree's build and the logins since would have left it.
void CDeviceTreeBuilder::buildDeviceWithChannels(QTreeWidgetItem *groupItem, int devId)
{
    // This may make no item, for example when the user lacks the preview right or the item exists;
    // the DeviceItem check below covers both cases.
    BuildDeviceItem(groupItem, devId);
    CDeviceFacts device;
    // Logged in, or a device of the cloud account that came logged in.
    const bool online =
        device.Read(devId) && (device.loginHandle != 0 || (device.connectType == 9 && device.stateCode == 2));
    if (!DeviceItem(devId) || !online)
        return;
    // Channels and the online icon are set directly rather than through the signals; a device that
    // already has children is left alone by the slot.
    slot_CreateDevChannelItem(DeviceItem(devId), devId, device.ChannelItemCount(), device.AlarmItemCount(),
                              device.IsCamera());
    slot_SetDevImage(devId, StateOnline, device.IsCamera());
}

void CDeviceTreeBuilder::BuildWaitingGroups()
{
    const QSet<int> waiting = m_waiting; // taken from as it is built
    buildWaiting(waiting);
}

bool CDeviceTreeBuilder::BuildGroupItem(GroupOrgRecord &group)
{
    return buildGroupItem(group, 0);
}

// Page 0 reuses the item stored in the record, and the other pages reuse m_groupItems. Otherwise
// parents are built first, by recursion, up to the root.
bool CDeviceTreeBuilder::buildGroupItem(GroupOrgRecord &group, int depth)
{
    if (m_page != 0) {
        if (QTreeWidgetItem *found = m_groupItems.value(group.nId)) {
            group.treeItem = found;
            return true;
        }
    } else if (group.treeItem) {
        return true;
    }
    // A chain of parents that never reaches the root is not shown.
    if (depth > 1024)
        return false;
    // A nonzero nType makes a TypedGroup node.
    const int nodeType = group.nType != 0 ? OrgTreeNode::TypedGroup : OrgTreeNode::Group;
    auto *item = new COrgTreeItem(nodeType, group.nId, 0,
                                  QString::fromUtf8(group.szName, int(qstrnlen(group.szName, sizeof group.szName))));
    item->setIcon(0, TreeIcon(IconGroup, 0));
    // A group that is its own parent is a root. The first root made is kept as m_root, which
    // slot_DeleteOrgItem searches from.
    if (group.nParentId == group.nId) {
        m_tree->addTopLevelItem(item);
        if (!m_root)
            m_root = item;
    } else {
        GroupOrgRecord parent;
        // On failure the new item was never added to the tree, so it is deleted here. On success
        // the recursion has set parent.treeItem.
        if (!ReadGroup(group.nParentId, &parent) || !buildGroupItem(parent, depth + 1)) {
            delete item;
            return false;
        }
        auto *parentItem = static_cast<QTreeWidgetItem *>(parent.treeItem);
        parentItem->addChild(item);
        // Expanded so the new child is visible at once.
        parentItem->setExpanded(true);
    }
    group.treeItem = item;
    m_groupItems.insert(group.nId, item);
    // Page 0 writes the item pointer back into the model's record, and forgetItem clears it when
    // the item goes.
    if (m_page == 0)
        CDataCenter::GetInstance()->ModifyGroupOrg(group);
    return true;
}

void CDeviceTreeBuilder::BuildDeviceItem(QTreeWidgetItem *groupItem, int devId)
{
    CDeviceFacts device;
    if (!groupItem || !device.Read(devId))
        return;
    // Built once: a second announcement of the device adds nothing.
    if (DeviceItem(devId))
        return;
    // Without the preview right no item is made, so DeviceItem stays null and every slot skips the
    // device.
    if (!CChannelGate::AllowsDevice(devId, UserRights::Preview))
        return;
    auto *item = new COrgTreeItem(OrgTreeNode::Device, devId, 0, device.label);
    // The icon kind is kept on the item. The item starts with the offline icon until
    // slot_SetDevImage changes it.
    item->setData(0, COrgTreeItem::IconKindRole, device.IconKind());
    item->setIcon(0, TreeIcon(device.IconKind(), StateOffline));
    groupItem->addChild(item);
    groupItem->setExpanded(true);
    if (m_page == 0)
        CDeviceFacts::RecordTreeItem(devId, item);
}

void CDeviceTreeBuilder::BuildOnlineDeviceChannels()
{
    CDataCenter *center = CDataCenter::GetInstance();
    QList<int> online;
    for (DEVICE_INFO *device = center->GetFirstDevice(); device; device = center->GetNextDevice()) {
        {
            DEVICE_INFO::FieldLock fields(*device);
            // A nonzero login handle counts as logged in. Ids are collected first, because
            // building reads devices again.
            if (device->loginHandle != 0)
                online.append(device->ID);
        }
        device->Release();
    }
    for (int devId : online) {
        CDeviceFacts device;
        if (!device.Read(devId))
            continue;
        // The item argument may be null; the slot ignores it and looks the device up itself.
        slot_CreateDevChannelItem(DeviceItem(devId), devId, device.ChannelItemCount(), device.AlarmItemCount(),
                                  device.IsCamera());
        slot_SetDevImage(devId, StateOnline, device.IsCamera());
    }
}

// Depth-first search that stops at non-group items, so device and channel subtrees are never
// descended.
QTreeWidgetItem *CDeviceTreeBuilder::FindGroupItem(QTreeWidgetItem *from, int groupId) const
{
    const OrgTreeNode *node = Node(from);
    if (!COrgTreeItem::IsGroup(node))
        return nullptr;
    if (node->id == groupId)
        return from;
    for (int i = 0; i < from->childCount(); ++i)
        if (QTreeWidgetItem *found = FindGroupItem(from->child(i), groupId))
            return found;
    return nullptr;
}

// The model's current group is searched first. Only the direct children of group items are
// scanned, because devices hang only under groups.
QTreeWidgetItem *CDeviceTreeBuilder::FindDeviceItem(int devId, int groupId) const
{
    CDeviceFacts device;
    if (device.Read(devId))
        groupId = device.groupId;
    auto inGroup = [devId](QTreeWidgetItem *group) -> QTreeWidgetItem * {
        for (int i = 0; group && i < group->childCount(); ++i) {
            const OrgTreeNode *node = Node(group->child(i));
            if (node && node->nodeType == OrgTreeNode::Device && node->id == devId)
                return group->child(i);
        }
        return nullptr;
    };
    if (QTreeWidgetItem *item = inGroup(m_groupItems.value(groupId)))
        return item;
    // A moved device: the model names its new group before the trees have moved its item.
    for (QTreeWidgetItem *group : m_groupItems)
        if (QTreeWidgetItem *item = inGroup(group))
            return item;
    return nullptr;
}

// True only when `a` is a strict ancestor of `b`. For a == b, or when `b` is null, the result is
// false.
bool CDeviceTreeBuilder::IsAncestorItem(QTreeWidgetItem *a, QTreeWidgetItem *b)
{
    for (QTreeWidgetItem *up = b ? b->parent() : nullptr; up; up = up->parent())
        if (up == a)
            return true;
    return false;
}

// Pages other than 0 scan their own tree; page 0 reads the pointer stored in the device record.
QTreeWidgetItem *CDeviceTreeBuilder::DeviceItem(int devId) const
{
    if (m_page != 0)
        return FindDeviceItem(devId, 0);
    CDeviceFacts device;
    return device.Read(devId) ? static_cast<QTreeWidgetItem *>(device.treeItem) : nullptr;
}

QTreeWidgetItem *CDeviceTreeBuilder::GroupItem(int groupId) const
{
    if (m_page != 0)
        return m_groupItems.value(groupId);
    GroupOrgRecord group;
    return ReadGroup(groupId, &group) ? static_cast<QTreeWidgetItem *>(group.treeItem) : nullptr;
}

void CDeviceTreeBuilder::slot_CreateDevChannelItem(QTreeWidgetItem *, long lDevID, int nChannelNo, int nAlarmChannel,
                                                   bool bIpc)
{
    // The item is looked up again: a queued request may name an item deleted since.
    QTreeWidgetItem *deviceItem = DeviceItem(int(lDevID));
    // Children already present mean the channels were built, so a repeated request adds nothing.
    if (!deviceItem || deviceItem->childCount() > 0)
        return;
    const int devId = int(lDevID);
    // Cameras get no channel items, only alarm outputs; their video state is shown on the device
    // item.
    if (!bIpc) {
        CDeviceFacts device;
        const int total = device.Read(devId) ? device.totalChannel : 0;
        VG_CHANNELNAME_CFG names;
        const bool stored = CDataCenter::GetInstance()->GetChannelNames(devId, &names) == 0;
        for (int i = 0; i < nChannelNo; ++i) {
            // Channels without the preview right are skipped, so child positions can have gaps.
            // Each node keeps its real channel index.
            if (!CChannelGate::Allows(devId, i, UserRights::Preview))
                continue;
            auto *item = new COrgTreeItem(OrgTreeNode::Channel, devId, i,
                                          ChannelItemName(StoredName(stored ? &names : nullptr, i), i, total));
            item->setIcon(0, TreeIcon(IconChannel, ChannelOpen(devId, i) ? StateOpenChannel : StateIdleChannel));
            deviceItem->addChild(item);
        }
    }
    for (int j = 0; j < nAlarmChannel; ++j) {
        auto *item = new COrgTreeItem(OrgTreeNode::AlarmOutput, devId, j,
                                      QStringLiteral("%1%2").arg(Tr("LiveView.Alarm output Channel")).arg(j + 1));
        const auto key = qMakePair(devId, j);
        // A state stored while the group waited is used once and removed; otherwise the output
        // starts off. Example: a stored state 0 gives outputOn 1 and the icon (IconAlarm, 0).
        const int state = m_waitingOutputs.contains(key) ? m_waitingOutputs.take(key) : int(StateOutputOff);
        item->node()->outputOn = state == 0 ? 1 : 0;
        item->setIcon(0, TreeIcon(IconAlarm, state));
        deviceItem->addChild(item);
    }
}

void CDeviceTreeBuilder::slot_SetDevImage(long lID, int nImage, bool bIpc)
{
    if (QTreeWidgetItem *item = DeviceItem(int(lID)))
        item->setIcon(0, TreeIcon(bIpc ? 3 : 1, nImage));
}

void CDeviceTreeBuilder::slot_SetChannelImage(long lID, int nChannel, int nImage, bool bIpc, bool bAlarm)
{
    QTreeWidgetItem *deviceItem = DeviceItem(int(lID));
    // An alarm-output state is kept only for a device whose group still waits; other missing items
    // drop the update.
    if (!deviceItem) {
        // An output switched while its group waits shows as it is when the group opens.
        CDeviceFacts device;
        if (bAlarm && device.Read(int(lID)) && m_waiting.contains(device.groupId))
            m_waitingOutputs.insert(qMakePair(int(lID), nChannel), nImage);
        return;
    }
    // A camera's video state goes on the device item itself, because cameras have no channel
    // items.
    if (!bAlarm && bIpc) {
        deviceItem->setIcon(0, TreeIcon(3, nImage));
        return;
    }
    const int wanted = bAlarm ? OrgTreeNode::AlarmOutput : OrgTreeNode::Channel;
    // Only the first child of the wanted type and channel is updated.
    for (int i = 0; i < deviceItem->childCount(); ++i) {
        OrgTreeNode *node = Node(deviceItem->child(i));
        if (!node || node->nodeType != wanted || node->channel != nChannel)
            continue;
        if (bAlarm)
            node->outputOn = nImage == 0 ? 1 : 0;
        deviceItem->child(i)->setIcon(0, TreeIcon(bAlarm ? IconAlarm : IconChannel, nImage));
        return;
    }
}

QTreeWidgetItem *CDeviceTreeBuilder::groupItemFor(int groupId)
{
    GroupOrgRecord group;
    if (!ReadGroup(groupId, &group))
        return nullptr;
    // An existing item is returned; otherwise the group and any missing parents are built.
    if (QTreeWidgetItem *item =
            m_page == 0 ? static_cast<QTreeWidgetItem *>(group.treeItem) : m_groupItems.value(groupId))
        return item;
    return BuildGroupItem(group) ? static_cast<QTreeWidgetItem *>(group.treeItem) : nullptr;
}

void CDeviceTreeBuilder::slot_AddDevice(long lDevID)
{
    const int devId = int(lDevID);
    CDeviceFacts device;
    if (!device.Read(devId))
        return;
    // A waiting group makes the device with the others when it is opened.
    QTreeWidgetItem *groupItem = groupItemFor(device.groupId);
    // The group item can be null when the group or a parent is missing; the device is then not
    // shown.
    if (groupItem && !m_waiting.contains(device.groupId))
        BuildDeviceItem(groupItem, devId);
    // Devices of the cloud account come logged in; the others get their channels when they log in.
    if (device.connectType != 9)
        return;
    // Emitted rather than called, so a queued delivery finds the device item through its own
    // lookup.
    if (device.stateCode == 2) {
        emit OnCreateDevChannelItem(DeviceItem(devId), devId, device.ChannelItemCount(), device.AlarmItemCount(),
                                    device.IsCamera());
        emit OnSetDevImage(devId, StateOnline, device.IsCamera());
    } else {
        emit OnSetDevImage(devId, StateOffline, device.IsCamera());
    }
}

void CDeviceTreeBuilder::slot_UpdateDevice(long lDevID)
{
    CDeviceFacts device;
    QTreeWidgetItem *item = device.Read(int(lDevID)) ? DeviceItem(int(lDevID)) : nullptr;
    // The text and tooltip are only rewritten when the label changed.
    if (item && item->text(0) != device.label) {
        item->setText(0, device.label);
        item->setToolTip(0, device.label);
    }
}

void CDeviceTreeBuilder::slot_DropDevice(long devId, long groupId)
{
    // A waiting group, source or target, makes the device from the model when it is opened.
    if (!m_waiting.isEmpty()) {
        QTreeWidgetItem *item = DeviceItem(int(devId));
        QTreeWidgetItem *target = GroupItem(int(groupId));
        // When the target group waits, the device item is removed; the group builds it from the
        // model when it is opened.
        if (target && item && m_waiting.contains(int(groupId))) {
            slot_DeleteDevTreeItem(item, true);
            return;
        }
        // No item exists because the old group waited, and the target is built, so the device is
        // made there along with its channels.
        if (target && !item && !m_waiting.contains(int(groupId))) {
            buildDeviceWithChannels(target, int(devId));
            return;
        }
    }
    CDeviceFacts device;
    GroupOrgRecord group;
    // Both model records must carry a tree item, as page 0 records them, before anything is moved.
    if (!device.Read(int(devId)) || !ReadGroup(int(groupId), &group) || !device.treeItem || !group.treeItem)
        return;
    // Sent before the model moves the device: its item is still under the old group.
    QTreeWidgetItem *item = DeviceItem(int(devId));
    QTreeWidgetItem *target = GroupItem(int(groupId));
    // Nothing moves for a top-level item or one that is already in the target.
    if (!item || !target || !item->parent() || item->parent() == target)
        return;
    // The device item moves together with its channel and output children.
    item->parent()->removeChild(item);
    target->addChild(item);
}

void CDeviceTreeBuilder::slot_DeleteDevTreeItem(long lID, bool bDeleteItem)
{
    slot_DeleteDevTreeItem(DeviceItem(int(lID)), bDeleteItem);
}

void CDeviceTreeBuilder::forgetItem(QTreeWidgetItem *item)
{
    const OrgTreeNode *node = Node(item);
    if (!node)
        return;
    if (COrgTreeItem::IsGroup(node)) {
        // Entries are dropped only when they still point at this item, so a newer item for the
        // same id keeps its entry.
        if (m_groupItems.value(node->id) == item) {
            m_groupItems.remove(node->id);
            m_waiting.remove(node->id);
        }
        GroupOrgRecord group;
        // The model's pointer is cleared only when it is this item, so the model never keeps a
        // deleted item.
        if (m_page == 0 && ReadGroup(node->id, &group) && group.treeItem == item) {
            group.treeItem = nullptr;
            CDataCenter::GetInstance()->ModifyGroupOrg(group);
        }
    } else if (node->nodeType == OrgTreeNode::Device && m_page == 0) {
        CDeviceFacts device;
        if (device.Read(node->id) && device.treeItem == item)
            CDeviceFacts::RecordTreeItem(node->id, nullptr);
    }
}

void CDeviceTreeBuilder::slot_DeleteDevTreeItem(QTreeWidgetItem *pCurNode, bool bDeleteItem)
{
    if (!pCurNode)
        return;
    // Children are deleted last-first, so the remaining indices stay valid.
    while (pCurNode->childCount() > 0) {
        QTreeWidgetItem *child = pCurNode->child(pCurNode->childCount() - 1);
        const int before = pCurNode->childCount();
        slot_DeleteDevTreeItem(child, true);
        if (pCurNode->childCount() == before)
            break; // the first top-level item stays
    }
    // With bDeleteItem false only the children go. emitOnline uses this to drop a logged-out
    // device's channels while keeping the device.
    if (!bDeleteItem || pCurNode == m_tree->topLevelItem(0))
        return;
    // The model is updated before the delete, so no record points at a freed item. Deleting a
    // QTreeWidgetItem also detaches it from its parent.
    forgetItem(pCurNode);
    if (pCurNode == m_root)
        m_root = nullptr;
    delete pCurNode;
}

void CDeviceTreeBuilder::slot_AddGroupOrg(long lOrgID)
{
    GroupOrgRecord group;
    // Parents missing from the tree are built along with the group.
    if (ReadGroup(int(lOrgID), &group))
        BuildGroupItem(group);
}

void CDeviceTreeBuilder::slot_EditGroup(long lID)
{
    GroupOrgRecord group;
    // Needs the record's tree item, and then this tree's item, before renaming.
    if (!ReadGroup(int(lID), &group) || !group.treeItem)
        return;
    if (QTreeWidgetItem *item = GroupItem(int(lID))) {
        const QString name = QString::fromUtf8(group.szName, int(qstrnlen(group.szName, sizeof group.szName)));
        item->setText(0, name);
        item->setToolTip(0, name);
    }
}

void CDeviceTreeBuilder::slot_DropGroup(long nchildID, long nfatherID)
{
    GroupOrgRecord child, father;
    if (!ReadGroup(int(nchildID), &child) || !ReadGroup(int(nfatherID), &father) || !child.treeItem || !father.treeItem)
        return;
    QTreeWidgetItem *childItem = GroupItem(int(nchildID));
    QTreeWidgetItem *fatherItem = GroupItem(int(nfatherID));
    // Never under itself or its own descendants; the root stays where it is.
    if (!childItem || !fatherItem || childItem == fatherItem || !childItem->parent()
        || IsAncestorItem(childItem, fatherItem))
        return;
    // The whole subtree moves with the group.
    childItem->parent()->removeChild(childItem);
    fatherItem->addChild(childItem);
}

void CDeviceTreeBuilder::slot_DeleteOrgItem(long lDevID, bool bDelete)
{
    // Only the subtree under m_root is searched, so groups under other top-level items are not
    // found.
    slot_DeleteDevTreeItem(FindGroupItem(m_root, int(lDevID)), bDelete);
}

void CDeviceTreeBuilder::emitOnline(int devId, bool online)
{
    CDeviceFacts device;
    if (!device.Read(devId))
        return;
    if (online) {
        emit OnCreateDevChannelItem(DeviceItem(devId), devId, device.ChannelItemCount(), device.AlarmItemCount(),
                                    device.IsCamera());
        emit OnSetDevImage(devId, StateOnline, device.IsCamera());
    } else {
        // Its outputs are made anew, switched off, at the next login, as a built device's are.
        for (auto it = m_waitingOutputs.begin(); it != m_waitingOutputs.end();)
            it = it.key().first == devId ? m_waitingOutputs.erase(it) : std::next(it);
        emit OnSetDevImage(devId, StateOffline, device.IsCamera());
        // false keeps the device item and removes only its channel and output children.
        emit OnDeleteDevTreeItem(devId, false);
    }
}

void CDeviceTreeBuilder::slot_OnLogicMsgNotify(const Inner_Msg_t &msg)
{
    // Only disconnect notifications are handled. A login state of 2 still counts as online, so
    // emitOnline rebuilds instead of clearing.
    if (msg.msgId != MSG_NTF_DEVICE_DISCONNECT)
        return;
    const int devId = int(msg.param[MSG_PARAM_DEVICE]);
    emitOnline(devId, CDataCenter::GetInstance()->GetDeviceLoginState(devId) == 2);
}

void CDeviceTreeBuilder::slot_RefreshChannelName(long lDevID)
{
    const int devId = int(lDevID);
    CDeviceFacts device;
    if (!device.Read(devId) || !device.treeItem)
        return;
    QTreeWidgetItem *deviceItem = DeviceItem(devId);
    if (!deviceItem)
        return;
    VG_CHANNELNAME_CFG names;
    const bool stored = CDataCenter::GetInstance()->GetChannelNames(devId, &names) == 0;
    for (int i = 0; i < deviceItem->childCount(); ++i) {
        QTreeWidgetItem *item = deviceItem->child(i);
        const OrgTreeNode *node = Node(item);
        // Only channel items are renamed; alarm outputs keep their names.
        if (!node || node->nodeType != OrgTreeNode::Channel)
            continue;
        const int c = node->channel;
        // Without stored names, every channel, remote-control ones included, gets the numbered
        // name built from the plain "Channel" key.
        const QString name = stored ? ChannelItemName(StoredName(&names, c), c, device.totalChannel)
                                    : QStringLiteral("%1%2").arg(Tr("Channel")).arg(c + 1);
        item->setText(0, name);
        item->setToolTip(0, name);
    }
}

void CDeviceTreeBuilder::slot_GetChannelNameRes(long, int)
{
    // A failed read leaves the names as they are.
}
