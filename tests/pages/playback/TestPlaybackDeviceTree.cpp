// The device and channel tree of the playback panels: building from the model, channel items by
// number under a rights filter, following device and group changes.
#include <QtTest>
#include <functional>
#include <vector>

#include "PlaybackModel.h"
#include "app/CBroadcasts.h"
#include "app/CInitLanguage.h"
#include "pages/playback/CPlaybackMenuwnd.h"

using namespace PlaybackModel;

class TestPlaybackDeviceTree : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> model;

    static QString Channel(int n)
    {
        return CInitLanguage::GetInstance()->translate(QStringLiteral("PlayBack.Channel")) + QString::number(n);
    }
    static void SetChannels(int id, int total)
    {
        CDeviceRef device(id);
        device->TotalChannel = total;
    }

private slots:
    void initTestCase() { QVERIFY(SetupProcess()); }
    void init() { model = Start(); }

    void builtFromTheModel()
    {
        QWidget page;
        CPlaybackMenuwnd local(&page, CPlaybackMenuwnd::ModeLocal);
        QTreeWidget *tree = local.treeWidget();
        QTreeWidgetItem *floor = FindText(tree, QStringLiteral("Floor"));
        QVERIFY(floor);
        QCOMPARE(floor->parent()->text(0), QStringLiteral("Site"));
        QCOMPARE(floor->child(0)->text(0), QStringLiteral("NVR"));
        // A device without a name shows its address, also as tool tip.
        QTreeWidgetItem *camera = FindText(tree, QStringLiteral("10.0.0.11"));
        QVERIFY(camera);
        QCOMPARE(camera->toolTip(0), QStringLiteral("10.0.0.11"));
        QCOMPARE(ChannelsOf(tree, Recorder), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(ChannelItem(tree, Recorder, 3)->text(0), Channel(4));
        // Local mode: no check boxes; device mode: one on every channel.
        QVERIFY(!ChannelItem(tree, Recorder, 0)->data(0, Qt::CheckStateRole).isValid());
        CPlaybackMenuwnd device(&page, CPlaybackMenuwnd::ModeDevice);
        QCOMPARE(ChannelItem(device.treeWidget(), Recorder, 0)->checkState(0), Qt::Unchecked);
    }

    // Device mode follows logins: a device appears when it logs in and goes when it logs out.
    void deviceModeShowsLoggedInDevices()
    {
        model = Start({Gate});
        QWidget page;
        CPlaybackMenuwnd panel(&page, CPlaybackMenuwnd::ModeDevice);
        QTreeWidget *tree = panel.treeWidget();
        QVERIFY(ChannelItem(tree, Gate, 0));
        QVERIFY(!ChannelItem(tree, Recorder, 0));
        panel.slot_insertDeviceToPlaybackDlg(Recorder);
        panel.slot_insertDeviceToPlaybackDlg(Recorder);
        QCOMPARE(ChannelsOf(tree, Recorder), (QList<int>{0, 1, 2, 3}));
        // Its group and all missing ancestors were placed on the way.
        QCOMPARE(FindText(tree, QStringLiteral("NVR"))->parent()->text(0), QStringLiteral("Floor"));
        ChannelItem(tree, Recorder, 2)->setCheckState(0, Qt::Checked);
        QCOMPARE(panel.CheckedChannels().size(), 1);
        panel.slot_delDeviceToPlaybackDlg(Recorder, Floor);
        QVERIFY(!FindText(tree, QStringLiteral("NVR")));
        QVERIFY(panel.CheckedChannels().isEmpty());
    }

    // Channel items are keyed by number: a refresh under a rights filter that hides some channels
    // makes no second item for a number that has one.
    void refreshUnderARightsFilterKeepsOneItemPerChannel()
    {
        CAppContext::GetInstance()->m_mapChannelRights = {{UserRights::ChannelKey(Recorder, 1), QStringLiteral("2")},
                                                          {UserRights::ChannelKey(Recorder, 3), QStringLiteral("3")},
                                                          {UserRights::ChannelKey(Recorder, 2), QStringLiteral("1")}};
        QWidget page;
        CPlaybackMenuwnd panel(&page, CPlaybackMenuwnd::ModeDevice);
        QTreeWidget *tree = panel.treeWidget();
        QCOMPARE(ChannelsOf(tree, Recorder), (QList<int>{1, 3}));
        QCOMPARE(ChannelItem(tree, Recorder, 1)->text(0), Channel(2));
        panel.slot_UpDateDevice(Recorder);
        QCOMPARE(ChannelsOf(tree, Recorder), (QList<int>{1, 3}));
        SetChannels(Recorder, 3);
        panel.slot_UpDateDevice(Recorder);
        QCOMPARE(ChannelsOf(tree, Recorder), (QList<int>{1}));
    }

    // An update that leaves a device's channels as they are does not take them out and put them
    // back (10,000 failed logins held the window for most of a minute that way).
    void updateWithTheSameChannelsLeavesThemInPlace()
    {
        // The update comes as the program sends it: the window's device broadcast.
        QObject window;
        auto *broadcasts = new CBroadcasts(&window);
        QWidget page;
        CPlaybackMenuwnd panel(&page, CPlaybackMenuwnd::ModeDevice);
        panel.FollowMainWindow(&window);
        QTreeWidget *tree = panel.treeWidget();
        QCOMPARE(ChannelsOf(tree, Recorder), (QList<int>{0, 1, 2, 3}));
        QSignalSpy removed(tree->model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(tree->model(), &QAbstractItemModel::rowsInserted);
        emit broadcasts->sig_UpdateDevice(Recorder);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(ChannelsOf(tree, Recorder), (QList<int>{0, 1, 2, 3}));
        // A changed count still changes the items.
        SetChannels(Recorder, 6);
        emit broadcasts->sig_UpdateDevice(Recorder);
        QCOMPARE(ChannelsOf(tree, Recorder), (QList<int>{0, 1, 2, 3, 4, 5}));
    }

    // Lowering a device's channel count keeps the first items with their check states; the items
    // that go leave the checked list.
    void fewerChannelsKeepTheFirstItems()
    {
        SetChannels(Recorder, 8);
        QWidget page;
        CPlaybackMenuwnd panel(&page, CPlaybackMenuwnd::ModeDevice);
        QTreeWidget *tree = panel.treeWidget();
        QCOMPARE(ChannelsOf(tree, Recorder).size(), 8);
        ChannelItem(tree, Recorder, 1)->setCheckState(0, Qt::Checked);
        ChannelItem(tree, Recorder, 6)->setCheckState(0, Qt::Checked);
        QTreeWidgetItem *kept = ChannelItem(tree, Recorder, 1);
        SetChannels(Recorder, 4);
        panel.slot_UpDateDevice(Recorder);
        QCOMPARE(ChannelsOf(tree, Recorder), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(ChannelItem(tree, Recorder, 1), kept);
        QCOMPARE(kept->checkState(0), Qt::Checked);
        QCOMPARE(panel.CheckedChannels(), QList<QTreeWidgetItem *>{kept});
    }

    // The live page saves a device's new group before it announces the move: the tree finds the
    // device where it is and moves it; its logout then takes it away.
    void deviceMovedAfterTheModelRecordedIt()
    {
        QWidget page;
        CPlaybackMenuwnd panel(&page, CPlaybackMenuwnd::ModeDevice);
        QTreeWidget *tree = panel.treeWidget();
        {
            CDeviceRef device(Recorder);
            device->OrgID = Site;
        }
        panel.slot_DropDevice(Recorder, Site);
        QCOMPARE(FindText(tree, QStringLiteral("NVR"))->parent()->text(0), QStringLiteral("Site"));
        QCOMPARE(ChannelsOf(tree, Recorder), (QList<int>{0, 1, 2, 3}));
        panel.slot_delDeviceToPlaybackDlg(Recorder, Site);
        QVERIFY(!FindText(tree, QStringLiteral("NVR")));
    }

    // A group is found wherever the changes put it, and no longer once it is gone: the same answer
    // as a walk of the tree after each change.
    void groupSearchFollowsTheChanges()
    {
        QTreeWidget tree;
        CPlaybackDeviceTree builder(&tree, {});
        auto walk = [&](int id) -> QTreeWidgetItem * {
            if (!builder.rootItem())
                return nullptr;
            QTreeWidgetItemIterator it(builder.rootItem());
            for (; *it && (*it == builder.rootItem() || (*it)->parent()); ++it)
                if ((*it)->data(0, CPlaybackDeviceTree::TreeTypeRole).toInt() == CPlaybackDeviceTree::Group
                    && (*it)->data(0, CPlaybackDeviceTree::TreeIdRole).toInt() == id)
                    return *it;
            return nullptr;
        };
        const std::vector<std::pair<const char *, std::function<void()>>> steps = {
            {"built", [&] { builder.InitGroupTree(), builder.FillAllDevices(); }},
            {"Floor moved to the root", [&] { builder.slot_DropGroup(Floor, RootGroup); }},
            {"Site deleted", [&] { builder.slot_DelGroup(Site); }},
            {"Site added again", [&] { builder.slot_AddGroupOrg(Site); }},
            {"Floor moved below Site", [&] { builder.slot_DropGroup(Floor, Site); }},
            {"the root deleted", [&] { builder.slot_DelGroup(RootGroup); }},
            {"built again", [&] { builder.InitGroupTree(), builder.FillAllDevices(); }},
            {"cleared", [&] { builder.Clear(); }},
        };
        for (const auto &step : steps) {
            step.second();
            for (int id : {int(RootGroup), int(Site), int(Floor), 77})
                QVERIFY2(builder.FindGroupItem(builder.rootItem(), id) == walk(id),
                         qPrintable(QStringLiteral("%1, group %2").arg(QLatin1String(step.first)).arg(id)));
        }
        QVERIFY(!builder.FindGroupItem(builder.rootItem(), Site));
    }

    void groupsMoveAndGo()
    {
        QWidget page;
        CPlaybackMenuwnd panel(&page, CPlaybackMenuwnd::ModeDevice);
        QTreeWidget *tree = panel.treeWidget();
        ChannelItem(tree, Recorder, 0)->setCheckState(0, Qt::Checked);
        // A move to a group without an item changes nothing; to Site it moves.
        panel.slot_DropDevice(Recorder, 77);
        QCOMPARE(FindText(tree, QStringLiteral("NVR"))->parent()->text(0), QStringLiteral("Floor"));
        panel.slot_DropDevice(Recorder, Site);
        QCOMPARE(FindText(tree, QStringLiteral("NVR"))->parent()->text(0), QStringLiteral("Site"));
        // A group moved below itself stays where it is.
        panel.slot_DropGroup(Site, Floor);
        QCOMPARE(FindText(tree, QStringLiteral("Site"))->parent()->text(0), QStringLiteral("Root"));
        // Deleting Site takes its groups, devices and channels, and the checked channel.
        panel.slot_DelGroup(Site);
        QVERIFY(!FindText(tree, QStringLiteral("Site")));
        QVERIFY(!FindText(tree, QStringLiteral("Floor")));
        QVERIFY(!ChannelItem(tree, Recorder, 0));
        QVERIFY(panel.CheckedChannels().isEmpty());
        QVERIFY(ChannelItem(tree, Gate, 0));
        // The root group too: nothing is left, and nothing leaks.
        panel.slot_DelGroup(RootGroup);
        QCOMPARE(tree->topLevelItemCount(), 0);
    }
};

QTEST_MAIN(TestPlaybackDeviceTree)
#include "TestPlaybackDeviceTree.moc"
