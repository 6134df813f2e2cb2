// The live road soaked with faults, on the program as main() builds it: the device simulator with 4
// recorders of 16 channels, the demo's fresh installation, the operator's login, the main window and
// its Live View page with 64 windows each showing a channel. For a set time faults are injected at
// random from a seed: disconnects, stalls of a device or a channel, wrong-password changes held for
// a while, and alarm storms of hundreds of alarms a second. Printed against their aims: memory at
// start and end, each window back after each loss (worst and median), pictures due, shown and
// dropped (in faults, in storms, outside both), alarms sent and logged, and the longest time the
// GUI thread did not answer; and the heap with every window closed at the start and the end, without
// the Event page's rows that the soak's alarms added.
//
//   bench_soak [--seconds S (600)] [--seed N (1)] [--size cif|d1] [--no-storms] [--exit-unfreed]
// --exit-unfreed leaves at once after the report, with every window closed and the soak's Event
// page rows kept, so that a heap profiler lists as not freed what was held at the end: the rows
// under the page's insert, the rest beside them. Under a heap profiler the readings with every
// window closed are marked in its record (Soak::MarkInHeapProfile): 1 at the start, 2 at the end
// with the rows, 3 at the end without them, so that what was held at each can be told apart.
// The last line is for scripts:
//   soak seconds=… seed=… rss_start_kib=… rss_end_kib=… worst_back_ms=… dropped_outside=… alarms_sent=…
//   alarms_logged=… worst_gui_ms=…
#include <QApplication>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "SoakInjector.h"
#include "SoakMemory.h"
#include "SoakPlan.h"
#include "SoakStreamCounts.h"
#include "SoakWatch.h"
#include "app/CAppContext.h"
#include "decode/CDecodeChannelMgr.h"
#include "engine/CLogicMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "engine/LoginRetryItem.h"
#include "mainwindow/DeviceByName.h"
#include "mainwindow/ProgramFixture.h"
#include "model/CProcessInfoDb.h"
#include "pages/PageRigTools.h"
#include "pages/events/CEventWidget.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/ddraw/FrameWindowTable.h"
#include "platform/os/OsHeapArenas.h"
#include "platform/os/OsSystemLoad.h"
#include "platform/videownd/CVideoWnd.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CPortTable.h"

namespace {

const int Devices = 4, PerDevice = 16, Windows = Devices * PerDevice;
const char *const Password = "admin";
// The longest a window may take to come back once its device lets it in again: the login worker
// retries a failing device on every fifth idle pass, the page looks for windows to reopen every
// second, and the stream starts at a key frame (the simulator sends one a second).
const int64_t ReconnectAimMs = LoginRetryItem::COUNTER_CYCLE * 1000 + 1000 + 1000;
// With several devices to log in again the worker takes them in turn, one a pass: each device's
// fifth pass comes that many times later.
int64_t TurnAimMs(int devicesOut)
{
    return LoginRetryItem::COUNTER_CYCLE * 1000 * std::max(1, devicesOut) + 1000 + 1000;
}
// A stalled stream resumes at its next key frame.
const int64_t StallAimMs = 1000 + 1000;
const int64_t GuiAimMs = 100;
const double MemoryAim = 0.05;

std::string DeviceName(int index)
{
    return "soak-" + std::to_string(index);
}

// Encodes every channel's loop before the program opens anything: the simulator answers nothing
// while it encodes, longer than a login waits.
bool Prewarm(const DevsimTestProcess &sim)
{
    for (int d = 0; d < Devices; ++d) {
        devsim::DevsimClient c;
        c.setTimeout(600000);
        if (c.connect("127.0.0.1", sim.ports.at(d)) != 0 || c.login("admin", Password) != 0)
            return false;
        for (int channel = 0; channel < PerDevice; ++channel) {
            devsim::DevsimStreamInfo info;
            if (c.openStream(channel, false, nullptr, &info) != 0)
                return false;
            c.closeStream(info.stream);
        }
    }
    return true;
}

void StallAll(int servicePort, bool stall)
{
    for (int d = 0; d < Devices; ++d)
        devsim::DevsimClient::controlOnce("stall device=" + DeviceName(d) + " state=" + (stall ? "1" : "0"), nullptr,
                                          servicePort);
}

// Rows of the alarm log since `since` (seconds since 1970), every device and type.
int LoggedAlarms(int64_t since, int limit)
{
    AlarmLogQuery query;
    query.deviceId = 0;
    query.alarmType = 13;
    query.startTime = since;
    query.endTime = QDateTime::currentSecsSinceEpoch() + 3600;
    query.limit = limit;
    std::vector<AlarmLogRow> rows(static_cast<size_t>(limit));
    return CDataCenter::GetInstance()->GetProcessInfoDb()->QueryAlarmLogs(query, rows.data());
}

int64_t Median(std::vector<int64_t> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The Event page keeps a row for every alarm, as the operator is meant to see them (it has no limit),
// so the figure against the aim is also given without the rows the soak added: at the end they are
// removed and the heap and the resident set read again, with every window closed so that only the
// rows change them.
struct EventRows
{
    int added = 0;
    long heapFreedKib = 0, countedFreedKib = 0;
    long rssKib = 0; // the resident set without them
};

EventRows RemoveSoakRows(CEventWidget *page, int rowsBefore)
{
    EventRows r;
    if (!page)
        return r;
    CPortTable *table = page->Table();
    r.added = std::max(0, table->rowCount() - rowsBefore);
    const long heapBefore = Soak::HeapInUseKib();
    const long countedBefore = Soak::CountedHeapKib();
    table->model()->removeRows(0, r.added);
    // The rows' cell widgets go by deferred deletion, which processEvents() alone leaves waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const Soak::MemoryReading after = Soak::HeldMemory();
    Soak::MarkInHeapProfile(3);
    r.heapFreedKib = heapBefore - after.heapKib;
    r.countedFreedKib = countedBefore - after.countedKib;
    r.rssKib = after.rssKib;
    return r;
}

const char *Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char **argv)
{
    // As the program's main() does, before any thread starts.
    OsHeapArenas::Limit(OsHeapArenas::PROGRAM_LIMIT);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int seconds = 600;
    uint32_t seed = 1;
    bool d1 = false, storms = true, exitUnfreed = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--seconds" && i + 1 < args.size())
            seconds = std::max(20, args[++i].toInt());
        else if (args[i] == "--seed" && i + 1 < args.size())
            seed = args[++i].toUInt();
        else if (args[i] == "--size" && i + 1 < args.size())
            d1 = args[++i] == "d1";
        else if (args[i] == "--no-storms")
            storms = false;
        else if (args[i] == "--exit-unfreed")
            exitUnfreed = true;
    }
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(text));
    });

    DevsimTestProcess sim;
    QStringList catalogue;
    for (int d = 0; d < Devices; ++d) {
        QString device = ProgramFixture::Device(QString::fromStdString(DeviceName(d)), QStringLiteral("Pelmark"),
                                                QStringLiteral("NVR"), PerDevice)
            + QStringLiteral(" alarmIn=\"%1\"").arg(PerDevice);
        if (d1)
            device.replace(QStringLiteral("width=\"352\" height=\"288\""),
                           QStringLiteral("width=\"704\" height=\"576\""));
        catalogue << device;
    }
    if (!sim.start(catalogue) || !Prewarm(sim)) {
        fprintf(stderr, "the simulator did not start or encode its loops\n");
        return 1;
    }
    if (!ReadyDemoInstallation(sim.dir.filePath(QStringLiteral("catalogue.xml"))) || !StartDemoProgram()) {
        fprintf(stderr, "the demo installation or the login failed\n");
        return 1;
    }
    // The main window as main() opens it.
    std::unique_ptr<FatherTabWidget> window(new FatherTabWidget);
    window->setWindowTitle(QStringLiteral("Korvel VMS"));
    window->resize(1024, 768);
    window->RestoreLastPage();
    window->show();
    // Every box the program would show is recorded and answered, so none holds the soak.
    CDialogSeam::Scope dialogs;
    auto *page = qobject_cast<CLiveViewWidget *>(ProgramFixture::PageOf(*window, TAB_LIVEVIEW, "LiveView"));
    if (!page) {
        fprintf(stderr, "no Live View page\n");
        return 1;
    }
    page->setPageNum(Windows);
    std::vector<int> deviceIds;
    deviceIds.reserve(Devices);
    for (int d = 0; d < Devices; ++d)
        deviceIds.push_back(DeviceId(QString::fromStdString(DeviceName(d))));
    if (!QTest::qWaitFor(
            [&] {
                return std::all_of(deviceIds.begin(), deviceIds.end(), [](int id) {
                    return id > 0 && CDataCenter::GetInstance()->GetDeviceLoginState(id) == 2;
                });
            },
            120000)) {
        fprintf(stderr, "the devices were not logged in\n");
        return 1;
    }
    std::vector<intptr_t> handles;
    handles.reserve(Windows);
    for (int w = 0; w < Windows; ++w)
        handles.push_back(page->Grid()->GetWndHandle(w));
    // Frames of a window, from any thread: the frame table and its targets take their own locks.
    auto frames = [&handles](int w) -> int64_t {
        const auto target = FrameWindowTable::Find(handles[size_t(w)]);
        return target ? int64_t(target->FrameCount()) : 0;
    };
    // Every window opened on its channel, until each has shown a second of new pictures.
    auto openAll = [&] {
        std::vector<int64_t> before;
        for (int w = 0; w < Windows; ++w) {
            before.push_back(frames(w));
            CRealPlayHandle::GetInstance()->OpenChannel(deviceIds[size_t(w / PerDevice)], w % PerDevice, 1, w,
                                                        CRealPlayHandle::KIND_LIVE, 1, 0, 0, 0, 0);
        }
        return QTest::qWaitFor(
            [&] {
                for (int w = 0; w < Windows; ++w)
                    if (frames(w) < before[size_t(w)] + 25)
                        return false;
                return true;
            },
            120000);
    };
    // Every window closed, until every play port is given back with its decoder and pictures.
    auto closeAll = [&] {
        for (int w = 0; w < Windows; ++w)
            CRealPlayHandle::GetInstance()->CloseWindow(w, CRealPlayHandle::KIND_LIVE);
        return QTest::qWaitFor(
            [] {
                for (int i = 0; i < CDecodeChannelMgr::LivePorts; ++i)
                    if (!CDecodeChannelMgr::GetInstance()->IsPortFree(i))
                        return false;
                return true;
            },
            60000);
    };
    if (!openAll()) {
        fprintf(stderr, "not every window showed pictures\n");
        return 1;
    }
    // The heap without pictures: the decoders' buffers, several megabytes a window, come and go
    // with the streams' faults, and would hide what the rest of the program keeps.
    if (!closeAll()) {
        fprintf(stderr, "the windows did not close\n");
        return 1;
    }
    const Soak::MemoryReading closedStart = Soak::HeldMemory();
    Soak::MarkInHeapProfile(1);
    if (!openAll()) {
        fprintf(stderr, "not every window showed pictures again\n");
        return 1;
    }
    printf("64 windows show live video (%s H.264 at 25 fps, %d x %d pixels each); soak of %d s, seed %u\n",
           d1 ? "D1" : "CIF", page->Grid()->GetHWND(0)->width(), page->Grid()->GetHWND(0)->height(), seconds, seed);
    fflush(stdout);

    Soak::PlanShape shape;
    shape.devices = Devices;
    shape.channelsPerDevice = PerDevice;
    shape.lastEndMs = int64_t(seconds) * 1000 - 12000;
    shape.storms = storms;
    const std::vector<Soak::Fault> plan = Soak::MakePlan(seed, shape);
    std::vector<std::string> names;
    names.reserve(Devices);
    for (int d = 0; d < Devices; ++d)
        names.push_back(DeviceName(d));
    Soak::StreamCounts counts(sim.servicePort);
    Soak::Injector injector(plan, names, Password, sim.servicePort, PerDevice);
    Soak::Watch watch(injector, Windows, PerDevice, {frames, [](int w) {
                                                         return ProgramFixture::Peek([w] {
                                                             const CPlayWndInfo *record =
                                                                 ProgramFixture::LiveRecord(0, w);
                                                             return record && record->m_bReopen;
                                                         });
                                                     }});
    Soak::Clock::time_point zero = Soak::Clock::now();
    // Shown pictures of every window, then the pictures due: every picture shown was sent before
    // the simulator counted, so a window is never counted ahead of its channel, only behind by the
    // pictures on their way. False when the simulator did not answer.
    auto sample = [&](std::vector<long> *due, std::vector<int64_t> *shown) {
        for (int w = 0; w < Windows; ++w)
            shown->push_back(frames(w));
        if (!counts.Poll())
            return false;
        for (int w = 0; w < Windows; ++w)
            due->push_back(counts.Channel(DeviceName(w / PerDevice), w % PerDevice).Due());
        return true;
    };
    // Held still while counting at the start and the end, so that no picture is on its way.
    auto stillSample = [&](int64_t atMs) {
        StallAll(sim.servicePort, true);
        int64_t last = -1;
        for (int still = 0, waited = 0; still < 3 && waited < 10000; waited += 100) {
            QTest::qWait(100);
            int64_t now = 0;
            for (int w = 0; w < Windows; ++w)
                now += frames(w);
            still = now == last ? still + 1 : 0;
            last = now;
        }
        std::vector<long> due;
        std::vector<int64_t> shown;
        for (int tries = 0; !sample(&due, &shown) && tries < 10; ++tries)
            shown.clear();
        if (due.size() == shown.size())
            watch.Account(atMs, due, shown);
    };
    // Two samples a second for as long as the soak may wait for its last faults and windows.
    watch.Reserve(size_t(seconds + 90) * 2 + 8);
    stillSample(0);
    const Soak::MemoryReading start = Soak::HeldMemory();
    auto *eventPage = qobject_cast<CEventWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_EVENT));
    const int eventRowsBefore = eventPage ? eventPage->Table()->rowCount() : 0;
    const long rssStart = start.rssKib;
    long rssPeak = rssStart;
    const int64_t alarmsSince = QDateTime::currentSecsSinceEpoch() - 1;
    const int alarmsBefore = LoggedAlarms(alarmsSince, 1000);

    zero = Soak::Clock::now();
    // The clock of profilers (perf's timestamps), to find the moments the report names.
    printf("soak starts at monotonic %.3f s\n", std::chrono::duration<double>(zero.time_since_epoch()).count());
    fflush(stdout);
    StallAll(sim.servicePort, false);
    watch.Start(zero);
    injector.Start(zero);
    counts.Start([&] {
        auto due = std::make_shared<std::vector<long>>();
        auto shown = std::make_shared<std::vector<int64_t>>();
        if (!sample(due.get(), shown.get()))
            return;
        const int64_t at = Soak::MsSince(zero);
        QMetaObject::invokeMethod(
            qApp, [&watch, at, due, shown] { watch.Account(at, *due, *shown); }, Qt::QueuedConnection);
    });
    QTimer memory;
    QObject::connect(&memory, &QTimer::timeout, [&] { rssPeak = std::max(rssPeak, Soak::RssKib()); });
    memory.start(5000);
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, [&] {
        printf("  %3lld s: RSS %ld KiB, heap in use %ld KiB, GUI late at most %lld ms\n",
               (long long)(Soak::MsSince(zero) / 1000), Soak::RssKib(), Soak::HeapInUseKib(),
               (long long)watch.WorstLateMs());
        fflush(stdout);
    });
    progress.start(60000);
    auto faultsOver = [&] {
        for (const Soak::Done &d : injector.Log())
            if (d.beganMs < 0 || d.endedMs < 0)
                return false;
        return true;
    };
    if (!QTest::qWaitFor([&] { return Soak::MsSince(zero) >= int64_t(seconds) * 1000 && faultsOver(); },
                         seconds * 1000 + 60000))
        printf("some faults did not end in time\n");
    // Windows still coming back get their time; those that do not are reported.
    if (!QTest::qWaitFor([&] { return watch.AllBack(); }, 30000))
        printf("some windows were not back 30 s after the last fault\n");
    const int64_t soakMs = Soak::MsSince(zero);
    injector.Stop();
    counts.Stop();
    memory.stop();
    progress.stop();
    watch.Stop();
    // Queued samples are counted before the last one.
    QCoreApplication::processEvents();
    stillSample(Soak::MsSince(zero));
    const Soak::MemoryReading end = Soak::HeldMemory();
    const long rssEnd = end.rssKib;
    StallAll(sim.servicePort, false);

    // Alarms: every start the simulator accepted, and the log's rows once they stop coming.
    const std::vector<Soak::Done> log = injector.Log();
    long alarmsSent = 0, alarmCommandsFailed = 0, faultCommandsFailed = 0;
    for (const Soak::Done &d : log) {
        alarmsSent += d.alarmsSent;
        (d.fault.kind == Soak::FaultKind::AlarmStorm ? alarmCommandsFailed : faultCommandsFailed) += d.commandsFailed;
    }
    const int limit = int(alarmsSent) + 10000;
    int logged = LoggedAlarms(alarmsSince, limit) - alarmsBefore;
    for (int still = 0, waited = 0; logged < alarmsSent && still < 10 && waited < 60000; waited += 500) {
        QTest::qWait(500);
        const int now = LoggedAlarms(alarmsSince, limit) - alarmsBefore;
        still = now == logged ? still + 1 : 0;
        logged = now;
    }

    // ---- Report ----
    printf("\nFaults (time from the start; back: from the moment the device let the window in again):\n");
    std::vector<int64_t> backTimes, stallTimes;
    int notBack = 0, lossCount = 0, overtaken = 0, overtakenLate = 0, pastTurnAim = 0;
    int64_t worstBack = 0, worstStall = 0, worstOvertaken = 0;
    // Back times after a disconnect or wrong password by the devices the worker had to log in at once.
    std::map<int, std::vector<int64_t>> byDevicesOut;
    for (size_t i = 0; i < log.size(); ++i) {
        const Soak::Done &d = log[i];
        std::vector<int64_t> mine;
        int missing = 0, windows = 0, cut = 0;
        for (const Soak::Loss &l : watch.Losses()) {
            if (l.fault != i)
                continue;
            ++windows;
            const bool stall = d.fault.kind == Soak::FaultKind::Stall;
            if (l.overtakenMs >= 0) {
                ++cut;
                worstOvertaken = std::max(worstOvertaken, l.overtakenMs);
                const bool late = l.overtakenMs > (stall ? StallAimMs : TurnAimMs(l.devicesOut));
                overtakenLate += late;
                pastTurnAim += late && !stall;
                continue;
            }
            if (l.backMs < 0) {
                ++missing;
                continue;
            }
            mine.push_back(l.fromEndMs);
            (stall ? stallTimes : backTimes).push_back(l.fromEndMs);
            if (!stall) {
                byDevicesOut[std::max(1, l.devicesOut)].push_back(l.fromEndMs);
                pastTurnAim += l.fromEndMs > TurnAimMs(l.devicesOut);
            }
        }
        overtaken += cut;
        lossCount += windows;
        notBack += missing;
        const int64_t worst = mine.empty() ? 0 : *std::max_element(mine.begin(), mine.end());
        if (d.fault.kind == Soak::FaultKind::Stall)
            worstStall = std::max(worstStall, worst);
        else
            worstBack = std::max(worstBack, worst);
        printf("  %6.1f-%6.1f s  %-14s %s", d.beganMs / 1000.0, d.endedMs / 1000.0, Soak::KindName(d.fault.kind),
               DeviceName(d.fault.device).c_str());
        if (d.fault.kind == Soak::FaultKind::AlarmStorm) {
            printf(": %ld %s alarms (%.0f a second)%s\n", d.alarmsSent, d.fault.alarmKind == 2 ? "video loss" : "blind",
                   d.endedMs > d.beganMs ? d.alarmsSent * 1000.0 / double(d.endedMs - d.beganMs) : 0.0,
                   d.commandsFailed ? " , some commands failed" : "");
            continue;
        }
        if (d.fault.channel >= 0)
            printf(" channel %d", d.fault.channel);
        printf(": %d window(s) back of %d, worst %lld ms, median %lld ms", int(mine.size()), windows, (long long)worst,
               (long long)Median(mine));
        if (cut)
            printf(", %d overtaken by the next fault", cut);
        if (d.commandsFailed)
            printf(", %ld simulator command(s) failed", d.commandsFailed);
        printf("\n");
    }

    long due = 0, shown = 0, inFaults = 0, inStorms = 0, outside = 0;
    for (const Soak::Pictures &p : watch.PicturesOf()) {
        due += p.due;
        shown += p.shown;
        inFaults += p.droppedInFaults;
        inStorms += p.droppedInStorms;
        outside += p.droppedOutside;
    }
    Soak::ChannelCounts simTotal;
    for (int w = 0; w < Windows; ++w) {
        const Soak::ChannelCounts c = counts.Channel(DeviceName(w / PerDevice), w % PerDevice);
        simTotal.sent += c.sent;
        simTotal.skipped += c.skipped;
        simTotal.late += c.late;
        simTotal.stalled += c.stalled;
    }
    int modal = 0;
    for (const CDialogSeam::Shown &s : CDialogSeam::shown())
        modal += s.kind == CDialogSeam::Modal;

    const double growth = rssStart > 0 ? double(rssEnd - rssStart) / double(rssStart) : 0;
    const int64_t backMedian = Median(backTimes), stallMedian = Median(stallTimes);
    printf("\nSoak of %.1f s, seed %u, 64 windows (figure | aim | verdict):\n", soakMs / 1000.0, seed);
    printf(
        "  memory (RSS, freed heap trimmed): start %ld KiB, end %ld KiB (%+.1f %%), peak %ld KiB | flat within 5 %% | "
        "%s\n",
        rssStart, rssEnd, growth * 100, rssPeak, Verdict(std::abs(growth) <= MemoryAim));
    printf("    heap in use: start %ld KiB, end %ld KiB (%+ld KiB); allocator arenas: %d at start, %d at end\n",
           start.heapKib, end.heapKib, end.heapKib - start.heapKib, start.arenas, end.arenas);
    printf("    of it SQLite's (the log database's caches, bounded by each connection's cache size): start %ld KiB, "
           "end %ld KiB (%+ld KiB)\n",
           start.sqliteKib, end.sqliteKib, end.sqliteKib - start.sqliteKib);
    printf("  windows lost: %d in %d faults; back: %d; overtaken by their device's next fault: %d; not back: %d | "
           "every window back | %s\n",
           lossCount,
           int(std::count_if(log.begin(), log.end(),
                             [](const Soak::Done &d) { return d.fault.kind != Soak::FaultKind::AlarmStorm; })),
           lossCount - notBack - overtaken, overtaken, notBack, Verdict(notBack == 0));
    printf("  back after a disconnect or wrong password: worst %lld ms, median %lld ms (%d) | within %lld ms | %s\n",
           (long long)worstBack, (long long)backMedian, int(backTimes.size()), (long long)ReconnectAimMs,
           Verdict(worstBack <= ReconnectAimMs));
    // The worker serves one device a pass: the aim grows with the devices it had to log in at once.
    printf("    by devices the login worker had to log in at once:");
    for (const auto &entry : byDevicesOut)
        printf(" %d: worst %lld ms, median %lld ms (%d), aim %lld ms;", entry.first,
               (long long)*std::max_element(entry.second.begin(), entry.second.end()), (long long)Median(entry.second),
               int(entry.second.size()), (long long)TurnAimMs(entry.first));
    printf(" past their aim (overtaken ones included): %d | none | %s\n", pastTurnAim, Verdict(pastTurnAim == 0));
    if (overtaken)
        printf("    overtaken windows had waited at most %lld ms; %d of them longer than their aim\n",
               (long long)worstOvertaken, overtakenLate);
    printf("  back after a stall: worst %lld ms, median %lld ms (%d) | within %lld ms | %s\n", (long long)worstStall,
           (long long)stallMedian, int(stallTimes.size()), (long long)StallAimMs, Verdict(worstStall <= StallAimMs));
    printf(
        "  pictures since the windows opened: simulator sent %ld, skipped (client behind) %ld, late %ld, held by stalls %ld\n",
        simTotal.sent, simTotal.skipped, simTotal.late, simTotal.stalled);
    printf(
        "  pictures in the soak: due (sent or skipped) %ld, shown %ld, dropped %ld: in faults %ld, in alarm storms %ld, outside faults %ld | "
        "none dropped outside the faults | %s\n",
        due, shown, due - shown, inFaults, inStorms, outside, Verdict(outside <= 0 && inStorms <= 0));
    printf("  alarms: sent %ld, logged %d%s | every alarm in the log | %s\n", alarmsSent, logged,
           alarmCommandsFailed ? " (some simulator commands failed)" : "", Verdict(logged >= alarmsSent));
    printf("  GUI thread: longest without answer %lld ms (at %.1f s); 10 ms ticks late over 50 ms: %ld, over 100 "
           "ms: %ld | at most %lld ms | %s\n",
           (long long)watch.WorstLateMs(), watch.WorstLateAtMs() / 1000.0, watch.TicksLateOver(50),
           watch.TicksLateOver(100), (long long)GuiAimMs, Verdict(watch.WorstLateMs() <= GuiAimMs));
    printf("  boxes the program raised: %d; simulator counts not answered: %ld; fault commands not taken: %ld\n", modal,
           counts.FailedPolls(), faultCommandsFailed);
    // Where the windows that did not come back stand, to find why.
    if (notBack > 0) {
        int portsInUse = 0;
        for (int i = 0; i < CDecodeChannelMgr::LivePorts; ++i)
            portsInUse += !CDecodeChannelMgr::GetInstance()->IsPortFree(i);
        printf("  windows not back: live play ports in use %d of %d; device login states", portsInUse,
               int(CDecodeChannelMgr::LivePorts));
        for (int id : deviceIds)
            printf(" %d", CDataCenter::GetInstance()->GetDeviceLoginState(id));
        printf("\n");
        // Each device's record and its place on the login worker's retry list.
        auto *router = dynamic_cast<CLogicMdl *>(CAppContext::GetInstance()->GetLogicMdl());
        const std::list<LoginRetryItem> retry =
            router && router->LoginDeviceMdl() ? router->LoginDeviceMdl()->RetryItems() : std::list<LoginRetryItem>();
        for (int d = 0; d < Devices; ++d) {
            const int id = deviceIds[size_t(d)];
            int handle = 0, code = 0;
            if (DEVICE_INFO *device = CDataCenter::GetInstance()->FindDevice(id)) {
                handle = device->loginHandle;
                code = device->loginState;
                device->Release();
            }
            auto item = std::find(retry.begin(), retry.end(), LoginRetryItem(id));
            printf("    %s: login handle %d, state code %d, ", DeviceName(d).c_str(), handle, code);
            if (item == retry.end())
                printf("not on the retry list\n");
            else
                printf("on the retry list (tries %d, counter %d)\n", item->tries, item->counter);
        }
        for (int w = 0; w < Windows; ++w) {
            const CPlayWndInfo *record = ProgramFixture::LiveRecord(0, w);
            if (record && (record->m_bReopen || record->m_nPlayState != 1))
                printf("    window %d: play state %d, waiting to reopen %d, frames %lld\n", w, record->m_nPlayState,
                       int(record->m_bReopen), (long long)frames(w));
        }
    }
    for (const CDialogSeam::Shown &s : CDialogSeam::shown())
        if (s.kind == CDialogSeam::Modal)
            printf("    %s: %s\n", qPrintable(s.className), qPrintable(s.text));

    // The memory with every window closed, at the start and now, and now without the Event page's
    // rows that the soak added: what the program keeps beside its pictures and those rows.
    const bool closed = closeAll();
    const Soak::MemoryReading closedEnd = Soak::HeldMemory();
    Soak::MarkInHeapProfile(2);
    if (exitUnfreed) {
        printf("\nheap with every window closed, the rows kept: in use %ld KiB, counted %ld KiB (at the start %ld "
               "and %ld KiB)\n",
               closedEnd.heapKib, closedEnd.countedKib, closedStart.heapKib, closedStart.countedKib);
        fflush(stdout);
        sim.stop();
        std::_Exit(0);
    }
    const EventRows eventRows = RemoveSoakRows(eventPage, eventRowsBefore);
    // The allocator's statistics also hold what it keeps for itself; the block count is what the
    // process holds, and the aim is read against it where it is counted.
    const bool counted = closedStart.countedKib >= 0;
    const long allocatorBeside = closedEnd.heapKib - eventRows.heapFreedKib - closedStart.heapKib;
    const long countedBeside = closedEnd.countedKib - eventRows.countedFreedKib - closedStart.countedKib;
    const auto share = [rssStart](long kib) { return rssStart > 0 ? double(kib) / double(rssStart) : 0; };
    const double besideRows = share(counted ? countedBeside : allocatorBeside);
    const auto perRow = [&eventRows](long kib) { return eventRows.added > 0 ? kib * 1024 / eventRows.added : 0; };
    printf("\nMemory with every window closed%s:\n", closed ? "" : " (some play ports were not given back)");
    printf("  start: RSS %ld KiB, heap in use %ld KiB (counted block by block %ld KiB); end: RSS %ld KiB, heap in use "
           "%ld KiB (%+ld KiB; counted %ld KiB, %+ld KiB)\n",
           closedStart.rssKib, closedStart.heapKib, closedStart.countedKib, closedEnd.rssKib, closedEnd.heapKib,
           closedEnd.heapKib - closedStart.heapKib, closedEnd.countedKib,
           closedEnd.countedKib - closedStart.countedKib);
    printf("  the Event page's rows added: %d (one per alarm, every one kept), holding %ld KiB of heap (%ld bytes a "
           "row; counted %ld KiB, %ld bytes a row); RSS without them %ld KiB\n",
           eventRows.added, eventRows.heapFreedKib, perRow(eventRows.heapFreedKib), eventRows.countedFreedKib,
           perRow(eventRows.countedFreedKib), eventRows.rssKib);
    printf("  heap grown beside those rows: by the allocator's statistics %+ld KiB (%+.1f %% of the memory at the "
           "start); counted %+ld KiB (%+.1f %%) | flat within 5 %% | %s\n",
           allocatorBeside, share(allocatorBeside) * 100, countedBeside, share(countedBeside) * 100,
           Verdict(std::abs(besideRows) <= MemoryAim));
    fflush(stdout);

    ProgramFixture::Finish(window);
    printf("\nsoak seconds=%d seed=%u rss_start_kib=%ld rss_end_kib=%ld worst_back_ms=%lld worst_stall_back_ms=%lld "
           "not_back=%d dropped_outside=%ld dropped_in_storms=%ld alarms_sent=%ld alarms_logged=%d worst_gui_ms=%lld\n",
           seconds, seed, rssStart, rssEnd, (long long)worstBack, (long long)worstStall, notBack, outside, inStorms,
           alarmsSent, logged, (long long)watch.WorstLateMs());
    fflush(stdout);
    return 0;
}
