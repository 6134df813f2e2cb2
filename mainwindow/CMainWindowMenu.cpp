/*
 * Runs the main window's own commands. It builds the user menu from a table of text keys, icons
 * and slots, opens the lock, about and system settings dialogs modally, and opens the manual.
 * Switch user and restart ask for confirmation, then go through QuitForNewInstance: it starts a
 * new instance first, then asks the record program to quit, hides the window and leaves the event
 * loop. The way the new instance starts is picked at that moment: an installed launcher, else a
 * starter's note file, else a detached process.
 */
#include "mainwindow/CMainWindowMenu.h"

#include "app/CAppContext.h"
#include "app/CDesktopSeam.h"
#include "app/CInitLanguage.h"
#include "app/ConfigWrite.h"
#include "mainwindow/CAboutDialog.h"
#include "mainwindow/CClient.h"
#include "mainwindow/CLockDialog.h"
#include "mainwindow/CRefusalLog.h"
#include "mainwindow/FatherTabWidget.h"
#include "model/UserRights.h"
#include "pages/settings/CSystemConfig.h"
#include "widgets/CInformation.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QUrl>
#include <mutex>

namespace {

// Guards g_launcher between SetRestartLauncher and LaunchNewInstance.
std::mutex g_launcherLock;
CMainWindowMenu::Launcher g_launcher;

// A starter that waits for the program (the demo) names a file in KORVEL_RESTART_NOTE: the restart
// is asked of it there, and it starts the new copy once this one has ended, so that it knows when
// the last copy ends.
bool AskStarterToRestart(const QString &note)
{
    QFile file(note);
    const QByteArray text = "restart\n";
    // A failed open or a short write counts as failure, so the caller reports it and this instance
    // stays.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    // An error raised while closing, which flushes the file, also counts as failure.
    return file.error() == QFileDevice::NoError;
}

bool LaunchNewInstance()
{
    CMainWindowMenu::Launcher launcher;
    {
        std::lock_guard<std::mutex> lock(g_launcherLock);
        // The launcher is copied under the lock and called outside it, so a launcher that itself
        // calls SetRestartLauncher does not deadlock on the lock.
        launcher = g_launcher;
    }
    if (launcher)
        return launcher(QCoreApplication::applicationFilePath());
    // An unset or empty variable falls through to starting the program directly.
    const QString note = qEnvironmentVariable("KORVEL_RESTART_NOTE");
    if (!note.isEmpty())
        return AskStarterToRestart(note);
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), QStringList());
}

bool Confirmed(const char *key)
{
    CInformation box;
    box.setText(CInitLanguage::GetInstance()->translate(QLatin1String(key)));
    box.showCancelButton();
    // Only a result of 1 counts as confirmed; any other result answers false.
    return box.exec() == 1;
}

} // namespace

CMainWindowMenu::CMainWindowMenu(FatherTabWidget *window, CClient *recordProgram)
    : QObject(window), m_pWindow(window), m_pRecordProgram(recordProgram)
{
}

void CMainWindowMenu::SetRestartLauncher(Launcher launcher)
{
    std::lock_guard<std::mutex> lock(g_launcherLock);
    g_launcher = std::move(launcher);
}

QMenu *CMainWindowMenu::BuildMainMenu()
{
    const CAppContext *context = CAppContext::GetInstance();
    const CInitLanguage *language = CInitLanguage::GetInstance();
    const int frame = context->m_nStyle == 1 ? 0 : 3;
    auto *menu = new QMenu(m_pWindow);
    menu->setObjectName(QStringLiteral("mainMenu"));
    struct Entry
    {
        const char *key;
        const char *icon;
        void (CMainWindowMenu::*slot)();
    };
    // The table's order is the menu's order. Each action's object name is its untranslated text
    // key.
    const Entry entries[] = {
        {"Main.Lock screen", "/TabImages/lock.png", &CMainWindowMenu::slo_Lock_click},
        {"Main.Switch User", "/TabImages/switchuser.png", &CMainWindowMenu::slo_Switch_click},
        {"Main.Help manual", "/TabImages/Document.png", &CMainWindowMenu::slo_Help_click},
        {"Main.About", "/TabImages/about.png", &CMainWindowMenu::slo_About_click},
    };
    for (const Entry &entry : entries) {
        const QPixmap icon =
            CAppContext::GetStripPixmap(context->m_strResourceDir + QLatin1String(entry.icon), 4, frame);
        QAction *action = menu->addAction(QIcon(icon), language->translate(QLatin1String(entry.key)));
        action->setObjectName(QLatin1String(entry.key));
        // Each action calls its slot on this object, which outlives the menu because ShowMainMenu
        // deletes the menu after exec.
        connect(action, &QAction::triggered, this, entry.slot);
    }
    return menu;
}

void CMainWindowMenu::ShowMainMenu(const QPoint &globalPos)
{
    QMenu *menu = BuildMainMenu();
    menu->exec(globalPos);
    // exec blocks until the menu closes, and a chosen action's slot runs during it, so the menu is
    // deleted only after the command is done.
    delete menu;
}

void CMainWindowMenu::slo_Lock_click()
{
    // The dialog has no parent and lives on this stack frame; per CLockDialog, exec returns only
    // once the right password unlocks it.
    CLockDialog dialog;
    dialog.resize(325, 169);
    dialog.setModal(true);
    dialog.exec();
}

void CMainWindowMenu::slo_About_click()
{
    CAboutDialog dialog;
    dialog.resize(325, 169);
    dialog.setModal(true);
    dialog.exec();
}

void CMainWindowMenu::slo_Help_click()
{
    // The manual's file name is itself translated, so each language can have its own PDF in the
    // resource folder.
    const QString path = CAppContext::GetInstance()->m_strResourceDir + QLatin1Char('/')
        + CInitLanguage::GetInstance()->translate(QStringLiteral("VMS USER MANUA.pdf"));
    CDesktopSeam::openUrl(QUrl::fromLocalFile(QDir::toNativeSeparators(path)));
}

void CMainWindowMenu::slo_Switch_click()
{
    if (!Confirmed("Main.Are you sure to switch user now?"))
        return;
    // Without it the new copy would log in again by itself: unwritten, the switch does not happen.
    const ConfigWrite::Result written =
        ConfigWrite::Write(CAppContext::GetInstance()->m_strDataDir + QStringLiteral("/Config.ini"),
                           {ConfigWrite::Set(QStringLiteral("Login/AutoLogin"), QStringLiteral("false"))});
    // If the write fails, ConfigWrite's reason is shown under a translated heading, and nothing
    // quits.
    if (!written.Written()) {
        CInformation box;
        box.setText(CInitLanguage::GetInstance()->translate(QStringLiteral("Main.The user could not be switched:"))
                    + QLatin1Char('\n') + ConfigWrite::Reason(written));
        box.exec();
        return;
    }
    QuitForNewInstance();
}

void CMainWindowMenu::RestartApplication()
{
    if (!Confirmed("Main.Are you restarting?"))
        return;
    QuitForNewInstance();
}

bool CMainWindowMenu::QuitForNewInstance()
{
    // The new instance is started first: when it cannot be, this one says so and stays.
    if (!LaunchNewInstance()) {
        CInformation box;
        box.setText(
            CInitLanguage::GetInstance()->translate(QStringLiteral("Main.The program could not be started again!")));
        box.exec();
        return false;
    }
    // This is reached only once the new instance is under way. The record program is told to quit
    // and the window is hidden at once; quit ends the event loop when control returns to it.
    m_pRecordProgram->SendQuit();
    m_pWindow->hide();
    QCoreApplication::quit();
    return true;
}

void CMainWindowMenu::OpenSystemConfig()
{
    // CRefusalLog::Allow decides on the SystemConfig right; when it answers false, no dialog
    // opens.
    if (!CRefusalLog::Allow(UserRights::SystemConfig,
                            CInitLanguage::GetInstance()->translate(QStringLiteral("Main.System Config"))))
        return;
    CSystemConfig dialog;
    dialog.resize(800, 600);
    dialog.setModal(true);
    // The dialog's signals reach the window while it runs; both connections end when the dialog
    // leaves scope after exec.
    connect(&dialog, &CSystemConfig::sig_EventDialogVisibility, m_pWindow, &FatherTabWidget::UpdateEventDialogVisible);
    connect(&dialog, &CSystemConfig::sig_RestartApplication, m_pWindow, &FatherTabWidget::RestartApplication);
    dialog.exec();
}
