#pragma once
// A benchmark of the whole program runs from a copy of its program tree in a temporary folder: the
// program keeps its data folder, logs and locks beside itself, and they go there, not into the
// build tree. The copy's tree is named in KORVEL_RUN_TREE (read by WindowTree()).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace BenchTemporaryTree {

// In the benchmark as started: makes a copy of the tree `tree` (the program hard-linked or copied
// into its bin/, the rest linked), runs the copy with the same arguments, removes the copy and
// gives the copy's exit code. In the copy: -1, and the benchmark goes on.
inline int RunFromCopy(const char *tree, char **argv)
{
    if (qEnvironmentVariableIsSet("KORVEL_RUN_TREE"))
        return -1;
    QTemporaryDir copy;
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString bin = copy.path() + QStringLiteral("/bin");
    const QString copied = bin + QLatin1Char('/') + QFileInfo(program).fileName();
    bool made = copy.isValid() && QDir().mkpath(bin)
        && (::link(QFile::encodeName(program).constData(), QFile::encodeName(copied).constData()) == 0
            || QFile::copy(program, copied))
        && QFile::link(QString::fromUtf8(tree) + QStringLiteral("/bin/SDK"), bin + QStringLiteral("/SDK"));
    for (const char *entry : {"ResourcesBlank", "ResourcesWhite", "Language", "sound"})
        made = made
            && QFile::link(QString::fromUtf8(tree) + QLatin1Char('/') + QLatin1String(entry),
                           copy.path() + QLatin1Char('/') + QLatin1String(entry));
    if (!made) {
        std::fprintf(stderr, "the program tree could not be copied to %s\n", qPrintable(copy.path()));
        return 1;
    }
    qputenv("KORVEL_RUN_TREE", QFile::encodeName(copy.path()));
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        execv(QFile::encodeName(copied).constData(), argv);
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace BenchTemporaryTree
