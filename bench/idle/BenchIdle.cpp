// What the idle program costs: its main window and engine, 100 devices of the simulator logged in,
// no video. Prints CPU as a share of one core and, for each thread, its CPU and its wake-ups per
// second (its voluntary and involuntary context switches), with the aims beside them. The program's
// figures are this process alone; the simulator's CPU is printed apart, for comparison.
//
//   bench_idle [--seconds S] [--devices N]
// The last line is for scripts:
//   idle devices=100 cpu_percent=… wakeups_per_second=…
#include <QApplication>
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "bench/BenchEventLoop.h"
#include "bench/BenchTemporaryTree.h"
#include "engine/CDeviceRef.h"
#include "mainwindow/ProgramFixture.h"
#include "model/CDataCenter.h"
#include "platform/os/OsHeapArenas.h"

namespace {
const double AimCpuPercent = 0.2;
const double AimWakeups = 20.0;

struct Task
{
    std::string name;
    long switches = 0;
    double cpuMs = 0;
};

// Time a task (or a whole process) has run, in nanoseconds from the scheduler: finer than the
// clock ticks of its stat file. -1 when it cannot be read.
double RunMs(const std::string &dir)
{
    std::ifstream schedstat(dir + "/schedstat");
    double ns = -1;
    if (!(schedstat >> ns))
        return -1;
    return ns / 1e6;
}

// CPU of a whole process, its ended threads included, in clock ticks turned into ms; -1 when unread.
double ProcessTicksMs(const std::string &dir)
{
    std::ifstream stat(dir + "/stat");
    std::string text;
    std::getline(stat, text);
    // The fields after the command name, which may hold spaces, start with the state (field 3).
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n)
        if (n >= 14)
            ticks += std::atof(field.c_str());
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Each live thread's context switches: a thread that sleeps and wakes makes at least one a wake-up.
std::map<int, Task> Tasks()
{
    std::map<int, Task> tasks;
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &id : ids) {
        const std::string dir = "/proc/self/task/" + id.toStdString();
        Task task;
        std::ifstream comm(dir + "/comm");
        std::getline(comm, task.name);
        task.cpuMs = RunMs(dir);
        std::ifstream status(dir + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                task.switches += std::atol(line.substr(line.find(':') + 1).c_str());
        tasks[id.toInt()] = task;
    }
    return tasks;
}

int LoggedIn(const QList<int> &ids)
{
    int count = 0;
    for (int id : ids) {
        CDeviceRef device(id);
        if (!device)
            continue;
        int handle = 0;
        {
            DEVICE_INFO::FieldLock fields(*device.get());
            handle = device->loginHandle;
        }
        if (handle != 0 && CDataCenter::GetInstance()->GetDeviceLoginState(id) == 2)
            ++count;
    }
    return count;
}
} // namespace

int main(int argc, char **argv)
{
    const int copied = BenchTemporaryTree::RunFromCopy(KORVEL_WINDOW_TREE, argv);
    if (copied >= 0)
        return copied;
    // As the program's main() does, before any thread starts.
    OsHeapArenas::Limit(OsHeapArenas::PROGRAM_LIMIT);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int seconds = 10, devices = 100;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--seconds"))
            seconds = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--devices"))
            devices = std::max(1, args.at(i + 1).toInt());
    }

    DevsimTestProcess sim;
    QStringList catalogue;
    for (int i = 0; i < devices; ++i)
        catalogue << ProgramFixture::Device(QStringLiteral("cam%1").arg(i, 3, 10, QLatin1Char('0')),
                                            QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1);
    std::unique_ptr<FatherTabWidget> window = ProgramFixture::Start(sim, catalogue);
    if (!window) {
        std::fprintf(stderr, "the program did not start on the simulator\n");
        return 1;
    }
    QList<int> ids;
    CDataCenter *dc = CDataCenter::GetInstance();
    for (DEVICE_INFO *d = dc->GetFirstDevice(); d; d = dc->GetNextDevice()) {
        ids << d->ID;
        d->Release();
    }
    // Logged in as the tree's login command does it, each device once.
    for (int id : ids)
        CRealPlayHandle::GetInstance()->LoginDevice(id);
    if (!QTest::qWaitFor([&] { return LoggedIn(ids) == devices; }, 300000)) {
        std::fprintf(stderr, "%d of %d devices logged in\n", LoggedIn(ids), devices);
        ProgramFixture::Finish(window);
        return 1;
    }
    RunEventLoop(3000); // let the start's work settle

    const std::string simDir = "/proc/" + std::to_string(sim.process.processId());
    const std::map<int, Task> before = Tasks();
    const double simMs0 = ProcessTicksMs(simDir);
    const double cpu0 = ProcessCpuMs();
    timespec t0{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    RunEventLoop(seconds * 1000);
    timespec t1{};
    clock_gettime(CLOCK_MONOTONIC, &t1);
    const double cpu = ProcessCpuMs() - cpu0;
    const double simMs1 = ProcessTicksMs(simDir);
    const std::map<int, Task> after = Tasks();
    const double wall = (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;

    std::printf("idle program: main window, %d devices logged in on the simulator, no video, %d s\n", devices, seconds);
    std::printf("  %-8s %-16s %10s %10s\n", "thread", "name", "wake-ups/s", "CPU %core");
    double total = 0;
    for (const auto &item : after) {
        auto was = before.find(item.first);
        const bool old = was != before.end();
        const long switches = item.second.switches - (old ? was->second.switches : 0);
        const double ms = item.second.cpuMs - (old ? was->second.cpuMs : 0);
        const double rate = switches / wall;
        total += rate;
        if (switches > 0)
            std::printf("  %-8d %-16s %10.1f %10.4f\n", item.first, item.second.name.c_str(), rate,
                        100.0 * ms / (wall * 1000.0));
    }
    std::printf("  threads: %zu alive (those that never woke are not listed)\n", after.size());
    const double cpuPercent = 100.0 * cpu / (wall * 1000.0);
    std::printf("CPU: %.3f %% of one core (aim: under %.1f %%)\n", cpuPercent, AimCpuPercent);
    if (simMs0 >= 0 && simMs1 >= 0)
        std::printf("  the simulator, not counted above: %.3f %% of one core\n",
                    100.0 * (simMs1 - simMs0) / (wall * 1000.0));
    std::printf("wake-ups: %.1f per second in all (aim: under %.0f)\n", total, AimWakeups);
    std::printf("idle devices=%d cpu_percent=%.3f wakeups_per_second=%.1f\n", devices, cpuPercent, total);
    ProgramFixture::Finish(window);
    return 0;
}
