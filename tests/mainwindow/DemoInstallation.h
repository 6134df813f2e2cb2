#pragma once

// A fresh installation as scripts/demo.sh readies it, and the program's start on it up to the main
// window: the demo's data-folder maker does the first-run set-up with the demo password and lists
// the simulator's devices, then the program reads its language, registers its types and router,
// loads its style sheet and the operator logs in as the built-in administrator.
#include "app/StoresReadInPart.h"
#include "mainwindow/WindowFixture.h"
#include "pages/users/StartupLogin.h"
#include "widgets/CDialogSeam.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>

inline QString DemoPassword()
{
    return QStringLiteral("Demo#2026");
}

// The demo's data-folder maker, copied beside the test program, run on the catalogue; `skin` is
// the "style/style" of "Config.ini".
inline bool ReadyDemoInstallation(const QString &catalogue, int skin = 1)
{
    // Copies of one test program share its tree: a second copy waits for the first to exit instead
    // of wiping the data folder under it (a view group added there then lands in the other's store).
    static QLockFile tree(WindowTree() + QStringLiteral("/tree.lock"));
    tree.setStaleLockTime(0); // the holder runs for minutes; a dead holder's lock is still taken over
    if (!tree.isLocked() && !tree.lock())
        return false;
    if (!PrepareDataDir(skin))
        return false;
    QFile ini(WindowDataDir() + QStringLiteral("/Config.ini"));
    const QByteArray text =
        "[Login]\nFirst=true\n[style]\nstyle=" + QByteArray::number(skin) + "\n[System]\nLanguage=English\n";
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate) || ini.write(text) != text.size())
        return false;
    ini.close();
    const QString maker = QCoreApplication::applicationDirPath() + QStringLiteral("/demo_datadir");
    QFile::remove(maker);
    if (!QFile::copy(QStringLiteral(KORVEL_TREE "/bin/demo_datadir"), maker))
        return false;
    QProcess demo;
    demo.setProcessChannelMode(QProcess::ForwardedChannels);
    demo.start(maker, {catalogue, DemoPassword()});
    return demo.waitForFinished(60000) && demo.exitStatus() == QProcess::NormalExit && demo.exitCode() == 0;
}

// The start's registry of stores read in part, as main() makes it: the stores the login loads and
// the main window's map register with it, and StartupLogin::TellKeptFiles writes them again.
inline StoresReadInPart &StartRegistry()
{
    static StoresReadInPart registry;
    return registry;
}

// What the program does up to its main window, in its own tree; true once the login admitted
// "qirnu" with the demo password.
inline bool StartDemoProgram()
{
    CAppContext *context = PrepareSkin(*qApp);
    if (AppStartup::IsFirstRun(context->m_strDataDir))
        return false;
    CDialogSeam::Scope seam;
    CDialogSeam::answerWith([](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("lineUserName"))->setText(QStringLiteral("qirnu"));
        dialog->findChild<QLineEdit *>(QStringLiteral("linePassword"))->setText(DemoPassword());
        dialog->findChild<QAbstractButton *>(QStringLiteral("butLogin"))->click();
        return dialog->result();
    });
    return StartupLogin::Admit(false, QStringLiteral("Korvel VMS"), &StartRegistry());
}

// The demo installation on a simulator catalogue of no devices in `folder`, started and logged in.
inline bool StartDemoWithoutDevices(const QString &folder)
{
    const QString catalogue = folder + QStringLiteral("/catalogue.xml");
    {
        QFile file(catalogue);
        const QByteArray empty("<devsim />\n");
        if (!file.open(QIODevice::WriteOnly) || file.write(empty) != empty.size())
            return false;
    }
    return ReadyDemoInstallation(catalogue) && StartDemoProgram();
}
