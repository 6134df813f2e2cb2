/*
 * Checks that FatherTabWidget brings back the last run's tabs, current tab, position and detached
 * windows from LastPage.xml in the window data directory, and that SavePreview writes them for the
 * next start. Each test writes the file with WriteData, builds a window, calls RestoreLastPage,
 * then maps tab titles back to tab types through CTabPages and compares them. init gives every
 * test a fresh data directory and sets init mode 2 with preview recovery off, which the restore
 * cases rely on; some tests change these context fields themselves. Damaged files, a folder
 * standing where a file belongs, and saves that cannot be written must each end in a start page or
 * in a single box for the operator.
 */
#include <QtTest>

#include "CloseByButton.h"
#include "QuietWindow.h"
#include "app/StoreDamageReport.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CTabFamily.h"
#include "mainwindow/CTabPages.h"
#include "mainwindow/ChildTabWidget.h"
#include "mainwindow/SaveTroubleText.h"
#include "pages/users/StartupLogin.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CPUandRAM.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTimer>

namespace {
// Writes under WindowDataDir(), truncating any old content. It returns true only if the open
// succeeds and every byte is written, so a short write counts as a failure. A name with slashes,
// such as "LastPage.xml/kept/note.txt", opens only if those folders already exist.
bool WriteData(const char *name, const QByteArray &text)
{
    QFile file(WindowDataDir() + QLatin1Char('/') + QLatin1String(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Collects PageName for each index from 0 to count()-1, so the title lists it returns are compared
// in tab order.
QStringList Titles(const CTabWindowBase *window)
{
    QStringList titles;
    for (int i = 0; i < window->count(); ++i)
        titles << window->PageName(i);
    return titles;
}

// Adds the XML declaration and the LastPage root around the given Page elements, so each data row
// only has to state its pages.
QByteArray LastPage(const QByteArray &pages)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"\" ?>\n<LastPage>" + pages + "</LastPage>\n";
}
} // namespace

// The restore of the last pages and the save at the end, with the main window as main() builds it
// (the live windows' road on the simulator is in test_program_restore).
class TestMainWindowRestore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { PrepareQuietWindows(); }

    // Runs before every test function and every data row, so a file one row writes never reaches
    // the next.
    void init()
    {
        QVERIFY(PrepareDataDir(1));
        LogIn(QStringLiteral("qirnu"));
        CAppContext *context = CAppContext::GetInstance();
        // Mode 2 is the one in which RestoreLastPage reads the file; otherInitModesIgnoreTheFile
        // sets 0 and 1 and expects the file to be ignored.
        context->m_nInitMode = 2;
        // Keeps preview.xml out of the restore unless a test turns this flag on, as previewLayout
        // does.
        context->m_bRecoverPreview = false;
    }

    // Page No -1 is the main window, and Current is an index into the saved tab list. In the first
    // row the saved tabs are 5, 10 and 7 with Current 2; tab 10 is dropped, leaving Event and
    // Playback, so the saved index 2 (Playback) becomes 1. When Current points at the dropped tab,
    // or past the end as 40 does, the restore falls back to 0. A file whose only tab is dropped
    // yields a start page.
    void savedTabsComeBack_data()
    {
        QTest::addColumn<QByteArray>("pages");
        QTest::addColumn<QList<int>>("mainTypes");
        QTest::addColumn<int>("current");
        QTest::newRow("current after a Device CFG tab")
            << QByteArray("<Page No=\"-1\" Current=\"2\" X=\"5\" Y=\"6\"><Tab tabType=\"5\"/><Tab tabType=\"10\"/>"
                          "<Tab tabType=\"7\"/></Page>")
            << QList<int>{TAB_EVENT, TAB_PLAYBACK} << 1;
        QTest::newRow("current on the Device CFG tab")
            << QByteArray("<Page No=\"-1\" Current=\"1\" X=\"5\" Y=\"6\"><Tab tabType=\"5\"/><Tab tabType=\"10\"/>"
                          "<Tab tabType=\"7\"/></Page>")
            << QList<int>{TAB_EVENT, TAB_PLAYBACK} << 0;
        QTest::newRow("current out of range")
            << QByteArray("<Page No=\"-1\" Current=\"40\" X=\"5\" Y=\"6\"><Tab tabType=\"5\"/></Page>")
            << QList<int>{TAB_EVENT} << 0;
        QTest::newRow("no tab left gives a start page")
            << QByteArray("<Page No=\"-1\" Current=\"0\" X=\"5\" Y=\"6\"><Tab tabType=\"10\"/></Page>")
            << QList<int>{TAB_NEWTAB} << 0;
    }
    // Besides the tab types and the current index, this checks that the main window moves to the
    // saved X and Y.
    void savedTabsComeBack()
    {
        QFETCH(QByteArray, pages);
        QFETCH(QList<int>, mainTypes);
        QFETCH(int, current);
        QVERIFY(WriteData("LastPage.xml", LastPage(pages)));
        FatherTabWidget window;
        window.RestoreLastPage();
        QList<int> types;
        for (const QString &title : Titles(&window))
            types << CTabPages::TypeOfTitle(title);
        QCOMPARE(types, mainTypes);
        QCOMPARE(window.currentIndex(), current);
        QCOMPARE(window.pos(), QPoint(5, 6));
    }

    // The "missing" row has no text, so the test writes no file. The other rows write bytes that
    // are not XML, a document cut off mid-tag, and a document with a different root.
    void damagedOrMissingFileOpensTheStartPage_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not xml") << QByteArray("\x01\x02 garbage <<<");
        QTest::newRow("cut off") << QByteArray("<?xml version=\"1.0\"?><LastPage><Page No=\"-1\"><Tab tabType=");
        QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><Other/>");
    }
    // Every case must end with exactly one tab, the start page, and no error is expected.
    void damagedOrMissingFileOpensTheStartPage()
    {
        QFETCH(QByteArray, text);
        if (!text.isEmpty())
            QVERIFY(WriteData("LastPage.xml", text));
        FatherTabWidget window;
        window.RestoreLastPage();
        QCOMPARE(window.count(), 1);
        QCOMPARE(CTabPages::TypeOfTitle(window.PageName(0)), int(TAB_NEWTAB));
    }

    void detachedWindows()
    {
        // Window 3 keeps Playback; window 4 held only Device CFG; 99 and -7 are no windows.
        QVERIFY(WriteData("LastPage.xml",
                          LastPage("<Page No=\"-1\" Current=\"0\" X=\"0\" Y=\"0\"><Tab tabType=\"5\"/></Page>"
                                   "<Page No=\"3\" Current=\"0\" X=\"40\" Y=\"50\"><Tab tabType=\"7\"/></Page>"
                                   "<Page No=\"4\" Current=\"0\" X=\"40\" Y=\"50\"><Tab tabType=\"10\"/></Page>"
                                   "<Page No=\"99\" Current=\"0\" X=\"40\" Y=\"50\"><Tab tabType=\"9\"/></Page>"
                                   "<Page No=\"-7\" Current=\"0\" X=\"40\" Y=\"50\"><Tab tabType=\"9\"/></Page>")));
        FatherTabWidget window;
        window.RestoreLastPage();
        // Detached windows are looked up by the number in the Page element. The file gives only X
        // and Y, so the 1024 by 768 size is the window's own default size.
        ChildTabWidget *three = HandlerOf<CTabFamily>(window)->Detached(3);
        QVERIFY(three->isVisible());
        QCOMPARE(three->geometry(), QRect(40, 50, 1024, 768));
        QCOMPARE(Titles(three), QStringList{CTabPages::Title(TAB_PLAYBACK)});
        // Window 4 exists but stays hidden, because its only tab is dropped during the restore.
        QVERIFY(!HandlerOf<CTabFamily>(window)->Detached(4)->isVisible());
        QCOMPARE(Titles(&window), QStringList{CTabPages::Title(TAB_EVENT)});
        // Across every detached window only index 3 is visible, so the Page numbers 99 and -7 open
        // nothing.
        for (int i = 0; i < HandlerOf<CTabFamily>(window)->DetachedCount(); ++i)
            QCOMPARE(HandlerOf<CTabFamily>(window)->Detached(i)->isVisible(), i == 3);
    }

    // What one run writes, the next reads: one file name, the same tabs and windows.
    void saveThenRestore()
    {
        QPoint detachedAt;
        QStringList mainTitles, detachedTitles;
        int current = -1;
        {
            FatherTabWidget window;
            // With no file yet, the restore yields a start page, so mainTitles begins with it.
            window.RestoreLastPage(); // no file yet: a start page
            window.slot_TabOpen(TAB_EVENT, 0);
            window.slot_TabOpen(TAB_PLAYBACK, 0);
            const int playback = window.FindTab(CTabPages::Title(TAB_PLAYBACK));
            QVERIFY(playback >= 0);
            // Moves the Playback tab into detached window 2, so the save has to record a second
            // Page element with its own position.
            HandlerOf<CTabFamily>(window)->Detached(2)->TakeTab(&window, playback, true);
            HandlerOf<CTabFamily>(window)->Detached(2)->move(70, 80);
            detachedAt = HandlerOf<CTabFamily>(window)->Detached(2)->pos();
            window.move(11, 12);
            // The last tab is made current so that the restore has a chosen index to reproduce.
            window.setCurrentIndex(window.count() - 1);
            current = window.currentIndex();
            mainTitles = Titles(&window);
            detachedTitles = Titles(HandlerOf<CTabFamily>(window)->Detached(2));
            QVERIFY(mainTitles.contains(CTabPages::Title(TAB_EVENT)));
            QCOMPARE(detachedTitles, QStringList{CTabPages::Title(TAB_PLAYBACK)});
            // The save runs while the window still exists; the end of this block then destroys it
            // before the second window reads the file.
            window.SavePreview();
            QVERIFY(QFile::exists(WindowDataDir() + "/LastPage.xml"));
        }
        // Logs in again before the second window is built, as a new start would.
        LogIn(QStringLiteral("qirnu"));
        FatherTabWidget window;
        window.RestoreLastPage();
        QCOMPARE(Titles(&window), mainTitles);
        QCOMPARE(window.currentIndex(), current);
        QCOMPARE(window.pos(), QPoint(11, 12));
        ChildTabWidget *two = HandlerOf<CTabFamily>(window)->Detached(2);
        QVERIFY(two->isVisible());
        QCOMPARE(Titles(two), detachedTitles);
        QCOMPARE(two->pos(), detachedAt);
    }

    // A folder where "LastPage.xml" belongs, met at the start as main() runs it: moved aside whole
    // and told once with where it went; the program's close then saves the pages, which the next
    // start brings back without a word.
    void aFolderInTheFilesPlaceIsMovedAsideAndToldOnce()
    {
        // A folder named like the file is created, with a subfolder and a file inside, so the
        // restore meets a directory instead of XML.
        const QString file = WindowDataDir() + QStringLiteral("/LastPage.xml");
        QVERIFY(QDir().mkpath(file + QStringLiteral("/kept")));
        QVERIFY(WriteData("LastPage.xml/kept/note.txt", "the operator's own"));
        // Clears earlier reports so that the single box counted below can come only from this
        // restore.
        StoreDamageReport::Clear();
        QStringList titles;
        {
            // The window is created on the heap and deleted by hand after the close-button loop
            // has returned.
            auto *window = new FatherTabWidget;
            window->RestoreLastPage();
            CDialogSeam::Scope seam;
            // Shows what the restore collected: exactly one box, and its text must name the
            // ".damaged" path that the folder was moved to.
            StartupLogin::TellKeptFiles();
            const QList<CDialogSeam::Shown> told = CDialogSeam::takeShown();
            QCOMPARE(told.size(), 1);
            QVERIFY2(told[0].text.contains(file + QStringLiteral(".damaged")), qPrintable(told[0].text));
            // The folder was moved as a whole, so the operator's file is still readable inside it
            // with its content unchanged.
            QFile note(file + QStringLiteral(".damaged/kept/note.txt"));
            QVERIFY(note.open(QIODevice::ReadOnly));
            QCOMPARE(note.readAll(), QByteArray("the operator's own"));
            window->show();
            // The start page's Event tile.
            auto *tile = window->currentWidget()->findChild<QAbstractButton *>(QStringLiteral("Event"));
            QVERIFY(tile);
            QTest::mouseClick(tile, Qt::LeftButton);
            titles = Titles(window);
            QVERIFY(titles.contains(CTabPages::Title(TAB_EVENT)));
            // The application's own loop, as main() runs it, which the close button of the title strip
            // ends once its question is answered: the end saves the pages.
            QCOMPARE(QuitByCloseButton(*window, 60000), int(FatherTabWidget::EXIT_CODE_USER));
            delete window;
        }
        // After the close, a regular file has replaced the folder that was moved aside.
        QVERIFY(QFileInfo(file).isFile());
        LogIn(QStringLiteral("qirnu"));
        FatherTabWidget window;
        window.RestoreLastPage();
        CDialogSeam::Scope seam;
        // On the second start there is nothing damaged left to report, and the tabs saved at the
        // close come back in the same order.
        StartupLogin::TellKeptFiles();
        QCOMPARE(CDialogSeam::takeShown().size(), 0);
        QCOMPARE(Titles(&window), titles);
    }

    // The file holds an Event tab, and neither row may show it. Mode 0 gives only a start page,
    // and mode 1 a start page followed by Live View.
    void otherInitModesIgnoreTheFile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("types");
        QTest::newRow("0: a start page") << 0 << QList<int>{TAB_NEWTAB};
        QTest::newRow("1: a start page and Live View") << 1 << QList<int>{TAB_NEWTAB, TAB_LIVEVIEW};
    }
    void otherInitModesIgnoreTheFile()
    {
        QFETCH(int, mode);
        QFETCH(QList<int>, types);
        QVERIFY(WriteData("LastPage.xml",
                          LastPage("<Page No=\"-1\" Current=\"0\" X=\"0\" Y=\"0\"><Tab tabType=\"5\"/></Page>")));
        CAppContext::GetInstance()->m_nInitMode = mode;
        FatherTabWidget window;
        window.RestoreLastPage();
        QList<int> seen;
        for (const QString &title : Titles(&window))
            seen << CTabPages::TypeOfTitle(title);
        QCOMPARE(seen, types);
    }

    // The pair sent by sig_changePageNo is the ScreenNumber split into its leading digits and its
    // last digit: 41 gives 4 and 1, and 160 gives 16 and 0. A ScreenNumber of -1, or no
    // ScreenNumber at all, sends no signal.
    void previewLayout_data()
    {
        QTest::addColumn<QByteArray>("monitor");
        QTest::addColumn<QList<int>>("pair");
        QTest::newRow("41") << QByteArray("<monitor ScreenNumber=\"41\" bProj=\"0\" ProjName=\"\"/>")
                            << QList<int>{4, 1};
        QTest::newRow("160") << QByteArray("<monitor ScreenNumber=\"160\" bProj=\"0\" ProjName=\"\"/>")
                             << QList<int>{16, 0};
        QTest::newRow("-1") << QByteArray("<monitor ScreenNumber=\"-1\" bProj=\"0\" ProjName=\"\"/>") << QList<int>{};
        QTest::newRow("no number") << QByteArray("<monitor bProj=\"0\"/>") << QList<int>{};
    }
    void previewLayout()
    {
        QFETCH(QByteArray, monitor);
        QFETCH(QList<int>, pair);
        QVERIFY(WriteData("preview.xml", "<?xml version=\"1.0\"?><preview>" + monitor + "</preview>"));
        CAppContext::GetInstance()->m_bRecoverPreview = true;
        FatherTabWidget window;
        QSignalSpy layout(&window, &FatherTabWidget::sig_changePageNo);
        window.RestoreLastPage();
        QList<int> seen;
        // seen stays empty when nothing was emitted, which matches the rows with an empty pair.
        if (!layout.isEmpty())
            seen << layout.first().at(0).toInt() << layout.first().at(1).toInt();
        QCOMPARE(seen, pair);
        // Also requires at most one emission, so a layout cannot be sent twice.
        QCOMPARE(layout.count(), pair.isEmpty() ? 0 : 1);
    }

    // A file the end cannot write (a folder with a file in it stands where it belongs) is told in one
    // box at the close, each by its name; the operator would otherwise find the last run's pages or
    // windows gone at the next start without a word.
    void aCloseThatCannotWriteItsFilesTellsInABox_data()
    {
        QTest::addColumn<bool>("pages");   // initial page "Resume last page"
        QTest::addColumn<bool>("windows"); // "Restore the preview"
        QTest::newRow("last pages") << true << false;
        QTest::newRow("live windows") << false << true;
        QTest::newRow("both") << true << true;
        QTest::newRow("neither kept") << false << false;
    }
    // Pages are kept only under mode 2, and windows only when preview recovery is on.
    void aCloseThatCannotWriteItsFilesTellsInABox()
    {
        QFETCH(bool, pages);
        QFETCH(bool, windows);
        CAppContext *context = CAppContext::GetInstance();
        context->m_nInitMode = pages ? 2 : 0;
        context->m_bRecoverPreview = windows;
        // Both paths become folders with a subfolder inside, even in the "neither kept" row. That
        // row therefore checks that a save which should not happen reports nothing.
        for (const char *name : {"LastPage.xml", "preview.xml"})
            QVERIFY(QDir(WindowDataDir()).mkpath(QLatin1String(name) + QStringLiteral("/held")));
        QStringList told;
        // The expected text comes from the same SaveTroubleText functions, pages first and then
        // windows, joined by newlines.
        if (pages)
            told << SaveTroubleText::PagesLostAtClose(WindowDataDir() + QStringLiteral("/LastPage.xml"));
        if (windows)
            told << SaveTroubleText::WindowsLostAtClose(WindowDataDir() + QStringLiteral("/preview.xml"));
        FatherTabWidget window;
        if (!told.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(told.join(QLatin1Char('\n'))));
        CDialogSeam::Scope seam;
        window.SavePreview();
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        // One CInformation box carrying every line, or none at all when nothing was meant to be
        // saved.
        QCOMPARE(shown.size(), told.isEmpty() ? 0 : 1);
        if (!told.isEmpty()) {
            QCOMPARE(shown[0].className, QStringLiteral("CInformation"));
            QCOMPARE(shown[0].text, told.join(QLatin1Char('\n')));
        }
    }

    void previewIsKeptWhileTheGaugeIsOverItsLimit()
    {
        // The marker ScreenNumber 91 shows whether the save replaced the file or left it as it
        // was.
        QVERIFY(WriteData("preview.xml", "<?xml version=\"1.0\"?><preview><monitor ScreenNumber=\"91\"/></preview>"));
        CAppContext::GetInstance()->m_bRecoverPreview = true;
        FatherTabWidget window;
        // While m_nMemoryHigh is 2, the save must leave preview.xml untouched; after it is set
        // back to 0, the next save overwrites the file.
        HandlerOf<CMainWindowTitle>(window)->ResourceGauge()->m_nMemoryHigh = 2;
        window.SavePreview();
        QFile kept(WindowDataDir() + "/preview.xml");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll().contains("ScreenNumber=\"91\""));
        HandlerOf<CMainWindowTitle>(window)->ResourceGauge()->m_nMemoryHigh = 0;
        window.SavePreview();
        // The save replaces the file whole: the new one is read by its name.
        QFile saved(WindowDataDir() + "/preview.xml");
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(!saved.readAll().contains("ScreenNumber=\"91\""));
    }
};

QTEST_MAIN(TestMainWindowRestore)
#include "TestMainWindowRestore.moc"
