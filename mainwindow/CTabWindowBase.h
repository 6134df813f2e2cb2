#pragma once

#include "mainwindow/TabTypes.h"

#include <QList>
#include <QTabWidget>
#include <QVariant>

class CAction;
class CNewtab;
class CTabFamily;
class CTearOffTabBar;
class QMenu;

// The tab behaviour the main window and its detached windows share: start pages, pages opened by
// kind (found again wherever they are open), closing tabs, the tab-list menu of tabs that do not
// fit, and the bar's layout. Each page is the registry's one instance and moves between windows;
// only start pages are made per tab. GUI thread only.
class CTabWindowBase : public QTabWidget
{
    Q_OBJECT
public:
    enum Role { MAIN_WINDOW, DETACHED_WINDOW };
    CTabWindowBase(Role role, QWidget *parent = nullptr);
    ~CTabWindowBase() override;

    Role role() const { return m_role; }
    // The windows that share the open pages; set by the family.
    void SetFamily(CTabFamily *family) { m_pFamily = family; }
    CTabFamily *family() const { return m_pFamily; }
    CTearOffTabBar *TearOffBar() const { return m_pBar; }

    // Capacity and visible count from the width, the bar's width and its style sheet.
    void UpdateTabLayout();
    int TabCapacity() const { return m_nTabCapacity; }
    int VisibleTabCount() const { return m_nVisibleTabs; }
    // A start page in front, selected.
    void AddNewTab();
    // The add-tab button: a start page while fewer than 18 tabs are open in all windows.
    bool RequestNewTab();
    // Restore-time append of a page by kind: 0 for Device CFG (never restored), else 1.
    int AddTabByType(tab_type type);
    // Tabs open in this window and, with a family, in all windows.
    int OpenTabCount() const;

    void SetTabData(int index, const QVariant &data);
    QVariant TabData(int index) const;
    void MoveTab(int from, int to);
    QString PageName(int index) const;
    // The first tab with this page name, -1 none.
    int FindTab(const QString &title) const;
    // Maximised through the window state, which the window manager knows: full screen with the
    // setting "System/Maxtype", else the screen's free area. Not maximised: its normal place again.
    bool IsMaximised() const;
    void SetMaximised(bool maximised);

    // Brings a tab forward: from the tab-list menu to the front, selected, the window active.
    void ActivateTab(int index);
    // Takes a tab of another window: its page, text, data and icon; at the front or appended.
    void TakeTab(CTabWindowBase *from, int index, bool append);

    // The tab-list menu of the tabs past the visible ones.
    QMenu *BuildTabListMenu();
    void ShowTabListMenu(const QPoint &globalPos);
    const QList<CAction *> &TabListActions() const { return m_listActions; }

public slots:
    // Opens a page by kind; `type` 0: asked by the current start page, which the page replaces in
    // the main window. A detached window keeps its start page.
    void slot_TabOpen(tab_type tabType, int type = 0);
    void RemoveSubTabSlot(int index);
    void SetTabSelectedSlot();

signals:
    // Asks every window whether a page is open; the family answers before the emit returns.
    void sig_tabown(QString title);
    void sig_previewown(QString title);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Width of the title-strip elements beside the tabs.
    int ReservedWidth() const;
    // The page of a kind with its title; false when there is none (a live page when all four
    // are open among them).
    bool PageOfKind(tab_type type, QWidget **page, QString *title) const;
    void RecountTabs();

private:
    CNewtab *makeStartPage();
    static void dropStartPage(QWidget *page);

    Role m_role;
    CTabFamily *m_pFamily = nullptr;
    CTearOffTabBar *m_pBar = nullptr;
    int m_nTabCapacity = 0;
    int m_nVisibleTabs = 0;
    QList<CAction *> m_listActions;
};
