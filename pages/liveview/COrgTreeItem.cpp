/*
 * Builds tree items that keep their node record inside themselves and put its address in column
 * 0's NodeRole data, which NodeOf reads back from any item.
 */
#include "pages/liveview/COrgTreeItem.h"

COrgTreeItem::COrgTreeItem(int nodeType, int id, int channel, const QString &text)
{
    m_node.nodeType = nodeType;
    m_node.id = id;
    m_node.channel = channel;
    QTreeWidgetItem::setData(0, NodeRole, QVariant::fromValue<qint64>(reinterpret_cast<qint64>(&m_node)));
    setText(text);
}

COrgTreeItem::~COrgTreeItem() = default;

void COrgTreeItem::setText(const QString &text)
{
    QTreeWidgetItem::setText(0, text);
    setToolTip(0, text);
}

OrgTreeNode *COrgTreeItem::NodeOf(const QTreeWidgetItem *item)
{
    // An item without NodeRole data yields 0 here, so the result is null.
    return item ? reinterpret_cast<OrgTreeNode *>(item->data(0, NodeRole).toLongLong()) : nullptr;
}
