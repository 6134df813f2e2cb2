// The tree of logged-in devices: what each mode shows under a device, logins and logouts,
// channel-count changes, group renames, the signals of the current item and of a double click.
#include <QSignalSpy>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <cstring>
#include <memory>

#include "app/CBroadcasts.h"
#include "model/CDataCenter.h"
#include "pages/PageDevices.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CLoginDeviceTree.h"
#include "widgets/LoginTreeItem.h"

// One PageDevices serves every test: initTestCase adds two devices, and each test builds its own
// CLoginDeviceTree, which already lists Gate without any login signal. Tests that change Gate's
// channels, name or group put them back at the end, because later tests expect Gate with two
// channels and one alarm input in its home group.
class TestLoginDeviceTree : public QObject
{
    Q_OBJECT

    PageDevices m_devices;
    // Device ids returned by Add in initTestCase; both stay 0 until then.
    int m_gate = 0;
    int m_spare = 0;

    // Each helper writes to or reads from the record FindDevice returns and gives it back with
    // Release before returning.
    static void SetChannels(int device, int channels, int inputs)
    {
        DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(device);
        d->TotalChannel = channels;
        d->AlarmChannel = inputs;
        d->Release();
    }
    static int Group(int device)
    {
        DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(device);
        const int group = d->OrgID;
        d->Release();
        return group;
    }
    static void SetGroup(int device, int group)
    {
        DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(device);
        d->OrgID = group;
        d->Release();
    }
    // Texts of the direct children only, column 0, in tree order, used to compare a device's
    // channel rows.
    static QStringList Children(const QTreeWidgetItem *item)
    {
        QStringList texts;
        for (int i = 0; i < item->childCount(); ++i)
            texts << item->child(i)->text(0);
        return texts;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_devices.Open());
        // Gate is the device the tree shows; its counts are set just below.
        m_gate = m_devices.Add("Gate", "127.0.0.1", 3);
        m_spare = m_devices.Add("", "10.1.2.3", 0); // not logged in, no name
        // Two video channels and one alarm input: the starting state the other tests expect and
        // restore.
        SetChannels(m_gate, 2, 1);
    }

    void modesShowTheirChildren_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("children");
        // Mode 0 lists the video channels, mode 1 adds the alarm inputs after them, and mode 2
        // lists the device with no children.
        QTest::newRow("video channels") << 0 << QStringList{"Channel1", "Channel2"};
        QTest::newRow("and alarm inputs") << 1 << QStringList{"Channel1", "Channel2", "Alarm Channel1"};
        QTest::newRow("none") << 2 << QStringList{};
    }
    void modesShowTheirChildren()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, children);
        CLoginDeviceTree tree(nullptr, mode);
        QVERIFY(tree.RootGroupItem());
        QTreeWidgetItem *gate = LoginTreeItem(&tree, CLoginDeviceTree::KIND_DEVICE, m_gate, 0);
        QVERIFY(gate);
        QCOMPARE(Children(gate), children);
        // The spare device, never logged in, has no item in any mode.
        QVERIFY(!LoginTreeItem(&tree, CLoginDeviceTree::KIND_DEVICE, m_spare, 0));
    }

    void loginsAndLogouts()
    {
        CLoginDeviceTree tree(nullptr, 0);
        // Added by hand and having no name, the spare is listed under the root group by its
        // address.
        tree.slot_AddDevice(m_spare);
        tree.slot_AddDevice(m_spare); // twice: one item
        QTreeWidgetItem *root = tree.RootGroupItem();
        int spares = 0;
        // Counting by text rather than with LoginTreeItem shows that no second row with the same
        // address exists.
        for (int i = 0; i < root->childCount(); ++i)
            spares += root->child(i)->text(0) == QLatin1String("10.1.2.3") ? 1 : 0;
        QCOMPARE(spares, 1);
        // Removing the device must not remove the group item: RootGroupItem still returns the same
        // pointer.
        tree.slot_DelDevice(m_spare, 0);
        QVERIFY(!LoginTreeItem(&tree, CLoginDeviceTree::KIND_DEVICE, m_spare, 0));
        QCOMPARE(tree.RootGroupItem(), root); // the group stays
    }

    // A device moved to another group moves in the tree whether the data center records the move
    // before or after it is announced (the live page saves first); a logout then takes it away and
    // a new login lists it once.
    void movedDeviceFollowsItsGroup_data()
    {
        QTest::addColumn<bool>("savedFirst");
        QTest::newRow("saved, then announced") << true;
        QTest::newRow("announced, then saved") << false;
    }
    void movedDeviceFollowsItsGroup()
    {
        QFETCH(bool, savedFirst);
        CDataCenter *center = CDataCenter::GetInstance();
        // AddGroupOrg fills in yard.nId, which the tree calls below use; a positive return means
        // the group was added.
        GroupOrgRecord yard;
        yard.nParentId = Group(m_gate);
        qstrncpy(yard.szName, "Yard", sizeof yard.szName);
        QVERIFY(center->AddGroupOrg(&yard) > 0);
        // Gate's current group, kept so Gate can be put back at the end for the later tests.
        const int home = Group(m_gate);
        CLoginDeviceTree tree(nullptr, 0);
        // The tree learns of the new group only through slot_AddGroupOrg; findGroupItem then finds
        // it under the root.
        tree.slot_AddGroupOrg(yard.nId);
        QTreeWidgetItem *yardItem = tree.findGroupItem(tree.RootGroupItem(), yard.nId);
        QVERIFY(yardItem);
        // Whether the data center records the move before or after slot_DropDevice is the row's
        // variable; in both cases the item must end under yardItem.
        if (savedFirst)
            SetGroup(m_gate, yard.nId);
        tree.slot_DropDevice(m_gate, yard.nId);
        if (!savedFirst)
            SetGroup(m_gate, yard.nId);
        QTreeWidgetItem *gate = LoginTreeItem(&tree, CLoginDeviceTree::KIND_DEVICE, m_gate, 0);
        QVERIFY(gate);
        QCOMPARE(gate->parent(), yardItem);
        // The moved item keeps its two channel rows.
        QCOMPARE(Children(gate), (QStringList{"Channel1", "Channel2"}));
        tree.slot_DelDevice(m_gate, yard.nId);
        QVERIFY(!LoginTreeItem(&tree, CLoginDeviceTree::KIND_DEVICE, m_gate, 0));
        // After logging in again, every device item with Gate's id across the whole tree is
        // counted, so a stale copy under the old group would give 2.
        tree.slot_AddDevice(m_gate);
        int items = 0;
        for (QTreeWidgetItemIterator it(tree.Tree()); *it; ++it)
            items += (*it)->data(0, CLoginDeviceTree::ROLE_KIND).toInt() == CLoginDeviceTree::KIND_DEVICE
                && (*it)->data(0, CLoginDeviceTree::ROLE_ID).toInt() == m_gate;
        QCOMPARE(items, 1);
        QCOMPARE(LoginTreeItem(&tree, CLoginDeviceTree::KIND_DEVICE, m_gate, 0)->parent(), yardItem);
        // Puts Gate back in its home group for the tests that follow.
        SetGroup(m_gate, home);
    }

    void channelCountChanges()
    {
        // Two trees, modes 0 and 1, receive the same update.
        CLoginDeviceTree videos(nullptr, 0);
        CLoginDeviceTree all(nullptr, 1);
        QTreeWidgetItem *gate = LoginTreeItem(&videos, CLoginDeviceTree::KIND_DEVICE, m_gate, 0);
        // A renamed first row shows that an update keeps the rows already there and only adds or
        // removes rows after them.
        gate->child(0)->setText(0, QStringLiteral("kept"));
        // Going from 2 to 4 channels appends "Channel3" and "Channel4" after the kept rows in the
        // mode-0 tree.
        SetChannels(m_gate, 4, 1);
        videos.slot_UpDateDevice(m_gate);
        all.slot_UpDateDevice(m_gate);
        QCOMPARE(Children(gate), (QStringList{"kept", "Channel2", "Channel3", "Channel4"}));
        // Mode 1 is built once.
        QCOMPARE(LoginTreeItem(&all, CLoginDeviceTree::KIND_DEVICE, m_gate, 0)->childCount(), 3);
        // Going down to one channel removes every row past the first, and "kept" survives.
        SetChannels(m_gate, 1, 1);
        videos.slot_UpDateDevice(m_gate);
        QCOMPARE(Children(gate), QStringList{"kept"});
        // Back to the starting two channels.
        SetChannels(m_gate, 2, 1);
    }

    // A recorder that names some of its channels: the others read as numbered channels, not blank rows.
    void unnamedChannelsAreNumbered()
    {
        // make_unique value-initialises the struct, so every entry's name except the first one set
        // here is empty.
        auto names = std::make_unique<VG_CHANNELNAME_CFG>();
        std::strcpy(names->entries[0].szName, "Door");
        QCOMPARE(CDataCenter::GetInstance()->SetChannelNames(m_gate, names.get()), 0);
        CLoginDeviceTree tree(nullptr, 0);
        // The named channel shows its name; the unnamed second one falls back to "Channel2".
        QCOMPARE(Children(LoginTreeItem(&tree, CLoginDeviceTree::KIND_DEVICE, m_gate, 0)),
                 (QStringList{"Door", "Channel2"}));
        // Names all empty again: every channel numbered, as before the names came.
        CDataCenter::GetInstance()->SetChannelNames(m_gate, std::make_unique<VG_CHANNELNAME_CFG>().get());
    }

    void groupRenameKeepsTheTooltip()
    {
        CLoginDeviceTree tree(nullptr, 0);
        QTreeWidgetItem *root = tree.RootGroupItem();
        // The tooltip before the rename, compared after it.
        const QString before = root->toolTip(0);
        GroupOrgRecord group;
        // The root item's ROLE_ID holds its group id; GetGroupOrg fills the record that
        // ModifyGroupOrg then saves.
        QCOMPARE(CDataCenter::GetInstance()->GetGroupOrg(root->data(0, CLoginDeviceTree::ROLE_ID).toInt(), &group), 0);
        qstrncpy(group.szName, "Site", sizeof group.szName);
        QCOMPARE(CDataCenter::GetInstance()->ModifyGroupOrg(group), 0);
        // The renamed group reaches the tree only through slot_UpDateGroup.
        tree.slot_UpDateGroup(group.nId);
        QCOMPARE(root->text(0), QStringLiteral("Site"));
        QCOMPARE(root->toolTip(0), before);
    }

    void currentItemAndDoubleClick()
    {
        // Mode 1, so the alarm input row exists to be chosen.
        CLoginDeviceTree tree(nullptr, 1);
        QSignalSpy chosen(&tree, &CLoginDeviceTree::sig_currentCHNNL);
        QSignalSpy disabled(&tree, &CLoginDeviceTree::sig_disable);
        QSignalSpy doubled(&tree, &CLoginDeviceTree::sig_ChannelDouble);
        QTreeWidgetItem *channel = LoginTreeItem(&tree, CLoginDeviceTree::KIND_CHANNEL, m_gate, 1);
        QTreeWidgetItem *input = LoginTreeItem(&tree, CLoginDeviceTree::KIND_ALARM_INPUT, m_gate, 0);
        tree.Tree()->setCurrentItem(channel);
        tree.Tree()->setCurrentItem(input);
        tree.selectDevice(m_gate);
        tree.Tree()->setCurrentItem(tree.RootGroupItem());
        // Four current-item changes but three emissions. The channel gives {Gate, 1, 0}, the input
        // {Gate, 0, 1}, and selectDevice's device row {Gate, 0, 2}; the group item emits
        // sig_disable instead.
        QCOMPARE(chosen.count(), 3);
        QCOMPARE(chosen.at(0), (QVariantList{m_gate, 1, 0}));
        QCOMPARE(chosen.at(1), (QVariantList{m_gate, 0, 1}));
        QCOMPARE(chosen.at(2), (QVariantList{m_gate, 0, 2}));
        QCOMPARE(disabled.count(), 1);
        // A double click on the input emits nothing; only the channel's reaches sig_ChannelDouble,
        // with the device id and channel index.
        emit tree.Tree()->itemDoubleClicked(input, 0);
        emit tree.Tree()->itemDoubleClicked(channel, 0);
        QCOMPARE(doubled.count(), 1);
        QCOMPARE(doubled.at(0), (QVariantList{m_gate, 1}));
        tree.selectDevice(m_spare); // not logged in: nothing
        // No row for the spare, so selectDevice emits nothing.
        QCOMPARE(chosen.count(), 3);
    }

    // An update after the tree changed around the device renames its one item, in the group it
    // is in now; no removed item is touched (ASan would tell).
    void updateFindsTheItemAfterTheTreeChanged_data()
    {
        QTest::addColumn<QString>("change");
        // inYard says whether Gate should end up under Yard or under Shed once the change is done.
        QTest::addColumn<bool>("inYard");
        QTest::newRow("device moved") << "drop device" << true;
        QTest::newRow("its group moved") << "drop group" << false;
        QTest::newRow("its group removed, logged in again") << "delete group" << false;
        QTest::newRow("the root removed, logged in again") << "delete root" << false;
    }
    void updateFindsTheItemAfterTheTreeChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, inYard);
        CDataCenter *center = CDataCenter::GetInstance();
        const int home = Group(m_gate);
        GroupOrgRecord yard;
        GroupOrgRecord shed;
        // Yard and Shed are siblings under Gate's home group.
        yard.nParentId = shed.nParentId = home;
        qstrncpy(yard.szName, "Yard", sizeof yard.szName);
        qstrncpy(shed.szName, "Shed", sizeof shed.szName);
        QVERIFY(center->AddGroupOrg(&yard) > 0);
        QVERIFY(center->AddGroupOrg(&shed) > 0);
        // The tree follows a main window's broadcasts, as the pages' trees do.
        QObject window;
        // The broadcasts object is a child of window and is deleted with it; after Follow, signals
        // emitted on it reach the tree.
        auto *told = new CBroadcasts(&window);
        CLoginDeviceTree tree(nullptr, 0);
        tree.Follow(&window);
        // In every row Gate is first moved into Shed, saved before announced.
        SetGroup(m_gate, shed.nId);
        emit told->sig_DropDevice(m_gate, shed.nId);
        if (change == QLatin1String("drop device")) {
            SetGroup(m_gate, yard.nId);
            emit told->sig_DropDevice(m_gate, yard.nId);
        } else if (change == QLatin1String("drop group")) {
            // Shed moves under Yard and Gate stays in Shed, so inYard is false for this row.
            emit told->sig_DropGroup(shed.nId, yard.nId);
        } else {
            const bool root = change == QLatin1String("delete root");
            // Removing Shed takes Gate's item with it; removing the home group leaves the tree
            // with no root item at all.
            emit told->sig_DelGroupOrg(root ? home : shed.nId);
            QCOMPARE(tree.RootGroupItem() == nullptr, root);
            QVERIFY(!LoginTreeItem(&tree, CLoginDeviceTree::KIND_DEVICE, m_gate, 0));
            emit told->sig_LoginDevice(m_gate);
        }
        DEVICE_INFO *device = center->FindDevice(m_gate);
        // Renamed in the data center only; sig_UpdateDevice must bring the name to the one item,
        // wherever it is now.
        qstrncpy(device->DevName, "Gate 2", sizeof device->DevName);
        device->Release();
        emit told->sig_UpdateDevice(m_gate);

        QList<QTreeWidgetItem *> gates;
        // A walk over the whole tree rather than LoginTreeItem, so a duplicate or leftover item
        // would be counted.
        for (QTreeWidgetItemIterator it(tree.Tree()); *it; ++it) {
            if ((*it)->data(0, CLoginDeviceTree::ROLE_KIND).toInt() == CLoginDeviceTree::KIND_DEVICE
                && (*it)->data(0, CLoginDeviceTree::ROLE_ID).toInt() == m_gate)
                gates << *it;
        }
        QCOMPARE(gates.size(), 1);
        QCOMPARE(gates.front()->text(0), QStringLiteral("Gate 2"));
        // Unlike a group rename, the device's tooltip follows its new name.
        QCOMPARE(gates.front()->toolTip(0), QStringLiteral("Gate 2"));
        QCOMPARE(gates.front()->parent(), tree.findGroupItem(tree.RootGroupItem(), inYard ? yard.nId : shed.nId));
        QCOMPARE(Children(gates.front()), (QStringList{"Channel1", "Channel2"}));
        emit told->sig_LogoutDevice(m_gate, 0);
        QVERIFY(!LoginTreeItem(&tree, CLoginDeviceTree::KIND_DEVICE, m_gate, 0));

        // Restores Gate's name and home group, then removes both test groups.
        device = center->FindDevice(m_gate);
        qstrncpy(device->DevName, "Gate", sizeof device->DevName);
        device->Release();
        SetGroup(m_gate, home);
        center->DeleteGroupOrg(shed.nId, true);
        center->DeleteGroupOrg(yard.nId, true);
    }
};

QTEST_MAIN(TestLoginDeviceTree)
#include "TestLoginDeviceTree.moc"
