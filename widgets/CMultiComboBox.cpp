/*
 * A combo box of check items: each item's ticked state lives in its user data as a bool, and its
 * icon mirrors that state. Presses on the icon column toggle the item instead of opening or
 * closing the list, whether the box is closed or the list is open.
 */
#include "widgets/CMultiComboBox.h"

#include "app/CAppContext.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QMouseEvent>

namespace {
QIcon CheckIcon(bool checked)
{
    return QIcon(CAppContext::GetInstance()->m_strResourceDir
                 + (checked ? QStringLiteral("/Dialog/Checked.png") : QStringLiteral("/Dialog/Unchecked.png")));
}
} // namespace

CMultiComboBox::CMultiComboBox(QWidget *parent) : QComboBox(parent)
{
}

CMultiComboBox::~CMultiComboBox() = default;

void CMultiComboBox::addCheckItem(const QString &text, bool checked)
{
    addItem(CheckIcon(checked), text, checked);
}

void CMultiComboBox::toggleItem(int index)
{
    // An out-of-range index, such as the -1 of an empty box, does nothing.
    if (index < 0 || index >= count())
        return;
    const bool checked = !itemData(index).toBool();
    setItemIcon(index, CheckIcon(checked));
    setItemData(index, checked);
}

bool CMultiComboBox::onIcon(int x) const
{
    // The column runs from the left edge to the icon width: with 16-pixel icons, x from 0 to 16
    // counts.
    return x >= 0 && x <= iconSize().width();
}

void CMultiComboBox::mousePressEvent(QMouseEvent *event)
{
    if (onIcon(event->pos().x())) {
        toggleItem(currentIndex());
        return;
    }
    QComboBox::mousePressEvent(event);
}

// The list asks to close after a row was chosen: a row chosen on its icon is ticked instead.
void CMultiComboBox::hidePopup()
{
    if (onIcon(mapFromGlobal(QCursor::pos()).x())) {
        toggleItem(view()->currentIndex().row());
        return;
    }
    QComboBox::hidePopup();
}
