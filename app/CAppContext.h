#pragma once

#include "app/AlarmEventRecord.h"
#include "app/AlarmPopupRecord.h"
#include "app/CGuiInbox.h"
#include "app/CPlayWndRegistry.h"
#include "app/ILogicRouter.h"
#include "core/CSeqCounter.h"
#include "msg/InnerMsg.h"

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// The process-wide settings and shared state: "Config.ini" values, directories, the current user and
// rights, the GUI inbox (its own class), the video-window records, shared page state,
// tree icons and tab images.
// Created by the first GetInstance() in main before any other thread, never released.
// Fields other than the maps (each with its mutex) and the counters are GUI/pump-thread state.

class CAppContext : public CPlayWndRegistry
{
public:
    static CAppContext *GetInstance();
    static void release();

    // programDir: the folder of the program (the application's folder when empty).
    explicit CAppContext(const QString &programDir = QString());
    ~CAppContext();
    CAppContext(const CAppContext &) = delete;
    CAppContext &operator=(const CAppContext &) = delete;

    void ReadConfig();

    // How the router of the logic layer is made; the program sets it before the first GetLogicMdl.
    typedef ILogicRouter *(*LogicRouterFactory)();
    static void SetLogicRouterFactory(LogicRouterFactory factory);
    // The router, created on first use (null while no factory is set); released by the main
    // window's shut-down.
    ILogicRouter *GetLogicMdl();
    void ReleaseLogicMdl();

    // The GUI inbox; the calls below forward to it.
    CGuiInbox &GuiInbox() { return m_guiInbox; }
    int PushGuiMessage(const Inner_Msg_t *msg) { return m_guiInbox.Push(msg); }
    int PopGuiMessage(Inner_Msg_t *out) { return m_guiInbox.Pop(out); }
    int WaitGuiMessage(Inner_Msg_t *out, int timeoutMs) { return m_guiInbox.Wait(out, timeoutMs); }
    void WakeGuiWaiter() { m_guiInbox.WakeWaiter(); }
    int TakeGuiMessage(int key, Inner_Msg_t *out) { return m_guiInbox.Take(key, out); }
    // Sequence numbers: the logic bus's requests and the playback controls draw from this one counter.
    int NextSequence();

    void BuildDeviceRights();
    int GetFreePreviewPage() const;

    // Icons and images.
    void LoadImages();
    QString GetTreeIconPath(const QString &name) const;
    QIcon *GetTreeIcon(int type, int state) const;
    static QPixmap GetStripPixmap(const QString &path, int count, int index);
    static QPixmap GetStripPixmapV(const QString &path, int count, int index);
    // A picture tab: the page's picture with its caption below, clear of the tab's slanted edges.
    enum { TAB_CAPTION_MARGIN = 12 };
    static QPixmap MakeTabPixmap(const QString &imagePath, const QString &caption);
    // The caption font of the tiles: "Arial" unless the language is the first one listed.
    static QFont TabCaptionFont();

    QString GetCloudErrorText(int code) const;

    // Alarm pop-up records: put in by the alarm handler's thread, taken by key in the pump thread.
    int AddAlarmRecord(AlarmPopupRecord *record);
    int TakeAlarmRecord(int key, AlarmPopupRecord *out);
    void ClearAlarmRecords();

    // Event-record pool: records are made in the pump, linkage and GUI threads and looked
    // up in the GUI thread, so the map and the free list are locked. A record is filled by its maker
    // before the id is signalled; the pool owns every record until the context is destroyed.
    AlarmEventRecord *NewEventRecord();
    AlarmEventRecord *GetEventRecord(int id);
    void FreeEventRecord(int id);

private:
    ILogicRouter *m_pLogicMdl = nullptr;
    CGuiInbox m_guiInbox;
    CSeqCounter m_seqRequest;
    QMap<int, AlarmPopupRecord> m_mapAlarmPopups;
    std::mutex m_mutexAlarmPopups;
    CSeqCounter m_seqAlarmPopups;
    QMap<int, AlarmEventRecord *> m_mapEventRecords;
    QList<AlarmEventRecord *> m_listFreeEventRecords;
    std::mutex m_mutexEventRecords; // guards the map and the free list, not the records' fields
    CSeqCounter m_seqEventRecords;

public:
    // Shared live-view and run state.
    int m_nLiveShowMode = 0;
    int m_nTourRunning = 0;
    std::string m_strTourPlanName;
    int m_nTourPlanId = -1;
    // The record program's state and close flags; the client's quit watchdog reads them too.
    std::atomic<int> m_nRecordProcState{0};
    std::atomic<bool> m_bRecordProcClosing{false};
    std::atomic<bool> m_bRecordProcQuit{false};
    int m_nTalkDevice = 0;
    int m_nActiveWnd[4] = {0, 0, 0, 0};
    int m_nLiveWndCount = 0;
    int m_nActivePlaybackWnd = 0;
    int m_nCurrentLivePage = 0;
    int m_nPtzSpeed[4] = {8, 8, 8, 8};
    int m_nPtzPreset = 0;
    int m_nPtzTour = 0;
    int m_nPtzAux = 0;

    // Icons: [node type][state] -> index into m_listTreeIcons, -1 for cells never loaded.
    int m_nTreeIconIndex[6][4];
    QList<QIcon *> m_listTreeIcons;

    // Main-window state.
    bool m_bTabBarButtonDown = false;
    int m_nOpenTabCount = 0;
    // Switched in the GUI thread, read by the pump thread's alarm handling.
    std::atomic<bool> m_bAlarmSound{true};
    int m_nEventCount[3] = {0, 0, 0};
    bool m_bLivePageUsed[4] = {false, false, false, false};
    bool m_bLivePageExtra = false;

    // First-run result.
    bool m_bFirstRunLogin = false;
    bool m_bFirstRunRestart = false;

    // Directories (absolute; empty when the folder does not exist).
    QString m_strResourceDir;
    QString m_strQssDir;
    QString m_strDataDir;

    // Current user.
    int m_nMenuRights = 0;
    QMap<QString, QString> m_mapChannelRights;
    QMap<QString, QString> m_mapDeviceRights;
    QString m_strUserName;
    QString m_strUserInfoPath;
    QString m_strRoleInfoPath;
    QString m_strViewInfoPath;
    qint64 m_nRunningTourPlan = 0;
    bool m_bDevicesLoggedIn = false;

    // "Config.ini" values filled by ReadConfig.
    int m_nScale = 0;
    int m_nInitMode = 0;
    int m_nReplayTime = 0;
    bool m_bAutoLogin = false;
    bool m_bAutoPower = false;
    bool m_bStartRecordPlan = false;
    bool m_bRecoverPreview = false;
    bool m_bDisableLtCloud = false;
    bool m_bDisableHsCloud = false;
    // Set by the device list page once its Vennel account login succeeded; nothing clears it.
    bool m_bCloudLogin = false;
    // Whether alarms bring up their video dialog: the one truth behind the dialog's "Stop Popup" box,
    // written in the GUI thread and read by the pump thread.
    std::atomic<bool> m_bPopDialog{false};
    bool m_bPopEmap = false;
    bool m_bAcceptAll = false;
    bool m_bEventDialog = false;
    QString m_strAlarmSound[13];
    bool m_bDeviceAutoFill = false;
    QString m_strDevicePort;
    QString m_strDeviceUser;
    QString m_strDevicePassword;
    bool m_bMaxType = false;
    QString m_strLanguage;
    bool m_bTimeSync = false;
    int m_nTimeSyncDay = 0;
    QString m_strTimeSyncTime;
    QString m_strPicturePath;
    QString m_strHandleRecordPath;
    QString m_strRemoteRecordPath;
    QString m_strBackupRecordPath;
    int m_nPictureFormat = 0;
    int m_nRecordFormat = 0;
    int m_nMinFreeSpace = 0;
    int m_nHandlePackInterval = 0;
    int m_nTimePackInterval = 0;
    bool m_bOverwrite = false;
    // Days the log database keeps its rows; -1 when "Config.ini" holds no whole number of days
    // there: keep every row.
    // Read by the log database's purge thread while ReadConfig may write them.
    std::atomic<int> m_nAlarmLogSaveTime{-1};
    std::atomic<int> m_nSystemLogSaveTime{-1};
    int m_nP2p = 0;
    QString m_strP2pServerIp;
    int m_nP2pServerPort = 0;
    QString m_strP2pLoginName;
    QString m_strP2pLoginPwd;
    int m_nP2pType = 0;
    QString m_strAboutName;
    QString m_strAboutVersion;
    QString m_strAboutReleaseDate;
    QString m_strAboutEmail;
    QString m_strAboutHome;
    QString m_strAboutContact;

    // Skin: 1 or 2; 0 when "Config.ini" names neither.
    int m_nStyle = 0;
    // From "QPainterColor.ini".
    int m_nTabTextColor[3] = {0, 0, 0};
    int m_nTabBgColor[3] = {0, 0, 0};
    int m_nTabHeight = 0;
    int m_nTabTop = 0;

    // Tab-bar images.
    QImage m_imgAddTab, m_imgAddTabPass, m_imgTabList, m_imgTabListPass, m_imgTitle, m_imgBlank;
    QImage m_imgClose, m_imgClosePass, m_imgMin, m_imgMinPass, m_imgMax, m_imgMaxPass;
    QImage m_imgReinstate, m_imgReinstatePass, m_imgUser, m_imgUserPass, m_imgSetting, m_imgSettingPass;
    QImage m_imgCpu, m_imgCpuRed, m_imgAlarmVoiceOn, m_imgAlarmVoiceOff, m_imgAlarmWarning;

private:
    QString configPath() const { return m_strDataDir + QStringLiteral("/Config.ini"); }
    void readPainterColors();

    QList<QIcon *> m_listRetiredIcons;

    static CAppContext *s_instance;
    static LogicRouterFactory s_logicRouterFactory;
};
