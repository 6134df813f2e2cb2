// How long the program takes to start when its stores are large: "viewinfo.xml", "MonitorScheme.xml"
// and "data.xml" of about 10 MB each (views of 16 windows in groups, tour plans of 64-window tasks,
// devices in groups; every store loads whole). The program starts on the live page, whose views tree
// reads "viewinfo.xml". Time from the process start to the main window shown (its first paint).
// Each run is a fresh process that runs the program's own main() with automatic login.
//
//   bench_store_startup [--runs N] [--mb N] [--timeout S]
// The last line is for scripts:
//   store_startup mb=10 viewinfo_bytes=… scheme_bytes=… data_bytes=… window_ms=…
#include "bench/BenchArgs.h"
#include "bench/startup/StartupRun.h"

using namespace StartupRun;

namespace {
const double AimWindowMs = 2000;
const int ViewGroups = 100, ViewWindows = 16;
const int PlanTasks = 20, TaskWindows = 64;

// "viewinfo.xml" of `groups` groups with views of 16 windows spread over them, at least `bytes` long.
QByteArray ViewFile(qint64 bytes, const QList<int> &devices)
{
    QByteArray groups, views;
    int id = 0;
    for (int g = 0; g < ViewGroups; ++g)
        groups += "<Groud id=\"" + QByteArray::number(id++) + "\" Name=\"Floor " + QByteArray::number(g + 1) + "\" />";
    for (int v = 0; groups.size() + views.size() < bytes; ++v) {
        views += "<monitor id=\"" + QByteArray::number(id++) + "\" Groudid=\"" + QByteArray::number(v % ViewGroups)
            + "\" ScreenNumber=\"16\" Name=\"View " + QByteArray::number(v + 1) + "\">";
        for (int w = 0; w < ViewWindows; ++w)
            views += "<Wnd WndNo=\"" + QByteArray::number(w) + "\" RealPlayType=\"2\" DevID=\""
                + QByteArray::number(devices.at((v + w) % devices.size())) + "\" ChannelNo=\""
                + QByteArray::number(w % 4) + "\" PlayStatus=\"1\" ShowType=\"0\" NerverFocus=\"1\" />";
        views += "</monitor>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<ViewInfo><MaxID value=\"" + QByteArray::number(id)
        + "\" /><ViewGroud>" + groups + "</ViewGroud><View>" + views + "</View></ViewInfo>\n";
}

// "MonitorScheme.xml" of plans of 20 tasks of 64 windows with two channels each, and a project
// naming every plan, at least `bytes` long. Plan ids are 8 bits: the plans stop at 127.
QByteArray SchemeFile(qint64 bytes, const QList<int> &devices)
{
    QByteArray plans, items;
    int plan = 1, taskId = 1;
    for (; plan < 128 && plans.size() < bytes; ++plan) {
        plans += "<Plan idPlan=\"" + QByteArray::number(plan) + "\" name=\"Tour " + QByteArray::number(plan) + "\">";
        for (int t = 0; t < PlanTasks; ++t, ++taskId) {
            plans += "<Task id=\"" + QByteArray::number(taskId) + "\" name=\"Step " + QByteArray::number(t + 1)
                + "\" windows=\"" + QByteArray::number(TaskWindows) + "\" time=\"30\">";
            for (int w = 1; w <= TaskWindows; ++w) {
                plans += "<Window wndNO=\"" + QByteArray::number(w) + "\">";
                for (int c = 0; c < 2; ++c)
                    plans += "<Channel id=\"" + QByteArray::number(devices.at((t + w + c) % devices.size()))
                        + "\" no=\"" + QByteArray::number((w + c) % 4)
                        + "\" subStream=\"1\" timeSpan=\"10\" presetPos=\"-1\" />";
                plans += "</Window>";
            }
            plans += "</Task>";
        }
        plans += "</Plan>";
        items += "<ITask id=\"" + QByteArray::number(plan) + "\" beginTime=\"0\" endTime=\"86399\" />";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MonitorScheme><Plans idCreator=\"" + QByteArray::number(plan)
        + "\">" + plans + "</Plans><Projects><Project name=\"Every day\">" + items
        + "</Project></Projects></MonitorScheme>\n";
}

// The demo's device list grown to at least `bytes`, its devices in 500 groups.
QByteArray DeviceFile(qint64 bytes, const QByteArray &demo)
{
    const int groups = 500;
    // The size of a device: what a thousand more add.
    const QByteArray small = GrowDeviceList(demo, 1000, groups);
    const QByteArray large = GrowDeviceList(demo, 2000, groups);
    if (small.isEmpty() || large.size() <= small.size())
        return QByteArray();
    const qint64 perDevice = (large.size() - small.size()) / 1000;
    const qint64 rest = std::max<qint64>(0, bytes - small.size());
    return GrowDeviceList(demo, 1000 + int(rest / std::max<qint64>(1, perDevice)) + 1, groups);
}

QList<int> DeviceIds(const QByteArray &list)
{
    QList<int> ids;
    TiXmlDocument doc;
    doc.Parse(list.constData(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement *devices = doc.FirstChildElement("DeviceInfo");
    for (const TiXmlElement *d = devices ? devices->FirstChildElement("Device") : nullptr; d;
         d = d->NextSiblingElement("Device")) {
        int id = 0;
        if (d->QueryIntAttribute("ID", &id) == TIXML_SUCCESS)
            ids << id;
    }
    return ids;
}
} // namespace

int main(int argc, char **argv)
{
    const int started = StartBenchmark(argc, argv);
    if (started >= 0)
        return started;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = BenchArgs::Int(args, "--runs", 3, 1);
    const int mb = BenchArgs::Int(args, "--mb", 10, 1);
    const int timeout = BenchArgs::Int(args, "--timeout", 300, 1);

    DevsimTestProcess sim;
    QByteArray config;
    if (!ReadyAutoLogin(sim, &config)) {
        std::fprintf(stderr, "the installation on the simulator could not be made\n");
        return 1;
    }
    // The live page is the start page: its views tree reads the views.
    config.replace("Init=0", "Init=1");
    const qint64 bytes = qint64(mb) * 1000 * 1000;
    const QByteArray devices = DeviceFile(bytes, ReadFile(WindowDataDir() + QStringLiteral("/data.xml")));
    const QList<int> ids = DeviceIds(devices);
    if (ids.isEmpty()) {
        std::fprintf(stderr, "the device list could not be grown\n");
        return 1;
    }
    const DataFiles files = {{QStringLiteral("Config.ini"), config},
                             {QStringLiteral("data.xml"), devices},
                             {QStringLiteral("viewinfo.xml"), ViewFile(bytes, ids)},
                             {QStringLiteral("MonitorScheme.xml"), SchemeFile(bytes, ids)},
                             {QStringLiteral("LastPage.xml"), QByteArray()},
                             {QStringLiteral("preview.xml"), QByteArray()}};
    const qint64 viewBytes = files.at(QStringLiteral("viewinfo.xml")).size();
    const qint64 schemeBytes = files.at(QStringLiteral("MonitorScheme.xml")).size();
    std::printf("start-up with large stores: viewinfo.xml %.1f MB (%d groups), MonitorScheme.xml %.1f MB, "
                "data.xml %.1f MB (%d devices); the live page first; %d runs, times from the process start\n",
                viewBytes / 1e6, ViewGroups, schemeBytes / 1e6, devices.size() / 1e6, ids.size(), runs);

    std::vector<double> window;
    for (int run = 0; run < runs; ++run) {
        int count = 0;
        auto marks = RunOnce(files, false, timeout * 1000, &count);
        const double shown = marks.count("window") ? marks["window"] : -1;
        std::printf("  run %d: application %.0f ms, main window %s\n", run + 1,
                    marks.count("application") ? marks["application"] : -1.0, Figure(shown).c_str());
        std::fflush(stdout);
        if (shown >= 0)
            window.push_back(shown);
    }
    const double windowMs = Median(window);
    std::printf("main window with stores of %d MB: %s, median of %zu (aim: under %.0f ms)\n", mb,
                Figure(windowMs).c_str(), window.size(), AimWindowMs);
    std::printf("store_startup mb=%d viewinfo_bytes=%lld scheme_bytes=%lld data_bytes=%d window_ms=%.0f\n", mb,
                static_cast<long long>(viewBytes), static_cast<long long>(schemeBytes), devices.size(), windowMs);
    std::fflush(stdout);
    return window.size() == size_t(runs) ? 0 : 1;
}
