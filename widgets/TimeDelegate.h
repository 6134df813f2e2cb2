#pragma once

#include <QStyledItemDelegate>

// A column of stay or dwell times in seconds: its editor takes whole seconds from 5 to 43200, and a
// shorter or emptied entry is stored as 5.
class TimeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum { MinSeconds = 5, MaxSeconds = 43200 };

    explicit TimeDelegate(QObject *parent = nullptr);
    ~TimeDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
};
