// The channel-rights tree: which channels a rights map lists and ticks, how ticks spread, and
// the rights map read back.
#include <QStyleOptionViewItem>
#include <QtTest>
#include <functional>

#include "UsersPageFixture.h"
#include "widgets/WidgetSkin.h"

using namespace UsersPage;

using Map = QMap<QString, QString>;
// The alias keeps the comma of the map type out of the macro arguments, so the map can be
// registered and carried in test data columns.
Q_DECLARE_METATYPE(Map)

namespace {

// Walks every item depth-first and returns the first whose column-0 text matches, or null when
// none does.
QTreeWidgetItem *Find(CUserDeviceTree &tree, const QString &text)
{
    for (QTreeWidgetItemIterator it(tree.treeWidget()); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

// Collects channel items only, in tree order, as ChannelKey strings such as "5:1" for device 5,
// channel 1; groups and devices are skipped.
QStringList Channels(CUserDeviceTree &tree)
{
    QStringList keys;
    for (QTreeWidgetItemIterator it(tree.treeWidget()); *it; ++it)
        if ((*it)->data(0, CPlaybackDeviceTree::TreeTypeRole).toInt() == CPlaybackDeviceTree::Channel)
            keys << UserRights::ChannelKey((*it)->data(0, CPlaybackDeviceTree::TreeDeviceRole).toInt(),
                                           (*it)->data(0, CPlaybackDeviceTree::TreeIdRole).toInt());
    return keys;
}

// An item's check state as a digit, "-" when it has no check box.
QString State(const QTreeWidgetItem *item)
{
    // Qt stores the check state as 0 for unchecked, 1 for partly checked and 2 for checked; an
    // item never given a box has no value in that role.
    const QVariant state = item->data(0, Qt::CheckStateRole);
    return state.isValid() ? QString::number(state.toInt()) : QStringLiteral("-");
}

// Every channel of one device with its state: "9:1=2".
QStringList ChannelStates(CUserDeviceTree &tree, int device)
{
    QStringList states;
    for (QTreeWidgetItemIterator it(tree.treeWidget()); *it; ++it)
        if ((*it)->data(0, CPlaybackDeviceTree::TreeTypeRole).toInt() == CPlaybackDeviceTree::Channel
            && (*it)->data(0, CPlaybackDeviceTree::TreeDeviceRole).toInt() == device)
            states << UserRights::ChannelKey(device, (*it)->data(0, CPlaybackDeviceTree::TreeIdRole).toInt()) + "="
                    + State(*it);
    return states;
}

// A checkable tree has a box on every item, a view-only tree on none.
bool BoxesAsLoaded(CUserDeviceTree &tree)
{
    // Fails at the first item whose having a box differs from Checkable().
    for (QTreeWidgetItemIterator it(tree.treeWidget()); *it; ++it)
        if ((State(*it) != "-") != tree.Checkable())
            return false;
    return true;
}
} // namespace

class TestUserDeviceTree : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(WidgetSkin::Setup(1));
        CAppContext::GetInstance()->LoadImages();
    }

    void listedChannels_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Map>("shown");
        QTest::addColumn<QStringList>("channels");
        QTest::addColumn<QStringList>("devices");
        QTest::newRow("administrator lists every channel")
            << 0 << UserRights::AdminChannelMap() << QStringList{"5:0", "5:1", "5:2", "7:0", "7:1"}
            << QStringList{"Cam", "NVR"};
        // A key whose value equals the administrator name marks the whole map as the
        // administrator's, whatever other keys it holds.
        QTest::newRow("administrator mark beside other keys")
            << 4 << Map{{"qirnu", "qirnu"}, {"7:0", "1"}} << QStringList{"5:0", "5:1", "5:2", "7:0", "7:1"}
            << QStringList{"Cam", "NVR"};
        QTest::newRow("nothing mark lists no channel and no device")
            << 0 << UserRights::NoChannelMap() << QStringList{} << QStringList{};
        // Kind 1 tests the value-2 bit: 3 has it and 1 does not, so only 7:0 is listed and NVR
        // drops out.
        QTest::newRow("playback bit of each key")
            << 1 << Map{{"7:0", "3"}, {"7:1", "1"}} << QStringList{"7:0"} << QStringList{"Cam"};
        // A value that does not parse lists nothing, while 5:1 with 1 has the kind 0 bit.
        QTest::newRow("a value that is no number")
            << 0 << Map{{"7:0", "x"}, {"5:1", "1"}} << QStringList{"5:1"} << QStringList{"NVR"};
        // The administrator key counts only when its value is the name itself.
        QTest::newRow("administrator key with another value is a normal map")
            << 0 << Map{{"qirnu", "1"}, {"5:2", "1"}} << QStringList{"5:2"} << QStringList{"NVR"};
    }
    void listedChannels()
    {
        QFETCH(int, kind);
        QFETCH(Map, shown);
        QFETCH(QStringList, channels);
        QFETCH(QStringList, devices);
        Fixture fixture;
        CUserDeviceTree tree;
        // The same map is passed as both shown and checked, with checkable 0; the fixture holds
        // NVR as device 5 with three channels and Cam as device 7 with two.
        tree.LoadChannelRights(kind, 0, shown, shown);
        QCOMPARE(Channels(tree), channels);
        for (const QString &device : {QString("Cam"), QString("NVR")})
            QCOMPARE(Find(tree, device) != nullptr, devices.contains(device));
        // The groups stay, devices or not; no item has a check box when viewing.
        QVERIFY(Find(tree, "Root"));
        QVERIFY(Find(tree, "Site"));
        for (QTreeWidgetItemIterator it(tree.treeWidget()); *it; ++it)
            QVERIFY(!(*it)->data(0, Qt::CheckStateRole).isValid());
    }

    // In a narrow tree a long device name and its channels are shown whole: the column is as wide
    // as its widest item, and the tree scrolls.
    void longNamesReadWhole()
    {
        Fixture fixture;
        // The long-named device goes into group 2 with two channels.
        QVERIFY(AddDevice(9, "pelmark-ipc-recorder-north-gate", 2, 2) > 0);
        CUserDeviceTree tree;
        tree.resize(180, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // The tree is shown 180 pixels wide before the load, so column 0 has to grow past the
        // viewport.
        tree.LoadChannelRights(0, 1, UserRights::AdminChannelMap(), Map{});
        QTreeWidget *view = tree.treeWidget();
        view->expandAll();
        QApplication::processEvents();
        QVERIFY(Find(tree, "pelmark-ipc-recorder-north-gate"));
        QStringList cut;
        int items = 0;
        // Walks the model recursively: for each row, the visual left edge, which includes the
        // indentation, plus the delegate's preferred width is compared with the right edge of
        // column 0 in viewport coordinates, and any row reaching past that edge is listed as cut.
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int row = 0; row < view->model()->rowCount(parent); ++row) {
                const QModelIndex index = view->model()->index(row, 0, parent);
                QStyleOptionViewItem option;
                option.initFrom(view);
                const int needed =
                    view->visualRect(index).left() + view->itemDelegate()->sizeHint(option, index).width();
                if (needed > view->columnViewportPosition(0) + view->columnWidth(0))
                    cut << index.data().toString();
                ++items;
                walk(index);
            }
        };
        walk(QModelIndex());
        // More than five items shows that the walk went below the top groups, down to devices and
        // channels.
        QVERIFY(items > 5);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('|'))));
    }

    void checkedChannelsAndTheirGroups()
    {
        Fixture fixture;
        CUserDeviceTree tree;
        // Kind 3 tests the value-8 bit, so 7:0 with 8 is ticked; Cam, with one of its two channels
        // ticked, is partly ticked, and so is Root.
        tree.LoadChannelRights(3, 1, UserRights::AdminChannelMap(), Map{{"7:0", "8"}, {"5:1", "7"}});
        QCOMPARE(ChannelItem(&tree, 7, 0)->checkState(0), Qt::Checked);
        QCOMPARE(ChannelItem(&tree, 7, 1)->checkState(0), Qt::Unchecked);
        QCOMPARE(ChannelItem(&tree, 5, 1)->checkState(0), Qt::Unchecked); // 7 has no PTZ bit
        QCOMPARE(Find(tree, "Cam")->checkState(0), Qt::PartiallyChecked);
        QCOMPARE(Find(tree, "Root")->checkState(0), Qt::PartiallyChecked);
        QCOMPARE(Find(tree, "NVR")->checkState(0), Qt::Unchecked);
    }

    // A group is ticked as the devices it shows are: a device with no listed channel, which is left
    // out, does not count.
    void groupTickedAsItsShownDevices()
    {
        Fixture fixture;
        QCOMPARE(AddDevice(9, "Dark", 2, 2), 9);
        QCOMPARE(AddDevice(10, "Lit", 2, 1), 10);
        CUserDeviceTree tree;
        // Dark's two channels are not in the map, so Dark is left out, and Lit's one ticked
        // channel makes Site and Root fully ticked.
        tree.LoadChannelRights(0, 1, Map{{"10:0", "1"}}, Map{{"10:0", "1"}});
        QCOMPARE(Channels(tree), QStringList{"10:0"});
        QVERIFY(!Find(tree, "Dark"));
        QCOMPARE(Find(tree, "Lit")->checkState(0), Qt::Checked);
        QCOMPARE(Find(tree, "Site")->checkState(0), Qt::Checked);
        QCOMPARE(Find(tree, "Root")->checkState(0), Qt::Checked);
    }

    // Thousands of devices are placed between turns of the event loop, off the view, which gets
    // the whole tree with its ticks at the end.
    void largeTreeBuiltBetweenEvents()
    {
        Fixture fixture;
        // 2000 new devices with two channels each, ids 1000 to 2999, are added beside the
        // fixture's devices.
        for (int id = 1000; id < 3000; ++id)
            QCOMPARE(AddDevice(id, qPrintable(QStringLiteral("d%1").arg(id)), 2, 2), id);
        CUserDeviceTree tree;
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        auto *view = tree.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        tree.LoadChannelRights(0, 1, UserRights::AdminChannelMap(), Map{{"2999:1", "1"}});
        // Straight after the call the view is still empty; the built tree arrives later as one
        // top-level item, and the test waits up to two minutes for it.
        QCOMPARE(view->topLevelItemCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(view->topLevelItemCount(), 1, 120000);
        // The count is two channels for each of the 2000 new devices plus the fixture's 5.
        QCOMPARE(Channels(tree).size(), 2 * 2000 + 5);
        QCOMPARE(ChannelItem(&tree, 2999, 1)->checkState(0), Qt::Checked);
        QCOMPARE(ChannelItem(&tree, 2999, 0)->checkState(0), Qt::Unchecked);
        // One ticked channel among thousands leaves Site partly ticked.
        QCOMPARE(Find(tree, "Site")->checkState(0), Qt::PartiallyChecked);
        QVERIFY(BoxesAsLoaded(tree));
    }

    // A tick on a group reaches every channel below; unticking one channel marks its device and
    // its groups partly ticked. The ticked channels come back with the tree's bit.
    void ticksSpreadAndReadBack()
    {
        Fixture fixture;
        CUserDeviceTree tree;
        // Kind 2 tests the value-4 bit, and the empty checked map starts every box unticked.
        tree.LoadChannelRights(2, 1, UserRights::AdminChannelMap(), UserRights::NoChannelMap());
        QTreeWidgetItem *site = Find(tree, "Site");
        site->setCheckState(0, Qt::Checked);
        // The check-change slot is called directly with column 0 to spread the tick.
        tree.onTreeItemCheckChange(site, 0);
        for (int n = 0; n < 3; ++n)
            QCOMPARE(ChannelItem(&tree, 5, n)->checkState(0), Qt::Checked);
        // Only NVR's channels lie below Site, so Root, which also holds Cam, is only partly
        // ticked.
        QCOMPARE(Find(tree, "Root")->checkState(0), Qt::PartiallyChecked);
        QVERIFY(Tick(&tree, 5, 1, false));
        QCOMPARE(Find(tree, "NVR")->checkState(0), Qt::PartiallyChecked);
        QCOMPARE(site->checkState(0), Qt::PartiallyChecked);
        // The map starts with 5:0 set to 1, yet 5:0 comes back as 4 alone, so the read-back does
        // not merge with what the map held; unticked 5:1 is absent.
        Map out{{"5:0", "1"}};
        tree.GetChannelRights(&out);
        QCOMPARE(out, (Map{{"5:0", "4"}, {"5:2", "4"}}));
        // Another column, or a view-only tree, spreads nothing.
        Find(tree, "Cam")->setCheckState(0, Qt::Checked);
        // Column 1 is passed, so Cam's tick does not reach channel 7:0.
        tree.onTreeItemCheckChange(Find(tree, "Cam"), 1);
        QCOMPARE(ChannelItem(&tree, 7, 0)->checkState(0), Qt::Unchecked);
    }

    // Cameras show the camera icon, every other kind of device the recorder icon, whether the
    // tree was loaded with the device or the device came later.
    void deviceIcons_data()
    {
        QTest::addColumn<int>("devType");
        QTest::addColumn<int>("iconKind");
        // Types 2 and 3 take icon kind 3, and every other type takes kind 1, including type 9,
        // which has no name here.
        QTest::newRow("DVR") << 1 << 1;
        QTest::newRow("IPC") << 2 << 3;
        QTest::newRow("IPC6000") << 3 << 3;
        QTest::newRow("NVR") << 4 << 1;
        QTest::newRow("HVR") << 5 << 1;
        QTest::newRow("a maker's own family") << 9 << 1;
    }
    void deviceIcons()
    {
        QFETCH(int, devType);
        QFETCH(int, iconKind);
        Fixture fixture;
        CUserDeviceTree following;
        following.LoadChannelRights(0, 1, UserRights::AdminChannelMap(), UserRights::NoChannelMap());
        // Device 9 is stored after the first tree has loaded and is announced to it through
        // slot_AddDevice, while the second tree loads with the device already stored.
        QCOMPARE(AddDevice(9, "Dome", 2, 1, devType), 9);
        following.slot_AddDevice(9);
        CUserDeviceTree loaded;
        loaded.LoadChannelRights(0, 0, UserRights::AdminChannelMap(), UserRights::AdminChannelMap());
        const qint64 expected = CAppContext::GetInstance()->GetTreeIcon(iconKind, 0)->cacheKey();
        // Kinds 1 and 3 swap under 4 - kind, and their icons differ, so the comparison below tells
        // the two apart.
        QVERIFY(expected != CAppContext::GetInstance()->GetTreeIcon(4 - iconKind, 0)->cacheKey());
        for (CUserDeviceTree *tree : {&following, &loaded}) {
            QVERIFY(Find(*tree, "Dome"));
            QCOMPARE(Find(*tree, "Dome")->icon(0).cacheKey(), expected);
        }
    }

    // A device announced after the load gets the channels, boxes and ticks that the load's maps
    // give it, and its ticks reach its groups.
    void addedDevice_data()
    {
        QTest::addColumn<int>("checkable");
        QTest::addColumn<int>("group");
        QTest::addColumn<Map>("shown");
        QTest::addColumn<Map>("checked");
        QTest::addColumn<QStringList>("channels");
        QTest::addColumn<QString>("deviceState"); // "" not shown
        QTest::addColumn<QString>("rootState");
        const Map admin = UserRights::AdminChannelMap();
        const Map none = UserRights::NoChannelMap();
        // The load uses kind 1, the value-2 bit: 9:1 with 2 is ticked and 9:0 is not, so both the
        // device and Root are partly ticked.
        QTest::newRow("ticked as the checked map says")
            << 1 << 0 << admin << Map{{"9:1", "2"}} << QStringList{"9:0=0", "9:1=2"} << "1"
            << "1";
        // 9:0 with 3 also has the bit, so the device in group 2 is fully ticked, while Root stays
        // partly ticked because of the other devices.
        QTest::newRow("all ticked") << 1 << 2 << admin << Map{{"9:0", "3"}, {"9:1", "2"}}
                                    << QStringList{"9:0=2", "9:1=2"} << "2"
                                    << "1";
        // Group 30 is stored after the load, yet the device still appears, with no tick anywhere.
        QTest::newRow("into a group the tree lacks") << 1 << 30 << admin << none << QStringList{"9:0=0", "9:1=0"} << "0"
                                                     << "0";
        QTest::newRow("only its listed channels")
            << 1 << 0 << Map{{"9:1", "2"}} << Map{{"9:1", "2"}} << QStringList{"9:1=2"} << "2"
            << "1";
        // Device 9 has no channel in the shown map, so it is not placed at all.
        QTest::newRow("no channel listed") << 1 << 0 << Map{{"7:0", "2"}} << admin << QStringList{} << ""
                                           << "1";
        // A view-only load gives no box to the added device either.
        QTest::newRow("view only") << 0 << 0 << admin << admin << QStringList{"9:0=-", "9:1=-"} << "-"
                                   << "-";
    }
    void addedDevice()
    {
        QFETCH(int, checkable);
        QFETCH(int, group);
        QFETCH(Map, shown);
        QFETCH(Map, checked);
        QFETCH(QStringList, channels);
        QFETCH(QString, deviceState);
        QFETCH(QString, rootState);
        Fixture fixture;
        CUserDeviceTree tree;
        // The load comes before group 30 is stored, so the tree starts without it.
        tree.LoadChannelRights(1, checkable, shown, checked);
        QCOMPARE(AddGroup(30, "Yard", 2), 30);
        QCOMPARE(AddDevice(9, "Dome", group, 2), 9);
        tree.slot_AddDevice(9);
        tree.slot_AddDevice(9); // announced twice, shown once
        QCOMPARE(ChannelStates(tree, 9), channels);
        QTreeWidgetItem *device = Find(tree, "Dome");
        QCOMPARE(device ? State(device) : QString(), deviceState);
        QCOMPARE(State(Find(tree, "Root")), rootState);
        QVERIFY(BoxesAsLoaded(tree));
        if (device && group == 30)
            QCOMPARE(device->parent()->parent(), Find(tree, "Site"));
        const QStringList keys = Channels(tree);
        // No channel key appears twice, which would happen if the second announcement added the
        // device again.
        QCOMPARE(keys.size(), QSet<QString>(keys.begin(), keys.end()).size());
    }

    // An updated device shows its new name; channels it gained come as the load's maps say, those
    // it lost go, and what is ticked is read back.
    void updatedDevice()
    {
        Fixture fixture;
        CUserDeviceTree tree;
        // The checked map already names channels 2 and 3, which Cam does not have yet.
        tree.LoadChannelRights(0, 1, UserRights::AdminChannelMap(), Map{{"7:2", "1"}, {"7:3", "2"}});
        QCOMPARE(ChannelStates(tree, 7), (QStringList{"7:0=0", "7:1=0"}));
        DEVICE_INFO *stored = CDataCenter::GetInstance()->FindDevice(7);
        QVERIFY(stored);
        DEVICE_INFO changed;
        changed.Clear();
        // The record is copied before the found one is released, and only the copy is edited and
        // sent back.
        changed.Assign(*stored);
        stored->Release();
        // qstrncpy cuts the name to fit the field and always ends it with a zero.
        qstrncpy(changed.DevName, "Gate", sizeof changed.DevName);
        changed.TotalChannel = 4;
        QCOMPARE(CDataCenter::GetInstance()->ModifyDevice(7, &changed), 0);
        // The tree is told of the change by id, and the new name and channel count come from the
        // store.
        tree.slot_UpDateDevice(7);
        QVERIFY(!Find(tree, "Cam"));
        QTreeWidgetItem *gate = Find(tree, "Gate");
        QVERIFY(gate);
        QCOMPARE(gate->toolTip(0), QString("Gate"));
        // Gained channels take their ticks from the load's checked map with kind 0: 7:2 with 1 has
        // the bit and 7:3 with 2 does not.
        QCOMPARE(ChannelStates(tree, 7), (QStringList{"7:0=0", "7:1=0", "7:2=2", "7:3=0"}));
        QCOMPARE(State(gate), QString("1"));
        QCOMPARE(State(Find(tree, "Root")), QString("1"));
        Map out;
        tree.GetChannelRights(&out);
        // The read-back writes the kind 0 bit value, 1, for each ticked channel.
        QCOMPARE(out, (Map{{"7:2", "1"}}));

        changed.TotalChannel = 1;
        QCOMPARE(CDataCenter::GetInstance()->ModifyDevice(7, &changed), 0);
        tree.slot_UpDateDevice(7);
        // Shrinking to one channel removes 7:1 to 7:3, and ticked 7:2 goes with them, so nothing
        // is read back.
        QCOMPARE(ChannelStates(tree, 7), (QStringList{"7:0=0"}));
        out.clear();
        tree.GetChannelRights(&out);
        QCOMPARE(out, Map{});
    }

    // A removed device goes with its ticks; a group announced later gets its box.
    void removedDeviceAndAddedGroup()
    {
        Fixture fixture;
        CUserDeviceTree tree;
        tree.LoadChannelRights(1, 1, UserRights::AdminChannelMap(), Map{{"5:0", "2"}, {"7:1", "2"}});
        // The tree drops NVR on the notification alone, before the store deletes the device, and
        // Site stays even with no device left.
        tree.slot_DelDevice(5, 2);
        CDataCenter::GetInstance()->DeleteDevice(5);
        QVERIFY(!Find(tree, "NVR"));
        QVERIFY(Find(tree, "Site"));
        Map out;
        tree.GetChannelRights(&out);
        // NVR's tick goes with it, and Cam's 7:1 comes back with the kind 1 value, 2.
        QCOMPARE(out, (Map{{"7:1", "2"}}));
        QCOMPARE(AddGroup(30, "Yard", 2), 30);
        // Yard, announced after the load, is placed under its stored parent Site and gets a box
        // like the loaded items.
        tree.slot_AddGroupOrg(30);
        QVERIFY(Find(tree, "Yard"));
        QCOMPARE(Find(tree, "Yard")->parent(), Find(tree, "Site"));
        QVERIFY(BoxesAsLoaded(tree));
    }
};

QTEST_MAIN(TestUserDeviceTree)
#include "TestUserDeviceTree.moc"
