#pragma once

#include <QPointer>
#include <QTableWidget>

class CCheckBoxHeaderView;

// The check-list table: may number its rows in column 0 and checks or unchecks every row's
// column-0 item on request; its check-all header follows those check marks. GUI thread only.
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

    // Installs `header` as the horizontal header: a press on its box checks or unchecks every row,
    // and its box shows whether none, some or all rows of column 0 are checked.
    void setCheckHeader(CCheckBoxHeaderView *header);
    // Column 0 over all rows; a row without an item there counts as unchecked, an empty table as
    // unchecked.
    Qt::CheckState columnCheckState() const;
    // The header's box from column 0, for a caller that wrote check marks with signals blocked.
    void syncCheckHeader();

public slots:
    // The header is updated once afterwards, not once a row.
    void slot_setAllChecked(bool checked);

private slots:
    void slot_cellChanged(int row, int column);

private:
    bool m_bRowNumbers = false;
    QPointer<CCheckBoxHeaderView> m_pCheckHeader;
};
