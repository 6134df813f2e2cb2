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
    // The numbers as the next paint writes them (also called by the paint).
    void writeRowNumbers();

public slots:
    void slot_setAllChecked(bool checked);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_bRowNumbers = false;
};
