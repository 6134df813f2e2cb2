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
#include <QApplication>
#include <QSet>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <tinyxml.h>
#include <unistd.h>

#include "bench/BenchEventLoop.h"
#include "bench/BenchTemporaryTree.h"
#include "mainwindow/ProgramFixture.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/videownd/CVideoWnd.h"

int KorvelProgramMain(int argc, char *argv[]);

namespace {
const double AimWindowMs = 1000;
const double AimPlayingMs = 3000;
const int Recorders = 16, RecorderChannels = 4, Windows = Recorders * RecorderChannels;
// Set in the child: which run it is ("start" or "restore") and when to give up.
const char *const ProbeVariable = "KORVEL_STARTUP_PROBE";
const char *const TimeoutVariable = "KORVEL_STARTUP_TIMEOUT_MS";
const char *const MarkPrefix = "startup-mark ";

qint64 NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// ---- the child: the program itself, watched ----

void Mark(const char *name)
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
void StartProbe()
{
    const QByteArray run = qgetenv(ProbeVariable);
    if (run.isEmpty())
        return;
    Mark("application");
    auto *probe = new StartupProbe(run == "restore");
    qApp->installEventFilter(probe);
    probe->Limit(qEnvironmentVariableIntValue(TimeoutVariable));
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)

namespace {

// ---- the parent: the installation, the simulator and the runs ----

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The demo's "data.xml" (the simulator's recorders) grown to `devices` devices in `groups` groups
// under the root group: the recorders spread over the first groups, then devices like them on
// 127.0.0.1 port 1, where nothing answers. Empty when the demo's file is not as expected.
QByteArray GrowDeviceList(const QByteArray &demo, int devices, int groups)
{
    TiXmlDocument doc;
    doc.Parse(demo.constData(), nullptr, TIXML_ENCODING_UTF8);
    TiXmlElement *global = doc.FirstChildElement("GlobalID");
    TiXmlElement *orgInfo = doc.FirstChildElement("OrgInfo");
    TiXmlElement *root = orgInfo ? orgInfo->FirstChildElement("Org") : nullptr;
    TiXmlElement *list = doc.FirstChildElement("DeviceInfo");
    TiXmlElement *first = list ? list->FirstChildElement("Device") : nullptr;
    int nextId = 0;
    if (!global || !root || !first || global->QueryIntAttribute("ID", &nextId) != TIXML_SUCCESS)
        return QByteArray();
    QList<int> groupIds;
    for (int g = 0; g < groups; ++g) {
        TiXmlElement group("Org");
        group.SetAttribute("ID", nextId);
        group.SetAttribute("OrgName", QStringLiteral("Site %1").arg(g + 1).toUtf8().constData());
        group.SetAttribute("OrgID", 0);
        group.SetAttribute("OrgType", 0);
        root->InsertEndChild(group);
        groupIds << nextId++;
    }
    const TiXmlElement model = *first;
    int listed = 0;
    for (TiXmlElement *d = first; d; d = d->NextSiblingElement("Device"))
        d->SetAttribute("OrgID", groupIds.at(listed++ % groups));
    for (; listed < devices; ++listed) {
        TiXmlElement device = model;
        device.SetAttribute("ID", nextId++);
        device.SetAttribute("OrgID", groupIds.at(listed % groups));
        device.SetAttribute("DevName",
                            QStringLiteral("site%1-dev%2").arg(listed % groups + 1).arg(listed).toUtf8().constData());
        device.SetAttribute("Port", 1);
        list->InsertEndChild(device);
    }
    global->SetAttribute("ID", nextId);
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return QByteArray(printer.CStr());
}

// "preview.xml" of the 64-window layout with every channel of the recorders, in order.
QByteArray PreviewFile(const QList<int> &recorders)
{
    QByteArray windows;
    int window = 0;
    for (int device : recorders)
        for (int channel = 0; channel < RecorderChannels; ++channel)
            windows += "<Wnd WndNo=\"" + QByteArray::number(window++) + "\" RealPlayType=\"2\" DevID=\""
                + QByteArray::number(device) + "\" ChannelNo=\"" + QByteArray::number(channel)
                + "\" PlayStatus=\"1\" ShowType=\"0\" NerverFocus=\"1\" />";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<preview><monitor ScreenNumber=\""
        + QByteArray::number(10 * Windows) + "\" bProj=\"0\" ProjName=\"\">" + windows + "</monitor></preview>\n";
}

struct Installation
{
    QByteArray config, restoreConfig, devices, lastPage, preview;
};

// The demo's installation on the simulator, then the large device list, the automatic login of the
// built-in administrator and the last pages.
bool Prepare(DevsimTestProcess &sim, int devices, int groups, Installation *out)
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
    out->config = ReadFile(dataDir + QStringLiteral("/Config.ini"));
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

// One start of the program on the installation; the time of each mark from the process start, in ms.
std::map<std::string, double> RunOnce(const Installation &installation, bool restore, int timeoutMs, int *count)
{
    const QString dataDir = WindowDataDir();
    // Every run starts from the same files: the program may have saved the list or the pages.
    WriteFile(dataDir + QStringLiteral("/Config.ini"), restore ? installation.restoreConfig : installation.config);
    WriteFile(dataDir + QStringLiteral("/data.xml"), installation.devices);
    WriteFile(dataDir + QStringLiteral("/LastPage.xml"), installation.lastPage);
    if (restore)
        WriteFile(dataDir + QStringLiteral("/preview.xml"), installation.preview);
    else
        QFile::remove(dataDir + QStringLiteral("/preview.xml"));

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

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Figure(double ms)
{
    return ms < 0 ? std::string("not reached") : QString::number(ms, 'f', 0).toStdString() + " ms";
}
} // namespace

int main(int argc, char **argv)
{
    const int copied = BenchTemporaryTree::RunFromCopy(KORVEL_WINDOW_TREE, argv);
    if (copied >= 0)
        return copied;
    if (qEnvironmentVariableIsSet(ProbeVariable))
        return KorvelProgramMain(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 3, devices = 10000, groups = 500, timeout = 60;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        const int value = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--runs"))
            runs = std::max(1, value);
        else if (args.at(i) == QLatin1String("--devices"))
            devices = std::max(Recorders, value);
        else if (args.at(i) == QLatin1String("--groups"))
            groups = std::max(1, value);
        else if (args.at(i) == QLatin1String("--timeout"))
            timeout = std::max(1, value);
    }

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
        auto marks = RunOnce(installation, false, timeout * 1000, &count);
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
        auto marks = RunOnce(installation, true, timeout * 1000, &count);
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
