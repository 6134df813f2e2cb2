#pragma once

#include <QStyledItemDelegate>

// A column edited in a line of at most 16 characters, indented 30 pixels for the item's icon; an
// emptied line keeps the old value.
class CLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CLineDelegate(QObject *parent = nullptr);
    ~CLineDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
};
