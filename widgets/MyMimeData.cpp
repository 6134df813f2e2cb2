/*
 * Holds a dragged tree item as its place in the tree's model: setItem turns the item's chain of
 * row numbers into a persistent index, and getItem walks the rows of that index back down the tree
 * to find the item again.
 */
#include "widgets/MyMimeData.h"

#include <QTreeWidget>
#include <QVector>

namespace {
// The rows from the top level down to the item.
QVector<int> PathOf(const QTreeWidgetItem *item)
{
    QVector<int> rows;
    for (; item; item = item->parent()) {
        // Each step records the item's row among its parent's children, or among the top-level
        // items; e.g. the second child of the third top-level item gives {2, 1}.
        const QTreeWidgetItem *parent = item->parent();
        rows.prepend(parent ? parent->indexOfChild(const_cast<QTreeWidgetItem *>(item))
                            : item->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)));
    }
    return rows;
}
} // namespace

MyMimeData::MyMimeData() : m_formats{QStringLiteral("mydata")}
{
}

MyMimeData::~MyMimeData() = default;

void MyMimeData::setItem(QTreeWidgetItem *item)
{
    m_item = item;
    m_tree = item ? item->treeWidget() : nullptr;
    // An item without a tree keeps only the raw pointer.
    m_inTree = !m_tree.isNull();
    m_index = QPersistentModelIndex();
    if (!m_inTree)
        return;
    QModelIndex index;
    // The column-0 index is built from the top down, one row at a time.
    for (int row : PathOf(item))
        index = m_tree->model()->index(row, 0, index);
    m_index = index;
}

QTreeWidgetItem *MyMimeData::getItem() const
{
    if (!m_inTree)
        return m_item;
    // Null when the tree was deleted or the model invalidated the index on the item's removal.
    if (!m_tree || !m_index.isValid())
        return nullptr;
    QVector<int> rows;
    for (QModelIndex index = m_index; index.isValid(); index = index.parent())
        rows.prepend(index.row());
    // The persistent index follows row shifts above the item, so the lookup uses its current rows.
    QTreeWidgetItem *item = m_tree->topLevelItem(rows.value(0, -1));
    for (int i = 1; item && i < rows.size(); ++i)
        item = item->child(rows[i]);
    return item;
}

bool MyMimeData::hasFormat(const QString &mimeType) const
{
    // mydata is answered without any data having been set for it.
    return m_formats.contains(mimeType) || QMimeData::hasFormat(mimeType);
}
