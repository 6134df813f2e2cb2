#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

class CCheckBoxHeaderView;
class CPortTable;
class CTurePageWidget;
class QCheckBox;
class QLabel;
class QPushButton;

// The event page: every alarm that reaches the main window while the program runs, newest on
// top, with the operator's handling of each, and the three alarm counters of the context (listed,
// unhandled, handled). Nothing here is stored. GUI thread only.
//
// The main window's broadcast sig_InsertAlarmInfo(long) is connected to slot_InsertAlarmInfo when the
// page is made (CreateEventWidget); after every row inserted the page emits sig_RefreshAlarmCount,
// on which the main window, which made it, refreshes the alarm pop-up and its title bar.
//
// Alarm storms list tens of thousands of rows, so a new row costs the same however many are
// listed: row numbers follow from the row's place (CEventNumberItem) instead of being rewritten,
// and only the rows in view carry their handling button, made as rows scroll into view.
class CEventWidget : public QWidget
{
    Q_OBJECT
public:
    // Columns of the table.
    enum {
        COL_CHECK,
        COL_TIME,
        COL_TYPE,
        COL_DEVICE,
        COL_CHANNEL,
        COL_HANDLER,
        COL_HANDLE_TIME,
        COL_REMARK,
        COL_STATUS,
        COLUMNS
    };
    // Data of a row, on its time item.
    enum { ROLE_HANDLED = Qt::UserRole, ROLE_EVENT_ID = Qt::UserRole + 1 };

    explicit CEventWidget(QWidget *parent = nullptr);
    ~CEventWidget() override;

    void InsertAlarmRow(long eventId);
    void HandleRow(int row);
    void RefreshCounters();

    // Parts, for the tests and the screenshots.
    CPortTable *Table() const { return m_tableEvent; }
    CCheckBoxHeaderView *Header() const { return m_header; }
    QPushButton *HandleButton() const { return m_btnHandel; }
    QCheckBox *StopRefreshBox() const { return m_ckbStopRefresh; }
    QLabel *CountersLabel() const { return m_labHandlenum; }
    CTurePageWidget *Pager() const { return m_pager; }
    // The handling button of a row in view; null for a row out of view, which has none.
    QPushButton *RowButton(int row) const;
    int HeldCount() const { return m_heldIds.size(); }

public slots:
    void slot_InsertAlarmInfo(long eventId);
    void slot_btndoneclick();
    void slot_btnHandelclick();
    void slot_ckbStopChange(int state);

signals:
    void sig_RefreshAlarmCount();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Gives the rows in view (and a row or two below) their buttons and takes them from the rest.
    void SyncRowButtons();
    QPushButton *MakeRowButton(int row);

    QPushButton *m_btnHandel;
    QLabel *m_labHandlenum;
    QCheckBox *m_ckbStopRefresh;
    CPortTable *m_tableEvent;
    CCheckBoxHeaderView *m_header;
    CTurePageWidget *m_pager;
    QList<long> m_heldIds; // arrived while refresh was stopped, oldest first
    // The buttons of the rows in view, by the rows listed before theirs (row = rowCount - 1 - key):
    // rows only go in on top and never leave, so the key of a row never changes.
    QHash<int, QPushButton *> m_rowButtons;
};

// The page as the page registry makes it: no parent, following `mainWindow`'s
// sig_InsertAlarmInfo(long) (queued when that is emitted from another thread) and refreshing the
// main window's alarm count through its RefreshAlarmCount() after every row.
CEventWidget *CreateEventWidget(QObject *mainWindow);
