#include <QtTest>

#include "QuietWindow.h"
#include "app/CDesktopSeam.h"
#include "mainwindow/CClient.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CHintDialog.h"
#include "widgets/CPUandRAM.h"

#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>

namespace {
QString Tr(const char *key)
{
    return CInitLanguage::GetInstance()->translate(QLatin1String(key));
}

QAction *MenuAction(QMenu *menu, const char *key)
{
    for (QAction *action : menu->actions())
        if (action->objectName() == QLatin1String(key))
            return action;
    return nullptr;
}

QString AutoLogin()
{
    QSettings settings(WindowDataDir() + QStringLiteral("/Config.ini"), QSettings::IniFormat);
    settings.setIniCodec("utf-8");
    return settings.value(QStringLiteral("Login/AutoLogin")).toString();
}

QStringList ShownClasses()
{
    QStringList names;
    for (const CDialogSeam::Shown &s : CDialogSeam::takeShown())
        names << s.className + QLatin1Char(':') + s.text;
    return names;
}
} // namespace

// The main menu, the resource gauge and the record program, in the main window as main() builds it.
class TestMainWindowMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { PrepareQuietWindows(); }

    void init()
    {
        QVERIFY(PrepareDataDir(1, "[Login]\nAutoLogin=true\n"));
        LogIn(QStringLiteral("operator"));
        CMainWindowMenu::SetRestartLauncher(nullptr);
    }

    void menuHasItsFourEntries_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("administrator") << "qirnu";
        QTest::newRow("operator") << "operator";
    }
    void menuHasItsFourEntries()
    {
        QFETCH(QString, user);
        LogIn(user);
        FatherTabWidget window;
        QMenu *menu = HandlerOf<CMainWindowMenu>(window)->BuildMainMenu();
        QStringList texts;
        for (QAction *action : menu->actions()) {
            texts << action->text();
            QVERIFY(!action->icon().isNull());
        }
        QCOMPARE(
            texts,
            (QStringList{Tr("Main.Lock screen"), Tr("Main.Switch User"), Tr("Main.Help manual"), Tr("Main.About")}));
        delete menu;
    }

    void lockAboutAndManual()
    {
        FatherTabWidget window;
        CDialogSeam::Scope seam;
        CDesktopSeam::Scope desktop;
        QMenu *menu = HandlerOf<CMainWindowMenu>(window)->BuildMainMenu();
        MenuAction(menu, "Main.Lock screen")->trigger();
        MenuAction(menu, "Main.About")->trigger();
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].className, QString("CLockDialog"));
        QCOMPARE(shown[0].title, Tr("Main.Lock Screen"));
        QVERIFY(!shown[0].buttons.contains("close"));
        QCOMPARE(shown[1].className, QString("CAboutDialog"));
        QCOMPARE(shown[1].title, Tr("Main.About"));

        MenuAction(menu, "Main.Help manual")->trigger();
        const QList<QUrl> opened = CDesktopSeam::takeOpened();
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].isLocalFile());
        QCOMPARE(opened[0].toLocalFile(),
                 CAppContext::GetInstance()->m_strResourceDir + "/" + Tr("VMS USER MANUA.pdf"));
        delete menu;
    }

    // A warning that comes while the operator has a menu open leaves the menu open: the gauge is
    // a pop-up, and showing it would close the menu under the operator's pointer. The toast tells.
    // (Before the restart tests: a restart quits the application, and no menu loop runs after.)
    void warningLeavesAnOpenMenuOpen()
    {
        CHintDialog::SetTimes({60000, 60000, 10, 10});
        FatherTabWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CPUandRAM *gauge = HandlerOf<CMainWindowTitle>(window)->ResourceGauge();
        QVERIFY(gauge);
        bool menuOpened = false, menuStayed = false, gaugeShown = true;
        int toasts = 0;
        // The warning comes once the user menu is open (its loop runs until it closes).
        QTimer watch;
        connect(&watch, &QTimer::timeout, &window, [&] {
            QWidget *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            watch.stop();
            menuOpened = true;
            emit gauge->sig_full(false);
            menuStayed = menu->isVisible() && QApplication::activePopupWidget() == menu;
            gaugeShown = gauge->isVisible();
            toasts = window.findChildren<CHintDialog *>().size();
            menu->close();
        });
        watch.start(10);
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, TitleStripPoint(window, CTitleStrip::USER));
        QVERIFY(menuOpened);
        QVERIFY(menuStayed);
        QVERIFY(!gaugeShown);
        QCOMPARE(toasts, 1);
        CHintDialog::SetTimes(CHintDialog::Times());
    }

    void switchUser()
    {
        FatherTabWidget window;
        window.show();
        QStringList started;
        CMainWindowMenu::SetRestartLauncher([&started](const QString &program) {
            started << program;
            return true;
        });
        CDialogSeam::Scope seam;
        QMenu *menu = HandlerOf<CMainWindowMenu>(window)->BuildMainMenu();
        // Cancelled: nothing changes.
        CDialogSeam::answerResult(0);
        MenuAction(menu, "Main.Switch User")->trigger();
        QCOMPARE(AutoLogin(), QString("true"));
        QVERIFY(started.isEmpty());
        QVERIFY(window.isVisible());

        CDialogSeam::answerResult(1);
        MenuAction(menu, "Main.Switch User")->trigger();
        QCOMPARE(AutoLogin(), QString("false"));
        QCOMPARE(started, QStringList{QCoreApplication::applicationFilePath()});
        QVERIFY(!window.isVisible());
        delete menu;
    }

    // Under a starter that waits for the program (the demo's), the restart is asked of it in the
    // file it names; a file that cannot be written is a restart that cannot start.
    void restartAsksTheStarter_data()
    {
        QTest::addColumn<bool>("language"); // else Switch User from the main menu
        QTest::addColumn<bool>("writable");
        QTest::newRow("switch user") << false << true;
        QTest::newRow("switch user, starter not reached") << false << false;
        QTest::newRow("new language") << true << true;
    }
    void restartAsksTheStarter()
    {
        QFETCH(bool, language);
        QFETCH(bool, writable);
        QTemporaryDir dir;
        const QString note = writable ? dir.filePath(QStringLiteral("note")) : dir.path(); // a folder
        qputenv("KORVEL_RESTART_NOTE", note.toUtf8());
        const auto unset = qScopeGuard([] { qunsetenv("KORVEL_RESTART_NOTE"); });
        FatherTabWidget window;
        window.show();
        CDialogSeam::Scope seam;
        CDialogSeam::answerResult(1);
        const QString question = Tr(language ? "Main.Are you restarting?" : "Main.Are you sure to switch user now?");
        if (language) {
            // What the system settings dialog calls once it has saved a new language.
            window.RestartApplication();
        } else {
            QMenu *menu = HandlerOf<CMainWindowMenu>(window)->BuildMainMenu();
            MenuAction(menu, "Main.Switch User")->trigger();
            delete menu;
            QCOMPARE(AutoLogin(), QString("false"));
        }
        if (writable) {
            QFile file(note);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("restart\n"));
            QVERIFY(!window.isVisible());
            QCOMPARE(ShownClasses(), QStringList{"CInformation:" + question});
        } else {
            QVERIFY(window.isVisible());
            QCOMPARE(ShownClasses(),
                     (QStringList{"CInformation:" + question,
                                  "CInformation:" + Tr("Main.The program could not be started again!")}));
        }
    }

    void restartThatCannotStartStays()
    {
        FatherTabWidget window;
        window.show();
        CMainWindowMenu::SetRestartLauncher([](const QString &) { return false; });
        CDialogSeam::Scope seam;
        CDialogSeam::answerResult(1);
        window.RestartApplication();
        QCOMPARE(ShownClasses(),
                 (QStringList{"CInformation:" + Tr("Main.Are you restarting?"),
                              "CInformation:" + Tr("Main.The program could not be started again!")}));
        QVERIFY(window.isVisible());
    }

    void gaugeWarnings()
    {
        CHintDialog::SetTimes({60000, 60000, 10, 10});
        FatherTabWidget window;
        CPUandRAM *gauge = HandlerOf<CMainWindowTitle>(window)->ResourceGauge();
        QVERIFY(gauge);
        QCOMPARE(gauge->parent(), &window);
        emit gauge->sig_red();
        QVERIFY(HandlerOf<CMainWindowTitle>(window)->IsGaugeAlarm());
        emit gauge->sig_normal();
        QVERIFY(!HandlerOf<CMainWindowTitle>(window)->IsGaugeAlarm());

        emit gauge->sig_full(true);
        QVERIFY(gauge->isVisible());
        QList<CHintDialog *> hints = window.findChildren<CHintDialog *>();
        QCOMPARE(hints.size(), 1);
        QStringList texts;
        for (QPushButton *button : hints[0]->findChildren<QPushButton *>())
            texts << button->text();
        QVERIFY2(texts.contains(Tr("Main.Excessive RAM will cause program exceptions.")), qPrintable(texts.join('|')));
        // "No longer remind": no gauge, no toast from then on.
        auto *remind = hints[0]->findChild<QPushButton *>("remindbutton");
        QVERIFY(remind);
        remind->click();
        QVERIFY(!HandlerOf<CMainWindowTitle>(window)->IsResourceWarningEnabled());
        gauge->hide();
        emit gauge->sig_full(false);
        QVERIFY(!gauge->isVisible());
        QVERIFY(window.findChildren<CHintDialog *>().size() <= 1);
        CHintDialog::SetTimes(CHintDialog::Times());
    }

    // A warning shows the gauge without focus: it goes with its toast, and at once with
    // "No longer remind", after which no warning shows either again.
    void warningGaugeGoesWithItsToast()
    {
        CHintDialog::SetTimes({1, 5, 5, 10});
        FatherTabWidget window;
        window.show();
        CPUandRAM *gauge = HandlerOf<CMainWindowTitle>(window)->ResourceGauge();
        QVERIFY(gauge);
        emit gauge->sig_full(false);
        QVERIFY(gauge->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(window.findChildren<CHintDialog *>().isEmpty(), 10000);
        QVERIFY(!gauge->isVisible());

        CHintDialog::SetTimes({60000, 60000, 10, 10});
        emit gauge->sig_full(false);
        QVERIFY(gauge->isVisible());
        const QList<CHintDialog *> hints = window.findChildren<CHintDialog *>();
        QCOMPARE(hints.size(), 1);
        hints[0]->show();
        auto *remind = hints[0]->findChild<QPushButton *>("remindbutton");
        QVERIFY(remind);
        QTest::mouseClick(remind, Qt::LeftButton);
        QVERIFY(!HandlerOf<CMainWindowTitle>(window)->IsResourceWarningEnabled());
        QVERIFY(!gauge->isVisible());
        for (bool memory : {false, true})
            emit gauge->sig_full(memory);
        QVERIFY(!gauge->isVisible());
        const QList<CHintDialog *> after = window.findChildren<CHintDialog *>();
        QVERIFY(std::none_of(after.begin(), after.end(), [](CHintDialog *h) { return h->isVisible(); }));
        CHintDialog::SetTimes(CHintDialog::Times());
    }

    // With record plans on, the window starts the record program; its close asks it to quit
    // and goes on once it has ended.
    void recordProgramStartsAndQuitsWithTheWindow()
    {
        QTemporaryDir dir;
        // A copy of its own, so that no other program's stand-in counts as this one running.
        const QString program = dir.filePath("Vantorix");
        QVERIFY(QFile::copy(QStringLiteral(KORVEL_TREE "/bin/Vantorix"), program));
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        CClient::Settings settings;
        settings.program = program;
        settings.port = probe.serverPort();
        probe.close();
        CClient::SetSettings(settings);

        CAppContext *context = CAppContext::GetInstance();
        context->m_bStartRecordPlan = true;
        context->m_bRecordProcClosing = false;
        CDialogSeam::Scope seam;
        {
            FatherTabWidget window;
            QSignalSpy status(&window, &FatherTabWidget::sig_BackStatusChange);
            QCOMPARE(int(context->m_nRecordProcState), 2);
            QVERIFY(HandlerOf<CRecordProgram>(window)->Client().hasProcess());
            // The record-plan page's pause, once the program listens.
            QTRY_VERIFY_WITH_TIMEOUT(HandlerOf<CRecordProgram>(window)->Client().SendStart(), 60000);
            QTRY_COMPARE_WITH_TIMEOUT(int(context->m_nRecordProcState), 2, 30000);
            window.PauseBackUp();
            QTRY_COMPARE_WITH_TIMEOUT(int(context->m_nRecordProcState), 3, 30000);
            const int before = status.count();
            window.PauseBackUp(); // paused already: nothing is sent, the page is told all the same
            QCOMPARE(status.count(), before + 1);
            window.ResumeBackUp();
            QTRY_COMPARE_WITH_TIMEOUT(int(context->m_nRecordProcState), 2, 30000);

            window.show();
            QSignalSpy ended(&HandlerOf<CRecordProgram>(window)->Client(), &CClient::sig_QuitCompleted);
            window.on_closeBtn_clicked(false, false);
            QCOMPARE(int(context->m_nRecordProcState), 0);
            QVERIFY(context->m_bRecordProcClosing);
            // The program ends on the quit; the close goes on without a breakdown box.
            QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 60000);
            QVERIFY(!HandlerOf<CRecordProgram>(window)->Client().isWatchdogRunning());
            QVERIFY(!window.isVisible());
        }
        QCOMPARE(ShownClasses(), QStringList());
        context->m_bStartRecordPlan = false;
        context->m_bRecordProcClosing = false;
        CClient::SetSettings(CClient::Settings());
    }
};

QTEST_MAIN(TestMainWindowMenu)
#include "TestMainWindowMenu.moc"
