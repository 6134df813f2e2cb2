// The demo's scripts as an operator runs them: scripts/demo-run.sh starts the simulator and the
// program, which Switch User restarts; the simulator serves every copy and stops after the last,
// and the demo's status says whether the program ended normally.
#include <QtTest>

#include "ScriptRun.h"
#include "model/StartTree.h"

#include <QDirIterator>
#include <QTcpServer>
#include <csignal>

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
// of its own), "crash" ends it by SIGSEGV, a number is its exit status.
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
  *) exit "$step" ;;
esac
)";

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
        QTemporaryDir root;
        const QString tree = root.filePath(QStringLiteral("tree"));
        int service = 0, device = 0;
        QVERIFY(FreePorts(&service, &device));
        QVERIFY(WriteFile(tree + "/demo/catalogue.xml",
                          QStringLiteral("<devsim service=\"%1\">\n  <device name=\"cam\" family=\"Pelmark\" "
                                         "port=\"%2\" user=\"admin\" password=\"admin\"/>\n</devsim>\n")
                              .arg(service)
                              .arg(device)
                              .toUtf8()));
        QVERIFY(QDir().mkpath(tree + "/bin"));
        QVERIFY(QFile::link(QStringLiteral(KORVEL_TREE "/bin/devsim"), tree + "/bin/devsim"));
        QVERIFY(WriteFile(tree + "/bin/demo_datadir", "#!/bin/sh\nexit 0\n", true));
        QVERIFY(WriteFile(tree + "/bin/Korvel VMS", kStandIn, true));
        const QString log = root.filePath(QStringLiteral("copies.log"));
        QVERIFY(WriteFile(log, QByteArray()));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY"); // headless: the demo runs the program under Xvfb
        env.remove("WAYLAND_DISPLAY");
        env.insert("STANDIN_LOG", log);
        env.insert("STANDIN_PLAN", plan);
        env.insert("STANDIN_SERVICE", QString::number(service));
        env.insert("STANDIN_DEVSIM", tree + "/bin/devsim");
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
        QFile simLog(root.filePath(QStringLiteral("devsim.log")));
        QVERIFY(simLog.open(QIODevice::ReadOnly));
        QVERIFY(simLog.readAll().contains("devsim stopped"));
        QProcess list;
        list.start(tree + "/bin/devsim", {"--send", "list", "--service", QString::number(service)});
        QVERIFY(list.waitForFinished(60000));
        QCOMPARE(list.exitCode(), 1);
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
        env.insert("KORVEL_EXIT_AFTER_START", "1");
        if (switchUser)
            env.insert("KORVEL_SWITCH_USER_AFTER_START", "1");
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
