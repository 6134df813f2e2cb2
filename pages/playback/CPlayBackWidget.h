#pragma once

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "SDK/common/QuvoSdk.h"
#include "model/RecordResultCopy.h"
#include "model/Series_Play_Info_t.h"
#include "model/TimePlaybackInfo.h"
#include "msg/InnerMsg.h"
#include "platform/videownd/VideoWndTypes.h"

#include "ui_CPlayBackWidget.h"

class CAppContext;
class CDownloadDialog;
class CPlaybackMenuwnd;
class CPlayWndInfo;
class CSeachResultsDialog;
class CVideoWnd;
class QAction;
class QGridLayout;
class QMenu;
struct DownloadTask;

// The playback page: nine playback windows in a grid with a day time bar, the Device and Local
// query panels on the left, the search results dialog and the download list. It talks to no
// device: every playback operation is a call of the playback controller, which keeps the windows'
// records in CAppContext.
//
// Threads: the slots run in the GUI thread. OnLogicMsgAck, OnLogicMsgNotify and SetWndMessage run
// in the main window's pump thread; they reach the widgets only through the page's own signals,
// which arrive queued, and hand a search answer whole to the GUI thread (the query panels are
// GUI-thread objects). Both sides read and write the playback windows' records and call the
// controller under the page's window lock, which is never held across a modal box.
class CPlayBackWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CPlayBackWidget(QWidget *parent = nullptr);
    ~CPlayBackWidget() override;

    CVideoWnd *Grid() const { return m_pVideoWnd; }
    CPlaybackMenuwnd *DevicePanel() const { return m_pDeviceMenu; }
    CPlaybackMenuwnd *LocalPanel() const { return m_pLocalMenu; }
    CSeachResultsDialog *ResultsDialog() const { return m_pResultsDialog; }
    // Made when first needed: a download, or the list opened.
    CDownloadDialog *DownloadDialog() const;
    bool DeviceTabShown() const { return bDeviceTab; }
    const unsigned int *Timeline() const { return timeline.data(); }

    // Pump thread (answers and notifications of the playback worker).
    int OnLogicMsgAck(const Inner_Msg_t &request, const Inner_Msg_t &reply);
    int OnLogicMsgNotify(const Inner_Msg_t &msg);
    void SetWndMessage(int nWndNo, QString text);
    // Any thread.
    void ResetWndBtnStatus(int nWndNo);
    // Runs `work` under the window lock (the controller's own changes of the windows' records).
    void WithWindowLock(const std::function<void()> &work);
    void FlushDownLoadStatus(ulong lPlayID, int nType, QString strinfo);

    // The rows to the results dialog and the day timeline; from any thread (the work is done in the
    // GUI thread with the copy given).
    // The download list takes the task on true; on false the caller deletes it.
    bool AddDownloadTask(DownloadTask *task);
    void ShowDeviceRecords(const RecordResultCopy &result);
    void ClearTimeline();
    void SetWndButton(int nWndNo, Btn_type_EX type, int state);
    void UpdateViewType();
    // The path of a snapshot (kind 1) or clip (kind 2) of window nWndNo; false when the window's
    // device is unknown or the kind is another.
    bool MakeMediaFileName(int kind, int nWndNo, QString &path, int format);
    // The context menu of window nWnd as slot_OnRBtnWnd shows it; the caller owns it.
    QMenu *BuildWndMenu(int nWnd);

signals:
    void sig_btnDownload_click();
    void sig_wndPose(int nWndNo, ulong lPose, bool bTime);
    void sig_Messagebox(QString strMsg);
    void sig_ShowDevRecords(VG_Record_Result_Info result);
    void sig_SetSpeedInfo(int nWndNo, int nSpeed);
    void sig_SetWndBtnStatus(int nWndNo, Btn_type_EX nType, int nStatus);
    void sig_ClearSearchResult();
    void sig_ResetWndBtnStatus(int nWndNo);
    void sig_ShowwndNo(int n);
    void sig_SetWndMessage(int nWndNo, QString text);
    void sig_FlushDownLoadStatus(ulong lPlayID, int nType, QString strinfo);

public slots:
    void DelDeviceFromDevWidget(long lDevID, long lOrgID);
    void slot_OnRefreshWnd(int nWnd, bool bEnable);
    void btnDeviceOrbtnLocal_click();
    void slo_btnDevice_enter();
    void slo_btnDevice_leave();
    void slo_btnLocal_enter();
    void slo_btnLocal_leave();
    void slo_btnDownload_click();
    void slot_onActiveWnd(int nIndex);
    void slot_SetSpeedInfo(int nWndNo, int nSpeed);
    void slot_SliderMoved(int nWndNo, int nValue);
    void slot_VoiceChange(int nWndNo, int nValue);
    void slot_BtnClicked(int nWndNo, Btn_type_EX nType);
    void slot_OnRBtnWnd(int nWnd);
    void slot_OnMenuTriggered(QAction *action);
    void slot_RectanglePoint(int nWndIndex, QPoint start, QPoint end);
    void slot_PlaybackRange(int nWndIndex, QPoint start, QPoint end);
    void slot_StartTimePlayback();
    void slot_SeekTimePlayback(int nWndIndex);
    void slot_SetWndBtnStatus(int nWndNo, Btn_type_EX type, int nState);
    void slot_Messagebox(QString strMsg);
    void slot_ResetWndBtnStatus(int nWndNo);
    void slot_ShowSearchResult();
    void slot_StartFilePlayback(Series_Play_Info_t playinfo);
    void slot_chanelListChange(long lDevID, int nChannel, QDateTime start, QDateTime end, int nQueryId);
    void slot_SetWndMessage(int nWndIndex, QString msg);
    void slot_SetWndPose(int nWndNo, ulong nPose, bool bTime);
    void slot_OpenDownFile(QString path);
    void slot_FlushDownLoadStatus(ulong lPlayID, int nType, QString strinfo);
    void slot_onSearched(long lDevID, int nChannel, QString text, int nQueryId);
    void slot_SetToolBtnEnable(bool enable, bool bAudio);
    void slot_DbClickWnd(int nWndIndex);

private:
    using Lock = std::lock_guard<std::recursive_mutex>;
    CPlayWndInfo *Wnd(int nWndNo) const;
    int ActiveWnd() const;
    void ApplyTab();
    void TabButtonLook(bool device, bool shown);
    void SwitchRegionSelection(int nWndNo, CPlayWndInfo *wnd);
    void LeaveRegionSelection(int nWndNo, CPlayWndInfo *wnd);
    void OnWndTool(int nWndNo, Btn_type_EX type, CPlayWndInfo *wnd);
    void OpenLocalFile(int nWndNo);
    void DownloadTimeSpan(int nWndNo, CPlayWndInfo *wnd);
    void ShowPathToast(const QString &text, int type);
    void StartLocal(int nWndNo, const QString &path);
    void SetLayout(int n);
    // The query panels and the download list.
    bool IsCurrentDeviceQuery(int id) const;
    bool IsFirstDeviceQuery(int id) const;
    void EnableDeviceSearch();
    void QueryNextDevice();
    void DownloadPosition(int playId, int position, int total);
    // A download of the clip's span handed to the download list; false when it did not take it.
    bool AddTimeSpanTask(const VG_Record_File_Info &clip);
    // The play library of the window's decode channel offers region enlarge.
    static bool ClipOffered(int nWnd);
    int TimePlayList(std::vector<TimePlaybackInfo> &records, int hour, int minute, int second, bool *multi);
    // Part of the pump-thread answers; a search answer is handled in the GUI thread.
    void OnRecordQueryAnswer(const Inner_Msg_t &request, const Inner_Msg_t &reply);
    void OnPlayPosition(const Inner_Msg_t &msg);
    void OnPlayFailure(const Inner_Msg_t &msg);
    // A playback that ended without its end: its request stops and its window closes.
    void StopFailedPlayback(int playId, int mode);
    void RepaintTimeline(const std::vector<VG_Record_File_Info> &files);
    // The day bar all grey after an empty answer; from any thread.
    void ClearTimeBar();

    Ui::CPlayBackWidgetClass ui;
    CVideoWnd *m_pVideoWnd = nullptr;
    QGridLayout *m_pGridLayout = nullptr;
    QGridLayout *m_pDeviceLayout = nullptr;
    QGridLayout *m_pLocalLayout = nullptr;
    CPlaybackMenuwnd *m_pDeviceMenu = nullptr;
    CPlaybackMenuwnd *m_pLocalMenu = nullptr;
    CSeachResultsDialog *m_pResultsDialog = nullptr;
    // No parent: it lives for the process. Read by the notices' thread, made in the GUI thread.
    std::atomic<CDownloadDialog *> m_pDownloadDialog{nullptr};
    CAppContext *m_pContext = nullptr;
    bool bDeviceTab = true;
    int lLastDevID = 0;
    int nLastChannel = 0;
    std::vector<unsigned int> timeline;
    QString strCheckedColor;
    QString strUncheckedColor;
    // The playback windows' records and the controller's calls, shared with the pump thread.
    mutable std::recursive_mutex m_wndMutex;
};
