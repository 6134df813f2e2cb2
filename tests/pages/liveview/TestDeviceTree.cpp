/*
 * Checks the device tree panel against the model the shared fixture writes into a fresh directory
 * before each test; the data centre is released after each test so no test sees another's devices.
 * Each test logs devices in through the fixture, builds a COrganizationswnd for one page, then
 * compares Outline or inspects single items found by node type and id. Outline lists item texts
 * indented one space per depth. The builder's slots are called directly with the notices and ids
 * the logic and model would send. The results are read back from the tree items, their icons and
 * the item pointers the model records.
 */
#include <QSignalSpy>
#include <QtTest>

#include "TreeFixture.h"
#include "msg/LogicMsgIds.h"
#include "pages/liveview/CDeviceTreeBuilder.h"
#include "pages/liveview/CDeviceTreeCommands.h"
#include "pages/liveview/COrganizationswnd.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CSearchEdit.h"

using namespace TreeFixture;

// The device tree as a view of the model: built from it, filtered by the user's preview rights,
// following logins, losses of connection and changes, and keeping the device records balanced.
class TestDeviceTree : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Builds a notify message naming one device. The tests send this same message after a lost
    // connection and after a login and expect opposite results, so the builder has to read the
    // device's state from the model, not from the message id.
    static Inner_Msg_t StateNotice(int devId)
    {
        Inner_Msg_t msg;
        msg.msgId = MSG_NTF_DEVICE_DISCONNECT;
        msg.kind = MSG_KIND_NOTIFY;
        msg.param[MSG_PARAM_DEVICE] = devId;
        return msg;
    }

    // Expected rows under the recorder after LogIn(Recorder, 2, 2), indented four spaces for depth
    // 4 below Root, Site, Floor and the device. It is a function-local static so several tests
    // share one list, and "Remote Control" is listed twice because the tree shows it twice.
    static const QStringList &RecorderChildren()
    {
        static const QStringList children{"    Channel1",
                                          "    Channel2",
                                          "    Channel3",
                                          "    Channel4",
                                          "    Remote Control",
                                          "    Remote Control",
                                          "    Alarm Output Channel1",
                                          "    Alarm Output Channel2"};
        return children;
    }

private slots:
    void initTestCase() { QVERIFY(SetupProcess()); }
    void init()
    {
        // Start gives the temporary directory holding this test's model, or null when setting it
        // up failed, which QVERIFY turns into a failed test.
        m_dir = Start();
        QVERIFY(m_dir);
    }
    void cleanup()
    {
        m_dir.reset();
        // Releasing the singleton keeps this test's logins, edits and recorded items out of the
        // next test.
        CDataCenter::ReleaseInstance();
    }

    // Both pages must show the same outline; the rows differ only in whether the model keeps
    // pointers to the items.
    void buildsGroupsDevicesAndChannelsOfLoggedInDevices_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("page 0") << 0;
        QTest::newRow("page 2") << 2;
    }
    void buildsGroupsDevicesAndChannelsOfLoggedInDevices()
    {
        QFETCH(int, page);
        LogIn(Recorder, 2, 2);
        LogIn(Camera, 0, 0);
        COrganizationswnd panel(page);
        // The camera sits at depth 2, beside Floor under Site, and is shown by its address.
        QStringList expected{"Root", " Site", "  Floor", "   NVR"};
        expected << RecorderChildren() << "  10.0.0.11";
        QCOMPARE(Outline(panel.Devicetree()), expected);

        QTreeWidgetItem *recorder = FindItem(panel.Devicetree(), OrgTreeNode::Device, Recorder);
        QTreeWidgetItem *camera = FindItem(panel.Devicetree(), OrgTreeNode::Device, Camera);
        QCOMPARE(recorder->data(0, COrgTreeItem::IconKindRole).toInt(), 1);
        QCOMPARE(camera->data(0, COrgTreeItem::IconKindRole).toInt(), 3);
        QCOMPARE(camera->icon(0).cacheKey(), IconKey(3, 0)); // online
        QCOMPARE(camera->toolTip(0), QStringLiteral("10.0.0.11"));
        QVERIFY(!recorder->isExpanded()); // the channel build leaves the device closed
        // Child 6 is the first alarm output row of RecorderChildren, so channel rows and output
        // rows get icons of different kinds.
        QCOMPARE(recorder->child(0)->icon(0).cacheKey(), IconKey(2, 1));
        QCOMPARE(recorder->child(6)->icon(0).cacheKey(), IconKey(4, 1));

        // Only page 0 records its items in the model.
        DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(Recorder);
        // On page 0 the device record holds exactly the recorder's item; on page 2 it stays null.
        QCOMPARE(d->treeItem, page == 0 ? static_cast<void *>(recorder) : nullptr);
        d->Release();
        GroupOrgRecord floor;
        QCOMPARE(CDataCenter::GetInstance()->GetGroupOrg(Floor, &floor), 0);
        // The Floor record points at the recorder's parent item in the same way.
        QCOMPARE(floor.treeItem, page == 0 ? static_cast<void *>(recorder->parent()) : nullptr);
    }

    void pageZeroForgetsItsItemsWhenItGoes()
    {
        {
            COrganizationswnd panel(0);
            // Asking to add a group that is already built must not add a second row for it.
            panel.builder()->slot_AddGroupOrg(Floor); // nothing doubled
            QCOMPARE(Outline(panel.Devicetree()).count("  Floor"), 1);
        }
        // Once the page-0 panel is destroyed, the model's device and group records are cleared, so
        // none points at a deleted item.
        DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(Recorder);
        QVERIFY(!d->treeItem);
        d->Release();
        GroupOrgRecord root;
        CDataCenter::GetInstance()->GetGroupOrg(RootGroup, &root);
        QVERIFY(!root.treeItem);
        // With nobody logged in, the five rows are Root, Site, Floor, the recorder and the camera,
        // with no channels.
        COrganizationswnd again(0); // builds anew instead of on the items that went
        QCOMPARE(Outline(again.Devicetree()).size(), 5);
    }

    // Each right is written as "key=value" and parsed in the test; the values are passed on
    // unchanged.
    void previewRightsFilterDevicesAndChannels_data()
    {
        QTest::addColumn<QStringList>("rights"); // key=value, or "admin"
        QTest::addColumn<QStringList>("outline");
        QStringList all{"Root", " Site", "  Floor", "   NVR"};
        all << RecorderChildren() << "  10.0.0.11";
        QTest::newRow("administrator") << QStringList{"admin"} << all;
        // With only the keys "10:0" and "10:1", Channel1 and Channel2 stay, Channel3, Channel4 and
        // both Remote Control rows go, and both alarm output rows remain.
        QTest::newRow("two channels") << QStringList{"10:0=1", "10:1=3"}
                                      << QStringList{"Root",
                                                     " Site",
                                                     "  Floor",
                                                     "   NVR",
                                                     "    Channel1",
                                                     "    Channel2",
                                                     "    Alarm Output Channel1",
                                                     "    Alarm Output Channel2"};
        QTest::newRow("a channel without preview hides the device")
            << QStringList{"10:0=1", "10:1=1", "10:2=2", "11:0=1"}
            << QStringList{"Root", " Site", "  Floor", "  10.0.0.11"};
        // An empty map leaves only the groups: no device is shown without a right.
        QTest::newRow("nothing") << QStringList{} << QStringList{"Root", " Site", "  Floor"};
    }
    void previewRightsFilterDevicesAndChannels()
    {
        QFETCH(QStringList, rights);
        QFETCH(QStringList, outline);
        // The "admin" row installs no map at all, so the fixture's default user is kept. Every
        // other entry is split at the first '=', so "10:1=3" becomes key "10:1" and value "3".
        if (rights != QStringList{"admin"}) {
            QMap<QString, QString> map;
            for (const QString &r : rights)
                map.insert(r.section('=', 0, 0), r.section('=', 1));
            UseRights(map);
        }
        LogIn(Recorder, 2, 2);
        // Page 1 keeps no item pointers in the model, so the check rests on the tree alone.
        COrganizationswnd panel(1);
        QCOMPARE(Outline(panel.Devicetree()), outline);
    }

    void offlineNoticeDropsChannelsAndReloginBuildsThemOnce_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("page 0") << 0;
        QTest::newRow("page 3") << 3;
    }
    void offlineNoticeDropsChannelsAndReloginBuildsThemOnce()
    {
        QFETCH(int, page);
        LogIn(Recorder, 2, 2);
        COrganizationswnd panel(page);
        QTreeWidgetItem *recorder = FindItem(panel.Devicetree(), OrgTreeNode::Device, Recorder);
        QCOMPARE(recorder->childCount(), 8);

        // LoseConnection only changes the model; the tree learns of it from the notice sent next.
        LoseConnection(Recorder);
        panel.builder()->slot_OnLogicMsgNotify(StateNotice(Recorder));
        QCOMPARE(FindItem(panel.Devicetree(), OrgTreeNode::Device, Recorder), recorder); // the item stays
        // The device item is kept, but all of its channel, remote and output rows are removed.
        QCOMPARE(recorder->childCount(), 0);
        QCOMPARE(recorder->icon(0).cacheKey(), IconKey(1, 1));

        // A relogin, a notice, a repeated channel build request and a second notice still end with
        // eight children, so none of the three requests adds rows a previous one already built.
        LogIn(Recorder, 2, 2);
        panel.builder()->slot_OnLogicMsgNotify(StateNotice(Recorder));
        // The login reply asks for the same build again: nothing is doubled.
        panel.builder()->slot_CreateDevChannelItem(nullptr, Recorder, 6, 2, false);
        panel.builder()->slot_OnLogicMsgNotify(StateNotice(Recorder));
        QCOMPARE(recorder->childCount(), 8);
        QCOMPARE(recorder->icon(0).cacheKey(), IconKey(1, 0));
        QStringList children;
        // Re-indenting the texts lets their order be compared with RecorderChildren.
        for (int i = 0; i < recorder->childCount(); ++i)
            children << "    " + recorder->child(i)->text(0);
        QCOMPARE(children, RecorderChildren());
    }

    void iconsFollowStreamsAndOutputs()
    {
        LogIn(Recorder, 0, 2);
        LogIn(Camera);
        COrganizationswnd panel(2);
        QTreeWidget *tree = panel.Devicetree();
        // Traced from the calls below: the fourth argument addresses the device item and the fifth
        // an alarm output row; otherwise the numbered child is a channel. For outputs, a state of
        // 0 sets outputOn to 1 and a state of 1 sets it back to 0.
        panel.builder()->slot_SetChannelImage(Recorder, 2, 0, false, false);
        QCOMPARE(FindItem(tree, OrgTreeNode::Channel, Recorder, 2)->icon(0).cacheKey(), IconKey(2, 0));
        panel.builder()->slot_SetChannelImage(Recorder, 1, 0, false, true);
        QTreeWidgetItem *output = FindItem(tree, OrgTreeNode::AlarmOutput, Recorder, 1);
        QCOMPARE(COrgTreeItem::NodeOf(output)->outputOn, 1);
        QCOMPARE(output->icon(0).cacheKey(), IconKey(4, 0));
        panel.builder()->slot_SetChannelImage(Recorder, 1, 1, false, true);
        QCOMPARE(COrgTreeItem::NodeOf(output)->outputOn, 0);
        panel.builder()->slot_SetChannelImage(Camera, 0, 2, true, false);
        QCOMPARE(FindItem(tree, OrgTreeNode::Device, Camera)->icon(0).cacheKey(), IconKey(3, 2));
        const QStringList before = Outline(tree);
        // A child number or device id with no item must leave every row as it was.
        panel.builder()->slot_SetChannelImage(Recorder, 9, 0, false, false); // no such child
        panel.builder()->slot_SetDevImage(77, 0, false);                     // no such device
        QCOMPARE(Outline(tree), before);
    }

    void followsDevicesAndGroupsOfTheModel()
    {
        COrganizationswnd panel(2);
        CDataCenter *center = CDataCenter::GetInstance();
        // A renamed device; an empty name shows the address.
        EditDevice(Recorder, [](DEVICE_INFO &d) { d.DevName[0] = 0; });
        panel.builder()->slot_UpdateDevice(Recorder);
        // With DevName emptied, the device row falls back to the address 10.0.0.10.
        QVERIFY(FindItem(panel.Devicetree(), OrgTreeNode::Device, Recorder)->text(0) == "10.0.0.10");

        // A new group and a device in it.
        GroupOrgRecord hall;
        hall.nParentId = Site;
        qstrcpy(hall.szName, "Hall");
        // AddGroupOrg returns the new group's id, which is used as the device's OrgID below.
        const int hallId = center->AddGroupOrg(&hall);
        DEVICE_INFO added;
        added.Clear();
        qstrcpy(added.DevName, "Door");
        qstrcpy(added.Adress, "10.0.0.50");
        added.Port = 1;
        added.OrgID = hallId;
        added.DevType = 2;
        const int doorId = center->AddDevice(&added, 1);
        QVERIFY(doorId > 0);
        panel.builder()->slot_AddDevice(doorId);
        // Adding the same device twice must still give a single Door row under Hall.
        panel.builder()->slot_AddDevice(doorId);
        QCOMPARE(Outline(panel.Devicetree()),
                 (QStringList{"Root", " Site", "  Floor", "   10.0.0.10", "  10.0.0.11", "  Hall", "   Door"}));

        // Page 0 has not built the device: a move is not taken (the recorded items are the sign).
        panel.builder()->slot_DropDevice(doorId, Floor);
        // Door stays at index 6, still under Hall, on page 2.
        QCOMPARE(Outline(panel.Devicetree()).indexOf("   Door"), 6);
        // A group never goes under its own descendant.
        COrganizationswnd pageZero(0);
        // Site is Floor's parent, so dropping Site onto Floor is refused and the first three rows
        // stay unchanged.
        pageZero.builder()->slot_DropGroup(Site, Floor);
        QCOMPARE(Outline(pageZero.Devicetree()).mid(0, 3), (QStringList{"Root", " Site", "  Floor"}));
        pageZero.builder()->slot_DropGroup(Floor, RootGroup);
        QCOMPARE(FindItem(pageZero.Devicetree(), OrgTreeNode::Group, Floor)->parent()->text(0), QStringLiteral("Root"));
        // On page 0, which records its items, the device move is carried out.
        pageZero.builder()->slot_DropDevice(doorId, Floor);
        QVERIFY(FindItem(pageZero.Devicetree(), OrgTreeNode::Device, doorId)->parent()->text(0) == "Floor");

        // Removing the root group's item removes its children and keeps the root.
        pageZero.builder()->slot_DeleteOrgItem(RootGroup, true);
        QCOMPARE(Outline(pageZero.Devicetree()), QStringList{"Root"});
        GroupOrgRecord site;
        center->GetGroupOrg(Site, &site);
        // The records of every group and device that was below the root are cleared together with
        // their items.
        QVERIFY(!site.treeItem);
        DEVICE_INFO *d = center->FindDevice(doorId);
        QVERIFY(!d->treeItem);
        d->Release();
    }

    // The rights given here leave four rows under the recorder.
    void refreshedNamesFollowChannelNumbers()
    {
        UseRights({{"10:0", "1"}, {"10:2", "1"}, {"10:4", "1"}});
        LogIn(Recorder, 1, 1);
        COrganizationswnd panel(0);
        // Only entries 0 and 4 carry names; every other entry is zeroed.
        VG_CHANNELNAME_CFG names = {};
        qstrcpy(names.entries[0].szName, "Gate");
        qstrcpy(names.entries[4].szName, "Stored extra");
        CDataCenter::GetInstance()->SetChannelNames(Recorder, &names);
        panel.builder()->slot_RefreshChannelName(Recorder);
        QTreeWidgetItem *recorder = FindItem(panel.Devicetree(), OrgTreeNode::Device, Recorder);
        QStringList texts;
        for (int i = 0; i < recorder->childCount(); ++i)
            texts << recorder->child(i)->text(0);
        // Entry 0 renames Channel1 to Gate, Channel3 keeps its default because its entry is empty,
        // and the name stored at entry 4 shows on no row.
        QCOMPARE(texts, (QStringList{"Gate", "Channel3", "Remote Control", "Alarm Output Channel1"}));
    }

    void searchLineFiltersThePanelsTree()
    {
        LogIn(Recorder, 0, 0);
        COrganizationswnd panel(1);
        // Setting the text filters the tree at once, without any key event.
        panel.lineSearch()->setText(QStringLiteral("NVR"));
        QStringList shown;
        for (QTreeWidgetItemIterator it(panel.Devicetree()); *it; ++it)
            if (!(*it)->isHidden())
                shown << (*it)->text(0);
        // The rows shown are the match, its ancestors and its channel rows; the camera row is
        // hidden.
        QCOMPARE(shown, (QStringList{"Root", "Site", "Floor", "NVR", "Channel1", "Channel2", "Channel3", "Channel4"}));
    }

    void everyWalkReleasesItsReferences()
    {
        // Snapshots the reference count of each device before any login or panel exists.
        const QMap<int, int> before = References();
        LogIn(Recorder, 2, 2);
        LogIn(Camera);
        {
            // A page-0 and a page-2 panel cover the paths with and without item records in the
            // model.
            COrganizationswnd zero(0), two(2);
            for (COrganizationswnd *panel : {&zero, &two}) {
                // The calls cover notices, updates, additions, moves, icons, renames, the context
                // menu, deletion and a notice for a device without an item; each must release
                // every device it looks up.
                panel->builder()->slot_OnLogicMsgNotify(StateNotice(Recorder));
                panel->builder()->slot_UpdateDevice(Recorder);
                panel->builder()->slot_AddDevice(Camera);
                panel->builder()->slot_DropDevice(Camera, Floor);
                panel->builder()->slot_SetDevImage(Recorder, 0, false);
                panel->builder()->slot_RefreshChannelName(Recorder);
                panel->MenuEntries(FindItem(panel->Devicetree(), OrgTreeNode::Device, Recorder));
                panel->builder()->slot_DeleteDevTreeItem(Camera, true);
                panel->builder()->slot_OnLogicMsgNotify(StateNotice(Orphan));
            }
        }
        // The comparison runs after both panels are destroyed, so references the panels held count
        // too.
        QCOMPARE(References(), before);
    }
};

QTEST_MAIN(TestDeviceTree)
#include "TestDeviceTree.moc"
