#pragma once
// The frame of the screenshot programs: the skin is read once per process, so the program runs
// itself once per skin on a fresh data folder, and each child prepares what the real program
// prepares before its first window.
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <cstdio>
#include <functional>

#include "WindowFixture.h"
#include "app/AppStartup.h"
#include "app/CInitLanguage.h"

// In a child, with its QApplication: language, message types, router and style sheet.
inline void PrepareShotsSkin(QApplication &app)
{
    const QString programDir = QCoreApplication::applicationDirPath();
    CInitLanguage *language = CInitLanguage::GetInstance();
    language->refreshLists(programDir);
    language->init(programDir + QStringLiteral("/../Organization/Config.ini"));
    PrepareProgram();
    CAppContext *context = CAppContext::GetInstance();
    app.setStyleSheet(AppStartup::LoadStyleSheet(context->m_strQssDir, context->m_strResourceDir));
}

// main of a screenshot program: `<program> <folder>` runs `runSkin(argc, argv, folder)` in one child
// per skin; 0 when every child succeeded.
inline int RunShotsForEachSkin(int argc, char **argv, const std::function<int(int, char **, const QString &)> &runSkin,
                               int childTimeoutMs = 120000)
{
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".")).absolutePath();
    if (argc > 3 && qstrcmp(argv[2], "--skin") == 0)
        return runSkin(argc, argv, folder);

    QDir().mkpath(folder);
    QCoreApplication app(argc, argv);
    bool ok = true;
    for (int skin : {1, 2}) {
        if (!PrepareDataDir(skin, "[System]\nLanguage=English\n")) {
            std::printf("FAILED to prepare the data folder %s\n", qPrintable(WindowDataDir()));
            return 1;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {folder, QStringLiteral("--skin"), QString::number(skin)});
        ok = child.waitForFinished(childTimeoutMs) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
             && ok;
    }
    return ok ? 0 : 1;
}
