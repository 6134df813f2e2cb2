// Screenshots of the screens whose texts and layout an operator reads first, in both skins:
// text_shots <folder>, under a display (scripts/virtual-x.sh -s "-screen 0 1600x1000x24" .../text_shots <folder>).
// The settings dialog, the tab bar with long titles, the message boxes, the CPU warning over the
// window, a refusal's and a delete's toasts, the task editor's rows, the users page adding a user, the device list's cloud tab, the
// search results, the e-map page, a map spot's pop-up saying why it shows nothing, and a live window
// with its title.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ShotsProgram.h"
#include "app/CPlayWndInfo.h"
#include "app/OperationErrorTexts.h"
#include "app/StoreDamageReport.h"
#include "engine/CRealPlayMdl.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CTearOffTabBar.h"
#include "model/CDataCenter.h"
#include "model/CDeviceListRoom.h"
#include "model/DownloadTask.h"
#include "model/UserRights.h"
#include "model/XMLRoleInfo.h"
#include "model/XMLTask.h"
#include "model/XMLWindow.h"
#include "pages/devices/CDeviceAddDialog.h"
#include "pages/devices/CDeviceSearchDialog.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/emap/CEditMapSources.h"
#include "pages/emap/CViewDialog.h"
#include "pages/events/CTimeWidget.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/CTaskEditDialog.h"
#include "pages/playback/CDownloadDialog.h"
#include "pages/playback/CSeachResultsDialog.h"
#include "pages/settings/CSystemConfig.h"
#include "pages/users/StartupLogin.h"
#include "platform/configure/CConfigureScreen.h"
#include "platform/videownd/CVideoWnd.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CHintDialog.h"
#include "widgets/CInformation.h"
#include "widgets/CPUandRAM.h"
#include "widgets/InformationBox.h"
#include "widgets/MessageBoxCheck.h"

namespace {
bool Save(QWidget &widget, const QString &path)
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const bool saved = widget.grab().save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

// What the screen shows, windows of every kind on top of each other.
bool SaveScreen(const QRect &area, const QString &path)
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).copy(area).save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

// Shown and laid out: the window is on the screen and the layouts its showing asked for are done.
bool Settle(QWidget &widget)
{
    const bool exposed = QTest::qWaitForWindowExposed(widget.window());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return exposed;
}

// The operator's click on a tab of a tab bar.
void ClickTab(QTabBar *bar, int index)
{
    if (bar && index >= 0)
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

int AddDevice(const char *name, int port, int channels)
{
    DEVICE_INFO d;
    d.Clear();
    qstrncpy(d.DevName, name, sizeof d.DevName);
    qstrncpy(d.Adress, "127.0.0.1", sizeof d.Adress);
    d.Port = port;
    d.DevFac = 9;
    d.DevType = 4;
    d.TotalChannel = channels;
    CDataCenter::GetInstance()->AddDevice(&d, 0);
    return d.ID;
}

int RunSkin(int argc, char **argv, const QString &folder)
{
    QApplication app(argc, argv);
    XMLDeviceInfo::CreateDefaultFile(WindowDataDir());
    // The pages of the last run, as "Resume last page" brings them back at the start (the e-map
    // editor has no tile); the Device CFG page is never restored.
    bool ok = WriteLastPages({TAB_EMAP, TAB_USER, TAB_DEVICES, TAB_TOURTASK});
    CAppContext *context = StartAsAdministrator(app);
    context->LoadImages();
    context->m_nMenuRights = 0xFFFF;
    context->m_nP2p = 0x30; // the cloud tabs of the device list
    const int skin = context->m_nStyle;
    const auto name = [&](const char *what) {
        return QStringLiteral("%1/%2_skin%3.png").arg(folder).arg(what).arg(skin);
    };
    // A role for the user page to add a user to.
    RoleInfoRecord operators;
    operators.name = QStringLiteral("Operators");
    operators.right = UserRights::StoredMenuMask(0xFFFF, operators.name);
    ok = XMLRoleInfo::CreateDefaultFile() == 0 && XMLRoleInfo::AddRole(operators) == 0 && ok;
    const int recorder = AddDevice("pelmark-ipc-recorder", 9400, 8);
    const int frontDoor = AddDevice("Front door", 9401, 1);
    ok = recorder > 0 && ok;

    FatherTabWidget window;
    window.resize(1024, 768);
    window.move(0, 0);
    window.RestoreLastPage();
    window.show();
    ok = Settle(window) && ok;
    ok = Save(window, name("tabs_emap")) && ok;
    const auto clickPageTab = [&window](tab_type type) {
        const int index = window.indexOf(CGuiCenter::GetInstance()->PeekPage(type, 0));
        ClickTab(window.TearOffBar(), index);
        return index >= 0 && window.currentIndex() == index;
    };

    // The user page adding a user: its channel trees.
    ok = clickPageTab(TAB_USER) && ok;
    if (QWidget *users = CGuiCenter::GetInstance()->PeekPage(TAB_USER, 0))
        if (auto *add = users->findChild<QPushButton *>(QStringLiteral("btnAddUser")))
            QTest::mouseClick(add, Qt::LeftButton);
    ok = Settle(window) && ok;
    ok = Save(window, name("users_add")) && ok;

    // The device list on its cloud tab.
    ok = clickPageTab(TAB_DEVICES) && ok;
    if (QWidget *devices = CGuiCenter::GetInstance()->PeekPage(TAB_DEVICES, 0))
        if (auto *tabs = devices->findChild<QTabWidget *>()) {
            Settle(window);
            ClickTab(tabs->findChild<QTabBar *>(), tabs->count() > 2 ? 2 : tabs->count() - 1);
        }
    ok = Settle(window) && ok;
    ok = Save(window, name("devices_cloud")) && ok;

    // A live window showing a titled channel: the "+" of the tab row, then the Live View tile.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, TitleStripPoint(window, CTitleStrip::ADD_TAB));
    Settle(window);
    if (auto *tile = window.currentWidget()->findChild<QAbstractButton *>(QStringLiteral("LiveView")))
        QTest::mouseClick(tile, Qt::LeftButton);
    if (auto *live = qobject_cast<CLiveViewWidget *>(CGuiCenter::GetInstance()->GetLiveViewWidget(0))) {
        live->Grid()->SetShowWndNo(4);
        window.SetWndTitle(0, 0, QStringLiteral("pelmark-ipc-recorder:CH01"));
        live->Grid()->EnableRefresh(0, false);
    } else {
        ok = false;
    }
    ok = Settle(window) && ok;
    ok = Save(window, name("live_title")) && ok;

    // The CPU warning: gauge and toast over the window.
    emit HandlerOf<CMainWindowTitle>(window)->ResourceGauge()->sig_full(false);
    // Once the toast has slid up to the bottom of the screen.
    ok = QTest::qWaitFor(
             [&window] {
                 const int bottom = QGuiApplication::primaryScreen()->availableGeometry().bottom();
                 for (CHintDialog *hint : window.findChildren<CHintDialog *>())
                     if (hint->isVisible() && hint->y() == bottom - hint->height())
                         return HandlerOf<CMainWindowTitle>(window)->ResourceGauge()->isVisible();
                 return false;
             },
             30000)
        && ok;
    ok = SaveScreen(QGuiApplication::primaryScreen()->geometry(), name("cpu_warning")) && ok;

    // A delete refused for want of the Devices right, then done: their toasts over the window.
    DEVICE_INFO door;
    door.Clear();
    door.ID = frontDoor;
    context->m_nMenuRights = 0xFFFF & ~UserRights::Devices;
    window.DelDevice(door);
    context->m_nMenuRights = 0xFFFF;
    window.DelDevice(door);
    // Once both are shown and every toast has slid to its place.
    ok = QTest::qWaitFor(
             [&window] {
                 int shown = 0;
                 for (CHintDialog *hint : window.findChildren<CHintDialog *>()) {
                     if (!hint->isVisible())
                         continue;
                     ++shown;
                     for (const QPropertyAnimation *slide : hint->findChildren<QPropertyAnimation *>())
                         if (slide->propertyName() == "geometry" && slide->state() != QAbstractAnimation::Stopped)
                             return false;
                 }
                 return shown >= 2;
             },
             30000)
        && ok;
    ok = SaveScreen(QGuiApplication::primaryScreen()->geometry(), name("toasts_refused_deleted")) && ok;

    CSystemConfig settings;
    settings.resize(800, 600);
    settings.show();
    ok = Settle(settings) && ok;
    ok = Save(settings, name("settings")) && ok;
    settings.hide();

    for (bool done : {true, false}) {
        CInformation box;
        box.setText(done ? CInitLanguage::GetInstance()->translate(
                        QStringLiteral("Device.Successfully exported device config filr!"))
                         : CInitLanguage::GetInstance()->translate(
                               QStringLiteral("Device.Failed to export device config file!"))
                            + QLatin1Char('\n')
                            + CInitLanguage::GetInstance()->translate(
                                QStringLiteral("Device.Choose a folder that can be written and back up again.")));
        if (done)
            box.showDone();
        box.show();
        ok = Save(box, name(done ? "message_done" : "message_warning")) && ok;
    }

    // Long messages as the program tells them: two files kept at the start, then the values a
    // settings restore kept.
    {
        CDialogSeam::Scope seam;
        const auto saveBox = [&](const char *what) {
            CDialogSeam::answerWith([&ok, &name, what](QDialog *box) {
                box->show();
                ok = Settle(*box) && Save(*box, name(what)) && ok;
                const QString hidden = MessageBoxHidesText(box);
                if (!hidden.isEmpty())
                    std::printf("FAILED %s: %s\n", what, qPrintable(hidden));
                ok = hidden.isEmpty() && ok;
                return 1;
            });
        };
        for (const char *store : {"/data.xml", "/backup.xml"}) {
            const QString file = WindowDataDir() + QLatin1String(store);
            StoreDamageReport::Note(file, file + QStringLiteral(".damaged"));
        }
        saveBox("message_damaged_files");
        StartupLogin::TellKeptFiles();

        const QString backup = WindowDataDir() + QStringLiteral("/restore shots.ini");
        QFile out(backup);
        ok = out.open(QIODevice::WriteOnly) && ok;
        out.write("[VMS]\nConfigType=SystemConfig\n[Storage]\nMiniLimitSpace=500\nHandlePackInterval=4.5\n"
                  "PicturePath=/"
                  + QByteArray(40000, 'p')
                  + "\n[Logs]\nAlarmLogSaveTime=60 days\n[System]\n"
                    "CheckTime=25:99\nLanguage=Klingon\n[Alarm]\n");
        for (const char *sound : {"Alarm_Alarm", "Alarm_Motion", "Alarm_Lost", "Alarm_Analyze"})
            out.write(QByteArray(sound) + "=/sounds/" + QByteArray(33000, 's') + ".wav\n");
        out.close();
        CSystemConfig restoring;
        restoring.resize(800, 600);
        restoring.show();
        ok = Settle(restoring) && ok;
        CDialogSeam::answerPath(backup);
        saveBox("message_restore_kept");
        QTest::mouseClick(restoring.findChild<QPushButton *>(QStringLiteral("btnRestore")), Qt::LeftButton);
        ok = QTest::qWaitFor([&restoring] { return !restoring.IsRestoring(); }, 60000) && ok;
        ok = CDialogSeam::pendingAnswers() == 0 && ok;

        // A group change and a P2P import the device list's file has no room for, and the pictures
        // the map editor leaves out of its list, as those say them.
        saveBox("message_group_no_room");
        InformationBox::Show(CDeviceListRoom::NoRoomForGroupChange());
        saveBox("message_p2p_part_refused");
        InformationBox::Show(
            CInitLanguage::GetInstance()
                ->translate(QStringLiteral("Device.%1 of the account's devices were imported for P2P."))
                .arg(12)
            + QLatin1Char('\n')
            + CDeviceListRoom::NoRoomForAccountDevices(
                5, {QStringLiteral("ZQ00000013"), QStringLiteral("ZQ00000014"), QStringLiteral("ZQ00000015")}));
        saveBox("message_pictures_left_out");
        InformationBox::Show(
            CInitLanguage::GetInstance()->translate(QStringLiteral("Emap.These pictures are left out of the list:"))
            + QStringLiteral("\nHall (hall.jpg): ") + CEditMapSources::RefusalText(CMapStore::PICTURE_NOT_ITS_KIND)
            + QStringLiteral("\nYard (yard.png): ") + CEditMapSources::RefusalText(CMapStore::PICTURE_TOO_LARGE)
            + QStringLiteral("\nGate (gate.bmp): ") + CEditMapSources::RefusalText(CMapStore::PICTURE_MISSING));

        // Longer than the screen, with a word wider than it: the text scrolls both ways.
        QStringList lines;
        for (int i = 1; i <= 120; ++i)
            lines << QStringLiteral("%1/store%2.xml could not be read").arg(WindowDataDir()).arg(i);
        lines << QString(400, QLatin1Char('w'));
        saveBox("message_scrolls");
        InformationBox::Show(lines.join(QLatin1Char('\n')));
    }

    // A map spot's pop-up at its size, saying why it shows nothing.
    for (const int result : {int(CRealPlayMdl::ResultAlreadyShown), int(CRealPlayMdl::ResultNotLoggedIn)}) {
        CViewDialog popup;
        popup.resize(300, 200);
        popup.setMessage(OpenResultText(result));
        popup.show();
        ok = Settle(popup) && ok;
        ok = Save(popup,
                  name(result == CRealPlayMdl::ResultAlreadyShown ? "emap_popup_shown_elsewhere"
                                                                  : "emap_popup_not_online"))
            && ok;
    }

    CTaskEditDialog editor;
    std::unique_ptr<XMLTask> task(new XMLTask(-1, "Lobby", 4, 10));
    for (int w = 0; w < 2; ++w) {
        auto *xmlWindow = new XMLWindow(w);
        xmlWindow->AddChannel(recorder, w, 1, 10, 0);
        xmlWindow->AddChannel(recorder, w + 2, 1, 20, 0);
        task->SetWindow(xmlWindow);
    }
    editor.setTask(task.get());
    editor.resize(960, 720);
    editor.show();
    ok = Settle(editor) && ok;
    ok = Save(editor, name("task_editor")) && ok;
    editor.hide();

    CSeachResultsDialog results(nullptr);
    std::vector<VG_Record_File_Info> found;
    const QDateTime day(QDate::currentDate(), QTime(8, 0));
    for (int i = 0; i < 4; ++i) {
        VG_Record_File_Info e;
        std::memset(&e, 0, sizeof e);
        e.dwDeviceId = uint32_t(recorder);
        e.bChannel = 0;
        e.tStart = int32_t(day.addSecs(3600 * i).toSecsSinceEpoch());
        e.tEnd = e.tStart + 3600;
        e.dwFileSize = 1048576;
        found.push_back(e);
    }
    results.slot_InsertRecords(CSeachResultsDialog::HandOver(found));
    results.resize(600, 400);
    results.show();
    ok = Settle(results) && ok;
    ok = Save(results, name("search_results")) && ok;

    // The download list's times, with midnight.
    CDownloadDialog downloads(nullptr);
    for (int i = 0; i < 2; ++i) {
        VG_Record_File_Info span;
        std::memset(&span, 0, sizeof span);
        span.dwDeviceId = uint32_t(recorder);
        span.bChannel = uint8_t(i);
        span.tStart = int32_t(QDateTime(QDate::currentDate(), QTime(0, 0)).toSecsSinceEpoch());
        span.tEnd = span.tStart + 300 * (i + 1);
        downloads.AddDownloadTask(DownloadTask::FromEntry(span, DownloadTask::KindTimeSpan));
    }
    downloads.resize(720, 400);
    downloads.show();
    ok = Save(downloads, name("download_list")) && ok;
    downloads.hide();

    // The device dialogs as they open: on an adapter of the LAN.
    {
        CDeviceSearchDialog search;
        search.resize(900, 560);
        search.show();
        ok = Save(search, name("auto_search")) && ok;
    }
    {
        CDeviceAddDialog add;
        add.InitDevice(0, nullptr);
        add.resize(468, 387);
        add.show();
        ok = Save(add, name("manual_add")) && ok;
        // Its model list: the adapters that loaded.
        QComboBox *models = add.form().cmbModel;
        models->showPopup();
        QWidget *list = QApplication::activePopupWidget();
        ok = list && Save(*list, name("manual_add_models")) && ok;
        models->hidePopup();
    }

    // The configuration screen in a page of the smallest window, and a narrow schedule ruler.
    {
        QWidget holder;
        holder.resize(790, 600);
        auto *layout = new QVBoxLayout(&holder);
        layout->addWidget(new CConfigureScreen(&holder), 1);
        auto *ruler = new CTimeWidget(&holder);
        ruler->setFixedHeight(40);
        DefencePeriod day[DEFENCE_PERIODS_PER_DAY] = {};
        ruler->SetPeriods(day);
        ruler->SetShowRuler(true);
        layout->addWidget(ruler);
        holder.show();
        ok = Save(holder, name("configure_screen_ruler")) && ok;
    }

    window.on_closeBtn_clicked(false, false);
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    return RunShotsForEachSkin(argc, argv, RunSkin);
}
