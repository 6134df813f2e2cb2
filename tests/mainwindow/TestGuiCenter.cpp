/*
 * Checks that CGuiCenter makes each page only through the factory registered for its tab kind,
 * only on first request, and only in the GUI thread. Each factory installed by registerKind logs
 * kind * 10 + index into m_made, so a test can see which pages were made and for which live index.
 * init clears that log before every test. Factories are registered on the class, not on a center,
 * so they outlive the center that used them; cleanupTestCase clears them by registering null.
 */
#include <QtTest>

#include "mainwindow/CGuiCenter.h"

#include <thread>

// Each test registers the factories it needs; kinds without one have no page.
class TestGuiCenter : public QObject
{
    Q_OBJECT

    QList<int> m_made; // kind * 10 + index of every page made

    void registerKind(tab_type type)
    {
        CGuiCenter::RegisterFactory(type, [this, type](int index) -> QWidget * {
            // Live index 2 of TAB_LIVEVIEW logs TAB_LIVEVIEW * 10 + 2; entries stay distinct
            // because the index is below 10 in every test.
            m_made << type * 10 + index;
            return new QWidget;
        });
    }

private slots:
    void init() { m_made.clear(); }

    void pageIsMadeOnceOnDemand()
    {
        registerKind(TAB_DEVICES);
        CGuiCenter center;
        // Nothing has asked for the page yet, so none exists.
        QVERIFY(!center.PeekPage(TAB_DEVICES));
        QWidget *page = center.GetDevicesWidget();
        QVERIFY(page);
        // A second call returns the same page, and m_made shows the factory ran once.
        QCOMPARE(center.GetDevicesWidget(), page);
        QCOMPARE(m_made, QList<int>({TAB_DEVICES * 10}));
        delete page;
    }

    void livePageTwoAloneCarriesItsIndex()
    {
        registerKind(TAB_LIVEVIEW);
        CGuiCenter center;
        QWidget *page = center.GetLiveViewWidget(2);
        QVERIFY(page);
        QCOMPARE(m_made, QList<int>({TAB_LIVEVIEW * 10 + 2}));
        // Asking for live page 2 makes that page alone, not the pages before it.
        QVERIFY(!center.PeekPage(TAB_LIVEVIEW, 0));
        QVERIFY(!center.PeekPage(TAB_LIVEVIEW, 1));
        delete page;
    }

    void liveIndexOutsideTheFourHasNoPage()
    {
        registerKind(TAB_LIVEVIEW);
        CGuiCenter center;
        // Indexes -1 and 4 fall outside the four live pages: the factory is never called, as the
        // empty m_made shows.
        QVERIFY(!center.GetLiveViewWidget(-1));
        QVERIFY(!center.GetLiveViewWidget(4));
        QVERIFY(m_made.isEmpty());
    }

    void kindWithoutFactoryHasNoPage()
    {
        CGuiCenter center;
        QVERIFY(!CGuiCenter::HasFactory(TAB_EMAP));
        QVERIFY(!center.GetEMapEditPage());
        QVERIFY(!center.GetPage(TAB_NEWTAB)); // start pages belong to their windows
    }

    void otherThreadGetsNullThenThePageIsMadeInTheGuiThread()
    {
        CGuiCenter center;
        // Starts as a non-null dummy, so the check below proves that the worker's call really
        // returned null.
        QWidget *fromWorker = reinterpret_cast<QWidget *>(1);
        QThread *madeIn = nullptr;
        CGuiCenter::RegisterFactory(TAB_PLAYBACK, [&madeIn](int) -> QWidget * {
            madeIn = QThread::currentThread();
            return new QWidget;
        });
        // The call made off the GUI thread must print this debug message; QtTest fails the test if
        // it does not arrive.
        QTest::ignoreMessage(QtDebugMsg, "error");
        std::thread worker([&] { fromWorker = center.GetPlayBackWidget(); });
        worker.join();
        QVERIFY(!fromWorker);
        QVERIFY(!center.PeekPage(TAB_PLAYBACK));
        // Delivers what the worker posted, so the factory runs here, in the GUI thread, as the
        // next checks require.
        QCoreApplication::processEvents();
        QWidget *page = center.PeekPage(TAB_PLAYBACK);
        QVERIFY(page);
        QCOMPARE(madeIn, QThread::currentThread());
        QCOMPARE(center.GetPlayBackWidget(), page);
        delete page;
    }

    void eventPageExistsFromTheStart()
    {
        registerKind(TAB_EVENT);
        CGuiCenter center;
        // No Get call is made, yet the page exists: building the center makes the Event page.
        QWidget *page = center.PeekPage(TAB_EVENT);
        QVERIFY(page);
        QCOMPARE(m_made, QList<int>({TAB_EVENT * 10}));
        delete page;
        // Unregistered at once, or every later center would make an Event page and add to m_made.
        CGuiCenter::RegisterFactory(TAB_EVENT, nullptr);
    }

    void destroyedPageIsMadeAnew()
    {
        registerKind(TAB_LOG);
        CGuiCenter center;
        // Deleting the page must make the center forget it, so the next Get calls the factory
        // again and m_made ends with 2 entries.
        delete center.GetLogWidget();
        QVERIFY(!center.PeekPage(TAB_LOG));
        QVERIFY(center.GetLogWidget());
        QCOMPARE(m_made.size(), 2);
        delete center.PeekPage(TAB_LOG);
    }

    void cleanupTestCase()
    {
        for (tab_type type : {TAB_DEVICES, TAB_LIVEVIEW, TAB_PLAYBACK, TAB_EVENT, TAB_LOG})
            CGuiCenter::RegisterFactory(type, nullptr);
    }
};

QTEST_MAIN(TestGuiCenter)
#include "TestGuiCenter.moc"
