#pragma once

#include <QModelIndex>
#include <QWidget>

class CDeviceTreeBuilder;
class CDeviceTreeCommands;
class CDeviceTreeOps;
class CDeviceTreeWidget;
class CSearchEdit;
class QAction;
class QFrame;
class QMenu;
class QTreeWidgetItem;

// The organisations panel of live page `page` (0 to 3): a search line over the device tree.
//
// What the page connects (the panel's interface to it):
// - its grid's sig_DragEvent(QTreeWidgetItem*, int) to slot_DragEvent (an item dropped on window n);
// - commands()'s signals: sig_ChangeWndNum(int) to its layout change, DIRECTLY ("open all" reads
//   the window count back from CAppContext right after asking); sig_setActiceWnd(int) to the main
//   window's setActiceWnd (the id is page * 1000 + index); sig_PostLogicMsg to the main window's
//   PostLogicMsg; sig_ShowRemoteConfigure to its slot_ShowRemoteConfigure; sig_IoControl and
//   sig_GetChannelName to the configuration controller; sig_GroupCommand to the group commands;
// - Devicetree()'s sig_drop to the moves of devices and groups;
// - the main window's model and state signals to builder()'s slots of the same names, and the
//   configuration controller's channel-name signals to slot_RefreshChannelName and
//   slot_GetChannelNameRes.
// The page's active window, window count and show mode are read from CAppContext; opening, closing,
// logins and talk go to CRealPlayHandle (or the operations given by SetOps). GUI thread only.
class COrganizationswnd : public QWidget
{
    Q_OBJECT
public:
    COrganizationswnd(int page, QWidget *parent = nullptr);
    ~COrganizationswnd() override;

    int page() const { return m_page; }
    CDeviceTreeWidget *Devicetree() const { return m_tree; }
    CSearchEdit *lineSearch() const { return m_search; }
    // The model-following slots (the main window's signals connect to them) and the requests.
    CDeviceTreeBuilder *builder() const { return m_builder; }
    CDeviceTreeCommands *commands() const { return m_commands; }
    void SetOps(CDeviceTreeOps *ops);

    // The entries of the context menu of an item (action ids), and the menu itself (the caller owns it).
    QList<int> MenuEntries(QTreeWidgetItem *item) const;
    // Whether the current user may change devices and groups (asked of the page host).
    static bool MayChangeDevices();
    QMenu *BuildMenu(QTreeWidgetItem *item);

    QTreeWidgetItem *FindGroupItem(QTreeWidgetItem *from, int groupId) const;
    QTreeWidgetItem *FindDeviceItem(int devId, int groupId) const;
    static bool IsAncestorItem(QTreeWidgetItem *a, QTreeWidgetItem *b);

public slots:
    void OnNMDblclkTree1(const QModelIndex &index);
    void slot_DragEvent(QTreeWidgetItem *item, int n);
    void slot_rightclick(const QModelIndex &index);
    void slot_RClickAddGroup();
    void Onmenutriggered(QAction *action);
    void slot_sort_click() {}

private:
    void runMenu(QMenu *menu);

    const int m_page;
    QFrame *m_frame = nullptr;
    CSearchEdit *m_search = nullptr;
    CDeviceTreeWidget *m_tree = nullptr;
    CDeviceTreeBuilder *m_builder = nullptr;
    CDeviceTreeCommands *m_commands = nullptr;
};
