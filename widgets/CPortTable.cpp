#include "widgets/CPortTable.h"

#include <QHeaderView>

CPortTable::CPortTable(QWidget *parent) : QTableWidget(parent)
{
    verticalHeader()->hide();
    // Only the rows that moved get new numbers; a sort moves them all.
    QAbstractItemModel *rows = model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int) { writeRowNumbers(first); });
    connect(rows, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int) { writeRowNumbers(first); });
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
    for (int row = qMax(0, firstRow); row < rowCount(); ++row) {
        QTableWidgetItem *item = this->item(row, 0);
        const QString number = QString::number(row + 1);
        if (item && item->text() != number)
            item->setText(number);
    }
    blockSignals(blocked);
}

void CPortTable::slot_setAllChecked(bool checked)
{
    for (int row = 0; row < rowCount(); ++row)
        if (QTableWidgetItem *item = this->item(row, 0))
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}
