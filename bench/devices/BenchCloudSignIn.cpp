// Cloud sign-ins in the program as its start builds it, on the device simulator's Vennel accounts:
// at one start the operator signs in on the device list's Vennel tab with an account of N cameras
// (default 10,000) and closes the program; at the next (a process of its own, on the data folder
// the first left) with another account of N others, whose sign-in adds its cameras and removes the
// first account's, each the way the operator deletes a device. For each,
// the time until the list holds the account's cameras alone; the longest time the window did not
// answer (a call posted into its event queue every 5 ms from another thread), with its aim; and
// the most CPU time the window's thread spent on one event (a slice of the sign-in's changes, say),
// which the other programs of a loaded machine do not lengthen.
//
//   bench_cloud_sign_in [--cameras N]
// (Each start runs as `--phase first` or `--phase switch` of this program.)
// The last lines are for scripts:
//   cloud_sign_in what=first cameras=… seconds=… hold_ms=… event_cpu_ms=…
//   cloud_sign_in what=switch cameras=… seconds=… hold_ms=… event_cpu_ms=…
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "app/CInitLanguage.h"
#include "bench/BenchArgs.h"
#include "bench/BenchEventLoop.h"
#include "bench/BenchTemporaryTree.h"
#include "bench/GuiWatchdog.h"
#include "mainwindow/CloseByButton.h"
#include "mainwindow/CloudSignIn.h"
#include "mainwindow/ProgramFixture.h"
#include "model/CDataCenter.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/CLoginvennel.h"
#include "widgets/CDialogSeam.h"

namespace {

const double AimHoldMs = 100.0;
const int TimeLimitSeconds = 1800;

// The application, timing the CPU its thread spends on each event it delivers from its loop.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth++ > 0) {
            const bool nested = QApplication::notify(receiver, event);
            --m_depth;
            return nested;
        }
        // Named before: the receiver may be gone after.
        const QByteArray what =
            QByteArray(receiver->metaObject()->className()) + '/' + QByteArray::number(event->type());
        const qint64 from = ThreadCpuNs();
        const bool done = QApplication::notify(receiver, event);
        if (ThreadCpuNs() - from > m_longestNs) {
            m_longestNs = ThreadCpuNs() - from;
            m_longestWhat = what;
        }
        --m_depth;
        return done;
    }
    void Reset() { m_longestNs = 0; }
    double LongestMs() const { return double(m_longestNs) / 1e6; }
    // The receiver's class and the event's type of the longest.
    QByteArray LongestWhat() const { return m_longestWhat; }

private:
    static qint64 ThreadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    int m_depth = 0;
    qint64 m_longestNs = 0;
    QByteArray m_longestWhat;
};

struct Run
{
    double seconds = -1;
    double holdMs = 0;
    double eventCpuMs = 0;
    QByteArray eventWhat;
};

// The operator's sign-in on the Vennel tab, until the list holds `comes` cameras of that prefix
// and none of `goes`.
Run SignIn(FatherTabWidget &window, const QString &user, const char *comes, const char *goes, int cameras)
{
    Run run;
    CLoginvennel *login = CloudSignIn::OpenVennLogin(window);
    if (!login)
        return run;
    login->userEdit()->setText(user);
    login->passwordEdit()->setText(CloudSignIn::Password(user));
    CDialogSeam::Scope seam;
    GuiWatchdog watchdog;
    RunEventLoop(100);
    watchdog.Reset();
    auto *app = static_cast<TimedApplication *>(qApp);
    app->Reset();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(login->loginButton(), Qt::LeftButton);
    // Counted by a thread of its own, so that the count does not hold the window.
    std::atomic<bool> done{false};
    std::thread counter([&] {
        while (CloudSignIn::Stored(comes) != cameras || (goes && CloudSignIn::Stored(goes) != 0)) {
            if (clock.elapsed() > TimeLimitSeconds * 1000LL)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        done = true;
    });
    while (!done && clock.elapsed() <= TimeLimitSeconds * 1000LL)
        RunEventLoop(50);
    counter.join();
    if (!done)
        return run;
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.holdMs = watchdog.Worst();
    run.eventCpuMs = app->LongestMs();
    run.eventWhat = app->LongestWhat();
    return run;
}

void Print(const char *what, const char *text, int cameras, const Run &run)
{
    if (run.seconds < 0) {
        std::printf("%s: not done within %d s\n", text, TimeLimitSeconds);
        std::printf("cloud_sign_in what=%s cameras=%d seconds=over_%d hold_ms=-1 event_cpu_ms=-1\n", what, cameras,
                    TimeLimitSeconds);
        return;
    }
    std::printf("%s: %.1f s; the window did not answer for at most %.0f ms (aim: under %.0f ms); its thread spent "
                "at most %.0f ms of CPU on one event (%s)\n",
                text, run.seconds, run.holdMs, AimHoldMs, run.eventCpuMs, run.eventWhat.constData());
    std::printf("cloud_sign_in what=%s cameras=%d seconds=%.2f hold_ms=%.0f event_cpu_ms=%.0f\n", what, cameras,
                run.seconds, run.holdMs, run.eventCpuMs);
}

// One start: the program up to its window, the sign-in, the close (which saves the list).
int RunPhase(const QString &phase, int cameras)
{
    if (!StartDemoProgram()) {
        std::fprintf(stderr, "the program did not start on the simulator\n");
        return 1;
    }
    std::unique_ptr<FatherTabWidget> window = ProgramFixture::OpenMainWindow();
    RunEventLoop(2000); // let the start's work settle
    if (phase == QLatin1String("first")) {
        const Run run = SignIn(*window, QStringLiteral("first"), "FA", nullptr, cameras);
        Print("first", qPrintable(QStringLiteral("sign-in of an account of %1 cameras").arg(cameras)), cameras, run);
    } else {
        const Run run = SignIn(*window, QStringLiteral("second"), "SB", "FA", cameras);
        Print("switch",
              qPrintable(QStringLiteral("sign-in of another account at the next start: %1 cameras added, %1 removed")
                             .arg(cameras)),
              cameras, run);
    }
    std::fflush(stdout);
    CDialogSeam::Scope seam;
    return QuitByCloseButton(*window, 60000) == FatherTabWidget::EXIT_CODE_USER ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const int copied = BenchTemporaryTree::StartProgramInCopy(KORVEL_WINDOW_TREE, argv);
    if (copied >= 0)
        return copied;
    TimedApplication app(argc, argv);
    const int cameras = BenchArgs::Int(app.arguments(), "--cameras", 10000, 1);
    const QString phase = BenchArgs::Text(app.arguments(), "--phase");
    if (!phase.isEmpty())
        return RunPhase(phase, cameras);

    DevsimTestProcess sim;
    if (!sim.start({ProgramFixture::Device(QStringLiteral("cam"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1)},
                   CloudSignIn::VennAccount("first", "FA", cameras)
                       + CloudSignIn::VennAccount("second", "SB", cameras))) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(sim.servicePort));
    if (!ReadyDemoInstallation(sim.dir.filePath(QStringLiteral("catalogue.xml")))) {
        std::fprintf(stderr, "the data folder could not be readied\n");
        return 1;
    }
    std::fflush(stdout);
    for (const char *start : {"first", "switch"}) {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--cameras"), QString::number(cameras), QStringLiteral("--phase"),
                       QString::fromLatin1(start)});
        if (!program.waitForFinished(2 * TimeLimitSeconds * 1000) || program.exitCode() != 0) {
            std::fprintf(stderr, "the start \"%s\" failed\n", start);
            return 1;
        }
    }
    return 0;
}
