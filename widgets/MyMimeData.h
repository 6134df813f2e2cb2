#pragma once

#include <QMimeData>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

// The drag payload of the program's trees: the dragged item itself, answering to "mydata" beside
// the tree's drag tag as plain text.
//
// A drag runs its own event loop, in which queued notices (a device going offline) may delete the
// dragged item: the payload keeps the item's place in its tree and looks it up again when asked.
class MyMimeData : public QMimeData
{
    Q_OBJECT
public:
    MyMimeData();
    ~MyMimeData() override;

    void setItem(QTreeWidgetItem *item);
    // The dragged item while it still exists; null once it (or its tree) has been deleted.
    QTreeWidgetItem *getItem() const;

    bool hasFormat(const QString &mimeType) const override;

private:
    QTreeWidgetItem *m_item = nullptr; // not owned; only an item outside any tree is handed back as is
    bool m_inTree = false;
    QPointer<QTreeWidget> m_tree;
    QPersistentModelIndex m_index; // invalidated by the tree's model when the item goes
    QStringList m_formats;
};
