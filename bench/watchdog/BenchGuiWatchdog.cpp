// Whether the window keeps answering while the operator drives each page's main command on a large
// installation: 10,000 devices in 500 groups (16 four-channel recorders of the device simulator, the
// rest not answering), 1,000,000 alarm-log and 1,000,000 operation-log rows, and a saved view of 64
// windows. A watchdog thread samples the GUI thread's answer time (a call posted into its queue every
// 5 ms and the time it waited there); each command prints its worst stall, from the operator's
// action until its work is done and one second more, beside the aim.
//
//   bench_gui_watchdog [--devices N] [--rows N]
// The last line is for scripts:
//   watchdog devices=10000 rows=1000000 worst_ms=… over_aim=…
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/BenchArgs.h"
#include "bench/BenchDataFiles.h"
#include "bench/BenchEventLoop.h"
#include "bench/BenchTemporaryTree.h"
#include "bench/GuiWatchdog.h"
#include "mainwindow/ProgramFixture.h"
#include "model/CDataCenter.h"
#include "model/CProcessInfoDb.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/CViewTreeWidget.h"
#include "pages/settings/CLogWidget.h"
#include "widgets/CPortTable.h"

using namespace BenchDataFiles;

namespace {
const double AimStallMs = 100;
const int Recorders = 16, RecorderChannels = 4, Windows = Recorders * RecorderChannels;
const int SettleMs = 1000;
const int CommandTimeoutMs = 300000;

// "viewinfo.xml" with one group and one view of the 64 windows of the recorders' channels.
QByteArray ViewFile(const QList<int> &recorders)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<ViewInfo><MaxID value=\"2\" /><ViewGroud><Groud id=\"0\" "
           "Name=\"Views\" /></ViewGroud><View><monitor id=\"1\" Groudid=\"0\" ScreenNumber=\""
        + QByteArray::number(Windows) + "\" Name=\"All recorders\">" + WindowElements(recorders, RecorderChannels)
        + "</monitor></View></ViewInfo>\n";
}

QList<int> DeviceIds()
{
    QList<int> ids;
    CDataCenter *dc = CDataCenter::GetInstance();
    for (DEVICE_INFO *d = dc->GetFirstDevice(); d; d = dc->GetNextDevice()) {
        ids << d->ID;
        d->Release();
    }
    return ids;
}

// `rows` alarm-log and `rows` operation-log rows of the current user over the last year, written
// beside the program through a connection of their own.
bool FillLogs(int rows, const QList<int> &devices)
{
    const QString user = CDataCenter::GetInstance()->m_strCurrentUser;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("watchdog-fill"));
        db.setDatabaseName(WindowDataDir() + QStringLiteral("/ProcessInfo.db"));
        ok = db.open();
        QSqlQuery q(db);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 span = 365LL * 86400;
        ok = ok && db.transaction();
        ok = ok
            && q.prepare(QStringLiteral("INSERT INTO \"alarm%1\"(devID,channelNo,alarmType,receiveTime)VALUES(?,?,?,?)")
                             .arg(user));
        const int types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 1};
        for (int i = 0; ok && i < rows; ++i) {
            q.addBindValue(devices.at(i % devices.size()));
            q.addBindValue(i % RecorderChannels);
            q.addBindValue(types[(i / 7) % 12]);
            q.addBindValue(CProcessInfoDb::TimeText(now - span + qint64(i) * span / rows));
            ok = q.exec();
        }
        ok =
            ok && q.prepare(QStringLiteral("INSERT INTO \"operater%1\"(receiveTime,description)VALUES(?,?)").arg(user));
        for (int i = 0; ok && i < rows; ++i) {
            q.addBindValue(CProcessInfoDb::TimeText(now - span + qint64(i) * span / rows));
            q.addBindValue(QStringLiteral("Operation %1").arg(i));
            ok = q.exec();
        }
        if (!ok)
            std::fprintf(stderr, "log rows: %s\n", qPrintable(q.lastError().text()));
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("watchdog-fill"));
    return ok;
}

int Playing(int page)
{
    int playing = 0;
    for (int i = 0; i < Windows; ++i)
        if (CPlayWndInfo *wnd = ProgramFixture::LiveRecord(page, i))
            playing += ProgramFixture::Peek([&] { return wnd->m_nPlayState == 1 ? 1 : 0; });
    return playing;
}

struct Command
{
    const char *name;
    // Does what the operator does and waits for its work to end; false when it did not.
    std::function<bool()> run;
};

// Waits in the event loop until `done` holds, at most the command's bound.
bool WaitFor(const std::function<bool()> &done)
{
    return QTest::qWaitFor(done, CommandTimeoutMs);
}
} // namespace

int main(int argc, char **argv)
{
    const int copied = BenchTemporaryTree::StartProgramInCopy(KORVEL_WINDOW_TREE, argv);
    if (copied >= 0)
        return copied;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int devices = BenchArgs::Int(args, "--devices", 10000, Recorders);
    const int rows = BenchArgs::Int(args, "--rows", 1000000, 1);

    // The demo's installation on the recorders, grown before the program reads it.
    DevsimTestProcess sim;
    QStringList catalogue;
    for (int i = 0; i < Recorders; ++i)
        catalogue << ProgramFixture::Device(QStringLiteral("nvr%1").arg(i, 2, 10, QLatin1Char('0')),
                                            QStringLiteral("Pelmark"), QStringLiteral("NVR"), RecorderChannels);
    if (!sim.start(catalogue) || !ReadyDemoInstallation(sim.dir.filePath(QStringLiteral("catalogue.xml")), 1)) {
        std::fprintf(stderr, "the installation on the simulator could not be made\n");
        return 1;
    }
    const QString dataDir = WindowDataDir();
    const QByteArray demo = ReadFile(dataDir + QStringLiteral("/data.xml"));
    const QByteArray grown = GrowDeviceList(demo, devices, 500);
    if (grown.isEmpty() || !WriteFile(dataDir + QStringLiteral("/data.xml"), grown)) {
        std::fprintf(stderr, "the device list could not be grown\n");
        return 1;
    }
    if (!StartDemoProgram()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    const QList<int> ids = DeviceIds();
    const QList<int> recorders = ids.mid(0, Recorders);
    if (!WriteFile(dataDir + QStringLiteral("/viewinfo.xml"), ViewFile(recorders)) || !FillLogs(rows, ids)) {
        std::fprintf(stderr, "the views or the log rows could not be written\n");
        return 1;
    }
    std::unique_ptr<FatherTabWidget> window = ProgramFixture::OpenMainWindow();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        std::fprintf(stderr, "the main window did not show\n");
        return 1;
    }
    RunEventLoop(2000); // let the start's work settle

    CLiveViewWidget *live = nullptr;
    CLogWidget *log = nullptr;
    auto openPage = [&](tab_type type, const char *tile) {
        return [&window, type, tile] { return ProgramFixture::PageOf(*window, type, QLatin1String(tile)) != nullptr; };
    };
    const std::vector<Command> commands = {
        {"live view: open the page (10,000 devices in the tree)",
         [&] {
             live = qobject_cast<CLiveViewWidget *>(
                 ProgramFixture::PageOf(*window, TAB_LIVEVIEW, QStringLiteral("LiveView")));
             return live != nullptr;
         }},
        {"live view: open the saved view of 64 windows until all play",
         [&] {
             auto *views = live ? live->findChild<CViewTreeWidget *>() : nullptr;
             QTreeWidget *tree = views ? views->findChild<QTreeWidget *>() : nullptr;
             QTreeWidgetItem *view = tree && tree->topLevelItemCount() > 0 ? tree->topLevelItem(0)->child(0) : nullptr;
             if (!view)
                 return false;
             tree->setCurrentItem(view);
             DoubleClickItem(tree, view);
             return WaitFor([] { return Playing(0) == Windows; });
         }},
        {"devices: open the page (10,000 devices in the list)", openPage(TAB_DEVICES, "Device")},
        {"log: open the page",
         [&] {
             log = qobject_cast<CLogWidget *>(ProgramFixture::PageOf(*window, TAB_LOG, QStringLiteral("Log")));
             return log != nullptr;
         }},
        {"log: search the operation log (1,000,000 rows)",
         [&] {
             auto *search = log ? log->findChild<QAbstractButton *>(QStringLiteral("btnSearch")) : nullptr;
             if (!search)
                 return false;
             QTest::mouseClick(search, Qt::LeftButton);
             return WaitFor([&] { return log->Table()->rowCount() > 0; });
         }},
        {"log: search the alarm log (1,000,000 rows)",
         [&] {
             auto *type = log ? log->findChild<QComboBox *>(QStringLiteral("cmbLogType")) : nullptr;
             auto *search = log ? log->findChild<QAbstractButton *>(QStringLiteral("btnSearch")) : nullptr;
             if (!type || !search)
                 return false;
             type->setFocus();
             QTest::keyClick(type, Qt::Key_Down);
             if (type->currentIndex() != 1)
                 return false;
             QTest::mouseClick(search, Qt::LeftButton);
             return WaitFor([&] { return log->Table()->rowCount() > 0; });
         }},
        {"playback: open the page", openPage(TAB_PLAYBACK, "Playback")},
        {"events: open the page", openPage(TAB_EVENT, "Event")},
        {"device configuration: open the page", openPage(TAB_DEVICECFG, "DevideCFG")},
        {"users: open the page", openPage(TAB_USER, "User")},
        {"tours and tasks: open the page", openPage(TAB_TOURTASK, "TourTask")},
    };

    std::printf("GUI watchdog: %d devices in 500 groups (%d recorders of the simulator, the rest not answering), "
                "%d alarm-log and %d operation-log rows, a view of %d windows; the worst time the GUI thread "
                "did not answer during each command and %d ms after it\n",
                devices, Recorders, rows, rows, Windows, SettleMs);
    GuiWatchdog watchdog;
    double worstAll = 0;
    int over = 0, failed = 0;
    for (const Command &command : commands) {
        watchdog.Reset();
        const bool done = command.run();
        RunEventLoop(SettleMs);
        const double worst = watchdog.Worst();
        worstAll = std::max(worstAll, worst);
        over += worst > AimStallMs ? 1 : 0;
        failed += done ? 0 : 1;
        std::printf("  %-62s worst stall %8.1f ms (aim: under %.0f ms)%s\n", command.name, worst, AimStallMs,
                    done ? "" : "  [did not finish]");
        std::fflush(stdout);
    }
    std::printf("watchdog devices=%d rows=%d worst_ms=%.1f over_aim=%d not_finished=%d\n", devices, rows, worstAll,
                over, failed);
    std::fflush(stdout);
    ProgramFixture::Finish(window);
    return failed == 0 ? 0 : 1;
}
