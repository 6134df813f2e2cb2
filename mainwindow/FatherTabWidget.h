#pragma once

#include "SDK/common/QuvoSdk.h"
#include "app/CPlayWndInfo.h"
#include "mainwindow/CTabWindowBase.h"
#include "model/DEVICE_INFO.h"
#include "model/GroupOrgRecord.h"
#include "msg/InnerMsg.h"
#include "platform/videownd/VideoWndTypes.h"
#include "video/LogicMsgRoutes.h"

#include <QString>
#include <QTreeWidgetItem>
#include <memory>
#include <vector>

struct AlarmEventRecord;
class CDeviceChanges;
class CDeviceRemoval;
class CLivePageHost;
class CLiveViewWidget;
class CAlarmEventDialog;
class CAlarmVideoDlg;
class CDeviceTimeCheck;
class CLocalRecordStopper;
class CMainWindowMenu;
class CMainWindowTitle;
class CRecordProgram;
class CMainWindowLiveHost;
class CEMapDlg;
class CEventLogWriter;
class CPlaybackHost;
class QDateTime;
class CLogicBus;
class CMainWindowLogicSink;
class CTabFamily;
class NewPlayer;
class QTimer;
class StoresReadInPart;

// The main window. Its logic bus posts the pages' logic messages to the router, and the bus's pump
// thread takes the replies and notifications that come back and dispatches them to the
// controllers, the pages and, through its sink, this window's signals.
//
// Threads: construction, close and destruction run in the GUI thread; the dispatcher runs in the
// pump thread; PostLogicMsg is called from any thread. Signals emitted from the pump thread reach
// the widgets queued.
class FatherTabWidget : public CTabWindowBase
{
    Q_OBJECT
public:
    // `readInPart`: the start's registry of stores read in part, which the e-map dialog's map
    // store registers with (see StoresReadInPart).
    explicit FatherTabWidget(QWidget *parent = nullptr, StoresReadInPart *readInPart = nullptr);
    ~FatherTabWidget() override;

    // The exit code of a close asked for by the user.
    enum { EXIT_CODE_USER = 773 };

    // Logic-message hub (the bus's post). The caller keeps `msg`; a request gets its sequence number
    // written into it.
    int PostLogicMsg(Inner_Msg_t *msg);

    // Services to the pages.
    void InsertAlarmInfo(Inner_Msg_t msg);
    void InsertOperateInfo(Inner_Msg_t msg);
    void showTipMessage(QString text, bool bShow, int type);
    void SetWndMessage(int nWnd, int nWndType, QString text);
    void SetWndTitle(int nWnd, int nWndType, QString title);
    // The forwarders and the device and group operations (FatherTabWidgetServices.cpp).
    void LoginDevice(long devId);
    // Puts every device of the data center on the automatic login list: the last step of the
    // start, so that the devices are logged in and their alarms heard before any video is opened.
    void LoginAllDevices();
    void LogoutDevice(long devId, long orgId, bool notify);
    void DropDevice(long devId, long groupId);
    void DropGroup(long childId, long fatherId);
    void startReconnectTimer();
    void OnLogicMsgNotify(Inner_Msg_t &msg);
    void setActiceWnd(int nWnd);
    void SetFunctionParam(int nWnd, int param);
    void SetDevImage(long devId, int state, bool flag);
    void SetChannelImage(long devId, int channel, int state, bool bIpc, bool bAlarm);
    void CreateDevChannelItem(QTreeWidgetItem *item, long devId, int channel, int type, bool flag);
    void ResetWnd(int nWnd, int nWndType);
    void EnableRefresWnd(int nWnd, bool bEnable, int nWndType);
    void ChangeShowWnd(int n);
    void showAlarmVideoDlg();
    void ShowEmap();
    void SetToolBtnEnable(bool a, bool b);
    void updateCmbTourPlan();
    void updateView();
    void SetWndBtnState(int nWnd, Btn_type_EX type, int state);
    // The operator's changes of devices and groups, made by the device changes (CDeviceChanges),
    // which ask for the Devices right. GUI thread.
    // 0 on success, STORE_FULL when every id has been given out, STORE_NO_RIGHT, -1 otherwise.
    int AddDevice(DEVICE_INFO info);
    // The device with the record's id, the way every removal of a device goes (CDeviceRemoval).
    int DelDevice(DEVICE_INFO info);
    int UpdateDevice(DEVICE_INFO info);
    // As AddDevice.
    int AddGroupOrg(GroupOrgRecord *group);
    int DelGroupOrg(const GroupOrgRecord &group);
    int EditGroupOrg(const GroupOrgRecord &group);
    void UpdateEventDialogVisible();

    // The record program (record plans): start, pause, resume; each ends with sig_BackStatusChange().
    void StartBackUpProcess(bool bTimeRecord);
    void PauseBackUp();
    void ResumeBackUp();

    // The pages and preview of the last run, before the first show; ends with LoginAllDevices.
    void RestoreLastPage();

    // After a changed language: asks, then starts a new instance and quits.
    void RestartApplication();

public slots:
    // The close operation: the title bar's close button passes (true, true).
    void on_closeBtn_clicked(bool bExit = false, bool bShowTip = true);
    void slot_ShowRemoteConfigure(DEVICE_INFO *pInfo);
    void slot_ShowEmap();
    // The event page calls it after every row: the pop-up shows the new unhandled count.
    void RefreshAlarmCount();
    // The record-plan page's requests: 0 and 2 start, 1 pause, 3 quit, 4 restart.
    void slot_SendBackUpProgress(int nType);
    // Writes the device list, "LastPage.xml" and "preview.xml" as the application quits; what cannot be
    // written is told in a box.
    void SavePreview();

signals:
    // Replies and notifications of the dispatcher.
    void sig_ptzOnLogicMsgAck(Inner_Msg_t request, Inner_Msg_t &reply);
    void sig_ChangeDevInfoResult(int result, LOGININFO login, VG_NET_CONFIGURE config);
    // The record travels by value: a heap copy would leak when no receiver exists and be freed
    // twice when two do.
    void sig_ChangeOverNetDevInfoResult(int result, LOGININFO login, VG_CONFIG_NET_COMMON config);
    void sig_UpgradeResult(int result);
    void sig_searchResult(int result, int count, int index);
    void sig_setVoice(int volume);
    void sig_UpdateDevice(long devId);
    void sig_setColor(int brightness, int contrast, int saturation, int hue);
    void sig_VennResult(int id, int result);
    void sig_DevStutasResult(int state);
    void sig_ReplayChange(int value, bool on);
    void sig_ReplayPos(int value, int pos, long time);
    void sig_OlvarLoginResult(int result, int value);

    // Services.
    void sig_showTipMessage(QString text, int type);
    void sig_SetWndMessage(int nWnd, int nWndType, QString text);
    void sig_SetWndTitle(int nWnd, int nWndType, QString title);
    void sig_InsertAlarmInfo(long recordId);
    void sig_InsertOperateInfo(long recordId, QString text);
    void sig_LoginDevice(long devId);
    void sig_LogoutDevice(long devId, long orgId);
    void sig_DropDevice(long devId, long groupId);
    void sig_DropGroup(long childId, long fatherId);
    void sig_startReconnectTimer();
    void sig_OnLogicMsgNotify(Inner_Msg_t &msg);
    void sig_setActiceWnd(int nWnd);
    void sig_SetFunctionParam(int nWnd, int param);
    void sig_SetDevImage(long devId, int state, bool flag);
    void sig_SetChannelImage(long devId, int channel, int state, bool bIpc, bool bAlarm);
    void sig_CreateDevChannelItem(QTreeWidgetItem *item, long devId, int channel, int type, bool flag);
    void sig_resetWnd(int nWnd);
    void sig_resetAlarmWnd(int nWnd);
    void sig_EnableRefresWnd(int nWnd, bool bEnable);
    void sig_PlaybackEnableRefresWnd(int nWnd, bool bEnable);
    void sig_CFGEnableRefresWnd(int nWnd, bool bEnable);
    void sig_EmapEnableRefresWnd(int nWnd, bool bEnable);
    void sig_ChangeShowWnd(int n);
    void sig_showAlarmVideoDlg(bool show);
    void sig_ShowEmap();
    void sig_SetToolBtnEnable(bool a, bool b);
    void sig_updateCmbTourPlan();
    void sig_updateView();
    void sig_freshRtMonitor(int value);
    void sig_RefreshWndBtnStatus(CPlayWndInfo *wnd);
    void sig_SetWndBtnState(int nWnd, Btn_type_EX type, int state);
    void sig_changePageNo(int a, int b);
    void sig_AddDevice(long devId);
    void sig_DelDevTreeItem(long devId, bool flag);
    void sig_DelDevice(long devId, long groupId);
    // Before several devices are deleted (DelDevices), ahead of their sig_DelDevice.
    void sig_DeletingDevices(QList<int> devIds);
    void sig_AddGroupOrg(long groupId);
    void sig_DelOrgItem(long groupId, bool flag);
    void sig_DelGroupOrg(long groupId);
    void sig_EditGroupOrg(long groupId);
    void sig_AlarmEnableRefresWnd(int wnd, bool enable);
    void sig_BackStatusChange();
    // The strip's settings icon: the system settings dialog (built elsewhere) opens on it.
    void sig_OpenSystemConfig();

protected:
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void TimerUpdate();
    void slot_showTipMessage(QString text, int type);
    void slot_ShowAlarmvideoWnd(bool show);
    void slot_CFGEnableRefresWnd(int nWnd, bool bEnable);
    void slot_EmapEnableRefresWnd(int nWnd, bool bEnable);
    // An e-map pop-up's message (window type 5): why it shows nothing, or empty.
    void slot_EmapSetWndMessage(int nWnd, int nWndType, const QString &text);
    // The resource gauge's warnings.
    void slo_red();
    void slo_normal();
    void slot_full(bool flag);

private:
    // Life cycle: the logic layer's start, and the release of everything the window started.
    void InitLogic();
    void ReleaseAll();
    // Stops every local recording and waits until none is left (or the passes are used up).
    void StopAllLocalRecord();
    // The Device CFG tab on a device.
    void OpenDeviceConfigPage(long devId);
    void freshRtMonitor(int value);
    void RefreshWndBtnStatus(CPlayWndInfo *wnd);
    // The title bar's tab-list button: the tabs that do not fit, in a menu under the bar's end.
    void ShowMainTabList();
    // The record program's state changed: the pages hear sig_BackStatusChange().
    void BackStatusChange();
    // At the release, once nothing feeds the inbox: what is left goes to no page (they are being
    // torn down), but the log records are written, and the rest is counted in one warning.
    void SettleGuiInbox();
    void CreateAlarmVideoDlg();
    // Connections and the page host of the services (FatherTabWidgetServices.cpp).
    void InitPageServices();
    void InitTitleStrip();
    void RestorePages();
    void RestorePreview();
    // What the end writes besides the device list; false when the file could not be written.
    bool SaveLastPages();
    bool SaveLiveWindows();
    // A tour that ran at the last close starts again on live page 0.
    void RestartSavedTour(CLiveViewWidget *page0, const QString &tourId);
    void AddResourceGauge();

    NewPlayer *m_pNewPlayer = nullptr;
    QTimer *m_pClockTimer = nullptr;
    // Declared before the bus, which calls it until the bus goes; the destructor stops the bus's
    // pump first.
    std::unique_ptr<CMainWindowLogicSink> m_pLogicSink;
    std::unique_ptr<CLogicBus> m_pBus;
    CEventLogWriter *m_pEventLog = nullptr;           // a child: the linkage thread writes through it until the release
    std::unique_ptr<CMainWindowLiveHost> m_pLiveHost; // the live-view controller's entry into this window
    std::unique_ptr<CPlaybackHost> m_pPlaybackHost;   // the playback controller's
    std::unique_ptr<CTabFamily> m_pTabFamily;
    // The one road of device removals, and the changes of devices and groups that use it.
    std::unique_ptr<CDeviceRemoval> m_pRemoval;
    std::unique_ptr<CDeviceChanges> m_pChanges;
    std::unique_ptr<CLivePageHost> m_pPageHost; // the live pages' way to this window
    int m_nTimeCheckTimer = 0;
    CDeviceTimeCheck *m_pTimeCheck = nullptr;         // a child
    CAlarmEventDialog *m_pAlarmEventDialog = nullptr; // no parent: deleted by the destructor
    CAlarmVideoDlg *m_pAlarmVideoDlg = nullptr;       // a child, deleted first by the destructor
    CMainWindowTitle *m_pTitle = nullptr;             // a child, deleted after the release (with the resource gauge)
    std::unique_ptr<CRecordProgram> m_pRecord;        // a child, deleted here: after the dialogs, before the threads
    CMainWindowMenu *m_pMenu = nullptr;               // a child
    CEMapDlg *m_pEMapDlg = nullptr;                   // a child, deleted by the destructor
    // Threads last: they are waited for before the members they use go.
    std::unique_ptr<CLocalRecordStopper> m_pRecordStop; // a child, deleted here
};

// The one main window, set first thing by its constructor.
extern FatherTabWidget *g_pFatherTabWidget;
