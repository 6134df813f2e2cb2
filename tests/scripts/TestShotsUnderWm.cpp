// scripts/shots-under-wm.sh as the screenshot programs use it: the program runs once openbox has
// taken the screen, with the leak suppressions a program under a display needs; when the window
// manager does not take the screen, the script fails and says so, and the program does not run.
#include <QtTest>

#include "ScriptRun.h"

namespace {

const int kWait = 120000;

bool WriteScript(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return false;
    f.close();
    return f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

} // namespace

class TestShotsUnderWm : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_program;

private slots:
    void initTestCase()
    {
        // The script installs these itself; a test does not reach the package mirrors.
        for (const char *tool : {"openbox", "xvfb-run", "xprop", "xdpyinfo"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP("openbox, xvfb-run or the X utilities are not installed");
        QVERIFY(m_dir.isValid());
        // A stand-in for a screenshot program: what it finds on the screen and in its environment.
        m_program = m_dir.filePath(QStringLiteral("shots"));
        QVERIFY(WriteScript(m_program,
                            "#!/bin/sh\n"
                            "xprop -root _NET_SUPPORTING_WM_CHECK > \"$1/wm.txt\" 2>&1\n"
                            "printf '%s' \"$LSAN_OPTIONS\" > \"$1/lsan.txt\"\n"));
    }

    // The leak suppressions are set when the caller set none, and a caller's own are kept.
    void theProgramRunsUnderTheWindowManager_data()
    {
        QTest::addColumn<QString>("callersLsan");
        QTest::addColumn<QString>("programsLsan");
        QTest::newRow("none set") << QString()
                                  << "suppressions=" KORVEL_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
        QTest::newRow("the caller's own") << "detect_leaks=0"
                                          << "detect_leaks=0";
    }
    void theProgramRunsUnderTheWindowManager()
    {
        QFETCH(QString, callersLsan);
        QFETCH(QString, programsLsan);
        const QString folder = m_dir.filePath(QTest::currentDataTag());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("LSAN_OPTIONS"));
        if (!callersLsan.isEmpty())
            env.insert(QStringLiteral("LSAN_OPTIONS"), callersLsan);
        const ScriptRun run = RunScript(QStringLiteral("shots-under-wm.sh"), {m_program, folder}, env, kWait);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY2(Read(folder + QStringLiteral("/wm.txt")).contains("window id"),
                 Read(folder + QStringLiteral("/wm.txt")).constData());
        QCOMPARE(QString::fromUtf8(Read(folder + QStringLiteral("/lsan.txt"))), programsLsan);
    }

    // A display that never answers, or an openbox that cannot start: the script ends with an error
    // that says which, and no shot is taken.
    void noWindowManagerNoShots_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("told");
        QTest::newRow("openbox cannot start") << "openbox" << QByteArray("openbox did not take the screen");
        QTest::newRow("the display never answers") << "xdpyinfo" << QByteArray("does not answer");
    }
    void noWindowManagerNoShots()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, told);
        const QString bin = m_dir.filePath(QStringLiteral("broken-") + tool);
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(WriteScript(bin + QLatin1Char('/') + tool, "#!/bin/sh\necho 'cannot open the display' >&2\nexit 1\n"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        const QString folder = bin + QStringLiteral("/shots");
        const ScriptRun run = RunScript(QStringLiteral("shots-under-wm.sh"), {m_program, folder}, env, kWait);
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains(told), run.err.constData());
        QVERIFY(!QFile::exists(folder + QStringLiteral("/wm.txt")));
    }
};

QTEST_MAIN(TestShotsUnderWm)
#include "TestShotsUnderWm.moc"
