// How long the program takes to start with a large installation: 10,000 devices in 500 groups in
// "data.xml", 64 of whose channels (16 four-channel recorders of the device simulator) were open on
// live page 0 at the last close; the other devices do not answer (a closed port on loopback).
//   - start page: from the process start to the main window shown (its first paint), the last
//     pages not restored;
//   - restore: the last pages restored ("LastPage.xml" with live page 0, "preview.xml" with the
//     64 windows), to the main window shown, the first picture and all 64 windows showing pictures.
// Each run is a fresh process that runs the program's own main() with automatic login; this
// benchmark only watches it (window events) and prints when each point is reached.
//
//   bench_startup [--runs N] [--devices N] [--groups N] [--timeout S]
// The last line is for scripts:
//   startup devices=10000 groups=500 window_ms=… restore_window_ms=… first_picture_ms=… playing_ms=…
#include "bench/BenchArgs.h"
#include "bench/BenchEventLoop.h"
#include "bench/startup/StartupRun.h"

using namespace StartupRun;

namespace {
const double AimWindowMs = 1000;
const double AimPlayingMs = 3000;

// "preview.xml" of the 64-window layout with every channel of the recorders, in order.
QByteArray PreviewFile(const QList<int> &recorders)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<preview><monitor ScreenNumber=\""
        + QByteArray::number(10 * Windows) + "\" bProj=\"0\" ProjName=\"\">"
        + WindowElements(recorders, RecorderChannels) + "</monitor></preview>\n";
}

struct Installation
{
    QByteArray config, restoreConfig, devices, lastPage, preview;

    DataFiles Files(bool restore) const
    {
        return {{QStringLiteral("Config.ini"), restore ? restoreConfig : config},
                {QStringLiteral("data.xml"), devices},
                {QStringLiteral("LastPage.xml"), lastPage},
                {QStringLiteral("preview.xml"), restore ? preview : QByteArray()}};
    }
};

// The demo's installation on the simulator, then the large device list, the automatic login of the
// built-in administrator and the last pages.
bool Prepare(DevsimTestProcess &sim, int devices, int groups, Installation *out)
{
    if (!ReadyAutoLogin(sim, &out->config))
        return false;
    const QString dataDir = WindowDataDir();
    out->restoreConfig = out->config;
    out->restoreConfig.replace("Init=0", "Init=2");
    out->restoreConfig.replace("RecoverPreview=false", "RecoverPreview=true");
    const QByteArray demo = ReadFile(dataDir + QStringLiteral("/data.xml"));
    out->devices = GrowDeviceList(demo, devices, groups);
    QList<int> recorders;
    TiXmlDocument doc;
    doc.Parse(demo.constData(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement *list = doc.FirstChildElement("DeviceInfo");
    for (const TiXmlElement *d = list ? list->FirstChildElement("Device") : nullptr; d;
         d = d->NextSiblingElement("Device")) {
        int id = 0;
        if (d->QueryIntAttribute("ID", &id) == TIXML_SUCCESS)
            recorders << id;
    }
    out->preview = PreviewFile(recorders);
    out->lastPage = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<LastPage><Page No=\"-1\" Current=\"0\" X=\"0\" "
                    "Y=\"0\"><Tab tabType=\"2\" /></Page></LastPage>\n";
    return recorders.size() == Recorders && !out->devices.isEmpty();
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
    const int devices = BenchArgs::Int(args, "--devices", 10000, Recorders);
    const int groups = BenchArgs::Int(args, "--groups", 500, 1);
    const int timeout = BenchArgs::Int(args, "--timeout", 60, 1);

    DevsimTestProcess sim;
    Installation installation;
    if (!Prepare(sim, devices, groups, &installation)) {
        std::fprintf(stderr, "the installation on the simulator could not be made\n");
        return 1;
    }
    std::printf("start-up: %d devices in %d groups (%d recorders of the simulator, the rest not answering), "
                "%d runs each, times from the process start\n",
                devices, groups, Recorders, runs);

    std::vector<double> window, restoreWindow, picture, playing;
    for (int run = 0; run < runs; ++run) {
        int count = 0;
        auto marks = RunOnce(installation.Files(false), false, timeout * 1000, &count);
        const double shown = marks.count("window") ? marks["window"] : -1;
        std::printf("  start page, run %d: application %.0f ms, main window %s\n", run + 1,
                    marks.count("application") ? marks["application"] : -1.0, Figure(shown).c_str());
        if (shown >= 0)
            window.push_back(shown);
    }
    for (int run = 0; run < runs; ++run) {
        // The simulator lets the sessions of the run before go.
        RunEventLoop(1000);
        int count = 0;
        auto marks = RunOnce(installation.Files(true), true, timeout * 1000, &count);
        auto at = [&](const char *name) { return marks.count(name) ? marks[name] : -1.0; };
        std::printf("  restore, run %d: application %.0f ms, main window %s, first picture %s, %d of %d playing %s\n",
                    run + 1, at("application"), Figure(at("window")).c_str(), Figure(at("picture")).c_str(), count,
                    Windows, Figure(at("playing")).c_str());
        if (at("window") >= 0)
            restoreWindow.push_back(at("window"));
        if (at("picture") >= 0)
            picture.push_back(at("picture"));
        if (at("playing") >= 0)
            playing.push_back(at("playing"));
    }

    const double windowMs = Median(window), restoreWindowMs = Median(restoreWindow);
    const double pictureMs = Median(picture), playingMs = Median(playing);
    std::printf("main window, start page: %s, median of %zu (aim: under %.0f ms)\n", Figure(windowMs).c_str(),
                window.size(), AimWindowMs);
    std::printf("main window, last pages restored: %s, median of %zu (aim: under %.0f ms)\n",
                Figure(restoreWindowMs).c_str(), restoreWindow.size(), AimWindowMs);
    std::printf("first picture: %s, median of %zu\n", Figure(pictureMs).c_str(), picture.size());
    std::printf("all %d windows playing: %s, median of %zu (aim: under %.0f ms)\n", Windows, Figure(playingMs).c_str(),
                playing.size(), AimPlayingMs);
    std::printf("startup devices=%d groups=%d window_ms=%.0f restore_window_ms=%.0f first_picture_ms=%.0f "
                "playing_ms=%.0f\n",
                devices, groups, windowMs, restoreWindowMs, pictureMs, playingMs);
    return playing.size() == size_t(runs) && window.size() == size_t(runs) ? 0 : 1;
}
