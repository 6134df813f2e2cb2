/*
 * Edits a cell through a two-entry combo: the editor gets translated main and sub stream rows, is
 * set from the cell's text, and on commit writes back both the shown text and the entry's 1 or 2
 * value.
 */
#include "widgets/CmbStreamDelegate.h"

#include "app/CInitLanguage.h"
#include "widgets/ComboRows.h"

#include <QComboBox>

CmbStreamDelegate::CmbStreamDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
}

CmbStreamDelegate::~CmbStreamDelegate() = default;

QWidget *CmbStreamDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    const CInitLanguage *language = CInitLanguage::GetInstance();
    AddComboRow(combo, language->translate(QStringLiteral("EventCfg.Main Stream")), 1);
    AddComboRow(combo, language->translate(QStringLiteral("EventCfg.Sub Stream")), 2);
    return combo;
}

void CmbStreamDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    // Text without an exact, case-sensitive match leaves no entry current.
    SelectComboText(combo, index.data(Qt::EditRole).toString());
}

void CmbStreamDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    model->setData(index, combo->currentText(), Qt::EditRole);
    // The value is the entry's data set by AddComboRow, the same one ComboRowValue reads.
    model->setData(index, combo->currentData(Qt::UserRole), Qt::UserRole);
}

void CmbStreamDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
