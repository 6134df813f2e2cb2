/*
 * Keeps each device table's rows as plain fields and builds cell texts, check states, state icons
 * and the id and button roles only when a view asks through data(). Rows come in through Reset or
 * Append, usually built by RowOf. They leave through Remove or RemoveIds, and they change through
 * Update, SetState and SetButtons, each of which signals only the cells it touched. m_checked
 * counts the checked rows next to each row's own flag, so every path that adds, removes or checks
 * rows keeps the two in step, and CheckState reads only the count. Model texts and state icons are
 * cached in mutable fields on first use.
 */
#include "pages/devices/CDeviceTableModel.h"

#include "app/CAppContext.h"
#include "app/Tr.h"
#include "engine/FieldText.h"
#include "model/DEVICE_INFO.h"
#include "pages/devices/CDeviceRowTexts.h"
#include "video/LiveWindowWalk.h"
#include "widgets/CCheckBoxHeaderView.h"
#include "widgets/CIPTableWidgetItem.h"

#include <algorithm>
#include <numeric>

CDeviceTableModel::Row CDeviceTableModel::RowOf(const DEVICE_INFO &device, const QString &groupName)
{
    Row row;
    row.id = device.ID;
    row.groupId = device.OrgID;
    row.name = LiveWindowWalk::DeviceLabel(&device);
    row.address = QString::fromUtf8(FieldText(device.Adress));
    row.mac = QString::fromUtf8(FieldText(device.MAC));
    row.groupName = groupName;
    row.port = uint(device.Port);
    row.fac = device.DevFac;
    row.type = device.DevType;
    return row;
}

CDeviceTableModel::CDeviceTableModel(const QStringList &headers, bool checkable, QObject *parent)
    : QAbstractTableModel(parent), m_headers(headers), m_checkable(checkable)
{
}

CDeviceTableModel::~CDeviceTableModel() = default;

int CDeviceTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CDeviceTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant CDeviceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags CDeviceTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_checkable && index.column() == COL_NO)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

// Each fac's text is looked up once and then served from the cache. Reset clears the cache, so the
// texts are read again after the rows are replaced.
QString CDeviceTableModel::ModelText(int fac) const
{
    auto found = m_modelTexts.constFind(fac);
    if (found == m_modelTexts.constEnd())
        found = m_modelTexts.insert(fac, CDeviceRowTexts::ModelText(fac));
    return *found;
}

// Both frames of the two-frame strip are reloaded only when the resource directory's path changes.
// Frame 0 is the online icon and frame 1 the offline one. The returned reference stays valid until
// a later path change replaces the pixmaps.
const QPixmap &CDeviceTableModel::StateIcon(bool online) const
{
    const QString strip = CAppContext::GetInstance()->m_strResourceDir + QStringLiteral("/Devices/OnlineState.png");
    if (strip != m_stateStrip) {
        m_stateStrip = strip;
        for (int frame = 0; frame < 2; ++frame)
            m_stateIcons[frame] = CAppContext::GetStripPixmap(strip, 2, frame);
    }
    return m_stateIcons[online ? 0 : 1];
}

QString CDeviceTableModel::Text(const Row &row, int rowNumber, int column) const
{
    switch (column) {
    // The number is the row's position plus one, not a stored value, so a sort renumbers rows 1..n
    // from the top. The third row reads "3".
    case COL_NO: return QString::number(rowNumber + 1);
    case COL_NAME: return row.name;
    case COL_ADDRESS: return row.address;
    case COL_MODEL: return ModelText(row.fac);
    case COL_TYPE: return Tr(CDeviceRowTexts::TypeKey(row.type));
    case COL_PORT: return QString::number(row.port);
    case COL_MAC: return row.mac;
    case COL_GROUP: return row.groupName;
    // The stored key is translated on every call, so a language change shows at the next repaint.
    case COL_STATE: return Tr(row.stateKey);
    default: return QString();
    }
}

QVariant CDeviceTableModel::data(const QModelIndex &index, int role) const
{
    // Columns past COL_STATE give no data, even when the headers name more columns.
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() > COL_STATE)
        return QVariant();
    const Row &row = m_rows[size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return Text(row, index.row(), column);
    case Qt::TextAlignmentRole: return int(Qt::AlignHCenter | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        if (m_checkable && column == COL_NO)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        break;
    case Qt::DecorationRole:
        if (column == COL_STATE)
            return StateIcon(row.online);
        break;
    case ROLE_ID:
        if (column == COL_NAME)
            return row.id;
        if (column == COL_GROUP)
            return qlonglong(row.groupId);
        break;
    case ROLE_BUTTONS:
        if (column == COL_STATE)
            return row.buttons;
        break;
    default: break;
    }
    return QVariant();
}

bool CDeviceTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only check changes are accepted, and flags() allows them only in column 0 of a checkable
    // model.
    if (!index.isValid() || role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    Row &row = m_rows[size_t(index.row())];
    const bool checked = value.toInt() == Qt::Checked;
    // An unchanged mark returns true without touching m_checked, so a repeated check cannot count
    // a row twice.
    if (row.checked == checked)
        return true;
    row.checked = checked;
    m_checked += checked ? 1 : -1;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::CheckState CDeviceTableModel::CheckState() const
{
    return CCheckBoxHeaderView::StateOf(m_checked, int(m_rows.size()));
}

void CDeviceTableModel::SetAllChecked(bool checked)
{
    // An empty table returns early, because the signal's last index would be row -1.
    if (!m_checkable || m_rows.empty())
        return;
    for (Row &row : m_rows)
        row.checked = checked;
    m_checked = checked ? int(m_rows.size()) : 0;
    emit dataChanged(index(0, COL_NO), index(int(m_rows.size()) - 1, COL_NO), {Qt::CheckStateRole});
}

// Row positions are ranked rather than the rows themselves. The rows then move once, and every
// persistent index is mapped from its old row to its new one, so selections and the current cell
// follow their rows.
void CDeviceTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column > COL_STATE || m_rows.size() < 2)
        return;
    const size_t rows = m_rows.size();
    // The keys once, not once a comparison.
    std::vector<QString> texts;
    std::vector<qint64> addresses;
    texts.reserve(rows);
    for (size_t r = 0; r < rows; ++r) {
        texts.push_back(Text(m_rows[r], int(r), column));
        if (column == COL_ADDRESS)
            addresses.push_back(CIPTableWidgetItem::AddressKey(texts.back()));
    }
    // As the address items order themselves: by number, by text only between two that are none.
    const auto less = [&](size_t a, size_t b) {
        // When either key is zero or above, the comparison is numeric, so a row with a negative
        // key sorts before any row with a key. Keys -1 and 5 put the -1 row first in ascending
        // order. Two negative keys fall back to the text.
        if (column == COL_ADDRESS && (addresses[a] >= 0 || addresses[b] >= 0))
            return addresses[a] < addresses[b];
        return texts[a].compare(texts[b]) < 0;
    };
    std::vector<size_t> byRank;
    byRank.resize(rows);
    std::iota(byRank.begin(), byRank.end(), size_t(0));
    // Descending swaps the comparator's arguments instead of reversing the result, so rows with
    // equal keys keep their current order in both directions.
    if (order == Qt::AscendingOrder)
        std::stable_sort(byRank.begin(), byRank.end(), less);
    else
        std::stable_sort(byRank.begin(), byRank.end(), [&](size_t a, size_t b) { return less(b, a); });

    // The layout signals bracket the move, so views never see half-moved rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> sorted;
    sorted.reserve(rows);
    std::vector<int> newRow;
    newRow.resize(rows);
    for (size_t r = 0; r < rows; ++r) {
        // newRow maps an old position to its new one, because byRank[r] is the old position of the
        // row that lands at r. byRank {2,0,1} gives newRow {1,2,0}.
        newRow[byRank[r]] = int(r);
        sorted.push_back(std::move(m_rows[byRank[r]]));
    }
    m_rows = std::move(sorted);
    // At this point the persistent indexes still name the old rows, and each one is mapped through
    // newRow.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from)
        to << this->index(newRow[size_t(index.row())], index.column());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Check marks, the count and the model-text cache are all cleared inside one reset, so views and
// the check header resync from modelReset.
void CDeviceTableModel::Reset(std::vector<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    for (Row &row : m_rows)
        row.checked = false;
    m_checked = 0;
    m_modelTexts.clear();
    endResetModel();
}

void CDeviceTableModel::Append(Row row)
{
    const int at = int(m_rows.size());
    // An appended row always starts unchecked, so m_checked needs no change.
    row.checked = false;
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

void CDeviceTableModel::Remove(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_checked -= m_rows[size_t(row)].checked ? 1 : 0;
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void CDeviceTableModel::RemoveIds(const QSet<qint64> &ids)
{
    // The walk goes from the bottom up so that removing a run never shifts rows still to be
    // visited above it. With ids at rows 2, 3 and 5 of 6, row 5 goes alone, then rows 2-3 go in
    // one signal.
    for (int last = int(m_rows.size()) - 1; last >= 0; --last) {
        if (!ids.contains(m_rows[size_t(last)].id))
            continue;
        int first = last;
        while (first > 0 && ids.contains(m_rows[size_t(first - 1)].id))
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        for (int row = first; row <= last; ++row)
            m_checked -= m_rows[size_t(row)].checked ? 1 : 0;
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        // Setting last to first lets the loop's decrement resume just above the removed run.
        last = first;
    }
}

void CDeviceTableModel::RowChanged(int row, int firstColumn, int lastColumn, const QVector<int> &roles)
{
    // A change a cell: a view repaints a changed cell only where it shows it, but its whole viewport
    // for a span of cells, wherever the row is (a login storm changes rows far out of view).
    for (int column = firstColumn; column <= lastColumn; ++column)
        emit dataChanged(index(row, column), index(row, column), roles);
}

// The row index is not checked, so it must be valid. The check mark, state key, online flag and
// buttons are copied from the stored row, so fields fresh from RowOf do not wipe them.
void CDeviceTableModel::Update(int row, Row fields)
{
    Row &kept = m_rows[size_t(row)];
    fields.checked = kept.checked;
    fields.stateKey = kept.stateKey;
    fields.online = kept.online;
    fields.buttons = kept.buttons;
    kept = std::move(fields);
    // The id stays: the row index need not be made anew (a login storm updates every row).
    RowChanged(row, COL_NAME, COL_MAC, {Qt::DisplayRole, Qt::EditRole});
    // The group column also signals ROLE_ID, because the new fields may carry another group id.
    RowChanged(row, COL_GROUP, COL_GROUP, {Qt::DisplayRole, Qt::EditRole, ROLE_ID});
}

void CDeviceTableModel::SetState(int row, const char *key, bool online)
{
    Row &kept = m_rows[size_t(row)];
    // The pointer is stored, not the characters, so the key must outlive the row. It is translated
    // on each display.
    kept.stateKey = key;
    kept.online = online;
    RowChanged(row, COL_STATE, COL_STATE, {Qt::DisplayRole, Qt::DecorationRole});
}

void CDeviceTableModel::SetButtons(int row, int flags)
{
    // The row index is not checked, so it must be valid.
    m_rows[size_t(row)].buttons = flags;
    RowChanged(row, COL_STATE, COL_STATE, {ROLE_BUTTONS});
}
