/*
 * Carries the tab logic that the main and detached windows share. The constructor picks the bar by
 * role and routes close requests to RemoveSubTabSlot. Every add, remove or resize goes through
 * UpdateTabLayout, which splits the tabs into those the bar shows and those reached through the
 * tab-list menu. After each such change, RecountTabs writes the family-wide tab count into the
 * context. Opening a page first asks the family, through sig_tabown or sig_previewown, whether it
 * is already open anywhere. Only then does PageOfKind check rights, reserve a live slot and fetch
 * the registry page.
 */
#include "mainwindow/CTabWindowBase.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "mainwindow/CAction.h"
#include "mainwindow/CNewtab.h"
#include "mainwindow/CRefusalLog.h"
#include "mainwindow/CTabFamily.h"
#include "mainwindow/CTabPages.h"
#include "mainwindow/CTabRules.h"
#include "mainwindow/ChildTabBar.h"
#include "mainwindow/FatherTabBar.h"
#include "pages/liveview/CLiveViewWidget.h"

#include <QCoreApplication>
#include <QMenu>
#include <QResizeEvent>
#include <QStackedWidget>

CTabWindowBase::CTabWindowBase(Role role, QWidget *parent) : QTabWidget(parent), m_role(role)
{
    if (role == MAIN_WINDOW) {
        // Only the main window's bar reports the last tab leaving, and that report refills the
        // window with a start page.
        auto *bar = new FatherTabBar(this);
        // The main window never stays empty: a new start page takes the last tab's place.
        connect(bar, &FatherTabBar::sig_tabcount0, this, &CTabWindowBase::AddNewTab);
        m_pBar = bar;
    } else {
        m_pBar = new ChildTabBar(this);
    }
    setTabBar(m_pBar);
    setTabsClosable(true);
    // Tabs past the visible count are reached through the tab-list menu, not through scroll
    // buttons.
    setUsesScrollButtons(false);
    setMovable(true);
    m_pBar->setShape(QTabBar::TriangularNorth);
    connect(this, &QTabWidget::tabCloseRequested, this, &CTabWindowBase::RemoveSubTabSlot);
}

CTabWindowBase::~CTabWindowBase() = default;

int CTabWindowBase::ReservedWidth() const
{
    const CAppContext *c = CAppContext::GetInstance();
    // The add-tab, tab-list and title images sit in every window. The main window also reserves
    // the settings, user and alarm images plus 130 pixels, while a detached window reserves 100
    // pixels.
    const int beside = c->m_imgAddTab.width() + c->m_imgTabList.width() + c->m_imgTitle.width();
    if (m_role == DETACHED_WINDOW)
        return beside + 100;
    return beside + c->m_imgSetting.width() + c->m_imgUser.width() + c->m_imgAlarmWarning.width()
        + c->m_imgAlarmVoiceOn.width() + 130;
}

void CTabWindowBase::UpdateTabLayout()
{
    // Example: width 1400 with 500 reserved gives capacity 9. With 12 tabs, 9 are shown and 3 go
    // to the tab-list menu.
    m_nTabCapacity = CTabRules::Capacity(width(), ReservedWidth());
    m_nVisibleTabs = CTabRules::VisibleCount(count(), m_nTabCapacity);
    m_pBar->SetShownCount(m_nVisibleTabs);
    // The bar takes its new width now, not when the queued layout request comes.
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &relayout);
    // Only the main window switches sheets: it uses the start-page sheet while its single tab is
    // the start page.
    const QString name = m_role == MAIN_WINDOW
        ? CTabRules::MainSheetName(count(), count() > 0 ? PageName(0) : QString(), CTabPages::StartTitle())
        : QStringLiteral("/mystylesheet.qss");
    const CAppContext *c = CAppContext::GetInstance();
    const QString sheet = AppStartup::LoadSheet(c->m_strQssDir, name, c->m_strResourceDir);
    // Setting an equal sheet again would only repolish the bar on every resize.
    if (m_pBar->styleSheet() != sheet)
        m_pBar->setStyleSheet(sheet);
    update();
}

void CTabWindowBase::resizeEvent(QResizeEvent *event)
{
    UpdateTabLayout();
    QTabWidget::resizeEvent(event);
}

CNewtab *CTabWindowBase::makeStartPage()
{
    auto *page = new CNewtab(this);
    // A tile click opens its kind with type 0, so in the main window the new page replaces this
    // start page.
    connect(page, &CNewtab::sig_TabOpen, this, [this](tab_type type) { slot_TabOpen(type, 0); });
    return page;
}

void CTabWindowBase::dropStartPage(QWidget *page)
{
    // Start pages belong to their tab: one that lost it would only pile up.
    if (qobject_cast<CNewtab *>(page))
        page->deleteLater();
}

void CTabWindowBase::AddNewTab()
{
    // AddNewTab itself has no limit; RequestNewTab and RemoveSubTabSlot check the limit before
    // calling it.
    insertTab(0, makeStartPage(), CTabPages::StartTitle());
    setCurrentIndex(0);
    UpdateTabLayout();
    RecountTabs();
}

bool CTabWindowBase::RequestNewTab()
{
    // Example: with 18 tabs open across all windows, the add-tab button adds nothing and returns
    // false.
    if (!CTabRules::CanAddStartPage(OpenTabCount()))
        return false;
    AddNewTab();
    return true;
}

int CTabWindowBase::OpenTabCount() const
{
    // Without a family only this window's tabs are counted.
    return m_pFamily ? m_pFamily->OpenTabs() : count();
}

void CTabWindowBase::RecountTabs()
{
    CAppContext::GetInstance()->m_nOpenTabCount = OpenTabCount();
}

bool CTabWindowBase::PageOfKind(tab_type type, QWidget **page, QString *title) const
{
    if (!CTabPages::HasPage(type))
        return false;
    // Every road to a page passes here: tiles, the alarm dialog, the device tree, restored tabs.
    if (!CRefusalLog::AllowPage(type))
        return false;
    // The live slot is marked used only after the page exists, so a failed lookup leaves the slot
    // free.
    int live = 0;
    if (type == TAB_LIVEVIEW) {
        // The free slot is 0-based while titles count from 1: slot 0 is titled "… 1".
        live = CAppContext::GetInstance()->GetFreePreviewPage();
        if (live < 0)
            return false; // all four live pages are open
    }
    // A page made now is made where its tab shows it: moved in later, it would be styled anew.
    auto *stack = findChild<QStackedWidget *>(QStringLiteral("qt_tabwidget_stackedwidget"), Qt::FindDirectChildrenOnly);
    *page = CTabPages::Page(type, live, stack);
    if (!*page)
        return false;
    *title = CTabPages::Title(type, live + 1);
    if (type == TAB_LIVEVIEW)
        CAppContext::GetInstance()->m_bLivePageUsed[live] = true;
    return true;
}

int CTabWindowBase::AddTabByType(tab_type type)
{
    // Device CFG is skipped and reported as 0; every other kind reports 1 even when no page came
    // back.
    if (type == TAB_DEVICECFG)
        return 0;
    if (type == TAB_NEWTAB) {
        AddNewTab();
        return 1;
    }
    QWidget *page = nullptr;
    QString title;
    if (PageOfKind(type, &page, &title)) {
        insertTab(count(), page, CTabPages::Label(title));
        RecountTabs();
    }
    return 1;
}

void CTabWindowBase::slot_TabOpen(tab_type tabType, int type)
{
    if (!CTabPages::HasPage(tabType))
        return;
    if (m_pFamily) {
        // The flag is cleared first because the family sets it during the emit when it activates
        // an already-open tab; in that case no second tab is made.
        m_pFamily->ClearTabFound();
        if (tabType == TAB_LIVEVIEW)
            emit sig_previewown(CTabPages::LivePrefix());
        else
            emit sig_tabown(CTabPages::Title(tabType));
        if (m_pFamily->TabFound())
            return;
    }
    QWidget *page = nullptr;
    QString title;
    if (!PageOfKind(tabType, &page, &title))
        return;
    // With no tab open, currentIndex is -1, so the page goes in at 0. Otherwise it goes in before
    // the current tab, which shifts to at + 1.
    const int at = qMax(0, currentIndex());
    insertTab(at, page, CTabPages::Label(title));
    // Example: the start page is current at 2; the page is inserted at 2, and the start page, now
    // at 3, is removed and deleted.
    if (m_role == MAIN_WINDOW && type == 0 && qobject_cast<CNewtab *>(widget(at + 1))) {
        QWidget *start = widget(at + 1);
        removeTab(at + 1);
        dropStartPage(start);
    }
    setCurrentIndex(at);
    UpdateTabLayout();
    RecountTabs();
}

void CTabWindowBase::RemoveSubTabSlot(int index)
{
    QWidget *page = widget(index);
    if (!page)
        return;
    // The page outlives its tab, but a closed live page shows nothing: its streams end with it.
    if (auto *live = qobject_cast<CLiveViewWidget *>(page))
        live->slot_closeAllWnd();
    removeTab(index);
    // Only start pages are deleted; a registry page stays alive to be opened again.
    dropStartPage(page);
    UpdateTabLayout();
    RecountTabs();
    if (count() > 0)
        return;
    // An emptied detached window hides. An emptied main window gets a start page only while under
    // the family-wide limit.
    if (m_role == DETACHED_WINDOW)
        hide();
    else if (CTabRules::CanAddStartPage(OpenTabCount()))
        AddNewTab();
}

void CTabWindowBase::SetTabData(int index, const QVariant &data)
{
    m_pBar->setTabData(index, data);
}

QVariant CTabWindowBase::TabData(int index) const
{
    return m_pBar->tabData(index);
}

void CTabWindowBase::MoveTab(int from, int to)
{
    m_pBar->moveTab(from, to);
}

QString CTabWindowBase::PageName(int index) const
{
    return CTabPages::PageName(m_pBar, index);
}

int CTabWindowBase::FindTab(const QString &title) const
{
    for (int i = 0; i < count(); ++i) {
        if (PageName(i) == title)
            return i;
    }
    return -1;
}

void CTabWindowBase::ActivateTab(int index)
{
    // A tab past the visible count would not be shown. For example, with 5 visible, tab 7 moves to
    // the front and becomes tab 0.
    if (index >= m_nVisibleTabs) {
        MoveTab(index, 0);
        index = 0;
    }
    setCurrentIndex(index);
    // Active and shown, maximised or full screen as it was.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    activateWindow();
}

bool CTabWindowBase::IsMaximised() const
{
    // Full screen counts as maximised too, so both settings of "System/Maxtype" answer true.
    return windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

void CTabWindowBase::SetMaximised(bool maximised)
{
    // Minimised is cleared as well, so both a restore and a maximise bring the window up.
    Qt::WindowStates state = windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
    if (maximised)
        state |= CAppContext::GetInstance()->m_bMaxType ? Qt::WindowFullScreen : Qt::WindowMaximized;
    setWindowState(state);
}

void CTabWindowBase::TakeTab(CTabWindowBase *from, int index, bool append)
{
    QWidget *page = from->widget(index);
    if (!page)
        return;
    // Text, data and icon are read before removeTab, which discards them along with the tab.
    const QString text = from->tabText(index);
    const QVariant data = from->TabData(index);
    const QIcon icon = from->tabIcon(index);
    from->removeTab(index);
    // insertTab returns where the tab actually landed, and the data is set at that index.
    const int at = insertTab(append ? count() : 0, page, icon, text);
    SetTabData(at, data);
}

QMenu *CTabWindowBase::BuildTabListMenu()
{
    auto *menu = new QMenu(this);
    // The actions are rebuilt on every build, so action j always stands for tab m_nVisibleTabs +
    // j.
    qDeleteAll(m_listActions);
    m_listActions.clear();
    for (int i = m_nVisibleTabs; i < count(); ++i) {
        auto *action = new CAction(CTabPages::Label(PageName(i)), this);
        m_listActions.append(action);
        menu->addAction(action);
        connect(action, &QAction::triggered, this, &CTabWindowBase::SetTabSelectedSlot);
    }
    return menu;
}

void CTabWindowBase::ShowTabListMenu(const QPoint &globalPos)
{
    QMenu *menu = BuildTabListMenu();
    menu->exec(globalPos);
    // Deferred deletion, after exec has returned with the chosen action.
    menu->deleteLater();
}

void CTabWindowBase::SetTabSelectedSlot()
{
    for (int j = 0; j < m_listActions.size(); ++j) {
        if (!m_listActions[j]->IsTriggered())
            continue;
        const int from = m_nVisibleTabs + j;
        // Nothing moves if fewer tabs remain than when the menu was built.
        if (from < count()) {
            MoveTab(from, 0);
            setCurrentIndex(0);
        }
        return;
    }
}
