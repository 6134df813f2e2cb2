#include "pages/devices/CDeviceRowIndex.h"

#include <QAbstractItemModel>
#include <QTableWidget>

CDeviceRowIndex::CDeviceRowIndex(QTableWidget *table, int column, int role)
    : QObject(table), m_table(table), m_column(column), m_role(role)
{
    QAbstractItemModel *model = table->model();
    const auto stale = [this] { m_stale = true; };
    connect(model, &QAbstractItemModel::rowsInserted, this, stale);
    connect(model, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(model, &QAbstractItemModel::rowsMoved, this, stale);
    connect(model, &QAbstractItemModel::modelReset, this, stale);
    connect(model, &QAbstractItemModel::layoutChanged, this, stale);
    // An item put in place or given another id; a new text leaves the ids alone.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QVector<int> &roles) {
                if (from.column() <= m_column && m_column <= to.column() && (roles.isEmpty() || roles.contains(m_role)))
                    m_stale = true;
            });
}

int CDeviceRowIndex::Row(qint64 id) const
{
    if (!m_stale) {
        const auto found = m_rows.constFind(id);
        if (found == m_rows.constEnd())
            return -1;
        if (Holds(*found, id))
            return *found;
    }
    Rebuild();
    return m_rows.value(id, -1);
}

bool CDeviceRowIndex::Holds(int row, qint64 id) const
{
    const QTableWidgetItem *item = row < m_table->rowCount() ? m_table->item(row, m_column) : nullptr;
    return item && item->data(m_role).toLongLong() == id;
}

void CDeviceRowIndex::Rebuild() const
{
    m_rows.clear();
    // The first row of an id, as a walk from the top finds it.
    for (int row = m_table->rowCount() - 1; row >= 0; --row)
        if (const QTableWidgetItem *item = m_table->item(row, m_column))
            m_rows.insert(item->data(m_role).toLongLong(), row);
    m_stale = false;
}
