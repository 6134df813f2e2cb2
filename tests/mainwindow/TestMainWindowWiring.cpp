// The operator's commands in the main window as the program builds it: the alarm pop-up, the device
// tree's alarm outputs and channel names, the decoder link of an alarm, the playback controller's
// active window, the close with a playback in a detached window, and every signal the pages emit
// reaching a receiver. A router that keeps what it is given stands in for the logic layer; its
// replies are handed to the window's dispatcher as the pump would.
#include <QtTest>

#include "WindowFixture.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CTabFamily.h"
#include "mainwindow/CTabPages.h"
#include "mainwindow/ChildTabWidget.h"
#include "model/CAlarmLinkEvent.h"
#include "model/UserRights.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "msg/PlaybackMsgFields.h"
#include "pages/emap/CMapView.h"
#include "pages/events/CAlarmEventDialog.h"
#include "pages/liveview/CAlarmVideoDlg.h"
#include "pages/liveview/CDeviceTreeMenu.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/CTaskEditDialog.h"
#include "pages/liveview/CViewTreeWidget.h"
#include "pages/liveview/LiveViewPageFactory.h"
#include "pages/playback/CPlayBackWidget.h"
#include "pages/playback/CPlaybackDeviceTree.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CConfigureHandle.h"
#include "video/CLogicBus.h"
#include "video/CPlaybackHandle.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CLoginDeviceTree.h"
#include "widgets/CUsertreewidget.h"

#include <QMenu>
#include <QTreeWidgetItemIterator>
#include <atomic>
#include <cstring>
#include <thread>

namespace {
QStringList g_steps; // GUI thread: the release steps and what went meanwhile

void RecordStep(const char *step)
{
    g_steps << QString::fromLatin1(step);
}

QList<Inner_Msg_t> TakePosted(int msgId)
{
    return KeepingRouter::Take(msgId);
}

// The logic layer's answer to a request, handed to the dispatcher as the pump does.
void Answer(FatherTabWidget &window, const Inner_Msg_t &request, int result)
{
    Inner_Msg_t reply = request;
    reply.kind = MSG_KIND_REPLY;
    reply.result = result;
    HandlerOf<CLogicBus>(window)->Dispatch(reply);
}

enum { Recorder = 10 };

// Calls a protected member of QObject through a pointer named in a derived class: the one lawful
// way to ask any object whether a signal has a receiver.
struct SignalReceivers : QObject
{
    static bool Connected(const QObject *object, const QMetaMethod &signal)
    {
        bool (QObject::*connected)(const QMetaMethod &) const = &SignalReceivers::isSignalConnected;
        return (object->*connected)(signal);
    }
};

// "Name::signal" of every signal the object's own classes declare that nothing receives; the name
// is the object's label when it has one, else its class. Qt's classes and the video grid are left
// out: a page takes from the grid the signals its Part connects, and the grid offers more.
QStringList UnreceivedSignals(const QObject *object, const QHash<const QObject *, QString> &labels)
{
    QStringList out;
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        if (QByteArray(meta->className()).startsWith('Q') || meta == &CVideoWnd::staticMetaObject)
            break;
        const QString name = labels.value(object, QLatin1String(meta->className()));
        // A signal of several overloads is named with its arguments: each is received on its own.
        QHash<QByteArray, int> overloads;
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                ++overloads[meta->method(i).name()];
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal && !SignalReceivers::Connected(object, method))
                out << QStringLiteral("%1::%2").arg(
                    name, QLatin1String(overloads.value(method.name()) > 1 ? method.methodSignature() : method.name()));
        }
    }
    return out;
}

// The object and all its descendants.
QStringList UnreceivedSignalsUnder(const QObject *root, const QHash<const QObject *, QString> &labels = {})
{
    QStringList out = UnreceivedSignals(root, labels);
    for (const QObject *child : root->findChildren<QObject *>())
        out << UnreceivedSignals(child, labels);
    out.removeDuplicates();
    out.sort();
    return out;
}
} // namespace

class TestMainWindowWiring : public QObject
{
    Q_OBJECT

    static CPlayWndInfo *PlaybackRecord(int wnd) { return CAppContext::GetInstance()->GetPlaybackWnd(wnd); }

    // The signals of the pages and dialogs that no receiver in the assembled window takes, each with
    // its reason; every other signal they declare must reach a receiver. The other empty call points
    // of the live page (tours, image adjust, the window menu) are slots of the page
    // that do nothing yet: their signals are connected and so do not show here.
    static QStringList KnownUnreceived()
    {
        return {
            // The views tree takes no drops (its items carry another tag than the device tree's).
            QStringLiteral("Views tree widget::sig_drop"),
            // The playback panels: each panel's own signals only; the Part leaves the others
            // unconnected, and three are declared but never emitted.
            QStringLiteral("Device panel::sig_ClearResult"),
            QStringLiteral("Device panel::sig_InsertRecords"),
            QStringLiteral("Device panel::sig_setWndPose"),
            QStringLiteral("Local panel::sig_MultiChecked"),
            QStringLiteral("Local panel::sig_chanelListChange"),
            QStringLiteral("Device panel::sig_SearchResults"),
            QStringLiteral("Device panel::sig_PlayeMode()"),
            QStringLiteral("Device panel::sig_PlayeMode(int)"),
            QStringLiteral("Device panel::sig_changePlaybakViewType"),
            QStringLiteral("Local panel::sig_SearchResults"),
            QStringLiteral("Local panel::sig_PlayeMode()"),
            QStringLiteral("Local panel::sig_PlayeMode(int)"),
            QStringLiteral("Local panel::sig_changePlaybakViewType"),
            // The configuration controller: declared and never emitted, or answers that no screen
            // of this system shows.
            QStringLiteral("CConfigureHandle::sig_deviceLogined"),
            QStringLiteral("CConfigureHandle::updateCfgInfo"),
            QStringLiteral("CConfigureHandle::sig_SetChannelResult"),
            QStringLiteral("CConfigureHandle::updateDigiChTourCfg"),
            QStringLiteral("CConfigureHandle::digiChTourSeted"),
            QStringLiteral("CConfigureHandle::refreshDecodeScreenDiv"),
            // Received only while a sign-up or password dialog is open (it re-enables their code button).
            QStringLiteral("CLoginvennel::sig_code"),
            // The tree of the panel of logged-in devices: no menu on it and nothing dropped into it.
            QStringLiteral("Logged-in devices tree widget::rightClicked"),
            QStringLiteral("Logged-in devices tree widget::sig_RclickAddGroup"),
            QStringLiteral("Logged-in devices tree widget::sig_drop"),
            // Panels of logged-in devices that are only dragged from: the E-Map editor's and the
            // Event CFG page's Link Video tab's. The record plan's takes double clicks only.
            QStringLiteral("E-map device tree::sig_currentCHNNL"),
            QStringLiteral("E-map device tree::sig_ChannelDouble"),
            QStringLiteral("E-map device tree::sig_disable"),
            QStringLiteral("Link video tree::sig_currentCHNNL"),
            QStringLiteral("Link video tree::sig_ChannelDouble"),
            QStringLiteral("Link video tree::sig_disable"),
            QStringLiteral("Record plan tree::sig_currentCHNNL"),
            QStringLiteral("Record plan tree::sig_disable"),
            // The Task Editor's panel (a child of the Tour & Task page): channels are dragged from
            // it onto the task's windows, nothing else.
            QStringLiteral("Task editor device tree::sig_currentCHNNL"),
            QStringLiteral("Task editor device tree::sig_ChannelDouble"),
            QStringLiteral("Task editor device tree::sig_disable"),
            // The Event CFG page's source tree: a click chooses the source; a double click adds nothing.
            QStringLiteral("Event source tree::sig_ChannelDouble"),
            // The editor's map view: the editor follows clicks on a spot (by the spot) and changes of
            // the map; double and right clicks, the spots' keys and the zoom serve the map dialogs' views.
            QStringLiteral("Editor map view::itemClicked(qlonglong)"),
            QStringLiteral("Editor map view::itemRClicked(qlonglong)"),
            QStringLiteral("Editor map view::itemDoubleClicked(qlonglong)"),
            QStringLiteral("Editor map view::itemRClicked(void*)"),
            QStringLiteral("Editor map view::itemDoubleClicked(void*)"),
            QStringLiteral("Editor map view::zoomChanged"),
            // The users page: no menu on its tree of users and roles, and its channel-rights trees
            // keep their ticks in the items, with no list of them to mend when one goes.
            QStringLiteral("Users tree::RclickDeviceTree"),
            QStringLiteral("Channel-rights tree builder::sig_channelItemGoing"),
            // Received only while the device's configuration screens wait for a reply (it ends the wait).
            QStringLiteral("CSubRemoteCfg::sig_exit"),
        };
    }

private slots:
    void initTestCase()
    {
        PrepareProgram();
        CAppContext::SetLogicRouterFactory(&KeepingRouter::Make);
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(PrepareDataDir(1));
        QVERIFY(WriteDeviceList("<Device ID=\"10\" bIp=\"0\" DevName=\"NVR\" Adress=\"127.0.0.1\" Port=\"1\" "
                                "TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"3\" DevType=\"4\" "
                                "OrgID=\"0\" />",
                                20));
    }

    // Each window's end releases the data center: the next one starts from the files again.
    void init()
    {
        LogIn(QStringLiteral("operator"));
        CAppContext *context = CAppContext::GetInstance();
        context->m_mapChannelRights = UserRights::AdminChannelMap();
        context->m_mapDeviceRights = UserRights::AdminChannelMap();
        context->m_nMenuRights = UserRights::kAllMenuRights;
    }

    // Pages not shown in a tab outlive their window; each test's pages are made by its own window.
    void cleanup()
    {
        CGuiCenter *center = CGuiCenter::GetInstance();
        for (int index = 0; index < CGuiCenter::LIVE_PAGES; ++index)
            delete center->PeekPage(TAB_LIVEVIEW, index);
        for (int kind = 0; kind < CGuiCenter::KINDS; ++kind)
            if (kind != TAB_LIVEVIEW && kind != TAB_NEWTAB)
                delete center->PeekPage(tab_type(kind));
    }

    // The pop-up's double click opens the Event page as a tab of the main window.
    void alarmPopUpOpensTheEventTab()
    {
        FatherTabWidget window;
        window.AddNewTab();
        CAlarmEventDialog *popUp = AlarmPopup();
        QVERIFY(popUp);
        const QString event = CTabPages::Title(TAB_EVENT);
        QCOMPARE(window.FindTab(event), -1);
        QTest::mouseDClick(popUp, Qt::LeftButton);
        QVERIFY(window.FindTab(event) >= 0);
        QCOMPARE(window.PageName(window.currentIndex()), event);
        // Again: brought forward, not opened twice.
        window.setCurrentIndex(window.FindTab(CTabPages::StartTitle()));
        QTest::mouseDClick(popUp, Qt::LeftButton);
        QCOMPARE(window.PageName(window.currentIndex()), event);
        QCOMPARE(window.count(), 2);
    }

    // An alarm output's double click switches it through the configuration controller (273) and
    // its icon follows the answer; "Refresh ChanName" reads the names (264) and the tree shows them.
    void deviceTreeSwitchesOutputsAndRefreshesNames()
    {
        FatherTabWidget window;
        COrganizationswnd *panel = LiveViewPageTree(CGuiCenter::GetInstance()->GetLiveViewWidget(0));
        QVERIFY(panel);
        CDeviceTreeWidget *tree = panel->Devicetree();
        tree->resize(300, 600);
        if (DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(Recorder)) {
            {
                DEVICE_INFO::FieldLock fields(*d);
                d->loginHandle = 110;
                d->LoginInfo08 = 2; // two alarm outputs
            }
            d->Release();
        }
        CDataCenter::GetInstance()->SetDeviceLoginState(Recorder, 2);
        emit window.sig_CreateDevChannelItem(nullptr, Recorder, 4, 2, false);
        tree->expandAll();
        QTreeWidgetItem *output = FindNode(tree, OrgTreeNode::AlarmOutput, Recorder, 1);
        QVERIFY(output);
        const qint64 offIcon = output->icon(0).cacheKey();

        TakePosted(-1);
        DoubleClickItem(tree, output);
        const QList<Inner_Msg_t> switches = TakePosted(MSG_CFG_IO_CONTROL);
        QCOMPARE(switches.size(), 1);
        QCOMPARE(int(CfgIoControl::device(switches[0])), int(Recorder));
        QCOMPARE(int(CfgIoControl::output(switches[0])), 1);
        QCOMPARE(int(CfgIoControl::on(switches[0])), 1); // on
        Answer(window, switches[0], 0);
        QTRY_VERIFY(output->icon(0).cacheKey() != offIcon);
        // Dropped on a window of the grid: switched back off, and the icon follows.
        auto *page = qobject_cast<CLiveViewWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_LIVEVIEW, 0));
        QVERIFY(page);
        emit page->Grid()->sig_DragEvent(output, 3);
        const QList<Inner_Msg_t> drops = TakePosted(MSG_CFG_IO_CONTROL);
        QCOMPARE(drops.size(), 1);
        QCOMPARE(int(CfgIoControl::on(drops[0])), 0);
        Answer(window, drops[0], 0);
        QTRY_COMPARE(output->icon(0).cacheKey(), offIcon);

        // Menu 303 on the device: the names are read, and the tree shows what the device gave.
        QTreeWidgetItem *device = FindNode(tree, OrgTreeNode::Device, Recorder);
        QVERIFY(device);
        tree->setCurrentItem(device);
        std::unique_ptr<QMenu> menu(panel->BuildMenu(device));
        QVERIFY(menu);
        QAction *refresh = nullptr;
        for (QAction *action : menu->actions())
            if (action->data().toInt() == CDeviceTreeMenu::RefreshNames)
                refresh = action;
        QVERIFY(refresh);
        refresh->trigger();
        const QList<Inner_Msg_t> reads = TakePosted(MSG_CFG_GET_CHANNEL_NAME);
        QCOMPARE(reads.size(), 1);
        QCOMPARE(int(DeviceMsg::device(reads[0])), int(Recorder));
        VG_CHANNELNAME_CFG names;
        std::memset(&names, 0, sizeof names);
        qstrncpy(names.entries[2].szName, "Loading bay", sizeof names.entries[2].szName);
        CDataCenter::GetInstance()->SetChannelNames(Recorder, &names);
        Answer(window, reads[0], 0);
        QTreeWidgetItem *channel = FindNode(tree, OrgTreeNode::Channel, Recorder, 2);
        QVERIFY(channel);
        QTRY_VERIFY(channel->text(0).contains(QStringLiteral("Loading bay")));
        CDataCenter::GetInstance()->SetDeviceLoginState(Recorder, 0);
    }

    // A linkage with a decoder asks the video wall (269) and the answer is logged.
    void alarmDecoderLinkAsksTheWall()
    {
        FatherTabWidget window;
        CAlarmLinkEvent linkage(1);
        linkage.Open = 1;
        linkage.WndCount = 4;
        AlarmLinkPolicy policy{};
        policy.DevID = Recorder;
        policy.Channel = 1;
        policy.Decoder = 12;
        policy.DecoderChanner = 3;
        policy.window = 0;
        policy.stayTime = 30;
        linkage.AddPolicy(policy);
        TakePosted(-1);
        QCOMPARE(HandlerOf<CAlarmVideoDlg>(window)->ShowAlarmLinkVideo(0, Recorder, 1, 1, &linkage), 0);
        const QList<Inner_Msg_t> links = TakePosted(MSG_CFG_SET_CHANNEL_SOURCE);
        QCOMPARE(links.size(), 1);
        QCOMPARE(int(CfgChannelSource::targetDevice(links[0])), 12);
        QCOMPARE(int(CfgChannelSource::targetChannel(links[0])), 3);
        QCOMPARE(int(CfgChannelSource::sourceDevice(links[0])), int(Recorder));
        QCOMPARE(int(CfgChannelSource::sourceChannel(links[0])), 1);
        QTest::ignoreMessage(QtDebugMsg, "Link successfully");
        Answer(window, links[0], 1);
        // The same alarm again, and the wall refuses.
        QCOMPARE(HandlerOf<CAlarmVideoDlg>(window)->ShowAlarmLinkVideo(0, Recorder, 1, 1, &linkage), 0);
        const QList<Inner_Msg_t> again = TakePosted(MSG_CFG_SET_CHANNEL_SOURCE);
        QCOMPARE(again.size(), 1);
        QTest::ignoreMessage(QtDebugMsg, "Link failed");
        Answer(window, again[0], -1);
        CPlaybackHandle::GetInstance()->CloseAllWindows();
    }

    // A start answered in the active playback window sets that window's buttons.
    void playbackStartInTheActiveWindowSetsItsButtons()
    {
        FatherTabWidget window;
        auto *page = qobject_cast<CPlayBackWidget *>(CGuiCenter::GetInstance()->GetPlayBackWidget());
        QVERIFY(page);
        emit page->Grid()->sig_activeWnd(4);
        QCOMPARE(CAppContext::GetInstance()->m_nActivePlaybackWnd, 4);
        TakePosted(-1);
        const int id = PlayFile(4, Recorder);
        const QList<Inner_Msg_t> starts = TakePosted(MSG_PB_START);
        QCOMPARE(starts.size(), 1);
        QCOMPARE(int(PbStart::session(starts[0])), id);
        page->Grid()->SetWndBtnState(4, Btn_Pause, 1);
        Answer(window, starts[0], 0);
        QTRY_COMPARE(page->Grid()->GetWndBtnState(4, Btn_Pause), 0);
        CPlaybackHandle::GetInstance()->CloseAllWindows();
    }

    // Every signal of the pages and the window's dialogs reaches a receiver, but for those listed:
    // every page the main window opens.
    void everyPageSignalHasAReceiver_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("Live View") << int(TAB_LIVEVIEW);
        QTest::newRow("Playback") << int(TAB_PLAYBACK);
        QTest::newRow("Devices") << int(TAB_DEVICES);
        QTest::newRow("Event") << int(TAB_EVENT);
        QTest::newRow("E-Map") << int(TAB_EMAP);
        QTest::newRow("Log") << int(TAB_LOG);
        QTest::newRow("User") << int(TAB_USER);
        QTest::newRow("Event CFG") << int(TAB_EVENTCFG);
        QTest::newRow("Record Plan") << int(TAB_RECORDPLAN);
        QTest::newRow("Device CFG") << int(TAB_DEVICECFG);
        QTest::newRow("Tour & Task") << int(TAB_TOURTASK);
        QTest::newRow("alarm dialogs") << -1;
        QTest::newRow("controllers") << -2;
    }
    void everyPageSignalHasAReceiver()
    {
        QFETCH(int, kind);
        FatherTabWidget window;
        QStringList unreceived;
        if (kind == -1) {
            unreceived =
                UnreceivedSignalsUnder(AlarmPopup()) + UnreceivedSignalsUnder(HandlerOf<CAlarmVideoDlg>(window));
        } else if (kind == -2) {
            // The pages exist, as they do once the operator has opened them.
            for (tab_type page : {TAB_LIVEVIEW, TAB_PLAYBACK, TAB_DEVICES})
                QVERIFY(CGuiCenter::GetInstance()->GetPage(page));
            unreceived = UnreceivedSignalsUnder(CPlaybackHandle::GetInstance())
                + UnreceivedSignalsUnder(CConfigureHandle::GetInstance());
        } else {
            QWidget *page = CGuiCenter::GetInstance()->GetPage(tab_type(kind));
            QVERIFY(page);
            QHash<const QObject *, QString> labels;
            if (auto *playback = qobject_cast<CPlayBackWidget *>(page)) {
                labels.insert(playback->DevicePanel(), QStringLiteral("Device panel"));
                labels.insert(playback->LocalPanel(), QStringLiteral("Local panel"));
            }
            for (const CViewTreeWidget *views : page->findChildren<CViewTreeWidget *>())
                labels.insert(views->treeWidget(), QStringLiteral("Views tree widget"));
            for (const CLoginDeviceTree *panel : page->findChildren<CLoginDeviceTree *>())
                labels.insert(panel->Tree(), QStringLiteral("Logged-in devices tree widget"));
            const QHash<QString, QString> panels{
                {QStringLiteral("m_deviceTreeWidget"), QStringLiteral("E-map device tree")},
                {QStringLiteral("widget_5"), QStringLiteral("Link video tree")},
                {QStringLiteral("treeWnd"), QStringLiteral("Event source tree")},
                {QStringLiteral("treeWidget"), QStringLiteral("Record plan tree")}};
            for (const CLoginDeviceTree *panel : page->findChildren<CLoginDeviceTree *>())
                if (panels.contains(panel->objectName()))
                    labels.insert(panel, panels.value(panel->objectName()));
            for (const CTaskEditDialog *editor : page->findChildren<CTaskEditDialog *>())
                for (const CLoginDeviceTree *panel : editor->findChildren<CLoginDeviceTree *>())
                    labels.insert(panel, QStringLiteral("Task editor device tree"));
            for (const CMapView *view : page->findChildren<CMapView *>())
                labels.insert(view, QStringLiteral("Editor map view"));
            for (const CUsertreewidget *users : page->findChildren<CUsertreewidget *>())
                labels.insert(users, QStringLiteral("Users tree"));
            for (const CPlaybackDeviceTree *rights : page->findChildren<CPlaybackDeviceTree *>())
                if (!qobject_cast<CPlayBackWidget *>(page))
                    labels.insert(rights, QStringLiteral("Channel-rights tree builder"));
            unreceived = UnreceivedSignalsUnder(page, labels);
        }
        const QStringList known = KnownUnreceived();
        QStringList missing;
        for (const QString &signal : unreceived)
            if (!known.contains(signal))
                missing << signal;
        if (!missing.isEmpty())
            qWarning("signals without a receiver:\n  %s", qPrintable(missing.join(QStringLiteral("\n  "))));
        QVERIFY(missing.isEmpty());
    }

    // Closing with a playback running in a detached window: the pump stops calling the page before
    // the window that holds it goes, and the playback window is closed while its page exists.
    void closingWithAPlaybackInADetachedWindow()
    {
        auto *window = new FatherTabWidget;
        window->AddNewTab();
        window->slot_TabOpen(TAB_PLAYBACK, 1);
        auto *page = qobject_cast<CPlayBackWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_PLAYBACK));
        QVERIFY(page);
        window->setCurrentIndex(window->FindTab(CTabPages::Title(TAB_PLAYBACK)));
        HandlerOf<CTabFamily>(*window)->sloself_tabDrag(window->currentIndex(), QPoint(700, 600));
        ChildTabWidget *detached = HandlerOf<CTabFamily>(*window)->Detached(0);
        QVERIFY(detached);
        QVERIFY(detached->FindTab(CTabPages::Title(TAB_PLAYBACK)) >= 0);
        QVERIFY(page->window() == detached);
        const int id = PlayFile(2, Recorder);
        QCOMPARE(PlaybackRecord(2)->m_nMode, int(CPlaybackHandle::StatusDevice));

        // The page goes with its window: by then the routes have stopped and window 2 is closed.
        int modeWhenPageWent = -1;
        QObject::connect(page, &QObject::destroyed, [&] {
            g_steps << QStringLiteral("playback page");
            modeWhenPageWent = PlaybackRecord(2)->m_nMode;
        });
        // Position notices of the playback keep coming from the logic layer while the window closes.
        std::atomic<bool> stop{false};
        std::thread notices([&] {
            for (int n = 0; n < 20000 && !stop; ++n) {
                Inner_Msg_t pos;
                pos.msgId = MSG_NTF_PLAYBACK;
                pos.kind = MSG_KIND_NOTIFY;
                PlaybackNotify::event(pos) = 3;
                PlaybackNotify::mode(pos) = 0;
                PlaybackNotify::session(pos) = id;
                PlaybackNotify::value(pos) = 500;
                CAppContext::GetInstance()->PushGuiMessage(&pos);
                std::this_thread::yield();
            }
        });
        g_steps.clear();
        ReleaseTrace::Set(RecordStep);
        delete window;
        ReleaseTrace::Set(nullptr);
        stop = true;
        notices.join();
        QVERIFY(g_steps.contains(QStringLiteral("playback page")));
        QVERIFY(g_steps.indexOf(QStringLiteral("routes")) >= 0);
        QVERIFY(g_steps.indexOf(QStringLiteral("routes")) < g_steps.indexOf(QStringLiteral("playback page")));
        QCOMPARE(modeWhenPageWent, 0);
        Inner_Msg_t left;
        while (CAppContext::GetInstance()->PopGuiMessage(&left) == 0) {
        }
    }
};

QTEST_MAIN(TestMainWindowWiring)
#include "TestMainWindowWiring.moc"
