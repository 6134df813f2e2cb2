#pragma once

#include <QHash>
#include <QVector>
#include <QWidget>

class CDeviceTreeWidget;
class CSearchEdit;
class QTreeWidgetItem;
struct DEVICE_INFO;
struct GroupOrgRecord;

// The panel pages embed to pick a device, a video channel or an alarm input: a search line over
// the organisation groups of the data center with the devices logged in at the moment. It follows
// the main window's device and group signals once Follow() has been given the window. Items can
// be dragged out (tag "2"); nothing can be dropped in. GUI thread only.
//
// Column 0 of every item: Qt::UserRole + 3 the kind (0 group, 1 device, 2 video channel, 3 alarm
// input), Qt::UserRole + 1 the id (group id, device id, or the channel / input from 0) and, on
// channel and input items, Qt::UserRole + 2 the device id.
class CLoginDeviceTree : public QWidget
{
    Q_OBJECT
public:
    enum Kind { KIND_GROUP = 0, KIND_DEVICE = 1, KIND_CHANNEL = 2, KIND_ALARM_INPUT = 3 };
    enum Role { ROLE_ID = Qt::UserRole + 1, ROLE_DEVICE = Qt::UserRole + 2, ROLE_KIND = Qt::UserRole + 3 };

    // Mode 0: devices list their video channels; 1: also their alarm inputs; 2: no children.
    CLoginDeviceTree(QWidget *parent, int mode);
    ~CLoginDeviceTree() override;

    // Follows the device and group broadcasts of the main window (CBroadcasts, its child).
    void Follow(QObject *mainWindow);
    void setDragAllowed(bool allowed);
    void selectDevice(int deviceId);

    CDeviceTreeWidget *Tree() const { return m_tree; }
    CSearchEdit *SearchLine() const { return m_search; }
    QTreeWidgetItem *RootGroupItem() const { return m_root; }
    QTreeWidgetItem *findGroupItem(QTreeWidgetItem *start, int groupId) const;
    QTreeWidgetItem *findDeviceItem(int deviceId, int fallbackGroupId) const;

signals:
    void sig_currentCHNNL(int deviceId, int channel, int type);
    void sig_ChannelDouble(int deviceId, int channel);
    void sig_disable();

public slots:
    void slot_refreshChannel(QTreeWidgetItem *item);
    void slot_AddDevice(long deviceId);
    void slot_DelDevice(long deviceId, long groupId);
    void slot_UpDateDevice(long deviceId);
    void slot_DropDevice(long deviceId, long groupId);
    void slot_DelGroup(long groupId);
    void slot_UpDateGroup(long groupId);
    void slot_AddGroupOrg(long groupId);
    void slot_DropGroup(long childId, long fatherId);
    void slot_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void slot_itemDoubleClicked(QTreeWidgetItem *item, int column);

private:
    QTreeWidgetItem *addGroupItem(const GroupOrgRecord &group, int depth = 0);
    bool hasDeviceInGroup(int deviceId, int groupId) const;
    void addDeviceItem(QTreeWidgetItem *groupItem, const DEVICE_INFO *device);
    QTreeWidgetItem *makeChannelItem(int deviceId, int index, int kind) const;
    void removeItem(QTreeWidgetItem *item, bool deleteItem);
    void forgetItem(QTreeWidgetItem *item);
    QTreeWidgetItem *deviceItemIn(int deviceId, const QTreeWidgetItem *group) const;

    // Kept in step with every item added or deleted, so that a device's update is not a walk of
    // its group (thousands of devices). A device normally has one item; a stale group can leave two.
    QHash<int, QTreeWidgetItem *> m_groupItems;
    QHash<int, QVector<QTreeWidgetItem *>> m_deviceItems;

    CSearchEdit *m_search;
    CDeviceTreeWidget *m_tree;
    QTreeWidgetItem *m_root = nullptr;
    int m_mode;
};
