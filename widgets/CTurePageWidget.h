#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The paging bar under a table that holds all its rows and scrolls: pages are derived from the
// table's height and its vertical scroll bar. GUI thread only.
class CTurePageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CTurePageWidget(QWidget *parent = nullptr);
    ~CTurePageWidget() override;

    void setView(QTableView *view);
    void updatePageInfo();

    // -1 without a table.
    int RowsPerPage() const;
    int PageCount() const;
    int CurrentPage() const;
    // Moves the table to page n (from 1) as the jump does, without the range check.
    void GoToPage(int n);

public slots:
    void slot_btnFirstclick();
    void slot_btnLastclick();
    void slot_btnPreclick();
    void slot_btnNextclick();
    void slot_btnJumpclick();
    void slot_valueChanged(int);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int PageStep() const;
    void ShowCurrentPage();

    QLabel *m_labPageshow;
    QLabel *m_labPageRowCount;
    QPushButton *m_btnFirst;
    QPushButton *m_btnPre;
    QLabel *m_labPage;
    QPushButton *m_btnNext;
    QPushButton *m_btnLast;
    QLabel *m_labJump;
    QLineEdit *m_lineEdit;
    QLabel *m_labpageto;
    QPushButton *m_btnJump;
    QTableView *m_pView = nullptr;
};
