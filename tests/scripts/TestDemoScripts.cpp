// The demo's scripts as an operator runs them: scripts/demo-run.sh starts the simulator and the
// program, which Switch User restarts; the simulator serves every copy and stops after the last,
// and the demo's status says whether the program ended normally. A second demo on the tree leaves a
// running one alone, and a demo read through a pipe ends with its program.
#include <QtTest>

#include "ScriptRun.h"
#include "model/StartTree.h"

#include <QDirIterator>
#include <QScopeGuard>
#include <QTcpServer>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kWait = 180000;

// Two loopback ports that nothing listens on (held together, so that they differ).
bool FreePorts(int *first, int *second)
{
    QTcpServer a, b;
    if (!a.listen(QHostAddress::LocalHost, 0) || !b.listen(QHostAddress::LocalHost, 0))
        return false;
    *first = a.serverPort();
    *second = b.serverPort();
    return true;
}

bool WriteFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return !executable || f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// A stand-in for the program. Each copy notes its arguments, its display and whether the simulator
// answers, then does the next step of STANDIN_PLAN: "restart" restarts it as the program's Switch
// User does (asks the starter named in KORVEL_RESTART_NOTE, else starts itself detached in a session
// of its own), "crash" ends it by SIGSEGV, "hold" runs until a line is written into the pipe
// STANDIN_HOLD and then ends with 0, a number is its exit status.
const char *kStandIn = R"(#!/usr/bin/env bash
copy=$(( $(wc -l <"$STANDIN_LOG") + 1 ))
sim=down
"$STANDIN_DEVSIM" --send list --service "$STANDIN_SERVICE" >/dev/null 2>&1 && sim=up
echo "copy=$copy args=$* sim=$sim display=${DISPLAY:-}" >>"$STANDIN_LOG"
plan=($STANDIN_PLAN)
step=${plan[copy - 1]:-0}
case $step in
  restart)
    if [ -n "${KORVEL_RESTART_NOTE:-}" ]; then echo restart >"$KORVEL_RESTART_NOTE"; else setsid -f "$0"; fi
    exit 0 ;;
  crash) kill -SEGV $$ ;;
  hold) read -r _ <"$STANDIN_HOLD"; exit 0 ;;
  *) exit "$step" ;;
esac
)";

// A stand-in for the data-folder maker: it notes each run in the data folder.
const char *kDataDirStandIn = R"(#!/bin/sh
data="$(dirname "$0")/../Organization"
mkdir -p "$data" && echo "ready $*" >>"$data/made.log"
)";

// A demo of its own in a temporary folder: its tree (the simulator on free ports with one camera,
// the stand-ins of the program and the data-folder maker), the simulator's log and the stand-ins'
// notes beside it, and in `env` what the stand-ins read.
struct StandInDemo
{
    QTemporaryDir root;
    QProcessEnvironment env;
    int service = 0;

    QString path(const char *name) const { return root.filePath(QLatin1String(name)); }
    QString tree() const { return path("tree"); }
    // A named pipe beside the tree.
    bool pipe(const char *name) const { return mkfifo(QFile::encodeName(path(name)).constData(), 0600) == 0; }

    // `plan` is the program's.
    bool make(const QString &plan)
    {
        int device = 0;
        const QString bin = tree() + QStringLiteral("/bin");
        if (!FreePorts(&service, &device)
            || !WriteFile(tree() + "/demo/catalogue.xml",
                          QStringLiteral("<devsim service=\"%1\">\n  <device name=\"cam\" family=\"Pelmark\" "
                                         "port=\"%2\" user=\"admin\" password=\"admin\"/>\n</devsim>\n")
                              .arg(service)
                              .arg(device)
                              .toUtf8())
            || !QDir().mkpath(bin) || !QFile::link(QStringLiteral(KORVEL_TREE "/bin/devsim"), bin + "/devsim")
            || !WriteFile(bin + "/demo_datadir", kDataDirStandIn, true)
            || !WriteFile(bin + "/Korvel VMS", kStandIn, true) || !WriteFile(path("copies.log"), QByteArray()))
            return false;
        env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY"); // headless: the demo runs the program under Xvfb
        env.remove("WAYLAND_DISPLAY");
        env.insert("STANDIN_LOG", path("copies.log"));
        env.insert("STANDIN_PLAN", plan);
        env.insert("STANDIN_SERVICE", QString::number(service));
        env.insert("STANDIN_DEVSIM", bin + "/devsim");
        return true;
    }
};

// Every file under `folder` with its bytes, by its path there.
QMap<QString, QByteArray> Files(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        QFile f(it.next());
        files.insert(QDir(folder).relativeFilePath(f.fileName()), f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
    }
    return files;
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The processes running the program file `path` (by the link the kernel keeps to it).
int RunningCopies(const QString &path)
{
    int copies = 0;
    for (const QFileInfo &proc : QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        proc.fileName().toInt(&number);
        if (number && QFile::symLinkTarget(proc.filePath() + QStringLiteral("/exe")) == path)
            ++copies;
    }
    return copies;
}

} // namespace

class TestDemoScripts : public QObject
{
    Q_OBJECT

private slots:
    // The demo on a tree of its own: the simulator on free ports, a stand-in program.
    void simulatorServesEveryCopy_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("closed") << "5" << 0;
        QTest::newRow("login closed") << "0" << 0;
        QTest::newRow("switch user twice, then closed") << "restart restart 5" << 0;
        QTest::newRow("fails after a switch") << "restart 3" << 3;
        QTest::newRow("crashes after a switch") << "restart crash" << 128 + SIGSEGV;
    }
    void simulatorServesEveryCopy()
    {
        QFETCH(QString, plan);
        QFETCH(int, exitCode);
        StandInDemo demo;
        QVERIFY(demo.make(plan));
        const QString tree = demo.tree();
        const QProcessEnvironment &env = demo.env;
        const QString log = demo.path("copies.log");
        const ScriptRun run = RunScript(QStringLiteral("demo-run.sh"), {tree, QStringLiteral("-first")}, env, kWait);
        QVERIFY2(run.exitCode == exitCode, run.err.constData());

        // Every copy ran before the demo ended, the simulator answering it; only the first copy has
        // the demo's arguments, and all share one display.
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList copies = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(copies.size(), plan.split(' ').size());
        const QString display = copies.first().section(QStringLiteral("display="), 1);
        QVERIFY(!display.isEmpty());
        for (int i = 0; i < copies.size(); ++i)
            QCOMPARE(copies.at(i),
                     QStringLiteral("copy=%1 args=%2 sim=up display=%3")
                         .arg(i + 1)
                         .arg(i == 0 ? QStringLiteral("-first") : QString())
                         .arg(display));
        // Then the simulator stopped.
        QFile simLog(demo.path("devsim.log"));
        QVERIFY(simLog.open(QIODevice::ReadOnly));
        QVERIFY(simLog.readAll().contains("devsim stopped"));
        QProcess list;
        list.start(tree + "/bin/devsim", {"--send", "list", "--service", QString::number(demo.service)});
        QVERIFY(list.waitForFinished(60000));
        QCOMPARE(list.exitCode(), 1);
    }

    // A second demo on the tree while one runs stops at once: the running demo's simulator log and
    // data folder stay byte for byte, no second program starts, and the first demo ends normally.
    void aSecondDemoLeavesTheRunningOneAlone()
    {
        StandInDemo demo;
        QVERIFY(demo.make(QStringLiteral("hold")) && demo.pipe("hold"));
        const QString tree = demo.tree();
        const QString hold = demo.path("hold");
        QProcessEnvironment env = demo.env;
        env.insert("STANDIN_HOLD", hold);
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        StartScript(first, QStringLiteral("demo-run.sh"), {tree}, env);
        // However the test ends, the held program is let go and the first demo waited for.
        const auto release = qScopeGuard([&] {
            const int fd = open(QFile::encodeName(hold).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                (void)!write(fd, "go\n", 3);
                close(fd);
            }
            first.waitForFinished(kWait);
        });
        const QString copies = demo.path("copies.log");
        QTRY_VERIFY_WITH_TIMEOUT(FileBytes(copies).startsWith("copy=1 "), kWait);
        const QString simLog = demo.path("devsim.log");
        const QByteArray simulatorSaid = FileBytes(simLog);
        QVERIFY(simulatorSaid.contains("devsim ready"));
        const QMap<QString, QByteArray> data = Files(tree + "/Organization");
        QVERIFY(data.contains(QStringLiteral("made.log")));

        const ScriptRun second = RunScript(QStringLiteral("demo-run.sh"), {tree}, env, kWait);
        QCOMPARE(FileBytes(simLog), simulatorSaid);
        QCOMPARE(Files(tree + "/Organization"), data);
        QCOMPARE(FileBytes(copies).count('\n'), 1);
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.err.contains("a demo already runs"), second.err.constData());

        QFile go(hold);
        QVERIFY(go.open(QIODevice::WriteOnly));
        QCOMPARE(go.write("go\n"), 3);
        go.close();
        QVERIFY(first.waitForFinished(kWait));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
    }

    // The demo's output read through a pipe, as `demo.sh | tee log` reads it: once the demo has
    // ended, nothing of it holds the pipe open, so the reader is at the pipe's end.
    void aPipedDemoEndsWithItsProgram()
    {
        StandInDemo demo;
        QVERIFY(demo.make(QStringLiteral("5")) && demo.pipe("out"));
        const QString pipe = demo.path("out");
        const int reader = open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        const auto closeReader = qScopeGuard([reader] { close(reader); });
        QProcess run;
        run.setStandardOutputFile(pipe);
        StartScript(run, QStringLiteral("demo-run.sh"), {demo.tree()}, demo.env);
        QVERIFY(run.waitForFinished(kWait));
        QCOMPARE(run.exitCode(), 0);
        QByteArray said;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(reader, buffer, sizeof buffer)) > 0)
            said.append(buffer, int(n));
        // 0: no writer is left; -1 (EAGAIN): a process of the demo still holds the pipe.
        QVERIFY2(n == 0, said.constData());
    }

    // The program itself under the script: closed by its window, or switching the user once (the
    // next copy then finds the login, which closes).
    void programRunsToItsLastCopy_data()
    {
        QTest::addColumn<bool>("switchUser");
        QTest::addColumn<int>("starts");
        QTest::newRow("closed") << false << 1;
        QTest::newRow("switch user") << true << 2;
    }
    void programRunsToItsLastCopy()
    {
        QFETCH(bool, switchUser);
        QFETCH(int, starts);
        StartTree tree;
        QVERIFY(tree.dir.isValid());
        tree.writeSound();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (switchUser) {
            // The test's plug-in chooses Switch User once the main window shows and answers OK; the
            // next copy's login it closes.
            env.insert("QT_PLUGIN_PATH", KORVEL_TEST_QT_PLUGINS);
            env.insert("QT_QPA_GENERIC_PLUGINS", "korvelswitchuser");
        } else {
            env.insert("KORVEL_EXIT_AFTER_START", "1");
        }
        const ScriptRun run = RunScript(QStringLiteral("run-program.sh"), {tree.program()}, env, kWait);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // Every copy has ended, each having logged its start.
        QCOMPARE(RunningCopies(tree.program()), 0);
        QByteArray logged;
        for (QDirIterator it(tree.path("bin/log"), QDir::Files); it.hasNext();) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                logged += f.readAll();
        }
        QCOMPARE(logged.count(": data \""), starts);
        QSettings ini(tree.path("Organization/Config.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value("Login/AutoLogin").toString(), switchUser ? QString("false") : QString("true"));
    }
};

QTEST_GUILESS_MAIN(TestDemoScripts)
#include "TestDemoScripts.moc"
