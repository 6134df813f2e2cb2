#include "pages/users/CUserDeviceTree.h"

#include "app/CAppContext.h"
#include "app/CBroadcasts.h"
#include "engine/CDeviceRef.h"
#include "model/CDataCenter.h"
#include "model/DEVICE_INFO.h"
#include "model/UserRights.h"
#include "pages/playback/CPlaybackDeviceTree.h"
#include "widgets/CSearchEdit.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <utility>

namespace {
// Set on an item once this tree has given it its check state, icon and place.
constexpr int PreparedRole = CPlaybackDeviceTree::TreeTypeRole + 1;
// Up to this many devices a build runs at once; above it in slices of about this many milliseconds.
constexpr int BuildAtOnce = 256;
constexpr int SliceMs = 20;

int ItemType(const QTreeWidgetItem *item)
{
    return item->data(0, CPlaybackDeviceTree::TreeTypeRole).toInt();
}

// The keys of a map that grant the kind: two maps with the same keys list the same channels.
QStringList GrantingKeys(const QMap<QString, QString> &map, int kind)
{
    QStringList keys;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        if (UserRights::HasChannelRight(map, it.key(), kind))
            keys << it.key();
    return keys;
}

// Cameras (device kinds 2 and 3) show the camera icon, every other device the recorder icon.
QIcon DeviceIcon(int devId)
{
    int type = 1;
    {
        CDeviceRef device(devId);
        if (device && (device->DevType == 2 || device->DevType == 3))
            type = 3;
    }
    QIcon *icon = CAppContext::GetInstance()->GetTreeIcon(type, 0);
    return icon ? *icon : QIcon();
}
} // namespace

CUserDeviceTree::CUserDeviceTree(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CUserDeviceTree"));
    resize(216, 401);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    m_lineSearch = new CSearchEdit(this);
    m_lineSearch->setObjectName(QStringLiteral("lineSearch"));
    m_lineSearch->setMinimumHeight(23);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    m_tree->setHeaderLabel(QStringLiteral("1"));
    m_tree->setHeaderHidden(true);
    // Long device and channel names are read whole: the column grows and the tree scrolls.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->setTextElideMode(Qt::ElideNone);
    layout->addWidget(m_lineSearch);
    layout->addWidget(m_tree);
    m_lineSearch->setTreeWidget(m_tree);

    CPlaybackDeviceTree::Rules rules;
    rules.listed = [this](int devId, int channel) {
        return HasChannelRight(UserRights::ChannelKey(devId, channel), 1);
    };
    rules.checkable = false; // the tree sets the check states itself, after each load
    m_builder = new CPlaybackDeviceTree(m_tree, rules, this);
    connect(m_tree, &QTreeWidget::itemClicked, this, &CUserDeviceTree::onTreeItemCheckChange);
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this] { m_collapsed = true; });
    connect(m_lineSearch, &QLineEdit::textChanged, this, [this] { m_searched = true; });
    m_buildTimer = new QTimer(this);
    m_buildTimer->setInterval(0);
    connect(m_buildTimer, &QTimer::timeout, this, [this] {
        if (m_building) {
            if (FillSlice(false))
                EndBuild();
        } else if (ExpandSlice(false)) {
            EndExpansion();
        }
    });
}

CUserDeviceTree::~CUserDeviceTree()
{
    qDeleteAll(m_buildTops);
}

void CUserDeviceTree::FollowMainWindow(QObject *mainWindow)
{
    const CBroadcasts *b = CBroadcasts::Of(mainWindow);
    if (!b)
        return;
    connect(b, &CBroadcasts::sig_AddDevice, this, &CUserDeviceTree::slot_AddDevice);
    b->FollowTreeChanges(this);
}

bool CUserDeviceTree::HasChannelRight(const QString &key, int selector) const
{
    return UserRights::HasChannelRight(selector == 1 ? m_shown : m_checked, key, m_nKind);
}

void CUserDeviceTree::LoadChannelRights(int kind, int checkable, QMap<QString, QString> shown,
                                        QMap<QString, QString> checked)
{
    m_nKind = kind;
    m_nCheckable = checkable;
    m_shown = std::move(shown);
    m_checked = std::move(checked);
    m_pending = true;
    // Five trees of 10,000 devices each, four of them on hidden tabs, held the window for seconds.
    if (isVisible())
        ShowLastLoad();
}

QTreeWidget *CUserDeviceTree::treeWidget()
{
    ShowLastLoad();
    FinishBuild();
    return m_tree;
}

void CUserDeviceTree::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ShowLastLoad();
}

void CUserDeviceTree::ShowLastLoad()
{
    if (!m_pending)
        return;
    m_pending = false;
    // A click on another role or user mostly lists the same channels: building 10,000 devices
    // anew for each click held the window for seconds.
    QStringList keys = GrantingKeys(m_shown, m_nKind);
    const bool keep = m_inStep && m_nKind == m_builtKind && m_nCheckable == m_builtCheckable && keys == m_builtKeys;
    m_builtKind = m_nKind;
    m_builtCheckable = m_nCheckable;
    m_builtKeys = std::move(keys);
    if (keep) {
        if (m_building)
            return; // its end ticks the items for this load
        // As a new build leaves it: nothing chosen, every item shown and ticked anew, all expanded.
        m_tree->setCurrentItem(nullptr);
        m_tree->clearSelection();
        if (m_nCheckable == 1 || m_searched)
            for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
                ShowLoaded(m_tree->topLevelItem(i), m_searched);
        if (m_collapsed)
            StartExpansion();
        m_collapsed = m_searched = false;
        m_tree->scrollToTop();
        return;
    }
    StartBuild();
}

void CUserDeviceTree::StartBuild()
{
    DropBuild();
    m_builder->Clear();
    m_builder->InitGroupTree();
    // Built off the view: each item added to a shown tree told the view, 10,000 devices over.
    m_buildTops = m_tree->invisibleRootItem()->takeChildren();
    CDataCenter *center = CDataCenter::GetInstance();
    for (DEVICE_INFO *device = center->GetFirstDevice(); device; device = center->GetNextDevice()) {
        m_buildIds << device->ID;
        device->Release();
    }
    m_unbuilt = QSet<int>(m_buildIds.cbegin(), m_buildIds.cend());
    m_buildNext = 0;
    m_building = true;
    m_inStep = true; // until a change says otherwise
    if (m_buildIds.size() <= BuildAtOnce)
        FinishBuild();
    else
        m_buildTimer->start();
}

// Places the next devices in data-center order; true when none is left.
bool CUserDeviceTree::FillSlice(bool all)
{
    QElapsedTimer clock;
    clock.start();
    while (m_buildNext < m_buildIds.size()) {
        const int id = m_buildIds.at(m_buildNext++);
        m_unbuilt.remove(id);
        QTreeWidgetItem *item = nullptr;
        {
            CDeviceRef device(id);
            if (device)
                item = m_builder->FillDevice(device.get());
        }
        // Each device made ready as it comes: the end only ticks the groups.
        if (item && item->childCount() == 0) {
            delete item;
        } else if (item) {
            PrepareItem(item, false);
            ShowLoaded(item, false);
        }
        if (!all && m_buildNext % 16 == 0 && clock.elapsed() >= SliceMs)
            return false;
    }
    return true;
}

void CUserDeviceTree::FinishBuild()
{
    if (m_building) {
        FillSlice(true);
        EndBuild();
    }
    if (!m_expandQueue.isEmpty()) {
        ExpandSlice(true);
        EndExpansion();
    }
}

void CUserDeviceTree::EndBuild()
{
    m_buildTimer->stop();
    m_building = false;
    QList<QTreeWidgetItem *> tops = std::move(m_buildTops);
    m_buildTops.clear();
    tops += m_tree->invisibleRootItem()->takeChildren(); // a root group made during the build
    m_buildIds.clear();
    m_unbuilt.clear();
    for (int i = tops.size() - 1; i >= 0; --i)
        PrepareItem(tops.at(i), false);
    for (QTreeWidgetItem *top : tops)
        ShowGroups(top);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_tree->addTopLevelItems(tops);
    StartExpansion();
    m_collapsed = m_searched = false;
}

void CUserDeviceTree::DropBuild()
{
    // The items are about to go: nothing of them is to be opened.
    if (!m_expandQueue.isEmpty())
        EndExpansion();
    if (!m_building)
        return;
    m_buildTimer->stop();
    m_building = false;
    qDeleteAll(m_buildTops);
    m_buildTops.clear();
    m_buildIds.clear();
    m_unbuilt.clear();
}

// One expandAll of 10,000 devices laid out every row at once (about 170 ms). A device opened while
// its group is closed is only noted as open; a group opened from the top down lays out its own rows.
void CUserDeviceTree::StartExpansion()
{
    m_expandQueue.clear();
    m_expandNext = 0;
    QList<QTreeWidgetItem *> groups;
    QList<QTreeWidgetItem *> walk;
    for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i)
        walk << m_tree->topLevelItem(i);
    // The groups in display order, each closed before those below it: each then lays out only its
    // own rows, and the rows after it are closed ones.
    while (!walk.isEmpty()) {
        QTreeWidgetItem *item = walk.takeLast();
        if (ItemType(item) != CPlaybackDeviceTree::Group) {
            if (item->childCount() > 0)
                m_expandQueue << item;
            continue;
        }
        if (item->isExpanded())
            item->setExpanded(false);
        groups << item;
        for (int i = item->childCount() - 1; i >= 0; --i)
            walk << item->child(i);
    }
    if (m_expandQueue.size() <= BuildAtOnce) {
        m_expandQueue.clear();
        m_tree->expandAll();
        m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        return;
    }
    m_expandQueue += groups;
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_buildTimer->start();
}

// Opens the next items in order; true when none is left.
bool CUserDeviceTree::ExpandSlice(bool all)
{
    QElapsedTimer clock;
    clock.start();
    while (m_expandNext < m_expandQueue.size()) {
        m_expandQueue.at(m_expandNext++)->setExpanded(true);
        if (!all && m_expandNext % 16 == 0 && clock.elapsed() >= SliceMs)
            return false;
    }
    return true;
}

void CUserDeviceTree::EndExpansion()
{
    m_buildTimer->stop();
    m_expandQueue.clear();
    m_expandNext = 0;
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

void CUserDeviceTree::slot_refreshChannel(QTreeWidgetItem *deviceItem)
{
    m_inStep = false;
    if (m_pending)
        return;
    FinishBuild();
    m_builder->slot_refreshChannel(deviceItem);
    PrepareNewItems();
}

void CUserDeviceTree::slot_AddDevice(long lDevID)
{
    m_inStep = false;
    if (m_pending)
        return;
    FinishBuild();
    m_builder->slot_InsertDevice(lDevID);
    PrepareNewItems();
}

void CUserDeviceTree::slot_UpDateDevice(long lDevID)
{
    if (m_unbuilt.contains(int(lDevID)))
        return; // the build reads it as it is when it comes to it
    int group = 0;
    bool listsAny = false;
    {
        CDeviceRef device(static_cast<int>(lDevID));
        if (!device)
            return;
        group = device->OrgID;
        for (int n = 0; n < device->TotalChannel && !listsAny; ++n)
            listsAny = HasChannelRight(UserRights::ChannelKey(int(lDevID), n), 1);
    }
    QTreeWidgetItem *item = m_builder->FindDeviceItem(int(lDevID), group);
    QList<QTreeWidgetItem *> channels;
    for (int i = 0; item && i < item->childCount(); ++i)
        channels << item->child(i);
    m_builder->slot_UpDateDevice(lDevID);
    // A device not in the tree may list channels now; one whose channels changed may list none.
    if (!item) {
        m_inStep = m_inStep && !listsAny;
        return;
    }
    QList<QTreeWidgetItem *> now;
    for (int i = 0; i < item->childCount(); ++i)
        now << item->child(i);
    if (now == channels)
        return;
    m_inStep = false;
    // Only this device's items can be new: a walk of the whole tree for each update made the failed
    // logins of 10,000 offline devices hold the window for minutes.
    PrepareNewItems(item);
}

void CUserDeviceTree::slot_AddGroupOrg(long lOrgID)
{
    m_inStep = false;
    if (m_pending)
        return;
    FinishBuild();
    m_builder->slot_AddGroupOrg(lOrgID);
    PrepareNewItems();
}

void CUserDeviceTree::slot_DelDevice(long lDevID, long lOrgID)
{
    m_inStep = false;
    if (m_pending)
        return;
    FinishBuild();
    m_builder->slot_DelDevice(lDevID, lOrgID);
}

void CUserDeviceTree::slot_DropDevice(long lDevID, long lOrgID)
{
    m_inStep = false;
    if (m_pending)
        return;
    FinishBuild();
    m_builder->slot_DropDevice(lDevID, lOrgID);
}

void CUserDeviceTree::slot_UpDateGroup(long lOrgID)
{
    m_builder->slot_UpDateGroup(lOrgID);
}

void CUserDeviceTree::slot_DelGroup(long lOrgID)
{
    m_inStep = false;
    if (m_pending)
        return;
    FinishBuild();
    m_builder->slot_DelGroup(lOrgID);
}

void CUserDeviceTree::slot_DropGroup(long lChildID, long lParentID)
{
    m_inStep = false;
    if (m_pending)
        return;
    FinishBuild();
    m_builder->slot_DropGroup(lChildID, lParentID);
}

// The builder makes plain items; the items it made since the last pass get what this tree adds.
void CUserDeviceTree::PrepareNewItems(QTreeWidgetItem *within, bool spread)
{
    // The column fits its contents once, at the end: fitted after each item's change, it measured
    // every item again for each one (minutes for 10,000 devices).
    QHeaderView *header = m_tree->header();
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    if (within) {
        PrepareItem(within, spread);
    } else {
        for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i)
            PrepareItem(m_tree->topLevelItem(i), spread);
    }
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

// A new device gets its icon and is dropped when no channel of it is listed; new groups and devices
// start unticked and new channels ticked as the checked map says, their ticks spread upwards.
void CUserDeviceTree::PrepareItem(QTreeWidgetItem *item, bool spread)
{
    const bool fresh = !item->data(0, PreparedRole).toBool();
    item->setData(0, PreparedRole, true);
    const int type = ItemType(item);
    if (type == CPlaybackDeviceTree::Channel) {
        if (fresh && spread && m_nCheckable == 1) {
            const QString key = UserRights::ChannelKey(item->data(0, CPlaybackDeviceTree::TreeDeviceRole).toInt(),
                                                       item->data(0, CPlaybackDeviceTree::TreeIdRole).toInt());
            item->setCheckState(0, HasChannelRight(key, 2) ? Qt::Checked : Qt::Unchecked);
            onTreeItemCheckChange(item, 0);
        }
        return;
    }
    if (fresh && type == CPlaybackDeviceTree::Device) {
        if (item->childCount() == 0) {
            delete item;
            return;
        }
        item->setIcon(0, DeviceIcon(item->data(0, CPlaybackDeviceTree::TreeIdRole).toInt()));
    }
    if (fresh && spread && m_nCheckable == 1)
        item->setCheckState(0, Qt::Unchecked);
    for (int i = item->childCount() - 1; i >= 0; --i)
        PrepareItem(item->child(i), spread);
}

// One pass from the bottom: a tick spread from each channel in turn walked every sibling of
// each group above it, for every channel of the tree.
Qt::CheckState CUserDeviceTree::ShowLoaded(QTreeWidgetItem *item, bool unhide)
{
    if (unhide && item->isHidden())
        item->setHidden(false);
    Qt::CheckState state = Qt::Unchecked;
    if (ItemType(item) == CPlaybackDeviceTree::Channel) {
        if (HasChannelRight(UserRights::ChannelKey(item->data(0, CPlaybackDeviceTree::TreeDeviceRole).toInt(),
                                                   item->data(0, CPlaybackDeviceTree::TreeIdRole).toInt()),
                            2))
            state = Qt::Checked;
    }
    for (int i = 0; i < item->childCount(); ++i) {
        const Qt::CheckState child = ShowLoaded(item->child(i), unhide);
        state = i == 0 || child == state ? child : Qt::PartiallyChecked;
    }
    return SetLoadedState(item, state);
}

Qt::CheckState CUserDeviceTree::ShowGroups(QTreeWidgetItem *item)
{
    if (ItemType(item) != CPlaybackDeviceTree::Group)
        return Qt::CheckState(item->data(0, Qt::CheckStateRole).toInt());
    Qt::CheckState state = Qt::Unchecked;
    for (int i = 0; i < item->childCount(); ++i) {
        const Qt::CheckState child = ShowGroups(item->child(i));
        state = i == 0 || child == state ? child : Qt::PartiallyChecked;
    }
    return SetLoadedState(item, state);
}

Qt::CheckState CUserDeviceTree::SetLoadedState(QTreeWidgetItem *item, Qt::CheckState state)
{
    if (m_nCheckable != 1)
        return state;
    const QVariant had = item->data(0, Qt::CheckStateRole);
    if (!had.isValid() || had.toInt() != state)
        item->setCheckState(0, state);
    return state;
}

void CUserDeviceTree::onTreeItemCheckChange(QTreeWidgetItem *item, int column)
{
    if (!item || m_nCheckable != 1 || column != 0)
        return;
    SetChildrenCheckState(item);
    SetParentCheckState(item);
}

void CUserDeviceTree::SetChildrenCheckState(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i) {
        item->child(i)->setCheckState(0, item->checkState(0));
        SetChildrenCheckState(item->child(i));
    }
}

void CUserDeviceTree::SetParentCheckState(QTreeWidgetItem *item)
{
    QTreeWidgetItem *parent = item->parent();
    if (!parent)
        return;
    const Qt::CheckState state = item->checkState(0);
    parent->setCheckState(0, state);
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->checkState(0) != state) {
            parent->setCheckState(0, Qt::PartiallyChecked);
            break;
        }
    SetParentCheckState(parent);
}

void CUserDeviceTree::GetChannelRights(QMap<QString, QString> *out)
{
    if (!out)
        return;
    // A load that ticks nothing needs no items to say so (saving a new user read five trees); while
    // its items are being built the operator cannot have ticked any.
    if ((m_pending || m_building) && GrantingKeys(m_checked, m_nKind).isEmpty())
        return;
    ShowLastLoad();
    FinishBuild();
    const QString bit = QString::number(1 << m_nKind);
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const QTreeWidgetItem *item = *it;
        if (ItemType(item) == CPlaybackDeviceTree::Channel && item->checkState(0) == Qt::Checked)
            out->insert(UserRights::ChannelKey(item->data(0, CPlaybackDeviceTree::TreeDeviceRole).toInt(),
                                               item->data(0, CPlaybackDeviceTree::TreeIdRole).toInt()),
                        bit);
    }
}
