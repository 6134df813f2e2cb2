#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include "SDK/common/QuvoSdk.h"
#include "app/AppMetaTypes.h"
#include "model/TimePlaybackInfo.h"
#include "pages/playback/QueryCursor.h"

class CPlaybackDeviceTree;
class CSearchEdit;
class DefDateTimeEdit;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// The record query panel of the playback page: the device tree above the query conditions and the
// Search and Results buttons. Mode 0 searches the devices, one channel after another through the
// playback controller; mode 1 searches the local recording index at once. GUI thread only: the
// page hands the search answers over from the message-pump thread.
class CPlaybackMenuwnd : public QWidget
{
    Q_OBJECT
public:
    enum Mode { ModeDevice = 0, ModeLocal = 1 };
    // From LazyTreeFrom devices on, the Local panel makes a group's devices when it is opened.
    enum { MaxChecked = 9, MaxFiles = 320, TimerMs = 1000, LazyTreeFrom = 1000 };

    CPlaybackMenuwnd(QWidget *parent, int mode);
    ~CPlaybackMenuwnd() override;

    int mode() const { return m_nMode; }
    // Connects the tree to the main window's device and group broadcasts (by signal name).
    void FollowMainWindow(QObject *mainWindow);

    // Chain of a device search (the page's answer handler, in the GUI thread).
    void QueryNext();
    int GetQueryRequestId(int index, bool listOnly) const;
    void EmitEnableSearch(bool enable);
    int LastRequestId() const { return m_nLastRequestId; }
    QueryCursor *GetQueryCursor() { return &m_cursor; }

    // Time playback of the checked channels at a time of the searched day; the count filled.
    int GetTimePlayList(TimePlaybackInfo *out, int hour, int minute, int second, bool *several);

    // The 1000 ms timer's step (the play position of a local file in the active window).
    void UpdateLocalPose();

    // State for the page and for tests.
    CPlaybackDeviceTree *deviceTree() const { return m_treeRules; }
    QTreeWidget *treeWidget() const { return m_tree; }
    QList<QTreeWidgetItem *> CheckedChannels();
    int RecordType() const { return m_nRecordType; }
    const RecordQueryInfo &SingleQuery() const { return m_single; }
    bool SeveralChannels() const { return m_bSeveral; }
    int ShownWindows() const { return m_nShownWnd; }
    QPushButton *searchButton() const { return btnSearch; }
    // Takes the checked channels of a device off the checked list (before its items are deleted).
    void RemoveCheckedChannels(int devId);

public slots:
    void rdoRecord_click();
    void rdoPicture_click();
    void slot_OnChangeType(int index);
    void btnQueryCondition_click();
    void slot_btnSearch();
    void btnSearchResults_click();
    void slot_itemClick(QTreeWidgetItem *item, int column);
    void slot_itemChange(QTreeWidgetItem *item, int column);
    void slot_chanelListChange(QTreeWidgetItem *item);
    void slot_ShowLastQueryResult();
    void slot_EnableSearch(bool enable);
    void slot_DataChange(QDate date);
    void slot_ShowWndNo(int count);
    void slot_ChangeStream(int index);
    void slot_btnTimeLoad();
    void slot_MultiChecked(bool on);

    // The tree's slots (main-window broadcasts); see CPlaybackDeviceTree.
    void slot_InsertDevice(long lDevID);
    void slot_insertDeviceToPlaybackDlg(long lDevID);
    void slot_UpDateDevice(long lDevID);
    void slot_delDeviceToPlaybackDlg(long lDevID, long lOrgID);
    void slot_DelDevice(long lDevID, long lOrgID);
    void slot_DropDevice(long lDevID, long lOrgID);
    void slot_AddGroupOrg(long lOrgID);
    void slot_UpDateGroup(long lOrgID);
    void slot_DelGroup(long lOrgID);
    void slot_DropGroup(long lChildID, long lParentID);
    void slot_refreshChannel(QTreeWidgetItem *deviceItem);

signals:
    void sig_Searched(long lDevID, int nChannel, QString str, int nSource);
    void sig_ShowSearchResults();
    void sig_InsertRecords(VG_Record_Result_Info result);
    void sig_chanelListChange(long lDevID, int nChannel, QDateTime beg, QDateTime end, int nCurqurId);
    void sig_ClearResult();
    void sig_setWndPose(int nWndNo, ulong nPose, bool bTime);
    void sig_EnableSearch(bool enable);
    void sig_MultiChecked(bool on);
    void sig_SearchResults();
    void sig_PlayeMode(int mode);
    void sig_PlayeMode();
    void sig_changePlaybakViewType(int type);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void buildForm();
    void fillRecordTypes();
    void applyConditionSheet();
    bool validateTimes();
    bool BuildQueryList();
    bool BuildSingleQuery();
    void SendQueryAt(int index);
    void ClearQueryResults();
    void announceChannel(int devId, int channel);
    QString SearchText() const;

    // Form.
    QPushButton *btnDevicetree = nullptr;
    QFrame *frameDevicetree = nullptr;
    CSearchEdit *lineSearch = nullptr;
    QTreeWidget *m_tree = nullptr; // "Backtree"
    QPushButton *btnQueryCondition = nullptr;
    QFrame *frameQueryCondition = nullptr;
    QRadioButton *rdoRecord = nullptr;
    QRadioButton *rdoPicture = nullptr;
    QLabel *labRecordType = nullptr;
    QComboBox *cmbRecordType = nullptr;
    QLabel *labStreamType = nullptr;
    QComboBox *cmbStreamType = nullptr;
    QLabel *labStartTime = nullptr;
    DefDateTimeEdit *dateTimeEditStart = nullptr;
    QLabel *labFinishTime = nullptr;
    DefDateTimeEdit *dateTimeEditFinish = nullptr;
    QLabel *spacebtn = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnSearchResults = nullptr;

    const int m_nMode;
    QDateTime m_start;
    QDateTime m_end;
    CPlaybackDeviceTree *m_treeRules = nullptr;
    int m_nRecordType = 0;
    bool m_bSeveral = false;
    int m_nLastRequestId = 0;
    int m_nPicture = 0;
    RecordQueryInfo m_single;
    QueryCursor m_cursor;
    QList<QTreeWidgetItem *> m_checked;
    int m_nShownWnd = 0;
    bool m_bConditionsShown = true;
    int m_nTimerId = 0;
    QString m_textColor;
    QString m_dimColor;
};
