#pragma once

#include <QTreeWidgetItem>

#include "pages/liveview/OrgTreeNode.h"

// An item of a device tree that owns its node record, so the record goes with the item.
class COrgTreeItem : public QTreeWidgetItem
{
public:
    enum { NodeRole = Qt::UserRole + 1, IconKindRole = Qt::UserRole + 2 };

    COrgTreeItem(int nodeType, int id, int channel, const QString &text);
    ~COrgTreeItem() override;

    OrgTreeNode *node() { return &m_node; }
    void setText(const QString &text);

    // The node record of any item of the trees; null when it carries none.
    static OrgTreeNode *NodeOf(const QTreeWidgetItem *item);
    static bool IsGroup(const OrgTreeNode *node)
    {
        return node && (node->nodeType == OrgTreeNode::Group || node->nodeType == OrgTreeNode::TypedGroup);
    }

private:
    OrgTreeNode m_node;
};
