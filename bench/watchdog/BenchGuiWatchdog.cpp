// Whether the window keeps answering while the operator drives each page's main command on a large
// installation: 10,000 devices in 500 groups (16 four-channel recorders of the device simulator and a
// 64-channel one for the record plan, the rest not answering), 1,000,000 alarm-log and 1,000,000 operation-log rows, a saved view of 64
// windows and an e-map of 500 spots. The Event CFG and Record Plan pages come back as pages of the
// last run, the road to them. A watchdog thread samples the GUI thread's answer time (a call posted into its queue every
// 5 ms and the time it waited there); each command prints its worst stall, from the operator's
// action until its work is done and one second more, beside the aim.
//
//   bench_gui_watchdog [--devices N] [--rows N] [--only TEXT]
// --only runs just the commands whose name contains TEXT (the pages of the last run still open first).
// The last line is for scripts:
//   watchdog devices=10000 rows=1000000 worst_ms=… over_aim=…
// KORVEL_PERF_CTL names the control FIFO of a `perf record --control fifo:CTL -D -1` that samples this
// process: it is enabled for each command and its settling time only, not for the installation's set-up.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/CInitLanguage.h"
#include "bench/BenchArgs.h"
#include "bench/BenchDataFiles.h"
#include "bench/BenchEventLoop.h"
#include "bench/BenchTemporaryTree.h"
#include "bench/GuiWatchdog.h"
#include "mainwindow/ProgramFixture.h"
#include "model/CDataCenter.h"
#include "model/CProcessInfoDb.h"
#include "model/CXmlBackUpManager.h"
#include "model/CXmlBackupChannel.h"
#include "pages/devices/CDeviceConfig.h"
#include "pages/devices/CDeviceSearchDialog.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/CSubRemoteCfg.h"
#include "pages/emap/CEMapDlg.h"
#include "pages/emap/CMapScene.h"
#include "pages/emap/CMapStore.h"
#include "pages/emap/CMapView.h"
#include "pages/events/CEventCfg.h"
#include "pages/events/CEventWidget.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/CViewTreeWidget.h"
#include "pages/playback/CPlayBackWidget.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "pages/playback/CSeachResultsDialog.h"
#include "pages/recordplan/CChannelWidget.h"
#include "pages/recordplan/CRecordPlanWidget.h"
#include "pages/settings/CLogWidget.h"
#include "pages/settings/CSystemConfig.h"
#include "pages/users/CUsersWidget.h"
#include "platform/configure/CConfigureScreen.h"
#include "platform/configure/ConfigureApi.h"
#include "platform/videownd/CVideoSubWnd.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CLoginDeviceTree.h"
#include "widgets/CPortTable.h"
#include "widgets/CUsertreewidget.h"
#include "widgets/LoginTreeItem.h"

using namespace BenchDataFiles;

namespace {
// A command whose worst stall exceeds this counts in over_aim; it does not change the exit code.
const double AimStallMs = 100;
// 16 recorders of 4 channels make the 64 windows of the saved view, the 64 motion alarms and the
// 64 channels of the plan recorder.
const int Recorders = 16, RecorderChannels = 4, Windows = Recorders * RecorderChannels;
// The Pelmark adapter reports one channel for every device it logs in: the channels of the plan come
// from a recorder of a family whose adapter reports its recorders' channels.
const char *const PlanRecorder = "plan64";
// After each command the event loop runs this much longer, so work it left queued still lands in
// its stall.
const int SettleMs = 1000;
// The bound of every WaitFor: two minutes of polling in the event loop before a step counts as not
// finished.
const int CommandTimeoutMs = 120000;
// Also the number of devices handed to WriteMap, so each spot is on a device of its own when the
// list holds at least 500.
const int MapSpots = 500;
const int MotionKind = 1; // the simulator's motion alarm

// "viewinfo.xml" with one group and one view of the 64 windows of the recorders' channels.
QByteArray ViewFile(const QList<int> &recorders)
{
    // The view's ScreenNumber is 64 and WindowElements lays out each recorder's four channels in
    // turn, so the view fills every window of page 0.
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<ViewInfo><MaxID value=\"2\" /><ViewGroud><Groud id=\"0\" "
           "Name=\"Views\" /></ViewGroud><View><monitor id=\"1\" Groudid=\"0\" ScreenNumber=\""
        + QByteArray::number(Windows) + "\" Name=\"All recorders\">" + WindowElements(recorders, RecorderChannels)
        + "</monitor></View></ViewInfo>\n";
}

// Ids come in the data center's own iteration order, and each reference it hands out is released
// once the id is read; main takes the first 16 of this list as the recorders.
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
    // The table names are built from the current user, so this runs only after the program has
    // logged in.
    const QString user = CDataCenter::GetInstance()->m_strCurrentUser;
    bool ok = false;
    {
        // A connection of its own name leaves the program's connections alone; the inner block
        // ends the database and query objects before removeDatabase, which Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("watchdog-fill"));
        db.setDatabaseName(WindowDataDir() + QStringLiteral("/ProcessInfo.db"));
        ok = db.open();
        QSqlQuery q(db);
        // Rows are spread evenly over a year: row i is at now − span + i·span/rows, so with
        // 1,000,000 rows they are about 31.5 s apart. The product is taken in qint64 because
        // 999,999 × 31,536,000 does not fit an int.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 span = 365LL * 86400;
        // Both loops run in one transaction: when any step fails, ok stays false, commit is
        // skipped and none of the rows are kept.
        ok = ok && db.transaction();
        ok = ok
            && q.prepare(QStringLiteral("INSERT INTO \"alarm%1\"(devID,channelNo,alarmType,receiveTime)VALUES(?,?,?,?)")
                             .arg(user));
        // The type changes every seven rows: rows 0–6 take types[0], rows 7–13 types[1], and the
        // whole pattern repeats every 84 rows.
        const int types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 1};
        for (int i = 0; ok && i < rows; ++i) {
            // Devices cycle through every id of the installation and channels through 0 to 3, so
            // the rows touch both answering and silent devices.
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

// Counts the windows of a live page whose play state is 1, read through ProgramFixture::Peek; a
// window without a record counts as not playing.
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
    // Printed in the report and matched against --only.
    const char *name;
    // Does what the operator does and waits for its work to end; false when it did not.
    std::function<bool()> run;
};

// Waits in the event loop until `done` holds, at most the command's bound.
bool WaitFor(const std::function<bool()> &done)
{
    // qWaitFor keeps the event loop running while it polls, so the program does its work and the
    // watchdog goes on sampling; false after 120 s.
    return QTest::qWaitFor(done, CommandTimeoutMs);
}

// The item is scrolled into view first, since the click lands at the center of its visual
// rectangle inside the viewport.
void ClickItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// Typed as the operator does: a click gives the field the focus, the keys go to the focused widget;
// false when the field did not take the focus.
bool TypeInto(QLineEdit *field, const QString &text)
{
    // A null field (a name not found by findChild) gives false instead of a crash.
    if (!field)
        return false;
    // On the bare X server a click makes no window active, and a window closed before may leave none
    // active: the field would never take the focus.
    field->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(field->window(), 5000))
        return false;
    QTest::mouseClick(field, Qt::LeftButton);
    if (!QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }, 5000))
        return false;
    // Ctrl+A first selects what the field already holds, so the typed text replaces it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), text);
    return true;
}

// The e-map of the view dialog: one floor plan with `spots` video spots of the given devices,
// written before the program reads its maps.
bool WriteMap(const QList<int> &devices, int spots)
{
    // The store is loaded before anything is added, so the picture, scene and spots go on top of
    // what it read from the data folder.
    CMapStore store(CAppContext::GetInstance()->m_strDataDir);
    store.Load();
    // Spots are placed in rows of 25, 90 px apart across and 75 px down: spot 499 lands at (2200,
    // 1465), inside the 2400 × 1600 plan.
    QImage plan(2400, 1600, QImage::Format_RGB32);
    plan.fill(QColor(214, 230, 232));
    if (!QDir().mkpath(store.MapFolder()) || !plan.save(store.MapFolder() + QStringLiteral("floor.png")))
        return false;
    TiXmlElement *picture = store.AddPicture(QStringLiteral("floor"), QStringLiteral("floor.png"), QString());
    // The scene is tied to the picture through the id the store wrote on the new picture element.
    const int id = QByteArray(picture->Attribute("id")).toInt();
    TiXmlElement *scene = store.AddScene(id);
    for (int i = 0; i < spots; ++i)
        if (!store.AddDeviceSpot(scene, devices.at(i % devices.size()), i / devices.size(), 1,
                                 QPoint(40 + (i % 25) * 90, 40 + (i / 25) * 75)))
            return false;
    return store.Save() == 0;
}

// The operator's choice of a menu entry by its text: the menu that opens on `open` is answered by a
// click on the entry; false when no such entry showed.
bool ChooseInMenu(const std::function<void()> &open, const QString &entry)
{
    // The timer runs while open() is in progress, so it can answer a menu that open() shows and
    // waits on; it is stopped again once open() returns.
    bool chosen = false;
    QTimer poll;
    poll.setInterval(10);
    // The timer stops at the first popup it sees, so a menu is answered only once.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        for (QAction *action : menu->actions())
            if (action->text() == entry) {
                chosen = true;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        // With no matching entry the menu is closed, so open() can return and the call gives
        // false.
        menu->close();
    });
    poll.start();
    open();
    poll.stop();
    return chosen;
}

// The key goes through the program's language table, so a menu entry is matched in whatever
// language the program shows.
QString Translated(const char *key)
{
    return CInitLanguage::GetInstance()->translate(QLatin1String(key));
}
} // namespace

int main(int argc, char **argv)
{
    // A non-negative result is returned as this process's exit code; -1 goes on as the benchmark.
    const int copied = BenchTemporaryTree::StartProgramInCopy(KORVEL_WINDOW_TREE, argv);
    if (copied >= 0)
        return copied;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int devices = BenchArgs::Int(args, "--devices", 10000, Recorders + 1);
    const int rows = BenchArgs::Int(args, "--rows", 1000000, 1);
    // "--only users" runs the commands whose name holds the text (a command may need the one before it).
    const QString only = BenchArgs::Text(args, "--only");

    // The demo's installation on the recorders, grown before the program reads it.
    DevsimTestProcess sim;
    // Sixteen four-channel recorders nvr00 to nvr15 through the Pelmark adapter, then plan64 with
    // 64 channels through the Ferrund adapter, as the note on PlanRecorder explains.
    QStringList catalogue;
    for (int i = 0; i < Recorders; ++i)
        catalogue << ProgramFixture::Device(QStringLiteral("nvr%1").arg(i, 2, 10, QLatin1Char('0')),
                                            QStringLiteral("Pelmark"), QStringLiteral("NVR"), RecorderChannels);
    catalogue << ProgramFixture::Device(QLatin1String(PlanRecorder), QStringLiteral("Ferrund"), QStringLiteral("NVR"),
                                        Windows);
    // The Event CFG and Record Plan pages are written as the last run's pages, so RestoreLastPage
    // opens them with the window.
    if (!sim.start(catalogue) || !ReadyDemoInstallation(sim.dir.filePath(QStringLiteral("catalogue.xml")), 1)
        || !WriteLastPages({TAB_EVENTCFG, TAB_RECORDPLAN})) {
        std::fprintf(stderr, "the installation on the simulator could not be made\n");
        return 1;
    }
    const QString dataDir = WindowDataDir();
    const QByteArray demo = ReadFile(dataDir + QStringLiteral("/data.xml"));
    // The demo's device list is grown to the asked count in 500 groups before the program starts
    // and reads it; an empty result means it could not be grown.
    const QByteArray grown = GrowDeviceList(demo, devices, 500);
    if (grown.isEmpty() || !WriteFile(dataDir + QStringLiteral("/data.xml"), grown)) {
        std::fprintf(stderr, "the device list could not be grown\n");
        return 1;
    }
    if (!StartDemoProgram()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    // The program must have started first: the ids come from the data center it loaded, and
    // FillLogs needs the user it logged in.
    const QList<int> ids = DeviceIds();
    const QList<int> recorders = ids.mid(0, Recorders);
    const int planRecorder = ids.value(Recorders); // listed after the recorders
    // Views, log rows and map are written after the start but before the main window is made, so
    // the pages read them when they are first opened.
    if (!WriteFile(dataDir + QStringLiteral("/viewinfo.xml"), ViewFile(recorders)) || !FillLogs(rows, ids)
        || !WriteMap(ids.mid(0, MapSpots), MapSpots)) {
        std::fprintf(stderr, "the views, the log rows or the map could not be written\n");
        return 1;
    }
    // The main window as main() opens it with "Resume last page": the pages of the last run.
    auto window = std::make_unique<FatherTabWidget>();
    window->setWindowTitle(QStringLiteral("Korvel VMS"));
    window->resize(1024, 768);
    // The last run's pages are restored before show, as main() does with "Resume last page".
    window->RestoreLastPage();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        std::fprintf(stderr, "the main window did not show\n");
        return 1;
    }
    // Activation is awaited because the typed and clicked input of later commands goes to the
    // active window.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) {
        std::fprintf(stderr, "the main window did not become active\n");
        return 1;
    }
    RunEventLoop(2000); // let the start's work settle

    // Both are set by the commands that open their pages and used by the later ones; when --only
    // skips the opener, they stay null and those later commands return false.
    CLiveViewWidget *live = nullptr;
    CLogWidget *log = nullptr;
    // Builds a command body that opens a page through its tile name and is done when PageOf
    // returns the page.
    auto openPage = [&](tab_type type, const char *tile) {
        return [&window, type, tile] { return ProgramFixture::PageOf(*window, type, QLatin1String(tile)) != nullptr; };
    };
    // Shows an open page as the operator does: a click on its tab, or on its entry in the tab list
    // when the tab row has no room for it.
    auto show = [&window](tab_type type) -> QWidget * {
        // An unmade page or one not in the window gives index -1; a page already current is
        // returned only when visible.
        QWidget *page = CGuiCenter::GetInstance()->PeekPage(type);
        const int index = page ? window->indexOf(page) : -1;
        if (index < 0 || window->currentIndex() == index)
            return page && page->isVisible() ? page : nullptr;
        QTabBar *bar = window->tabBar();
        // A click on the tab is used only when its rectangle lies wholly inside the bar, that is,
        // when the tab is not scrolled out of sight.
        if (bar->isVisible() && bar->rect().contains(bar->tabRect(index)) && bar->tabRect(index).isValid())
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        else
            ChooseInMenu(
                [&] {
                    QTest::mouseClick(window.get(), Qt::LeftButton, {},
                                      TitleStripPoint(*window, CTitleStrip::TAB_LIST));
                },
                window->tabText(index));
        // The result is the page only when it really became current; null sends the calling
        // command to false.
        return window->currentWidget() == page ? page : nullptr;
    };
    // Recorder 3, channel 2, state 1 sends "alarm device=nvr03 kind=1 index=2 state=1" to the
    // simulator's service port; true when controlOnce returns 0.
    auto raise = [&sim](int recorder, int channel, int state) {
        const QByteArray command = QStringLiteral("alarm device=nvr%1 kind=%2 index=%3 state=%4")
                                       .arg(recorder, 2, 10, QLatin1Char('0'))
                                       .arg(MotionKind)
                                       .arg(channel)
                                       .arg(state)
                                       .toUtf8();
        return devsim::DevsimClient::controlOnce(command.constData(), nullptr, sim.servicePort) == 0;
    };
    // Both files go one folder above the data folder, outside the files the program keeps in it.
    const QString exportFile = dataDir + QStringLiteral("/../devices-export.xml");
    const QString settingsBackup = dataDir + QStringLiteral("/../SystemConfig.ini");
    // Commands run in this order and several rely on the ones before: live and log are set by the
    // openers, and the pages must already be open for show to find them.
    const std::vector<Command> commands = {
        {"live view: open the page (10,000 devices in the tree)",
         [&] {
             live = qobject_cast<CLiveViewWidget *>(
                 ProgramFixture::PageOf(*window, TAB_LIVEVIEW, QStringLiteral("LiveView")));
             return live != nullptr;
         }},
        {"live view: open the saved view of 64 windows until all play",
         [&] {
             // The view is the first child of the first group in the view tree, the one
             // viewinfo.xml holds; after the double-click the command waits until all 64 windows
             // of page 0 play.
             auto *views = live ? live->findChild<CViewTreeWidget *>() : nullptr;
             QTreeWidget *tree = views ? views->findChild<QTreeWidget *>() : nullptr;
             QTreeWidgetItem *view = tree && tree->topLevelItemCount() > 0 ? tree->topLevelItem(0)->child(0) : nullptr;
             if (!view)
                 return false;
             tree->setCurrentItem(view);
             DoubleClickItem(tree, view);
             return WaitFor([] { return Playing(0) == Windows; });
         }},
        {"e-map: open the view dialog on a map of 500 spots",
         [&] {
             // The dialog is looked up before the button is clicked; the command waits for its map
             // list to fill, opens the first map and waits until its scene holds at least 500
             // items, then closes the dialog whether or not they came.
             auto *button = live ? live->findChild<QAbstractButton *>(QStringLiteral("btnEmap")) : nullptr;
             auto *dialog = HandlerOf<CEMapDlg>(*window);
             if (!button || !dialog)
                 return false;
             QTest::mouseClick(button, Qt::LeftButton);
             if (!WaitFor([&] { return dialog->isVisible() && dialog->tree()->topLevelItemCount() > 0; }))
                 return false;
             ClickItem(dialog->tree(), dialog->tree()->topLevelItem(0));
             const bool shown = WaitFor([&] {
                 CMapScene *map = dialog->mapView()->currentMap();
                 return map && map->items().size() >= MapSpots;
             });
             dialog->close();
             return shown;
         }},
        {"devices: open the page (10,000 devices in the list)", openPage(TAB_DEVICES, "Device")},
        {"devices: search the LAN (all adapters)",
         [&] {
             auto *page = qobject_cast<CDevicesWidget *>(show(TAB_DEVICES));
             auto *search = page ? page->findChild<QAbstractButton *>(QStringLiteral("btnAutoSearch")) : nullptr;
             if (!search)
                 return false;
             QTest::mouseClick(search, Qt::LeftButton);
             auto *dialog = page->findChild<CDeviceSearchDialog *>();
             auto *start = dialog ? dialog->findChild<QAbstractButton *>(QStringLiteral("btnSerch")) : nullptr;
             if (!start)
                 return false;
             QTest::mouseClick(start, Qt::LeftButton);
             // The search is taken as ended when the dialog's form is enabled again; Cancel then
             // closes it, and the command waits until the dialog is gone from the page.
             const bool ended = WaitFor([&] { return dialog->form()->isEnabled(); });
             QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
             return ended && WaitFor([&] { return !page->findChild<CDeviceSearchDialog *>(); });
         }},
        {"devices: export the list of 10,000 devices to a file",
         [&] {
             auto *page = qobject_cast<CDevicesWidget *>(show(TAB_DEVICES));
             auto *backup = page ? page->findChild<QAbstractButton *>(QStringLiteral("btnBackup")) : nullptr;
             if (!backup)
                 return false;
             // The old file is removed first, so a non-empty file afterwards can only be this
             // export's.
             QFile::remove(exportFile);
             CDialogSeam::Scope seam;
             // The callback acts for the operator in the dialog the button opens: it gives the
             // path, picks the file and starts the backup, then returns the dialog's result.
             CDialogSeam::answerWith([&](QDialog *dialog) {
                 CDialogSeam::answerPath(exportFile);
                 QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("butFile")), Qt::LeftButton);
                 QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("btnBackup")), Qt::LeftButton);
                 return dialog->result();
             });
             QTest::mouseClick(backup, Qt::LeftButton);
             return WaitFor([&] { return QFileInfo(exportFile).size() > 0; });
         }},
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
             // The search counts as done once the table shows any row.
             return WaitFor([&] { return log->Table()->rowCount() > 0; });
         }},
        {"log: search the alarm log (1,000,000 rows)",
         [&] {
             auto *type = log ? log->findChild<QComboBox *>(QStringLiteral("cmbLogType")) : nullptr;
             auto *search = log ? log->findChild<QAbstractButton *>(QStringLiteral("btnSearch")) : nullptr;
             if (!type || !search)
                 return false;
             // One Down key from the first entry must land on index 1; any other index means the
             // combo did not start on the operation log, and the command fails.
             type->setFocus();
             QTest::keyClick(type, Qt::Key_Down);
             if (type->currentIndex() != 1)
                 return false;
             QTest::mouseClick(search, Qt::LeftButton);
             return WaitFor([&] { return log->Table()->rowCount() > 0; });
         }},
        {"playback: open the page", openPage(TAB_PLAYBACK, "Playback")},
        {"playback: search a channel's recordings and play the first",
         [&] {
             // It uses nvr00's first channel over the whole of yesterday: the search is done when
             // its button is enabled again with rows in the results, and playing is done when any
             // of the 16 playback windows reports a non-zero mode.
             auto *page = qobject_cast<CPlayBackWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_PLAYBACK));
             CPlaybackMenuwnd *panel = page ? page->DevicePanel() : nullptr;
             if (!panel)
                 return false;
             QTreeWidgetItem *channel = nullptr;
             for (QTreeWidgetItemIterator it(panel->treeWidget()); *it && !channel; ++it)
                 if ((*it)->text(0) == QLatin1String("nvr00") && (*it)->childCount() > 0)
                     channel = (*it)->child(0);
             if (!channel)
                 return false;
             channel->setCheckState(0, Qt::Checked);
             const QDate day = QDate::currentDate().addDays(-1);
             panel->findChild<QDateTimeEdit *>(QStringLiteral("dateTimeEditStart"))
                 ->setDateTime(QDateTime(day, QTime(0, 0)));
             panel->findChild<QDateTimeEdit *>(QStringLiteral("dateTimeEditFinish"))
                 ->setDateTime(QDateTime(day, QTime(23, 59, 59)));
             QTest::mouseClick(panel->searchButton(), Qt::LeftButton);
             QTableWidget *results = page->ResultsDialog()->table();
             if (!WaitFor([&] { return panel->searchButton()->isEnabled() && results->rowCount() > 0; }))
                 return false;
             QPushButton *play = nullptr;
             for (int column = 0; column < results->columnCount() && !play; ++column)
                 if (QWidget *cell = results->cellWidget(0, column))
                     play = cell->findChild<QPushButton *>(QStringLiteral("btnPlay"));
             if (!play)
                 return false;
             QTest::mouseClick(play, Qt::LeftButton);
             return WaitFor([&] {
                 for (int w = 0; w < 16; ++w)
                     if (ProgramFixture::Peek([&] { return CAppContext::GetInstance()->GetPlaybackWnd(w)->m_nMode; }))
                         return true;
                 return false;
             });
         }},
        // The event page is made with the program: its tile shows it on a tab.
        {"events: open the page",
         [&] {
             // A new tab shows the tiles; clicking the Event tile must make the event page made
             // with the program the current widget.
             window->AddNewTab();
             auto *tile = window->currentWidget()->findChild<QAbstractButton *>(QStringLiteral("Event"));
             if (!tile)
                 return false;
             QTest::mouseClick(tile, Qt::LeftButton);
             return window->currentWidget() == CGuiCenter::GetInstance()->PeekPage(TAB_EVENT);
         }},
        {"events: 64 motion alarms of the recorders arrive, are listed",
         [&] {
             auto *page = qobject_cast<CEventWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_EVENT));
             if (!page)
                 return false;
             // Rows are counted before, so success needs 64 new rows whatever the page already
             // listed.
             const int before = page->Table()->rowCount();
             // The alarms come from the devices: the simulator is told from a thread of its own, so
             // that its control connections (a connect, an answer and a thread's end each) are not
             // counted as the window's stall.
             std::atomic<int> raised{-1};
             // Each channel's alarm is switched on and then off. raised stays -1 until the thread
             // is done, and WaitFor keeps the GUI thread in its event loop meanwhile, so the join
             // only follows the end.
             std::thread devices([&] {
                 bool ok = true;
                 for (int r = 0; r < Recorders && ok; ++r)
                     for (int c = 0; c < RecorderChannels && ok; ++c)
                         ok = raise(r, c, 1) && raise(r, c, 0);
                 raised = ok ? 1 : 0;
             });
             const bool told = WaitFor([&] { return raised.load() >= 0; });
             devices.join();
             return told && raised.load() == 1
                 && WaitFor([&] { return page->Table()->rowCount() >= before + Windows; });
         }},
        {"events: tick every alarm by the header and handle them",
         [&] {
             auto *page = qobject_cast<CEventWidget *>(show(TAB_EVENT));
             auto *handle = page ? page->findChild<QAbstractButton *>(QStringLiteral("btnHandel")) : nullptr;
             if (!handle)
                 return false;
             // A click at the middle of section 0 of the header ticks every row; the command then
             // waits until each row's time cell carries the handled role.
             QHeaderView *header = page->Table()->horizontalHeader();
             QTest::mouseClick(
                 header->viewport(), Qt::LeftButton, {},
                 QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
             QTest::mouseClick(handle, Qt::LeftButton);
             return WaitFor([&] {
                 CPortTable *table = page->Table();
                 for (int row = 0; row < table->rowCount(); ++row)
                     if (!table->item(row, CEventWidget::COL_TIME)->data(CEventWidget::ROLE_HANDLED).toBool())
                         return false;
                 return true;
             });
         }},
        {"device configuration: open the page", openPage(TAB_DEVICECFG, "DevideCFG")},
        {"device configuration: read a recorder's configuration",
         [&] {
             // The second recorder is used; its item is waited for because the login tree may fill
             // later.
             auto *page = qobject_cast<CDeviceConfig *>(show(TAB_DEVICECFG));
             auto *tree = page ? page->findChild<CLoginDeviceTree *>(QStringLiteral("treeWnd")) : nullptr;
             auto *screen = qobject_cast<CConfigureScreen *>(Configure_Window());
             const int device = recorders.value(1);
             QTreeWidgetItem *item = nullptr;
             if (!tree || !screen
                 || !WaitFor([&] { return (item = LoginTreeItem(tree, CLoginDeviceTree::KIND_DEVICE, device, 0)); }))
                 return false;
             // With the status cleared, a non-empty status after the click can only come from this
             // read.
             screen->status()->clear(); // what the read tells again
             ClickItem(tree->Tree(), item);
             return WaitFor([&] { return page->host()->deviceId() == device && !screen->status()->text().isEmpty(); })
                 && screen->names()->rowCount() > 0;
         }},
        {"users: open the page", openPage(TAB_USER, "User")},
        {"users: add a user",
         [&] {
             auto *page = qobject_cast<CUsersWidget *>(show(TAB_USER));
             QTreeWidget *users = page ? page->Tree() : nullptr;
             if (!users || users->topLevelItemCount() == 0)
                 return false;
             // The first top-level user item is selected before Add, and each field gets the focus
             // by a click before its keys are typed.
             ClickItem(users, users->topLevelItem(0));
             QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("btnAddUser")), Qt::LeftButton);
             if (!TypeInto(page->findChild<QLineEdit *>(QStringLiteral("lineName_2")), QStringLiteral("watch"))
                 || !TypeInto(page->findChild<QLineEdit *>(QStringLiteral("linePassword_2")),
                              QStringLiteral("watchpass12"))
                 || !TypeInto(page->findChild<QLineEdit *>(QStringLiteral("lineConfirm_2")),
                              QStringLiteral("watchpass12")))
                 return false;
             CDialogSeam::Scope seam;
             QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
             return WaitFor([&] {
                 return !users->findItems(QStringLiteral("watch"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
             });
         }},
        {"tours and tasks: open the page", openPage(TAB_TOURTASK, "TourTask")},
        {"settings: open the dialog, back up and restore the backup",
         [&] {
             // An x below 0 means the title strip has no settings button to click.
             const QPoint at = TitleStripPoint(*window, CTitleStrip::SETTING);
             if (at.x() < 0)
                 return false;
             QFile::remove(settingsBackup);
             bool restored = false;
             CDialogSeam::Scope seam;
             CDialogSeam::answerWith([&](QDialog *dialog) {
                 auto *config = qobject_cast<CSystemConfig *>(dialog);
                 if (!config)
                     return 0;
                 // The path is answered before each button, since backup and restore each ask for
                 // a file; the callback waits until the restore ends before returning the dialog's
                 // result.
                 CDialogSeam::answerPath(settingsBackup);
                 QTest::mouseClick(config->findChild<QAbstractButton *>(QStringLiteral("btnBackup")), Qt::LeftButton);
                 CDialogSeam::answerPath(settingsBackup);
                 QTest::mouseClick(config->findChild<QAbstractButton *>(QStringLiteral("btnRestore")), Qt::LeftButton);
                 restored = WaitFor([&] { return !config->IsRestoring(); });
                 return config->result();
             });
             QTest::mouseClick(window.get(), Qt::LeftButton, {}, at);
             return restored && QFileInfo(settingsBackup).size() > 0;
         }},
        {"event configuration: arm a channel's motion linkage and save",
         [&] {
             auto *page = qobject_cast<CEventCfg *>(show(TAB_EVENTCFG));
             auto *tree = page ? page->findChild<CLoginDeviceTree *>(QStringLiteral("treeWnd")) : nullptr;
             auto *save = page ? page->findChild<QAbstractButton *>(QStringLiteral("btnSave")) : nullptr;
             QTreeWidgetItem *item = nullptr;
             // The command waits for channel 0 of the first recorder to appear in the login tree,
             // then for the event panel to be enabled after the click.
             if (!save || !WaitFor([&] {
                     return (item = LoginTreeItem(tree, CLoginDeviceTree::KIND_CHANNEL, recorders.value(0), 0));
                 }))
                 return false;
             ClickItem(tree->Tree(), item);
             if (!WaitFor([&] { return page->findChild<QWidget *>(QStringLiteral("eventWnd"))->isEnabled(); }))
                 return false;
             auto *open = page->findChild<QAbstractButton *>(QStringLiteral("btnOpen"));
             // Open sits on the first tab, so when it is hidden that tab is clicked first.
             if (!open->isVisible()) { // on the Notify tab
                 auto *tabs = page->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
                 QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
             }
             QTest::mouseClick(open, Qt::LeftButton);
             CDialogSeam::Scope seam;
             QTest::mouseClick(save, Qt::LeftButton);
             // Saving counts as failed only when the first dialog shown is of class CInformation.
             return CDialogSeam::shown().isEmpty() || CDialogSeam::shown().first().className != "CInformation";
         }},
        {"record plan: put 64 channels on the plan and save",
         [&] {
             auto *page = qobject_cast<CRecordPlanWidget *>(show(TAB_RECORDPLAN));
             auto *tree = page ? page->findChild<CLoginDeviceTree *>(QStringLiteral("treeWidget")) : nullptr;
             auto *board = page ? page->findChild<CChannelWidget *>(QStringLiteral("ChannelWidget")) : nullptr;
             if (!board || !tree)
                 return false;
             // Every channel of the recorder listed first, then each double-clicked onto the plan.
             if (!WaitFor(
                     [&] { return LoginTreeItem(tree, CLoginDeviceTree::KIND_CHANNEL, planRecorder, Windows - 1); }))
                 return false;
             for (int c = 0; c < Windows; ++c) {
                 QTreeWidgetItem *item = LoginTreeItem(tree, CLoginDeviceTree::KIND_CHANNEL, planRecorder, c);
                 if (!item)
                     return false;
                 DoubleClickItem(tree->Tree(), item);
             }
             if (board->Items().size() < Windows)
                 return false;
             auto *save = page->findChild<QWidget *>(QStringLiteral("widget_3"))
                              ->findChild<QAbstractButton *>(QStringLiteral("btnSave"));
             CDialogSeam::Scope seam;
             // The save's question is answered with 0; the command then waits until the backup
             // model holds 64 channels of the plan recorder.
             CDialogSeam::answerResult(0); // no restart
             QTest::mouseClick(save, Qt::LeftButton);
             return WaitFor([&] {
                 int saved = 0;
                 CXmlBackUpManager *model = CDataCenter::GetInstance()->GetBackupManager();
                 for (CXmlBackupChannel *c = model->GetFirstChannel(); c; c = model->GetNextChannel())
                     saved += c->DevID == planRecorder ? 1 : 0;
                 return saved >= Windows;
             });
         }},
        {"live view: close all windows from a window's menu",
         [&] {
             if (!show(TAB_LIVEVIEW))
                 return false;
             CVideoSubWnd *first = nullptr;
             // The first visible video window is right-clicked; its menu entry is matched by the
             // translated text.
             for (CVideoSubWnd *w : live->findChildren<CVideoSubWnd *>())
                 if (w->isVisible()) {
                     first = w;
                     break;
                 }
             if (!first
                 || !ChooseInMenu([&] { QTest::mouseClick(first, Qt::RightButton); },
                                  Translated("LiveView.Close All Video")))
                 return false;
             return WaitFor([] { return Playing(0) == 0; });
         }},
    };

    std::printf("GUI watchdog: %d devices in 500 groups (%d recorders of the simulator, the rest not answering), "
                "%d alarm-log and %d operation-log rows, a view of %d windows; the worst time the GUI thread "
                "did not answer during each command and %d ms after it\n",
                devices, Recorders, rows, rows, Windows, SettleMs);
    GuiWatchdog watchdog;
    QFile perf(qEnvironmentVariable("KORVEL_PERF_CTL"));
    // The FIFO is opened unbuffered, so each enable or disable reaches perf as it is written;
    // without the variable nothing is written.
    const bool profiled = !perf.fileName().isEmpty() && perf.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    double worstAll = 0;
    int over = 0, failed = 0;
    for (const Command &command : commands) {
        // An empty --only text is contained in every name, so all commands run.
        if (!QString::fromUtf8(command.name).contains(only))
            continue;
        // The worst stall is reset per command and read after the command and its one-second
        // settle.
        watchdog.Reset();
        if (profiled)
            perf.write("enable\n");
        const bool done = command.run();
        RunEventLoop(SettleMs);
        if (profiled)
            perf.write("disable\n");
        const double worst = watchdog.Worst();
        worstAll = std::max(worstAll, worst);
        // A command counts over the aim by its worst stall alone and as not finished by its result
        // alone; the two counts are separate.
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
    // Only commands that did not finish make the exit code 1; stalls above the aim never do.
    return failed == 0 ? 0 : 1;
}
