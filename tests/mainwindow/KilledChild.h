#pragma once
// A program killed (SIGKILL) at a chosen moment, as a crash or a power switch ends it: the test
// program runs itself again as a child that starts the program, reaches the moment (a condition,
// never a time), makes sure the operation log has written every row put in before, says READY and
// waits; the test kills it there.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSemaphore>
#include <QString>
#include <cstdio>
#include <unistd.h>

#include "app/OperationLogMessage.h"
#include "mainwindow/ProgramFixture.h"
#include "video/CEventLogWriter.h"

namespace KilledChild {

// The text of the log row the child puts in last before it says READY.
inline const char *Mark()
{
    return "kill mark";
}

// The moment has come: once every row put in so far is written (the log writer tells of the mark's
// row after theirs, from its own thread, which goes on while this one waits), the test is told, and
// the child waits to be killed.
[[noreturn]] inline void WaitToBeKilled(CEventLogWriter *logWriter)
{
    QSemaphore written;
    QObject::connect(
        logWriter, &CEventLogWriter::sig_OperationLogged, logWriter,
        [&written](long, const QString &text) {
            if (text.contains(QLatin1String(Mark())))
                written.release();
        },
        Qt::DirectConnection);
    PushOperationLog(QString::fromLatin1(Mark()));
    written.tryAcquire(1, 2 * ProgramFixture::kWait);
    std::printf("READY\n");
    std::fflush(stdout);
    for (;;)
        pause();
}

// This test program run again with `key` set to `value` in its environment; `process` set up.
inline void Start(QProcess *child, const char *key, const QByteArray &value)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(key), QString::fromLatin1(value));
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::SeparateChannels);
    child->start(QCoreApplication::applicationFilePath(), QStringList());
}

// The child run until it says READY, then killed: empty when it was, else what went wrong with
// what it said.
inline QByteArray RunAndKill(const char *key, const QByteArray &value)
{
    QProcess child;
    Start(&child, key, value);
    if (!child.waitForStarted())
        return "the child did not start";
    QByteArray said;
    for (QDeadlineTimer bound(ProgramFixture::kWait * 2); !said.contains("READY") && !bound.hasExpired();) {
        if (child.state() != QProcess::Running)
            break;
        child.waitForReadyRead(1000);
        said += child.readAllStandardOutput();
    }
    if (!said.contains("READY"))
        return said + "\n" + child.readAllStandardError().right(3000);
    child.kill();
    if (!child.waitForFinished() || child.exitStatus() != QProcess::CrashExit)
        return "the child was not killed";
    return QByteArray();
}

// The child run to its end: what it printed, or nothing when it did not end normally.
inline QByteArray RunToEnd(const char *key, const QByteArray &value)
{
    QProcess child;
    Start(&child, key, value);
    if (!child.waitForFinished(ProgramFixture::kWait * 2) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished();
        return QByteArray();
    }
    return child.readAllStandardOutput();
}

} // namespace KilledChild
