#pragma once
// A start of the whole program watched from outside, for the start-up benchmarks: each run is a fresh
// process that runs the program's own main() (compiled in as KorvelProgramMain) with automatic
// login; a probe in it marks when each point is reached and the parent reads the marks. Included by
// one file of a benchmark: it registers the probe.

#include <QApplication>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <tinyxml.h>
#include <unistd.h>
#include <vector>

#include "bench/BenchDataFiles.h"
#include "bench/BenchTemporaryTree.h"
#include "mainwindow/ProgramFixture.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/videownd/CVideoWnd.h"

int KorvelProgramMain(int argc, char *argv[]);

namespace StartupRun {

using namespace BenchDataFiles;

const int Recorders = 16, RecorderChannels = 4, Windows = Recorders * RecorderChannels;
// Set in the child: which run it is ("start" or "restore") and when to give up.
const char *const ProbeVariable = "KORVEL_STARTUP_PROBE";
const char *const TimeoutVariable = "KORVEL_STARTUP_TIMEOUT_MS";
const char *const MarkPrefix = "startup-mark ";

// ---- the child: the program itself, watched ----

inline qint64 NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline void Mark(const char *name)
{
    std::printf("%s%s %lld\n", MarkPrefix, name, static_cast<long long>(NowNs()));
    std::fflush(stdout);
}

// Watches the program's events in its GUI thread: the main window's first show and paint pass, and the
// first paint of each window of live page 0 with a picture in it. Ends the process once the run
// has what it measures: the program's own shutdown is not measured, and its files stay as they were.
class StartupProbe : public QObject
{
public:
    explicit StartupProbe(bool restore) : m_restore(restore) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_window && qobject_cast<FatherTabWidget *>(watched)) {
            m_window = watched;
            Mark("show");
        } else if (event->type() == QEvent::Paint) {
            // The window or any widget in it: a window covered by its children gets no paint itself.
            if (m_window && !m_painted && watched->isWidgetType()
                && static_cast<QWidget *>(watched)->window() == m_window) {
                m_painted = true;
                // After the whole paint pass that this event begins.
                QTimer::singleShot(0, this, [this] {
                    Mark("window");
                    if (!m_restore)
                        End(0);
                });
            } else if (m_restore) {
                if (auto *frame = qobject_cast<FrameWindow *>(watched))
                    Painted(frame);
            }
        }
        return false;
    }

    // Gives up when the run takes longer than `ms`, saying how far it got.
    void Limit(int ms)
    {
        QTimer::singleShot(ms, this, [this] {
            std::printf("%scount %d\n", MarkPrefix, m_playing);
            Mark("timeout");
            End(3);
        });
    }

private:
    void Painted(FrameWindow *frame)
    {
        if (m_seen.contains(frame) || frame->CurrentFrame().isNull())
            return;
        m_seen.insert(frame);
        auto *page = qobject_cast<CLiveViewWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_LIVEVIEW, 0));
        if (!page)
            return;
        int playing = 0;
        for (int i = 0; i < Windows; ++i)
            if (m_seen.contains(page->Grid()->GetHWND(i)))
                ++playing;
        if (playing == m_playing)
            return;
        if (m_playing == 0)
            Mark("picture");
        m_playing = playing;
        if (m_playing == Windows) {
            Mark("playing");
            End(0);
        }
    }

    static void End(int code)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(code);
    }

    const bool m_restore;
    QObject *m_window = nullptr;
    bool m_painted = false;
    QSet<QObject *> m_seen;
    int m_playing = 0;
};

// Runs when the program's application object is made, before anything of the program's own.
inline void StartProbe()
{
    const QByteArray run = qgetenv(ProbeVariable);
    if (run.isEmpty())
        return;
    Mark("application");
    auto *probe = new StartupProbe(run == "restore");
    qApp->installEventFilter(probe);
    probe->Limit(qEnvironmentVariableIntValue(TimeoutVariable));
}

// ---- the parent: the installation, the simulator and the runs ----

// The start of a start-up benchmark's main(): from a copy of the tree; in a run's process the program
// itself. The exit code of either, or -1 in the benchmark, which goes on headless unless a platform
// is named.
inline int StartBenchmark(int argc, char **argv)
{
    const int copied = BenchTemporaryTree::RunFromCopy(KORVEL_WINDOW_TREE, argv);
    if (copied >= 0)
        return copied;
    if (qEnvironmentVariableIsSet(ProbeVariable))
        return KorvelProgramMain(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return -1;
}

// The demo's installation on the simulator's 16 four-channel recorders with the automatic login of the
// built-in administrator; `config` gets its "Config.ini".
inline bool ReadyAutoLogin(DevsimTestProcess &sim, QByteArray *config)
{
    QStringList catalogue;
    for (int i = 0; i < Recorders; ++i)
        catalogue << ProgramFixture::Device(QStringLiteral("nvr%1").arg(i, 2, 10, QLatin1Char('0')),
                                            QStringLiteral("Pelmark"), QStringLiteral("NVR"), RecorderChannels);
    if (!sim.start(catalogue) || !ReadyDemoInstallation(sim.dir.filePath(QStringLiteral("catalogue.xml")), 1))
        return false;
    const QString dataDir = WindowDataDir();
    {
        QSettings ini(dataDir + QStringLiteral("/Config.ini"), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        const QString admin = UserRights::AdminName();
        ini.setValue(QStringLiteral("Login/User"), admin);
        ini.setValue(QStringLiteral("Login/PW"), UserRights::Encipher(DemoPassword(), admin));
        ini.setValue(QStringLiteral("Login/RemeberPW"), QStringLiteral("true"));
        ini.setValue(QStringLiteral("Login/AutoLogin"), QStringLiteral("true"));
        ini.setValue(QStringLiteral("Basic/Init"), 0);
        ini.setValue(QStringLiteral("Basic/RecoverPreview"), QStringLiteral("false"));
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return false;
    }
    *config = ReadFile(dataDir + QStringLiteral("/Config.ini"));
    return true;
}

// The files of the data folder a run starts from, by name; an empty content removes the file.
using DataFiles = std::map<QString, QByteArray>;

// One start of the program (probe run "start": to the main window; "restore": to all windows
// playing) on the files; the time of each mark from the process start, in ms.
inline std::map<std::string, double> RunOnce(const DataFiles &files, bool restore, int timeoutMs, int *count)
{
    const QString dataDir = WindowDataDir();
    // Every run starts from the same files: the program may have saved the list or the pages.
    for (const auto &file : files) {
        const QString path = dataDir + QLatin1Char('/') + file.first;
        if (file.second.isEmpty())
            QFile::remove(path);
        else
            WriteFile(path, file.second);
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ProbeVariable), QLatin1String(restore ? "restore" : "start"));
    env.insert(QString::fromLatin1(TimeoutVariable), QString::number(timeoutMs));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 start = NowNs();
    child.start(QCoreApplication::applicationFilePath(), {});
    std::map<std::string, double> marks;
    if (!child.waitForFinished(timeoutMs + 60000)) {
        child.kill();
        child.waitForFinished(30000);
        return marks;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith(MarkPrefix))
            continue;
        const QList<QByteArray> words = line.mid(int(std::strlen(MarkPrefix))).split(' ');
        if (words.size() != 2)
            continue;
        if (words.at(0) == "count")
            *count = words.at(1).toInt();
        else
            marks[words.at(0).toStdString()] = (words.at(1).toLongLong() - start) / 1e6;
    }
    if (marks.count("playing"))
        *count = Windows;
    return marks;
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline std::string Figure(double ms)
{
    return ms < 0 ? std::string("not reached") : QString::number(ms, 'f', 0).toStdString() + " ms";
}
} // namespace StartupRun

// Runs when the program's application object is made; the macro takes a name without a namespace.
inline void StartupRunProbe()
{
    StartupRun::StartProbe();
}
Q_COREAPP_STARTUP_FUNCTION(StartupRunProbe)
