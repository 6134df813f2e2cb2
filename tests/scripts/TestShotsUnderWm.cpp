// scripts/shots-under-wm.sh as the screenshot programs use it: the program runs once openbox has
// taken the screen, with the leak suppressions a program under a display needs; when the window
// manager does not take the screen, the script fails and says so, and the program does not run.
#include <QtTest>

#include "ScriptRun.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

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

// Listens on the abstract socket of X display `number`, as a running server does, until it goes;
// no lock file is written.
class AbstractListener
{
public:
    explicit AbstractListener(int number)
    {
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = "/tmp/.X11-unix/X" + QByteArray::number(number);
        memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
        if (m_fd >= 0 && (bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || listen(m_fd, 1) != 0)) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~AbstractListener()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    AbstractListener(const AbstractListener &) = delete;
    AbstractListener &operator=(const AbstractListener &) = delete;

private:
    int m_fd = -1;
};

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
        for (const char *tool : {"openbox", "Xvfb", "xauth", "xprop", "xdpyinfo"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP("openbox, Xvfb, xauth or the X utilities are not installed");
        QVERIFY(m_dir.isValid());
        // A stand-in for a screenshot program: what it finds on the screen and in its environment.
        m_program = m_dir.filePath(QStringLiteral("shots"));
        QVERIFY(WriteScript(m_program,
                            "#!/bin/sh\n"
                            "xprop -root _NET_SUPPORTING_WM_CHECK > \"$1/wm.txt\" 2>&1\n"
                            "printf '%s' \"$LSAN_OPTIONS\" > \"$1/lsan.txt\"\n"
                            "printf '%s' \"$DISPLAY\" > \"$1/display.txt\"\n"));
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

    // The display numbers a guess from the lock files tries (xvfb-run -a: from 99 up, ten tries,
    // passing over numbers with a lock file) are held by servers that left no lock file, as a server
    // that chose its own number leaves none: the script still runs, on a free display the server
    // chose itself.
    void heldDisplayNumbersArePassedOver()
    {
        const int first = 99, last = 128;
        std::vector<std::unique_ptr<AbstractListener>> held;
        // A number some server holds already is held all the same.
        for (int number = first; number <= last; ++number)
            held.push_back(std::make_unique<AbstractListener>(number));
        const QString folder = m_dir.filePath(QStringLiteral("held"));
        const ScriptRun run = RunScript(QStringLiteral("shots-under-wm.sh"), {m_program, folder},
                                        QProcessEnvironment::systemEnvironment(), kWait);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY2(Read(folder + QStringLiteral("/wm.txt")).contains("window id"),
                 Read(folder + QStringLiteral("/wm.txt")).constData());
        const QByteArray display = Read(folder + QStringLiteral("/display.txt"));
        bool number = false;
        const int chosen = display.mid(1).toInt(&number);
        QVERIFY2(display.startsWith(':') && number && (chosen < first || chosen > last), display.constData());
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
