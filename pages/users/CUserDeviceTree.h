#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QWidget>

class CPlaybackDeviceTree;
class CSearchEdit;
class QTimer;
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

    // Shows the tree for these maps; `checkable` 1 for editing (check boxes), 0 for viewing. The
    // items of the last load stay when they list the same channels: only their ticks are set again.
    // A tree out of sight is built when it is shown or its items are asked for; a large one is
    // built in slices between which the window paints, and finished at once when asked for.
    void LoadChannelRights(int kind, int checkable, QMap<QString, QString> shown, QMap<QString, QString> checked);
    // Inserts every ticked channel with this tree's right bit; an existing key is overwritten.
    void GetChannelRights(QMap<QString, QString> *out);
    // Selector 1 tests the shown map, any other value the checked map.
    bool HasChannelRight(const QString &key, int selector) const;

    int Kind() const { return m_nKind; }
    bool Checkable() const { return m_nCheckable == 1; }
    QTreeWidget *treeWidget();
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

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Builds or re-ticks the items for the last load when it has not been shown yet.
    void ShowLastLoad();
    // The build of the items off the view: started, one slice (or all that is left), ended.
    void StartBuild();
    bool FillSlice(bool all);
    void FinishBuild();
    void EndBuild();
    void DropBuild();
    // The items opened as one expandAll opens them: a large tree in slices (the devices while their
    // groups are closed, then the groups from the top down), a small one at once.
    void StartExpansion();
    bool ExpandSlice(bool all);
    void EndExpansion();
    static void SetChildrenCheckState(QTreeWidgetItem *item);
    static void SetParentCheckState(QTreeWidgetItem *item);
    // Prepares the new items of the whole tree, or of `within` and below; `spread` passes each new
    // channel's tick up to its device and groups.
    void PrepareNewItems(QTreeWidgetItem *within = nullptr, bool spread = true);
    void PrepareItem(QTreeWidgetItem *item, bool spread);
    // Each channel ticked as the checked map says and each device and group as its children are,
    // every item shown again when `unhide`; returns the item's state.
    Qt::CheckState ShowLoaded(QTreeWidgetItem *item, bool unhide);
    // The groups ticked as their children are, the devices as they stand.
    Qt::CheckState ShowGroups(QTreeWidgetItem *item);
    Qt::CheckState SetLoadedState(QTreeWidgetItem *item, Qt::CheckState state);

    CSearchEdit *m_lineSearch;
    QTreeWidget *m_tree;
    CPlaybackDeviceTree *m_builder;
    int m_nKind = 0;
    int m_nCheckable = 0;
    QMap<QString, QString> m_shown;
    QMap<QString, QString> m_checked;
    // The items follow the data center as a new load would build them; a change that may place
    // them otherwise (an added, moved or removed device or group) has the next load build anew.
    bool m_inStep = false;
    // A load not shown yet; the device and group changes until then are left to its build.
    bool m_pending = false;
    // What the items were built for.
    int m_builtKind = -1;
    int m_builtCheckable = -1;
    QStringList m_builtKeys;
    // A build under way: the devices still to place, the items made so far off the view.
    bool m_building = false;
    QList<int> m_buildIds;
    int m_buildNext = 0;
    QSet<int> m_unbuilt;
    QList<QTreeWidgetItem *> m_buildTops;
    QTimer *m_buildTimer;
    // An expansion under way: the items still to open, in order.
    QList<QTreeWidgetItem *> m_expandQueue;
    int m_expandNext = 0;
    // Since the last build the operator collapsed an item or searched (which hides items).
    bool m_collapsed = false;
    bool m_searched = false;
};
