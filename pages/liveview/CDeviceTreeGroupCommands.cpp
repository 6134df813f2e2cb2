/*
 * Carries out the device tree's group commands. The menu entries open the group dialog, or ask
 * before deleting a group, and a drop inside the tree is checked against the data center's records
 * before it becomes a move. Every change goes to the page host that CLiveViewWidget::PageHost
 * returns; when there is none, a delete or move is dropped without a message. The group comes from
 * the tree's current item or from the dragged item, read through COrgTreeItem::NodeOf.
 */
#include "pages/liveview/CDeviceTreeGroupCommands.h"

#include "app/CInitLanguage.h"
#include "model/CDataCenter.h"
#include "model/DEVICE_INFO.h"
#include "pages/liveview/CDeviceTreeBuilder.h"
#include "pages/liveview/CDeviceTreeMenu.h"
#include "pages/liveview/CLivePageHost.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/CVideoGroupAddDialog.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/InformationBox.h"

CDeviceTreeGroupCommands::CDeviceTreeGroupCommands(CDeviceTreeWidget *tree, QObject *parent)
    : QObject(parent), m_tree(tree)
{
}

// The long argument is not read, and an action other than the three group entries does nothing.
void CDeviceTreeGroupCommands::slot_GroupCommand(int action, long)
{
    // The group is read from the tree's current item, as each command does.
    if (action == CDeviceTreeMenu::AddGroup)
        slot_AddGroup_click();
    else if (action == CDeviceTreeMenu::EditGroup)
        slot_EditGroup_click();
    else if (action == CDeviceTreeMenu::DeleteGroup)
        slot_DelGroup_click();
}

void CDeviceTreeGroupCommands::slot_AddGroup_click()
{
    CVideoGroupAddDialog dialog;
    dialog.resize(320, 120);
    dialog.exec();
}

void CDeviceTreeGroupCommands::slot_EditGroup_click()
{
    CVideoGroupAddDialog dialog;
    dialog.SetRenameMode();
    // With no current item, or one without a node, the dialog keeps its own m_nId and still opens
    // in rename mode.
    if (const OrgTreeNode *node = COrgTreeItem::NodeOf(m_tree->currentItem()))
        dialog.m_nId = node->id;
    dialog.resize(320, 120);
    dialog.exec();
}

void CDeviceTreeGroupCommands::slot_DelGroup_click()
{
    const QString question =
        CInitLanguage::GetInstance()->translate(QStringLiteral("LiveView.Are you sure to delete the groud?"));
    // Only an answer of 1 goes on; any other answer ends the command.
    if (InformationBox::Ask(question) != 1)
        return;
    const OrgTreeNode *node = COrgTreeItem::NodeOf(m_tree->currentItem());
    GroupOrgRecord group;
    CLivePageHost *host = CLiveViewWidget::PageHost();
    // A missing node or host, or a lookup with any nonzero result, ends the command without a
    // message; the host is given the record's id, not the node's.
    if (!node || !host || CDataCenter::GetInstance()->GetGroupOrg(node->id, &group) != 0)
        return;
    host->DelGroupOrg(group.nId);
}

void CDeviceTreeGroupCommands::slot_drag(QTreeWidgetItem *dragged, QTreeWidgetItem *target)
{
    const OrgTreeNode *from = COrgTreeItem::NodeOf(dragged);
    const OrgTreeNode *to = COrgTreeItem::NodeOf(target);
    if (!from || !to || from->nodeType == OrgTreeNode::Channel || to->nodeType != OrgTreeNode::Group
        || CDeviceTreeMenu::IsCloudGroup(to->id))
        return;
    if (from->nodeType == OrgTreeNode::Device)
        MoveDevice(from->id, to->id);
    else if (from->nodeType == OrgTreeNode::Group)
        MoveGroup(dragged, target, from->id, to->id);
}

void CDeviceTreeGroupCommands::MoveDevice(int devId, int groupId)
{
    CLivePageHost *host = CLiveViewWidget::PageHost();
    DEVICE_INFO *stored = CDataCenter::GetInstance()->FindDevice(devId);
    if (!stored)
        return;
    int from = 0;
    {
        DEVICE_INFO::FieldLock fields(*stored);
        from = stored->OrgID;
    }
    // Release pairs with the FindDevice above and runs before every early return below, once the
    // field lock has already ended with its scope.
    stored->Release();
    // A device that sits in a cloud group is never moved out of it, and a drop on its own group
    // does nothing.
    if (from == groupId || CDeviceTreeMenu::IsCloudGroup(from) || !host)
        return;
    host->MoveDevice(devId, groupId);
}

void CDeviceTreeGroupCommands::MoveGroup(QTreeWidgetItem *dragged, QTreeWidgetItem *target, int groupId, int targetId)
{
    CLivePageHost *host = CLiveViewWidget::PageHost();
    GroupOrgRecord group;
    if (!host || CDataCenter::GetInstance()->GetGroupOrg(groupId, &group) != 0 || group.nParentId == targetId
        || CDeviceTreeBuilder::IsAncestorItem(dragged, target))
        return;
    host->MoveGroup(groupId, targetId);
}
