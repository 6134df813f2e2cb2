// Round trip of a request and its reply through the router and one worker module,
// the rate at which requests and replies pass through them, and what the idle engine costs.
#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/CLogicMdl.h"
#include "engine/CModuleFactory.h"
#include "engine/CPlayBackMdl.h"

namespace {
using Clock = std::chrono::steady_clock;

// Answers every request through the automatic reply.
class EchoPlayBack : public CPlayBackMdl
{
public:
    using CPlayBackMdl::CPlayBackMdl;

protected:
    int OnRequest(const Inner_Msg_Envelope_t *) override { return 1; }
};

struct EchoFactory : CModuleFactory
{
    CPlayBackMdl *CreatePlayBack(CLogicMdl *router) override { return new EchoPlayBack(router); }
};

struct Gui
{
    std::mutex mutex;
    std::condition_variable cv;
    long replies = 0;
};

int OnGui(const Inner_Msg_Envelope_t *, void *user)
{
    auto *gui = static_cast<Gui *>(user);
    std::lock_guard<std::mutex> lock(gui->mutex);
    ++gui->replies;
    gui->cv.notify_all();
    return 0;
}

void WaitFor(Gui &gui, long count)
{
    std::unique_lock<std::mutex> lock(gui.mutex);
    gui.cv.wait(lock, [&] { return gui.replies >= count; });
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Context switches of the threads alive now (each idle wake-up is at least one).
long ContextSwitches()
{
    long total = 0;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        std::ifstream status(("/proc/self/task/" + task + "/status").toStdString());
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atol(line.substr(line.find(':') + 1).c_str());
        }
    }
    return total;
}

// The real router and its five modules with no device and no video: what they cost while nothing happens.
void MeasureIdle(int seconds)
{
    CLogicMdl router;
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // let every thread settle
    const double cpu0 = ProcessCpuMs();
    const long switches0 = ContextSwitches();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = Ms(Clock::now() - t0);
    const double cpu = ProcessCpuMs() - cpu0;
    const long switches = ContextSwitches() - switches0;
    std::printf("idle engine (router and five modules, no device, no video), %d s:\n", seconds);
    std::printf("  CPU %.2f ms per second (%.3f %% of one core), %.0f context switches per second\n",
                cpu / (wall / 1000.0), 100.0 * cpu / wall, switches / (wall / 1000.0));
}

// One request at a time, then a burst posted at once, through a router whose playback module echoes.
void MeasureRoundTrips(int roundTrips, int burst)
{
    EchoFactory factory;
    Gui gui;
    CLogicMdl router(&factory);
    router.SetGuiCallback(OnGui, &gui);

    Inner_Msg_t msg;
    msg.msgId = 407;
    msg.kind = MSG_KIND_REQUEST;

    std::vector<double> samples;
    samples.reserve(roundTrips);
    for (int i = 0; i < roundTrips; ++i) {
        msg.seq = i + 1;
        const auto t0 = Clock::now();
        router.PostGuiMessage(&msg);
        WaitFor(gui, i + 1);
        samples.push_back(Ms(Clock::now() - t0));
    }
    std::sort(samples.begin(), samples.end());
    auto pick = [&](double q) { return samples[std::min<size_t>(samples.size() - 1, size_t(q * samples.size()))]; };
    std::printf("round trip GUI -> router -> module -> router -> GUI, %d requests one at a time:\n", roundTrips);
    std::printf("  median %.3f ms, 99th percentile %.3f ms, min %.3f ms, max %.3f ms\n", pick(0.5), pick(0.99),
                samples.front(), samples.back());

    const long before = gui.replies;
    const auto t0 = Clock::now();
    for (int i = 0; i < burst; ++i) {
        msg.seq = i + 1;
        router.PostGuiMessage(&msg);
    }
    WaitFor(gui, before + burst);
    const double ms = Ms(Clock::now() - t0);
    std::printf("throughput: %d requests posted at once, all replies in %.1f ms: %.0f round trips/s "
                "(%.0f envelope hops/s, 4 hops each)\n",
                burst, ms, burst / (ms / 1000.0), 4 * burst / (ms / 1000.0));
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int roundTrips = argc > 1 ? std::atoi(argv[1]) : 500;
    const int burst = argc > 2 ? std::atoi(argv[2]) : 50000;
    const int idleSeconds = argc > 3 ? std::atoi(argv[3]) : 5;
    MeasureRoundTrips(roundTrips, burst);
    MeasureIdle(idleSeconds);
    return 0;
}
