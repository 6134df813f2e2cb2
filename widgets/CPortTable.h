#pragma once

#include <QTableWidget>

// The check-list table: may number its rows in column 0 and checks or unchecks every row's
// column-0 item on request. GUI thread only.
class CPortTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit CPortTable(QWidget *parent = nullptr);
    ~CPortTable() override;

    // Numbering cannot be turned off again; every row then needs a column-0 item.
    void setRowNumbers();
    // Numbers the rows from `firstRow` down, 1, 2, 3 from the top, without cellChanged. The table
    // does it itself on inserts, removals and sorts; a caller that sets a column-0 item calls it.
    void writeRowNumbers(int firstRow = 0);

public slots:
    void slot_setAllChecked(bool checked);

private:
    bool m_bRowNumbers = false;
};
