#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

struct DEVICE_INFO;
struct GroupOrgRecord;
class QTreeWidget;
class QTreeWidgetItem;

// The groups, devices and channels of the data center in a tree, kept in step with the changes the
// main window announces. Items carry their id, device id and kind in the roles below and hold no
// copy of a model record: every step reads the data center by id. Ids the data center does not know
// change nothing. GUI thread only.
class CPlaybackDeviceTree : public QObject
{
    Q_OBJECT
public:
    enum { TreeIdRole = Qt::UserRole + 1, TreeDeviceRole = Qt::UserRole + 2, TreeTypeRole = Qt::UserRole + 3 };
    enum TreeItemType { Group = 0, Device = 1, Channel = 2 };

    // How channel items are made: the default name key, whether a channel is listed (by its device
    // and channel; by default when the current user may play it back) and whether it gets a check box.
    struct Rules
    {
        QString channelKey = QStringLiteral("PlayBack.Channel");
        std::function<bool(int, int)> listed;
        bool checkable = false;
    };

    CPlaybackDeviceTree(QTreeWidget *tree, const Rules &rules, QObject *parent = nullptr);
    ~CPlaybackDeviceTree() override;

    QTreeWidget *tree() const { return m_tree; }
    QTreeWidgetItem *rootItem() const { return m_root; }

    // Empties the tree and forgets its root, before it is built again.
    void Clear();
    int InitGroupTree();
    int InsertGroupItem(GroupOrgRecord &group);
    QTreeWidgetItem *FindGroupItem(QTreeWidgetItem *start, int groupId) const;
    void InsertDeviceItem(QTreeWidgetItem *groupItem, DEVICE_INFO *device);
    QTreeWidgetItem *FindDeviceItem(int devId, int groupId) const;
    int IsDeviceInGroup(int devId, int groupId) const;
    void DeleteTreeItem(QTreeWidgetItem *item, bool deleteSelf);
    // Every device of the data center under its group, then the tree expanded. From `lazyFrom`
    // devices on (0: never) only the groups are made: a group's devices wait, behind the group's
    // expand indicator, until the group is first expanded.
    void FillAllDevices(int lazyFrom = 0);
    // Makes the devices of every group that still waits (a search looks at every item).
    void BuildWaitingGroups();
    bool IsWaiting(int groupId) const { return m_waiting.contains(groupId); }
    // One device of the data center under its group, as the whole fill places it; its item.
    QTreeWidgetItem *FillDevice(DEVICE_INFO *device);
    // The devices that are logged in (not expanded).
    void FillLoggedInDevices();

    // A device's text: its name, or its address when the name is empty.
    static QString DeviceText(const DEVICE_INFO &device);

public slots:
    void slot_refreshChannel(QTreeWidgetItem *deviceItem);
    void slot_InsertDevice(long lDevID);
    void slot_UpDateDevice(long lDevID);
    void slot_DelDevice(long lDevID, long lOrgID);
    void slot_DropDevice(long lDevID, long lOrgID);
    void slot_AddGroupOrg(long lOrgID);
    void slot_UpDateGroup(long lOrgID);
    void slot_DelGroup(long lOrgID);
    void slot_DropGroup(long lChildID, long lParentID);

signals:
    // A channel item is about to be deleted (with its device, its group, or by a refresh).
    void sig_channelItemGoing(QTreeWidgetItem *item);

private:
    int insertGroupItem(GroupOrgRecord &group, int depth);
    QTreeWidgetItem *newGroupItem(const GroupOrgRecord &group) const;
    void announceChannels(QTreeWidgetItem *item);
    void forgetGroup(QTreeWidgetItem *item);
    void fillGroupsOnly(const QSet<int> &groups);
    void buildWaitingGroup(QTreeWidgetItem *groupItem);
    // One walk of the devices for all of them: a walk each made the first search quadratic.
    void buildWaiting(const QSet<int> &groupIds);

    QTreeWidget *m_tree;
    Rules m_rules;
    QTreeWidgetItem *m_root = nullptr;
    // The group items below the root by id: a walk for each of 10,000 device updates passed every
    // device of the tree each time.
    QHash<int, QTreeWidgetItem *> m_groups;
    QSet<int> m_waiting; // groups whose devices are not made yet
};
