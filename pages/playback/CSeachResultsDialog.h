#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

#include "SDK/common/QuvoSdk.h"
#include "app/AppMetaTypes.h"
#include "model/Series_Play_Info_t.h"
#include "widgets/CTitleDialog.h"

struct DownloadTask;
struct QueryCursor;
class CCheckBoxHeaderView;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The results of the last record search, one row per file or picture: play a row or the checked
// rows (sig_startfilePlayback to the page), download them (tasks to the download list through the
// task receiver). Rows show the dialog's own copy of the entries, so that the playback store or a
// panel may drop their lists at any time. GUI thread only.
class CSeachResultsDialog : public CTitleDialog
{
    Q_OBJECT
public:
    // Takes a download task; false leaves it with the caller (the dialog deletes it).
    using TaskReceiver = std::function<bool(DownloadTask *)>;

    explicit CSeachResultsDialog(QWidget *parent);
    ~CSeachResultsDialog() override;

    void SetRecordSource(int source);
    int RecordSource() const { return nRecordSource; }
    void SetQueryCursor(const QueryCursor *cursor) { pQueryCursor = cursor; }
    // The page's AddDownloadTask.
    void SetTaskReceiver(TaskReceiver receiver) { m_taskReceiver = std::move(receiver); }

    // A result list for slot_InsertRecords and sig_InsertRecords: a new[] copy of the entries that
    // the receiver takes over.
    static VG_Record_Result_Info HandOver(const std::vector<VG_Record_File_Info> &entries);

    // State for the page and for tests.
    QTableWidget *table() const { return tableWidget; }
    QComboBox *channelBox() const { return cmbQueryChannel_d; }
    const VG_Record_File_Info *RowEntry(int row) const;
    int LocalCount() const { return int(m_local.size()); }
    QString TimeText() const;
    QString ChannelText() const;
    QString SourceText() const;
    bool DownloadButtonShown() const;

public slots:
    void slot_onSearched(long lID, int nChannel, QString str, int nSource);
    // Takes over the list's array (allocated with new[]) and frees it.
    void slot_InsertRecords(VG_Record_Result_Info result);
    void slot_ClearResult();
    void slot_chanelListChange(long lDevID, int nChannel, QDateTime beg, QDateTime end, int nCurqurId);
    void slot_onMultiChecked(bool checked);
    void slot_HeardCheck(bool checked);
    void slot_setHeardCheck(int row, int column);
    void slot_currentIndexChanged(int index);
    void slot_btnPlay();
    void slot_Playselected();
    void slot_btnDown();
    void slot_Downselected();

signals:
    void sig_startfilePlayback(Series_Play_Info_t playInfo);
    void sig_ShowDevQueryResult();
    void sig_btnDownload_click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildForm();
    void ClearRows();
    void ShowRecordResult(const std::vector<VG_Record_File_Info> &entries);
    void KeepLocalResult(const std::vector<VG_Record_File_Info> &entries);
    void FillTable(const std::vector<VG_Record_File_Info> &entries);
    bool IsPictureRow() const;
    QList<int> CheckedRows() const;
    void PlayRecords(int row);
    void ShowPicture(int row);
    void DownloadRecords(int row);
    int RowOfButton(QObject *button) const;

    QLabel *labRecordSource = nullptr;
    QLabel *labRecordSource_d = nullptr;
    QLabel *labQueryTime = nullptr;
    QLabel *labQueryTime_d = nullptr;
    QLabel *labQueryChannel = nullptr;
    QLabel *labQueryChannel_d = nullptr;
    QComboBox *cmbQueryChannel_d = nullptr;
    QTableWidget *tableWidget = nullptr;
    QPushButton *btnPlayselected = nullptr;
    QPushButton *btnDownSeleted = nullptr;
    CCheckBoxHeaderView *pHeader = nullptr;

    int nRecordSource = 0;
    QString strLocalChannel;
    QString strRemoteChannel;
    QString strLocalTime;
    QString strRemoteTime;
    std::vector<VG_Record_File_Info> m_local; // the last local list
    std::vector<VG_Record_File_Info> m_rows;  // the entries the rows show
    const QueryCursor *pQueryCursor = nullptr;
    TaskReceiver m_taskReceiver;
};
