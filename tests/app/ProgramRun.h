#pragma once
// The program started as an operator starts it, headless, its dialogs and main window closed as by
// their close buttons as soon as they show (KORVEL_EXIT_AFTER_START=1).

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

struct ProgramRun
{
    int exitCode = -1;
    QByteArray out; // standard output
    QByteArray err; // standard error
    QByteArray log; // what the run added to the diagnostic log beside the program
    QByteArray all() const { return "stdout:\n" + out + "\nstderr:\n" + err + "\nlog:\n" + log; }
};

// The diagnostic log files in the program's folder and their sizes.
inline QMap<QString, qint64> ProgramLogSizes(const QString &binDir)
{
    QMap<QString, qint64> sizes;
    for (const QFileInfo &file : QDir(binDir + "/log").entryInfoList({"ClienetLog_*.log"}, QDir::Files, QDir::Name))
        sizes.insert(file.absoluteFilePath(), file.size());
    return sizes;
}

// Runs `program` to its end; exitCode -1 when it did not end within two minutes, -2 when it crashed.
inline ProgramRun RunProgram(const QString &program)
{
    const QString binDir = QFileInfo(program).absolutePath();
    const QMap<QString, qint64> before = ProgramLogSizes(binDir);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KORVEL_EXIT_AFTER_START", "1"); // dialogs and the main window close as by their close buttons
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QDir::tempPath()); // the program must not depend on it
    p.start(program, QStringList());
    ProgramRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    const QMap<QString, qint64> after = ProgramLogSizes(binDir);
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        QFile file(it.key());
        if (file.open(QIODevice::ReadOnly) && file.seek(before.value(it.key(), 0)))
            r.log += file.readAll();
    }
    return r;
}
