/*
 * Gives combo rows a fixed 24-pixel height through one invisible icon shared by every entry, and
 * reads or selects entries by stored value or exact text.
 */
#include "widgets/ComboRows.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>

namespace {
const QSize kRowIcon(1, 24);

const QIcon &rowIcon()
{
    // Built once, on first use, by which time a GUI application exists for the pixmap.
    static const QIcon icon = [] {
        QPixmap pixmap(kRowIcon);
        pixmap.fill(Qt::transparent);
        return QIcon(pixmap);
    }();
    return icon;
}
} // namespace

void SetComboRowHeight(QComboBox *combo)
{
    combo->setIconSize(kRowIcon);
}

void AddComboRow(QComboBox *combo, const QString &text, const QVariant &data)
{
    SetComboRowHeight(combo);
    combo->addItem(rowIcon(), text, data);
}

int ComboRowValue(const QComboBox *combo, int index)
{
    if (index < 0 || index >= combo->count())
        return 0;
    // An entry without an int value also yields 0.
    return combo->itemData(index, Qt::UserRole).toInt();
}

void SelectComboText(QComboBox *combo, const QString &text)
{
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}
