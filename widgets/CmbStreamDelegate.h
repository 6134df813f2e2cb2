#pragma once

#include <QStyledItemDelegate>

// A column whose editor chooses main or sub stream; the choice is stored as its text (edit role)
// and as 1 (main) or 2 (sub) under Qt::UserRole.
class CmbStreamDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CmbStreamDelegate(QObject *parent = nullptr);
    ~CmbStreamDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
};
