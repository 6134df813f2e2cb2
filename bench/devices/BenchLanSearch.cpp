// The LAN search dialog on the device simulator answering for N devices (default 1000) spread over
// the six adapter families, through the router, the configuration module's search workers and every
// adapter of the runnable tree: the time from Search until the dialog's list is complete, the rows
// listed, and the longest stall of the GUI thread meanwhile (a 1 ms timer's largest gap).
//
//   bench_lan_search [--devices N] [--runs R] [--base first device port, default 21000]
// The last line, per run, is for scripts:
//   lansearch devices=1000 listed=… ms=… max_gui_stall_ms=…
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "engine/CLogicMdl.h"
#include "model/CDataCenter.h"
#include "model/XMLDeviceInfo.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "pages/devices/CDeviceSearchDialog.h"
#include "pages/devices/CDevicesPageHost.h"
#include "sdkhost/CSdkManager.h"
#include "widgets/CPortTable.h"

namespace {
const char *const kFamilies[] = {"Pelmark", "Dorvane", "Ferrund", "Tamsel", "Calvest", "Brisolt"};

// The main window as far as the dialog needs it: its message entry into the router and the search
// notices coming back as its signal, queued to the GUI thread as the pump's are.
class BenchWindow : public QObject, public CDevicesPageHost
{
    Q_OBJECT
public:
    CLogicMdl *router = nullptr;
    QObject *MainWindow() override { return this; }
    bool MayChangeDevices() override { return true; }
    bool AskToChange(const QString &) override { return true; }
    int AddDevice(DEVICE_INFO) override { return -1; }
    int UpdateDevice(DEVICE_INFO) override { return -1; }
    int PostLogicMsg(Inner_Msg_t *msg) override
    {
        router->PostGuiMessage(msg);
        return 0;
    }
    int DeleteDevices(const QList<int> &) override { return 0; }
    int TakeBackDevices(const QList<int> &) override { return 0; }
    void ShowRemoteConfigure(DEVICE_INFO *) override {}
    static int Callback(const Inner_Msg_Envelope_t *envelope, void *user)
    {
        const Inner_Msg_t &msg = envelope->msg;
        if (msg.msgId == MSG_NTF_SEARCH_RESULT)
            emit static_cast<BenchWindow *>(user)->sig_searchResult(msg.result, int(DeviceSearch::searchCount(msg)),
                                                                    int(DeviceSearch::adapter(msg)));
        return 0;
    }

signals:
    void sig_searchResult(int result, int count, int adapterId);
    void sig_ChangeOverNetDevInfoResult(int result, LOGININFO context, VG_CONFIG_NET_COMMON block);
};
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int devices = 1000, runs = 3, base = 21000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--devices"))
            devices = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--base"))
            base = args[i + 1].toInt();
    }
    // A thousand ports are more than the ephemeral ones leave free on a busy machine: the devices
    // listen on a fixed range below them (--base).
    QTemporaryDir simDir;
    QByteArray xml = "<devsim>\n";
    for (int i = 0; i < devices; ++i)
        xml += QStringLiteral("  <device name=\"d%1\" family=\"%2\" port=\"%3\" mac=\"02:00:00:%4:%5:%6\" "
                              "serial=\"SN%1\"/>\n")
                   .arg(i)
                   .arg(QString::fromLatin1(kFamilies[i % 6]))
                   .arg(base + i)
                   .arg((i >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                   .arg((i >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                   .arg(i & 0xFF, 2, 16, QLatin1Char('0'))
                   .toUtf8();
    xml += "</devsim>\n";
    QFile file(simDir.filePath(QStringLiteral("catalogue.xml")));
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return 1;
    file.close();
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QStringLiteral(KORVEL_TREE "/bin/devsim"),
              {QStringLiteral("--catalogue"), file.fileName(), QStringLiteral("--service"), QStringLiteral("0"),
               QStringLiteral("--exit-with-parent")});
    QByteArray ready;
    while (sim.waitForReadyRead(120000) && !sim.canReadLine()) {
    }
    ready = sim.readLine().trimmed();
    const int at = ready.indexOf("service=");
    if (!ready.startsWith("devsim ready") || at < 0) {
        std::printf("FAILED to start the device simulator with %d devices from port %d\n", devices, base);
        return 1;
    }
    const int servicePort = ready.mid(at + 8).split(' ').first().toInt();
    qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(servicePort));
    QTemporaryDir data;
    XMLDeviceInfo::CreateDefaultFile(data.path());
    CDataCenter *center = CDataCenter::GetInstance();
    center->SetOrgDir(data.path());
    center->LoadAll();
    CSdkManager::GetInstance()->LoadAll(QStringLiteral(KORVEL_TREE "/bin"));
    std::printf("%d adapters loaded, %d devices simulated\n", CSdkManager::GetInstance()->NetSdkCount(), devices);

    BenchWindow window;
    window.router = new CLogicMdl;
    window.router->SetGuiCallback(&BenchWindow::Callback, &window);
    CDevicesPageHost::Set(&window);
    int failed = 0;
    for (int run = 0; run < runs; ++run) {
        CDeviceSearchDialog dialog;
        dialog.adapterCombo()->setCurrentIndex(0);
        dialog.show();
        QElapsedTimer clock, gap;
        qint64 maxStall = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] { maxStall = std::max(maxStall, gap.restart()); });
        tick.start();
        gap.start();
        clock.start();
        dialog.findChild<QPushButton *>(QStringLiteral("btnSerch"))->click();
        while (!dialog.isEnabled() && clock.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const qint64 ms = clock.elapsed();
        maxStall = std::max(maxStall, gap.elapsed());
        tick.stop();
        const bool done = dialog.isEnabled();
        failed += done ? 0 : 1;
        std::printf("lansearch devices=%d listed=%d ms=%lld max_gui_stall_ms=%lld%s\n", devices,
                    dialog.table()->rowCount(), static_cast<long long>(ms), static_cast<long long>(maxStall),
                    done ? "" : " (not complete)");
        std::fflush(stdout);
    }
    CDevicesPageHost::Set(nullptr);
    delete window.router;
    sim.terminate();
    sim.waitForFinished(30000);
    return failed ? 1 : 0;
}

#include "BenchLanSearch.moc"
