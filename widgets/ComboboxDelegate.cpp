/*
 * Edits a cell through a combo of the numbers 1 to 128, led by a translated none entry when
 * withNone is set; the editor is selected from the cell's text and commits only that text.
 */
#include "widgets/ComboboxDelegate.h"

#include "app/CInitLanguage.h"
#include "widgets/ComboRows.h"

#include <QComboBox>

ComboboxDelegate::ComboboxDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
}

ComboboxDelegate::~ComboboxDelegate() = default;

QWidget *ComboboxDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    // With the none entry present, number n sits at index n rather than n - 1.
    if (withNone)
        AddComboRow(combo, CInitLanguage::GetInstance()->translate(QStringLiteral("EventCfg.None")));
    for (int number = 1; number <= 128; ++number)
        AddComboRow(combo, QString::number(number));
    return combo;
}

void ComboboxDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    SelectComboText(combo, index.data(Qt::EditRole).toString());
}

void ComboboxDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // Nothing goes under Qt::UserRole, as these rows carry no value.
    model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
}

void ComboboxDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
