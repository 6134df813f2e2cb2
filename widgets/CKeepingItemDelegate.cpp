/*
 * Hands each editor the view lets go to keep first; only those it refuses reach the standard
 * destroyEditor.
 */
#include "widgets/CKeepingItemDelegate.h"

CKeepingItemDelegate::CKeepingItemDelegate(std::function<bool(QWidget *)> keep, QObject *parent)
    : QStyledItemDelegate(parent), m_keep(std::move(keep))
{
}

void CKeepingItemDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (!m_keep(editor))
        QStyledItemDelegate::destroyEditor(editor, index);
}
