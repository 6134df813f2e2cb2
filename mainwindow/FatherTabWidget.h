#pragma once

#include "SDK/common/QuvoSdk.h"
#include "app/CPlayWndInfo.h"
#include "core/CMyThread.h"
#include "mainwindow/CClient.h"
#include "mainwindow/CTabWindowBase.h"
#include "model/DEVICE_INFO.h"
#include "model/GroupOrgRecord.h"
#include "msg/InnerMsg.h"
#include "platform/videownd/VideoWndTypes.h"
#include "video/LogicMsgRoutes.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QTreeWidgetItem>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

struct AlarmEventRecord;
class CLivePageHost;
class CLiveViewWidget;
class CAlarmEventDialog;
class CAlarmVideoDlg;
class CPUandRAM;
class CMyLabel;
class CTitleStrip;
class CLiveViewHost;
class CEMapDlg;
class CEventLogWriter;
class CPlaybackHost;
class QDateTime;
class CLogicBus;
class CMainWindowLogicSink;
class CTabFamily;
class NewPlayer;
class QMenu;
class QTimer;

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
    explicit FatherTabWidget(QWidget *parent = nullptr);
    ~FatherTabWidget() override;

    // The exit code of a close asked for by the user.
    enum { EXIT_CODE_USER = 773 };

    // Logic-message hub (the bus's post). The caller keeps `msg`; a request gets its sequence number
    // written into it.
    int PostLogicMsg(Inner_Msg_t *msg);
    // The road to the logic layer and back: its routes, its pump and a dispatch by hand.
    CLogicBus *LogicBus() const { return m_pBus.get(); }

    // Stops every local recording and waits until none is left (or the passes are used up).
    void StopAllLocalRecord();

    // Services to the pages.
    void InsertAlarmInfo(Inner_Msg_t msg);
    void InsertOperateInfo(Inner_Msg_t msg);
    void showTipMessage(QString text, bool bShow, int type);
    void SetWndMessage(int nWnd, int nWndType, QString text);
    void SetWndTitle(int nWnd, int nWndType, QString title);
    // The forwarders, device and group operations and the time check (FatherTabWidgetServices.cpp).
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
    // 0 on success, STORE_FULL when every id has been given out, -1 otherwise.
    int AddDevice(DEVICE_INFO info);
    int DelDevice(DEVICE_INFO info);
    int UpdateDevice(DEVICE_INFO info);
    // As AddDevice.
    int AddGroupOrg(GroupOrgRecord *group);
    int DelGroupOrg(const GroupOrgRecord &group);
    int EditGroupOrg(const GroupOrgRecord &group);
    void OpenDeviceConfigPage(long devId);
    // The 60 s timer's check: posts the time synchronisation to every logged-in device when `now`
    // falls in the configured day and minute.
    void CheckDeviceTime(const QDateTime &now);
    void UpdateEventDialogVisible();
    // The settings icon's command: the system settings dialog, run modally until it closes.
    void OpenSystemConfig();
    CAlarmEventDialog *AlarmEventDialog() const { return m_pAlarmEventDialog; }
    CAlarmVideoDlg *AlarmVideoDlg() const { return m_pAlarmVideoDlg; }
    CEMapDlg *EMapDlg() const { return m_pEMapDlg; }

    // Test seams. The release trace gets the name of each release step as it runs. The pass
    // interval and limit bound the stop-recordings job (1000 ms, 30 passes by default).
    typedef void (*ReleaseTrace)(const char *step);
    static void SetReleaseTrace(ReleaseTrace trace);
    static void SetStopRecordPasses(int intervalMs, int maxPasses);
    QString ClockText() const { return m_strTime; }

    // The detached windows and the page look-up across all windows.
    CTabFamily *TabFamily() const { return m_pTabFamily.get(); }

    // The record program (record plans): start, pause, resume; each ends with sig_BackStatusChange().
    void StartBackUpProcess(bool bTimeRecord);
    void PauseBackUp();
    void ResumeBackUp();
    CClient &RecordClient() { return m_client; }

    // The pages and preview of the last run, before the first show; ends with LoginAllDevices.
    void RestoreLastPage();
    // Whether the current user may preview the channel of a "device:channel" key.
    static bool HasPreviewRight(const QString &key);

    // The user icon's menu: lock, switch user, manual, about.
    QMenu *BuildMainMenu();
    // After a changed language: asks, then starts a new instance and quits.
    void RestartApplication();
    // How a new instance is started (QProcess::startDetached); tests replace it.
    using Launcher = std::function<bool(const QString &program)>;
    static void SetRestartLauncher(Launcher launcher);

    // The title strip: the element under the cursor (CTitleStrip::Button), the maximised state
    // of its own button, the clock.
    int HoveredButton() const { return m_nHovered; }
    bool IsMaximised() const { return m_bMaximised; }
    bool IsDraggingStrip() const { return m_bDragging; }
    CMyLabel *TimeLabel() const { return m_pTimeLabel; }
    CTitleStrip TitleStrip() const;

    CPUandRAM *ResourceGauge() const { return m_pCpuGauge; }
    // The title strip's gauge icon: the gauge under it, with the keyboard focus when pressed.
    void ShowResourceGauge(bool focus);
    bool IsGaugeAlarm() const { return m_bGaugeAlarm; }
    bool IsResourceWarningEnabled() const { return m_bResourceWarning; }

public slots:
    // The close operation: the title bar's close button passes (true, true).
    void on_closeBtn_clicked(bool bExit = false, bool bShowTip = true);
    void slot_ShowRemoteConfigure(DEVICE_INFO *pInfo);
    void slot_ShowEmap();
    // The event page calls it after every row: the pop-up shows the new unhandled count.
    void RefreshAlarmCount();
    // The record-plan page's requests: 0 and 2 start, 1 pause, 3 quit, 4 restart.
    void slot_SendBackUpProgress(int nType);
    // The resource gauge's warnings.
    void slo_red();
    void slot_full(bool flag);
    // Writes "LastPage.xml" and "preview.xml" as the application quits.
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
    // The resource gauge's warning ends; its hint's button.
    void slo_normal();
    void slot_hintbutton_click();
    // The user icon's menu.
    void slo_Lock_click();
    void slo_Switch_click();
    void slo_Help_click();
    void slo_About_click();

private:
    // Life cycle: the logic layer's start, and the release of everything the window started.
    void InitLogic();
    void ReleaseAll();
    void freshRtMonitor(int value);
    void RefreshWndBtnStatus(CPlayWndInfo *wnd);
    // The title bar's tab-list button: the tabs that do not fit, in a menu under the bar's end.
    void ShowMainTabList();
    // The record program's state changed: the pages hear sig_BackStatusChange().
    void BackStatusChange();
    void ShowMainMenu(const QPoint &globalPos);
    // A press on a caption button or icon of the strip, as the mouse handler makes it.
    void PressTitleButton(int button, const QPoint &globalPos);
    // At the release, once nothing feeds the inbox: what is left goes to no page (they are being
    // torn down), but the log records are written, and the rest is counted in one warning.
    void SettleGuiInbox();
    void CreateAlarmVideoDlg();
    static void StopAllLocalRecordProc(intptr_t arg);
    void StopAllLocalRecordPasses();
    void TraceRelease(const char *step);
    // Connections and the page host of the services (FatherTabWidgetServices.cpp).
    void InitPageServices();
    void InitTitleStrip();
    void RestorePages();
    void RestorePreview();
    // A tour that ran at the last close starts again on live page 0.
    void RestartSavedTour(CLiveViewWidget *page0, const QString &tourId);
    void SetGaugeAlarm(bool alarm);
    void SetHoveredButton(int button);
    void ShowButtonTip(int button);
    void ToggleMaximised();
    // Starts a new instance, then asks the record program to quit and quits; false (reported)
    // when the new instance cannot start.
    bool QuitForNewInstance();

    QString m_strTime;
    NewPlayer *m_pNewPlayer = nullptr;
    QTimer *m_pClockTimer = nullptr;
    // Declared before the bus, which calls it until the bus goes; the destructor stops the bus's
    // pump first.
    std::unique_ptr<CMainWindowLogicSink> m_pLogicSink;
    std::unique_ptr<CLogicBus> m_pBus;
    CEventLogWriter *m_pEventLog = nullptr;         // a child: the linkage thread writes through it until the release
    std::unique_ptr<CLiveViewHost> m_pLiveHost;     // the live-view controller's entry into this window
    std::unique_ptr<CPlaybackHost> m_pPlaybackHost; // the playback controller's
    std::unique_ptr<CTabFamily> m_pTabFamily;
    std::unique_ptr<CLivePageHost> m_pPageHost; // the live pages' way to this window
    int m_nTimeCheckTimer = 0;
    CAlarmEventDialog *m_pAlarmEventDialog = nullptr; // no parent: deleted by the destructor
    CAlarmVideoDlg *m_pAlarmVideoDlg = nullptr;       // a child, deleted first by the destructor
    CPUandRAM *m_pCpuGauge = nullptr;                 // a child, deleted after the release
    bool m_bGaugeAlarm = false;
    CMyLabel *m_pTimeLabel = nullptr; // a child
    int m_nHovered = 0;
    bool m_bDragging = false;
    QPoint m_pressPos;
    bool m_bMaximised = false;
    QRect m_normalGeometry;
    bool m_bResourceWarning = true;
    CClient m_client;
    CEMapDlg *m_pEMapDlg = nullptr; // a child, deleted by the destructor
    // Threads last: they are waited for before the members they use go.
    CMyThread m_stopRecordThread;
};

// The one main window, set first thing by its constructor.
extern FatherTabWidget *g_pFatherTabWidget;
