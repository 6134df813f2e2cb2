/*
 * The live-view page: a side panel with organization, view and PTZ sections beside a grid of 75
 * video windows. It takes broadcasts from the main window and applies only those whose window id
 * belongs to this page. It turns window buttons, mouse gestures and swaps into controller calls or
 * inner messages posted through the page host. Window state lives in the app context's preview
 * records, keyed by page and index; these outlive the page, so the constructor registers the
 * grid's windows as render targets and the destructor withdraws them. The host, view saver and PTZ
 * control are file-wide, shared by all pages, and must be set before a page is built. Reconnection
 * is left to a CLiveReconnectTimer, and tours run only on page 0.
 */
#include "pages/liveview/CLiveViewWidget.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/CBroadcasts.h"
#include "app/CPlayWndInfo.h"
#include "app/Tr.h"
#include "decode/CDecodeChannelMgr.h"
#include "engine/CDeviceRef.h"
#include "model/CDataCenter.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLViewInfo.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "pages/liveview/CImageAdjustDialog.h"
#include "pages/liveview/CLivePageHost.h"
#include "pages/liveview/CLiveReconnectTimer.h"
#include "pages/liveview/CLiveViewRules.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/CPTZwnd.h"
#include "pages/liveview/CViewTreeWidget.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CProcessMonitorProject.h"
#include "video/CProjectCommandHandler.h"
#include "video/CRealPlayHandle.h"
#include "widgets/ComboRows.h"
#include "widgets/InformationBox.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <QtDebug>
#include <cstring>

namespace {
// One host for all pages. While it is null, PostMsg answers -1, ConnectMainWindow connects nothing
// and the e-map button does nothing.
CLivePageHost *g_pageHost = nullptr;
// Called by SaveView with the layout count and the page's live windows; a true answer makes the
// host reload its view trees.
CLiveViewWidget::ViewSaver g_viewSaver;
// Receives the page, the PTZ code (-1 for an unknown pad command), the command type and 0.
CLiveViewWidget::PtzControl g_ptzControl;

CRealPlayHandle *Controller()
{
    return CRealPlayHandle::GetInstance();
}

} // namespace

void CLiveViewWidget::SetPageHost(CLivePageHost *host)
{
    // ConnectMainWindow reads this in the constructor, so a page built before it is set never gets
    // broadcasts.
    g_pageHost = host;
}

CLivePageHost *CLiveViewWidget::PageHost()
{
    return g_pageHost;
}

void CLiveViewWidget::SetViewSaver(ViewSaver saver)
{
    g_viewSaver = std::move(saver);
}

void CLiveViewWidget::SetPtzControl(PtzControl control)
{
    g_ptzControl = std::move(control);
}

CLiveViewWidget::CLiveViewWidget(int pageIndex, QWidget *parent) : QWidget(parent), m_nPageIndex(pageIndex)
{
    CAppContext *context = CAppContext::GetInstance();
    // The sheet is loaded from the context's style folder, with the resource folder passed along.
    setStyleSheet(
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/liveviewsheet.qss"), context->m_strResourceDir));
    // The section colours must exist before BuildForm, whose SetSectionStyle calls use them.
    m_strColor1 = context->m_nStyle == 1 ? QStringLiteral("#eeeeee") : QStringLiteral("#111111");
    m_strColor2 = QStringLiteral("#7e7e7e");
    // BuildForm creates m_videoHost, which the grid below needs as parent.
    BuildForm();

    auto *gridLayout = new QGridLayout(m_videoHost);
    gridLayout->setContentsMargins(0, 0, 5, 0);
    gridLayout->setSpacing(2);
    gridLayout->setSizeConstraint(QLayout::SetMaximumSize);
    // The grid exists before setPageNum, BuildToolStrip and ConnectGrid, which all use it.
    m_pVideoWnd = new CVideoWnd(m_videoHost, WND_TYPE_LIVE, CLiveViewRules::PAGE_WINDOWS);
    gridLayout->addWidget(m_pVideoWnd, 0, 0);

    // A new page starts with the 4-window layout.
    setPageNum(4);
    // No playing window yet, so the tool buttons start disabled.
    RefreshToolButtons(nullptr);
    // The renderers draw into each window by its handle.
    for (int i = 0; i < CLiveViewRules::PAGE_WINDOWS; ++i)
        if (QWidget *window = m_pVideoWnd->GetHWND(i))
            context->SetPreviewWndWidget(window, m_pVideoWnd->GetWndHandle(i), i, m_nPageIndex);
    // Copies the grid's show mode into the context now that the layout is set.
    StoreShowMode();

    BuildToolStrip();
    if (m_nPageIndex != 0) {
        // Tours run on the first page only.
        m_btnTourPlan->hide();
        m_cmbTourPlan->hide();
    }
    // Runs after BuildToolStrip, because it reads the tour button's checked state.
    slot_updateCmbTourPlan();
    // The callback turns a window index back into this page's id, so slot_SetMessage's OwnIndex
    // check accepts it.
    m_reconnect = new CLiveReconnectTimer(
        m_nPageIndex,
        [this](int index, const QString &text) {
            slot_SetMessage(CLiveViewRules::WindowId(m_nPageIndex, index), 0, text);
        },
        this);
    // Made before ConnectMainWindow, which connects the colour broadcast to it.
    m_pImageAdjust = new CImageAdjustDialog(m_nPageIndex, this);
    ConnectMainWindow();
    ConnectGrid();
    connect(m_btnOrganizations, &QPushButton::clicked, this, &CLiveViewWidget::btnView_click);
    connect(m_btnView, &QPushButton::clicked, this, &CLiveViewWidget::btnView_click);
    connect(m_btnPTZ, &QPushButton::clicked, this, &CLiveViewWidget::btnPTZ_click);
    connect(m_btnTourPlan, &QPushButton::clicked, this, &CLiveViewWidget::slot_btnTourPlanClick);
    // Connected only after BuildToolStrip has set the saved index, so that setup does not run the
    // slot a second time.
    connect(m_cmbScale, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CLiveViewWidget::slot_cmbScaleChanged);
    connect(this, &CLiveViewWidget::sig_RefreshInterface, this, &CLiveViewWidget::slo_RefreshInterface);
}

CLiveViewWidget::~CLiveViewWidget()
{
    // The tour drives this page's windows; it ends with the page.
    if (m_nPageIndex == 0 && m_btnTourPlan->isChecked())
        CProjectCommandHandler::GetInstance()->Runner()->Stop();
    // The records outlive the page; they must not keep its windows as render targets.
    CAppContext *context = CAppContext::GetInstance();
    for (int i = 0; i < CLiveViewRules::PAGE_WINDOWS; ++i) {
        CPlayWndInfo *wnd = Record(i);
        // Only records that still name this page's window are cleared.
        if (wnd && wnd->m_pWnd == m_pVideoWnd->GetHWND(i))
            context->SetPreviewWndWidget(nullptr, 0, i, m_nPageIndex);
    }
}

void CLiveViewWidget::BuildForm()
{
    setObjectName(QStringLiteral("CLiveViewWidgetClass"));
    setWindowTitle(QStringLiteral("CLiveViewWidget"));
    resize(853, 587);
    auto *horizontalLayout_2 = new QHBoxLayout(this);
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    auto *centralWidget = new QWidget(this);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    horizontalLayout_2->addWidget(centralWidget);
    auto *horizontalLayout = new QHBoxLayout(centralWidget);
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 3, 0);

    auto *side = new QWidget(centralWidget);
    side->setObjectName(QStringLiteral("widget"));
    side->setMinimumSize(210, 0);
    side->setMaximumSize(210, 16777215);
    auto *verticalLayout = new QVBoxLayout(side);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    // Section buttons are 40 pixels high, with translated text.
    auto sectionButton = [&](const char *name, const char *key) {
        auto *button = new QPushButton(side);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumSize(0, 40);
        button->setMaximumSize(16777215, 40);
        button->setText(Tr(key));
        verticalLayout->addWidget(button);
        return button;
    };
    // Each frame gets an empty grid layout; the SetXPanel methods add their widget to it and
    // depend on it being there.
    auto sectionFrame = [&](const char *name, QSizePolicy::Policy horizontal) {
        auto *frame = new QFrame(side);
        frame->setObjectName(QString::fromLatin1(name));
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        frame->setSizePolicy(horizontal, QSizePolicy::Expanding);
        auto *layout = new QGridLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        verticalLayout->addWidget(frame);
        return frame;
    };
    m_btnOrganizations = sectionButton("btnOrganizations", "LiveView.Organizations");
    m_frameOrganizations = sectionFrame("frameOrganizations", QSizePolicy::Preferred);
    m_btnView = sectionButton("btnView", "LiveView.View");
    m_frameView = sectionFrame("frameView", QSizePolicy::Expanding);
    m_btnPTZ = sectionButton("btnPTZ", "LiveView.PTZ");
    m_framePTZ = sectionFrame("framePTZ", QSizePolicy::Preferred);
    // The PTZ frame is held at the side panel's width of 210; btnMoreFunctions_click later moves
    // its minimum height.
    m_framePTZ->setMinimumSize(210, 280);
    m_framePTZ->setMaximumSize(210, 10000);
    horizontalLayout->addWidget(side);

    m_videoHost = new QWidget(centralWidget);
    m_videoHost->setObjectName(QStringLiteral("widget_2"));
    m_videoHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    horizontalLayout->addWidget(m_videoHost);

    // The page opens with Organizations shown and checked, while View and PTZ are hidden.
    SetSectionStyle(m_btnOrganizations, true);
    SetSectionStyle(m_btnView, false);
    SetSectionStyle(m_btnPTZ, false);
    m_frameView->hide();
    m_framePTZ->hide();
}

void CLiveViewWidget::BuildToolStrip()
{
    auto toolButton = [&](const char *name, const char *tip) {
        auto *button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(18, 18);
        // Checkable: for the tour button the checked state doubles as the running flag.
        button->setCheckable(true);
        button->setToolTip(Tr(tip));
        return button;
    };
    m_btnEmap = toolButton("btnEmap", "LiveView.open map");
    // The host is read at click time, not when the button is built.
    connect(m_btnEmap, &QPushButton::clicked, this, [] {
        if (g_pageHost)
            g_pageHost->ShowEmap();
    });
    m_cmbTourPlan = new QComboBox(this);
    m_cmbTourPlan->setObjectName(QStringLiteral("cmbTourPlan"));
    m_btnTourPlan = toolButton("btnTourPlan", "LiveView.start tour");
    m_pVideoWnd->addWidget(m_btnEmap);
    m_pVideoWnd->addWidget(m_btnTourPlan);
    m_pVideoWnd->addWidget(m_cmbTourPlan);

    m_cmbScale = new QComboBox(this);
    m_cmbScale->setObjectName(QStringLiteral("cmbScale"));
    for (int i = 0; i < CLiveViewRules::SCALE_ITEMS; ++i) {
        const QString text = CLiveViewRules::ScaleText(i);
        // Rows hold the scale value as data, not the row index; only the first two texts are
        // translated.
        AddComboRow(m_cmbScale, i < 2 ? Tr(text.toLatin1().constData()) : text, CLiveViewRules::ScaleValue(i));
    }
    // The saved scale is a row index.
    const int saved = CAppContext::GetInstance()->m_nScale;
    // Called by hand because the combo's change signal is not connected yet.
    slot_cmbScaleChanged(saved);
    m_cmbScale->setCurrentIndex(saved);
    m_pVideoWnd->insertWidget(5, m_cmbScale);
}

void CLiveViewWidget::ConnectMainWindow()
{
    // Without a host, or when its main window has no broadcasts, the page receives none.
    const CBroadcasts *b = CBroadcasts::Of(g_pageHost ? g_pageHost->MainWindow() : nullptr);
    if (!b)
        return;
    using B = CBroadcasts;
    using T = CLiveViewWidget;
    connect(b, &B::sig_SetWndTitle, this, &T::slot_SetWindTitle);
    connect(b, &B::sig_SetWndMessage, this, &T::slot_SetMessage);
    connect(b, &B::sig_setColor, m_pImageAdjust, &CImageAdjustDialog::slot_SetColorPose);
    connect(b, &B::sig_setActiceWnd, this, &T::slo_setActiceWnd);
    connect(b, &B::sig_SetFunctionParam, this, &T::slo_SetFunctionParam);
    connect(b, &B::sig_resetWnd, this, &T::slot_resetWnd);
    connect(b, &B::sig_EnableRefresWnd, this, &T::slot_OnRefreshWnd);
    connect(b, &B::sig_startReconnectTimer, this, &T::slot_startReconnectTimer);
    connect(b, &B::sig_LoginDevice, this, &T::slot_DeviceLoggedIn);
    connect(b, &B::sig_ChangeShowWnd, this, &T::slot_ChangeShowWnd);
    connect(b, &B::sig_setVoice, this, &T::slot_setVoice);
    // Page changes go straight to the grid, without this page filtering them.
    connect(b, &B::sig_changePageNo, m_pVideoWnd, qOverload<int, int>(&CVideoWnd::slot_changePageNo));
    connect(b, &B::sig_updateCmbTourPlan, this, &T::slot_updateCmbTourPlan);
    connect(b, &B::sig_ReplayChange, this, &T::slot_ReplayChange);
    connect(b, &B::sig_ReplayPos, this, &T::slot_ReplayPos);
}

void CLiveViewWidget::ConnectGrid()
{
    CVideoWnd *grid = m_pVideoWnd;
    connect(grid, &CVideoWnd::sig_activeWnd, this, &CLiveViewWidget::slot_onActiveWnd);
    connect(grid, &CVideoWnd::sig_OnRightMouseClick, this, &CLiveViewWidget::slot_OnRBtnWnd);
    connect(grid, &CVideoWnd::sig_OnWndBtnClick, this, &CLiveViewWidget::slot_OnWndBtnClick);
    connect(grid, &CVideoWnd::sig_SendPtzCommand, this, &CLiveViewWidget::slot_OnPTZSend);
    connect(grid, &CVideoWnd::sig_RectanglePoint, this, &CLiveViewWidget::slot_RectanglePoint);
    connect(grid, &CVideoWnd::sig_ChangeWnd, this, &CLiveViewWidget::slot_ExchangeDisplay);
    connect(grid, &CVideoWnd::sig_SelectRegion, this, &CLiveViewWidget::slot_RealRange);
    connect(grid, &CVideoWnd::sig_wndNumberChanged, this, &CLiveViewWidget::onWndNumberChanged);
    connect(grid, &CVideoWnd::sig_VoiceChanged, this, &CLiveViewWidget::slot_setDecVoice);
    connect(grid, &CVideoWnd::sig_DbClickWnd, this, &CLiveViewWidget::slot_DbClickWnd);
    connect(grid, &CVideoWnd::sig_sendMouseMsg, this, &CLiveViewWidget::slot_MouseMsg);
    connect(grid, &CVideoWnd::sig_btnStopClick, this, &CLiveViewWidget::slot_btnStopClick);
    connect(grid, &CVideoWnd::sig_btnCloseClick, this, &CLiveViewWidget::slot_btnCloseClick);
    connect(grid, &CVideoWnd::sig_ReplaySeek, this, &CLiveViewWidget::slot_ReplaySeek);
}

void CLiveViewWidget::SetSectionStyle(QPushButton *button, bool checked)
{
    // Checked sections use the checkitem images and colour 1, unchecked ones the uncheckitem
    // images and colour 2; hover text is colour 1 either way.
    const QString r = CAppContext::GetInstance()->m_strResourceDir;
    const QString normal = checked ? QStringLiteral("checkitem.png") : QStringLiteral("uncheckitem.png");
    const QString hover = checked ? QStringLiteral("checkitem_hover.png") : QStringLiteral("uncheckitem_hover.png");
    button->setStyleSheet(QStringLiteral("QPushButton{border-image: url(%1/LiveView/%2);color:%3;padding-left:0px;}"
                                         "QPushButton:hover{border-image: url(%1/LiveView/%4);color:%5;}")
                              .arg(r, normal, checked ? m_strColor1 : m_strColor2, hover, m_strColor1));
}

// ---- Side panel ----

void CLiveViewWidget::SetOrganizationPanel(COrganizationswnd *tree)
{
    // Its layout requests are connected by the page's maker, to the tree's command object.
    m_frameOrganizations->layout()->addWidget(tree);
    // Drags from the grid go to the organization tree.
    connect(m_pVideoWnd, &CVideoWnd::sig_DragEvent, tree, &COrganizationswnd::slot_DragEvent);
}

void CLiveViewWidget::SetViewPanel(CViewTreeWidget *tree)
{
    m_frameView->layout()->addWidget(tree);
    // The view tree can change this page's layout and close all its windows.
    connect(tree, &CViewTreeWidget::sig_setPageNum, this, &CLiveViewWidget::slot_setPageNum);
    connect(tree, &CViewTreeWidget::sig_closeAllWnd, this, &CLiveViewWidget::slot_closeAllWnd);
}

void CLiveViewWidget::SetPtzPanel(CPTZwnd *panel, std::function<void(int)> refreshForWindow,
                                  std::function<void()> toggleMouseButton)
{
    // Until this is called, RefreshPtzPanel and TogglePtzMouseButton do nothing.
    m_pPtzPanel = panel;
    m_ptzRefresh = std::move(refreshForWindow);
    m_ptzToggleMouse = std::move(toggleMouseButton);
    m_framePTZ->layout()->addWidget(panel);
    connect(panel, &CPTZwnd::sig_MoreFunctions, this, &CLiveViewWidget::btnMoreFunctions_click);
    connect(panel, &CPTZwnd::sig_btnMouse, this, &CLiveViewWidget::slot_MousePtz);
}

void CLiveViewWidget::RefreshPtzPanel(int index)
{
    if (m_ptzRefresh)
        m_ptzRefresh(index);
}

void CLiveViewWidget::TogglePtzMouseButton()
{
    if (m_ptzToggleMouse)
        m_ptzToggleMouse();
}

void CLiveViewWidget::btnView_click()
{
    // Organizations and View share one slot: either button swaps them, so exactly one of the two
    // frames is visible.
    m_bViewShown = !m_bViewShown;
    SetSectionStyle(m_btnView, m_bViewShown);
    SetSectionStyle(m_btnOrganizations, !m_bViewShown);
    m_frameOrganizations->setVisible(!m_bViewShown);
    m_frameView->setVisible(m_bViewShown);
}

void CLiveViewWidget::btnPTZ_click()
{
    // The PTZ section toggles on its own, independent of the other two.
    m_bPtzShown = !m_bPtzShown;
    SetSectionStyle(m_btnPTZ, m_bPtzShown);
    m_framePTZ->setVisible(m_bPtzShown);
}

void CLiveViewWidget::btnMoreFunctions_click()
{
    m_bMoreFunctions = !m_bMoreFunctions;
    // The extra PTZ functions need 320 pixels instead of 280.
    m_framePTZ->setMinimumHeight(m_bMoreFunctions ? 320 : 280);
}

// ---- Window records ----

CPlayWndInfo *CLiveViewWidget::Record(int index) const
{
    // Out-of-range indexes give null, and the null checks of the callers rely on this.
    if (index < 0 || index >= CLiveViewRules::PAGE_WINDOWS)
        return nullptr;
    return CAppContext::GetInstance()->GetPreviewWnd(m_nPageIndex, index);
}

bool CLiveViewWidget::ShowsVideo(int index) const
{
    const CPlayWndInfo *wnd = Record(index);
    // Play state 1 is what this page treats as showing video.
    return wnd && wnd->m_nPlayState == 1;
}

int CLiveViewWidget::ActiveIndex() const
{
    // The active window is kept per page in the context.
    return CAppContext::GetInstance()->m_nActiveWnd[m_nPageIndex];
}

int CLiveViewWidget::LayoutCount() const
{
    return CAppContext::GetInstance()->m_nLiveWndCount;
}

// The context's show mode follows every layout change made here.
void CLiveViewWidget::StoreShowMode()
{
    __WND_SHOW_MODE mode;
    m_pVideoWnd->GetShowMode(mode);
    CAppContext::GetInstance()->m_nLiveShowMode = mode;
}

// The mode is kept both in the grid and in the record. In this file -1 is set on close, 0 as
// normal, 1 by mouse PTZ and 2 by the zoom button.
void CLiveViewWidget::SetMode(int index, int mode)
{
    m_pVideoWnd->SetFunctionParam(index, mode);
    if (CPlayWndInfo *wnd = Record(index))
        wnd->m_nMouseMode = mode;
}

void CLiveViewWidget::ZoomOff(int index)
{
    // Two zero points give RangeFlag 0, which switches the display range off.
    slot_RealRange(index, QPoint(0, 0), QPoint(0, 0));
}

int CLiveViewWidget::PostMsg(Inner_Msg_t *msg)
{
    // Answers -1 when no host is set.
    return g_pageHost ? g_pageHost->PostLogicMsg(msg) : -1;
}

bool CLiveViewWidget::TalkRunning()
{
    // A non-zero talk device blocks sound: the active-window switch and the sound button both
    // check it.
    return CAppContext::GetInstance()->m_nTalkDevice != 0;
}

// ---- Layout, active window and sound ----

void CLiveViewWidget::setPageNum(int num)
{
    // The count is rounded to a grid size, so asking for 5 gives 6 windows.
    const int size = CLiveViewRules::LayoutSize(num);
    m_pVideoWnd->SetShowWndNo(size);
    CAppContext::GetInstance()->m_nLiveWndCount = size;
    StoreShowMode();
}

void CLiveViewWidget::slot_setPageNum(int num)
{
    setPageNum(num);
}

void CLiveViewWidget::onWndNumberChanged(int num)
{
    // The grid's own count is stored as given, without rounding.
    CAppContext::GetInstance()->m_nLiveWndCount = num;
    StoreShowMode();
    const int active = ActiveIndex();
    // Only an active window inside the new layout is switched: with active window 5 and a 4-window
    // layout, nothing is sent.
    if (active < num)
        Controller()->SwitchStreamByLayout(CLiveViewRules::WindowId(m_nPageIndex, active));
}

void CLiveViewWidget::slot_onActiveWnd(int nNum)
{
    CAppContext *context = CAppContext::GetInstance();
    const int previous = context->m_nActiveWnd[m_nPageIndex];
    // The active index and the interface refresh happen before the talk check, so the toolbar
    // follows even while talk runs.
    context->m_nActiveWnd[m_nPageIndex] = nNum;
    emit sig_RefreshInterface(nNum);
    CPlayWndInfo *wnd = Record(nNum);
    if (TalkRunning())
        return;
    if (wnd && wnd->m_nPlayState == 1) {
        // Clicking the already active window leaves its sound alone.
        if (nNum == previous)
            return;
        // A window with its sound flag reopens its sound and asks for the volume; every other case
        // silences the page.
        if (wnd->m_bSound) {
            Controller()->OpenSound(wnd);
            Controller()->GetVolume(wnd);
        } else {
            StopAllSound();
        }
    } else {
        StopAllSound();
    }
}

void CLiveViewWidget::slo_RefreshInterface(int nWnd)
{
    if (CPlayWndInfo *wnd = Record(nWnd))
        RefreshToolButtons(wnd->m_nPlayState == 1 ? wnd : nullptr);
    RefreshPtzPanel(nWnd);
}

void CLiveViewWidget::slot_setDecVoice(int nWndIndex, int nVoice)
{
    CPlayWndInfo *wnd = Record(nWndIndex);
    // The volume changes only for a playing window that has sound.
    if (wnd && wnd->m_nPlayState == 1 && wnd->m_bSound)
        Controller()->SetVolume(wnd, nVoice);
}

void CLiveViewWidget::slot_setVoice(int volume)
{
    m_pVideoWnd->SetVoiceValue(-1, volume);
}

void CLiveViewWidget::slot_cmbScaleChanged(int index)
{
    // The row's data is the scale value, and it is applied to all 75 windows, not only those in
    // the layout.
    const WndScase scale = WndScase(m_cmbScale->itemData(index).toInt());
    for (int i = 0; i < CLiveViewRules::PAGE_WINDOWS; ++i)
        m_pVideoWnd->setScaseType(scale, i);
}

void CLiveViewWidget::slot_closeAllWnd()
{
    for (int i = 0; i < CLiveViewRules::PAGE_WINDOWS; ++i) {
        // Closes every window of the page, including those outside the layout, and clears each
        // one's mode.
        Controller()->CloseWindow(CLiveViewRules::WindowId(m_nPageIndex, i), CRealPlayHandle::KIND_LIVE);
        SetMode(i, -1);
    }
}

// ---- Broadcasts of the main window: only ids of this page ----

void CLiveViewWidget::slot_SetWindTitle(int nWndNo, int nWndType, const QString &strMessage)
{
    // Broadcasts carry window ids of any page; OwnIndex drops ids that belong to other pages.
    const int index = CLiveViewRules::OwnIndex(m_nPageIndex, nWndNo);
    if (index < 0)
        return;
    // Only type 0 sets the title, but the PTZ panel of the active window refreshes for any type.
    if (nWndType == 0)
        m_pVideoWnd->SetTitle(index, strMessage);
    if (index == ActiveIndex())
        RefreshPtzPanel(index);
}

void CLiveViewWidget::slo_setActiceWnd(int nWnd)
{
    const int index = CLiveViewRules::OwnIndex(m_nPageIndex, nWnd);
    if (index >= 0)
        m_pVideoWnd->SetActiveWnd(index);
}

void CLiveViewWidget::slo_SetFunctionParam(int nWnd, int param)
{
    const int index = CLiveViewRules::OwnIndex(m_nPageIndex, nWnd);
    if (index >= 0)
        m_pVideoWnd->SetFunctionParam(index, param);
}

void CLiveViewWidget::slot_resetWnd(int nWndNo)
{
    const int index = CLiveViewRules::OwnIndex(m_nPageIndex, nWndNo);
    if (index < 0)
        return;
    m_pVideoWnd->ResetWnd(index);
    if (index == ActiveIndex())
        RefreshPtzPanel(index);
}

void CLiveViewWidget::slot_OnRefreshWnd(int nWnd, bool bEnable)
{
    const int index = CLiveViewRules::OwnIndex(m_nPageIndex, nWnd);
    if (index >= 0)
        m_pVideoWnd->EnableRefresh(index, bEnable);
}

void CLiveViewWidget::slot_ChangeShowWnd(int n)
{
    // Only page 0 follows this broadcast.
    if (m_nPageIndex == 0)
        m_pVideoWnd->slot_changePageNo(n);
}

void CLiveViewWidget::slot_ReplayChange(int nWnd, bool bOpen)
{
    const int index = CLiveViewRules::OwnIndex(m_nPageIndex, nWnd);
    if (index < 0)
        return;
    if (bOpen)
        m_pVideoWnd->OpenPlayBackSlider(index);
    else
        m_pVideoWnd->ClosePlayBackSlider(index);
}

void CLiveViewWidget::slot_ReplayPos(int nWnd, int pos, long time)
{
    const int index = CLiveViewRules::OwnIndex(m_nPageIndex, nWnd);
    if (index >= 0)
        m_pVideoWnd->SetPlayBackSliderPos(index, pos, time);
}

void CLiveViewWidget::slot_SetMessage(int nWndNo, int nWndType, const QString &strMessage)
{
    // A window id of another page, or out of any page's range, is not ours.
    const int index = CLiveViewRules::OwnIndex(m_nPageIndex, nWndNo);
    // Only type 0 messages are shown.
    if (nWndType == 0 && index >= 0)
        m_pVideoWnd->SetMessage(index, strMessage);
}

// ---- Instant replay slider ----

void CLiveViewWidget::slot_btnStopClick(int nWnd, bool pause)
{
    // Replay controls act only on windows that show video.
    if (const CPlayWndInfo *wnd = ShowsVideo(nWnd) ? Record(nWnd) : nullptr)
        Controller()->StopInstantReplay(wnd->m_nDeviceId, wnd->m_nChannel, pause);
}

void CLiveViewWidget::slot_btnCloseClick(int nWnd)
{
    if (const CPlayWndInfo *wnd = ShowsVideo(nWnd) ? Record(nWnd) : nullptr)
        Controller()->CloseInstantReplay(wnd->m_nDeviceId, wnd->m_nChannel);
}

void CLiveViewWidget::slot_ReplaySeek(int nWnd, int pos)
{
    if (const CPlayWndInfo *wnd = ShowsVideo(nWnd) ? Record(nWnd) : nullptr)
        Controller()->SeekInstantReplay(wnd->m_nDeviceId, wnd->m_nChannel, pos);
}

// ---- Reconnection, tours, window menu: call points of their own issues ----

void CLiveViewWidget::slot_startReconnectTimer()
{
    m_reconnect->Start();
}

void CLiveViewWidget::slot_TimerOut()
{
    // Runs one tick at once, whether or not the timer is running.
    m_reconnect->Tick();
}

void CLiveViewWidget::slot_DeviceLoggedIn(long devId)
{
    // The id is narrowed from long to int.
    m_reconnect->DeviceLoggedIn(int(devId));
}

void CLiveViewWidget::slot_updateCmbTourPlan()
{
    // A running tour keeps the list it was started from.
    if (m_btnTourPlan->isChecked())
        return;
    // The list is emptied before the data center is checked, so without a center it stays empty.
    m_cmbTourPlan->clear();
    CDataCenter *center = CDataCenter::GetInstance();
    if (!center)
        return;
    XMLMonitorScheme *scheme = center->GetMonitorScheme();
    // The scheme stays locked while its plans are read.
    auto lock = scheme->Lock();
    // The transparent 1x24 icon only sets the row height.
    QPixmap blank(1, 24);
    blank.fill(Qt::transparent);
    m_cmbTourPlan->setIconSize(QSize(1, 24));
    // Items carry the plan's id, not the record: a plan deleted meanwhile is then simply not found.
    for (const XMLPlan *plan : scheme->Plans())
        m_cmbTourPlan->addItem(QIcon(blank), QString::fromUtf8(plan->GetName()), plan->GetId());
}

void CLiveViewWidget::slot_btnTourPlanClick()
{
    CAppContext *context = CAppContext::GetInstance();
    CProcessMonitorProject *runner = CProjectCommandHandler::GetInstance()->Runner();
    // Unchecked: stop the runner, clear the tour fields of the context, unlock the list and reload
    // it.
    if (!m_btnTourPlan->isChecked()) {
        runner->Stop();
        context->m_nTourRunning = 0;
        context->m_strTourPlanName.clear();
        context->m_nTourPlanId = -1;
        m_cmbTourPlan->setEnabled(true);
        m_btnTourPlan->setToolTip(Tr("LiveView.start tour"));
        slot_updateCmbTourPlan();
        return;
    }
    CDataCenter *center = CDataCenter::GetInstance();
    XMLPlan *plan = nullptr;
    // The lock is held to the end of the method, so the plan stays valid while the runner takes
    // it.
    std::unique_lock<std::recursive_mutex> lock;
    if (center && m_cmbTourPlan->currentIndex() >= 0) {
        lock = center->GetMonitorScheme()->Lock();
        plan = center->GetMonitorScheme()->FindPlanById(m_cmbTourPlan->currentData().toInt());
    }
    // An empty list or a plan deleted since the list was filled unchecks the button again, and
    // nothing starts.
    if (!plan) {
        m_btnTourPlan->setChecked(false);
        return;
    }
    runner->SetProject(plan, true);
    runner->Start();
    // The context keeps the running tour's name and id, and the stop branch clears them again.
    context->m_nTourRunning = 1;
    context->m_strTourPlanName = plan->GetName();
    context->m_nTourPlanId = plan->GetId();
    // The list is locked while the tour runs; slot_updateCmbTourPlan leaves it alone for the same
    // reason.
    m_cmbTourPlan->setEnabled(false);
    m_btnTourPlan->setToolTip(Tr("LiveView.stop tour"));
}

void CLiveViewWidget::StartTourPlan(int planId)
{
    // Tours run only on page 0, and only for a plan already in the list.
    if (m_nPageIndex != 0)
        return;
    const int item = m_cmbTourPlan->findData(planId);
    if (item < 0)
        return;
    if (m_btnTourPlan->isChecked()) {
        // Another tour runs: stop it first, so the list is current.
        m_btnTourPlan->setChecked(false);
        slot_btnTourPlanClick();
    }
    // Looked up again, because the stop above reloaded the list.
    m_cmbTourPlan->setCurrentIndex(m_cmbTourPlan->findData(planId));
    m_btnTourPlan->setChecked(true);
    slot_btnTourPlanClick();
}

// ---- Window buttons ----

void CLiveViewWidget::slot_OnWndBtnClick(int nWnd, Btn_type_EX btntype)
{
    // Saving a view needs no playing window; every other button does.
    if (btntype == Btn_SaveView) {
        SaveView();
        return;
    }
    CPlayWndInfo *wnd = Record(nWnd);
    if (!wnd || wnd->m_nPlayState != 1)
        return;
    switch (btntype) {
    case Btn_Record: ToggleRecord(wnd); break;
    case Btn_Snapshot: Snapshot(wnd); break;
    case Btn_Sound: ToggleSound(wnd); break;
    case Btn_Replay:
        // Replay toggles: an open replay closes, otherwise it starts only with both rights.
        if (CDataCenter::GetInstance()->IsInstantReplayOn(CDataCenter::ChannelKey(wnd->m_nDeviceId, wnd->m_nChannel)))
            Controller()->CloseInstantReplay(wnd->m_nDeviceId, wnd->m_nChannel);
        else if (!CLiveViewRules::MayReplay(wnd->m_nDeviceId, wnd->m_nChannel))
            InformationBox::Show(Tr("LiveView.Instant playback needs the playback right: ask an administrator."));
        else
            Controller()->StartInstantReplay(wnd->m_nDeviceId, wnd->m_nChannel,
                                             CLiveViewRules::WindowId(m_nPageIndex, nWnd));
        break;
    case Btn_Zoom:
        // Leaving zoom also switches the display range off before the mode goes back to 0.
        if (wnd->m_nMouseMode == 2) {
            ZoomOff(nWnd);
            SetMode(nWnd, 0);
        } else {
            SetMode(nWnd, 2);
        }
        break;
    case Btn_Close: CloseVideoWindow(wnd); break;
    default: break;
    }
}

void CLiveViewWidget::ToggleRecord(CPlayWndInfo *wnd)
{
    const int result = Controller()->ToggleRecord(CLiveViewRules::WindowId(wnd->m_nPage, wnd->m_nIndex));
    // Only a missing folder and a full disk are reported; any other result says nothing.
    const char *key = result == CRealPlayHandle::RECORD_NO_FOLDER ? "LiveView.The directory is not exist!"
        : result == CRealPlayHandle::RECORD_DISK_FULL             ? "LiveView.There is no enough disk space!"
                                                                  : nullptr;
    if (!key)
        return;
    InformationBox::Show(Tr(key));
}

QString CLiveViewWidget::SnapshotPathFor(const CPlayWndInfo *wnd) const
{
    // An empty path means no snapshot is taken.
    if (!wnd || wnd->m_nPlayState != 1)
        return QString();
    CDeviceRef device(wnd->m_nDeviceId);
    if (!device)
        return QString();
    CAppContext *context = CAppContext::GetInstance();
    const QString folder = context->m_strPicturePath;
    // The picture folder is created if it is missing.
    QDir().mkpath(folder);
    return CLiveViewRules::SnapshotPath(folder, QString::fromUtf8(device->DevName), QString::fromUtf8(device->Adress),
                                        Tr("LiveView.Channel"), wnd->m_nChannel,
                                        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")),
                                        context->m_nPictureFormat);
}

void CLiveViewWidget::Snapshot(CPlayWndInfo *wnd)
{
    const QString path = SnapshotPathFor(wnd);
    if (path.isEmpty())
        return;
    // The path is handed to the controller as UTF-8.
    Controller()->CapturePicture(CLiveViewRules::WindowId(wnd->m_nPage, wnd->m_nIndex), path.toUtf8().constData(),
                                 CAppContext::GetInstance()->m_nPictureFormat);
}

void CLiveViewWidget::ToggleSound(CPlayWndInfo *wnd)
{
    const int n = wnd->m_nIndex;
    // Turning sound off clears both flags and sets the button off.
    if (wnd->m_bSound) {
        Controller()->CloseSound(wnd);
        StopAllSound();
        wnd->m_bSound = false;
        wnd->m_bVolumeAsked = false;
        m_pVideoWnd->SetWndBtnState(n, Btn_Sound, 0);
        return;
    }
    // During talk the button is set back off and sound stays closed.
    if (TalkRunning()) {
        m_pVideoWnd->SetWndBtnState(n, Btn_Sound, 0);
        return;
    }
    // The page's other sound stops before this window's sound opens.
    StopAllSound();
    wnd->m_bSound = true;
    Controller()->OpenSound(wnd);
    // The asked flag is set before GetVolume is called.
    wnd->m_bVolumeAsked = true;
    Controller()->GetVolume(wnd);
    // One window of the page plays sound.
    for (int i = 0; i < CLiveViewRules::PAGE_WINDOWS; ++i) {
        if (i == n) {
            m_pVideoWnd->SetWndBtnState(i, Btn_Sound, 1);
        } else if (CPlayWndInfo *other = Record(i); other && other->m_nPlayState == 1) {
            other->m_bSound = false;
            m_pVideoWnd->SetWndBtnState(i, Btn_Sound, 0);
        }
    }
}

void CLiveViewWidget::CloseVideoWindow(CPlayWndInfo *wnd)
{
    bool close = true;
    // A recording window closes only if the user answers 1.
    if (wnd->m_bRecording) {
        close = InformationBox::Ask(Tr("LiveView.This operation will stop local record,continue or not?")) == 1;
    }
    if (close)
        Controller()->CloseWindow(CLiveViewRules::WindowId(m_nPageIndex, wnd->m_nIndex), CRealPlayHandle::KIND_LIVE);
    SetMode(wnd->m_nIndex, -1);
}

QList<LiveViewWindowEntry> CLiveViewWidget::ViewWindows() const
{
    QList<LiveViewWindowEntry> windows;
    // Only windows inside the layout are saved, and never more than 75.
    const int count = qMin(LayoutCount(), int(CLiveViewRules::PAGE_WINDOWS));
    for (int i = 0; i < count; ++i) {
        const CPlayWndInfo *wnd = Record(i);
        // Windows filled by a tour or an alarm are not the operator's view.
        if (!wnd || wnd->m_nWndKind != CRealPlayHandle::KIND_LIVE)
            continue;
        LiveViewWindowEntry entry;
        entry.wndNo = i;
        entry.realPlayType = wnd->m_nStreamType;
        entry.devId = wnd->m_nDeviceId;
        entry.channelNo = wnd->m_nChannel;
        entry.playStatus = wnd->m_nMode;
        entry.neverFocus = wnd->m_nOpenParam;
        windows << entry;
    }
    return windows;
}

void CLiveViewWidget::SaveView()
{
    if (!g_viewSaver)
        return;
    // Ids are checked before the saver is called, so a full store shows a message and saves
    // nothing.
    if (XMLViewInfo::IdsExhausted()) {
        InformationBox::Show(Tr("LiveView.Every view id has been given out."));
        return;
    }
    // The host reloads its view trees only after the saver reports success.
    if (g_viewSaver(LayoutCount(), ViewWindows()) && g_pageHost)
        g_pageHost->updateView();
}

void CLiveViewWidget::RefreshToolButtons(CPlayWndInfo *wnd)
{
    if (!m_pVideoWnd)
        return;
    // With no record, both arguments are false.
    m_pVideoWnd->SetToolBtnEnable(wnd != nullptr, wnd ? wnd->m_bBelowChannelCount : false);
    if (!wnd)
        return;
    m_pVideoWnd->SetWndBtnState(wnd->m_nIndex, Btn_Sound, wnd->m_bSound ? 1 : 0);
    m_pVideoWnd->SetWndBtnState(wnd->m_nIndex, Btn_Record, wnd->m_bRecording ? 1 : 0);
    // Clears any message left in the window.
    m_pVideoWnd->SetMessage(wnd->m_nIndex, QString());
}

// ---- Mouse ----

void CLiveViewWidget::slot_ExchangeDisplay(int nSrcWndIndex, int nDstWndIndex)
{
    CPlayWndInfo *src = Record(nSrcWndIndex);
    CPlayWndInfo *dst = Record(nDstWndIndex);
    // A swap needs two distinct records, and at least one of them must be showing video.
    if (!src || !dst || nSrcWndIndex == nDstWndIndex)
        return;
    if (src->m_nPlayState != 1 && dst->m_nPlayState != 1)
        return;
    // Only windows of kind 0 or 1 swap.
    if (src->m_nWndKind > 1 || dst->m_nWndKind > 1)
        return;
    CDataCenter *center = CDataCenter::GetInstance();
    // A channel in instant replay blocks the swap.
    for (const CPlayWndInfo *side : {src, dst})
        if (center->IsInstantReplayOn(CDataCenter::ChannelKey(side->m_nDeviceId, side->m_nChannel)))
            return;
    // A window with no device counts as empty and passes. Otherwise the device's DevFac must not
    // be 4 or 9, and its channel's stream state must be known and open.
    for (const CPlayWndInfo *side : {src, dst}) {
        CDeviceRef device(side->m_nDeviceId);
        if (!device)
            continue; // an empty window
        if (device->DevFac == 4 || device->DevFac == 9)
            return;
        ChannelStreamState state;
        if (!center->GetChannelStreamState(CDataCenter::ChannelKey(side->m_nDeviceId, side->m_nChannel), &state)
            || !state.isOpen)
            return;
    }
    // The swap request is posted before the grid exchanges its pictures.
    Inner_Msg_t msg;
    msg.msgId = MSG_REALPLAY_SWAP_WINDOW;
    msg.kind = MSG_KIND_REQUEST;
    LiveSwap::deviceA(msg) = src->m_nDeviceId;
    LiveSwap::deviceB(msg) = dst->m_nDeviceId;
    LiveSwap::channelA(msg) = src->m_nChannel;
    LiveSwap::channelB(msg) = dst->m_nChannel;
    LiveSwap::windowA(msg) = reinterpret_cast<intptr_t>(src->m_pWnd);
    LiveSwap::windowB(msg) = reinterpret_cast<intptr_t>(dst->m_pWnd);
    LiveSwap::windowIdA(msg) = CLiveViewRules::WindowId(m_nPageIndex, nSrcWndIndex);
    LiveSwap::windowIdB(msg) = CLiveViewRules::WindowId(m_nPageIndex, nDstWndIndex);
    PostMsg(&msg);

    CVideoWnd *grid = m_pVideoWnd;
    // Each window's remote-mouse flag and record check move with its picture; zoom is cleared on
    // both.
    const bool srcRemote = grid->mousMsg(nSrcWndIndex), dstRemote = grid->mousMsg(nDstWndIndex);
    grid->setMousMsg(nSrcWndIndex, dstRemote);
    grid->setMousMsg(nDstWndIndex, srcRemote);
    const bool srcRecord = grid->btncheck(nSrcWndIndex, Btn_Record);
    grid->SetBtnCheck(nSrcWndIndex, Btn_Record, grid->btncheck(nDstWndIndex, Btn_Record));
    grid->SetBtnCheck(nDstWndIndex, Btn_Record, srcRecord);
    grid->SetBtnCheck(nSrcWndIndex, Btn_Zoom, false);
    grid->SetBtnCheck(nDstWndIndex, Btn_Zoom, false);
    for (int w : {nSrcWndIndex, nDstWndIndex}) {
        ZoomOff(w);
        SetMode(w, 0);
    }
    grid->ExchangeDisplay(nSrcWndIndex, nDstWndIndex);
}

void CLiveViewWidget::slot_OnPTZSend(int, int nCommand, int nType)
{
    // The window index is not used; the page and the mapped code go to the PTZ control.
    if (g_ptzControl)
        g_ptzControl(m_nPageIndex, CLiveViewRules::PtzCode(nCommand), nType, 0);
}

void CLiveViewWidget::slot_MousePtz()
{
    // Mouse PTZ works on the active window.
    const int w = ActiveIndex();
    CPlayWndInfo *wnd = Record(w);
    if (!wnd)
        return;
    // In any mode other than 1, only the panel's mouse button is flipped.
    if (wnd->m_nMode != 1) {
        TogglePtzMouseButton();
        return;
    }
    // Pressing again leaves mouse PTZ.
    if (wnd->m_nMouseMode == 1) {
        SetMode(w, 0);
        return;
    }
    const int old = wnd->m_nMouseMode;
    SetMode(w, 1);
    // Coming from zoom, the zoom is switched off and the zoom button is flipped.
    if (old == 2) {
        ZoomOff(w);
        m_pVideoWnd->setBtnCheck(w, Btn_Zoom);
    }
}

// Region zoom messages carry the window index and page; display-range messages carry the flag and
// window id. Both carry the two points.
void CLiveViewWidget::PostRegion(int msgId, int index, QPoint start, QPoint end, int flag)
{
    const CPlayWndInfo *wnd = Record(index);
    Inner_Msg_t msg;
    msg.msgId = msgId;
    msg.kind = MSG_KIND_NOTIFY;
    LiveRegion::channel(msg) = wnd->m_nChannel;
    LiveRegion::streamType(msg) = wnd->m_nStreamType;
    LiveRegion::window(msg) = reinterpret_cast<intptr_t>(wnd->m_pWnd);
    LiveRegion::device(msg) = wnd->m_nDeviceId;
    if (msgId == MSG_REALPLAY_REGION_ZOOM) {
        LiveRegion::windowIndex(msg) = index;
        LiveRegion::page(msg) = m_nPageIndex;
    } else {
        LiveRegion::showRegion(msg) = flag;
        LiveRegion::windowId(msg) = CLiveViewRules::WindowId(m_nPageIndex, index);
    }
    // Each point is copied as two 32-bit ints, one per text slot.
    const int32_t a[2] = {start.x(), start.y()}, b[2] = {end.x(), end.y()};
    memcpy(msg.text[0], a, sizeof a);
    memcpy(msg.text[1], b, sizeof b);
    PostMsg(&msg);
}

void CLiveViewWidget::slot_RectanglePoint(int nWndIndex, QPoint start, QPoint end)
{
    // Only windows that show video send a region.
    if (ShowsVideo(nWndIndex))
        PostRegion(MSG_REALPLAY_REGION_ZOOM, nWndIndex, start, end, 0);
}

void CLiveViewWidget::slot_RealRange(int nWndIndex, QPoint start, QPoint end)
{
    if (ShowsVideo(nWndIndex))
        PostRegion(MSG_REALPLAY_DISPLAY_RANGE, nWndIndex, start, end, CLiveViewRules::RangeFlag(start, end));
}

void CLiveViewWidget::slot_MouseMsg(int nMousType, int nDownUp, QPoint pt)
{
    const int e = ActiveIndex();
    // A window outside the layout has no picture on the device's screen to click.
    if (e < 0 || e >= LayoutCount())
        return;
    int width = 0, height = 0;
    m_pVideoWnd->GetWindowRect(e, width, height);
    // Width and height go with the point to the controller; a window of zero size sends nothing.
    if (width == 0 || height == 0)
        return;
    Controller()->SendMouseClick(CLiveViewRules::WindowId(m_nPageIndex, e), nMousType, nDownUp, pt, width, height);
}

void CLiveViewWidget::slot_DbClickWnd(int nWndIndex)
{
    // In remote-mouse mode the double-click belongs to the device, not to the layout.
    if (m_pVideoWnd->mousMsg(nWndIndex))
        return;
    CPlayWndInfo *wnd = Record(nWndIndex);
    // Zoom is switched off before the stream changes.
    if (wnd && wnd->m_nMouseMode == 2) {
        m_pVideoWnd->setBtnCheck(nWndIndex, Btn_Zoom);
        ZoomOff(nWndIndex);
        SetMode(nWndIndex, 0);
    }
    StoreShowMode();
    // Only after this runs is the stream switched to suit the layout.
    Controller()->SwitchStreamByLayout(CLiveViewRules::WindowId(m_nPageIndex, nWndIndex));
}
