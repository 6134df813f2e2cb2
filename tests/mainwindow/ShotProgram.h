#pragma once
// What the screenshot programs share: one child process per skin (the skin is read once per
// process), and the program's start in that child up to the logged-in administrator.
#include <QApplication>
#include <QProcess>
#include <cstdio>

#include "WindowFixture.h"
#include "app/AppStartup.h"
#include "app/BuiltInAdmin.h"
#include "app/CInitLanguage.h"

// In the child: language, message types, style sheet of the skin, then the login.
inline void StartShotSkin(QApplication &app)
{
    const QString programDir = QCoreApplication::applicationDirPath();
    CInitLanguage *language = CInitLanguage::GetInstance();
    language->refreshLists(programDir);
    language->init(programDir + QStringLiteral("/../Organization/Config.ini"));
    PrepareProgram();
    CAppContext *context = CAppContext::GetInstance();
    app.setStyleSheet(AppStartup::LoadStyleSheet(context->m_strQssDir, context->m_strResourceDir));
    LogIn(QString::fromLatin1(kBuiltInAdminName));
}

// In the parent: runs this program as `<folder> --skin <n> <extra...>` for skins 1 and 2.
inline bool RunSkinChildren(const QString &folder, const QStringList &extra = QStringList())
{
    bool ok = true;
    for (int skin : {1, 2}) {
        if (!PrepareDataDir(skin, "[System]\nLanguage=English\n")) {
            std::printf("FAILED to prepare the data folder %s\n", qPrintable(WindowDataDir()));
            return false;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    QStringList{folder, QStringLiteral("--skin"), QString::number(skin)} + extra);
        ok = child.waitForFinished(180000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && ok;
    }
    return ok;
}
