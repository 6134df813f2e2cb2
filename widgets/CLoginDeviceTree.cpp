/*
 * Mirrors the data center's organisation groups and logged-in devices as a tree under a search
 * line. Group items are built on demand from the root down, and each new group pulls in its
 * missing ancestors. Device items hang under their group and, depending on the mode, carry channel
 * and alarm-input children. Two hashes, m_groupItems by group id and m_deviceItems by device id,
 * are updated on every add and delete, so lookups and the broadcast slots do not walk the tree.
 * Every device taken through Lookup is released when its DeviceRef leaves scope.
 */
#include "widgets/CLoginDeviceTree.h"

#include "app/CAppContext.h"
#include "app/CBroadcasts.h"
#include "app/CInitLanguage.h"
#include "model/CDataCenter.h"
#include "model/DEVICE_INFO.h"
#include "model/GroupOrgRecord.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CSearchEdit.h"

#include <QHeaderView>
#include <QIcon>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <memory>

namespace {
// Holds a data-center reference to a device until the end of the scope.
struct DeviceRelease
{
    // FindDevice hands out a reference that Release gives back. A null result never reaches this
    // deleter, because unique_ptr skips its deleter for null.
    void operator()(DEVICE_INFO *device) const { device->Release(); }
};
using DeviceRef = std::unique_ptr<DEVICE_INFO, DeviceRelease>;

DeviceRef Lookup(int deviceId)
{
    return DeviceRef(CDataCenter::GetInstance()->FindDevice(deviceId));
}

// The name is read only up to the array's size, so a full array without a terminator still
// converts. An empty name falls back to the address.
QString DeviceText(const DEVICE_INFO &device)
{
    QString name = QString::fromUtf8(device.DevName, static_cast<int>(qstrnlen(device.DevName, sizeof device.DevName)));
    if (!name.isEmpty())
        return name;
    return QString::fromUtf8(device.Adress, static_cast<int>(qstrnlen(device.Adress, sizeof device.Adress)));
}

// If there is no icon for the type and state pair, the item keeps no icon.
void SetIcon(QTreeWidgetItem *item, int type, int state)
{
    if (const QIcon *icon = CAppContext::GetInstance()->GetTreeIcon(type, state))
        item->setIcon(0, *icon);
}

int ItemKind(const QTreeWidgetItem *item)
{
    // A null item gives -1, which matches no Kind.
    return item ? item->data(0, CLoginDeviceTree::ROLE_KIND).toInt() : -1;
}

int Id(const QTreeWidgetItem *item)
{
    // Group ids are stored as qlonglong and the other ids as int; toLongLong reads both.
    return static_cast<int>(item->data(0, CLoginDeviceTree::ROLE_ID).toLongLong());
}
} // namespace

CLoginDeviceTree::CLoginDeviceTree(QWidget *parent, int mode) : QWidget(parent), m_mode(mode)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CLoginDeviceTree"));
    resize(212, 386);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *treeWnd = new QWidget(this);
    treeWnd->setObjectName(QStringLiteral("TreeWnd"));
    outer->addWidget(treeWnd);
    auto *inner = new QVBoxLayout(treeWnd);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    inner->setSpacing(6);
    inner->setContentsMargins(1, 9, 1, 1);
    m_search = new CSearchEdit(treeWnd);
    m_search->setObjectName(QStringLiteral("lineSearch"));
    m_search->setMinimumHeight(23);
    inner->addWidget(m_search);
    m_tree = new CDeviceTreeWidget(treeWnd);
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    m_tree->setColumnCount(1);
    m_tree->headerItem()->setText(0, QStringLiteral("1"));
    inner->addWidget(m_tree);

    m_search->setTreeWidget(m_tree);
    m_tree->header()->hide();
    m_tree->disableDrop();
    m_tree->dragTag = QStringLiteral("2");

    // Groups are added first, so the root and its branches exist before any device looks for its
    // group.
    CDataCenter *center = CDataCenter::GetInstance();
    GroupOrgRecord group;
    for (int r = center->GetFirstGroupOrg(&group); r == 0; r = center->GetNextGroupOrg(&group))
        addGroupItem(group);
    // Ids are gathered during the walk and the devices are added only after it, so
    // slot_AddDevice's own lookups never run inside the walk.
    std::vector<int> loggedIn;
    for (DEVICE_INFO *device = center->GetFirstDevice(); device; device = center->GetNextDevice()) {
        {
            // The login thread writes the handle meanwhile.
            const DEVICE_INFO::FieldLock fields(*device);
            // Only devices with a non-zero login handle count as logged in.
            if (device->loginHandle != 0)
                loggedIn.push_back(device->ID);
        }
        device->Release();
    }
    for (int id : loggedIn)
        slot_AddDevice(id);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CLoginDeviceTree::slot_currentItemChanged);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &CLoginDeviceTree::slot_itemDoubleClicked);
}

CLoginDeviceTree::~CLoginDeviceTree() = default;

void CLoginDeviceTree::Follow(QObject *mainWindow)
{
    // If the given window has no CBroadcasts, nothing is followed and the tree stays as built.
    const CBroadcasts *b = CBroadcasts::Of(mainWindow);
    if (!b)
        return;
    connect(b, &CBroadcasts::sig_LoginDevice, this, &CLoginDeviceTree::slot_AddDevice);
    connect(b, &CBroadcasts::sig_LogoutDevice, this, &CLoginDeviceTree::slot_DelDevice);
    b->FollowTreeChanges(this);
}

void CLoginDeviceTree::setDragAllowed(bool allowed)
{
    m_tree->setDragAllowed(allowed);
}

QTreeWidgetItem *CLoginDeviceTree::findGroupItem(QTreeWidgetItem *start, int groupId) const
{
    // A null start, or one that is not a group item, finds nothing.
    if (!start || ItemKind(start) != KIND_GROUP)
        return nullptr;
    // Items outside this tree are not in m_groupItems, so they are searched with a depth-first
    // walk.
    if (start->treeWidget() != m_tree) {
        // Not an item of this tree: walk it as given.
        if (Id(start) == groupId)
            return start;
        for (int i = 0; i < start->childCount(); ++i) {
            if (QTreeWidgetItem *found = findGroupItem(start->child(i), groupId))
                return found;
        }
        return nullptr;
    }
    // Every group item hangs from the root through group items: found below start if start is above it.
    QTreeWidgetItem *item = m_groupItems.value(groupId);
    for (QTreeWidgetItem *up = item; up; up = up->parent()) {
        if (up == start)
            return item;
    }
    return nullptr;
}

QTreeWidgetItem *CLoginDeviceTree::addGroupItem(const GroupOrgRecord &group, int depth)
{
    // An existing item is returned as it is, so adding the same group twice builds one item.
    if (QTreeWidgetItem *existing = findGroupItem(m_root, group.nId))
        return existing;
    // A circle of parents in the data center must not recurse for ever.
    if (depth > 64)
        return nullptr;
    const QString name = QString::fromUtf8(group.szName, static_cast<int>(qstrnlen(group.szName, sizeof group.szName)));
    auto makeItem = [&] {
        auto *item = new QTreeWidgetItem(0);
        item->setText(0, name);
        item->setToolTip(0, name);
        item->setData(0, ROLE_KIND, KIND_GROUP);
        item->setData(0, ROLE_ID, static_cast<qlonglong>(group.nId));
        SetIcon(item, 0, 0);
        return item;
    };
    // A group that is its own parent is the root. Only one root is taken, and a second such group
    // gets no item.
    if (group.nParentId == group.nId) {
        if (m_root)
            return nullptr;
        m_root = makeItem();
        m_groupItems.insert(group.nId, m_root);
        m_tree->addTopLevelItem(m_root);
        return m_root;
    }
    GroupOrgRecord parent;
    // The parent's record must exist. The parent chain is then built first, recursing up to the
    // root, so a group is attached only once every ancestor has an item.
    if (CDataCenter::GetInstance()->GetGroupOrg(group.nParentId, &parent) != 0)
        return nullptr;
    QTreeWidgetItem *parentItem = addGroupItem(parent, depth + 1);
    if (!parentItem)
        return nullptr;
    QTreeWidgetItem *item = makeItem();
    m_groupItems.insert(group.nId, item);
    parentItem->addChild(item);
    return item;
}

QTreeWidgetItem *CLoginDeviceTree::deviceItemIn(int deviceId, const QTreeWidgetItem *group) const
{
    if (!group)
        return nullptr;
    // The first of the group's children, as a walk of the group would find.
    QTreeWidgetItem *first = nullptr;
    // Example: items at child rows 5 and 2 of the group give the one at row 2; items under other
    // groups are ignored.
    for (QTreeWidgetItem *item : m_deviceItems.value(deviceId)) {
        if (item->parent() == group && (!first || group->indexOfChild(item) < group->indexOfChild(first)))
            first = item;
    }
    return first;
}

bool CLoginDeviceTree::hasDeviceInGroup(int deviceId, int groupId) const
{
    return deviceItemIn(deviceId, findGroupItem(m_root, groupId)) != nullptr;
}

QTreeWidgetItem *CLoginDeviceTree::findDeviceItem(int deviceId, int fallbackGroupId) const
{
    int groupId = fallbackGroupId;
    // The device's current group in the data center wins; the fallback serves only when the device
    // is no longer found.
    if (DeviceRef device = Lookup(deviceId))
        groupId = device->OrgID;
    return deviceItemIn(deviceId, findGroupItem(m_root, groupId));
}

QTreeWidgetItem *CLoginDeviceTree::makeChannelItem(int deviceId, int index, int kind) const
{
    QString text;
    if (kind == KIND_CHANNEL) {
        auto names = std::make_unique<VG_CHANNELNAME_CFG>();
        // An index at or beyond CHANNEL_NAME_COUNT, or a failed read, leaves the text empty, so
        // the item takes the numbered name.
        if (index < CHANNEL_NAME_COUNT && CDataCenter::GetInstance()->GetChannelNames(deviceId, names.get()) == 0) {
            const char *stored = names->entries[index].szName;
            text = QString::fromUtf8(stored, static_cast<int>(qstrnlen(stored, CHANNEL_NAME_LEN)));
        }
        // A channel the device gave no name (a recorder names only some) is not a blank row.
        if (text.trimmed().isEmpty())
            text = CInitLanguage::GetInstance()->translate(QStringLiteral("Channel")) + QString::number(index + 1);
    } else {
        // Numbers count from 1 and follow the word with no space: index 0 gives the translated
        // word followed by 1.
        text = CInitLanguage::GetInstance()->translate(QStringLiteral("Alarm Channel")) + QString::number(index + 1);
    }
    // Channel and input items get item type 1; groups and devices get 0.
    auto *item = new QTreeWidgetItem(1);
    item->setText(0, text);
    item->setData(0, ROLE_KIND, kind);
    item->setData(0, ROLE_ID, index);
    item->setData(0, ROLE_DEVICE, deviceId);
    if (kind == KIND_CHANNEL)
        SetIcon(item, 2, 1);
    else
        SetIcon(item, 4, 0);
    return item;
}

void CLoginDeviceTree::addDeviceItem(QTreeWidgetItem *groupItem, const DEVICE_INFO *device)
{
    auto *item = new QTreeWidgetItem(0);
    const QString text = DeviceText(*device);
    item->setText(0, text);
    item->setToolTip(0, text);
    item->setData(0, ROLE_KIND, KIND_DEVICE);
    item->setData(0, ROLE_ID, device->ID);
    if (device->DevType == 2 || device->DevType == 3)
        SetIcon(item, 3, 0);
    else
        SetIcon(item, 1, 0);
    // The item is added beside any older item of the same device; forgetItem takes it out again on
    // delete.
    m_deviceItems[device->ID].append(item);
    groupItem->addChild(item);
    if (m_mode != 2)
        slot_refreshChannel(item);
}

void CLoginDeviceTree::forgetItem(QTreeWidgetItem *item)
{
    const int kind = ItemKind(item);
    if (kind == KIND_GROUP) {
        const auto found = m_groupItems.constFind(Id(item));
        // The entry is erased only if it still points at this item, so deleting a stale item
        // leaves a newer one of the same id registered.
        if (found != m_groupItems.constEnd() && found.value() == item)
            m_groupItems.erase(found);
    } else if (kind == KIND_DEVICE) {
        const auto found = m_deviceItems.find(Id(item));
        if (found == m_deviceItems.end())
            return;
        found->removeOne(item);
        // An emptied list is dropped, so value() on that id gives an empty vector and
        // hasDeviceInGroup finds nothing.
        if (found->isEmpty())
            m_deviceItems.erase(found);
    }
}

void CLoginDeviceTree::removeItem(QTreeWidgetItem *item, bool deleteItem)
{
    // Children go first, depth first, each forgotten and deleted. With deleteItem false, or for
    // the root, only the children are removed.
    while (item->childCount() > 0)
        removeItem(item->child(0), true);
    if (!deleteItem || item == m_root)
        return;
    // In mode 2, the selection moves to the root before the current item is deleted.
    if (m_mode == 2 && m_tree->currentItem() == item && m_root)
        m_tree->setCurrentItem(m_root);
    forgetItem(item);
    delete item;
}

void CLoginDeviceTree::slot_refreshChannel(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const int deviceId = Id(item);
    DeviceRef device = Lookup(deviceId);
    if (!device)
        return;
    int total = 0, alarms = 0;
    {
        // A login writes the counts meanwhile.
        const DEVICE_INFO::FieldLock fields(*device);
        // Negative counts are clamped to 0, so they add no children, and in mode 0 they remove all
        // children.
        total = std::max(0, device->TotalChannel);
        alarms = std::max(0, device->AlarmChannel);
    }
    if (m_mode == 1) {
        // Mode 1 fills a device only once: a device that already has children keeps them even if
        // its counts changed. Example: 4 channels and 2 inputs give four channel items with ids 0
        // to 3, then two input items with ids 0 and 1.
        if (item->childCount() > 0)
            return;
        for (int i = 0; i < total; ++i)
            item->addChild(makeChannelItem(deviceId, i, KIND_CHANNEL));
        for (int i = 0; i < alarms; ++i)
            item->addChild(makeChannelItem(deviceId, i, KIND_ALARM_INPUT));
        return;
    }
    // Other modes keep the first total children, retagged as video channels of this device, delete
    // the rest and append the missing indices. Example: 3 children and a total of 5 keep 3 and add
    // ids 3 and 4; a total of 2 keeps 2 and deletes 1. Kept children keep their old text.
    const QList<QTreeWidgetItem *> children = item->takeChildren();
    int kept = 0;
    for (QTreeWidgetItem *child : children) {
        if (kept < total) {
            child->setData(0, ROLE_DEVICE, deviceId);
            child->setData(0, ROLE_KIND, KIND_CHANNEL);
            item->addChild(child);
            ++kept;
        } else {
            delete child;
        }
    }
    for (int i = kept; i < total; ++i)
        item->addChild(makeChannelItem(deviceId, i, KIND_CHANNEL));
}

void CLoginDeviceTree::slot_AddDevice(long deviceId)
{
    DeviceRef device = Lookup(static_cast<int>(deviceId));
    // A device that is already under its current group is skipped, so repeated login broadcasts
    // add only one item.
    if (!device || hasDeviceInGroup(device->ID, device->OrgID))
        return;
    GroupOrgRecord group;
    if (CDataCenter::GetInstance()->GetGroupOrg(device->OrgID, &group) != 0)
        return;
    // addGroupItem builds any missing group items on the device's branch; if it cannot, the device
    // gets no item.
    if (QTreeWidgetItem *groupItem = addGroupItem(group))
        addDeviceItem(groupItem, device.get());
}

void CLoginDeviceTree::slot_DelDevice(long deviceId, long groupId)
{
    // groupId is used only when the data center no longer finds the device.
    if (QTreeWidgetItem *item = findDeviceItem(static_cast<int>(deviceId), static_cast<int>(groupId)))
        removeItem(item, true);
}

void CLoginDeviceTree::slot_UpDateDevice(long deviceId)
{
    DeviceRef device = Lookup(static_cast<int>(deviceId));
    if (!device)
        return;
    QTreeWidgetItem *item = findDeviceItem(device->ID, device->OrgID);
    if (!item)
        return;
    const QString text = DeviceText(*device);
    if (item->text(0) != text) {
        item->setText(0, text);
        item->setToolTip(0, text);
    }
    // Device items of mode 2 stay without children.
    if (m_mode != 2)
        slot_refreshChannel(item);
}

void CLoginDeviceTree::slot_DropDevice(long deviceId, long groupId)
{
    // Wherever the item is: the data center may already hold the device under its new group.
    QTreeWidgetItem *item = nullptr;
    const QVector<QTreeWidgetItem *> items = m_deviceItems.value(static_cast<int>(deviceId));
    if (items.size() == 1 && Id(items.front()) == deviceId) {
        item = items.front();
    } else if (items.size() > 1) {
        // Several items (one left in a stale group): the first in the tree's order, as before.
        for (QTreeWidgetItemIterator it(m_tree); *it && !item; ++it)
            if (ItemKind(*it) == KIND_DEVICE && Id(*it) == deviceId)
                item = *it;
    }
    QTreeWidgetItem *target = findGroupItem(m_root, static_cast<int>(groupId));
    // The device is moved only if it has an item with a parent and the target group has an item.
    // Its channel children move with it.
    if (!item || !target || !item->parent())
        return;
    item->parent()->removeChild(item);
    target->addChild(item);
}

void CLoginDeviceTree::slot_DelGroup(long groupId)
{
    QTreeWidgetItem *item = findGroupItem(m_root, static_cast<int>(groupId));
    if (!item)
        return;
    // removeItem never deletes the root, so here the root is emptied there, taken out of the tree,
    // unset and then deleted.
    if (item == m_root) {
        removeItem(item, false);
        m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(item));
        m_root = nullptr;
        forgetItem(item);
        delete item;
        return;
    }
    removeItem(item, true);
}

void CLoginDeviceTree::slot_UpDateGroup(long groupId)
{
    QTreeWidgetItem *item = findGroupItem(m_root, static_cast<int>(groupId));
    GroupOrgRecord group;
    // Both the item and the group's record are needed; otherwise nothing changes.
    if (!item || CDataCenter::GetInstance()->GetGroupOrg(static_cast<int>(groupId), &group) != 0)
        return;
    item->setText(0, QString::fromUtf8(group.szName, static_cast<int>(qstrnlen(group.szName, sizeof group.szName))));
}

void CLoginDeviceTree::slot_AddGroupOrg(long groupId)
{
    GroupOrgRecord group;
    // addGroupItem also builds the missing ancestors and ignores a group that already has an item.
    if (CDataCenter::GetInstance()->GetGroupOrg(static_cast<int>(groupId), &group) == 0)
        addGroupItem(group);
}

void CLoginDeviceTree::slot_DropGroup(long childId, long fatherId)
{
    QTreeWidgetItem *child = findGroupItem(m_root, static_cast<int>(childId));
    QTreeWidgetItem *father = findGroupItem(m_root, static_cast<int>(fatherId));
    // The root has no parent, so it never moves.
    if (!child || !father || !child->parent())
        return;
    // A group never moves under itself or one of its own groups.
    for (QTreeWidgetItem *up = father; up; up = up->parent()) {
        if (up == child)
            return;
    }
    child->parent()->removeChild(child);
    father->addChild(child);
}

void CLoginDeviceTree::slot_currentItemChanged(QTreeWidgetItem *, QTreeWidgetItem *)
{
    // The current item is read from the tree, not from the arguments. The last number is 0 for a
    // channel, 1 for an alarm input and 2 for a device, which passes channel 0. A group, or no
    // item, sends sig_disable.
    QTreeWidgetItem *item = m_tree->currentItem();
    switch (ItemKind(item)) {
    case KIND_CHANNEL: emit sig_currentCHNNL(item->data(0, ROLE_DEVICE).toInt(), Id(item), 0); break;
    case KIND_ALARM_INPUT: emit sig_currentCHNNL(item->data(0, ROLE_DEVICE).toInt(), Id(item), 1); break;
    case KIND_DEVICE: emit sig_currentCHNNL(Id(item), 0, 2); break;
    default: emit sig_disable(); break;
    }
}

void CLoginDeviceTree::slot_itemDoubleClicked(QTreeWidgetItem *item, int column)
{
    // Only video channel items in column 0 report a double click; devices, groups and alarm inputs
    // do not.
    if (item && item->data(column, ROLE_KIND).toInt() == KIND_CHANNEL && column == 0)
        emit sig_ChannelDouble(item->data(0, ROLE_DEVICE).toInt(), Id(item));
}

void CLoginDeviceTree::selectDevice(int deviceId)
{
    DeviceRef device = Lookup(deviceId);
    if (!device)
        return;
    // If the device is not found, or has no item in its group, the selection stays as it is.
    if (QTreeWidgetItem *item = findDeviceItem(deviceId, device->OrgID))
        m_tree->setCurrentItem(item);
}
