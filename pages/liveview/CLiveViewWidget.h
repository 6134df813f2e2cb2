#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

#include "msg/InnerMsg.h"
#include "pages/liveview/LiveViewWindowEntry.h"
#include "platform/videownd/VideoWndTypes.h"

class CImageAdjustDialog;
class CLivePageHost;
class CLiveReconnectTimer;
class COrganizationswnd;
class CPTZwnd;
class CPlayWndInfo;
class CVideoWnd;
class CViewTreeWidget;
class QAction;
class QComboBox;
class QFrame;
class QMenu;
class QPushButton;
class QTreeWidgetItem;

// One live-view page (0..3): a grid of 75 video windows with a side panel of three sections
// (organisation tree, saved views, PTZ) and a tool strip in the grid. The page never talks to
// devices: it asks the live-view controller or posts through the main window, and follows the
// window broadcasts of the main window, acting only on ids of its own page (page * 1000 + index).
// Everything runs in the GUI thread.
class CLiveViewWidget : public QWidget
{
    Q_OBJECT
public:
    // The main window's part, set once before the first page is made; pages made without one
    // follow no broadcasts and post nothing themselves.
    static void SetPageHost(CLivePageHost *host);
    static CLivePageHost *PageHost();
    // Runs the save-view dialog and stores the view (window count of the layout, windows); true
    // when a view was stored. Set by the saved-view store; without one nothing is saved.
    using ViewSaver = std::function<bool(int layoutCount, const QList<LiveViewWindowEntry> &windows)>;
    static void SetViewSaver(ViewSaver saver);
    // The controller's PTZ entry (page, PTZ code, value, speed; speed 0 is the page's setting), set
    // where the PTZ requests exist; without one the mouse-PTZ pad sends nothing.
    using PtzControl = std::function<void(int page, int code, int value, int speed)>;
    static void SetPtzControl(PtzControl control);

    explicit CLiveViewWidget(int pageIndex, QWidget *parent = nullptr);
    ~CLiveViewWidget() override;

    int PageIndex() const { return m_nPageIndex; }
    CVideoWnd *Grid() const { return m_pVideoWnd; }
    bool ViewSectionShown() const { return m_bViewShown; }
    bool PtzSectionShown() const { return m_bPtzShown; }
    bool MoreFunctionsShown() const { return m_bMoreFunctions; }

    // Side panel: the organisation tree, the view tree and the PTZ panel go into their frames once
    // they exist, and the page connects their signals. The PTZ panel's refresh for a window and its
    // mouse-button flip are called through the functions given.
    void SetOrganizationPanel(COrganizationswnd *tree);
    void SetViewPanel(CViewTreeWidget *tree);
    void SetPtzPanel(CPTZwnd *panel, std::function<void(int)> refreshForWindow,
                     std::function<void()> toggleMouseButton);

    // Page operations of the window buttons and the window menu.
    void ToggleRecord(CPlayWndInfo *wnd);
    void Snapshot(CPlayWndInfo *wnd);
    void ToggleSound(CPlayWndInfo *wnd);
    void CloseVideoWindow(CPlayWndInfo *wnd);
    void SaveView();
    void RefreshToolButtons(CPlayWndInfo *wnd = nullptr);
    // The windows of the layout that a saved view keeps: plain live windows only.
    QList<LiveViewWindowEntry> ViewWindows() const;
    // The snapshot path of a window; empty when it shows nothing or its device is unknown.
    QString SnapshotPathFor(const CPlayWndInfo *wnd) const;

    // Data of the window menu's actions.
    enum MenuItem {
        MENU_PTZ = 2,
        MENU_ZOOM = 3,
        MENU_CLOSE = 4,
        MENU_CLOSE_ALL = 5,
        MENU_RECORD = 6,
        MENU_REMOTE = 7,
        MENU_IMAGE = 9,
        MENU_FULL = 10,
        MENU_QUIT_FULL = 11,
        MENU_SCALE_ORIGINAL = 12,
        MENU_SCALE_FULL = 13,
        MENU_SCALE_4_3 = 15,
        MENU_MAIN_STREAM = 305,
        MENU_SUB_STREAM = 306,
        MENU_REPLAY = 413
    };
    // The menu of window n of this page (a child, for the caller to run and delete); none for a
    // window in remote-control mode or one whose device is gone.
    QMenu *BuildWindowMenu(int n);
    CImageAdjustDialog *ImageAdjust() const { return m_pImageAdjust; }

    // The main window's start-up restore starts the saved tour here (tours come with their issue).
    void StartTourPlan(int planId);

public slots:
    void setPageNum(int num);
    void btnView_click();
    void btnPTZ_click();
    void btnMoreFunctions_click();
    void slot_startReconnectTimer();
    void slo_setActiceWnd(int nWnd);
    void slo_SetFunctionParam(int nWnd, int param);
    void slo_RefreshInterface(int nWnd);
    void slot_resetWnd(int nWndNo);
    void slot_SetMessage(int nWndNo, int nWndType, const QString &strMessage);
    void slot_TimerOut();
    void slot_OnRBtnWnd(int nWndNo);
    void slot_OnMenuTriggered(QAction *action);
    void slot_RealRange(int nWndIndex, QPoint start, QPoint end);
    void slot_OnRefreshWnd(int nWnd, bool bEnable);
    void slot_OnWndBtnClick(int nWnd, Btn_type_EX btntype);
    void slot_SetWindTitle(int nWndNo, int nWndType, const QString &strMessage);
    void slot_OnPTZSend(int nWndIndex, int nCommand, int nType);
    void slot_RectanglePoint(int nWndIndex, QPoint start, QPoint end);
    void slot_ExchangeDisplay(int nSrcWndIndex, int nDstWndIndex);
    void slot_MouseMsg(int nMousType, int nDownUp, QPoint pt);
    void onWndNumberChanged(int num);
    void slot_DbClickWnd(int nWndIndex);
    void slot_closeAllWnd();
    void slot_updateCmbTourPlan();
    void slot_ReplayChange(int nWnd, bool bOpen);
    void slot_ReplayPos(int nWnd, int pos, long time);
    void slot_btnTourPlanClick();
    void slot_ChangeShowWnd(int n);
    void slot_MousePtz();
    void slot_setVoice(int volume);
    void slot_onActiveWnd(int nNum);
    void slot_setDecVoice(int nWndIndex, int nVoice);
    void slot_setPageNum(int num);
    void slot_cmbScaleChanged(int index);
    void slot_btnStopClick(int nWnd, bool pause);
    void slot_btnCloseClick(int nWnd);
    void slot_ReplaySeek(int nWnd, int pos);

signals:
    void sig_RefreshInterface(int nWnd);

private slots:
    // The main window's word that a device is logged in: its waiting windows reopen at once.
    void slot_DeviceLoggedIn(long devId);

private:
    void BuildForm();
    void BuildToolStrip();
    void ConnectMainWindow();
    void ConnectGrid();
    void SetSectionStyle(QPushButton *button, bool checked);
    CPlayWndInfo *Record(int index) const;
    bool ShowsVideo(int index) const;
    int ActiveIndex() const;
    int LayoutCount() const;
    void StoreShowMode();
    void SetMode(int index, int mode);
    void ZoomOff(int index);
    int PostMsg(Inner_Msg_t *msg);
    // Posts 169 or 170 for window n.
    void PostRegion(int msgId, int index, QPoint start, QPoint end, int flag);
    void RefreshPtzPanel(int index);
    void PostStreamSwitch(const CPlayWndInfo *wnd);
    void ShowImageAdjust(int w);
    void TogglePtzMouseButton();
    // The two-way talk of some device runs.
    static bool TalkRunning();

    const int m_nPageIndex;
    bool m_bPtzShown = false;
    bool m_bViewShown = false;
    bool m_bMoreFunctions = false;
    QString m_strColor1;
    QString m_strColor2;

    QPushButton *m_btnOrganizations = nullptr;
    QFrame *m_frameOrganizations = nullptr;
    QPushButton *m_btnView = nullptr;
    QFrame *m_frameView = nullptr;
    QPushButton *m_btnPTZ = nullptr;
    QFrame *m_framePTZ = nullptr;
    QWidget *m_videoHost = nullptr;
    CVideoWnd *m_pVideoWnd = nullptr;
    QPushButton *m_btnEmap = nullptr;
    QPushButton *m_btnTourPlan = nullptr;
    QComboBox *m_cmbTourPlan = nullptr;
    QComboBox *m_cmbScale = nullptr;
    QWidget *m_pPtzPanel = nullptr;
    std::function<void(int)> m_ptzRefresh;
    std::function<void()> m_ptzToggleMouse;
    CLiveReconnectTimer *m_reconnect = nullptr;
    CImageAdjustDialog *m_pImageAdjust = nullptr; // a child
};
