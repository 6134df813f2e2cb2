#include "pages/events/CEventNumberItem.h"

#include <QTableWidget>

CEventNumberItem::CEventNumberItem(int rowsBefore) : m_nRowsBefore(rowsBefore)
{
}

CEventNumberItem::~CEventNumberItem() = default;

QVariant CEventNumberItem::data(int role) const
{
    // Every row that went in later sits above this one.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        if (const QTableWidget *table = tableWidget())
            return QString::number(table->rowCount() - m_nRowsBefore);
    return QTableWidgetItem::data(role);
}
