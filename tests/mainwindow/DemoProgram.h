#pragma once
// The program as a newcomer starts it on the device simulator: a fresh installation that the demo's
// data-folder maker readies (as scripts/demo.sh does: the set-up done with the password, the
// simulator's devices listed), what the program does up to its login in its own tree, and the
// administrator's login. Links the users library.

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QProcess>

#include "WindowFixture.h"
#include "model/UserRights.h"
#include "pages/users/StartupLogin.h"
#include "widgets/CDialogSeam.h"

// `skin` is the "style/style" of "Config.ini"; false when a step fails.
inline bool StartDemoProgram(const QString &catalogue, const QString &password, int skin, int waitMs)
{
    if (!PrepareDataDir(skin))
        return false;
    QFile ini(WindowDataDir() + QStringLiteral("/Config.ini"));
    const QByteArray config =
        "[Login]\nFirst=true\n[style]\nstyle=" + QByteArray::number(skin) + "\n[System]\nLanguage=English\n";
    if (!ini.open(QIODevice::WriteOnly) || ini.write(config) != config.size())
        return false;
    ini.close();
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString maker = programDir + QStringLiteral("/demo_datadir");
    QFile::remove(maker);
    if (!QFile::copy(QStringLiteral(KORVEL_TREE "/bin/demo_datadir"), maker))
        return false;
    QProcess demo;
    demo.setProcessChannelMode(QProcess::ForwardedChannels);
    demo.start(maker, {catalogue, password});
    if (!demo.waitForFinished(waitMs) || demo.exitCode() != 0)
        return false;

    CInitLanguage *language = CInitLanguage::GetInstance();
    language->refreshLists(programDir);
    language->init(programDir + QStringLiteral("/../Organization/Config.ini"));
    PrepareProgram();
    CAppContext *context = CAppContext::GetInstance();
    qApp->setStyleSheet(AppStartup::LoadStyleSheet(context->m_strQssDir, context->m_strResourceDir));

    CDialogSeam::Scope seam;
    CDialogSeam::answerWith([password](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("lineUserName"))->setText(UserRights::AdminName());
        dialog->findChild<QLineEdit *>(QStringLiteral("linePassword"))->setText(password);
        dialog->findChild<QAbstractButton *>(QStringLiteral("butLogin"))->click();
        return dialog->result();
    });
    return !AppStartup::IsFirstRun(context->m_strDataDir) && StartupLogin::Admit(false, QStringLiteral("Korvel VMS"));
}
