/*
 * Builds a QTreeWidget of groups, devices and channels from the data center and keeps it in step
 * with it. Each item keeps its kind, its id and, for a channel, its device in item data roles.
 * Groups hang below one root, and a hash from group id to item lets a lookup from the root skip
 * the tree walk. A device's channels are rebuilt from its channel count and a listing rule, which
 * by default asks the channel gate for playback rights. With many devices only the groups are made
 * at first: a group waiting in m_waiting builds its devices when expanded, and the slots apply
 * device and group changes, announcing channel items before deleting them.
 */
#include "pages/playback/CPlaybackDeviceTree.h"

#include <QHash>
#include <QMap>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstring>

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "engine/CDeviceRef.h"
#include "model/CDataCenter.h"
#include "model/DEVICE_INFO.h"
#include "model/GroupOrgRecord.h"
#include "model/UserRights.h"
#include "video/CChannelGate.h"

namespace {
// Depth limit for following a group's parent chain; a deeper chain is refused.
enum { MaxGroupDepth = 64 };

// An icon the context does not have comes back as an empty QIcon.
QIcon TreeIcon(int type, int state)
{
    QIcon *icon = CAppContext::GetInstance()->GetTreeIcon(type, state);
    return icon ? *icon : QIcon();
}

// Returns -1 for a null item; an item without the type role reads as 0.
int ItemType(const QTreeWidgetItem *item)
{
    return item ? item->data(0, CPlaybackDeviceTree::TreeTypeRole).toInt() : -1;
}

int ItemId(const QTreeWidgetItem *item)
{
    return item->data(0, CPlaybackDeviceTree::TreeIdRole).toInt();
}

// The role must also be set, since an unset role reads as type 0 too.
bool IsGroupItem(const QTreeWidgetItem *item)
{
    return item && item->data(0, CPlaybackDeviceTree::TreeTypeRole).isValid() && ItemType(item) == 0;
}
} // namespace

CPlaybackDeviceTree::CPlaybackDeviceTree(QTreeWidget *tree, const Rules &rules, QObject *parent)
    : QObject(parent), m_tree(tree), m_rules(rules)
{
    // Without a rule from the caller, a channel is listed when the channel gate allows playback on
    // it.
    if (!m_rules.listed)
        m_rules.listed = [](int devId, int channel) {
            return CChannelGate::Allows(devId, channel, UserRights::PlaybackKind);
        };
}

CPlaybackDeviceTree::~CPlaybackDeviceTree() = default;

// Uses the device name, or the address when the name is empty. Both buffers are read only up to
// their size.
QString CPlaybackDeviceTree::DeviceText(const DEVICE_INFO &device)
{
    const QString name = QString::fromUtf8(device.DevName, int(strnlen(device.DevName, sizeof device.DevName)));
    return name.isEmpty() ? QString::fromUtf8(device.Adress, int(strnlen(device.Adress, sizeof device.Adress))) : name;
}

// The hash, the root and the waiting set are cleared along with the items, so no lookup reaches a
// deleted item.
void CPlaybackDeviceTree::Clear()
{
    m_tree->clear();
    m_root = nullptr;
    m_groups.clear();
    m_waiting.clear();
}

// Walks the data center's groups until a Get call returns non-zero, and returns 0 whatever each
// insert gives.
int CPlaybackDeviceTree::InitGroupTree()
{
    CDataCenter *center = CDataCenter::GetInstance();
    GroupOrgRecord group;
    for (int r = center->GetFirstGroupOrg(&group); r == 0; r = center->GetNextGroupOrg(&group))
        InsertGroupItem(group);
    return 0;
}

QTreeWidgetItem *CPlaybackDeviceTree::newGroupItem(const GroupOrgRecord &group) const
{
    auto *item = new QTreeWidgetItem;
    const QString name = QString::fromUtf8(group.szName, int(strnlen(group.szName, sizeof group.szName)));
    item->setText(0, name);
    item->setToolTip(0, name);
    item->setData(0, TreeTypeRole, int(Group));
    item->setData(0, TreeIdRole, group.nId);
    item->setIcon(0, TreeIcon(0, 0));
    return item;
}

int CPlaybackDeviceTree::InsertGroupItem(GroupOrgRecord &group)
{
    return insertGroupItem(group, 0);
}

// A chain of parents that never reaches a root group is cut off rather than followed for ever.
int CPlaybackDeviceTree::insertGroupItem(GroupOrgRecord &group, int depth)
{
    // A group already indexed only gets its item written back into the record.
    if (QTreeWidgetItem *found = FindGroupItem(m_root, group.nId)) {
        group.treeItem = found;
        return 0;
    }
    if (group.nParentId == group.nId) {
        QTreeWidgetItem *item = newGroupItem(group);
        m_tree->addTopLevelItem(item);
        // A new root hides the groups of the one before from every search.
        m_root = item;
        m_groups.clear();
        m_groups.insert(group.nId, item);
        group.treeItem = item;
        return 0;
    }
    if (depth >= MaxGroupDepth)
        return -1;
    // The parent is inserted first, recursively. For group 5 under 3 under root 1, inserting 5
    // makes 1 as the root, then 3 below it, then 5 below 3. A missing parent or a failed step
    // returns -1 and makes nothing for this group.
    GroupOrgRecord parent;
    if (CDataCenter::GetInstance()->GetGroupOrg(group.nParentId, &parent) != 0)
        return -1;
    if (insertGroupItem(parent, depth + 1) != 0 || !parent.treeItem)
        return -1;
    QTreeWidgetItem *item = newGroupItem(group);
    static_cast<QTreeWidgetItem *>(parent.treeItem)->addChild(item);
    m_groups.insert(group.nId, item);
    group.treeItem = item;
    return 0;
}

// From the root the answer comes from the hash; from any other group the subtree is searched depth
// first. Non-group items end the search, and a null start or root finds nothing.
QTreeWidgetItem *CPlaybackDeviceTree::FindGroupItem(QTreeWidgetItem *start, int groupId) const
{
    if (!IsGroupItem(start))
        return nullptr;
    if (start == m_root)
        return m_groups.value(groupId);
    if (ItemId(start) == groupId)
        return start;
    for (int i = 0; i < start->childCount(); ++i)
        if (QTreeWidgetItem *found = FindGroupItem(start->child(i), groupId))
            return found;
    return nullptr;
}

// The type role is set before slot_refreshChannel, which builds channels only below items marked
// as devices.
void CPlaybackDeviceTree::InsertDeviceItem(QTreeWidgetItem *groupItem, DEVICE_INFO *device)
{
    if (!groupItem || !device)
        return;
    auto *item = new QTreeWidgetItem;
    const QString text = DeviceText(*device);
    item->setText(0, text);
    item->setToolTip(0, text);
    item->setData(0, TreeIdRole, device->ID);
    item->setData(0, TreeTypeRole, int(Device));
    groupItem->addChild(item);
    item->setIcon(0, TreeIcon(1, 0));
    slot_refreshChannel(item);
}

// The device's current group, when the data center still has the device, wins over groupId. The
// reference is released before the tree is read, and only the group's direct children are checked.
QTreeWidgetItem *CPlaybackDeviceTree::FindDeviceItem(int devId, int groupId) const
{
    int group = groupId;
    {
        CDeviceRef device(devId);
        if (device)
            group = device->OrgID;
    }
    QTreeWidgetItem *groupItem = FindGroupItem(m_root, group);
    if (!groupItem)
        return nullptr;
    for (int i = 0; i < groupItem->childCount(); ++i) {
        QTreeWidgetItem *child = groupItem->child(i);
        if (ItemType(child) == Device && ItemId(child) == devId)
            return child;
    }
    return nullptr;
}

// Returns 0 when the device item is a direct child of the group, and -1 when it is not or the
// group is not in the tree.
int CPlaybackDeviceTree::IsDeviceInGroup(int devId, int groupId) const
{
    QTreeWidgetItem *groupItem = FindGroupItem(m_root, groupId);
    if (!groupItem)
        return -1;
    for (int i = 0; i < groupItem->childCount(); ++i) {
        QTreeWidgetItem *child = groupItem->child(i);
        if (ItemType(child) == Device && ItemId(child) == devId)
            return 0;
    }
    return -1;
}

// Each channel item in the subtree is announced before it goes, so holders of its pointer can drop
// it. The walk does not descend below a channel.
void CPlaybackDeviceTree::announceChannels(QTreeWidgetItem *item)
{
    if (ItemType(item) == Channel) {
        emit sig_channelItemGoing(item);
        return;
    }
    for (int i = 0; i < item->childCount(); ++i)
        announceChannels(item->child(i));
}

// The first child is deleted each time, since deleting an item takes it from its parent; the child
// count taken beforehand bounds the loop. The root is never deleted here, even with deleteSelf.
void CPlaybackDeviceTree::DeleteTreeItem(QTreeWidgetItem *item, bool deleteSelf)
{
    if (!item)
        return;
    if (deleteSelf && IsGroupItem(item))
        m_waiting.remove(ItemId(item));
    announceChannels(item);
    const int children = item->childCount();
    for (int i = 0; i < children && item->childCount() > 0; ++i)
        DeleteTreeItem(item->child(0), true);
    if (deleteSelf && item != m_root) {
        forgetGroup(item);
        delete item;
    }
}

// The hash entry is removed only when it still points at this very item, so another item with the
// same id keeps its entry.
void CPlaybackDeviceTree::forgetGroup(QTreeWidgetItem *item)
{
    const auto found = m_groups.constFind(ItemId(item));
    if (IsGroupItem(item) && found != m_groups.constEnd() && found.value() == item)
        m_groups.erase(found);
}

// When lazyFrom is above 0, a first pass counts the devices and collects their groups; with
// lazyFrom 2000 and 2500 devices, only the groups are filled. Otherwise every device is filled and
// the whole tree expanded. Each device from the walk is released after use.
void CPlaybackDeviceTree::FillAllDevices(int lazyFrom)
{
    CDataCenter *center = CDataCenter::GetInstance();
    if (lazyFrom > 0) {
        int count = 0;
        QSet<int> groups;
        for (DEVICE_INFO *device = center->GetFirstDevice(); device; device = center->GetNextDevice()) {
            ++count;
            groups.insert(device->OrgID);
            device->Release();
        }
        if (count >= lazyFrom) {
            fillGroupsOnly(groups);
            return;
        }
    }
    for (DEVICE_INFO *device = center->GetFirstDevice(); device; device = center->GetNextDevice()) {
        FillDevice(device);
        device->Release();
    }
    m_tree->expandAll();
}

QTreeWidgetItem *CPlaybackDeviceTree::FillDevice(DEVICE_INFO *device)
{
    GroupOrgRecord group;
    // Returns the new device item, which is the last child just appended, or null when the
    // device's group is unknown or cannot be placed.
    if (!device || CDataCenter::GetInstance()->GetGroupOrg(device->OrgID, &group) != 0)
        return nullptr;
    QTreeWidgetItem *groupItem = FindGroupItem(m_root, group.nId);
    if (!groupItem && InsertGroupItem(group) == 0)
        groupItem = static_cast<QTreeWidgetItem *>(group.treeItem);
    if (!groupItem)
        return nullptr;
    InsertDeviceItem(groupItem, device);
    return groupItem->child(groupItem->childCount() - 1);
}

// Tens of thousands of device and channel items, all expanded, held the window for a second when
// the page opened: the groups come first, each group's devices when the operator opens it.
void CPlaybackDeviceTree::fillGroupsOnly(const QSet<int> &groups)
{
    CDataCenter *center = CDataCenter::GetInstance();
    for (int id : groups) {
        GroupOrgRecord group;
        // Groups that cannot be placed are skipped. A waiting group shows an expand arrow though
        // it has no devices yet.
        if (center->GetGroupOrg(id, &group) != 0 || InsertGroupItem(group) != 0 || !group.treeItem)
            continue;
        m_waiting.insert(id);
        static_cast<QTreeWidgetItem *>(group.treeItem)->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // UniqueConnection keeps a second fill from connecting the handler twice.
    connect(m_tree, &QTreeWidget::itemExpanded, this, &CPlaybackDeviceTree::buildWaitingGroup, Qt::UniqueConnection);
    // The other groups open as before; a waiting group would make its devices on opening.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (IsGroupItem(*it) && !m_waiting.contains(ItemId(*it)))
            (*it)->setExpanded(true);
}

void CPlaybackDeviceTree::buildWaitingGroup(QTreeWidgetItem *groupItem)
{
    if (IsGroupItem(groupItem) && m_waiting.contains(ItemId(groupItem)))
        buildWaiting({ItemId(groupItem)});
}

void CPlaybackDeviceTree::BuildWaitingGroups()
{
    const QSet<int> waiting = m_waiting; // taken from as it is built
    buildWaiting(waiting);
}

// Each id leaves the waiting set before its item is looked up, so a group is built once. The child
// count from before is kept, so only the new device items get expanded. One pass over all devices
// fills every group asked for, skipping devices already in their group.
void CPlaybackDeviceTree::buildWaiting(const QSet<int> &groupIds)
{
    QHash<int, QPair<QTreeWidgetItem *, int>> groups; // item, its children before
    for (int id : groupIds) {
        QTreeWidgetItem *item = m_waiting.remove(id) ? FindGroupItem(m_root, id) : nullptr;
        if (!item)
            continue;
        // Back to the default arrow rule, now that the group gets its devices.
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
        groups.insert(id, {item, item->childCount()});
    }
    if (groups.isEmpty())
        return;
    CDataCenter *center = CDataCenter::GetInstance();
    for (DEVICE_INFO *device = center->GetFirstDevice(); device; device = center->GetNextDevice()) {
        const auto found = groups.constFind(device->OrgID);
        if (found != groups.constEnd() && IsDeviceInGroup(device->ID, device->OrgID) != 0)
            InsertDeviceItem(found->first, device);
        device->Release();
    }
    // Shown as the whole tree was: each device with its channels.
    for (const auto &group : groups)
        for (int i = group.second; i < group.first->childCount(); ++i)
            group.first->child(i)->setExpanded(true);
}

// The ids of devices with a non-zero login handle are gathered over the whole walk and inserted
// after it ends.
void CPlaybackDeviceTree::FillLoggedInDevices()
{
    CDataCenter *center = CDataCenter::GetInstance();
    QList<int> online;
    for (DEVICE_INFO *device = center->GetFirstDevice(); device; device = center->GetNextDevice()) {
        if (device->loginHandle != 0)
            online << device->ID;
        device->Release();
    }
    for (int id : online)
        slot_InsertDevice(id);
}

// Channel items are keyed by their channel number: a refresh keeps the items of channels that are
// still there and listed (with their text and check state), deletes the others and makes the
// missing ones in channel order, so no number ever gets two items.
void CPlaybackDeviceTree::slot_refreshChannel(QTreeWidgetItem *deviceItem)
{
    // Only device items have channels; any other item is left alone.
    if (ItemType(deviceItem) != Device)
        return;
    const int devId = ItemId(deviceItem);
    CDeviceRef device(devId);
    if (!device)
        return;
    // A negative channel count is taken as 0.
    const int count = qMax(0, device->TotalChannel);
    auto listed = [&](int n) { return m_rules.listed(devId, n); };

    // A device's update (each failed login of an offline device is one) mostly leaves its channels
    // as they are: taking them out and putting them back would lay the whole tree out again.
    int shown = 0;
    bool same = true;
    // With 4 channels and channel 1 unlisted, the children must be channels 0, 2 and 3 of this
    // device, in that order and with nothing more, for the device to stay untouched.
    for (int n = 0; n < count && same; ++n) {
        if (!listed(n))
            continue;
        const QTreeWidgetItem *child = deviceItem->child(shown++);
        same = child && ItemId(child) == n && ItemType(child) == Channel
            && child->data(0, TreeDeviceRole).toInt() == devId;
    }
    if (same && shown == deviceItem->childCount())
        return;

    QMap<int, QTreeWidgetItem *> kept;
    // All children are taken off. A child is kept when its number is in range, listed and not yet
    // kept, and its roles are stamped again. The rest are announced and deleted.
    const QList<QTreeWidgetItem *> children = deviceItem->takeChildren();
    for (QTreeWidgetItem *child : children) {
        const int n = ItemId(child);
        if (n >= 0 && n < count && !kept.contains(n) && listed(n)) {
            child->setData(0, TreeDeviceRole, devId);
            child->setData(0, TreeTypeRole, int(Channel));
            kept.insert(n, child);
        } else {
            emit sig_channelItemGoing(child);
            delete child;
        }
    }

    VG_CHANNELNAME_CFG names;
    // Names are read only when some channel item must be made. Without them, or past
    // CHANNEL_NAME_COUNT, the text is the translated channel key followed by the number from 1, so
    // channel 2 ends in 3.
    const bool haveNames = kept.size() < count && CDataCenter::GetInstance()->GetChannelNames(devId, &names) == 0;
    const QString defaultName = CInitLanguage::GetInstance()->translate(m_rules.channelKey);
    for (int n = 0; n < count; ++n) {
        QTreeWidgetItem *item = kept.value(n);
        if (!item) {
            if (!listed(n))
                continue;
            item = new QTreeWidgetItem(1);
            if (haveNames && n < CHANNEL_NAME_COUNT)
                item->setText(0,
                              QString::fromUtf8(names.entries[n].szName,
                                                int(strnlen(names.entries[n].szName, CHANNEL_NAME_LEN))));
            else
                item->setText(0, QStringLiteral("%1%2").arg(defaultName).arg(n + 1));
            item->setData(0, TreeIdRole, n);
            item->setData(0, TreeDeviceRole, devId);
            item->setData(0, TreeTypeRole, int(Channel));
            item->setIcon(0, TreeIcon(2, 1));
            if (m_rules.checkable)
                item->setCheckState(0, Qt::Unchecked);
        }
        // Kept and new items go back in channel order.
        deviceItem->addChild(item);
    }
}

// Nothing happens when the device is unknown or already under its group. Otherwise the group and
// its parents are made when missing.
void CPlaybackDeviceTree::slot_InsertDevice(long lDevID)
{
    CDeviceRef device(static_cast<int>(lDevID));
    if (!device || IsDeviceInGroup(int(lDevID), device->OrgID) != -1)
        return;
    GroupOrgRecord group;
    if (CDataCenter::GetInstance()->GetGroupOrg(device->OrgID, &group) != 0)
        return;
    // A waiting group makes the device with the others when it is opened.
    if (InsertGroupItem(group) == 0 && !m_waiting.contains(group.nId))
        InsertDeviceItem(static_cast<QTreeWidgetItem *>(group.treeItem), device.get());
}

void CPlaybackDeviceTree::slot_UpDateDevice(long lDevID)
{
    QString text;
    int group = 0;
    {
        // The device reference is released before the tree is searched. The text is set only when
        // it changed, and the channels are refreshed either way.
        CDeviceRef device(static_cast<int>(lDevID));
        if (!device)
            return;
        text = DeviceText(*device.get());
        group = device->OrgID;
    }
    QTreeWidgetItem *item = FindDeviceItem(int(lDevID), group);
    if (!item)
        return;
    if (item->text(0) != text) {
        item->setText(0, text);
        item->setToolTip(0, text);
    }
    slot_refreshChannel(item);
}

void CPlaybackDeviceTree::slot_DelDevice(long lDevID, long lOrgID)
{
    // Deletes the device item with its channels, announcing each channel first.
    if (QTreeWidgetItem *item = FindDeviceItem(int(lDevID), int(lOrgID)))
        DeleteTreeItem(item, true);
}

void CPlaybackDeviceTree::slot_DropDevice(long lDevID, long lOrgID)
{
    {
        // A device the data center no longer has is not moved.
        CDeviceRef device(static_cast<int>(lDevID));
        if (!device)
            return;
    }
    // Wherever the item is: the data center may already hold the device under its new group.
    QTreeWidgetItem *item = nullptr;
    for (QTreeWidgetItemIterator it(m_tree); *it && !item; ++it)
        if (ItemType(*it) == Device && ItemId(*it) == int(lDevID))
            item = *it;
    QTreeWidgetItem *target = FindGroupItem(m_root, int(lOrgID));
    // These cases apply only while some group is still waiting and the target is in the tree. In
    // every other case the item itself moves, provided the item, its parent and the target all
    // exist.
    if (!m_waiting.isEmpty() && target) {
        // A waiting group, source or target, makes the device from the model when it is opened.
        if (item && m_waiting.contains(int(lOrgID))) {
            DeleteTreeItem(item, true);
            return;
        }
        if (!item && !m_waiting.contains(int(lOrgID))) {
            CDeviceRef device(static_cast<int>(lDevID));
            if (device)
                InsertDeviceItem(target, device.get());
            return;
        }
    }
    if (!item || !target || !item->parent())
        return;
    item->parent()->removeChild(item);
    target->addChild(item);
}

void CPlaybackDeviceTree::slot_AddGroupOrg(long lOrgID)
{
    GroupOrgRecord group;
    if (CDataCenter::GetInstance()->GetGroupOrg(int(lOrgID), &group) == 0)
        InsertGroupItem(group);
}

void CPlaybackDeviceTree::slot_UpDateGroup(long lOrgID)
{
    QTreeWidgetItem *item = FindGroupItem(m_root, int(lOrgID));
    GroupOrgRecord group;
    if (item && CDataCenter::GetInstance()->GetGroupOrg(int(lOrgID), &group) == 0)
        item->setText(0, QString::fromUtf8(group.szName, int(strnlen(group.szName, sizeof group.szName))));
}

void CPlaybackDeviceTree::slot_DelGroup(long lOrgID)
{
    QTreeWidgetItem *item = FindGroupItem(m_root, int(lOrgID));
    if (!item)
        return;
    // A top-level group is taken off the tree first, then its subtree is deleted. A root, which
    // DeleteTreeItem leaves, is freed here and the hash cleared.
    const int top = m_tree->indexOfTopLevelItem(item);
    if (top >= 0)
        m_tree->takeTopLevelItem(top);
    DeleteTreeItem(item, true);
    // The root is off the tree now; nothing would ever free it.
    if (item == m_root) {
        m_root = nullptr;
        m_groups.clear();
        delete item;
    }
}

void CPlaybackDeviceTree::slot_DropGroup(long lChildID, long lParentID)
{
    QTreeWidgetItem *child = FindGroupItem(m_root, int(lChildID));
    QTreeWidgetItem *parent = FindGroupItem(m_root, int(lParentID));
    if (!child || !parent || !child->parent() || child == parent)
        return;
    // The walk goes up from the target, so a drop into the dragged group's own subtree is refused.
    // A root has no parent and never moves.
    for (QTreeWidgetItem *up = parent; up; up = up->parent())
        if (up == child)
            return; // a group is never moved below itself
    child->parent()->removeChild(child);
    parent->addChild(child);
}
