#pragma once
// A script of scripts/ run as an operator runs it, from the sources' top folder.

#include <QProcess>
#include <QStringList>

struct ScriptRun
{
    int exitCode = -1; // -1: it did not end within its time, or crashed
    QByteArray err;
};

// Starts bash scripts/<script> <arguments> in `p`, whose channels the caller has set.
inline void StartScript(QProcess &p, const QString &script, const QStringList &arguments,
                        const QProcessEnvironment &env)
{
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QStringLiteral(KORVEL_SOURCE_DIR));
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(KORVEL_SOURCE_DIR "/scripts/") + script} + arguments);
}

// bash scripts/<script> <arguments>, waited for; its standard output goes to the test's.
inline ScriptRun RunScript(const QString &script, const QStringList &arguments, const QProcessEnvironment &env,
                           int waitMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    StartScript(p, script, arguments, env);
    ScriptRun r;
    if (!p.waitForFinished(waitMs)) {
        p.kill();
        p.waitForFinished(30000);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = p.readAllStandardError();
    return r;
}
