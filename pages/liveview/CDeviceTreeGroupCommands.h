#pragma once

#include <QObject>

class CDeviceTreeWidget;
class QTreeWidgetItem;

// The group commands of a device tree: add, rename and delete a group (menu entries 320, 321,
// 319) and the move of a device or group dropped on a group inside the tree. They change the
// model through the main window (the page host) and the data center; the trees follow the main
// window's signals, never the command directly. The cloud-account groups take no drop and give
// none of their devices. GUI thread only.
class CDeviceTreeGroupCommands : public QObject
{
    Q_OBJECT
public:
    CDeviceTreeGroupCommands(CDeviceTreeWidget *tree, QObject *parent = nullptr);

public slots:
    // The tree menu's group entry with the current item's group.
    void slot_GroupCommand(int action, long groupId);
    void slot_AddGroup_click();
    void slot_EditGroup_click();
    void slot_DelGroup_click();
    void slot_drag(QTreeWidgetItem *dragged, QTreeWidgetItem *target);

private:
    void MoveDevice(int devId, int groupId);
    void MoveGroup(QTreeWidgetItem *dragged, QTreeWidgetItem *target, int groupId, int targetId);

    CDeviceTreeWidget *m_tree;
};
