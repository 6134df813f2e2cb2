// Screenshots of the device tree beside a live grid, with video opened from the tree:
// devicetree_shots <folder>, under a display (xvfb-run -a .../devicetree_shots/bin/devicetree_shots /tmp/shots).
// The device simulator serves two cameras listed in "data.xml", both logged out; the main window
// runs the logic layer; a stand-in for the live page holds the tree of page 0 and a 4-window grid.
// The first camera is double-clicked (the controller logs it in and opens its video in the active
// window 0) and the second is dropped on window 3. One picture per skin, each skin in a child
// process of this program.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QProcess>
#include <cstdio>
#include <memory>

#include "app/AppStartup.h"
#include "app/CInitLanguage.h"
#include "mainwindow/CMainWindowLiveHost.h"
#include "mainwindow/WindowFixture.h"
#include "pages/liveview/CDeviceTreeBuilder.h"
#include "pages/liveview/CDeviceTreeCommands.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/TreeShotHost.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CRealPlayHandle.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/MyMimeData.h"

namespace {
const int kGate = 7, kDock = 8;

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

int runSkin(int argc, char **argv, const QString &folder)
{
    QApplication app(argc, argv);
    CAppContext *context = StartAsAdministrator(app);
    context->LoadImages();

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
    for (int devId : {kGate, kDock})
        CRealPlayHandle::GetInstance()->CloseChannelWindows(devId, 0);
    ShotWaitFor(
        [&] {
            return context->FindOpenPreviewWnd(kGate, 0) == nullptr && context->FindOpenPreviewWnd(kDock, 0) == nullptr;
        },
        5000);
    CRealPlayHandle::GetInstance()->SetHost(nullptr);
    window.on_closeBtn_clicked(false, false);
    return ok && saved ? 0 : 1;
}

bool writeDeviceList(const QVector<int> &ports)
{
    QByteArray devices;
    const char *names[] = {"Gate camera", "Dock camera"};
    for (int i = 0; i < 2; ++i)
        devices +=
            QStringLiteral("<Device ID=\"%1\" bIp=\"0\" MAC=\"\" DevName=\"%2\" Adress=\"127.0.0.1\" Port=\"%3\" "
                           "UserName=\"admin\" PassWord=\"admin\" TotalChannel=\"1\" DigitChannel=\"0\" "
                           "AlarmChannel=\"0\" DevFac=\"9\" DevType=\"2\" OrgID=\"0\" />")
                .arg(i == 0 ? kGate : kDock)
                .arg(QString::fromLatin1(names[i]))
                .arg(ports.at(i))
                .toUtf8();
    return WriteDeviceList(devices, 20);
}
} // namespace

int main(int argc, char **argv)
{
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".")).absolutePath();
    if (argc > 3 && qstrcmp(argv[2], "--skin") == 0)
        return runSkin(argc, argv, folder);

    QDir().mkpath(folder);
    QCoreApplication app(argc, argv);
    DevsimTestProcess sim;
    const QString camera =
        QStringLiteral("family=\"Pelmark\" kind=\"IPC\" channels=\"1\" user=\"admin\" password=\"admin\" "
                       "width=\"352\" height=\"288\" name=");
    if (!sim.start({camera + QStringLiteral("\"gate\""), camera + QStringLiteral("\"dock\"")})) {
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
        child.start(QCoreApplication::applicationFilePath(), {folder, QStringLiteral("--skin"), QString::number(skin)});
        ok = child.waitForFinished(180000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && ok;
    }
    return ok ? 0 : 1;
}

#include "DeviceTreeShots.moc"
