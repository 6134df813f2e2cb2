/*
 * Maps a device id to its row in one item model, following removals and appends as they happen and
 * otherwise rebuilding itself by one full walk. Row answers from the hash when the index is not
 * stale, checking a hit against the model. Moves, resets, layout changes, edits of the id role and
 * inserts not at the end set the stale flag, so the next lookup rebuilds. While not stale the hash
 * holds exactly one entry per model row, so a miss can be answered with -1 without walking.
 */
#include "pages/devices/CDeviceRowIndex.h"

#include <QAbstractItemModel>

CDeviceRowIndex::CDeviceRowIndex(QAbstractItemModel *model, int column, int role)
    : QObject(model), m_model(model), m_column(column), m_role(role)
{
    const auto stale = [this] { m_stale = true; };
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { Inserted(first, last); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { Removing(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { Removed(first, last); });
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
    // A miss is trusted only when not stale, because then every row's id is in the hash.
    if (!m_stale) {
        const auto found = m_rows.constFind(id);
        if (found == m_rows.constEnd())
            return -1;
        if (Holds(*found, id))
            return *found;
    }
    // Reached when stale, or when the hit named a row that no longer holds the id.
    Rebuild();
    return m_rows.value(id, -1);
}

bool CDeviceRowIndex::Holds(int row, qint64 id) const
{
    // A row past the end gives an invalid variant, so Holds is false and Row rebuilds.
    const QVariant held = row < m_model->rowCount() ? m_model->index(row, m_column).data(m_role) : QVariant();
    return held.isValid() && held.toLongLong() == id;
}

void CDeviceRowIndex::Removing(int first, int last)
{
    if (m_stale)
        return;
    for (int row = first; row <= last; ++row) {
        const QVariant held = m_model->index(row, m_column).data(m_role);
        const auto found = held.isValid() ? m_rows.find(held.toLongLong()) : m_rows.end();
        // Only the entry pointing at this very row is dropped; with a duplicate id the hash names
        // another row, which is kept.
        if (found != m_rows.end() && *found == row)
            m_rows.erase(found);
    }
}

void CDeviceRowIndex::Removed(int first, int last)
{
    if (m_stale)
        return;
    const int gone = last - first + 1;
    // Example: rows 0..9 with rows 3..4 removed: gone is 2, and the entry for row 7 becomes 5.
    for (int &row : m_rows)
        if (row > last)
            row -= gone;
    // An id held by a removed row and a later one: the later one is its first row now.
    m_stale = m_rows.size() != m_model->rowCount();
}

void CDeviceRowIndex::Inserted(int first, int last)
{
    // Rows put before others move those: made anew at the next lookup.
    if (m_stale || last != m_model->rowCount() - 1) {
        m_stale = true;
        return;
    }
    for (int row = first; row <= last; ++row) {
        const QVariant held = m_model->index(row, m_column).data(m_role);
        if (held.isValid() && !m_rows.contains(held.toLongLong()))
            m_rows.insert(held.toLongLong(), row);
    }
    // Stale when a new row's id was invalid or already listed, since then the entry count no
    // longer matches the row count.
    m_stale = m_rows.size() != m_model->rowCount();
}

void CDeviceRowIndex::Rebuild() const
{
    m_rows.clear();
    // The first row of an id, as a walk from the top finds it.
    for (int row = m_model->rowCount() - 1; row >= 0; --row) {
        const QVariant held = m_model->index(row, m_column).data(m_role);
        if (held.isValid())
            m_rows.insert(held.toLongLong(), row);
    }
    m_stale = false;
}
