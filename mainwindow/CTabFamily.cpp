/*
 * Ties the main tab window to a fixed pool of detached tab windows, all made at construction and
 * shown only when a tab is dropped on one. Windows ask, through direct signals, for a tab with a
 * given title to be activated or for the live pages in use to be marked. The family searches the
 * main window first, then each visible detached window. Drops go through CTabRules, which picks
 * either the detached window that was hit or a hidden one to open. After each move, the total tab
 * count is written to CAppContext.
 */
#include "mainwindow/CTabFamily.h"

#include "app/CAppContext.h"
#include "mainwindow/CTabRules.h"
#include "mainwindow/CTearOffTabBar.h"
#include "mainwindow/ChildTabWidget.h"
#include "mainwindow/FatherTabBar.h"

CTabFamily::CTabFamily(CTabWindowBase *main, QObject *parent) : QObject(parent), m_pMain(main)
{
    // Registers itself with the main window; the destructor clears this before deleting the
    // detached windows.
    main->SetFamily(this);
    // Direct connections: an asking window reads the tab-found flag when its emit returns.
    connect(main, &CTabWindowBase::sig_tabown, this, &CTabFamily::slo_tabown, Qt::DirectConnection);
    connect(main, &CTabWindowBase::sig_previewown, this, &CTabFamily::slo_previewown, Qt::DirectConnection);
    if (auto *bar = qobject_cast<FatherTabBar *>(main->TearOffBar()))
        connect(bar, &FatherTabBar::sig_tabDrag, this, &CTabFamily::sloself_tabDrag, Qt::DirectConnection);
    // The pool size is fixed; when every window is in use, a drop that hits none of them fails.
    for (int i = 0; i < CTabRules::DETACHED_WINDOWS; ++i) {
        // Parentless, so each is a top-level window, owned here and deleted in the destructor.
        auto *window = new ChildTabWidget(nullptr);
        window->SetFamily(this);
        connect(window, &CTabWindowBase::sig_tabown, this, &CTabFamily::slo_tabown, Qt::DirectConnection);
        connect(window, &CTabWindowBase::sig_previewown, this, &CTabFamily::slo_previewown, Qt::DirectConnection);
        connect(window, &ChildTabWidget::sig_tabDrag, this, &CTabFamily::slo_tabDrag, Qt::DirectConnection);
        m_listDetached.append(window);
    }
}

CTabFamily::~CTabFamily()
{
    m_pMain->SetFamily(nullptr);
    // The detached windows and their tabs go with the family.
    qDeleteAll(m_listDetached);
}

int CTabFamily::OpenTabs() const
{
    // Hidden detached windows count too, so their tab counts are included.
    int tabs = m_pMain->count();
    for (const ChildTabWidget *window : m_listDetached)
        tabs += window->count();
    return tabs;
}

void CTabFamily::recount() const
{
    CAppContext::GetInstance()->m_nOpenTabCount = OpenTabs();
}

bool CTabFamily::activateIn(CTabWindowBase *window, const QString &title)
{
    const int index = window->FindTab(title);
    if (index < 0)
        return false;
    window->ActivateTab(index);
    // Sets the flag that slo_tabown checks, so a later ask skips the search while the flag stays
    // set.
    m_bTabFound = true;
    return true;
}

bool CTabFamily::activateAnywhere(const QString &title)
{
    if (activateIn(m_pMain, title))
        return true;
    for (ChildTabWidget *window : m_listDetached) {
        // Hidden detached windows are skipped, even if they still hold tabs.
        if (window->isVisible() && activateIn(window, title))
            return true;
    }
    return false;
}

bool CTabFamily::openAnywhere(const QString &title) const
{
    if (m_pMain->FindTab(title) >= 0)
        return true;
    for (const ChildTabWidget *window : m_listDetached) {
        if (window->isVisible() && window->FindTab(title) >= 0)
            return true;
    }
    return false;
}

void CTabFamily::slo_tabown(QString title)
{
    if (!m_bTabFound)
        activateAnywhere(title);
}

void CTabFamily::slo_previewown(QString prefix)
{
    CAppContext *context = CAppContext::GetInstance();
    bool all = true;
    for (int page = 0; page < CTabRules::LIVE_PAGES; ++page) {
        // Page titles are the prefix, a space and a 1-based number; with prefix "Live", page 0 is
        // "Live 1".
        context->m_bLivePageUsed[page] = openAnywhere(prefix + QStringLiteral(" ") + QString::number(page + 1));
        all = all && context->m_bLivePageUsed[page];
    }
    // With every live page already open, the first one is brought forward instead.
    if (all)
        activateAnywhere(prefix + QStringLiteral(" 1"));
}

int CTabFamily::stripHeight() const
{
    // The main window's tab bar height is the strip height used for every window's hit test.
    return m_pMain->tabBar()->height();
}

void CTabFamily::takeToFront(CTabWindowBase *target, CTabWindowBase *source, int index)
{
    // The tab moves with false as the third argument, and the window then shows index 0 and is
    // activated.
    target->TakeTab(source, index, false);
    target->setCurrentIndex(0);
    target->setWindowState(Qt::WindowActive);
    target->activateWindow();
    target->UpdateTabLayout();
}

bool CTabFamily::dropOnDetached(CTabWindowBase *source, int index, const QPoint &p, bool activateNew)
{
    QVector<CTabRules::Window> windows;
    for (const ChildTabWidget *window : m_listDetached)
        windows.append({window->isVisible(), window->geometry()});
    const CTabRules::Drop drop = CTabRules::ChooseDetached(windows, stripHeight(), p);
    if (drop.window < 0)
        return false; // all 17 are open and none was hit: the tab stays
    ChildTabWidget *target = m_listDetached[drop.window];
    // A visible window was hit, so the tab joins it at the front.
    if (!drop.opensHidden) {
        takeToFront(target, source, index);
        return true;
    }
    const QRect geometry = CTabRules::DetachedGeometry(p);
    // A hidden window first takes the size computed for the drop point, then the tab, then its
    // position; it is shown last.
    target->setGeometry(QRect(QPoint(150, 120), geometry.size()));
    target->TakeTab(source, index, true);
    target->setCurrentIndex(0);
    target->move(geometry.topLeft());
    target->show();
    // Only drags from the main window activate a newly opened detached window.
    if (activateNew)
        target->setWindowState(Qt::WindowActive);
    target->UpdateTabLayout();
    return true;
}

void CTabFamily::sloself_tabDrag(int index, QPoint p)
{
    dropOnDetached(m_pMain, index, p, true);
    // The main window lays out its remaining tabs even when the drop failed.
    m_pMain->UpdateTabLayout();
    recount();
}

void CTabFamily::slo_tabDrag(int index, QPoint p)
{
    // sender() is the detached window that emitted sig_tabDrag; it is null if the slot is called
    // directly.
    if (auto *source = qobject_cast<CTabWindowBase *>(sender()))
        DropFromDetached(source, index, p);
}

void CTabFamily::DropFromDetached(CTabWindowBase *source, int index, QPoint p)
{
    // A drop on the main window's tab strip returns the tab there; anywhere else, it goes to
    // another detached window.
    if (CTabRules::StripContains(m_pMain->geometry(), stripHeight(), p)) {
        takeToFront(m_pMain, source, index);
    } else {
        dropOnDetached(source, index, p, false);
    }
    recount();
}
