// The delay from the simulator to the window: each live picture carries the moment the simulator
// wrote it to its connection (its sendStamp), and the play library reports the moment the picture
// was handed to its window (the decode callback, which converts it into the window's frame buffer,
// has returned). Camera-like content through the Pelmark adapter, the decode channels, the play
// library and the renderers into offscreen windows: 1, 16 and 64 channels of D1 H.264 at 2 Mbit/s,
// then (each run again in a child process, the simulator's picture size being one for all its
// devices) one channel of 1080p H.264 at 5 Mbit/s and one of 2160p H.265 at 14 Mbit/s, which the play
// library decodes on several threads (each holds a picture back). With the pictures: those the play
// library's live ports skipped rather than let them wait, and the program's CPU per picture shown.
//
// --pin CORES (e.g. 6,7) measures under pressure: once the simulator (not pinned) has its loops, every
// thread of the program is pinned to those cores, beside a neighbour process that keeps them busy.
//
//   bench_live_delay [--seconds S] [--size d1|1080p|2160p] [--channels N] [--pin CORES]
// The last lines, one per run, are for scripts:
//   delay size=d1 channels=64 pinned=… pictures=… median_ms=… p99_ms=… max_ms=… skipped=… cpu_ms_per_shown=…

#include <QApplication>
#include <QProcess>
#include <cmath>
#include <csignal>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/live/LiveBenchTools.h"
#include "decode/CWndInfo.h"
#include "platform/os/OsHeapArenas.h"
#include "platform/playsdk/PlayApi.h"

namespace {

const int WindowWidth = 352, WindowHeight = 288;

// Delays of the pictures handed over while counting, from every port's thread.
struct Delays
{
    std::mutex mutex;
    bool counting = false;
    std::vector<int64_t> us;
    static void OnPicture(int, int64_t sentUs, int64_t handedUs, void *user)
    {
        auto *self = static_cast<Delays *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (self->counting)
            self->us.push_back(handedUs - sentUs);
    }
};

double Percentile(std::vector<int64_t> sorted, double p)
{
    if (sorted.empty())
        return 0;
    const size_t i = std::min(sorted.size() - 1, size_t(std::lround(p * double(sorted.size() - 1))));
    return double(sorted[i]) / 1000.0;
}

struct Result
{
    int channels = 0;
    size_t pictures = 0;
    double median = 0, p99 = 0, max = 0;
    long dropped = 0;
    long shown = 0;
    long skipped = 0;
    double cpuPerShownMs = 0;
};

// Cores named as "6,7" or "4-7"; false when the text names none.
bool ParseCores(const QString &text, cpu_set_t *set)
{
    CPU_ZERO(set);
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = part.split(QLatin1Char('-'));
        bool ok1 = false, ok2 = true;
        const int first = range.value(0).toInt(&ok1);
        const int last = range.size() > 1 ? range.value(1).toInt(&ok2) : first;
        if (!ok1 || !ok2 || first < 0 || last < first || last >= CPU_SETSIZE)
            return false;
        for (int core = first; core <= last; ++core)
            CPU_SET(core, set);
    }
    return CPU_COUNT(set) > 0;
}

// Every thread the process has now; the threads they start later inherit the cores.
bool PinProcess(const cpu_set_t &set)
{
    bool all = true;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        all = sched_setaffinity(pid_t(task.toInt()), sizeof set, &set) == 0 && all;
    return all;
}

// A neighbour that keeps the cores busy: a process spinning on them until it is killed (or its parent
// goes).
pid_t StartBusyNeighbour(const cpu_set_t &set)
{
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        sched_setaffinity(0, sizeof set, &set);
        for (volatile unsigned long spin = 0;; spin = spin + 1) {
        }
    }
    return child;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program's main() does, before any thread starts.
    OsHeapArenas::Limit(OsHeapArenas::PROGRAM_LIMIT);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(text));
    });
    CWndInfo::SetRetryIntervalMs(20);
    int seconds = 10, only = 0;
    QString size = QStringLiteral("d1"), pin;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--seconds" && i + 1 < args.size())
            seconds = args[++i].toInt();
        else if (args[i] == "--size" && i + 1 < args.size())
            size = args[++i];
        else if (args[i] == "--channels" && i + 1 < args.size())
            only = qBound(1, args[++i].toInt(), LiveBench::DevicesPerContent * LiveBench::ChannelsPerDevice);
        else if (args[i] == "--pin" && i + 1 < args.size())
            pin = args[++i];
    }
    cpu_set_t cores;
    if (!pin.isEmpty() && !ParseCores(pin, &cores)) {
        fprintf(stderr, "--pin %s: not a list of cores\n", qPrintable(pin));
        return 1;
    }
    const bool uhd = size == QLatin1String("2160p");
    const bool full = uhd || size == QLatin1String("1080p");
    LiveFixture fx;
    // The device store saves on the program's own cycle (nothing has shortened it yet), not a test's.
    fx.SetSaveCycleMs(XMLDeviceInfo::CycleIntervalMs());
    fx.SetMainSize(uhd ? 3840 : full ? 1920 : LiveBench::Width, uhd ? 2160 : full ? 1080 : LiveBench::Height);
    for (int i = 0; i < LiveBench::DevicesPerContent; ++i)
        fx.SetDeviceAttributes(
            i,
            uhd        ? QStringLiteral("content=\"camera\" codec=\"h265\" bitrate=\"14000\" sendStamp=\"1\"")
                : full ? QStringLiteral("content=\"camera\" bitrate=\"5000\" sendStamp=\"1\"")
                       : QStringLiteral("content=\"camera\" sendStamp=\"1\""));
    if (!fx.Setup(LiveBench::ChannelsPerDevice, LiveBench::DevicesPerContent)) {
        fprintf(stderr, "set-up failed (simulator, adapter or play library)\n");
        return 1;
    }
    Delays delays;
    if (!LiveBench::HookPlayLibrary(&Delays::OnPicture, &delays)) {
        fprintf(stderr, "the play library has no delay callback\n");
        return 1;
    }
    const std::vector<int> counts = only ? std::vector<int>{only}
        : full                           ? std::vector<int>{1}
                                         : std::vector<int>{1, 16, 64};
    QElapsedTimer encoding;
    encoding.start();
    if (!LiveBench::Prewarm(fx, {0}, counts.back())) {
        fprintf(stderr, "the simulator did not encode its loops\n");
        return 1;
    }
    printf("%s camera loops encoded in %.1f s\n", qPrintable(size), encoding.elapsed() / 1000.0);
    pid_t neighbour = -1;
    if (!pin.isEmpty()) {
        if (!PinProcess(cores) || (neighbour = StartBusyNeighbour(cores)) < 0) {
            fprintf(stderr, "the program could not be pinned to cores %s beside a busy neighbour\n", qPrintable(pin));
            return 1;
        }
        printf("the program pinned to cores %s beside a busy neighbour (process %d)\n", qPrintable(pin),
               int(neighbour));
    }

    std::vector<std::unique_ptr<LiveTestWindow>> windows;
    for (int i = 0; i < LiveBench::DevicesPerContent * LiveBench::ChannelsPerDevice; ++i) {
        windows.push_back(std::make_unique<LiveTestWindow>());
        windows.back()->resize(WindowWidth, WindowHeight);
    }
    auto deviceId = [&](int window) { return fx.simDevices.at(window / LiveBench::ChannelsPerDevice); };
    const auto channelOf = [](int window) { return window % LiveBench::ChannelsPerDevice; };
    std::vector<Result> results;
    for (int channels : counts) {
        for (int i = 0; i < channels; ++i)
            fx.Open(deviceId(i), channelOf(i), 1, 1, windows[size_t(i)].get(), 5000 + i);
        for (int i = 0; i < channels; ++i)
            if (const int result = fx.OpenResult(5000 + i, 120000))
                printf("window %d: open result %d\n", i, result);
        if (!QTest::qWaitFor(
                [&] {
                    for (int i = 0; i < channels; ++i)
                        if (LiveFixture::Frames(windows[size_t(i)].get()) < 25)
                            return false;
                    return true;
                },
                300000))
            printf("not every window showed pictures before counting\n");
        RunEventLoop(1000);
        std::vector<quint64> shown0(size_t(channels), 0);
        for (int i = 0; i < channels; ++i)
            shown0[size_t(i)] = LiveFixture::Frames(windows[size_t(i)].get());
        {
            std::lock_guard<std::mutex> lock(delays.mutex);
            delays.us.clear();
            delays.counting = true;
        }
        const long skipped0 = LiveBench::SkippedFrames();
        const double cpu0 = LiveBench::CpuSeconds();
        RunEventLoop(seconds * 1000);
        const double cpu = LiveBench::CpuSeconds() - cpu0;
        const long skipped = LiveBench::SkippedFrames() - skipped0;
        std::vector<int64_t> us;
        {
            std::lock_guard<std::mutex> lock(delays.mutex);
            delays.counting = false;
            us.swap(delays.us);
        }
        Result r;
        r.channels = channels;
        r.pictures = us.size();
        long shown = 0;
        for (int i = 0; i < channels; ++i)
            shown += long(LiveFixture::Frames(windows[size_t(i)].get()) - shown0[size_t(i)]);
        // Pictures due in the counted time that no window showed (the simulator paces by its clock).
        r.dropped = std::max(0L, long(channels) * seconds * LiveBench::Fps - shown);
        r.shown = shown;
        r.skipped = skipped;
        r.cpuPerShownMs = shown > 0 ? cpu * 1000 / double(shown) : 0;
        std::sort(us.begin(), us.end());
        r.median = Percentile(us, 0.5);
        r.p99 = Percentile(us, 0.99);
        r.max = us.empty() ? 0 : double(us.back()) / 1000.0;
        results.push_back(r);
        printf("%s, %2d channel(s), %d s: %zu pictures timed, %ld shown, about %ld short of the clock, %ld frames "
               "skipped by the play library's live ports\n",
               qPrintable(size), channels, seconds, r.pictures, shown, r.dropped, r.skipped);
        for (int i = 0; i < channels; ++i)
            fx.CloseWindow(deviceId(i), channelOf(i), 1, windows[size_t(i)].get());
        if (!QTest::qWaitFor([] { return LiveFixture::LivePortsInUse() == 0; }, 60000))
            printf("play ports still in use after closing\n");
        fx.Clear();
    }
    windows.clear();
    fx.Teardown();
    if (neighbour > 0) {
        kill(neighbour, SIGKILL);
        waitpid(neighbour, nullptr, 0);
    }

    // Pinned beside a busy neighbour the cores fall short: pictures may be skipped, never kept waiting.
    const bool pressed = !pin.isEmpty();
    printf("\nDelay from the simulator writing a picture to its connection to the picture handed to its window,\n"
           "%s; skipped: frames the play library's live ports skipped to the next key frame rather than let\n"
           "pictures wait; CPU: the program's, per picture shown.\n",
           pressed ? qPrintable(QStringLiteral("the program pinned to cores %1 beside a busy neighbour").arg(pin))
                   : "the machine as it is");
    printf("aim at 64 D1 channels: %s; CPU per shown picture: below the figure of pictures copied twice on "
           "their way\n",
           pressed ? "99th percentile under 250 ms, whatever is skipped"
                   : "median under 50 ms, 99th percentile under 100 ms");
    printf("size    channels  pictures  median ms  p99 ms  max ms     shown  skipped  CPU ms/shown\n");
    for (const Result &r : results) {
        const bool met = pressed ? r.p99 < 250 : r.median < 50 && r.p99 < 100;
        printf("%-7s %8d %9zu %10.1f %7.1f %7.1f %9ld %8ld %13.3f%s\n", qPrintable(size), r.channels, r.pictures,
               r.median, r.p99, r.max, r.shown, r.skipped, r.cpuPerShownMs,
               r.channels == 64 ? (met ? "  (aim met)" : "  (aim MISSED)") : "");
    }
    printf("\n");
    for (const Result &r : results)
        printf("delay size=%s channels=%d pinned=%s pictures=%zu median_ms=%.1f p99_ms=%.1f max_ms=%.1f skipped=%ld "
               "cpu_ms_per_shown=%.3f\n",
               qPrintable(size), r.channels, pressed ? qPrintable(pin) : "no", r.pictures, r.median, r.p99, r.max,
               r.skipped, r.cpuPerShownMs);
    fflush(stdout);
    if (!only && !full) {
        // One channel of each larger size, each in a simulator of its own size.
        for (const char *larger : {"1080p", "2160p"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            QStringList childArgs{"--size", larger, "--seconds", QString::number(seconds)};
            if (pressed)
                childArgs << "--pin" << pin;
            child.start(app.applicationFilePath(), childArgs);
            child.waitForFinished(-1);
            if (child.exitCode() != 0)
                return child.exitCode();
        }
    }
    return 0;
}
