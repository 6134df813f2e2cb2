// The channel-rights tree: which channels a rights map lists and ticks, how ticks spread, and
// the rights map read back.
#include <QtTest>

#include "UsersPageFixture.h"
#include "widgets/WidgetSkin.h"

using namespace UsersPage;

using Map = QMap<QString, QString>;
Q_DECLARE_METATYPE(Map)

namespace {

QTreeWidgetItem *Find(CUserDeviceTree &tree, const QString &text)
{
    for (QTreeWidgetItemIterator it(tree.treeWidget()); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

QStringList Channels(CUserDeviceTree &tree)
{
    QStringList keys;
    for (QTreeWidgetItemIterator it(tree.treeWidget()); *it; ++it)
        if ((*it)->data(0, CPlaybackDeviceTree::TreeTypeRole).toInt() == CPlaybackDeviceTree::Channel)
            keys << UserRights::ChannelKey((*it)->data(0, CPlaybackDeviceTree::TreeDeviceRole).toInt(),
                                           (*it)->data(0, CPlaybackDeviceTree::TreeIdRole).toInt());
    return keys;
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
        QTest::newRow("administrator mark beside other keys")
            << 4 << Map{{"qirnu", "qirnu"}, {"7:0", "1"}} << QStringList{"5:0", "5:1", "5:2", "7:0", "7:1"}
            << QStringList{"Cam", "NVR"};
        QTest::newRow("nothing mark lists no channel and no device")
            << 0 << UserRights::NoChannelMap() << QStringList{} << QStringList{};
        QTest::newRow("playback bit of each key")
            << 1 << Map{{"7:0", "3"}, {"7:1", "1"}} << QStringList{"7:0"} << QStringList{"Cam"};
        QTest::newRow("a value that is no number")
            << 0 << Map{{"7:0", "x"}, {"5:1", "1"}} << QStringList{"5:1"} << QStringList{"NVR"};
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

    void checkedChannelsAndTheirGroups()
    {
        Fixture fixture;
        CUserDeviceTree tree;
        tree.LoadChannelRights(3, 1, UserRights::AdminChannelMap(), Map{{"7:0", "8"}, {"5:1", "7"}});
        QCOMPARE(ChannelItem(&tree, 7, 0)->checkState(0), Qt::Checked);
        QCOMPARE(ChannelItem(&tree, 7, 1)->checkState(0), Qt::Unchecked);
        QCOMPARE(ChannelItem(&tree, 5, 1)->checkState(0), Qt::Unchecked); // 7 has no PTZ bit
        QCOMPARE(Find(tree, "Cam")->checkState(0), Qt::PartiallyChecked);
        QCOMPARE(Find(tree, "Root")->checkState(0), Qt::PartiallyChecked);
        QCOMPARE(Find(tree, "NVR")->checkState(0), Qt::Unchecked);
    }

    // A tick on a group reaches every channel below; unticking one channel marks its device and
    // its groups partly ticked. The ticked channels come back with the tree's bit.
    void ticksSpreadAndReadBack()
    {
        Fixture fixture;
        CUserDeviceTree tree;
        tree.LoadChannelRights(2, 1, UserRights::AdminChannelMap(), UserRights::NoChannelMap());
        QTreeWidgetItem *site = Find(tree, "Site");
        site->setCheckState(0, Qt::Checked);
        tree.onTreeItemCheckChange(site, 0);
        for (int n = 0; n < 3; ++n)
            QCOMPARE(ChannelItem(&tree, 5, n)->checkState(0), Qt::Checked);
        QCOMPARE(Find(tree, "Root")->checkState(0), Qt::PartiallyChecked);
        QVERIFY(Tick(&tree, 5, 1, false));
        QCOMPARE(Find(tree, "NVR")->checkState(0), Qt::PartiallyChecked);
        QCOMPARE(site->checkState(0), Qt::PartiallyChecked);
        Map out{{"5:0", "1"}};
        tree.GetChannelRights(&out);
        QCOMPARE(out, (Map{{"5:0", "4"}, {"5:2", "4"}}));
        // Another column, or a view-only tree, spreads nothing.
        Find(tree, "Cam")->setCheckState(0, Qt::Checked);
        tree.onTreeItemCheckChange(Find(tree, "Cam"), 1);
        QCOMPARE(ChannelItem(&tree, 7, 0)->checkState(0), Qt::Unchecked);
    }
};

QTEST_MAIN(TestUserDeviceTree)
#include "TestUserDeviceTree.moc"
