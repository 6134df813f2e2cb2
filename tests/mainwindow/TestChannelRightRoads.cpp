// A limited user on every road that opens a channel, in the main window as main() builds it (its
// logic bus and pump, the logic layer replaced by a router that only keeps what it is sent): the user
// may see and play back channel 1 of the recorder only. A channel outside the rights stays closed (no
// open reaches the logic layer, nor a login for it) and its window says why; the allowed one opens.
// A saved view and the restored preview hold the road's channel between two refused ones: every
// window the user may see opens, and each refused one says why.
#include <QtTest>

#include "WindowFixture.h"
#include "mainwindow/CGuiCenter.h"
#include "model/CAlarmLinkEvent.h"
#include "model/CPlaybackStore.h"
#include "model/StoreResult.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLTask.h"
#include "model/XMLViewInfo.h"
#include "model/XMLWindow.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "msg/PlaybackMsgFields.h"
#include "pages/emap/CMapScene.h"
#include "pages/emap/CMapView.h"
#include "pages/emap/CViewDialog.h"
#include "pages/emap/MapFixture.h"
#include "pages/liveview/CDeviceTreeMenu.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/CViewTreeWidget.h"
#include "pages/liveview/LiveViewPageFactory.h"
#include "pages/playback/CPlayBackWidget.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CChannelGate.h"
#include "video/CProcessMonitorProject.h"
#include "video/CProjectCommandHandler.h"
#include "video/CRealPlayHandle.h"
#include "widgets/CDeviceTreeWidget.h"

#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <memory>

namespace {
enum { Recorder = 10, LoggedIn = 2 };
enum Road { TOUR, ALARM_VIDEO, EMAP_SPOT, PLAYBACK, DOWNLOAD, SAVED_VIEW, TREE_OPEN_ALL, RESTORED };
// The windows of a saved view or of the restored preview: the road's channel in window 1, between
// two channels outside the rights.
const int kViewWindow = 1;
const QList<QPair<int, int>> kRefusedAround = {{0, 1}, {2, 2}};

const char kDevices[] =
    "<Device ID=\"10\" bIp=\"0\" DevName=\"NVR\" Adress=\"127.0.0.1\" Port=\"1\" TotalChannel=\"4\" "
    "DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"3\" DevType=\"4\" OrgID=\"0\" />";

bool IsPlaybackRoad(int road)
{
    return road == PLAYBACK || road == DOWNLOAD;
}

bool IsViewRoad(int road)
{
    return road == SAVED_VIEW || road == RESTORED;
}

// The channels of the recorder whose open or start reached the logic layer since the last call.
QList<int> OpenedChannels(int road)
{
    QList<int> channels;
    if (IsPlaybackRoad(road)) {
        for (const Inner_Msg_t &m : KeepingRouter::Take(MSG_PB_START)) {
            Series_Play_Info_t info;
            if (CPlaybackStore::GetInstance()->GetFilePlayback(int(PbStart::session(m)), &info))
                channels << info.nChannel;
        }
        return channels;
    }
    for (const Inner_Msg_t &m : KeepingRouter::Take(MSG_REALPLAY_OPEN))
        if (LiveOpen::device(m) == Recorder)
            channels << int(LiveOpen::channel(m));
    return channels;
}

Series_Play_Info_t FileOf(int channel, int window)
{
    Series_Play_Info_t info;
    info.lDevID = Recorder;
    info.nChannel = channel;
    info.nWndNo = window;
    info.vecFiles.resize(1);
    std::memset(info.vecFiles.data(), 0, sizeof(VG_Record_File_Info));
    info.vecFiles[0].tStart = 1700000000;
    info.vecFiles[0].tEnd = 1700000600;
    return info;
}

ViewWndRecord SavedWindow(int window, int channel)
{
    ViewWndRecord w;
    w.WndNo = QString::number(window);
    w.RealPlayType = QStringLiteral("1");
    w.DevID = QString::number(Recorder);
    w.ChannelNo = QString::number(channel);
    w.PlayStatus = QStringLiteral("1");
    w.ShowType = QStringLiteral("0");
    return w;
}
} // namespace

class TestChannelRightRoads : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static QString Refused(int kind) { return CChannelGate::RefusedText(kind); }

    static void LogInRecorder()
    {
        DEVICE_INFO *device = CDataCenter::GetInstance()->FindDevice(Recorder);
        QVERIFY(device);
        device->loginHandle = 1;
        device->Release();
        CDataCenter::GetInstance()->SetDeviceLoginState(Recorder, LoggedIn);
    }

    static bool GridSays(CVideoWnd *grid, const QString &text)
    {
        for (int i = 0; i < 16; ++i)
            if (grid->Message(i) == text)
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        PrepareProgram();
        CAppContext::SetLogicRouterFactory(&KeepingRouter::Make);
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(PrepareDataDir(1));
        QVERIFY(WriteDeviceList(kDevices, 20));
    }

    // Each row's window ends with the data center's model: the login loads it again.
    void init()
    {
        LogIn(QStringLiteral("op1"));
        CAppContext *context = CAppContext::GetInstance();
        context->m_nMenuRights = UserRights::kAllMenuRights;
        // Preview and playback on the recorder's first channel, nothing on the others.
        context->m_mapChannelRights = {{UserRights::ChannelKey(Recorder, 0), QStringLiteral("3")}};
        // No logic layer answers an open here: each row starts with the channels idle.
        for (int channel = 0; channel < 4; ++channel)
            CDataCenter::GetInstance()->SetChannelStreamState(CDataCenter::ChannelKey(Recorder, channel),
                                                              ChannelStreamState());
    }

    void everyRoadChecksTheUsersChannelRights_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<int>("channel");
        const QList<QPair<int, const char *>> roads = {
            {TOUR, "tour"},
            {ALARM_VIDEO, "alarm link video"},
            {EMAP_SPOT, "e-map spot"},
            {PLAYBACK, "playback"},
            {DOWNLOAD, "download"},
            {SAVED_VIEW, "saved view"},
            {TREE_OPEN_ALL, "device tree open all"},
            {RESTORED, "restored live windows"},
        };
        for (const auto &road : roads) {
            QTest::addRow("%s outside the rights", road.second) << road.first << 1;
            QTest::addRow("%s inside the rights", road.second) << road.first << 0;
        }
    }
    void everyRoadChecksTheUsersChannelRights()
    {
        QFETCH(int, road);
        QFETCH(int, channel);
        const bool allowed = channel == 0;
        CAppContext *context = CAppContext::GetInstance();
        context->m_bRecoverPreview = road == RESTORED;
        // Window and channel of each saved window, in the order saved.
        const QList<QPair<int, int>> saved = {kRefusedAround[0], {kViewWindow, channel}, kRefusedAround[1]};
        if (road == RESTORED) {
            QFile preview(WindowDataDir() + QStringLiteral("/preview.xml"));
            QVERIFY(preview.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QByteArray windows;
            for (const auto &w : saved)
                windows += "<Wnd WndNo=\"" + QByteArray::number(w.first)
                    + "\" RealPlayType=\"1\" DevID=\"10\" ChannelNo=\"" + QByteArray::number(w.second)
                    + "\" PlayStatus=\"1\" ShowType=\"0\" />";
            preview.write("<?xml version=\"1.0\"?><preview><monitor ScreenNumber=\"4\">" + windows
                          + "</monitor></preview>");
        }
        if (road == SAVED_VIEW) {
            const QString group = QStringLiteral("views %1").arg(channel);
            QCOMPARE(XMLViewInfo::AddGroup(group), int(STORE_OK));
            QMap<QString, QString> groups;
            XMLViewInfo::GetGroupList(groups);
            ViewRecord view;
            view.Groudid = groups.key(group);
            view.Name = QStringLiteral("view %1").arg(channel);
            view.ScreenNumber = QStringLiteral("4");
            for (const auto &w : saved)
                view.wnds << SavedWindow(w.first, w.second);
            QCOMPARE(XMLViewInfo::AddView(view), int(STORE_OK));
        }
        std::unique_ptr<MapFixture> map; // outlives the window and the map view in it
        FatherTabWidget window;
        window.resize(1024, 768);
        // The live page as a tab of the window, which it goes with.
        window.slot_TabOpen(TAB_LIVEVIEW, 0);
        auto *live = qobject_cast<CLiveViewWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_LIVEVIEW, 0));
        QVERIFY(live);
        LogInRecorder();
        window.RestoreLastPage();
        window.show();
        KeepingRouter::Take(0);

        std::function<QString()> told; // what the window of the road says
        // The download list's last status line, taken on this thread (the pump emits it on its own).
        std::unique_ptr<QObject> lines;
        auto lastLine = std::make_shared<QString>();
        switch (road) {
        case TOUR: {
            XMLMonitorScheme scheme;
            XMLPlan *plan = scheme.AddPlan("administrator's plan");
            auto *task = new XMLTask(0, "t", 1, 60);
            task->GetWindow(0)->AddChannel(Recorder, channel, 0, 20, -1);
            plan->AddTask(task);
            CProcessMonitorProject runner(CProjectCommandHandler::GetInstance(), &scheme);
            runner.SetProject(plan, true);
            runner.Tick(CProcessMonitorProject::NowMs());
            told = [live] { return live->Grid()->Message(0); };
            break;
        }
        case ALARM_VIDEO: {
            auto *dialog = window.findChild<CAlarmVideoDlg *>();
            QVERIFY(dialog);
            CAlarmLinkEvent linkage(1);
            linkage.Open = 1;
            linkage.WndCount = 4;
            AlarmLinkPolicy policy;
            policy.DevID = Recorder;
            policy.Channel = int16_t(channel);
            policy.window = 0;
            policy.stayTime = 30;
            linkage.AddPolicy(policy);
            QCOMPARE(dialog->ShowAlarmLinkVideo(0, Recorder, channel, 1, &linkage), 0);
            told = [dialog] { return dialog->Grid()->Message(0); };
            break;
        }
        case EMAP_SPOT: {
            map = std::make_unique<MapFixture>(m_dir.path() + QStringLiteral("/map%1").arg(channel));
            const int hall = map->AddMap(QStringLiteral("hall"), 800, 600);
            auto *view = new CMapView(&map->store, false, &window);
            view->setPopupIndex(0);
            view->setMapInfo(map->store.MapInfo(), map->store.ImageInfo());
            view->showMap(hall);
            QVERIFY(view->addDevice(Recorder, channel, 1, QPoint(100, 100)));
            // The operator's click on the spot.
            emit view->currentMap()->itemClicked(CMapStore::SpotKey(Recorder, 1, channel));
            QVERIFY(view->preview()->isVisible());
            told = [view] { return view->preview()->message(); };
            break;
        }
        case PLAYBACK: {
            window.slot_TabOpen(TAB_PLAYBACK, 0);
            auto *page = qobject_cast<CPlayBackWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_PLAYBACK));
            QVERIFY(page);
            Series_Play_Info_t info = FileOf(channel, 2);
            QVERIFY(CPlaybackHandle::GetInstance()->StartFilePlayback(&info));
            told = [page] { return page->Grid()->Message(2); };
            break;
        }
        case DOWNLOAD: {
            window.slot_TabOpen(TAB_PLAYBACK, 0);
            auto *page = qobject_cast<CPlayBackWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_PLAYBACK));
            QVERIFY(page);
            lines = std::make_unique<QObject>();
            connect(
                page, &CPlayBackWidget::sig_FlushDownLoadStatus, lines.get(),
                [lastLine](ulong, int, const QString &text) { *lastLine = text; }, Qt::QueuedConnection);
            Series_Play_Info_t info = FileOf(channel, -1);
            QVERIFY(CPlaybackHandle::GetInstance()->StartFileDownload(
                &info, m_dir.path() + QStringLiteral("/clip%1.mp4").arg(channel)));
            told = [lastLine] { return *lastLine; };
            break;
        }
        case SAVED_VIEW: {
            live->findChild<QPushButton *>(QStringLiteral("btnView"))->click();
            auto *views = live->findChild<CViewTreeWidget *>();
            QVERIFY(views);
            const auto found = views->treeWidget()->findItems(QStringLiteral("view %1").arg(channel),
                                                              Qt::MatchExactly | Qt::MatchRecursive);
            QVERIFY(!found.isEmpty());
            views->treeWidget()->setCurrentItem(found.first());
            DoubleClickItem(views->treeWidget(), found.first());
            told = [live] { return live->Grid()->Message(kViewWindow); };
            break;
        }
        case TREE_OPEN_ALL: {
            COrganizationswnd *panel = LiveViewPageTree(live);
            QVERIFY(panel);
            QTreeWidgetItem *device = FindNode(panel->Devicetree(), OrgTreeNode::Device, Recorder);
            QVERIFY(device);
            panel->Devicetree()->setCurrentItem(device);
            QScopedPointer<QMenu> menu(panel->BuildMenu(device));
            QAction *openAll = nullptr;
            for (QAction *a : menu->actions())
                if (a->data().toInt() == CDeviceTreeMenu::OpenAll)
                    openAll = a;
            QVERIFY(openAll);
            openAll->trigger();
            told = [live] {
                return GridSays(live->Grid(), Refused(UserRights::Preview)) ? Refused(UserRights::Preview) : QString();
            };
            break;
        }
        case RESTORED: told = [live] { return live->Grid()->Message(kViewWindow); }; break;
        default: QFAIL("no such road");
        }

        const QString refused = Refused(IsPlaybackRoad(road) ? UserRights::PlaybackKind : UserRights::Preview);
        QList<int> opened;
        if (allowed) {
            // The restored window opens once the reconnect timer finds the device logged in.
            QTRY_VERIFY_WITH_TIMEOUT((opened += OpenedChannels(road)).contains(0), 20000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(told(), refused, 20000);
            QVERIFY2(!OpenedChannels(road).contains(channel), "the refused channel reached the logic layer");
        }
        if (IsViewRoad(road)) {
            // The windows around it say why they stay closed, whether the road's channel opened or not.
            for (const auto &w : kRefusedAround)
                QTRY_COMPARE_WITH_TIMEOUT(live->Grid()->Message(w.first), refused, 20000);
            opened += OpenedChannels(road);
            for (const auto &w : kRefusedAround)
                QVERIFY2(!opened.contains(w.second), "a refused channel reached the logic layer");
        }
        for (int i = 0; i < 4; ++i)
            CRealPlayHandle::GetInstance()->CloseWindow(i, CRealPlayHandle::KIND_LIVE);
        context->m_bRecoverPreview = false;
    }
};

QTEST_MAIN(TestChannelRightRoads)
#include "TestChannelRightRoads.moc"
