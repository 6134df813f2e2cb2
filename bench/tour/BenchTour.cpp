// A tour on the live-view page on the device simulator: 64 windows, each taking turns with two
// channels every second, for two minutes (CIF H.264 at 25 fps, through the live-view controller and
// the page's grid). Prints how late the switches came (mean and worst, against one second), how many
// there were, the memory at start and at end, the pictures shown against 25 a second in every window,
// and the pictures the simulator dropped because they were not read in time.
//
//   bench_tour [--seconds S]
// The last line is for scripts:
//   tour windows=64 seconds=… switches=… late_mean_ms=… late_max_ms=… rss_start_mib=… rss_end_mib=… shown=… full=… dropped_at_source=…
#include <QApplication>
#include <QTemporaryDir>
#include <map>
#include <mutex>

#include "bench/live/LiveBenchTools.h"
#include "model/CDataCenter.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLTask.h"
#include "model/XMLWindow.h"
#include "pages/liveview/LivePageRig.h"
#include "video/CProcessMonitorProject.h"
#include "video/CProjectCommandHandler.h"

namespace {
const int Windows = 64, Devices = 8, ChannelsEach = 16;

// The program's window handler, noting when each window was switched.
class TimedHandler : public IMonitorProjectHandler
{
public:
    bool IsWindowBusy(int index) override { return Inner()->IsWindowBusy(index); }
    int SetWindowCount(int count) override { return Inner()->SetWindowCount(count); }
    std::string GetWindowContent(int index) override { return Inner()->GetWindowContent(index); }
    int Reserved(int a, int b, int c, int d) override { return Inner()->Reserved(a, b, c, d); }
    int CloseTourWindow(int devId, int channel, int index) override
    {
        return Inner()->CloseTourWindow(devId, channel, index);
    }
    int OpenInWindow(XMLChannel *channel, int index) override
    {
        const qint64 now = CProcessMonitorProject::NowMs();
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto last = lastOpen.find(index);
            if (counting && last != lastOpen.end()) {
                const qint64 late = now - last->second - CProcessMonitorProject::SecondMs();
                lateSum += late;
                lateMax = std::max(lateMax, late);
                ++switches;
            }
            lastOpen[index] = now;
        }
        return Inner()->OpenInWindow(channel, index);
    }

    std::mutex mutex;
    std::map<int, qint64> lastOpen;
    bool counting = false;
    qint64 lateSum = 0, lateMax = 0, switches = 0;

private:
    static IMonitorProjectHandler *Inner() { return CProjectCommandHandler::GetInstance(); }
};

// Pictures the simulator could not hand over (skipped because the client did not read, or late) on
// every stream so far: a stream's counts start again when it is opened again, so each stream's
// last counts are added when they fall.
struct DropCounter
{
    std::map<std::tuple<std::string, int>, long> last;
    long closed = 0;
    void Poll(int port)
    {
        std::vector<devsim::DevsimStreamStats> stats;
        if (devsim::DevsimClient::streamStatsOnce("", &stats, port) != devsim::StOk)
            return;
        std::map<std::tuple<std::string, int>, long> now;
        for (const devsim::DevsimStreamStats &s : stats)
            now[std::make_tuple(s.device, s.channel)] += long(s.skipped + s.late);
        for (const auto &seen : last) {
            const auto it = now.find(seen.first);
            if (it == now.end() || it->second < seen.second)
                closed += seen.second;
        }
        last = now;
    }
    long Total() const
    {
        long open = 0;
        for (const auto &s : last)
            open += s.second;
        return closed + open;
    }
};
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int seconds = 120;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--seconds"));
    if (at > 0 && at + 1 < args.size())
        seconds = args.at(at + 1).toInt();

    QTemporaryDir data;
    LivePageRig rig;
    if (!rig.Setup(ChannelsEach, Devices, data.path())) {
        printf("the simulator or the page did not come up\n");
        return 1;
    }
    rig.page->resize(1600, 1200);
    rig.page->show();

    // One task of 64 windows; window i takes turns with channels 2k and 2k + 1 of one device.
    XMLMonitorScheme *scheme = CDataCenter::GetInstance()->GetMonitorScheme();
    XMLPlan *plan = scheme->AddPlan("bench");
    auto *task = new XMLTask(0, "all", Windows, 1000000);
    for (int i = 0; i < Windows; ++i) {
        const int device = rig.fx.simDevices.at(i / (ChannelsEach / 2));
        const int channel = (i % (ChannelsEach / 2)) * 2;
        task->GetWindow(i)->AddChannel(device, channel, 1, 1, -1);
        task->GetWindow(i)->AddChannel(device, channel + 1, 1, 1, -1);
    }
    plan->AddTask(task);

    TimedHandler handler;
    CProcessMonitorProject runner(&handler, scheme);
    runner.SetProject(plan, true);
    runner.Start();
    DropCounter dropped;
    // Settling: logins and the first pictures of every window.
    const bool settled = QTest::qWaitFor(
        [&] {
            for (int i = 0; i < Windows; ++i)
                if (rig.Frames(i) < 5)
                    return false;
            return true;
        },
        300000);
    if (!settled)
        printf("not every window showed pictures before counting\n");
    malloc_trim(0);
    const long rss0 = LiveBench::RssKb();
    quint64 shown0 = 0;
    for (int i = 0; i < Windows; ++i)
        shown0 += rig.Frames(i);
    dropped.Poll(rig.fx.SimServicePort());
    const long dropped0 = dropped.Total();
    const qint64 start = CProcessMonitorProject::NowMs();
    {
        std::lock_guard<std::mutex> lock(handler.mutex);
        handler.counting = true;
    }
    for (int s = 0; s < seconds * 4; ++s) {
        QTest::qWait(250);
        dropped.Poll(rig.fx.SimServicePort());
    }
    {
        std::lock_guard<std::mutex> lock(handler.mutex);
        handler.counting = false;
    }
    const double counted = double(CProcessMonitorProject::NowMs() - start) / 1000.0;
    quint64 shown1 = 0;
    for (int i = 0; i < Windows; ++i)
        shown1 += rig.Frames(i);
    dropped.Poll(rig.fx.SimServicePort());
    const long droppedAtSource = dropped.Total() - dropped0;
    const long rss1 = LiveBench::RssKb();
    runner.Stop();
    rig.Teardown();

    const long shown = long(shown1 - shown0);
    const double lateMean = handler.switches ? double(handler.lateSum) / double(handler.switches) : 0;
    printf("%d windows, two channels each, switching every second, counted for %.1f s:\n", Windows, counted);
    printf("  switches %lld (expected about %.0f), late by %.1f ms on average, %lld ms at most\n",
           static_cast<long long>(handler.switches), Windows * counted, lateMean,
           static_cast<long long>(handler.lateMax));
    printf("  memory %.1f MiB at start, %.1f MiB at end\n", rss0 / 1024.0, rss1 / 1024.0);
    // At 25 pictures a second a window would show this many if a switch cost nothing.
    const long full = long(double(Windows) * counted * 25);
    printf("  pictures shown %ld of %ld at 25 per second (%.1f%%); %ld dropped by the simulator for a slow reader\n",
           shown, full, 100.0 * double(shown) / double(full), droppedAtSource);
    printf("tour windows=%d seconds=%d switches=%lld late_mean_ms=%.1f late_max_ms=%lld rss_start_mib=%.1f "
           "rss_end_mib=%.1f shown=%ld full=%ld dropped_at_source=%ld\n",
           Windows, seconds, static_cast<long long>(handler.switches), lateMean,
           static_cast<long long>(handler.lateMax), rss0 / 1024.0, rss1 / 1024.0, shown, full, droppedAtSource);
    return 0;
}
