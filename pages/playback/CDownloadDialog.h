#pragma once

#include <QMap>
#include <QString>

#include "model/DownloadTask.h"
#include "widgets/CTitleDialog.h"

struct DEVICE_INFO;
class CAppContext;
class CIconButton;
class CPortTable;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;

// The download list: the tasks that wait, run, are paused or failed (Exporting) and the finished
// ones (Exported). A 1000 ms timer starts the first waiting task whose device is logged in and
// whose channel is not played from the device; one download runs at a time. Progress comes from
// the pump thread through DownLoadPose and a queued signal; all else runs in the GUI thread.
class CDownloadDialog : public CTitleDialog
{
    Q_OBJECT
public:
    enum { TimerMs = 1000, RoleTaskId = Qt::UserRole + 1, RoleBar = Qt::UserRole + 2, RolePause = Qt::UserRole + 3 };

    explicit CDownloadDialog(QWidget *parent);
    ~CDownloadDialog() override;

    // Takes the task on true; false (no such device) leaves it with the caller.
    bool AddDownloadTask(DownloadTask *task);
    // Pump thread: a position report of a download (0..1000 per mille, 10000 the end).
    void DownLoadPose(ulong lPlayID, int nPose, ulong Total);
    // Type 4: the download of that play id failed.
    void FlushDownLoadStatus(ulong lPlayID, int nType, QString strinfo);

    // The timer's step: starts the first task that can run, unless one runs.
    void StartNextTask();

    // The base name of a download file (no folder): device text and address never leave the folder.
    static QString FileDownloadName(int fac, const QString &deviceText, int channel, int start, const QString &ext);
    static QString TimeDownloadName(const QString &address, int channel, int start, int end, const QString &ext);
    // The size column's text for a size in bytes: whole kilobytes, rounded up so that a file with
    // anything in it never reads 0.
    static QString SizeText(quint64 bytes);
    // A report's total is a size only above the progress scale of 100 that most adapters report a
    // download with (position in percent of 100).
    enum { ProgressScaleTotal = 100 };

    // State for the page and for tests.
    QTableWidget *exportingTable() const;
    QTableWidget *exportedTable() const;
    DownloadTask *TaskAtRow(int row) const;
    DownloadTask *FindTask(int id) const;
    bool Busy() const { return m_bBusy; }
    int CurrentRow() const { return m_nCurRow; }
    int TaskCount() const { return m_tasks.size(); }
    QProgressBar *RowBar(int row) const;
    QPushButton *RowPauseButton(int row) const;

public slots:
    void slot_setHeardCheck(int row, int column);
    void btnPause_click();
    void btnPause1_click();
    void btnStart1_click();
    void btnDelete_click();
    void btnDelete1_click();
    void btnOpen_click();
    void btnPlay_click();
    void slot_DownLoadPose(ulong lPlayID, int nPose, ulong Total);
    void slot_playing(int row, bool playing);

signals:
    void sig_downLoadPose(ulong lPlayID, int nPose, ulong Total);
    void sig_playing(int row, bool playing);
    void sig_OpenDownFile(QString path);

protected:
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Return that reaches the list presses none of its buttons: none stands for the list as a whole
    // (a button with the focus presses itself before).
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildForm();
    int InsertTask(DownloadTask *task);
    DownloadTask *TaskOfItem(const QTableWidgetItem *item) const;
    DownloadTask *FinishedTaskOf(QObject *button);
    void RemoveTask(int id);
    void ClearTasks();
    void AddTaskRow(int id, const DownloadTask &task, const DEVICE_INFO &device);
    bool StartTask(DownloadTask *task, const DEVICE_INFO &device);
    void MarkFailed(int row, DownloadTask *task);
    void SetTaskPaused(bool pause, int row);
    void PauseCheckedRows(bool pause);
    void DeleteTask(int id, bool exporting);
    int RowOfTask(QTableWidget *table, int id) const;
    void StopDownload(const DownloadTask &task);
    void FinishCurrent();
    void RefreshTable(QTableWidget *table);
    static void ShowBar(QProgressBar *bar, bool show);
    int RowOfButton(QTableWidget *table, QObject *button) const;

    CAppContext *m_context = nullptr;
    QTabWidget *Expordetab = nullptr;
    CIconButton *btnPause_1 = nullptr;
    CIconButton *btnStart_1 = nullptr;
    CIconButton *btndelete_1 = nullptr;
    CIconButton *btndelete_2 = nullptr;
    CPortTable *tablefile_1 = nullptr;
    CPortTable *tablefile_2 = nullptr;

    QMap<int, DownloadTask *> m_tasks;
    bool m_bBusy = false;
    int m_nTimerId = 0;
    int m_nCurRow = -1;
    // The running download's last report shown; -1 before its first.
    int m_nShownPose = -1;
    ulong m_nShownTotal = 0;
};
