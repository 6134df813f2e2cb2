// Screenshots of the device tree beside a live grid, with video opened from the tree:
// devicetree_shots <folder>, under a display (scripts/virtual-x.sh .../devicetree_shots/bin/devicetree_shots /tmp/shots;
// scripts/shots-under-wm.sh for the toasts and menus stacked as on a desktop).
// The device simulator serves two cameras and a recorder listed in "data.xml", all logged out; the
// main window runs the logic layer; a stand-in for the live page holds the tree of page 0 and a
// 4-window grid. The first camera is double-clicked (the controller logs it in and opens its video
// in the active window 0) and the second is dropped on window 3: "devicetree". Then the recorder is
// logged in, its channel opened and a talk started from its menu, and the recorder drops off the
// network at the simulator: the screen with its window's text and the toast of the ended talk,
// "talk_drop"; back on the network, the screen with its menu open, "talk_menu". Each skin in a
// child process of this program.
#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/AppStartup.h"
#include "app/CInitLanguage.h"
#include "app/OperationErrorTexts.h"
#include "app/Tr.h"
#include "engine/CDevTalkMdl.h"
#include "engine/CLogicMdl.h"
#include "mainwindow/CMainWindowLiveHost.h"
#include "mainwindow/TreeMenu.h"
#include "mainwindow/WindowFixture.h"
#include "model/UserRights.h"
#include "pages/liveview/CDeviceTreeBuilder.h"
#include "pages/liveview/CDeviceTreeCommands.h"
#include "pages/liveview/CDeviceTreeMenu.h"
#include "pages/liveview/CLiveReconnectTimer.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/TreeShotHost.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CRealPlayHandle.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CHintDialog.h"
#include "widgets/CPUandRAM.h"
#include "widgets/MyMimeData.h"

namespace {
const int kGate = 7, kDock = 8, kYard = 9;
QString g_simulatorPort; // the simulator's service port, handed to each skin's child

// The grid's refresh beside the tree's forwarders.
class ShotBridge : public QObject
{
    Q_OBJECT
signals:
    void refresh(int index, bool enable);
};

class ShotHost : public TreeShotHost
{
public:
    ShotHost(FatherTabWidget *window, COrganizationswnd *panel, CVideoWnd *grid) : TreeShotHost(window, panel)
    {
        QObject::connect(&m_bridge, &ShotBridge::refresh, grid, &CVideoWnd::EnableRefresh);
    }

    void EnableRefresWnd(int wnd, bool enable, int type) override
    {
        if (type == 0 && wnd / 1000 == 0)
            emit m_bridge.refresh(wnd % 1000, enable);
    }

private:
    ShotBridge m_bridge;
};

QTreeWidgetItem *item(COrganizationswnd *panel, int devId)
{
    for (QTreeWidgetItemIterator it(panel->Devicetree()); *it; ++it) {
        const OrgTreeNode *node = COrgTreeItem::NodeOf(*it);
        if (node && node->nodeType == OrgTreeNode::Device && node->id == devId)
            return *it;
    }
    return nullptr;
}

bool hasVideo(CVideoWnd *grid, int i)
{
    return !grid->GetHWND(i)->CurrentFrame().isNull();
}

bool simulator(const QString &command)
{
    return devsim::DevsimClient::controlOnce(command.toStdString(), nullptr, g_simulatorPort.toInt()) == 0;
}

// The screen where the page and what floats over it (menus, toasts) are on show.
bool saveScreen(const QString &path)
{
    QApplication::processEvents();
    const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

// The toast that tells `text` is on show and has slid into place.
bool toastSettled(const QString &text)
{
    const auto place = [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<CHintDialog *>(w) && w->isVisible())
                for (const QAbstractButton *line : w->findChildren<QAbstractButton *>())
                    if (line->text().contains(text))
                        return w->geometry();
        return QRect();
    };
    QRect last;
    return ShotWaitFor([&] {
        const QRect now = place();
        const bool still = now.isValid() && now == last;
        last = now;
        ShotWaitFor([] { return false; }, 200);
        return still;
    });
}

// The recorder talks and drops off the network, then comes back: the two shots of the ended talk.
bool talkDropShots(COrganizationswnd *panel, CVideoWnd *grid, const QString &folder, int skin)
{
    CAppContext *context = CAppContext::GetInstance();
    CDataCenter *center = CDataCenter::GetInstance();
    // A logged-out recorder logs in on a double-click; its first channel goes to the active window.
    DoubleClickItem(panel->Devicetree(), item(panel, kYard));
    const bool loggedIn = ShotWaitFor([&] { return item(panel, kYard)->childCount() > 0; });
    std::printf("double-click on the logged-out recorder: %s\n",
                loggedIn ? "logged in, its channels listed" : "FAILED");
    if (!loggedIn)
        return false;
    context->m_nActiveWnd[0] = 1;
    grid->SetActiveWnd(1);
    DoubleClickItem(panel->Devicetree(), item(panel, kYard)->child(0));
    const bool playing = ShotWaitFor([&] { return hasVideo(grid, 1); });
    std::printf("double-click on its first channel: %s\n", playing ? "video in window 1" : "FAILED");
    if (!playing)
        return false;
    // The click only asks the talk module for the talk: the recorder drops off the network once the
    // module holds it. A talk whose recorder drops while it opens does not start ("the talk could
    // not be started").
    const auto moduleTalking = [context] {
        auto *router = dynamic_cast<CLogicMdl *>(context->GetLogicMdl());
        return router && router->DevTalkMdl() ? router->DevTalkMdl()->TalkingDevice() : -1;
    };
    const bool started = !ChooseInTreeMenu(panel->Devicetree(), item(panel, kYard), CDeviceTreeMenu::Talk).isEmpty()
        && ShotWaitFor([&] { return moduleTalking() == kYard || context->m_nTalkDevice != kYard; })
        && moduleTalking() == kYard;
    std::printf("talk with the recorder: %s\n", started ? "started" : "FAILED");
    if (!started || !simulator(QStringLiteral("offline device=yard"))
        || !simulator(QStringLiteral("disconnect device=yard")))
        return false;
    const bool told =
        ShotWaitFor([&] { return grid->Message(1) == DeviceOfflineText() && context->m_nTalkDevice == 0; });
    std::printf("the recorder dropped: window 1 says \"%s\", talking device %d\n", qPrintable(grid->Message(1)),
                context->m_nTalkDevice);
    const bool toast = toastSettled(Tr("Tip.Talk ended as the device went offline"));
    std::printf("the toast of the ended talk: %s\n", toast ? "on show" : "FAILED");
    bool ok = told && toast && saveScreen(QStringLiteral("%1/talk_drop_skin%2.png").arg(folder).arg(skin));
    ok = simulator(QStringLiteral("online device=yard"))
        && ShotWaitFor([&] { return center->GetDeviceLoginState(kYard) == 2; }, 60000) && ok;
    const bool reopened = ShotWaitFor([&] { return grid->Message(1).isEmpty(); }, 60000);
    std::printf("the recorder back: %s\n", reopened ? "window 1 plays again" : "FAILED");
    ok = reopened && ok;
    QStringList entries;
    bool shot = false;
    ChooseInTreeMenu(panel->Devicetree(), item(panel, kYard), -1, &entries, [&](QMenu *) {
        shot = saveScreen(QStringLiteral("%1/talk_menu_skin%2.png").arg(folder).arg(skin));
    });
    ok = shot && ok;
    std::printf("the recorder's menu after its return: %s\n", qPrintable(entries.join(QStringLiteral(" | "))));
    return ok && entries.contains(CDeviceTreeMenu::Text(CDeviceTreeMenu::Talk, false));
}

int runSkin(int argc, char **argv, const QString &folder)
{
    QApplication app(argc, argv);
    // No gauge warning of a busy machine: the gauge, a popup, would close the menus of the shots
    // and cover the toast they are about.
    CPUandRAM::SetIntervals(3600 * 1000, 1000);
    CAppContext *context = StartAsAdministrator(app);
    context->LoadImages();
    // The built-in administrator's rights, as the login gives them: a recorder's channels are listed.
    context->m_mapChannelRights = UserRights::AdminChannelMap();

    // The grid outlives the logic layer: the live module holds its windows until it is released.
    std::unique_ptr<QWidget> pageHolder(new QWidget);
    FatherTabWidget window;
    QWidget *page = pageHolder.get();
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new COrganizationswnd(0, page);
    auto *grid = new CVideoWnd(page, WND_TYPE_LIVE, 75);
    layout->addWidget(panel);
    layout->addWidget(grid, 1);
    grid->SetShowWndNo(4);
    context->m_nLiveWndCount = 4;
    for (int i = 0; i < 75; ++i)
        context->SetPreviewWndWidget(grid->GetHWND(i), grid->GetWndHandle(i), i, 0);
    // What the live page does: follows the active window both ways, shows captions, takes drops.
    QObject::connect(panel->commands(), &CDeviceTreeCommands::sig_setActiceWnd, grid, [grid, context](int wnd) {
        if (wnd / 1000 == 0) {
            grid->SetActiveWnd(wnd % 1000);
            context->m_nActiveWnd[0] = grid->activeWndNo();
        }
    });
    QObject::connect(grid, &CVideoWnd::sig_activeWnd, grid, [context](int i) { context->m_nActiveWnd[0] = i; });
    QObject::connect(grid, &CVideoWnd::sig_DragEvent, panel, &COrganizationswnd::slot_DragEvent);
    QObject::connect(&window, &FatherTabWidget::sig_SetWndTitle, grid, [grid](int wnd, int type, QString text) {
        if (type == 0 && wnd / 1000 == 0)
            grid->SetTitle(wnd % 1000, text);
    });
    QObject::connect(&window, &FatherTabWidget::sig_SetWndMessage, grid, [grid](int wnd, int type, QString text) {
        if (type == 0 && wnd / 1000 == 0)
            grid->SetMessage(wnd % 1000, text);
    });
    // The live page's reconnect timer: a window waiting for its device opens again on its return.
    CLiveReconnectTimer reconnect(0, [grid](int wnd, const QString &text) { grid->SetMessage(wnd % 1000, text); });
    QObject::connect(&window, &FatherTabWidget::sig_startReconnectTimer, &reconnect, &CLiveReconnectTimer::Start);
    QObject::connect(&window, &FatherTabWidget::sig_LoginDevice, &reconnect,
                     [&reconnect](long devId) { reconnect.DeviceLoggedIn(int(devId)); });
    ShotHost host(&window, panel, grid);
    CRealPlayHandle::GetInstance()->SetHost(&host);
    page->resize(1000, 560);
    page->setWindowTitle(QStringLiteral("Device tree and live grid"));
    page->show();

    bool ok = item(panel, kGate) && item(panel, kDock);
    if (ok) {
        DoubleClickItem(panel->Devicetree(), item(panel, kGate));
        ok = ShotWaitFor([&] { return hasVideo(grid, 0); });
        std::printf("double-click on the logged-out camera: %s, active window now %d\n",
                    ok ? "logged in, video in window 0" : "FAILED", grid->activeWndNo());
    }
    if (ok) {
        // The drop of the second camera on window 3, as the grid reports it.
        QTreeWidgetItem *dragged = item(panel, kDock);
        panel->Devicetree()->setCurrentItem(dragged);
        emit grid->sig_DragEvent(dragged, 3);
        ok = ShotWaitFor([&] { return hasVideo(grid, 3); });
        std::printf("drop of the second camera on window 3: %s\n", ok ? "video in window 3" : "FAILED");
        ShotWaitFor([&] { return !grid->Title(3).isEmpty() && !grid->Title(0).isEmpty(); }, 5000);
        // A few more pictures, so the capture shows running video.
        const qint64 until = QDateTime::currentMSecsSinceEpoch() + 1500;
        ShotWaitFor([&] { return QDateTime::currentMSecsSinceEpoch() > until; });
    }
    const QString path = QStringLiteral("%1/devicetree_skin%2.png").arg(folder).arg(context->m_nStyle);
    const bool saved = page->grab().save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    ok = ok && talkDropShots(panel, grid, folder, context->m_nStyle);
    for (int devId : {kGate, kDock, kYard})
        CRealPlayHandle::GetInstance()->CloseChannelWindows(devId, 0);
    ShotWaitFor(
        [&] {
            return context->FindOpenPreviewWnd(kGate, 0) == nullptr && context->FindOpenPreviewWnd(kDock, 0) == nullptr
                && context->FindOpenPreviewWnd(kYard, 0) == nullptr;
        },
        5000);
    CRealPlayHandle::GetInstance()->SetHost(nullptr);
    window.on_closeBtn_clicked(false, false);
    return ok && saved ? 0 : 1;
}

bool writeDeviceList(const QVector<int> &ports)
{
    QByteArray devices;
    const char *names[] = {"Gate camera", "Dock camera", "Yard recorder"};
    const int ids[] = {kGate, kDock, kYard};
    for (int i = 0; i < 3; ++i) {
        const bool recorder = ids[i] == kYard; // a Ferrund recorder of two channels, which talks
        devices += QStringLiteral("<Device ID=\"%1\" bIp=\"0\" MAC=\"\" DevName=\"%2\" Adress=\"127.0.0.1\" "
                                  "Port=\"%3\" UserName=\"admin\" PassWord=\"admin\" TotalChannel=\"%4\" "
                                  "DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"%5\" DevType=\"%6\" OrgID=\"0\" />")
                       .arg(ids[i])
                       .arg(QString::fromLatin1(names[i]))
                       .arg(ports.at(i))
                       .arg(recorder ? 2 : 1)
                       .arg(recorder ? 5 : 9)
                       .arg(recorder ? 0 : 2)
                       .toUtf8();
    }
    return WriteDeviceList(devices, 20);
}
} // namespace

int main(int argc, char **argv)
{
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".")).absolutePath();
    if (argc > 4 && qstrcmp(argv[2], "--skin") == 0) {
        g_simulatorPort = QString::fromLocal8Bit(argv[4]);
        return runSkin(argc, argv, folder);
    }

    QDir().mkpath(folder);
    QCoreApplication app(argc, argv);
    DevsimTestProcess sim;
    const QString camera =
        QStringLiteral("family=\"Pelmark\" kind=\"IPC\" channels=\"1\" user=\"admin\" password=\"admin\" "
                       "width=\"352\" height=\"288\" name=");
    const QString recorder =
        QStringLiteral("name=\"yard\" family=\"Ferrund\" kind=\"NVR\" channels=\"2\" user=\"admin\" "
                       "password=\"admin\" width=\"352\" height=\"288\"");
    if (!sim.start({camera + QStringLiteral("\"gate\""), camera + QStringLiteral("\"dock\""), recorder})) {
        std::printf("FAILED to start the device simulator\n");
        return 1;
    }
    bool ok = true;
    for (int skin : {1, 2}) {
        if (!PrepareDataDir(skin, "[System]\nLanguage=English\n") || !writeDeviceList(sim.ports)) {
            std::printf("FAILED to prepare the data folder %s\n", qPrintable(WindowDataDir()));
            return 1;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {folder, QStringLiteral("--skin"), QString::number(skin), QString::number(sim.servicePort)});
        ok = child.waitForFinished(180000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && ok;
    }
    return ok ? 0 : 1;
}

#include "DeviceTreeShots.moc"
