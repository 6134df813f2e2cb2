#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

class CPlaybackDeviceTree;
class CSearchEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The groups, devices and channels of the data center for one kind of channel right (0 Preview
// .. 4 focus): the channels a "shown" rights map grants are listed, those a "checked" map grants
// start ticked, ticks spread down and up, and the ticked channels are read back as a rights map.
// GUI thread only.
class CUserDeviceTree : public QWidget
{
    Q_OBJECT
public:
    explicit CUserDeviceTree(QWidget *parent = nullptr);
    ~CUserDeviceTree() override;

    // Rebuilds the whole tree; `checkable` 1 for editing (check boxes), 0 for viewing.
    void LoadChannelRights(int kind, int checkable, QMap<QString, QString> shown, QMap<QString, QString> checked);
    // Inserts every ticked channel with this tree's right bit; an existing key is overwritten.
    void GetChannelRights(QMap<QString, QString> *out) const;
    // Selector 1 tests the shown map, any other value the checked map.
    bool HasChannelRight(const QString &key, int selector) const;

    int Kind() const { return m_nKind; }
    bool Checkable() const { return m_nCheckable == 1; }
    QTreeWidget *treeWidget() const { return m_tree; }
    // The main window's device and group broadcasts reach the tree.
    void FollowMainWindow(QObject *mainWindow);

public slots:
    void onTreeItemCheckChange(QTreeWidgetItem *item, int column);
    // The main window's device and group changes; the items they make follow the kind, check
    // boxes and maps of the last load.
    void slot_refreshChannel(QTreeWidgetItem *deviceItem);
    void slot_AddDevice(long lDevID);
    void slot_UpDateDevice(long lDevID);
    void slot_AddGroupOrg(long lOrgID);
    void slot_DelDevice(long lDevID, long lOrgID);
    void slot_DropDevice(long lDevID, long lOrgID);
    void slot_UpDateGroup(long lOrgID);
    void slot_DelGroup(long lOrgID);
    void slot_DropGroup(long lChildID, long lParentID);

private:
    static void SetChildrenCheckState(QTreeWidgetItem *item);
    static void SetParentCheckState(QTreeWidgetItem *item);
    // Prepares the new items of the whole tree, or of `within` and below.
    void PrepareNewItems(QTreeWidgetItem *within = nullptr);
    void PrepareItem(QTreeWidgetItem *item);

    CSearchEdit *m_lineSearch;
    QTreeWidget *m_tree;
    CPlaybackDeviceTree *m_builder;
    int m_nKind = 0;
    int m_nCheckable = 0;
    QMap<QString, QString> m_shown;
    QMap<QString, QString> m_checked;
};
