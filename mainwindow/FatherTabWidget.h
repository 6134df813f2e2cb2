#pragma once

#include "SDK/common/QuvoSdk.h"
#include "app/CMyThread.h"
#include "engine/InnerMsg.h"
#include "mainwindow/CTabWindowBase.h"
#include "mainwindow/LogicMsgRoutes.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

struct AlarmEventRecord;
class CLiveViewHost;
class CLogicDispatcher;
class CTabFamily;
class ILogicRouter;
class NewPlayer;
class QTimer;

// The main window and the hub between the pages and the logic layer: it posts the pages' logic
// messages to the router, and its pump thread takes the replies and notifications that come back
// and dispatches them to the controllers, the pages and its own signals.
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

    // Logic-message hub. The caller keeps `msg`; a request gets its sequence number written into it.
    int PostLogicMsg(Inner_Msg_t *msg);
    // The router's thread calls this for every message addressed to the GUI.
    static int LogicMsgCallback(const Inner_Msg_Envelope_t *msg, void *user);
    static void LogicMsgThreadProc(intptr_t arg);
    void LogicMsgPump();
    // Ends the pump and waits for it; messages still queued stay undispatched.
    void StopLogicMsgPump();
    // Pump thread: one inbound message, by kind and id. Always 0.
    int DispatchLogicMsg(Inner_Msg_t *msg);
    // Receivers that are not part of the main window; set before their messages can arrive.
    void SetLogicRoutes(const LogicMsgRoutes &routes);

    // Life cycle.
    void InitLogic();
    // Stops every local recording and waits until none is left (or the passes are used up).
    void StopAllLocalRecord();
    void ReleaseAll();

    // Services to the pages.
    void InsertAlarmInfo(Inner_Msg_t msg);
    void InsertOperateInfo(Inner_Msg_t msg);
    void showTipMessage(QString text, bool bShow, int type);
    void SetWndMessage(int nWnd, int nWndType, QString text);
    void SetWndTitle(int nWnd, int nWndType, QString title);

    // Test seams. The release trace gets the name of each release step as it runs. The pass
    // interval and limit bound the stop-recordings job (1000 ms, 30 passes by default).
    typedef void (*ReleaseTrace)(const char *step);
    static void SetReleaseTrace(ReleaseTrace trace);
    static void SetStopRecordPasses(int intervalMs, int maxPasses);
    QString ClockText() const { return m_strTime; }

    // The detached windows and the page look-up across all windows.
    CTabFamily *TabFamily() const { return m_pTabFamily.get(); }
    // The title bar's tab-list button: the tabs that do not fit, in a menu under the bar's end.
    void ShowMainTabList();

public slots:
    // The close operation: the title bar's close button passes (true, true).
    void on_closeBtn_clicked(bool bExit = false, bool bShowTip = true);
    void slot_showTipMessage(QString text, int type);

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

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void TimerUpdate();

private:
    static AlarmEventRecord *NewEventRecord(const Inner_Msg_t &msg, bool alarm);
    static void StopAllLocalRecordProc(intptr_t arg);
    void StopAllLocalRecordPasses();
    void TraceRelease(const char *step);

    QString m_strTime;
    NewPlayer *m_pNewPlayer = nullptr;
    QTimer *m_pClockTimer = nullptr;
    std::unique_ptr<CLogicDispatcher> m_pDispatcher;
    std::unique_ptr<CLiveViewHost> m_pLiveHost; // the live-view controller's entry into this window
    std::unique_ptr<CTabFamily> m_pTabFamily;
    // Lock order: m_routerMutex, then the context's pending map, then the router's queue.
    std::mutex m_routerMutex;
    ILogicRouter *m_pRouter = nullptr; // null before InitLogic and after ReleaseAll
    // Threads last: they are waited for before the members they use go.
    CMyThread m_pumpThread;
    std::atomic<bool> m_bPumpStop{false};
    CMyThread m_stopRecordThread;
};

// The one main window, set first thing by its constructor.
extern FatherTabWidget *g_pFatherTabWidget;
