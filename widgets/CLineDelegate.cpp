/*
 * Edits an item's text in a line edit limited to 16 characters and placed to the right of the
 * item's icon.
 */
#include "widgets/CLineDelegate.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {
const int kMaxChars = 16;
const int kIndent = 30;
} // namespace

CLineDelegate::CLineDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
}

CLineDelegate::~CLineDelegate() = default;

QWidget *CLineDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *line = new QLineEdit(parent);
    // The validator refuses any text over 16 characters while the user types.
    line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^.{0,16}$")), line));
    return line;
}

void CLineDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
}

void CLineDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QString text = static_cast<QLineEdit *>(editor)->text();
    // An empty line writes nothing, so the old value stays.
    if (!text.isEmpty() && text.size() <= kMaxChars)
        model->setData(index, text, Qt::EditRole);
}

void CLineDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const QRect cell = option.rect;
    // Example: a cell at x 10 and 200 wide gives an editor at x 40, 170 wide.
    editor->setGeometry(cell.x() + kIndent, cell.y(), cell.width() - kIndent, cell.height());
}
