// The users and roles page: its tree and views, and what its saves, deletions and moves leave in
// "userinfo.xml" and "roleinfo.xml" and in the rights that the login dialog then gives the user.
#include <QtTest>

#include "UsersPageFixture.h"
#include "app/AppStartup.h"
#include "model/FileSizeLimit.h"
#include "widgets/CEditDelegate.h"
#include "widgets/CUsertreewidget.h"
#include "widgets/MyMimeData.h"
#include "widgets/WidgetSkin.h"

#include <QComboBox>
#include <QStackedWidget>
#include <QStyleOptionViewItem>
#include <QTextEdit>

using namespace UsersPage;

namespace {
// Expected message texts are built from the same keys through LoginText, so each comparison
// follows whatever LoginText returns for that key rather than a fixed string.
QString T(const char *key)
{
    return LoginText(key);
}

// 3,000 two-channel devices (1000 to 3999) in "Site", listed by the roles "all" and "all2" and by
// "al", a user of "all".
bool AddManyListedDevices()
{
    // Each device's two channels get the value "1", the value the other tests store for Preview
    // alone; 3,000 devices give 6,000 map entries, and all three owners share one map so their
    // trees list the same channels.
    QMap<QString, QString> channels;
    for (int id = 1000; id < 4000; ++id) {
        // AddDevice must hand back the requested id; any other id makes the whole setup report
        // false, which Show() then turns into a failed check.
        if (AddDevice(id, qPrintable(QStringLiteral("d%1").arg(id)), 2, 2) != id)
            return false;
        channels.insert(UserRights::ChannelKey(id, 0), "1");
        channels.insert(UserRights::ChannelKey(id, 1), "1");
    }
    // AddRole and AddUser return 0 on success; "al" is placed under the id that "all" was just
    // given, so it lists the same channels as both roles.
    return AddRole("all", 0xC000, channels) == 0 && AddRole("all2", 0xC000, channels) == 0
        && AddUser("al", "alpass123", XMLRoleInfo::GetRoleId("all").toInt(), 0xC000, channels) == 0;
}

// The page shown over the devices of AddManyListedDevices.
struct ManyDevicesPage
{
    // Members are built in declaration order: the fixture's data must exist before the devices are
    // added, and both before the page is built, so the page reads them on construction.
    Fixture fixture;
    bool listed = AddManyListedDevices();
    // The seam is in place before the page exists, so no dialog the page raises can block.
    CDialogSeam::Scope seam;
    CUsersWidget page;

    bool Show()
    {
        // The same size as the other shown pages, so row rectangles and clicks land in the same
        // layout.
        page.resize(965, 662);
        page.show();
        // A failed device setup is reported here, after the page is shown, so the caller checks a
        // single result.
        return listed && QTest::qWaitForWindowExposed(&page);
    }
};

// Every item that has children is open.
bool AllOpen(const QTreeWidget *tree)
{
    // QTreeWidgetItemIterator takes a non-const tree, hence the cast; items without children never
    // fail the check, so an empty tree counts as all open.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
        if ((*it)->childCount() > 0 && !(*it)->isExpanded())
            return false;
    return true;
}

template <typename W>
W *field(CUsersWidget &page, const char *name)
{
    // Finds a child widget by its object name; a name that matches nothing gives null.
    return page.findChild<W *>(QLatin1String(name));
}

void ClickRow(CUsersWidget &page, const QString &name, bool role)
{
    // Clicks 30 px in from the row's left edge at its vertical middle, a point on the row itself
    // rather than on the delegate's edit button that other clicks aim at.
    const QRect row = page.Tree()->visualItemRect(TreeItem(page, name, role));
    QTest::mouseClick(page.Tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      row.topLeft() + QPoint(30, row.height() / 2));
}

// A click on an item's check box, where the view draws it.
void ClickCheckBox(QTreeWidget *tree, QTreeWidgetItem *item)
{
    // Scrolling first brings the item into the viewport, so the computed rectangle and the click
    // land on it even in a long tree.
    tree->scrollToItem(item);
    // Where the check indicator sits depends on the style, so an option like the one the view
    // paints with is built and the style is asked for the indicator's rectangle.
    QStyleOptionViewItem option;
    option.initFrom(tree->viewport());
    option.rect = tree->visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay
        | QStyleOptionViewItem::HasDecoration;
    // Falls back to 16 by 16 when the tree has no valid icon size, so the decoration still takes
    // its place beside the indicator.
    option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16);
    option.text = item->text(0);
    const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

} // namespace

class TestUsersWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Skin 2 is set up once for every test; shots() switches the skin and puts back skin 2
        // when it ends.
        QVERIFY(WidgetSkin::Setup(2));
        CAppContext::GetInstance()->LoadImages();
    }

    // Roles by their id as text, users below them; the role box of the edit view the other way round.
    void treeAndRoleBoxOrder()
    {
        Fixture fixture;
        // Ids are handed out in order after the fixture's MaxID of 2 (the first role added
        // elsewhere gets id 3), so r3 to r10 take 3 to 10; deleting all but r10 leaves one
        // two-digit id. Sorted as text, "10" comes between "1" and "2", ops's id, which is why r10
        // is expected between qirnu and ops.
        for (int i = 3; i <= 10; ++i)
            QCOMPARE(AddRole(QStringLiteral("r%1").arg(i), 0x8000), 0);
        for (int i = 3; i <= 9; ++i)
            QCOMPARE(XMLRoleInfo::DeleteRole(QStringLiteral("r%1").arg(i)), 0);
        CUsersWidget page;
        QStringList roles;
        for (int i = 0; i < page.Tree()->topLevelItemCount(); ++i)
            roles << page.Tree()->topLevelItem(i)->text(0);
        QCOMPARE(roles, (QStringList{"qirnu", "r10", "ops"}));
        QCOMPARE(TreeItem(page, "ann", false)->parent()->text(0), QString("ops"));
        QCOMPARE(TreeItem(page, "qirnu", false)->parent()->text(0), QString("qirnu"));
        // The first role is shown at once.
        QCOMPARE(field<QLabel>(page, "linename_1")->text(), QString("qirnu"));
        // Open's last argument picks the edit view (true) or the info view (false).
        QVERIFY(Open(page, "ann", false, true));
        QComboBox *box = field<QComboBox>(page, "comRole_2");
        QStringList inBox;
        for (int i = 0; i < box->count(); ++i)
            inBox << box->itemText(i);
        // The role box lists the same roles in the reverse of the tree's order.
        QCOMPARE(inBox, (QStringList{"ops", "r10", "qirnu"}));
        QCOMPARE(box->currentText(), QString("ops"));
    }

    void infoViews()
    {
        Fixture fixture;
        CUsersWidget page;
        // Opening in the info view: the role label and the labels of the kinds the user may use
        // are filled in.
        QVERIFY(Open(page, "ann", false, false));
        QCOMPARE(field<QLabel>(page, "lineRole_1")->text(), QString("ops"));
        QList<QString> labels;
        for (QLabel *label : page.InfoLabels())
            labels << label->text();
        // Only the Live View and Playback labels appear for ann, matching the two menu boxes
        // ticked for ann in editViews.
        QCOMPARE(labels, (QList<QString>{T("User.Live view"), T("User.Playback")}));
        // ann sees channel 0 of the camera in both shown kinds, without check boxes.
        QVERIFY(ChannelItem(page.InfoTree(0), 7, 0));
        QVERIFY(!ChannelItem(page.InfoTree(0), 7, 1));
        QVERIFY(!ChannelItem(page.InfoTree(0), 7, 0)->data(0, Qt::CheckStateRole).isValid());
        QVERIFY(ChannelItem(page.InfoTree(1), 7, 0));
        // The administrator has every channel.
        QVERIFY(Open(page, "qirnu", true, false));
        // The administrator gets twelve labels, one per menu box including the user box that only
        // the administrator's view offers.
        QCOMPARE(page.InfoLabels().size(), 12);
        QVERIFY(ChannelItem(page.InfoTree(0), 5, 2));
    }

    // Which boxes each edit view offers and whether they can be changed.
    void editViews_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("role");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<int>("ticked");
        QTest::addColumn<bool>("editable");
        // Columns: owner name, whether it is a role, boxes offered, boxes ticked, and whether the
        // view can be changed; only administrator rows offer 12 boxes and are read-only.
        QTest::newRow("administrator role") << "qirnu" << true << 12 << 12 << false;
        QTest::newRow("other role") << "ops" << true << 11 << 11 << true;
        QTest::newRow("administrator user") << "qirnu" << false << 12 << 12 << false;
        QTest::newRow("user of another role") << "ann" << false << 11 << 2 << true;
    }
    void editViews()
    {
        QFETCH(QString, name);
        QFETCH(bool, role);
        QFETCH(int, boxes);
        QFETCH(int, ticked);
        QFETCH(bool, editable);
        Fixture fixture;
        CUsersWidget page;
        QVERIFY(Open(page, name, role, true));
        // Index 1 of the stacked widget is the edit view, 0 the info view; the tree on the left is
        // disabled while editing.
        QCOMPARE(field<QStackedWidget>(page, "stackedRight")->currentIndex(), 1);
        QVERIFY(!field<QWidget>(page, "wndLeftContainer")->isEnabled());
        // Edit modes as the page reports them: 1 edits a role, 2 a user, 3 adds a role, 4 adds a
        // user, 0 means no edit view.
        QCOMPARE(page.EditMode(), role ? 1 : 2);
        QCOMPARE(page.MenuBoxes().size(), boxes);
        QCOMPARE(BoxTexts(page, true).size(), ticked);
        QCOMPARE(BoxTexts(page).contains(T("User.User")), boxes == 12);
        QCOMPARE(field<QLineEdit>(page, "lineName_2")->isEnabled(), editable);
        QCOMPARE(field<QWidget>(page, "wndRight_2")->isEnabled(), editable);
        QCOMPARE(field<QCheckBox>(page, "checkRightAll_2")->isEnabled(), editable);
        QCOMPARE(page.EditTree(0)->Checkable(), editable);
        // "All" shows Checked only when every offered box is ticked; ann's 2 of 11 gives
        // PartiallyChecked.
        QCOMPARE(field<QCheckBox>(page, "checkRightAll_2")->checkState(),
                 ticked == boxes ? Qt::Checked : Qt::PartiallyChecked);
        if (!role)
            QVERIFY(field<QLineEdit>(page, "linePassword_2")->isEnabled());
        // Adding right after has everything enabled again.
        page.addRole();
        QVERIFY(field<QLineEdit>(page, "lineName_2")->isEnabled());
        QVERIFY(field<QCheckBox>(page, "checkRightAll_2")->isEnabled());
        QCOMPARE(page.MenuBoxes().size(), 11);
    }

    // A click on a row shows it; a click on the row's edit button opens its edit view.
    void rowClicksOpenTheViews()
    {
        Fixture fixture;
        CUsersWidget page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QWidget *viewport = page.Tree()->viewport();
        // A plain click on a role row shows the role in the info view (index 0); a click inside
        // the delegate's button rectangle on a user row opens that user's edit view (mode 2).
        const QRect ops = page.Tree()->visualItemRect(TreeItem(page, "ops", true));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, ops.topLeft() + QPoint(30, ops.height() / 2));
        QCOMPARE(field<QLabel>(page, "linename_1")->text(), QString("ops"));
        QCOMPARE(field<QStackedWidget>(page, "stackedRight")->currentIndex(), 0);
        const QRect ann = page.Tree()->visualItemRect(TreeItem(page, "ann", false));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, page.Delegate()->ButtonRect(ann).center());
        QCOMPARE(page.EditMode(), 2);
        QCOMPARE(field<QStackedWidget>(page, "stackedRight")->currentIndex(), 1);
        QCOMPARE(field<QLineEdit>(page, "lineName_2")->text(), QString("ann"));
    }

    // The operator's roads into the edit view, by clicks: the role's or user's row, the Playback
    // tab of the info view, then Add User or the row's edit button. The edit view's trees show what
    // the role grants, ticked as the user holds it, on every kind: the Backup and PTZ rights, whose
    // tabs are not offered, are kept by a save.
    void editViewTreesByClicks_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QVariantMap>("stored");
        // For "add a user", bob starts unticked and gets 7:1 Preview ("1") and 5:2 Playback ("2").
        // For cid, 7:0 keeps its "7", 7:1 gains "1", and 5:2 goes from "8" to "10" as the Playback
        // bit 2 is added to the bits already held.
        QTest::newRow("add a user") << true << "wide"
                                    << "bob" << QVariantMap{{"7:1", "1"}, {"5:2", "2"}};
        QTest::newRow("edit a user") << false << "cid"
                                     << "cid" << QVariantMap{{"7:0", "7"}, {"7:1", "1"}, {"5:2", "10"}};
    }
    void editViewTreesByClicks()
    {
        QFETCH(bool, adding);
        QFETCH(QString, row);
        QFETCH(QString, user);
        QFETCH(QVariantMap, stored);
        Fixture fixture;
        // "wide" is the first role added here, so it takes id 3, the id cid is given just below;
        // it grants "31" on every listed channel.
        QCOMPARE(AddRole("wide", 0xC000, {{"7:0", "31"}, {"7:1", "31"}, {"5:2", "31"}}), 0);
        QCOMPARE(AddUser("cid", "cidpass12", 3, 0xC000, {{"7:0", "7"}, {"5:2", "8"}}), 0);
        CDialogSeam::Scope seam;
        CUsersWidget page;
        page.resize(965, 662);
        page.show();
        // The window must be active so that clicks give the line edits focus and
        // QApplication::focusWidget() names the field the key clicks go to.
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));

        // The row is the role when adding, so Add User preselects it, and cid's own row when
        // editing.
        ClickRow(page, row, adding);
        QTest::mouseClick(field<QPushButton>(page, "btnPlayback_1"), Qt::LeftButton);
        QVERIFY(page.InfoTree(1)->isVisible());
        QVERIFY(ChannelItem(page.InfoTree(1), 7, 0));
        // Only cid's own map limits what the info view shows: its "8" on 5:2 lacks the Playback
        // bit, while role "wide" grants it.
        QCOMPARE(ChannelItem(page.InfoTree(1), 5, 2) != nullptr, adding); // cid may not play 5:2 back

        if (adding) {
            QTest::mouseClick(field<QPushButton>(page, "btnAddUser"), Qt::LeftButton);
            for (const char *name : {"lineName_2", "linePassword_2", "lineConfirm_2"}) {
                QTest::mouseClick(field<QLineEdit>(page, name), Qt::LeftButton);
                // Character 4 of "lineName_2" is 'N', of the other two names 'P' and 'C', so only
                // the name field gets the user's name and both password fields get "bobpass12".
                QTest::keyClicks(QApplication::focusWidget(), name[4] == 'N' ? user : QStringLiteral("bobpass12"));
            }
        } else {
            const QRect rect = page.Tree()->visualItemRect(TreeItem(page, row, false));
            QTest::mouseClick(page.Tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              page.Delegate()->ButtonRect(rect).center());
        }
        QCOMPARE(field<QStackedWidget>(page, "stackedRight")->currentIndex(), 1);
        // A new user holds nothing yet; cid already holds 7:0 in both kinds.
        const Qt::CheckState held = adding ? Qt::Unchecked : Qt::Checked;
        // The Playback tab stays chosen: a tick on the recorder ticks its one listed channel.
        CUserDeviceTree *playback = page.EditTree(1);
        QVERIFY(playback->isVisible());
        QCOMPARE(ChannelItem(playback, 7, 0)->checkState(0), held);
        QCOMPARE(ChannelItem(playback, 5, 2)->checkState(0), Qt::Unchecked);
        // Clicking the device row ticks its children; the role lists only 5:2 of device 5, so that
        // one channel becomes Checked.
        ClickCheckBox(playback->treeWidget(), ChannelItem(playback, 5, 2)->parent());
        QCOMPARE(ChannelItem(playback, 5, 2)->checkState(0), Qt::Checked);

        QTest::mouseClick(field<QPushButton>(page, "btnPreview_2"), Qt::LeftButton);
        CUserDeviceTree *preview = page.EditTree(0);
        QVERIFY(preview->isVisible());
        QCOMPARE(ChannelItem(preview, 7, 0)->checkState(0), held);
        QCOMPARE(ChannelItem(preview, 7, 1)->checkState(0), Qt::Unchecked);
        QCOMPARE(ChannelItem(preview, 5, 2)->checkState(0), Qt::Unchecked);
        ClickCheckBox(preview->treeWidget(), ChannelItem(preview, 7, 1));
        QCOMPARE(ChannelItem(preview, 7, 1)->checkState(0), Qt::Checked);

        QTest::mouseClick(field<QPushButton>(page, "btnSave"), Qt::LeftButton);
        QCOMPARE(CDialogSeam::shown().size(), 0);
        // Both roads end in role "wide": the new user takes the role that was current, and cid
        // already belongs to it.
        QCOMPARE(XMLUserInfo::GetUserRoleId(user), XMLRoleInfo::GetRoleId("wide"));
        QMap<QString, QString> expected;
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            expected.insert(it.key(), it.value().toString());
        QCOMPARE(UserMap(user), expected);
    }

    // A user's trees list what its role grants, ticked per its own map; another role unticks all.
    void userChannelTreesFollowTheRole()
    {
        Fixture fixture;
        CUsersWidget page;
        QVERIFY(Open(page, "ann", false, true));
        // ann's stored map holds "3" on 7:0 (both kinds), so 7:0 is ticked in both trees while
        // 7:1, granted by ops, is offered unticked.
        QCOMPARE(ChannelItem(page.EditTree(0), 7, 0)->checkState(0), Qt::Checked);
        QCOMPARE(ChannelItem(page.EditTree(0), 7, 1)->checkState(0), Qt::Unchecked);
        QVERIFY(!ChannelItem(page.EditTree(0), 5, 2)); // the role grants 5:2 playback only
        QCOMPARE(ChannelItem(page.EditTree(1), 5, 2)->checkState(0), Qt::Unchecked);
        QVERIFY(!ChannelItem(page.EditTree(1), 7, 1));
        // Choosing the administrator role lists every channel and offers the twelfth box; ann's
        // menu boxes stay ticked but channels from the old role are not carried over.
        field<QComboBox>(page, "comRole_2")->setCurrentText("qirnu");
        QCOMPARE(page.MenuBoxes().size(), 12);
        QCOMPARE(BoxTexts(page, true), (QStringList{T("User.Live view"), T("User.Playback")}));
        QVERIFY(ChannelItem(page.EditTree(0), 5, 0));
        QCOMPARE(ChannelItem(page.EditTree(0), 7, 0)->checkState(0), Qt::Unchecked);
    }

    void checkAllSteps()
    {
        Fixture fixture;
        CUsersWidget page;
        // A new role starts with every offered box ticked and "All" Checked.
        page.addRole();
        QCheckBox *all = field<QCheckBox>(page, "checkRightAll_2");
        QCOMPARE(all->checkState(), Qt::Checked);
        all->click(); // Checked -> Unchecked
        QCOMPARE(BoxTexts(page, true).size(), 0);
        QCOMPARE(all->checkState(), Qt::Unchecked);
        // The PartiallyChecked step of the three-state box leaves the boxes as they are; only
        // Checked ticks them all and Unchecked clears them.
        all->click(); // -> PartiallyChecked changes no box
        QCOMPARE(all->checkState(), Qt::PartiallyChecked);
        QCOMPARE(BoxTexts(page, true).size(), 0);
        all->click(); // -> Checked ticks all
        QCOMPARE(BoxTexts(page, true).size(), 11);
        // Unticking any one box after all are ticked moves "All" back to PartiallyChecked.
        page.MenuBoxes().first()->click();
        QCOMPARE(all->checkState(), Qt::PartiallyChecked);
    }

    // A new role with Live View and channel 7:1 in Preview and Playback, then a user of it, who
    // then logs in with those rights.
    void addRoleAndUserThenLogIn()
    {
        Fixture fixture;
        CDialogSeam::Scope seam;
        CUsersWidget page;
        page.addRole();
        field<QLineEdit>(page, "lineName_2")->setText("guards");
        field<QTextEdit>(page, "lineRemark_2")->setPlainText("night shift");
        // Ticking only Live View and Playback stores the mask 0xC000 checked below.
        TickBoxes(page, {T("User.Live view"), T("User.Playback")});
        QVERIFY(Tick(page.EditTree(0), 7, 1, true));
        QVERIFY(Tick(page.EditTree(1), 7, 1, true));
        // 7:1 is ticked in both trees and stored as "3"; 5:0 only in Playback and stored as "2".
        QVERIFY(Tick(page.EditTree(1), 5, 0, true));
        page.save();
        QCOMPARE(CDialogSeam::shown().size(), 0);
        QCOMPARE(field<QStackedWidget>(page, "stackedRight")->currentIndex(), 0);
        QVERIFY(field<QWidget>(page, "wndLeftContainer")->isEnabled());
        QCOMPARE(StoredRoleMask("guards"), 0xC000);
        QCOMPARE(XMLRoleInfo::GetRoleDesc("guards"), QString("night shift"));
        QCOMPARE(RoleMap("guards"), (QMap<QString, QString>{{"7:1", "3"}, {"5:0", "2"}}));
        QVERIFY(TreeItem(page, "guards", true));

        // addUser preselects the current tree item's role in the role box.
        page.Tree()->setCurrentItem(TreeItem(page, "guards", true));
        page.addUser();
        QCOMPARE(page.EditMode(), 4);
        QCOMPARE(field<QComboBox>(page, "comRole_2")->currentText(), QString("guards"));
        QCOMPARE(BoxTexts(page, true), (QStringList{T("User.Live view"), T("User.Playback")}));
        QVERIFY(!ChannelItem(page.EditTree(0), 7, 0)); // only what the role grants
        QCOMPARE(ChannelItem(page.EditTree(0), 7, 1)->checkState(0), Qt::Unchecked);
        field<QLineEdit>(page, "lineName_2")->setText("bob");
        field<QLineEdit>(page, "linePassword_2")->setText("bobpass12");
        field<QLineEdit>(page, "lineConfirm_2")->setText("bobpass12");
        TickBoxes(page, {T("User.Live view")});
        // Bob gets Live View alone (0x8000) and 7:1 in Preview alone ("1"), a subset of the role's
        // "3".
        QVERIFY(Tick(page.EditTree(0), 7, 1, true));
        page.save();
        QCOMPARE(CDialogSeam::shown().size(), 0);
        QCOMPARE(XMLUserInfo::GetUserRoleId("bob"), XMLRoleInfo::GetRoleId("guards"));
        QCOMPARE(StoredUserMask("bob"), 0x8000);
        QCOMPARE(UserMap("bob"), (QMap<QString, QString>{{"7:1", "1"}}));
        QCOMPARE(TreeItem(page, "bob", false)->parent()->text(0), QString("guards"));

        // Logging in loads the stored mask and channel map into the application context, so these
        // checks read what login gave bob.
        QVERIFY(LogInAs("bob", "bobpass12"));
        CAppContext *context = CAppContext::GetInstance();
        QCOMPARE(context->m_strUserName, QString("bob"));
        QCOMPARE(context->m_nMenuRights, 0x8000);
        QVERIFY(UserRights::HasChannelRight(context->m_mapChannelRights, "7:1", UserRights::Preview));
        QVERIFY(!UserRights::HasChannelRight(context->m_mapChannelRights, "7:1", UserRights::PlaybackKind));
        QVERIFY(!UserRights::HasChannelRight(context->m_mapChannelRights, "7:0", UserRights::Preview));
    }

    // Each refused save tells why, stores nothing and keeps the edit view as it was.
    void refusedSaves_data()
    {
        // mode uses the edit-mode numbers: 1 edit role, 2 edit user, 3 add role, 4 add user.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::newRow("role name taken") << 3 << "ops"
                                         << ""
                                         << "" << T("User.Role name existed.");
        QTest::newRow("empty role name") << 3 << ""
                                         << ""
                                         << "" << T("User.Role name should not be empty!");
        QTest::newRow("edited role under another's name") << 1 << "qirnu"
                                                          << ""
                                                          << "" << T("User.Role name existed.");
        QTest::newRow("user name taken") << 4 << "ann"
                                         << "bobpass12"
                                         << "bobpass12" << T("User.User name existed.");
        QTest::newRow("administrator's name") << 4 << "qirnu"
                                              << "bobpass12"
                                              << "bobpass12" << T("User.User name existed.");
        QTest::newRow("empty user name") << 4 << ""
                                         << "bobpass12"
                                         << "bobpass12" << T("User.User name should not be empty!");
        QTest::newRow("empty password") << 4 << "bob"
                                        << ""
                                        << "" << T("User.Password should not be empty!");
        QTest::newRow("short password") << 4 << "bob"
                                        << "bob12"
                                        << "bob12" << T("User.Password should not be less than 8 characters!");
        QTest::newRow("no confirmation") << 4 << "bob"
                                         << "bobpass12"
                                         << "" << T("User.Please confirm password!");
        QTest::newRow("different confirmation") << 4 << "bob"
                                                << "bobpass12"
                                                << "bobpass13" << T("User.Password is noy same!");
        QTest::newRow("one kind of character")
            << 4 << "bob"
            << "bobpassxy"
            << "bobpassxy" << T("User.Please enter a min of two different types of character!");
        QTest::newRow("cleared password of an edited user") << 2 << "ann"
                                                            << ""
                                                            << "" << T("User.Password should not be empty!");
    }
    void refusedSaves()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        Fixture fixture;
        // File contents are taken before the save so that a refused save can be shown to leave
        // both files byte for byte.
        const QByteArray users = fixture.data.read("userinfo.xml");
        const QByteArray roles = fixture.data.read("roleinfo.xml");
        CUsersWidget page;
        if (mode == 1)
            QVERIFY(Open(page, "ops", true, true));
        else if (mode == 2)
            QVERIFY(Open(page, "ann", false, true));
        else if (mode == 3)
            page.addRole();
        else
            page.addUser();
        if (mode == 2)
            page.clearPassword(); // the operator clicked into a password field
        field<QLineEdit>(page, "lineName_2")->setText(name);
        // In mode 2 with an empty password the fields stay as clearPassword left them.
        if (mode != 2 || !password.isEmpty()) {
            field<QLineEdit>(page, "linePassword_2")->setText(password);
            field<QLineEdit>(page, "lineConfirm_2")->setText(confirm);
        }
        CDialogSeam::Scope seam;
        page.save();
        // Exactly one message is raised, the edit view keeps its mode, and the typed name is not
        // reset.
        QCOMPARE(CDialogSeam::shown().size(), 1);
        QCOMPARE(CDialogSeam::shown()[0].text, message);
        QCOMPARE(fixture.data.read("userinfo.xml"), users);
        QCOMPARE(fixture.data.read("roleinfo.xml"), roles);
        QCOMPARE(field<QStackedWidget>(page, "stackedRight")->currentIndex(), 1);
        QCOMPARE(page.EditMode(), mode);
        QCOMPARE(field<QLineEdit>(page, "lineName_2")->text(), name);
    }

    // Saved without touching the password fields, a user keeps the password, also under a new
    // name, where it is enciphered anew: the user still logs in.
    void editedAndRenamedUserKeepsThePassword()
    {
        Fixture fixture;
        CDialogSeam::Scope seam;
        CUsersWidget page;
        QVERIFY(Open(page, "ann", false, true));
        // The field shows the password as stored, not the clear text, and the page marks it as a
        // placeholder.
        QVERIFY(page.PlaceholderSet());
        QCOMPARE(field<QLineEdit>(page, "linePassword_2")->text(), XMLUserInfo::GetUserPassword("ann"));
        field<QLineEdit>(page, "lineName_2")->setText("anna");
        field<QTextEdit>(page, "lineRemark_2")->setPlainText("moved desk");
        page.save();
        QCOMPARE(CDialogSeam::shown().size(), 0);
        QVERIFY(!XMLUserInfo::UserExists("ann"));
        QCOMPARE(XMLUserInfo::GetUserDesc("anna"), QString("moved desk"));
        // The stored mask is still 0xC000 under the new name, and ann's map is kept as it was.
        QCOMPARE(StoredUserMask("anna"), 0xC000); // the right is enciphered under the new name too
        QCOMPARE(UserMap("anna"), (QMap<QString, QString>{{"7:0", "3"}}));
        // The original password still logs in under the new name, so the placeholder was not saved
        // as a new password.
        QVERIFY(LogInAs("anna", "annpass12"));
        QCOMPARE(CAppContext::GetInstance()->m_nMenuRights, 0xC000);
    }

    void clickingAPasswordFieldEmptiesBoth()
    {
        Fixture fixture;
        CUsersWidget page;
        QVERIFY(Open(page, "ann", false, true));
        QLabel *grade1 = field<QLabel>(page, "labGrade1_2");
        const QString before = grade1->styleSheet();
        field<QLineEdit>(page, "linePassword_2")->setText("x1");
        // While the placeholder is set, typing does not update the strength meter's style.
        QCOMPARE(grade1->styleSheet(), before); // the meter waits for the placeholder to go
        page.clearPassword();
        QVERIFY(!page.PlaceholderSet());
        QVERIFY(field<QLineEdit>(page, "linePassword_2")->text().isEmpty());
        QVERIFY(field<QLineEdit>(page, "lineConfirm_2")->text().isEmpty());
        field<QLineEdit>(page, "linePassword_2")->setText("newpass12");
        field<QLineEdit>(page, "lineConfirm_2")->setText("newpass12");
        CDialogSeam::Scope seam;
        page.save();
        QCOMPARE(CDialogSeam::shown().size(), 0);
        // After a save with new passwords, the old password no longer logs in and the new one
        // does.
        QVERIFY(!LogInAs("ann", "annpass12"));
        QVERIFY(LogInAs("ann", "newpass12"));
    }

    // Every box ticked stores every offered bit, "Tour & Task" among them: 0xE1FB for a role.
    void everyBoxGivesEveryOfferedBit()
    {
        Fixture fixture;
        CDialogSeam::Scope seam;
        CUsersWidget page;
        page.addRole();
        // The box key is compared as written; a new role offers it along with the other boxes.
        QVERIFY(BoxTexts(page).contains(T("User.Toue&Task")));
        field<QLineEdit>(page, "lineName_2")->setText("all");
        // A new role starts with all 11 boxes ticked, so saving without changes stores every
        // offered bit.
        page.save();
        QCOMPARE(CDialogSeam::shown().size(), 0);
        QCOMPARE(StoredRoleMask("all"), 0xE1FB);
    }

    // A role saved with fewer rights narrows its users' menu and channel rights, which the next
    // login gives them.
    void roleSaveNarrowsItsUsers()
    {
        Fixture fixture;
        // cid is put under role id 2, ops, with the full mask 0xE1FB and channels beyond ann's.
        QCOMPARE(AddUser("cid", "cidpass12", 2, 0xE1FB, {{"7:0", "3"}, {"7:1", "1"}, {"5:2", "2"}}), 0);
        CDialogSeam::Scope seam;
        CUsersWidget page;
        QVERIFY(Open(page, "ops", true, true));
        QCOMPARE(ChannelItem(page.EditTree(1), 7, 0)->checkState(0), Qt::Checked);
        TickBoxes(page, {T("User.Live view")});
        // Unticking 7:0 in Playback leaves it with Preview only, "1".
        QVERIFY(Tick(page.EditTree(1), 7, 0, false)); // 7:0 keeps Preview only
        QVERIFY(Tick(page.EditTree(0), 7, 1, false)); // 7:1 goes
        page.save();
        QCOMPARE(CDialogSeam::shown().size(), 0);
        QCOMPARE(StoredRoleMask("ops"), 0x8000);
        // 7:1 drops out of the role's map, while 5:2, which was not touched, keeps "2".
        QCOMPARE(RoleMap("ops"), (QMap<QString, QString>{{"7:0", "1"}, {"5:2", "2"}}));
        QCOMPARE(StoredUserMask("ann"), 0x8000);
        QCOMPARE(UserMap("ann"), (QMap<QString, QString>{{"7:0", "1"}}));
        QCOMPARE(StoredUserMask("cid"), 0x8000);
        // Each user's value is cut to what the role still grants: 7:0 goes from "3" to "1", 7:1
        // from "1" to "0" and stays listed, and 5:2 keeps "2"; ann's single 7:0 likewise goes from
        // "3" to "1".
        QCOMPARE(UserMap("cid"), (QMap<QString, QString>{{"7:0", "1"}, {"7:1", "0"}, {"5:2", "2"}}));
        QVERIFY(LogInAs("cid", "cidpass12"));
        CAppContext *context = CAppContext::GetInstance();
        QCOMPARE(context->m_nMenuRights, 0x8000);
        QVERIFY(!UserRights::HasChannelRight(context->m_mapChannelRights, "7:0", UserRights::PlaybackKind));
        QVERIFY(!UserRights::HasChannelRight(context->m_mapChannelRights, "7:1", UserRights::Preview));
    }

    // The built-in administrator is neither deleted nor narrowed; its password can change.
    void administratorStays()
    {
        Fixture fixture;
        const QByteArray users = fixture.data.read("userinfo.xml");
        const QByteArray roles = fixture.data.read("roleinfo.xml");
        CDialogSeam::Scope seam;
        CUsersWidget page;
        QVERIFY(Open(page, "qirnu", false, false));
        // Deleting the administrator user and then the administrator role each raises one refusal
        // and leaves both files unchanged.
        page.deleteRoleOrUser();
        QVERIFY(Open(page, "qirnu", true, false));
        page.deleteRoleOrUser();
        QCOMPARE(CDialogSeam::shown().size(), 2);
        QCOMPARE(CDialogSeam::shown()[0].text, T("User.Qirnu user can not be deleted."));
        QCOMPARE(CDialogSeam::shown()[1].text, T("User.Qirnu role can not be deleted."));
        QCOMPARE(fixture.data.read("userinfo.xml"), users);
        QCOMPARE(fixture.data.read("roleinfo.xml"), roles);

        QVERIFY(Open(page, "qirnu", true, true));
        // Saving the read-only administrator role raises nothing and keeps the mask at 0xFFFF.
        page.save();
        QVERIFY(Open(page, "qirnu", false, true));
        page.clearPassword();
        field<QLineEdit>(page, "linePassword_2")->setText("Other#456");
        field<QLineEdit>(page, "lineConfirm_2")->setText("Other#456");
        page.save();
        // Still two messages: neither administrator save raised one.
        QCOMPARE(CDialogSeam::shown().size(), 2);
        QCOMPARE(StoredRoleMask("qirnu"), 0xFFFF);
        QCOMPARE(StoredUserMask("qirnu"), 0xFFFF);
        QCOMPARE(StoredUserMask("ann"), 0xC000);
        QVERIFY(LogInAs("qirnu", "Other#456"));
        QCOMPARE(CAppContext::GetInstance()->m_nMenuRights, 0xFFFF);
        // Logging in as the administrator gives the full mask and the administrator's channel map.
        QCOMPARE(CAppContext::GetInstance()->m_mapChannelRights, UserRights::AdminChannelMap());
    }

    void deletions_data()
    {
        QTest::addColumn<bool>("role");
        QTest::addColumn<int>("answer");
        // answer is the seam's reply to the confirmation: 1 confirms, 0 cancels.
        QTest::newRow("user, confirmed") << false << 1;
        QTest::newRow("user, cancelled") << false << 0;
        QTest::newRow("role with its users, confirmed") << true << 1;
        QTest::newRow("role, cancelled") << true << 0;
    }
    void deletions()
    {
        QFETCH(bool, role);
        QFETCH(int, answer);
        Fixture fixture;
        // cid and dan go under role id 2, ops, so deleting ops takes ann, cid and dan while
        // deleting ann takes only ann.
        QCOMPARE(AddUser("cid", "cidpass12", 2, 0x8000), 0);
        QCOMPARE(AddUser("dan", "danpass12", 2, 0x8000), 0);
        CDialogSeam::Scope seam;
        CDialogSeam::answerResult(answer);
        CUsersWidget page;
        QVERIFY(Open(page, role ? "ops" : "ann", role, false));
        page.deleteRoleOrUser();
        QCOMPARE(CDialogSeam::shown().size(), 1);
        // The role question is built from two keys with the role name between them; the user
        // question from one key followed by the name and "?".
        QCOMPARE(CDialogSeam::shown()[0].text,
                 role ? T("User.Delete") + "ops" + T("User.role and all users under this role?")
                      : T("User.Delete User ") + "ann?");
        const bool gone = answer == 1;
        QCOMPARE(XMLUserInfo::UserExists("ann"), !gone);
        QCOMPARE(XMLUserInfo::UserExists("cid"), !(gone && role));
        QCOMPARE(XMLRoleInfo::GetRoleId("ops").isEmpty(), gone && role);
        QCOMPARE(TreeItem(page, "ann", false) == nullptr, gone);
        QCOMPARE(TreeItem(page, "dan", false) == nullptr, gone && role);
        // The administrator user survives every case.
        QVERIFY(XMLUserInfo::UserExists("qirnu"));
    }

    // A user dropped on a role takes that role, its menu mask and channels narrowed to the role's.
    void dropMovesAndNarrows_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QVariantMap>("channels");
        // Dropped on "live", cid's 0xE1FB becomes 0x8000 and 12:0 goes from "3" to "1", while
        // 12:1, not granted by "live", becomes "0". On the administrator role nothing is narrowed.
        QTest::newRow("onto a narrower role") << "live" << 0x8000 << QVariantMap{{"12:0", "1"}, {"12:1", "0"}};
        QTest::newRow("onto the administrator role") << "qirnu" << 0xE1FB << QVariantMap{{"12:0", "3"}, {"12:1", "1"}};
    }
    void dropMovesAndNarrows()
    {
        QFETCH(QString, target);
        QFETCH(int, mask);
        QFETCH(QVariantMap, channels);
        Fixture fixture;
        QCOMPARE(AddRole("live", 0x8000, {{"12:0", "1"}}), 0);
        QCOMPARE(AddUser("cid", "cidpass12", 2, 0xE1FB, {{"12:0", "3"}, {"12:1", "1"}}), 0);
        CUsersWidget page;
        QTreeWidgetItem *user = TreeItem(page, "cid", false);
        QTreeWidgetItem *role = TreeItem(page, target, true);
        // Dropped on a user of the role, the tree names the role.
        page.Tree()->setCurrentItem(user);
        // The drag payload is taken from the current item; the page is shown before the drop so
        // the role row has a real rectangle to drop on.
        std::unique_ptr<MyMimeData> payload(page.Tree()->createDragPayload());
        QVERIFY(payload);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Dropping at the centre of the target role's row moves the item under that role in the
        // tree as well as in the stored data.
        page.Tree()->dropPayload(payload.get(), page.Tree(), page.Tree()->visualItemRect(role).center());
        QCOMPARE(user->parent(), role);
        QCOMPARE(XMLUserInfo::GetUserRoleId("cid"), XMLRoleInfo::GetRoleId(target));
        QCOMPARE(StoredUserMask("cid"), mask);
        QMap<QString, QString> expected;
        for (auto it = channels.constBegin(); it != channels.constEnd(); ++it)
            expected.insert(it.key(), it.value().toString());
        QCOMPARE(UserMap("cid"), expected);
        QVERIFY(LogInAs("cid", "cidpass12"));
        QCOMPARE(CAppContext::GetInstance()->m_nMenuRights, mask);
    }

    // A write that fails is told, and nothing of the change is kept: not the role, and not its
    // users' narrowed rights (written first).
    void failedWriteKeepsEverything_data()
    {
        // mode uses the edit-mode numbers: 3 add role, 1 edit role, 2 edit user.
        QTest::addColumn<int>("mode");
        QTest::newRow("add role") << 3;
        QTest::newRow("edit role") << 1;
        QTest::newRow("edit user") << 2;
    }
    void failedWriteKeepsEverything()
    {
        QFETCH(int, mode);
        Fixture fixture;
        // A long remark makes "roleinfo.xml" larger than the limit below, "userinfo.xml" not.
        const QString remark(6000, QLatin1Char('r'));
        // "big" is the first role added, so it takes id 3, the id cid is given, and editing it
        // narrows cid.
        QCOMPARE(AddRole("big", 0xE1FB, {{"7:0", "3"}}, remark), 0);
        QCOMPARE(AddUser("cid", "cidpass12", 3, 0xE1FB, {{"7:0", "3"}}), 0);
        const QByteArray users = fixture.data.read("userinfo.xml");
        const QByteArray roles = fixture.data.read("roleinfo.xml");
        // These sizes make the 4096-byte limit fail the role file only, and the 64-byte limit fail
        // the user file.
        QVERIFY(users.size() < 4096 && roles.size() > 4096);
        CUsersWidget page;
        if (mode == 3)
            page.addRole();
        else
            QVERIFY(Open(page, mode == 1 ? "big" : "cid", mode == 1, true));
        field<QLineEdit>(page, "lineName_2")->setText(mode == 3 ? "new" : mode == 1 ? "big" : "cid");
        TickBoxes(page, {T("User.Live view")});
        // Both edit modes also untick Playback on 7:0, so a narrowed user write is part of the
        // change.
        if (mode != 3)
            QVERIFY(Tick(page.EditTree(1), 7, 0, false));
        CDialogSeam::Scope seam;
        {
            // The limit lasts only for the block, so the second save below runs without it.
            FileSizeLimit limit(mode == 2 ? 64 : 4096);
            page.save();
        }
        QCOMPARE(CDialogSeam::shown().size(), 1);
        QCOMPARE(CDialogSeam::shown()[0].text, T("User.The change could not be saved."));
        QCOMPARE(field<QStackedWidget>(page, "stackedRight")->currentIndex(), 1);
        QCOMPARE(fixture.data.read("userinfo.xml"), users);
        QCOMPARE(fixture.data.read("roleinfo.xml"), roles);
        // cid's 0xE1FB stays even in mode 1, where the users' narrowed rights would have been
        // written first.
        QCOMPARE(StoredUserMask("cid"), 0xE1FB);
        // With room to write, the same save goes through.
        page.save();
        // Still one message: the second save succeeds without raising another, and the page
        // returns to the info view.
        QCOMPARE(CDialogSeam::shown().size(), 1);
        QCOMPARE(field<QStackedWidget>(page, "stackedRight")->currentIndex(), 0);
        if (mode != 3)
            QCOMPARE(StoredUserMask("cid"), 0x8000);
    }

    // Without roles the tree is empty: the views, the deletion and adding a user do nothing.
    void emptyTreeDoesNothing()
    {
        // Fixture(false) gives data without roles, so the tree has no items.
        Fixture fixture(false);
        CDialogSeam::Scope seam;
        CUsersWidget page;
        QCOMPARE(page.Tree()->topLevelItemCount(), 0);
        // Each call here must do nothing on an empty tree: no edit mode, no view change, no
        // message.
        page.Updatewidget();
        page.Updatewidgetedit();
        page.deleteRoleOrUser();
        page.addUser();
        QCOMPARE(page.EditMode(), 0);
        QCOMPARE(field<QStackedWidget>(page, "stackedRight")->currentIndex(), 0);
        QVERIFY(field<QWidget>(page, "wndLeftContainer")->isEnabled());
        QCOMPARE(CDialogSeam::shown().size(), 0);
    }

    // Under a display with KORVEL_SHOTS=<folder> (and KORVEL_SKIN=1 or 2): the page's info view of
    // a user and the edit view of a role with its channel-rights tree, saved as pictures.
    void shots()
    {
        const QString folder = qEnvironmentVariable("KORVEL_SHOTS");
        if (folder.isEmpty())
            QSKIP("KORVEL_SHOTS names no folder");
        // Any value other than 1 gives skin 2.
        const int skin = qEnvironmentVariableIntValue("KORVEL_SKIN") == 1 ? 1 : 2;
        WidgetSkin::Use(skin);
        CAppContext *context = CAppContext::GetInstance();
        context->LoadImages();
        // The application style sheet is loaded so the pictures show the skinned look; it is
        // cleared at the end with skin 2 restored so later tests run as initTestCase left them.
        qApp->setStyleSheet(AppStartup::LoadStyleSheet(context->m_strQssDir, context->m_strResourceDir));
        Fixture fixture;
        QCOMPARE(AddUser("cid", "cidpass12", 2, 0xE1FB, {{"7:0", "3"}, {"5:2", "2"}}), 0);
        CUsersWidget page;
        page.resize(965, 662);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(Open(page, "ann", false, false));
        // The short wait lets pending layout and painting finish before the grab.
        QTest::qWait(200);
        QVERIFY(page.grab().save(QStringLiteral("%1/users_info_skin%2.png").arg(folder).arg(skin)));
        QVERIFY(Open(page, "ops", true, true));
        QVERIFY(Tick(page.EditTree(0), 5, 0, true));
        QTest::qWait(200);
        QVERIFY(page.grab().save(QStringLiteral("%1/users_edit_skin%2.png").arg(folder).arg(skin)));
        WidgetSkin::Use(2);
        qApp->setStyleSheet(QString());
    }

    // Once every id is given out, the operator's addition is refused with that reason and
    // nothing is written; the edit view stays for the operator to cancel.
    void additionRefusedWhenEveryIdIsGivenOut_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("button");
        QTest::newRow("role") << "roleinfo.xml"
                              << "btnAddRole";
        QTest::newRow("user") << "userinfo.xml"
                              << "btnAddUser";
    }
    void additionRefusedWhenEveryIdIsGivenOut()
    {
        QFETCH(QString, file);
        QFETCH(QString, button);
        Fixture fixture;
        QByteArray full = fixture.data.read(file);
        // The fixture's files keep their highest id as MaxID 2; raising it to 2147483647, the
        // largest int, leaves no id for a new role or user.
        QVERIFY(full.contains("<MaxID value=\"2\" />"));
        full.replace("<MaxID value=\"2\" />", "<MaxID value=\"2147483647\" />");
        QVERIFY(fixture.data.write(file, full));
        const QByteArray users = fixture.data.read("userinfo.xml");
        const QByteArray roles = fixture.data.read("roleinfo.xml");
        CUsersWidget page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The current item is set so Add User has a role to put the user under.
        page.Tree()->setCurrentItem(TreeItem(page, "ops", true));
        QTest::mouseClick(field<QPushButton>(page, qPrintable(button)), Qt::LeftButton);
        QCOMPARE(field<QStackedWidget>(page, "stackedRight")->currentIndex(), 1);
        // Name and passwords are filled in for both rows, so the refusal can only come from the
        // ids.
        field<QLineEdit>(page, "lineName_2")->setText("bob");
        field<QLineEdit>(page, "linePassword_2")->setText("bobpass12");
        field<QLineEdit>(page, "lineConfirm_2")->setText("bobpass12");
        CDialogSeam::Scope seam;
        QTest::mouseClick(field<QPushButton>(page, "btnSave"), Qt::LeftButton);
        QCOMPARE(CDialogSeam::shown().size(), 1);
        QCOMPARE(CDialogSeam::shown()[0].text, T("User.Every id has been given out."));
        QCOMPARE(fixture.data.read("userinfo.xml"), users);
        QCOMPARE(fixture.data.read("roleinfo.xml"), roles);
        // The edit view stays open with nothing written, for the operator to cancel.
        QCOMPARE(field<QStackedWidget>(page, "stackedRight")->currentIndex(), 1);
    }

    // With thousands of devices the channel items are built once: a click on another role or user
    // that lists the same channels, or another such role chosen in the edit view, keeps them and only
    // ticks them anew; what is then ticked by mouse is what is saved.
    void clicksKeepTheChannelItems()
    {
        ManyDevicesPage shown;
        QVERIFY(shown.Show());
        CUsersWidget &page = shown.page;
        const QString mark = QStringLiteral("built before");
        // The mark is item data that only survives if the item is kept; a rebuilt item would not
        // carry it.
        auto marked = [&](CUserDeviceTree *tree) {
            QTreeWidgetItem *item = ChannelItem(tree, 1000, 1);
            return item && item->data(0, Qt::UserRole + 50).toString() == mark;
        };

        ClickRow(page, "all", true);
        QCOMPARE(field<QLabel>(page, "linename_1")->text(), QString("all"));
        // The mark is placed while "all" is shown and checked after "al", which lists the same
        // channels.
        ChannelItem(page.InfoTree(0), 1000, 1)->setData(0, Qt::UserRole + 50, mark);
        ClickRow(page, "al", false);
        QCOMPARE(field<QLabel>(page, "linename_1")->text(), QString("al"));
        QVERIFY(marked(page.InfoTree(0)));
        QVERIFY(ChannelItem(page.InfoTree(0), 3999, 1));
        QVERIFY(!ChannelItem(page.InfoTree(0), 7, 0));
        // A role that lists other channels shows them.
        ClickRow(page, "ops", true);
        QVERIFY(ChannelItem(page.InfoTree(0), 7, 0));
        // "ops" lists other channels, so the tree now has 7:0 and no longer 1000:1.
        QVERIFY(!ChannelItem(page.InfoTree(0), 1000, 1));

        const QRect al = page.Tree()->visualItemRect(TreeItem(page, "al", false));
        QTest::mouseClick(page.Tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          page.Delegate()->ButtonRect(al).center());
        QCOMPARE(page.EditMode(), 2);
        CUserDeviceTree *preview = page.EditTree(0);
        // al's map from AddManyListedDevices ticks 1000:0 in Preview.
        QCOMPARE(ChannelItem(preview, 1000, 0)->checkState(0), Qt::Checked);
        ChannelItem(preview, 1000, 1)->setData(0, Qt::UserRole + 50, mark);
        QComboBox *roles = field<QComboBox>(page, "comRole_2");
        QCOMPARE(roles->currentText(), QString("all"));
        roles->setFocus();
        // The role box runs in reverse id order, so "all2", added after "all", sits above it and
        // Key_Up selects it.
        QTest::keyClick(roles, Qt::Key_Up);
        QCOMPARE(roles->currentText(), QString("all2"));
        QVERIFY(marked(preview));
        // Another role unticks every channel.
        for (int id : {1000, 2500, 3999})
            QCOMPARE(ChannelItem(preview, id, 0)->checkState(0), Qt::Unchecked);
        // The top-level device row follows its children, so it is Unchecked too.
        QCOMPARE(preview->treeWidget()->topLevelItem(0)->checkState(0), Qt::Unchecked);
        ClickCheckBox(preview->treeWidget(), ChannelItem(preview, 1000, 1));
        QCOMPARE(ChannelItem(preview, 1000, 1)->checkState(0), Qt::Checked);
        // Ticking one of the device's two channels leaves the device PartiallyChecked.
        QCOMPARE(ChannelItem(preview, 1000, 1)->parent()->checkState(0), Qt::PartiallyChecked);
        QTest::mouseClick(field<QPushButton>(page, "btnSave"), Qt::LeftButton);
        QCOMPARE(CDialogSeam::shown().size(), 0);
        QCOMPARE(XMLUserInfo::GetUserRoleId("al"), XMLRoleInfo::GetRoleId("all2"));
        // Only the channel ticked by mouse is saved, under role "all2".
        QCOMPARE(UserMap("al"), (QMap<QString, QString>{{"1000:1", "1"}}));
    }

    // A large tree opens its items in slices after it is built. A click on a user of the same
    // channels or on a role of others meanwhile leaves every item open, as one expansion does,
    // with the channels of what was clicked.
    void clickWhileTheTreeOpens_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("role");
        QTest::addColumn<bool>("manyChannels");
        // "al" lists the same channels as "all", so the items are kept; "ops" lists others, so
        // only 7:0 shows.
        QTest::newRow("a user of the same channels") << "al" << false << true;
        QTest::newRow("a role of other channels") << "ops" << true << false;
    }
    void clickWhileTheTreeOpens()
    {
        QFETCH(QString, next);
        QFETCH(bool, role);
        QFETCH(bool, manyChannels);
        ManyDevicesPage shown;
        QVERIFY(shown.Show());
        CUsersWidget &page = shown.page;
        // The inner tree widget of the info tree is found by its object name; its model signals
        // when built items are inserted.
        auto *view = page.InfoTree(0)->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        // The click comes with the first events after the built items reach the view.
        bool clicked = false, openAtClick = true;
        // The queued call runs the click from the event loop after the insertion returns, so it
        // comes among the first events after the items reach the view, while opening is still to
        // come.
        connect(view->model(), &QAbstractItemModel::rowsInserted, &page, [&] {
            QMetaObject::invokeMethod(
                &page,
                [&] {
                    // clicked keeps it to a single click; an insertion that leaves no top-level
                    // item yet is skipped.
                    if (clicked || view->topLevelItemCount() == 0)
                        return;
                    clicked = true;
                    // Recorded before the click: not every item is open yet, so the click truly
                    // falls inside the opening.
                    openAtClick = AllOpen(view);
                    ClickRow(page, next, role);
                },
                Qt::QueuedConnection);
        });
        ClickRow(page, "all", true);
        // Building thousands of items may take long, hence the two-minute waits.
        QTRY_VERIFY_WITH_TIMEOUT(clicked, 120000);
        QVERIFY(!openAtClick);
        QTRY_VERIFY_WITH_TIMEOUT(view->topLevelItemCount() > 0 && AllOpen(view), 120000);
        QCOMPARE(field<QLabel>(page, "linename_1")->text(), next);
        QCOMPARE(ChannelItem(page.InfoTree(0), 3999, 1) != nullptr, manyChannels);
        QCOMPARE(ChannelItem(page.InfoTree(0), 7, 0) != nullptr, !manyChannels);
        QVERIFY(AllOpen(view));
    }

    void cancelAsksFirst()
    {
        Fixture fixture;
        CDialogSeam::Scope seam;
        CUsersWidget page;
        page.addRole();
        field<QLineEdit>(page, "lineName_2")->setText("typed");
        // Answer 0 refuses to leave: the edit view and the typed name stay.
        CDialogSeam::answerResult(0);
        page.quit();
        QCOMPARE(CDialogSeam::shown().last().text, T("User.Exit without save?"));
        QCOMPARE(field<QStackedWidget>(page, "stackedRight")->currentIndex(), 1);
        QCOMPARE(field<QLineEdit>(page, "lineName_2")->text(), QString("typed"));
        // Answer 1 leaves the edit view, enables the tree again and stores nothing under the typed
        // name.
        CDialogSeam::answerResult(1);
        page.quit();
        QCOMPARE(field<QStackedWidget>(page, "stackedRight")->currentIndex(), 0);
        QVERIFY(field<QWidget>(page, "wndLeftContainer")->isEnabled());
        QVERIFY(XMLRoleInfo::GetRoleId("typed").isEmpty());
    }
};

// QTEST_MAIN builds the main function with a QApplication, which the widgets need; the moc file is
// included because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestUsersWidget)
#include "TestUsersWidget.moc"
