#pragma once

#include <QMimeData>
#include <QStringList>

class QTreeWidgetItem;

// The drag payload of the program's trees: the dragged item itself, answering to "mydata" beside
// the tree's drag tag as plain text.
class MyMimeData : public QMimeData
{
    Q_OBJECT
public:
    MyMimeData();
    ~MyMimeData() override;

    void setItem(QTreeWidgetItem *item) { m_item = item; }
    QTreeWidgetItem *getItem() const { return m_item; }

    bool hasFormat(const QString &mimeType) const override;

private:
    QTreeWidgetItem *m_item = nullptr; // not owned
    QStringList m_formats;
};
