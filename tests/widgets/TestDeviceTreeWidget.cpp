/*
 * Tests CDeviceTreeWidget's drop rules, drag payload and right presses on a seven-item tree of
 * groups, devices and channels. fill stores in each item's NodeRole the address of a Record whose
 * kind marks it as group, device or channel. payload wraps an item and a tag in MyMimeData the way
 * a drag would. The drop cases call acceptsDrag and dropPayload directly at the centre of a target
 * row instead of running a real drag. They then read sig_drop for the dragged item and the group
 * reported as its new parent.
 */
#include <QSignalSpy>
#include <QtTest>

#include "widgets/CDeviceTreeWidget.h"
#include "widgets/MyMimeData.h"

// With the declaration and the registration in initTestCase, QSignalSpy can store and hand back
// sig_drop's item pointers.
Q_DECLARE_METATYPE(QTreeWidgetItem *)

// The drop rules and the drag payload of the device trees' view.
class TestDeviceTreeWidget : public QObject
{
    Q_OBJECT

    struct Record
    {
        // 0 is a group, 1 a device and 2 a channel, as the layout comment on m_records shows.
        int kind;
    };

    // root(group) -> a(group) -> dev(device) -> ch(channel); root -> b(group) -> other(device) -> otherCh
    Record m_records[7] = {{0}, {0}, {1}, {2}, {0}, {1}, {2}};
    QStringList m_names{"root", "a", "dev", "ch", "b", "other", "otherCh"};
    // Indexes match m_records and m_names, and every parent comes before its children, since fill
    // looks up items[m_parents[i]] while building.
    int m_parents[7] = {-1, 0, 1, 2, 0, 4, 5};

    QList<QTreeWidgetItem *> fill(CDeviceTreeWidget &tree)
    {
        QList<QTreeWidgetItem *> items;
        for (int i = 0; i < 7; ++i) {
            // A parent of -1 makes a top-level item of the tree.
            auto *item = m_parents[i] < 0 ? new QTreeWidgetItem(&tree) : new QTreeWidgetItem(items[m_parents[i]]);
            item->setText(0, m_names[i]);
            // The address goes in as a qint64. The records belong to the test object, so they
            // outlive every tree built here.
            item->setData(0, CDeviceTreeWidget::NodeRole,
                          QVariant::fromValue<qint64>(reinterpret_cast<qint64>(&m_records[i])));
            items << item;
        }
        // Expanded rows all have a visible rect, which visualItemRect and itemAt need to find the
        // targets.
        tree.expandAll();
        return items;
    }

    // The caller owns the returned object, and the tests hold it in a unique_ptr. Its text is the
    // tag a tree compares with its dragTag.
    static MyMimeData *payload(QTreeWidgetItem *item, const QString &tag)
    {
        auto *data = new MyMimeData;
        data->setText(tag);
        data->setItem(item);
        return data;
    }

private slots:
    void initTestCase() { qRegisterMetaType<QTreeWidgetItem *>(); }

    void dropReportsTheTargetGroup_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        // A device dropped onto a device or a channel reports the group above that target. A group
        // dropped onto itself or anything below it reports nothing, and a channel never moves.
        // root onto a reports a, because a is a group under root.
        QTest::addColumn<QString>("group"); // empty: nothing reported
        QTest::newRow("device onto another device's channel") << "dev"
                                                              << "otherCh"
                                                              << "b";
        QTest::newRow("device onto a device") << "dev"
                                              << "other"
                                              << "b";
        QTest::newRow("device onto a group") << "dev"
                                             << "b"
                                             << "b";
        QTest::newRow("device onto its own channel") << "dev"
                                                     << "ch"
                                                     << "a";
        QTest::newRow("channel is never moved") << "ch"
                                                << "b"
                                                << "";
        QTest::newRow("group onto itself") << "a"
                                           << "a"
                                           << "";
        QTest::newRow("group onto its own device") << "a"
                                                   << "dev"
                                                   << "";
        QTest::newRow("group onto its own channel") << "a"
                                                    << "ch"
                                                    << "";
        QTest::newRow("group onto a descendant's group is reported") << "root"
                                                                     << "a"
                                                                     << "a";
    }
    void dropReportsTheTargetGroup()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(QString, group);
        CDeviceTreeWidget tree;
        tree.resize(300, 400);
        const auto items = fill(tree);
        QTreeWidgetItem *from = items[m_names.indexOf(dragged)];
        QTreeWidgetItem *onto = items[m_names.indexOf(target)];
        const QPoint pos = tree.visualItemRect(onto).center();
        // This confirms that the point really lies on the target row before the drop uses it.
        QCOMPARE(tree.itemAt(pos), onto);
        QSignalSpy drops(&tree, &CDeviceTreeWidget::sig_drop);
        std::unique_ptr<MyMimeData> data(payload(from, "0"));
        // Every row is accepted at this stage, even those that report nothing; the refusal only
        // comes in dropPayload.
        QVERIFY(tree.acceptsDrag(data.get(), &tree, pos));
        tree.dropPayload(data.get(), &tree, pos);
        if (group.isEmpty()) {
            QCOMPARE(drops.count(), 0);
        } else {
            QCOMPARE(drops.count(), 1);
            // Argument 0 is the dragged item and argument 1 is the group it lands in.
            QCOMPARE(drops[0][0].value<QTreeWidgetItem *>(), from);
            QCOMPARE(drops[0][1].value<QTreeWidgetItem *>()->text(0), group);
        }
    }

    void dropsFromOtherTagsSourcesOrDisabledTreesAreRefused()
    {
        CDeviceTreeWidget tree, other;
        tree.resize(300, 400);
        const auto items = fill(tree);
        const QPoint pos = tree.visualItemRect(items[4]).center();
        QSignalSpy drops(&tree, &CDeviceTreeWidget::sig_drop);
        QTreeWidget plain;

        // Tag "2" does not match the fresh tree's tag, so both the check and the drop refuse it.
        std::unique_ptr<MyMimeData> loggedIn(payload(items[2], "2"));
        QVERIFY(!tree.acceptsDrag(loggedIn.get(), &tree, pos));
        tree.dropPayload(loggedIn.get(), &tree, pos);
        std::unique_ptr<MyMimeData> good(payload(items[2], "0"));
        // A plain QTreeWidget is not accepted as a source, even with a matching tag.
        QVERIFY(!tree.acceptsDrag(good.get(), &plain, pos));
        tree.dropPayload(good.get(), &plain, pos);
        // (5, 390) lies below the seven rows of the 400-pixel-high tree, so no item is there.
        QVERIFY(!tree.acceptsDrag(good.get(), &tree, QPoint(5, 390))); // no item under the cursor
        other.dragTag = "2";
        QVERIFY(!other.acceptsDrag(good.get(), &tree, pos));
        QVERIFY(tree.acceptsDrag(good.get(), &other, pos)); // any tree of the kind is a source
        tree.disableDrop();
        QVERIFY(!tree.acceptsDrag(good.get(), &tree, pos));
        tree.dropPayload(good.get(), &tree, pos);
        QCOMPARE(drops.count(), 0);
    }

    // A payload needs both a current item and an icon on it. It carries the tree's dragTag as text
    // and the "mydata" format, but no image.
    void dragCarriesTheCurrentItemWhenItHasAnIcon()
    {
        CDeviceTreeWidget tree;
        const auto items = fill(tree);
        QVERIFY(!tree.createDragPayload()); // no current item
        tree.setCurrentItem(items[2]);
        QVERIFY(!tree.createDragPayload()); // no icon
        QPixmap icon(16, 16);
        icon.fill(Qt::red);
        items[2]->setIcon(0, QIcon(icon));
        tree.dragTag = "1";
        std::unique_ptr<MyMimeData> data(tree.createDragPayload());
        QVERIFY(data);
        QCOMPARE(data->getItem(), items[2]);
        QCOMPARE(data->text(), QStringLiteral("1"));
        QVERIFY(data->hasFormat("mydata"));
        QVERIFY(data->hasFormat("text/plain"));
        QVERIFY(!data->hasFormat("image/png"));
        const QImage image = CDeviceTreeWidget::dragImage(items[2]).toImage();
        // For the 16-pixel icon the image is 116 pixels wide. The icon is drawn at the left, and
        // the top-right corner stays transparent.
        QCOMPARE(image.size(), QSize(116, 16));
        QCOMPARE(QColor(image.pixel(8, 8)), QColor(Qt::red));
        QCOMPARE(qAlpha(image.pixel(115, 0)), 0);
    }

    // The drag's own event loop may deliver an offline notice that deletes the dragged item (or its
    // tree) before the drop: the drop finds it gone and reports nothing.
    void itemDeletedDuringTheDragIsNotDropped_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::newRow("the dragged device") << "dev";
        QTest::newRow("its group") << "a";
    }
    void itemDeletedDuringTheDragIsNotDropped()
    {
        QFETCH(QString, deleted);
        CDeviceTreeWidget tree;
        tree.resize(300, 400);
        auto items = fill(tree);
        std::unique_ptr<MyMimeData> data(payload(items[m_names.indexOf("dev")], "0"));
        // An earlier sibling goes first: the item moves up a row and is still found.
        delete items[m_names.indexOf("b")]->takeChild(0);
        // The new first child of root moves "a" and "dev" down a row, and the payload must still
        // find "dev".
        items[0]->insertChild(0, new QTreeWidgetItem);
        QCOMPARE(data->getItem(), items[m_names.indexOf("dev")]);
        // Deleting "a" deletes its children too, so both rows leave the payload's item gone.
        delete items[m_names.indexOf(deleted)];
        QCOMPARE(data->getItem(), static_cast<QTreeWidgetItem *>(nullptr));
        QTreeWidgetItem *onto = items[m_names.indexOf("b")];
        QSignalSpy drops(&tree, &CDeviceTreeWidget::sig_drop);
        tree.dropPayload(data.get(), &tree, tree.visualItemRect(onto).center());
        QCOMPARE(drops.count(), 0);
    }

    void rightPressMakesItemCurrentOrAsksForAGroup()
    {
        CDeviceTreeWidget tree;
        tree.resize(300, 400);
        const auto items = fill(tree);
        // The tree is shown so the simulated presses reach a real viewport.
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QSignalSpy right(&tree, &CDeviceTreeWidget::rightClicked);
        QSignalSpy empty(&tree, &CDeviceTreeWidget::sig_RclickAddGroup);
        QTest::mousePress(tree.viewport(), Qt::RightButton, {}, tree.visualItemRect(items[5]).center());
        QCOMPARE(tree.currentItem(), items[5]);
        QCOMPARE(right.count(), 1);
        // The press is released before the next press, so the two are taken as separate clicks.
        QTest::mouseRelease(tree.viewport(), Qt::RightButton, {}, tree.visualItemRect(items[5]).center());
        // A press below the rows asks for a new group and does not count as an item's right click.
        QTest::mousePress(tree.viewport(), Qt::RightButton, {}, QPoint(5, 390));
        QCOMPARE(empty.count(), 1);
        QCOMPARE(right.count(), 1);
    }
};

QTEST_MAIN(TestDeviceTreeWidget)
#include "TestDeviceTreeWidget.moc"
