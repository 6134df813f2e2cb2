// The users page's tree: which items a drag takes, where a drop lands, the right-button press.
#include <QMouseEvent>
#include <QPixmap>
#include <QtTest>
#include <memory>

#include "widgets/CUsertreewidget.h"
#include "widgets/MyMimeData.h"

// Declaring the item pointer as a meta-type lets the spied signal arguments below be read back
// with value<QTreeWidgetItem *>().
Q_DECLARE_METATYPE(QTreeWidgetItem *)

class TestUserTree : public QObject
{
    Q_OBJECT

    // Roles "qirnu" (user "qirnu") and "ops" (users "ann", "bob"), all with an icon but "bob".
    struct Tree
    {
        CUsertreewidget tree;
        Tree()
        {
            QPixmap icon(16, 16);
            icon.fill(Qt::red);
            // The first entry of each list is the role's name and the rest are its users, so
            // "qirnu" appears twice: once as a role and once as a user.
            for (const QStringList &role : {QStringList{"qirnu", "qirnu"}, QStringList{"ops", "ann", "bob"}}) {
                auto *top = new QTreeWidgetItem(&tree, {role[0]});
                top->setIcon(0, icon);
                for (int i = 1; i < role.size(); ++i) {
                    auto *user = new QTreeWidgetItem(top, {role[i]});
                    // "bob" is left without an icon so that the drag case without an icon has an
                    // item to use.
                    if (role[i] != "bob")
                        user->setIcon(0, icon);
                }
            }
            // Expanding makes the users' rows visible, so visualItemRect gives them real positions
            // to drop on.
            tree.expandAll();
            // The tests use (100, 290) as a point in empty space below the last row, which needs
            // this height.
            tree.resize(200, 300);
            tree.show();
        }
        QTreeWidgetItem *item(const QString &text)
        {
            // A recursive search meets the role "qirnu" before its user "qirnu", so index 1 picks
            // the user; value() gives null when there is no match.
            return tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(text == "qirnu" ? 1 : 0);
        }
        // Without MatchRecursive only top-level items match, so this always finds the role.
        QTreeWidgetItem *role(const QString &text) { return tree.findItems(text, Qt::MatchExactly).value(0); }
        // The point is in viewport coordinates, which is what dropPayload and mousePress take
        // here.
        QPoint at(QTreeWidgetItem *item) { return tree.visualItemRect(item).center(); }
    };

private slots:
    void initTestCase() { qRegisterMetaType<QTreeWidgetItem *>(); }

    // Each row gives the item to make current, whether to look it up as a role, and whether a
    // payload is expected.
    void dragTakesOnlyUsersOtherThanTheAdministrator_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("isRole");
        QTest::addColumn<bool>("drags");
        QTest::newRow("a user") << "ann" << false << true;
        QTest::newRow("a role") << "ops" << true << false;
        QTest::newRow("the administrator user") << "qirnu" << false << false;
        QTest::newRow("a user without icon") << "bob" << false << false;
    }
    void dragTakesOnlyUsersOtherThanTheAdministrator()
    {
        QFETCH(QString, current);
        QFETCH(bool, isRole);
        QFETCH(bool, drags);
        Tree t;
        t.tree.setCurrentItem(isRole ? t.role(current) : t.item(current));
        // The test owns the returned payload, and a null result means the drag is refused.
        std::unique_ptr<MyMimeData> payload(t.tree.createDragPayload());
        QCOMPARE(bool(payload), drags);
        if (payload) {
            // The payload carries "1" as its kind and points at the dragged item itself.
            QCOMPARE(payload->text(), QStringLiteral("1"));
            QCOMPARE(payload->getItem(), t.item(current));
        }
    }

    // A drop on a role reports the role, on a user the user's role, on empty space nothing.
    void dropReportsTheTargetRole()
    {
        Tree t;
        // The widget must be exposed before the rows' positions are used as drop points.
        QVERIFY(QTest::qWaitForWindowExposed(&t.tree));
        t.tree.setCurrentItem(t.item("ann"));
        std::unique_ptr<MyMimeData> payload(t.tree.createDragPayload());
        QVERIFY(payload);
        QSignalSpy drops(&t.tree, &CUsertreewidget::sig_drop);
        // Four drops: the role "qirnu", its user "qirnu", "bob" (role "ops") and empty space. Only
        // the first three should emit.
        t.tree.dropPayload(payload.get(), &t.tree, t.at(t.role("qirnu")));
        t.tree.dropPayload(payload.get(), &t.tree, t.at(t.item("qirnu")));
        t.tree.dropPayload(payload.get(), &t.tree, t.at(t.item("bob")));
        t.tree.dropPayload(payload.get(), &t.tree, QPoint(100, 290));
        QCOMPARE(drops.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(drops[i][0].value<QTreeWidgetItem *>(), t.item("ann"));
        QCOMPARE(drops[0][1].value<QTreeWidgetItem *>(), t.role("qirnu"));
        QCOMPARE(drops[1][1].value<QTreeWidgetItem *>(), t.role("qirnu"));
        QCOMPARE(drops[2][1].value<QTreeWidgetItem *>(), t.role("ops"));
        // Payloads of other kinds, or from other widgets, are not taken.
        QTreeWidget plain;
        // The payload is refused when it comes from a widget other than the tree.
        t.tree.dropPayload(payload.get(), &plain, t.at(t.role("ops")));
        // Changing the text to "0" marks a kind the tree refuses, both for entering and for
        // dropping.
        payload->setText(QStringLiteral("0"));
        t.tree.dropPayload(payload.get(), &t.tree, t.at(t.role("ops")));
        QVERIFY(!t.tree.acceptsEnter(payload.get(), &t.tree, t.at(t.role("ops"))));
        QCOMPARE(drops.size(), 3);
    }

    void rightPressAsksForTheMenuOfTheCurrentItem()
    {
        Tree t;
        QVERIFY(QTest::qWaitForWindowExposed(&t.tree));
        QSignalSpy menus(&t.tree, &CUsertreewidget::RclickDeviceTree);
        t.tree.setCurrentItem(t.item("ann"));
        // The press lands on empty space, yet the signal still names the current item, "ann", with
        // 0 as its second argument.
        QTest::mousePress(t.tree.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(100, 290));
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus[0][0].value<QTreeWidgetItem *>(), t.item("ann"));
        QCOMPARE(menus[0][1].toInt(), 0);
        // An empty tree has no current item to ask about.
        CUsertreewidget empty;
        empty.show();
        QVERIFY(QTest::qWaitForWindowExposed(&empty));
        QSignalSpy none(&empty, &CUsertreewidget::RclickDeviceTree);
        QTest::mousePress(empty.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
        QCOMPARE(none.size(), 0);
    }
};

QTEST_MAIN(TestUserTree)
#include "TestUserTree.moc"
