#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include "msg/InnerMsg.h"

struct GroupOrgRecord;
class QTreeWidget;
class QTreeWidgetItem;

// The device tree of one live page as a view of the model: groups, the devices of each group and,
// once a device is logged in, its video channels and alarm outputs. It builds the tree from the
// data center and follows every change through its slots, which the panel connects to the main
// window's and the configuration controller's signals.
//
// Page 0 records its items in the model's device and group records (and clears them again when its
// items go); pages 1 to 3 look their items up in their own tree. Every slot that is handed an id
// the model does not know does nothing. GUI thread only.
class CDeviceTreeBuilder : public QObject
{
    Q_OBJECT
public:
    CDeviceTreeBuilder(QTreeWidget *tree, int page, QObject *parent = nullptr);
    ~CDeviceTreeBuilder() override;

    int page() const { return m_page; }
    QTreeWidgetItem *rootItem() const { return m_root; }

    // From this many devices on, the panel's tree makes a group's devices when the group is opened.
    enum { LazyTreeFrom = 1000 };
    // Groups, their devices and channels. From `lazyFrom` devices on (0: never) a group's devices
    // wait, behind the group's expand indicator, until the group is first expanded.
    void BuildTree(int lazyFrom = 0);
    void BuildOnlineDeviceChannels();
    // Makes the devices of every group that still waits (a search looks at every item).
    void BuildWaitingGroups();
    bool IsWaiting(int groupId) const { return m_waiting.contains(groupId); }
    // False when the group or one of its parents is missing; on success the record's tree item is
    // this tree's item of the group.
    bool BuildGroupItem(GroupOrgRecord &group);
    void BuildDeviceItem(QTreeWidgetItem *groupItem, int devId);

    QTreeWidgetItem *FindGroupItem(QTreeWidgetItem *from, int groupId) const;
    QTreeWidgetItem *FindDeviceItem(int devId, int groupId) const;
    static bool IsAncestorItem(QTreeWidgetItem *a, QTreeWidgetItem *b);
    // This tree's item of a device or a group; null when there is none.
    QTreeWidgetItem *DeviceItem(int devId) const;
    QTreeWidgetItem *GroupItem(int groupId) const;

public slots:
    void slot_CreateDevChannelItem(QTreeWidgetItem *pParent, long lDevID, int nChannelNo, int nAlarmChannel, bool bIpc);
    void slot_SetDevImage(long lID, int nImage, bool bIpc);
    void slot_SetChannelImage(long lID, int nChannel, int nImage, bool bIpc, bool bAlarm);
    void slot_AddDevice(long lDevID);
    void slot_UpdateDevice(long lDevID);
    void slot_DropDevice(long devId, long groupId);
    void slot_DeleteDevTreeItem(long lID, bool bDeleteItem);
    void slot_DeleteDevTreeItem(QTreeWidgetItem *pCurNode, bool bDeleteItem);
    void slot_AddGroupOrg(long lOrgID);
    void slot_EditGroup(long lID);
    void slot_DropGroup(long nchildID, long nfatherID);
    void slot_DeleteOrgItem(long lDevID, bool bDelete);
    void slot_OnLogicMsgNotify(const Inner_Msg_t &msg);
    void slot_RefreshChannelName(long lDevID);
    void slot_GetChannelNameRes(long lDevID, int nResult);

signals:
    void OnCreateDevChannelItem(QTreeWidgetItem *pItem, long lDevID, int nChannelNo, int nAlarmChannel, bool bIpc);
    void OnSetDevImage(long lID, int nImage, bool bIpc);
    void OnDeleteDevTreeItem(long lDevID, bool bDeleteItem);

private:
    bool buildGroupItem(GroupOrgRecord &group, int depth);
    QTreeWidgetItem *groupItemFor(int groupId);
    void forgetItem(QTreeWidgetItem *item);
    void buildGroupsOnly(const QList<QPair<int, int>> &devices);
    void buildWaitingGroup(QTreeWidgetItem *groupItem);
    void buildWaiting(const QSet<int> &groupIds);
    void buildDeviceWithChannels(QTreeWidgetItem *groupItem, int devId);
    // The channel build and the device-state notification: channels and icon of a logged-in device.
    void emitOnline(int devId, bool online);

    QTreeWidget *m_tree;
    QTreeWidgetItem *m_root = nullptr;
    const int m_page;
    QHash<int, QTreeWidgetItem *> m_groupItems;   // this tree's group items by id
    QSet<int> m_waiting;                          // groups whose devices are not made yet
    QHash<QPair<int, int>, int> m_waitingOutputs; // (device, output) -> icon state, while its group waits
};
