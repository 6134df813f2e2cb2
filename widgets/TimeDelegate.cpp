/*
 * Edits a number of seconds in a line edit whose validator accepts only the listed ranges, and
 * writes the text back, raising anything under the minimum to it.
 */
#include "widgets/TimeDelegate.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

TimeDelegate::TimeDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
}

TimeDelegate::~TimeDelegate() = default;

QWidget *TimeDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *edit = new QLineEdit(parent);
    // 10-9999, 5-9, 10000-39999, 40000-42999, 43000-43199, 43200: no sign, no leading zero.
    static const QRegularExpression seconds(
        QStringLiteral("^(?:[1-9][0-9]{1,3}|[5-9]|[1-3][0-9]{4}|4[0-2][0-9]{3}|43[01][0-9]{2}|43200)$"));
    edit->setValidator(new QRegularExpressionValidator(seconds, edit));
    return edit;
}

void TimeDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
}

void TimeDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    QString text = static_cast<QLineEdit *>(editor)->text();
    // The validator lets the edit hold intermediate text such as 4 or an empty field; toInt gives
    // 4 or 0, so either is stored as 5.
    if (text.toInt() < MinSeconds)
        text = QString::number(MinSeconds);
    model->setData(index, text, Qt::EditRole);
}

void TimeDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The editor covers exactly the cell.
    editor->setGeometry(option.rect);
}
