#pragma once
// The frame of the screenshot programs: the skin is read once per process, so the program runs
// itself once per skin on a fresh data folder; each child prepares what the real program prepares
// before its first window (PrepareSkin or StartAsAdministrator of WindowFixture.h).
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <cstdio>
#include <functional>

#include "WindowFixture.h"

// main of a screenshot program: `<program> <folder>` runs `runSkin(argc, argv, folder)` in one child
// per skin (`<folder> --skin <n> <extra...>`); 0 when every child succeeded. `beforeChildren` runs
// once in the parent (a simulator to share, say) and fills `extra`.
inline int RunShotsForEachSkin(int argc, char **argv, const std::function<int(int, char **, const QString &)> &runSkin,
                               int childTimeoutMs = 120000,
                               const std::function<bool(QStringList *extra)> &beforeChildren = nullptr)
{
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".")).absolutePath();
    if (argc > 3 && qstrcmp(argv[2], "--skin") == 0)
        return runSkin(argc, argv, folder);

    QDir().mkpath(folder);
    QCoreApplication app(argc, argv);
    QStringList extra;
    if (beforeChildren && !beforeChildren(&extra))
        return 1;
    bool ok = true;
    for (int skin : {1, 2}) {
        if (!PrepareDataDir(skin, "[System]\nLanguage=English\n")) {
            std::printf("FAILED to prepare the data folder %s\n", qPrintable(WindowDataDir()));
            return 1;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    QStringList{folder, QStringLiteral("--skin"), QString::number(skin)} + extra);
        ok = child.waitForFinished(childTimeoutMs) && child.exitStatus() == QProcess::NormalExit
            && child.exitCode() == 0 && ok;
    }
    return ok ? 0 : 1;
}
