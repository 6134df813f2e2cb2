/*
 * Drives the main tab window and its family of detached windows through real widgets and mouse
 * events. It covers opening pages from start pages, live-view numbering, tearing tabs off and
 * dropping them on strips, the shared tab cap, the tab-list menu, how titles are drawn, style
 * sheets, skins and the detached windows' title-strip buttons. Each test starts from init's fresh
 * 1600 by 700 main window holding one start page. cleanup restores skin 1, destroys the family
 * before the main window it was built on, and flushes deferred deletes. State is shared through
 * the CAppContext singleton: the live-page flags are cleared in init, and m_nOpenTabCount is
 * checked against the real tabs after changes.
 */
#include <QAbstractButton>
#include <QStyleOptionTab>
#include <QtTest>

#include "TabFixture.h"
#include "mainwindow/CAction.h"
#include "mainwindow/CNewtab.h"
#include "mainwindow/CTabFamily.h"
#include "mainwindow/CTabWindowBase.h"
#include "mainwindow/CTearOffTabBar.h"
#include "mainwindow/ChildTabWidget.h"
#include "mainwindow/FatherTabBar.h"

#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <memory>

// The main window's tabs and its 17 detached windows, with stand-in pages from the registry.
class TestTabWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<CTabWindowBase> m_main;
    // Built on the main window; its detached windows are reached by index through Detached.
    std::unique_ptr<CTabFamily> m_family;

    CTabWindowBase &main() { return *m_main; }
    ChildTabWidget &detached(int i) { return *m_family->Detached(i); }
    CAppContext *context() { return CAppContext::GetInstance(); }

    // Collects each tab's page name in tab order, so a comparison checks both which pages are open
    // and where they sit.
    static QStringList names(CTabWindowBase &window)
    {
        QStringList list;
        for (int i = 0; i < window.count(); ++i)
            list << window.PageName(i);
        return list;
    }
    // Live-view pages are titled by their number, so live(2) is the title of live page 2.
    static QString live(int n) { return CTabPages::Title(TAB_LIVEVIEW, n); }
    static QString title(tab_type type) { return CTabPages::Title(type); }
    static QString start() { return CTabPages::StartTitle(); }
    // Start pages that lost their tab go with the next turn of the event loop.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Sums the tabs of the main window and every detached window. Tests compare this with
    // m_nOpenTabCount to show the count follows the tabs that really exist.
    int realTabs()
    {
        int tabs = main().count();
        for (int i = 0; i < m_family->DetachedCount(); ++i)
            tabs += detached(i).count();
        return tabs;
    }
    // A point far from every window's strip.
    // Opens a page as the operator does: a new start page, and a click on its tile.
    bool clickTile(const char *tile)
    {
        // The new start page becomes current, so its tile is looked up there by object name. False
        // is returned if the tile is missing or never becomes visible with a nonempty size, since
        // a click on a button that is not laid out would not land.
        main().AddNewTab();
        auto *button = main().currentWidget()->findChild<QAbstractButton *>(QLatin1String(tile));
        if (!button || !QTest::qWaitFor([button] { return button->isVisible() && !button->size().isEmpty(); }))
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    // This point lies on no strip, so a tab dropped here opens a hidden detached window.
    static QPoint nowhere() { return QPoint(700, 600); }
    // A point on a window's tab strip.
    static QPoint onStrip(QWidget &window) { return window.geometry().topLeft() + QPoint(300, 10); }

    // A move with the left button held (QTest's move of a widget only places the cursor).
    static void dragTo(QWidget *widget, const QPoint &pos)
    {
        // The held button goes in the buttons argument with NoButton as the cause, as Qt reports
        // moves. The global position is mapped from the widget so drag code that works in screen
        // coordinates sees a matching point.
        QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    // Drags tab `index` of a bar out below it and releases it there, as the operator would.
    static void tearOff(QTabBar *bar, int index, const QPoint &globalDrop)
    {
        // The move to 40 pixels below the bar takes the drag out of the bar's band, so the release
        // counts as a tear-off. The release point is mapped from the global drop point so a drop
        // onto another window's strip is judged in screen coordinates.
        const QPoint from = bar->tabRect(index).center();
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
        dragTo(bar, QPoint(from.x(), bar->height() + 40));
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, bar->mapFromGlobal(globalDrop));
    }

private slots:
    void initTestCase()
    {
        // Registered by name so QSignalSpy and queued connections can carry tab_type values.
        qRegisterMetaType<tab_type>("tab_type");
        QVERIFY(TabFixture::Setup(1));
        TabFixture::RegisterPages();
    }

    void init()
    {
        // The live-page flags live in the shared context and outlast the windows. They are cleared
        // before each test so pages from earlier tests do not count as taken.
        for (bool &used : context()->m_bLivePageUsed)
            used = false;
        m_main = std::make_unique<CTabWindowBase>(CTabWindowBase::MAIN_WINDOW);
        m_family = std::make_unique<CTabFamily>(m_main.get());
        main().setGeometry(0, 0, 1600, 700);
        main().show();
        main().AddNewTab();
    }
    void cleanup()
    {
        // Some tests switch to skin 2, and restoring skin 1 keeps button positions as the next
        // test expects.
        WidgetSkin::Use(1);
        m_family.reset();
        m_main.reset();
        // Start pages that lost their tabs are destroyed only when deferred deletes run, so this
        // keeps them from surviving into the next test.
        flushDeletes();
    }

    void startPageRequestReplacesItself()
    {
        QPointer<QWidget> startPage = main().widget(0);
        // Asked with 0, the start page's own index: the new page takes its place, so one tab
        // remains and the count stays 1.
        main().slot_TabOpen(TAB_DEVICES, 0);
        QCOMPARE(names(main()), QStringList({title(TAB_DEVICES)}));
        QCOMPARE(main().currentIndex(), 0);
        flushDeletes();
        QVERIFY(!startPage); // a start page without its tab is gone
        QCOMPARE(context()->m_nOpenTabCount, 1);
    }

    void otherRequestKeepsTheCurrentTab()
    {
        // With 1 as the second argument, the start page is kept and the new page goes in front at
        // index 0 and becomes current.
        main().slot_TabOpen(TAB_EVENT, 1);
        QCOMPARE(names(main()), QStringList({title(TAB_EVENT), start()}));
        QCOMPARE(main().currentIndex(), 0);
        QCOMPARE(context()->m_nOpenTabCount, 2);
    }

    void openPageIsActivatedNotCopied()
    {
        main().slot_TabOpen(TAB_LOG, 1);
        main().setCurrentIndex(1);
        // A second request for Log from the start page brings the open Log tab to index 0 instead
        // of adding a copy, and the family records that the tab was found.
        main().slot_TabOpen(TAB_LOG, 0);
        QCOMPARE(names(main()), QStringList({title(TAB_LOG), start()}));
        QCOMPARE(main().currentIndex(), 0);
        QVERIFY(m_family->TabFound());
    }

    void pageWithoutFactoryOpensNothing()
    {
        CGuiCenter::RegisterFactory(TAB_EMAP, nullptr);
        main().slot_TabOpen(TAB_EMAP, 0);
        QCOMPARE(names(main()), QStringList({start()}));
        TabFixture::RegisterPages();
    }

    void liveViewTakesTheLowestFreePage()
    {
        // Each new live page goes in front, so after three requests the order is 3, 2, 1, then the
        // start page.
        for (int i = 0; i < 3; ++i)
            main().slot_TabOpen(TAB_LIVEVIEW, 1);
        QCOMPARE(names(main()), QStringList({live(3), live(2), live(1), start()}));
        // Page 3 goes to a detached window, page 2 is closed: 1 and 3 are open.
        main().setCurrentIndex(0);
        // Page 3, current at index 0, is dropped on no strip. It moves to the first hidden
        // detached window and its number stays in use there.
        m_family->sloself_tabDrag(0, nowhere());
        QCOMPARE(names(detached(0)), QStringList({live(3)}));
        main().RemoveSubTabSlot(main().FindTab(live(2)));
        main().setCurrentIndex(main().FindTab(start()));
        // Number 2 is now the lowest free one and is reused before 4, even though page 3 sits in a
        // detached window.
        main().slot_TabOpen(TAB_LIVEVIEW, 1);
        QCOMPARE(main().PageName(main().currentIndex()), live(2));
        QCOMPARE(main().currentWidget()->objectName(), QStringLiteral("page 2 1"));
        // With 1, 2 and 3 taken, the next number is 4. That makes start, 4, 2 and 1 in the main
        // window plus 3 detached, five tabs in all.
        main().slot_TabOpen(TAB_LIVEVIEW, 1);
        QCOMPARE(main().PageName(main().currentIndex()), live(4));
        QCOMPARE(realTabs(), 5);

        // All four open: live page 1 comes forward, nothing is added.
        main().setCurrentIndex(main().FindTab(start()));
        // With four live pages open, the request adds nothing and brings page 1, the lowest,
        // forward.
        main().slot_TabOpen(TAB_LIVEVIEW, 1);
        QCOMPARE(main().PageName(main().currentIndex()), live(1));
        QCOMPARE(realTabs(), 5);
        QCOMPARE(context()->m_nOpenTabCount, 5);
    }

    void restoreSkipsAFifthLivePage()
    {
        // With every live-page flag set, AddTabByType still returns 1, yet no tab is added.
        for (bool &used : context()->m_bLivePageUsed)
            used = true;
        QCOMPARE(main().AddTabByType(TAB_LIVEVIEW), 1);
        QCOMPARE(names(main()), QStringList({start()}));
    }

    void restoreAppendsAndCounts()
    {
        // Restored tabs are appended in restore order after the initial start page.
        // m_nOpenTabCount counts each one added, four in all.
        QCOMPARE(main().AddTabByType(TAB_DEVICECFG), 0);
        QCOMPARE(main().AddTabByType(TAB_USER), 1);
        QCOMPARE(main().AddTabByType(TAB_LIVEVIEW), 1);
        QCOMPARE(main().AddTabByType(TAB_NEWTAB), 1);
        QCOMPARE(main().AddTabByType(tab_type(3)), 1);
        QCOMPARE(names(main()), QStringList({start(), start(), title(TAB_USER), live(1)}));
        // Restoring the live page sets the first flag, so live page 1 is taken.
        QVERIFY(context()->m_bLivePageUsed[0]);
        QCOMPARE(context()->m_nOpenTabCount, 4);
    }

    void tornOffTabOpensTheFirstHiddenWindowAtTheDropPoint()
    {
        main().slot_TabOpen(TAB_PLAYBACK, 1);
        const QPoint drop(640, 410);
        // The Playback tab at index 0 is torn off and dropped at (640,410), away from every strip.
        // The first hidden window shows there at 1024 by 768, and every other detached window
        // stays hidden.
        tearOff(main().tabBar(), 0, drop);
        QCOMPARE(names(main()), QStringList({start()}));
        QVERIFY(detached(0).isVisible());
        QCOMPARE(detached(0).geometry(), QRect(drop, QSize(1024, 768)));
        QCOMPARE(names(detached(0)), QStringList({title(TAB_PLAYBACK)}));
        QCOMPARE(detached(0).currentIndex(), 0);
        for (int i = 1; i < m_family->DetachedCount(); ++i)
            QVERIFY(!detached(i).isVisible());
        QCOMPARE(context()->m_nOpenTabCount, 2);
    }

    void tabDroppedOnADetachedStripGoesThereInFront()
    {
        main().slot_TabOpen(TAB_PLAYBACK, 1);
        main().slot_TabOpen(TAB_LOG, 1);
        main().slot_TabOpen(TAB_USER, 1); // User, Log, Playback, start
        // Playback, at index 2, goes to detached window 0. Log, then at index 1, is dropped on
        // that window's strip, where it goes in front and becomes current.
        m_family->sloself_tabDrag(2, nowhere());
        QCOMPARE(names(detached(0)), QStringList({title(TAB_PLAYBACK)}));
        m_family->sloself_tabDrag(1, onStrip(detached(0)));
        QCOMPARE(names(detached(0)), QStringList({title(TAB_LOG), title(TAB_PLAYBACK)}));
        QCOMPARE(detached(0).currentIndex(), 0);
        QVERIFY(!detached(1).isVisible());
        // Dropped elsewhere: the next hidden window opens.
        m_family->sloself_tabDrag(0, QPoint(900, 650));
        QCOMPARE(names(detached(1)), QStringList({title(TAB_USER)}));
        QCOMPARE(names(main()), QStringList({start()}));
        QCOMPARE(context()->m_nOpenTabCount, realTabs());
    }

    void detachedTabGoesBackToTheMainStrip()
    {
        main().slot_TabOpen(TAB_PLAYBACK, 1);
        m_family->sloself_tabDrag(0, nowhere());
        // Dropped on the main strip, the tab returns to the front of the main window and becomes
        // current, leaving window 0 with no tabs.
        m_family->DropFromDetached(&detached(0), 0, onStrip(main()));
        QCOMPARE(names(main()), QStringList({title(TAB_PLAYBACK), start()}));
        QCOMPARE(main().currentIndex(), 0);
        QCOMPARE(detached(0).count(), 0);
    }

    void withAllDetachedWindowsOpenAndNoStripHitTheTabStays()
    {
        // Every detached window is shown far away from the main window, so none is hidden and the
        // drop point lies on no strip. With no target, the tab stays where it was.
        for (int i = 0; i < m_family->DetachedCount(); ++i) {
            detached(i).setGeometry(2000 + i * 10, 2000, 300, 200);
            detached(i).show();
        }
        main().slot_TabOpen(TAB_LOG, 1);
        m_family->sloself_tabDrag(0, nowhere());
        QCOMPARE(names(main()), QStringList({title(TAB_LOG), start()}));
    }

    void startPageIsNeverTornOff()
    {
        // This is the start page's tab. Dragging it below the bar shows no preview, and the
        // release emits no sig_tabDrag.
        auto *bar = static_cast<FatherTabBar *>(main().tabBar());
        QSignalSpy drags(bar, &FatherTabBar::sig_tabDrag);
        const QPoint from = bar->tabRect(0).center();
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
        dragTo(bar, QPoint(from.x(), bar->height() + 40));
        QVERIFY(!bar->PreviewWindow()->isVisible());
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(from.x(), bar->height() + 40));
        QCOMPARE(drags.count(), 0);
        QCOMPARE(names(main()), QStringList({start()}));

        // Any other page previews at most 300 wide while it is dragged.
        main().slot_TabOpen(TAB_LOG, 1);
        // Log is now at index 0. Moving 40 pixels above the bar shows a preview at most 300 wide,
        // and releasing at the bar's mid-height, inside the band, only ends the drag.
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
        dragTo(bar, QPoint(from.x(), -40));
        QVERIFY(bar->PreviewWindow()->isVisible());
        QVERIFY(bar->PreviewWindow()->width() <= 300);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(from.x(), bar->height() / 2));
        QVERIFY(!bar->PreviewWindow()->isVisible());
        QCOMPARE(drags.count(), 0); // released inside the band
    }

    void tearingOffTabNSelectsTheOneBefore()
    {
        main().slot_TabOpen(TAB_LOG, 1);
        main().slot_TabOpen(TAB_USER, 1); // User, Log, start
        main().setCurrentIndex(1);
        // Tab 1, the current one, is torn off, and the tab before it, User at index 0, becomes
        // current.
        tearOff(main().tabBar(), 1, nowhere());
        QCOMPARE(names(main()), QStringList({title(TAB_USER), start()}));
        QCOMPARE(main().currentIndex(), 0);
    }

    void releaseInsideTheBandOnlyMoves()
    {
        main().slot_TabOpen(TAB_LOG, 1);
        QSignalSpy drags(static_cast<FatherTabBar *>(main().tabBar()), &FatherTabBar::sig_tabDrag);
        QTabBar *bar = main().tabBar();
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
        // The release is 300 pixels past the bar's right end but at its mid-height, with no move
        // before it. That is still inside the band, so no tear-off happens and both tabs remain.
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() + 300, bar->height() / 2));
        QCOMPARE(drags.count(), 0);
        QCOMPARE(main().count(), 2);
    }

    void detachedWindowHidesWhenEmptied()
    {
        main().slot_TabOpen(TAB_LOG, 1);
        main().slot_TabOpen(TAB_USER, 1);
        // User goes to window 0, and Log, now at index 0, is dropped on that window's strip,
        // giving it two tabs.
        m_family->sloself_tabDrag(0, nowhere());
        m_family->sloself_tabDrag(0, onStrip(detached(0)));
        QCOMPARE(detached(0).count(), 2);
        // Its last tab dragged out: back onto the main strip.
        detached(0).RemoveSubTabSlot(0);
        QVERIFY(detached(0).isVisible());
        // Tearing its only tab onto the main strip empties the window, and an empty window hides.
        tearOff(detached(0).tabBar(), 0, onStrip(main()));
        QVERIFY(!detached(0).isVisible());
        QCOMPARE(names(main()), QStringList({title(TAB_USER), start()}));
        // Its last tab closed.
        m_family->sloself_tabDrag(0, nowhere());
        QVERIFY(detached(0).isVisible());
        detached(0).RemoveSubTabSlot(0);
        QVERIFY(!detached(0).isVisible());
        // Once User is closed, only the main start page is still counted.
        QCOMPARE(context()->m_nOpenTabCount, 1);
    }

    void detachedStartPageKeepsItsPlace()
    {
        main().slot_TabOpen(TAB_LOG, 1);
        m_family->sloself_tabDrag(0, nowhere());
        detached(0).AddNewTab();
        // The start page added to window 0 asks for Devices from index 0. Unlike in the main
        // window, the start page stays, and Devices goes in front of it.
        detached(0).slot_TabOpen(TAB_DEVICES, 0);
        QCOMPARE(names(detached(0)), QStringList({title(TAB_DEVICES), start(), title(TAB_LOG)}));
        QCOMPARE(context()->m_nOpenTabCount, realTabs());

        // A page open in the main window comes forward there; the asking start page stays.
        main().slot_TabOpen(TAB_USER, 1);
        detached(0).setCurrentIndex(1);
        // User is open in the main window, so the request from the detached start page brings it
        // forward there. Window 0 keeps its three tabs.
        detached(0).slot_TabOpen(TAB_USER, 0);
        QCOMPARE(main().PageName(main().currentIndex()), title(TAB_USER));
        QCOMPARE(detached(0).count(), 3);
    }

    void closingTheLastTabGivesAFreshStartPage()
    {
        main().slot_TabOpen(TAB_LOG, 0);
        QCOMPARE(names(main()), QStringList({title(TAB_LOG)}));
        // Closing the only tab puts a new start page in its place, so the main window is not left
        // with zero tabs.
        main().RemoveSubTabSlot(0);
        QCOMPARE(names(main()), QStringList({start()}));
        QVERIFY(qobject_cast<CNewtab *>(main().widget(0)));
        // Closing a lone start page gives a new one; the old one goes.
        QPointer<QWidget> old = main().widget(0);
        // Closing that lone start page swaps in another one. The old page is deleted when deferred
        // deletes are flushed, and the count stays 1.
        main().RemoveSubTabSlot(0);
        flushDeletes();
        QVERIFY(!old);
        QCOMPARE(main().count(), 1);
        QCOMPARE(context()->m_nOpenTabCount, 1);
    }

    void capOfEighteenHolds()
    {
        main().slot_TabOpen(TAB_LOG, 1);
        m_family->sloself_tabDrag(0, nowhere());
        // Twenty rounds in each window ask for far more tabs than the cap allows. Requests stop
        // once the windows hold 18 tabs between them.
        for (int i = 0; i < 20; ++i) {
            main().RequestNewTab();
            detached(0).RequestNewTab();
        }
        QCOMPARE(realTabs(), 18);
        QCOMPARE(context()->m_nOpenTabCount, 18);
        // Pages opened from start pages do not slip past the count.
        detached(0).slot_TabOpen(TAB_USER, 0);
        QCOMPARE(context()->m_nOpenTabCount, 19);
        QVERIFY(!main().RequestNewTab());
        QCOMPARE(realTabs(), 19);
        // Closing frees room again, and only as much as was closed.
        detached(0).RemoveSubTabSlot(0);
        detached(0).RemoveSubTabSlot(0);
        QCOMPARE(context()->m_nOpenTabCount, 17);
        QVERIFY(main().RequestNewTab());
        QVERIFY(!main().RequestNewTab());
        QCOMPARE(context()->m_nOpenTabCount, realTabs());
    }

    void tabListBringsAHiddenTabToTheFront()
    {
        main().resize(main().width(), 700);
        for (tab_type type : {TAB_LOG, TAB_USER, TAB_DEVICES, TAB_EVENT, TAB_PLAYBACK, TAB_TOURTASK, TAB_DEVICECFG})
            main().slot_TabOpen(type, 1);
        // At the width reserved for three tabs, only three show, and the menu holds one action for
        // each tab that does not show.
        main().resize(ReservedWidthFor(3), 700); // three tabs fit
        QCOMPARE(main().VisibleTabCount(), 3);
        QMenu *menu = main().BuildTabListMenu();
        QCOMPARE(main().TabListActions().size(), main().count() - 3);
        const QString chosen = main().PageName(4);
        // Action 1 stands for the page at index 4, the second one not shown. Triggering it moves
        // that page to index 0 and makes it current.
        main().TabListActions()[1]->trigger();
        QCOMPARE(main().PageName(0), chosen);
        QCOMPARE(main().currentIndex(), 0);
        delete menu;

        // Opening a page that sits in the menu moves it to the front too.
        const QString hidden = main().PageName(main().count() - 1);
        main().setCurrentIndex(0);
        m_family->ClearTabFound();
        // slo_tabown, given the title of the last page, which is not shown, moves that page to the
        // front as well.
        m_family->slo_tabown(hidden);
        QCOMPARE(main().PageName(0), hidden);
        QCOMPARE(main().currentIndex(), 0);
    }

    // A title with an ampersand ("Tour & Task") reads whole on its tab and in the tab list, where
    // a single "&" would mark a shortcut and vanish; the page is still found by its title.
    void ampersandTitlesReadWhole()
    {
        // With room for one tab and a second page opened after it, the Tour & Task page lies past
        // the visible count.
        main().resize(ReservedWidthFor(1), 700);
        for (const char *tile : {"TourTask", "Log"})
            QVERIFY(clickTile(tile));
        const QString tour = title(TAB_TOURTASK);
        QVERIFY(tour.contains(QLatin1Char('&')));
        const int at = names(main()).indexOf(tour);
        QVERIFY(at >= main().VisibleTabCount()); // in the tab list too
        // What Qt shows of a text with shortcut markers: "&&" is one "&", a single "&" is dropped.
        const auto shown = [](QString text) {
            // The \x01 placeholder protects each doubled ampersand while the single ones are
            // removed, then turns back into one "&".
            return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
                .remove(QLatin1Char('&'))
                .replace(QStringLiteral("\x01"), QStringLiteral("&"));
        };
        QCOMPARE(shown(main().TearOffBar()->tabText(at)), tour);
        QMenu *menu = main().BuildTabListMenu();
        QStringList listed;
        for (QAction *action : main().TabListActions())
            listed << shown(action->text());
        QVERIFY2(listed.contains(tour), qPrintable(listed.join('|')));
        delete menu;
        // Its tile again: the open page is found by its title and comes forward, not copied.
        m_family->ClearTabFound();
        // The tile must find the open page by its title, so exactly one such tab exists and it
        // becomes current.
        QVERIFY(clickTile("TourTask"));
        QVERIFY(m_family->TabFound());
        QCOMPARE(names(main()).count(tour), 1);
        QCOMPARE(main().PageName(main().currentIndex()), tour);
    }

    // Every page's title fits the text area of its 100-pixel tab, beside the close button.
    void titlesFitTheirTabs()
    {
        for (const char *tile : {"LiveView", "Event", "Playback", "Log", "DevideCFG", "User", "Device", "TourTask"})
            QVERIFY(clickTile(tile));
        // The pages no tile opens come back as pages of the last run.
        for (tab_type type : {TAB_EMAP, TAB_EVENTCFG, TAB_RECORDPLAN})
            QCOMPARE(main().AddTabByType(type), 1);
        QTabBar *bar = main().TearOffBar();
        QStringList cut;
        for (int i = 0; i < bar->count(); ++i) {
            // The style option is filled as the bar fills it for painting, including the close
            // button's size, so SE_TabBarTabText gives the text area left beside the button.
            QStyleOptionTab option;
            option.initFrom(bar);
            option.shape = bar->shape();
            option.rect = bar->tabRect(i);
            option.text = bar->tabText(i);
            if (QWidget *close = bar->tabButton(i, QTabBar::RightSide))
                option.rightButtonSize = close->size();
            const QRect text = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
            // The width needed is that of the title taken from the label by TitleOfLabel. Each tab
            // where it exceeds the text area is listed in the failure message.
            const int needed = bar->fontMetrics().horizontalAdvance(CTabPages::TitleOfLabel(bar->tabText(i)));
            if (needed > text.width())
                cut << QStringLiteral("%1: %2 > %3").arg(bar->tabText(i)).arg(needed).arg(text.width());
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    void barSheetFollowsTheStartPage()
    {
        // With only the start page open, the bar's sheet contains "image: none". Once another page
        // opens, that rule goes, and the sheet must not contain the text ".*?".
        QVERIFY(main().tabBar()->styleSheet().contains(QStringLiteral("image: none")));
        main().slot_TabOpen(TAB_LOG, 1);
        QVERIFY(!main().tabBar()->styleSheet().contains(QStringLiteral("image: none")));
        QVERIFY(!main().tabBar()->styleSheet().contains(QStringLiteral(".*?")));
    }

    void barSizeFollowsTheVisibleCount()
    {
        // Three shown tabs give a width of 300, and the height follows m_nTabHeight. The height is
        // set back to 36 afterwards because the context is shared between tests.
        context()->m_nTabHeight = 40;
        auto *bar = static_cast<CTearOffTabBar *>(main().tabBar());
        bar->SetShownCount(3);
        QCOMPARE(bar->sizeHint(), QSize(300, 40));
        context()->m_nTabHeight = 36;
    }

    void pictureStartPageShowsAPreviewButStays()
    {
        WidgetSkin::Use(2);
        auto *bar = static_cast<CTearOffTabBar *>(main().tabBar());
        // In skin 2, picture tabs carry no text, and the page name is kept in the tab data so
        // PageName still finds the start page.
        bar->ConvertPictureTabs();
        QCOMPARE(bar->tabText(0), QString());
        QCOMPARE(bar->tabData(0).toString(), start());
        QCOMPARE(main().PageName(0), start());
        QSignalSpy drags(static_cast<FatherTabBar *>(bar), &FatherTabBar::sig_tabDrag);
        const QPoint from(bar->tabRect(0).center().x(), bar->height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
        dragTo(bar, QPoint(from.x(), bar->height() + 40));
        QVERIFY(bar->PreviewWindow()->isVisible()); // its text is empty, so the drag looks like any other
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(from.x(), bar->height() + 40));
        QVERIFY(!bar->PreviewWindow()->isVisible());
        QCOMPARE(drags.count(), 0);
        QCOMPARE(main().count(), 1);
    }

    void detachedCloseButtonEmptiesAndHides()
    {
        main().slot_TabOpen(TAB_LOG, 1);
        m_family->sloself_tabDrag(0, nowhere());
        ChildTabWidget &window = detached(0);
        window.AddNewTab();
        window.AddNewTab();
        // Log and two start pages in window 0, plus the main start page, make four tabs.
        QCOMPARE(context()->m_nOpenTabCount, 4);
        window.repaint();
        // Half a close image in from the right edge and two rows below m_nTabTop is the middle of
        // the close button.
        const QPoint close(window.width() - context()->m_imgClose.width() / 2, context()->m_nTabTop + 2);
        QCOMPARE(window.ElementAt(close), ChildTabWidget::CLOSE);
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, close);
        // Closing the window removes all its tabs from the count, leaving only the main start
        // page.
        QVERIFY(!window.isVisible());
        QCOMPARE(window.count(), 0);
        QCOMPARE(context()->m_nOpenTabCount, 1);
        // The page opens again from a start page.
        main().slot_TabOpen(TAB_LOG, 0);
        QCOMPARE(names(main()), QStringList({title(TAB_LOG)}));
    }

    void detachedButtonsSitFurtherLeftInSkinTwo()
    {
        main().slot_TabOpen(TAB_LOG, 1);
        m_family->sloself_tabDrag(0, nowhere());
        ChildTabWidget &window = detached(0);
        const int y = context()->m_nTabTop + 2;
        // Three pixels from the right edge is the close button in skin 1. In skin 2 the buttons
        // move left, so the same pixel hits nothing and the pixel 10 further left is the close
        // button.
        const QPoint lastPixel(window.width() - 3, y);
        QCOMPARE(window.ElementAt(lastPixel), ChildTabWidget::CLOSE);
        WidgetSkin::Use(2);
        QCOMPARE(window.ElementAt(lastPixel), ChildTabWidget::NONE);
        QCOMPARE(window.ElementAt(lastPixel - QPoint(10, 0)), ChildTabWidget::CLOSE);
    }

    void detachedMaximiseTogglesAndBlocksTheDrag()
    {
        main().slot_TabOpen(TAB_LOG, 1);
        m_family->sloself_tabDrag(0, nowhere());
        ChildTabWidget &window = detached(0);
        const QRect normal = window.geometry();
        const CAppContext *c = context();
        // The maximise button sits just left of the close button; this point is half its image in
        // from that edge.
        const QPoint max(window.width() - c->m_imgClose.width() - c->m_imgMax.width() / 2, c->m_nTabTop + 2);
        QCOMPARE(window.ElementAt(max), ChildTabWidget::MAXIMISE);
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, max);
        QVERIFY(window.IsMaximised());
        // The platform gives the window its maximised place.
        QTRY_COMPARE(window.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
        // The restore image takes the maximise button's place, so its middle is found the same
        // way.
        const QPoint restore(window.width() - c->m_imgClose.width() - c->m_imgReinstate.width() / 2, c->m_nTabTop + 2);
        QCOMPARE(window.ElementAt(restore), ChildTabWidget::RESTORE);
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, restore);
        QVERIFY(!window.IsMaximised());
        QTRY_COMPARE(window.geometry(), normal);
    }

    void detachedAddTabButtonStopsAtTheCap()
    {
        main().slot_TabOpen(TAB_LOG, 1);
        m_family->sloself_tabDrag(0, nowhere());
        ChildTabWidget &window = detached(0);
        // Fills the main window until the shared count reaches the cap of 18.
        while (main().RequestNewTab()) {
        }
        QCOMPARE(context()->m_nOpenTabCount, 18);
        const CAppContext *c = context();
        // The add-tab button lies past the tab bar and the title image. The point is the middle of
        // its image plus 5 pixels, 4 rows down.
        const QPoint add(window.tabBar()->width() + c->m_imgTitle.width() + c->m_imgAddTab.width() / 2 + 5, 4);
        QCOMPARE(window.ElementAt(add), ChildTabWidget::ADD_TAB);
        // At the cap the click adds nothing. After one main tab closes, a click adds a start page
        // and the count is back at 18.
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, add);
        QCOMPARE(window.count(), 1);
        main().RemoveSubTabSlot(0);
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, add);
        QCOMPARE(window.count(), 2);
        QCOMPARE(context()->m_nOpenTabCount, 18);
    }

private:
    int ReservedWidthFor(int tabs)
    {
        // The main window's title-strip elements and margin, as it reserves them.
        const CAppContext *c = context();
        // The widths of all title-strip images plus 130 of margin plus 100 per tab, so resizing to
        // it leaves room for exactly that many tabs.
        return c->m_imgAddTab.width() + c->m_imgTabList.width() + c->m_imgTitle.width() + c->m_imgSetting.width()
            + c->m_imgUser.width() + c->m_imgAlarmWarning.width() + c->m_imgAlarmVoiceOn.width() + 130 + tabs * 100;
    }
};

// A full QApplication is needed, since real widgets are shown, styled and clicked.
QTEST_MAIN(TestTabWindows)
#include "TestTabWindows.moc"
