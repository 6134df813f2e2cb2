#pragma once

#include <QTableWidgetItem>

// The column-0 item of a list that grows only on top and never loses a row: its number (1 on top)
// follows from the rows that were already listed when it went in, so a new row renumbers nothing.
class CEventNumberItem : public QTableWidgetItem
{
public:
    // `rowsBefore`: the table's row count just before this item's row went in on top.
    explicit CEventNumberItem(int rowsBefore);
    ~CEventNumberItem() override;

    QVariant data(int role) const override;

private:
    int m_nRowsBefore;
};
