/*
 * Drives the device tree panel the way the operator does and checks the commands that reach the
 * live view. Panel wires a COrganizationswnd to RecordingOps, which logs each requested operation
 * as text such as "open 10 0 s2 w1073 f1", with the window given as page * 1000 + index. Panel
 * also answers the commands' signals for the active window and the window count, as the live page
 * does. Menu contents are checked as functions of CDeviceTreeMenu::Input, and window stepping
 * through CDeviceTreeWindowStep's static functions. Double clicks, drops and menu actions run on
 * real panels. SetOpen marks windows of page 3, so cleanup resets all 75 of them before the model
 * is dropped.
 */
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include "TreeFixture.h"
#include "app/AppMetaTypes.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "pages/liveview/CDeviceTreeBuilder.h"
#include "pages/liveview/CDeviceTreeCommands.h"
#include "pages/liveview/CDeviceTreeMenu.h"
#include "pages/liveview/CDeviceTreeWindowStep.h"
#include "pages/liveview/CLivePageHost.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrganizationswnd.h"
#include "video/CLiveViewHost.h"
#include "video/CRealPlayHandle.h"
#include "video/RecordingBus.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CSearchEdit.h"

using namespace TreeFixture;
using Step = CDeviceTreeWindowStep;
// Registers the placement list so the data columns and QFETCH below can carry it.
Q_DECLARE_METATYPE(QList<Step::Placement>)

// What the operator does with the device tree: double-click and drop, the context menus of each
// device state and family, and the commands that step through the page's windows.
class TestDeviceTreeCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // take() returns the operations logged since the last call and clears them; init calls it to
    // drop whatever a previous test left.
    RecordingOps m_ops;

    // A panel whose page answers as the live page will: the active window follows the tree's
    // requests and a request for more windows sets the smallest layout that holds them.
    std::unique_ptr<COrganizationswnd> Panel(int page)
    {
        auto panel = std::make_unique<COrganizationswnd>(page);
        panel->SetOps(&m_ops);
        // wndId carries the page in the thousands: 2006 makes window 6 of page 2 active.
        connect(panel->commands(), &CDeviceTreeCommands::sig_setActiceWnd, panel.get(),
                [](int wndId) { CAppContext::GetInstance()->m_nActiveWnd[wndId / 1000] = wndId % 1000; });
        connect(
            panel->commands(), &CDeviceTreeCommands::sig_ChangeWndNum, panel.get(),
            [](int n) {
                // Picks the smallest layout that holds n windows: 10 gives 16, 16 gives 16, and
                // anything above 64 stays 64.
                int layout = 64;
                for (int l : {1, 4, 6, 8, 9, 16, 36, 64})
                    if (n <= l) {
                        layout = l;
                        break;
                    }
                CAppContext::GetInstance()->m_nLiveWndCount = layout;
            },
            Qt::DirectConnection);
        return panel;
    }

    static void DoubleClick(COrganizationswnd &panel, QTreeWidgetItem *item)
    {
        // The handler is given the current index, so the item is made current first.
        panel.Devicetree()->setCurrentItem(item);
        panel.OnNMDblclkTree1(panel.Devicetree()->currentIndex());
    }

    // The channel plays: its stream is open and a window of page 3 shows it.
    static void SetOpen(int devId, int channel, int stream)
    {
        ChannelStreamState state;
        state.isOpen = 1;
        state.streamType = stream;
        CDataCenter::GetInstance()->SetChannelStreamState(CDataCenter::ChannelKey(devId, channel), state);
        // Channel c is shown in window 74 - c of page 3, so channels 0 and 2 land in windows 74
        // and 72.
        CPlayWndInfo *wnd = CAppContext::GetInstance()->GetPreviewWnd(3, ShowingWindow - channel);
        wnd->m_nMode = 1;
        wnd->m_nDeviceId = devId;
        wnd->m_nChannel = channel;
    }
    // 74 is the last window index of a page, as Next(74) wrapping to 0 shows below.
    enum { ShowingWindow = 74 };

    // Captions and posted messages of the live-view controller.
    class Host : public CLiveViewHost, public KeptBusPosts
    {
    public:
        // The window ids the controller has asked to caption, in order.
        QList<int> titled;
        void SetWndTitle(int wnd, int, const QString &) override { titled << wnd; }
    };

private slots:
    void initTestCase()
    {
        QVERIFY(SetupProcess());
        RegisterAppMetaTypes();
    }
    void init()
    {
        m_dir = Start();
        QVERIFY(m_dir);
        // Discards operations left over from a previous test.
        m_ops.take();
    }
    void cleanup()
    {
        // The app context outlives each test, so the windows SetOpen marked are reset here.
        for (int i = 0; i < 75; ++i)
            CAppContext::GetInstance()->GetPreviewWnd(3, i)->Reset();
        m_dir.reset();
        CDataCenter::ReleaseInstance();
    }

    void menuEntriesByStateAndFamily_data()
    {
        QTest::addColumn<int>("nodeType");
        QTest::addColumn<int>("loginState");
        QTest::addColumn<int>("fac");
        QTest::addColumn<int>("devType");
        QTest::addColumn<int>("connectType");
        // 1: talk channel with a talk format and the Devices CFG right, 2: the same without the right,
        // 3: talk channel and the right, no talk format
        QTest::addColumn<int>("extra");
        QTest::addColumn<QList<int>>("entries");
        QTest::newRow("channel") << 2 << 2 << 3 << 4 << 0 << 0 << QList<int>{305, 306};
        QTest::newRow("alarm output") << 3 << 2 << 3 << 4 << 0 << 0 << QList<int>{};
        QTest::newRow("typed group") << 4 << 0 << 0 << 0 << 0 << 0 << QList<int>{};
        QTest::newRow("logged-out camera") << 1 << 0 << 9 << 2 << 0 << 0 << QList<int>{305, 306, 328};
        QTest::newRow("logged-out camera of adapter 12") << 1 << 0 << 12 << 3 << 0 << 0 << QList<int>{328};
        QTest::newRow("logged-out recorder") << 1 << 0 << 9 << 4 << 0 << 0 << QList<int>{328};
        QTest::newRow("adapter 1 camera") << 1 << 2 << 1 << 2 << 0 << 0 << QList<int>{301, 305, 306, 329};
        QTest::newRow("adapter 1 recorder") << 1 << 2 << 1 << 4 << 0 << 1 << QList<int>{329};
        QTest::newRow("configurable recorder with talk")
            << 1 << 2 << 0 << 1 << 0 << 1 << QList<int>{300, 301, 302, 303, 307, 308, 309, 310, 329};
        QTest::newRow("no Devices CFG right")
            << 1 << 2 << 0 << 1 << 0 << 2 << QList<int>{301, 302, 303, 307, 308, 309, 310, 329};
        QTest::newRow("recorder by P2P_V1") << 1 << 2 << 0 << 1 << 3 << 0 << QList<int>{303, 309, 310, 329};
        QTest::newRow("cloud recorder") << 1 << 2 << 0 << 1 << 9 << 0 << QList<int>{303, 307, 308, 309, 310, 329};
        QTest::newRow("adapter 4 recorder") << 1 << 2 << 4 << 4 << 0 << 0 << QList<int>{303, 308, 309, 310, 329};
        QTest::newRow("adapter 12 recorder") << 1 << 2 << 12 << 4 << 0 << 0 << QList<int>{303, 310, 329};
        QTest::newRow("adapter 6 recorder") << 1 << 2 << 6 << 4 << 0 << 0 << QList<int>{307, 308, 309, 310, 329};
        QTest::newRow("adapter 10 camera") << 1 << 2 << 10 << 2 << 0 << 0 << QList<int>{301, 305, 306, 329};
        QTest::newRow("IPC6000 of adapter 0") << 1 << 2 << 0 << 3 << 0 << 1 << QList<int>{302, 305, 306, 329};
        // A talk that would always be refused is not offered.
        QTest::newRow("talk channel without a talk format")
            << 1 << 2 << 0 << 1 << 0 << 3 << QList<int>{300, 301, 303, 307, 308, 309, 310, 329};
        QTest::newRow("camera of adapter 4 without a talk format")
            << 1 << 2 << 4 << 2 << 0 << 3 << QList<int>{305, 306, 329};
        QTest::newRow("connection lost") << 1 << 3 << 0 << 1 << 0 << 1 << QList<int>{};
    }
    void menuEntriesByStateAndFamily()
    {
        QFETCH(int, nodeType);
        QFETCH(int, loginState);
        QFETCH(int, fac);
        QFETCH(int, devType);
        QFETCH(int, connectType);
        QFETCH(int, extra);
        QFETCH(QList<int>, entries);
        CDeviceTreeMenu::Input input;
        input.nodeType = nodeType;
        input.deviceKnown = true;
        input.loginState = loginState;
        input.device.fac = fac;
        input.device.devType = devType;
        input.device.connectType = connectType;
        // An "extra" value of 0 gives no talk channel, no talk format and no right.
        input.device.talkChannels = extra ? 1 : 0;
        input.device.talkFormat = extra == 1 || extra == 2;
        input.menuRights = extra == 1 || extra == 3 ? UserRights::DevicesCfg : 0;
        QCOMPARE(CDeviceTreeMenu::Entries(input), entries);
        // With the device unknown, every node type in these rows gets an empty menu; node type 0
        // is left out of this check.
        input.deviceKnown = false;
        if (nodeType != 0)
            QCOMPARE(CDeviceTreeMenu::Entries(input), QList<int>{});
    }

    void groupMenusAndTheCloudGroups()
    {
        // The main window says whether the user may change devices and groups.
        struct ChangingHost : CLivePageHost
        {
            bool may = false;
            // The host installs itself as the page host for its lifetime and removes itself on
            // destruction, so the static pointer never outlives this local.
            ChangingHost() { CLiveViewWidget::SetPageHost(this); }
            ~ChangingHost() override { CLiveViewWidget::SetPageHost(nullptr); }
            QObject *MainWindow() override { return nullptr; }
            int PostLogicMsg(Inner_Msg_t *) override { return 0; }
            void updateView() override {}
            bool MayChangeDevices() override { return may; }
        } host;
        CDataCenter *center = CDataCenter::GetInstance();
        auto panel = Panel(0);
        QTreeWidget *tree = panel->Devicetree();
        // Without the right no group command is offered, on a group or on the empty space.
        QCOMPARE(panel->MenuEntries(FindItem(tree, OrgTreeNode::Group, RootGroup)), QList<int>{});
        QCOMPARE(CDeviceTreeMenu::EmptySpaceEntries(false), QList<int>{});
        // With the right, the empty space offers only AddGroup.
        QCOMPARE(CDeviceTreeMenu::EmptySpaceEntries(true), QList<int>{CDeviceTreeMenu::AddGroup});
        host.may = true;
        // No cloud group exists: the root group (id 0) is an ordinary group.
        QCOMPARE(panel->MenuEntries(FindItem(tree, OrgTreeNode::Group, RootGroup)), (QList<int>{319, 321}));
        GroupOrgRecord cloud;
        cloud.nParentId = RootGroup;
        // A group named "vennel" is taken as the cloud group: it gets no entries, while the root
        // keeps its own.
        qstrcpy(cloud.szName, "vennel");
        const int cloudId = center->AddGroupOrg(&cloud);
        panel->builder()->slot_AddGroupOrg(cloudId);
        QCOMPARE(panel->MenuEntries(FindItem(tree, OrgTreeNode::Group, cloudId)), QList<int>{});
        QCOMPARE(panel->MenuEntries(FindItem(tree, OrgTreeNode::Group, RootGroup)), (QList<int>{319, 321}));

        // The talk entry names the device that talks.
        LogIn(Recorder, 0, 0, 1);
        CAppContext::GetInstance()->m_nTalkDevice = Recorder;
        // BuildMenu returns a menu the caller owns, deleted here through unique_ptr.
        std::unique_ptr<QMenu> menu(panel->BuildMenu(FindItem(tree, OrgTreeNode::Device, Recorder)));
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        QVERIFY(texts.contains("Stop Talk"));
        // With no item, the menu holds one action, whose data is 320.
        std::unique_ptr<QMenu> empty(panel->BuildMenu(nullptr));
        QCOMPARE(empty->actions().size(), 1);
        QCOMPARE(empty->actions()[0]->data().toInt(), 320);
    }

    void windowSteps_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QList<Step::Placement>>("placed");
        QTest::addColumn<int>("next");
        QList<Step::Placement> sixteen;
        for (int i = 0; i < 16; ++i)
            sixteen.append({i, i});
        // Each placement pairs a channel index with a window; after window 15 of 16 is filled, the
        // next active window wraps to 0.
        QTest::newRow("16 from window 0") << 0 << 16 << 16 << sixteen << 0;
        // From window 2 of 4 only windows 2 and 3 remain, so two channels are placed and the next
        // window wraps to 0.
        QTest::newRow("from window 2 of 4") << 2 << 4 << 4 << QList<Step::Placement>{{0, 2}, {1, 3}} << 0;
        // A count of 0 still places one channel in the active window instead of dividing by it.
        QTest::newRow("no windows counted") << 0 << 0 << 4 << QList<Step::Placement>{{0, 0}} << 0;
        QTest::newRow("last window") << 74 << 75 << 4 << QList<Step::Placement>{{0, 74}} << 0;
        // A count of 200 is held to the page's 75 windows, so from window 73 only windows 73 and
        // 74 are used.
        QTest::newRow("count past the page") << 73 << 200 << 4 << QList<Step::Placement>{{0, 73}, {1, 74}} << 0;
    }
    void windowSteps()
    {
        QFETCH(int, active);
        QFETCH(int, count);
        QFETCH(int, channels);
        QFETCH(QList<Step::Placement>, placed);
        QFETCH(int, next);
        int nextActive = -1;
        QCOMPARE(Step::OpenAll(active, count, channels, &nextActive), placed);
        QCOMPARE(nextActive, next);
    }

    void stepsNeverLeaveThePage()
    {
        QCOMPARE(Step::Next(73), 74);
        QCOMPARE(Step::Next(74), 0);
        QCOMPARE(Step::Previous(0), 74);
        QCOMPARE(Step::Previous(5), 4);
        int next = -1;
        // OpenInRow stops at window 74 after three of five channels and wraps the next window to
        // 0; from window 3 it places both channels and the next window is 5.
        QCOMPARE(Step::OpenInRow(72, 5, &next), (QList<Step::Placement>{{0, 72}, {1, 73}, {2, 74}}));
        QCOMPARE(next, 0);
        QCOMPARE(Step::OpenInRow(3, 2, &next), (QList<Step::Placement>{{0, 3}, {1, 4}}));
        QCOMPARE(next, 5);
    }

    void doubleClicksFillConsecutiveWindowsOfThePage()
    {
        LogIn(Recorder);
        auto panel = Panel(1);
        CAppContext::GetInstance()->m_nActiveWnd[1] = 73;
        // From window 73 of page 1, the three channels go to windows 1073, 1074 and, after
        // wrapping, 1000, which leaves window 1 active.
        for (int channel : {0, 1, 2})
            DoubleClick(*panel, FindItem(panel->Devicetree(), OrgTreeNode::Channel, Recorder, channel));
        QCOMPARE(m_ops.take(),
                 (QStringList{"open 10 0 s2 w1073 f1", "open 10 1 s2 w1074 f1", "open 10 2 s2 w1000 f1"}));
        QCOMPARE(CAppContext::GetInstance()->m_nActiveWnd[1], 1);

        // A channel that shows video closes everywhere instead.
        SetOpen(Recorder, 1, 2);
        DoubleClick(*panel, FindItem(panel->Devicetree(), OrgTreeNode::Channel, Recorder, 1));
        QCOMPARE(m_ops.take(), QStringList{"close 10 1"});

        // A drop on window n opens there; a window past the page opens nothing.
        panel->slot_DragEvent(FindItem(panel->Devicetree(), OrgTreeNode::Channel, Recorder, 3), 40);
        panel->slot_DragEvent(FindItem(panel->Devicetree(), OrgTreeNode::Channel, Recorder, 3), 75);
        QCOMPARE(m_ops.take(), QStringList{"open 10 3 s2 w1040 f1"});
        QCOMPARE(CAppContext::GetInstance()->m_nActiveWnd[1], 41);

        // Dropped while it shows video, a channel moves: closed everywhere, opened where it fell.
        SetOpen(Recorder, 1, 2);
        panel->slot_DragEvent(FindItem(panel->Devicetree(), OrgTreeNode::Channel, Recorder, 1), 5);
        QCOMPARE(m_ops.take(), (QStringList{"close 10 1", "open 10 1 s2 w1005 f1"}));
        QCOMPARE(CAppContext::GetInstance()->m_nActiveWnd[1], 6);
    }

    void doubleClicksOnDevicesAndOutputs()
    {
        auto panel = Panel(0);
        QSignalSpy outputs(panel->commands(), &CDeviceTreeCommands::sig_IoControl);
        DoubleClick(*panel, FindItem(panel->Devicetree(), OrgTreeNode::Device, Recorder)); // logged out: log in
        DoubleClick(*panel, FindItem(panel->Devicetree(), OrgTreeNode::Device, Camera));   // opens channel 0
        QCOMPARE(m_ops.take(), (QStringList{"login 10", "open 11 0 s2 w0 f1"}));
        LogIn(Recorder, 0, 2);
        // Builds the recorder's channel and output rows now that it is logged in.
        panel->builder()->slot_CreateDevChannelItem(nullptr, Recorder, 4, 2, false);
        DoubleClick(*panel, FindItem(panel->Devicetree(), OrgTreeNode::Device, Recorder)); // logged in: nothing
        QTreeWidgetItem *output = FindItem(panel->Devicetree(), OrgTreeNode::AlarmOutput, Recorder, 1);
        // A double click on an output emits sig_IoControl and records no operation.
        DoubleClick(*panel, output);
        panel->builder()->slot_SetChannelImage(Recorder, 1, 0, false, true); // the result came back: on
        DoubleClick(*panel, output);
        QVERIFY(m_ops.take().isEmpty());
        QCOMPARE(outputs.count(), 2);
        // The first request is for device 10 as a long, output 1, and state true while the output
        // shows off; once outputOn is 1, the second request asks for false.
        QCOMPARE(outputs[0], (QList<QVariant>{QVariant::fromValue(10L), 1, 1, true}));
        QCOMPARE(outputs[1][3].toBool(), false);
    }

    void streamRules_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("fac");
        QTest::addColumn<int>("connectType");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("showMode");
        QTest::addColumn<QString>("open");
        // The two automatic rows differ only in show mode: 0 opens s2 and 2 opens s1.
        QTest::newRow("automatic sub") << int(Recorder) << 3 << 0 << 0 << 0 << "open 10 0 s2 w0 f1";
        QTest::newRow("automatic main") << int(Recorder) << 3 << 0 << 0 << 2 << "open 10 0 s1 w0 f1";
        // connectType 5 opens with f0; on adapter 4 it picks s1 for the recorder but s2 for the
        // camera.
        QTest::newRow("P2P_V3 channel") << int(Recorder) << 3 << 5 << 0 << 1 << "open 10 0 s2 w0 f0";
        QTest::newRow("P2P_V3 channel of adapter 4") << int(Recorder) << 4 << 5 << 0 << 0 << "open 10 0 s1 w0 f0";
        // Channel 4 opens s1 f0 under the same settings that give channel 0 s2 f1.
        QTest::newRow("first extra channel") << int(Recorder) << 3 << 0 << 4 << 0 << "open 10 4 s1 w0 f0";
        QTest::newRow("camera of adapter 4") << int(Camera) << 4 << 0 << 0 << 0 << "open 11 0 s1 w0 f0";
        QTest::newRow("P2P_V3 camera of adapter 4") << int(Camera) << 4 << 5 << 0 << 0 << "open 11 0 s2 w0 f0";
    }
    void streamRules()
    {
        QFETCH(int, device);
        QFETCH(int, fac);
        QFETCH(int, connectType);
        QFETCH(int, channel);
        QFETCH(int, showMode);
        QFETCH(QString, open);
        LogIn(device, 1);
        // DevFac and bIp are the fields that the fac and connectType columns feed.
        EditDevice(device, [&](DEVICE_INFO &d) {
            d.DevFac = fac;
            d.bIp = connectType;
        });
        CAppContext::GetInstance()->m_nLiveShowMode = showMode;
        auto panel = Panel(0);
        // The camera is double-clicked on its device item, which opens its channel 0.
        const int nodeType = device == Camera ? OrgTreeNode::Device : OrgTreeNode::Channel;
        DoubleClick(*panel, FindItem(panel->Devicetree(), nodeType, device, channel));
        QCOMPARE(m_ops.take(), QStringList{open});
    }

    void warningsGuardRecordingsAndTours()
    {
        LogIn(Recorder);
        auto panel = Panel(0);
        QTreeWidgetItem *channel = FindItem(panel->Devicetree(), OrgTreeNode::Channel, Recorder, 0);
        // The seam answers each dialog with the last answerResult and keeps the dialogs shown for
        // takeShown.
        CDialogSeam::Scope seam;
        CPlayWndInfo *active = CAppContext::GetInstance()->GetPreviewWnd(0, 0);

        // A tour window: Cancel abandons, OK goes on.
        CAppContext::GetInstance()->m_nTourRunning = 1;
        // With a tour running, window 0 of page 0 is marked as kind 3; it is the window the tree
        // opens into.
        active->m_nWndKind = 3;
        CDialogSeam::answerResult(0);
        DoubleClick(*panel, channel);
        QVERIFY(m_ops.take().isEmpty());
        QCOMPARE(CDialogSeam::takeShown().value(0).text,
                 QStringLiteral(
                     "The window is touring now. This stops the tour until you close the window again. Continue?"));
        CDialogSeam::answerResult(1);
        DoubleClick(*panel, channel);
        QCOMPARE(m_ops.take(), QStringList{"open 10 0 s2 w0 f1"});
        // Drops the second tour question so the record check below starts with no dialogs shown.
        CDialogSeam::takeShown();

        // A channel recorded locally closes only after the record warning.
        CAppContext::GetInstance()->m_nTourRunning = 0;
        SetOpen(Recorder, 0, 2);
        // The recording flag is keyed the same way as the stream state SetOpen set.
        CDataCenter::GetInstance()->SetChannelRecording(CDataCenter::ChannelKey(Recorder, 0), 1);
        CDialogSeam::answerResult(0);
        DoubleClick(*panel, channel);
        QVERIFY(m_ops.take().isEmpty());
        QCOMPARE(CDialogSeam::takeShown().value(0).text,
                 QStringLiteral("This operation will stop local recording. Continue?"));
        CDialogSeam::answerResult(1);
        DoubleClick(*panel, channel);
        QCOMPARE(m_ops.take(), QStringList{"close 10 0"});
    }

    void streamEntries()
    {
        LogIn(Recorder);
        auto panel = Panel(0);
        QTreeWidget *tree = panel->Devicetree();
        tree->setCurrentItem(FindItem(tree, OrgTreeNode::Channel, Recorder, 2));
        // Window 5 of page 0 is active; SetOpen with stream 1 marks channel 2 as playing the
        // stream the comments below call main.
        CAppContext::GetInstance()->m_nActiveWnd[0] = 5;
        SetOpen(Recorder, 2, 1);
        std::unique_ptr<QMenu> menu(panel->BuildMenu(tree->currentItem()));
        panel->Onmenutriggered(menu->actions()[0]); // main: switches off
        QCOMPARE(m_ops.take(), QStringList{"close 10 2"});
        panel->Onmenutriggered(menu->actions()[1]); // sub on a main stream: reopened, active moves on
        QCOMPARE(m_ops.take(), (QStringList{"close 10 2", "open 10 2 s2 w5 f0"}));
        QCOMPARE(CAppContext::GetInstance()->m_nActiveWnd[0], 6);
        SetOpen(Recorder, 2, 2);
        panel->Onmenutriggered(menu->actions()[0]); // main on a sub stream: the active window stays
        QCOMPARE(m_ops.take(), (QStringList{"close 10 2", "open 10 2 s1 w6 f0"}));
        QCOMPARE(CAppContext::GetInstance()->m_nActiveWnd[0], 6);
    }

    void openAllFillsTheShownWindowsWithoutPassingTheLast()
    {
        EditDevice(Recorder, [](DEVICE_INFO &d) { d.TotalChannel = 16; });
        LogIn(Recorder);
        auto panel = Panel(2);
        QTreeWidget *tree = panel->Devicetree();
        tree->setCurrentItem(FindItem(tree, OrgTreeNode::Device, Recorder));
        QSignalSpy more(panel->commands(), &CDeviceTreeCommands::sig_ChangeWndNum);
        // The temporary menu lives until the end of the statement, so its action is still valid
        // when triggered and is deleted afterwards.
        panel->Onmenutriggered(std::unique_ptr<QMenu>(panel->BuildMenu(tree->currentItem()))->actions().at(1)); // 307
        QCOMPARE(more.count(), 1);
        // The request asks for 16 windows, which Panel turns into a 16-window layout.
        QCOMPARE(more[0][0].toInt(), 16);
        const QStringList calls = m_ops.take();
        // Sixteen close-and-open pairs put channel i into window 2000 + i, after which the active
        // window wraps to 0.
        QCOMPARE(calls.size(), 32);
        QCOMPARE(calls.first(), QStringLiteral("close 10 0"));
        QCOMPARE(calls.at(1), QStringLiteral("open 10 0 s2 w2000 f1"));
        QCOMPARE(calls.last(), QStringLiteral("open 10 15 s2 w2015 f1"));
        QCOMPARE(CAppContext::GetInstance()->m_nActiveWnd[2], 0);

        // On one stream from window 70: channel i into window 70 + i, never past window 74.
        CAppContext::GetInstance()->m_nActiveWnd[2] = 70;
        CAppContext::GetInstance()->m_nLiveWndCount = 64;
        // This menu is a raw pointer, deleted by hand after its action has run.
        QMenu *menu = panel->BuildMenu(tree->currentItem());
        panel->Onmenutriggered(menu->actions().at(2)); // 308
        delete menu;
        const QStringList row = m_ops.take();
        // Five channels fit windows 70 to 74, each closed and opened, which makes ten calls; the
        // active window then wraps to 0.
        QCOMPARE(row.size(), 10);
        QCOMPARE(row.last(), QStringLiteral("open 10 4 s1 w2074 f0"));
        QCOMPARE(CAppContext::GetInstance()->m_nActiveWnd[2], 0);
    }

    void openAllWithNoWindowCountedDoesNotDivideByZero()
    {
        LogIn(Recorder);
        // Built without Panel, so the request for more windows goes unanswered and the count stays
        // 0.
        COrganizationswnd panel(0); // nobody answers the request for windows
        panel.SetOps(&m_ops);
        CAppContext::GetInstance()->m_nLiveWndCount = 0;
        panel.Devicetree()->setCurrentItem(FindItem(panel.Devicetree(), OrgTreeNode::Device, Recorder));
        // Onmenutriggered goes by the action's data, so a bare action serves as the menu entry.
        QAction action;
        action.setData(int(CDeviceTreeMenu::OpenAll));
        panel.Onmenutriggered(&action);
        // Even with no window counted, one channel opens in window 0.
        QCOMPARE(m_ops.take(), (QStringList{"close 10 0", "open 10 0 s2 w0 f1"}));
    }

    void talkSwitchesFromTheTalkingDevice()
    {
        LogIn(Recorder, 0, 0, 1);
        auto panel = Panel(0);
        panel->Devicetree()->setCurrentItem(FindItem(panel->Devicetree(), OrgTreeNode::Device, Recorder));
        QAction talk;
        talk.setData(int(CDeviceTreeMenu::Talk));
        CAppContext::GetInstance()->m_nTalkDevice = 0;
        // Nobody talking: sound off, then the recorder talks. The camera talking: sound off, the
        // camera's talk stopped, then the recorder talks. The recorder talking: its own talk is
        // stopped and nothing starts.
        panel->Onmenutriggered(&talk);
        CAppContext::GetInstance()->m_nTalkDevice = Camera;
        panel->Onmenutriggered(&talk);
        CAppContext::GetInstance()->m_nTalkDevice = Recorder;
        panel->Onmenutriggered(&talk);
        QCOMPARE(m_ops.take(),
                 (QStringList{"nosound", "talk 10 2", "nosound", "stoptalk 11", "talk 10 2", "stoptalk 10"}));

        QSignalSpy posted(panel->commands(), &CDeviceTreeCommands::sig_PostLogicMsg);
        QAction sync;
        sync.setData(int(CDeviceTreeMenu::SyncTime));
        // SyncTime posts one notify message naming the device under the current item.
        panel->Onmenutriggered(&sync);
        QCOMPARE(posted.count(), 1);
        const Inner_Msg_t msg = posted[0][0].value<Inner_Msg_t>();
        QCOMPARE(msg.msgId, int(MSG_SYNC_TIME));
        QCOMPARE(msg.kind, int(MSG_KIND_NOTIFY));
        QCOMPARE(int(msg.param[MSG_PARAM_DEVICE]), int(Recorder));
    }

    // The tree of page 2 opens in page 2's windows, and the caption the controller gives the
    // opened window names that window (page * 1000 + index), not window 5 of page 0.
    void pageTwoOpensAndTitlesItsOwnWindows()
    {
        LogIn(Recorder);
        Host host;
        CRealPlayHandle *controller = CRealPlayHandle::GetInstance();
        // The controller is a singleton; its host and bus are set to locals here and cleared
        // before those locals go.
        controller->SetHost(&host);
        controller->SetBus(host.Bus());
        {
            // Without SetOps, the panel's opens go to the controller, which posts them on the
            // host's bus.
            COrganizationswnd panel(2); // the controller's own operations
            QSignalSpy active(panel.commands(), &CDeviceTreeCommands::sig_setActiceWnd);
            CAppContext::GetInstance()->m_nActiveWnd[2] = 5;
            DoubleClick(panel, FindItem(panel.Devicetree(), OrgTreeNode::Channel, Recorder, 1));
            QCOMPARE(host.posted.size(), 1);
            QCOMPARE(host.posted[0].msgId, int(MSG_REALPLAY_OPEN));
            // Active window 5 of page 2 becomes 2005, and the next window, 2006, is made active.
            QCOMPARE(int(LiveOpen::windowId(host.posted[0])), 2005);
            QCOMPARE(active.value(0).value(0).toInt(), 2006);

            // An open result for that window, as the logic would send it; the controller captions
            // exactly window 2005.
            Inner_Msg_t result;
            result.msgId = MSG_NTF_OPEN_RESULT;
            result.kind = MSG_KIND_NOTIFY;
            OpenResultNotify::channel(result) = 1;
            OpenResultNotify::windowId(result) = 2005;
            OpenResultNotify::device(result) = Recorder;
            OpenResultNotify::windowKind(result) = CRealPlayHandle::KIND_LIVE;
            controller->OnLogicNotify(&result);
            QCOMPARE(host.titled, QList<int>{2005});
        }
        controller->SetHost(nullptr);
        controller->SetBus(nullptr);
        // Window 5 of page 2 is reset here because cleanup only resets page 3.
        CAppContext::GetInstance()->GetPreviewWnd(2, 5)->Reset();
        CRealPlayHandle::ReleaseInstance();
    }

    // Thousands of devices: the panel opens with its groups only, each showing that it can be
    // opened; the operator opens one by keyboard and double-clicks a channel of a logged-in device;
    // what arrived for a group that was not open yet shows when it opens; the search line finds a
    // device of a group never opened.
    void manyDevicesWaitUntilTheirGroupOpens()
    {
        enum { Groups = 100, Devices = 1500 };
        // Device i lives in group 500 + i % 100, so device(g, n) = 1000 + g + n * 100 is the n-th
        // device of group 500 + g: device(7, 2) = 1207 is in group 507.
        auto device = [](int group, int n) { return 1000 + group + n * Groups; };
        QByteArray groups, devices;
        // Groups 500 to 599 all name OrgID 0 as their parent.
        for (int g = 0; g < Groups; ++g)
            groups += QStringLiteral("<Org ID=\"%1\" OrgName=\"Group %2\" OrgID=\"0\" OrgType=\"0\" />")
                          .arg(500 + g)
                          .arg(g)
                          .toUtf8();
        for (int i = 0; i < Devices; ++i)
            devices +=
                DeviceXml(1000 + i, QByteArray("Cam " + QByteArray::number(i)).constData(), 3, 4, 500 + i % Groups);
        m_dir = Start(ModelXml(groups, devices));
        QVERIFY(m_dir);
        LogIn(device(7, 2));
        auto panel = Panel(0);
        QTreeWidget *tree = panel->Devicetree();
        auto count = [tree] {
            int n = 0;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                ++n;
            return n;
        };
        // Root, Site, Floor, the groups, and Site's camera (Site is open for its Floor).
        QCOMPARE(count(), 3 + Groups + 1);
        QTreeWidgetItem *seven = FindItem(tree, OrgTreeNode::Group, 507);
        // The indicator is shown even though the group's devices are not built yet.
        QCOMPARE(seven->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        QVERIFY(!seven->isExpanded());

        // Arriving before group 9 opens: a login and a new name.
        LogIn(device(9, 1));
        Inner_Msg_t notice;
        notice.msgId = MSG_NTF_DEVICE_DISCONNECT;
        notice.kind = MSG_KIND_NOTIFY;
        notice.param[MSG_PARAM_DEVICE] = device(9, 1);
        panel->builder()->slot_OnLogicMsgNotify(notice);
        EditDevice(device(9, 0), [](DEVICE_INFO &d) { qstrncpy(d.DevName, "Renamed", sizeof d.DevName); });
        panel->builder()->slot_UpdateDevice(device(9, 0));
        // An output of a recorder switched on, and one of a recorder that then went offline.
        LogIn(device(9, 2), 0, 2);
        LogIn(device(9, 3), 0, 2);
        panel->builder()->slot_SetChannelImage(device(9, 2), 1, 0, false, true);
        panel->builder()->slot_SetChannelImage(device(9, 3), 0, 0, false, true);
        LoseConnection(device(9, 3));
        notice.param[MSG_PARAM_DEVICE] = device(9, 3);
        panel->builder()->slot_OnLogicMsgNotify(notice);
        LogIn(device(9, 3), 0, 2);
        panel->builder()->slot_OnLogicMsgNotify(notice);
        // None of the changes above built any rows: the count is what it was.
        QCOMPARE(count(), 3 + Groups + 1);

        // A shown, active window is needed for real mouse and key events.
        panel->resize(260, 700);
        panel->show();
        panel->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(panel.get()));
        auto click = [tree](QTreeWidgetItem *item) {
            // The item is scrolled into view first, since a group far down the list has no visible
            // rectangle to click.
            tree->scrollToItem(item);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        };
        click(seven);
        QTRY_COMPARE(QApplication::focusWidget(), tree);
        // The right arrow opens the focused group and builds its 15 devices, 1500 / 100.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(seven->isExpanded());
        QCOMPARE(seven->childCount(), Devices / Groups);
        QTreeWidgetItem *channel = FindItem(tree, OrgTreeNode::Channel, device(7, 2), 1);
        QVERIFY(channel);
        QVERIFY(!FindItem(tree, OrgTreeNode::Channel, device(7, 3), 0)); // not logged in
        QTreeWidgetItem *deviceItem = channel->parent();
        click(deviceItem);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(deviceItem->isExpanded());
        // A double click as the system delivers it: press and release, then the second press.
        click(channel);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(channel).center());
        const QStringList calls = m_ops.take();
        QCOMPARE(calls.size(), 1);
        // Exactly one open is logged, for channel 1 of device 1207.
        QVERIFY2(calls.first().startsWith(QStringLiteral("open %1 1 ").arg(device(7, 2))), qPrintable(calls.first()));

        QTreeWidgetItem *nine = FindItem(tree, OrgTreeNode::Group, 509);
        click(nine);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        // Opening group 509 applies what arrived while it was closed: the rename, the channels of
        // the device that logged in, and the output states.
        QCOMPARE(FindItem(tree, OrgTreeNode::Device, device(9, 0))->text(0), QStringLiteral("Renamed"));
        QVERIFY(FindItem(tree, OrgTreeNode::Channel, device(9, 1), 3));
        auto outputOn = [tree](int dev, int output) {
            QTreeWidgetItem *item = FindItem(tree, OrgTreeNode::AlarmOutput, dev, output);
            return item ? COrgTreeItem::NodeOf(item)->outputOn : -1;
        };
        QCOMPARE(outputOn(device(9, 2), 1), 1);
        QCOMPARE(outputOn(device(9, 2), 0), 0);
        QCOMPARE(outputOn(device(9, 3), 0), 0); // made anew at its login, as a shown one is

        QTest::mouseClick(panel->lineSearch(), Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), panel->lineSearch());
        // "Cam 1234" is device 2234, whose group 500 + 1234 % 100 = 534 was never opened before.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Cam 1234"));
        QTreeWidgetItem *found = FindItem(tree, OrgTreeNode::Device, 1000 + 1234);
        QVERIFY(found);
        QVERIFY(!found->isHidden());
        QCOMPARE(found->parent(), FindItem(tree, OrgTreeNode::Group, 534));
        QVERIFY(found->parent()->isExpanded());
        // The neighbouring "Cam 1235" does not match and stays hidden.
        QVERIFY(FindItem(tree, OrgTreeNode::Device, 1000 + 1235)->isHidden());
    }
};

QTEST_MAIN(TestDeviceTreeCommands)
#include "TestDeviceTreeCommands.moc"
