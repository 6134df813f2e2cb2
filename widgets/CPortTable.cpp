/*
 * Keeps column 0 of a table in step with two optional features: row numbers written into the
 * column-0 items, and a check-all header whose box mirrors those items' check states. Model
 * signals trigger renumbering after inserts, removals and layout changes. A cellChanged in column
 * 0 resyncs the header, while bulk writes block signals and resync once at the end.
 */
#include "widgets/CPortTable.h"

#include "widgets/CElidedTextTips.h"

#include "widgets/CCheckBoxHeaderView.h"

CPortTable::CPortTable(QWidget *parent) : QTableWidget(parent)
{
    verticalHeader()->hide();
    CElidedTextTips::Install(this);
    // Only the rows that moved get new numbers; a sort moves them all.
    QAbstractItemModel *rows = model();
    connect(rows, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int) { writeRowNumbers(first); });
    connect(rows, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int) { writeRowNumbers(first); });
    connect(rows, &QAbstractItemModel::layoutChanged, this, [this] { writeRowNumbers(); });
}

CPortTable::~CPortTable() = default;

void CPortTable::setRowNumbers()
{
    m_bRowNumbers = true;
    writeRowNumbers();
}

void CPortTable::writeRowNumbers(int firstRow)
{
    if (!m_bRowNumbers)
        return;
    // A number is no check mark: listeners of cellChanged would recount every row for each one.
    const bool blocked = blockSignals(true);
    // Rows without a column-0 item are skipped and get no number.
    for (int row = qMax(0, firstRow); row < rowCount(); ++row) {
        QTableWidgetItem *item = this->item(row, 0);
        const QString number = QString::number(row + 1);
        // Text that already matches is not written again.
        if (item && item->text() != number)
            item->setText(number);
    }
    blockSignals(blocked);
}

void CPortTable::setCheckHeader(CCheckBoxHeaderView *header)
{
    setHorizontalHeader(header);
    m_pCheckHeader = header;
    // UniqueConnection keeps repeated calls from connecting the slots twice.
    connect(header, &CCheckBoxHeaderView::sig_HeardCheck, this, &CPortTable::slot_setAllChecked, Qt::UniqueConnection);
    connect(this, &QTableWidget::cellChanged, this, &CPortTable::slot_cellChanged, Qt::UniqueConnection);
}

Qt::CheckState CPortTable::columnCheckState() const
{
    int checked = 0;
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
        if (const QTableWidgetItem *item = this->item(row, 0))
            checked += item->checkState() == Qt::Checked ? 1 : 0;
    // StateOf turns the checked count and the row total into the box's state.
    return CCheckBoxHeaderView::StateOf(checked, rows);
}

void CPortTable::syncCheckHeader()
{
    if (m_pCheckHeader)
        m_pCheckHeader->setChecked(columnCheckState());
}

void CPortTable::slot_cellChanged(int, int column)
{
    if (column == 0)
        syncCheckHeader();
}

void CPortTable::slot_setAllChecked(bool checked)
{
    // Blocking avoids one header sync per row through cellChanged.
    const bool blocked = blockSignals(true);
    for (int row = 0; row < rowCount(); ++row)
        if (QTableWidgetItem *item = this->item(row, 0))
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    blockSignals(blocked);
    // An empty table keeps the box as the press left it.
    if (rowCount() > 0)
        syncCheckHeader();
}
