#pragma once

#include <QString>
#include <QVariant>

class QComboBox;

// Combo rows of the program's look: every entry carries a transparent 1 x 24 icon and the combo's
// icon size is 1 x 24, which makes each row 24 pixels high. The value goes under Qt::UserRole.
void SetComboRowHeight(QComboBox *combo);
void AddComboRow(QComboBox *combo, const QString &text, const QVariant &data = QVariant());
// The value of the entry at `index` as an int; 0 when there is no such entry.
int ComboRowValue(const QComboBox *combo, int index);
// Makes the entry of exactly that text current; none when no entry has it.
void SelectComboText(QComboBox *combo, const QString &text);
