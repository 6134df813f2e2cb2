#include "widgets/CPortTable.h"

#include <QHeaderView>

CPortTable::CPortTable(QWidget *parent) : QTableWidget(parent)
{
    verticalHeader()->hide();
}

CPortTable::~CPortTable() = default;

void CPortTable::setRowNumbers()
{
    m_bRowNumbers = true;
}

void CPortTable::writeRowNumbers()
{
    if (!m_bRowNumbers)
        return;
    for (int row = 0; row < rowCount(); ++row) {
        QTableWidgetItem *item = this->item(row, 0);
        const QString number = QString::number(row + 1);
        if (item && item->text() != number)
            item->setText(number);
    }
}

void CPortTable::slot_setAllChecked(bool checked)
{
    for (int row = 0; row < rowCount(); ++row)
        if (QTableWidgetItem *item = this->item(row, 0))
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CPortTable::paintEvent(QPaintEvent *event)
{
    // After a sort the numbers again run 1, 2, 3 from the top.
    writeRowNumbers();
    QTableWidget::paintEvent(event);
}
