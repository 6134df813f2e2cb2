// The device and channel tree of the playback panels: building from the model, channel items by
// number under a rights filter, following device and group changes.
#include <QtTest>
#include <functional>
#include <vector>

#include "PlaybackModel.h"
#include "app/CBroadcasts.h"
#include "app/CInitLanguage.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CSearchEdit.h"

using namespace PlaybackModel;

// A panel that follows the device broadcasts of a main window, as the program makes it.
struct FollowingPanel
{
    explicit FollowingPanel(int mode) : panel(&page, mode) { panel.FollowMainWindow(&window); }
    QObject window;
    CBroadcasts *broadcasts = new CBroadcasts(&window);
    QWidget page;
    CPlaybackMenuwnd panel;
};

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

    // A model at scale: groups "Group 0".. under the root, each with its share of the devices
    // "Cam 0".. (ids from ManyFirst, four channels each).
    enum { ManyGroups = 100, ManyDevices = 3000, ManyFirst = 1000, GroupFirst = 500 };
    static int ManyGroup(int g) { return GroupFirst + g; }
    static int ManyDevice(int group, int n) { return ManyFirst + group + n * ManyGroups; }
    static QByteArray ManyXml()
    {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><GlobalID ID=\"9000\" /><OrgInfo>"
                         "<Org ID=\"0\" OrgName=\"Root\" OrgID=\"0\" OrgType=\"0\">";
        for (int g = 0; g < ManyGroups; ++g)
            xml += QStringLiteral("<Org ID=\"%1\" OrgName=\"Group %2\" OrgID=\"0\" OrgType=\"0\" />")
                       .arg(ManyGroup(g))
                       .arg(g)
                       .toUtf8();
        xml += "</Org></OrgInfo><DeviceInfo>";
        for (int i = 0; i < ManyDevices; ++i)
            xml += DeviceXml(ManyFirst + i, QByteArray("Cam " + QByteArray::number(i)).constData(), 1,
                             ManyGroup(i % ManyGroups), 4);
        return xml + "</DeviceInfo>";
    }
    bool StartMany()
    {
        model = LoadDataCenter(ManyXml());
        CAppContext::GetInstance()->m_mapChannelRights = UserRights::AdminChannelMap();
        return model != nullptr;
    }
    static int ItemCount(QTreeWidget *tree)
    {
        int count = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            ++count;
        return count;
    }
    static QTreeWidgetItem *GroupItem(QTreeWidget *tree, int g)
    {
        return FindText(tree, QStringLiteral("Group %1").arg(g));
    }
    static void Click(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    // The operator opens a group by keyboard: a click on it, then Right to the focused tree.
    static bool OpenByKey(QTreeWidget *tree, QTreeWidgetItem *group)
    {
        Click(tree, group);
        if (QApplication::focusWidget() != tree || tree->currentItem() != group)
            return false;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        return group->isExpanded();
    }
    // Or by a click on its expand indicator, left of its text.
    static bool OpenByIndicator(QTreeWidget *tree, QTreeWidgetItem *group)
    {
        tree->scrollToItem(group);
        const QRect row = tree->visualItemRect(group);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          QPoint(row.left() - tree->indentation() / 2, row.center().y()));
        return group->isExpanded();
    }
    static QStringList DeviceTexts(QTreeWidgetItem *group)
    {
        QStringList texts;
        for (int i = 0; i < group->childCount(); ++i)
            texts << group->child(i)->text(0);
        return texts;
    }
    static bool Shown(QWidget &page)
    {
        page.resize(300, 700);
        page.show();
        page.activateWindow();
        return QTest::qWaitForWindowActive(&page);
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
        FollowingPanel following(CPlaybackMenuwnd::ModeDevice);
        CBroadcasts *broadcasts = following.broadcasts;
        QTreeWidget *tree = following.panel.treeWidget();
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

    // Thousands of devices: the Local panel opens with its groups only, each showing that it can be
    // opened; a group's devices and channels are made when the operator opens it, by keyboard or
    // by its indicator, and a channel made so is searched like any other.
    void manyDevicesWaitUntilTheirGroupOpens()
    {
        QVERIFY(StartMany());
        QWidget page;
        CPlaybackMenuwnd panel(&page, CPlaybackMenuwnd::ModeLocal);
        QTreeWidget *tree = panel.treeWidget();
        QCOMPARE(ItemCount(tree), 1 + ManyGroups);
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        QCOMPARE(GroupItem(tree, 7)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        QVERIFY(!GroupItem(tree, 7)->isExpanded());

        QVERIFY(Shown(page));
        QVERIFY(OpenByKey(tree, GroupItem(tree, 7)));
        const int perGroup = ManyDevices / ManyGroups;
        QCOMPARE(GroupItem(tree, 7)->childCount(), perGroup);
        QCOMPARE(DeviceTexts(GroupItem(tree, 7)).first(), QStringLiteral("Cam 7"));
        QCOMPARE(ChannelsOf(tree, ManyDevice(7, 3)), (QList<int>{0, 1, 2, 3}));
        QVERIFY(GroupItem(tree, 7)->child(3)->isExpanded());
        QCOMPARE(ItemCount(tree), 1 + ManyGroups + perGroup * 5);
        // Closed and opened again, nothing is made twice.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(ItemCount(tree), 1 + ManyGroups + perGroup * 5);

        QVERIFY(OpenByIndicator(tree, GroupItem(tree, 42)));
        QCOMPARE(GroupItem(tree, 42)->childCount(), perGroup);
        QTreeWidgetItem *channel = ChannelItem(tree, ManyDevice(42, 5), 2);
        QVERIFY(channel);
        Click(tree, channel);
        QCOMPARE(tree->currentItem(), channel);
        CDialogSeam::Scope seam; // the search finds no local recording and says so
        QTest::mouseClick(panel.searchButton(), Qt::LeftButton);
        QCOMPARE(int(panel.SingleQuery().dwDeviceId), ManyDevice(42, 5));
        QCOMPARE(panel.SingleQuery().nChannel, 2);
    }

    // What the main window announces for devices of a group that is not open yet shows when it
    // opens: a new name and channel count, a device gone, devices moved in and out.
    void changesWhileAGroupWaitsShowWhenItOpens()
    {
        QVERIFY(StartMany());
        FollowingPanel following(CPlaybackMenuwnd::ModeLocal);
        CBroadcasts *broadcasts = following.broadcasts;
        QWidget &page = following.page;
        QTreeWidget *tree = following.panel.treeWidget();
        QVERIFY(Shown(page));
        QVERIFY(OpenByKey(tree, GroupItem(tree, 1)));

        {
            CDeviceRef device(ManyDevice(7, 0));
            qstrncpy(device->DevName, "Renamed", sizeof device->DevName);
            device->TotalChannel = 2;
        }
        emit broadcasts->sig_UpdateDevice(ManyDevice(7, 0));
        CDataCenter::GetInstance()->DeleteDevice(ManyDevice(7, 1));
        emit broadcasts->sig_DelDevice(ManyDevice(7, 1), ManyGroup(7));
        // Out of the open group 1 into the waiting group 7, and out of the waiting 8 into the open 1.
        auto move = [&](int devId, int group) {
            CDeviceRef(devId)->OrgID = group;
            emit broadcasts->sig_DropDevice(devId, group);
        };
        move(ManyDevice(1, 0), ManyGroup(7));
        move(ManyDevice(8, 0), ManyGroup(1));
        QVERIFY(!DeviceTexts(GroupItem(tree, 1)).contains(QStringLiteral("Cam 1")));
        QCOMPARE(DeviceTexts(GroupItem(tree, 1)).last(), QStringLiteral("Cam 8"));
        QCOMPARE(ChannelsOf(tree, ManyDevice(8, 0)), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(GroupItem(tree, 7)->childCount(), 0);

        QVERIFY(OpenByIndicator(tree, GroupItem(tree, 7)));
        const QStringList seven = DeviceTexts(GroupItem(tree, 7));
        QCOMPARE(seven.first(), QStringLiteral("Cam 1"));
        QCOMPARE(seven.at(1), QStringLiteral("Renamed"));
        QVERIFY(!seven.contains(QStringLiteral("Cam 107")));
        QCOMPARE(ChannelsOf(tree, ManyDevice(7, 0)), (QList<int>{0, 1}));
        QVERIFY(OpenByIndicator(tree, GroupItem(tree, 8)));
        QVERIFY(!DeviceTexts(GroupItem(tree, 8)).contains(QStringLiteral("Cam 8")));
        QCOMPARE(ChannelsOf(tree, ManyDevice(8, 0)), (QList<int>{0, 1, 2, 3}));
    }

    // The search line finds a device whose group was never opened.
    void searchFindsADeviceOfAWaitingGroup()
    {
        QVERIFY(StartMany());
        QWidget page;
        CPlaybackMenuwnd panel(&page, CPlaybackMenuwnd::ModeLocal);
        QTreeWidget *tree = panel.treeWidget();
        QVERIFY(Shown(page));
        auto *search = panel.findChild<CSearchEdit *>();
        QVERIFY(search);
        QTest::mouseClick(search, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), search);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Cam 2345"));
        QTreeWidgetItem *found = FindText(tree, QStringLiteral("Cam 2345"));
        QVERIFY(found);
        QVERIFY(!found->isHidden());
        QVERIFY(found->parent()->isExpanded());
        QCOMPARE(found->parent()->text(0), QStringLiteral("Group 45"));
        QVERIFY(FindText(tree, QStringLiteral("Cam 2346"))->isHidden());
    }
};

QTEST_MAIN(TestPlaybackDeviceTree)
#include "TestPlaybackDeviceTree.moc"
