#pragma once

#include "core/CMyThread.h"
#include "pages/settings/LogExportTable.h"

#include <QWidget>
#include <cstdint>
#include <mutex>

class CLogSearch;
class CPortTable;
struct LogSearchResult;
class CTurePageWidget;
class DefDateTimeEdit;
class QComboBox;
class QLabel;
class QPushButton;

// The log page: searches the operation log or the alarm log of the user logged in over a time
// window (the alarm log also by type and device) in its search worker, shows at most 200 rows of the
// newest search when they arrive, and exports the rows shown to an XML file in its export thread.
// GUI thread, but for the workers.
class CLogWidget : public QWidget
{
    Q_OBJECT
public:
    enum { MAX_ROWS = 200 };
    // Outcomes of an export (sig_results).
    enum { EXPORT_NO_NAME = 0, EXPORT_WRITTEN = 1, EXPORT_FAILED = 2 };

    explicit CLogWidget(QWidget *parent = nullptr);
    ~CLogWidget() override;

    // -1 when no device entry has that id.
    int FindDeviceItem(long deviceId) const;
    CPortTable *Table() const { return tableWidget; }
    QString ExportFileName() const { return m_strExportFile; }
    bool Exporting() const { return m_exportThread.isRunning(); }
    CLogSearch *Search() const { return m_search; }

signals:
    void sig_results(int code);

public slots:
    void slot_cmbLogTypeChanged(int index);
    void slot_btnSearchClick();
    void slot_addDevice(long lDevID);
    void slot_delDevice(long lDevID, long lorgID);
    void slot_UpDateDevice(long lDevID);
    void slot_btnBackup();
    void slot_results(int code);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ResetTable();
    void AdjustColumns();
    void SearchAlarmLogs();
    void SearchOperateLogs();
    bool TimeWindow(int64_t *start, int64_t *end) const;
    void ShowFound(const LogSearchResult &result);
    void ShowRows(const QList<QStringList> &rows);
    void StartExport();
    static void ExportThreadProc(intptr_t arg);
    void ExportToXml();

    QWidget *m_central;
    QLabel *labAlarm;
    QLabel *labDevice;
    DefDateTimeEdit *dteStartTime;
    DefDateTimeEdit *dteLastTime;
    QComboBox *cmbLogType;
    QComboBox *cmbAlarm;
    QComboBox *cmbDevice;
    QPushButton *btnSearch;
    QPushButton *btnBackup;
    CPortTable *tableWidget;
    CTurePageWidget *TurePageWnd;
    CLogSearch *m_search;

    QString m_strExportFile;
    LogExportTable m_exportTable; // taken in the GUI thread before the worker starts
    CMyThread m_exportThread;
};
