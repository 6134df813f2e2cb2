/*
 * Declares the numbered-choice delegate whose editors are built on each edit from the withNone
 * setting.
 */
#pragma once

#include <QStyledItemDelegate>

// A column whose editor chooses a number from 1 to 128, optionally preceded by "EventCfg.None".
class ComboboxDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ComboboxDelegate(QObject *parent = nullptr);
    ~ComboboxDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Read at each createEditor, so a change affects only editors made afterwards; open ones keep
    // their entries.
    bool withNone = false;
};
