// The users page in the main window as the program builds it: the start page's User tile opens
// it, a role and a user made there are in the stores, and the login dialog then gives that user
// its rights: the start page shows only its tiles, and its channels are the ones it was given.
#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest>

#include "DeviceByName.h"
#include "WindowFixture.h"
#include "mainwindow/CNewtab.h"
#include "model/RoleInfoRecord.h"
#include "model/StoredDevice.h"
#include "model/UserRights.h"
#include "model/XMLDeviceInfo.h"
#include "model/XMLRoleInfo.h"
#include "model/XMLUserInfo.h"
#include "pages/users/CLogin.h"
#include "pages/users/CUserDeviceTree.h"
#include "pages/users/CUsersWidget.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CPictureToolButton.h"
#include "widgets/CUsertreewidget.h"

#include <QCheckBox>
#include <QTreeWidgetItemIterator>

namespace {
QStringList ShownTiles(QWidget *start)
{
    QStringList names;
    for (CPictureToolButton *tile : start->findChildren<CPictureToolButton *>())
        if (!tile->isHidden())
            names << tile->objectName();
    names.sort();
    return names;
}

QTreeWidgetItem *Find(QTreeWidget *tree, const QString &text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

// The users page, opened from the start page's User tile; null when the tile is not offered.
CUsersWidget *OpenUsersPage(FatherTabWidget &window)
{
    window.resize(1024, 768);
    window.AddNewTab();
    window.show();
    auto *tile = window.currentWidget()->findChild<QAbstractButton *>(QStringLiteral("User"));
    if (!tile || tile->isHidden())
        return nullptr;
    tile->click();
    return qobject_cast<CUsersWidget *>(window.currentWidget());
}

// A device as the device page hands it to the window.
DEVICE_INFO NewDevice(const char *name, int port, int channels, int type)
{
    DEVICE_INFO d;
    d.Clear();
    qstrncpy(d.DevName, name, sizeof d.DevName);
    qstrncpy(d.Adress, "127.0.0.1", sizeof d.Adress);
    d.Port = port;
    d.DevFac = 1;
    d.DevType = type;
    d.TotalChannel = channels;
    return d;
}

void Tick(CUserDeviceTree *tree, QTreeWidgetItem *item)
{
    item->setCheckState(0, Qt::Checked);
    tree->onTreeItemCheckChange(item, 0);
}
} // namespace

class TestUsersPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(PrepareKeepingWindowProgram());
        QVERIFY(WriteTwoChannelCamera());
        PrepareSkin(*qApp);
        QCOMPARE(XMLRoleInfo::CreateDefaultFile(), 0);
        QCOMPARE(XMLUserInfo::CreateDefaultFile(), 0);
        RoleInfoRecord admin;
        admin.name = QStringLiteral("qirnu");
        admin.right = UserRights::StoredMenuMask(0xFFFF, admin.name);
        QCOMPARE(XMLRoleInfo::AddRole(admin), 0);
        UserInfoRecord user;
        user.name = admin.name;
        user.pwd = UserRights::Encipher(QStringLiteral("Admin#123"), user.name);
        user.roleID = 1;
        user.right = admin.right;
        QCOMPARE(XMLUserInfo::AddUser(user), 0);
    }

    void tileOpensThePageAndItsUserLogsInWithItsRights()
    {
        LogIn(QStringLiteral("qirnu"));
        CAppContext::GetInstance()->m_nMenuRights = 0xFFFF;
        {
            FatherTabWidget window;
            CUsersWidget *page = OpenUsersPage(window);
            QVERIFY(page);

            // A role with Live View and Playback and the camera's channel 1 to preview.
            page->findChild<QAbstractButton *>(QStringLiteral("btnAddRole"))->click();
            page->findChild<QLineEdit *>(QStringLiteral("lineName_2"))->setText(QStringLiteral("guards"));
            const QString live = CInitLanguage::GetInstance()->translate(QStringLiteral("User.Live view"));
            const QString playback = CInitLanguage::GetInstance()->translate(QStringLiteral("User.Playback"));
            for (QCheckBox *box : page->MenuBoxes())
                box->setChecked(box->text() == live || box->text() == playback);
            QTreeWidgetItem *camera = Find(page->EditTree(0)->treeWidget(), QStringLiteral("Cam"));
            QVERIFY(camera && camera->childCount() == 2);
            QTreeWidgetItem *channel = camera->child(1);
            channel->setCheckState(0, Qt::Checked);
            page->EditTree(0)->onTreeItemCheckChange(channel, 0);
            CDialogSeam::Scope seam;
            page->findChild<QAbstractButton *>(QStringLiteral("btnSave"))->click();

            // Its user, added with the role's rights.
            page->Tree()->setCurrentItem(Find(page->Tree(), QStringLiteral("guards")));
            page->findChild<QAbstractButton *>(QStringLiteral("btnAddUser"))->click();
            page->findChild<QLineEdit *>(QStringLiteral("lineName_2"))->setText(QStringLiteral("bob"));
            page->findChild<QLineEdit *>(QStringLiteral("linePassword_2"))->setText(QStringLiteral("bobpass12"));
            page->findChild<QLineEdit *>(QStringLiteral("lineConfirm_2"))->setText(QStringLiteral("bobpass12"));
            QTreeWidgetItem *own = Find(page->EditTree(0)->treeWidget(), QStringLiteral("Cam"));
            QVERIFY(own && own->childCount() == 1); // only what the role grants
            own->child(0)->setCheckState(0, Qt::Checked);
            page->EditTree(0)->onTreeItemCheckChange(own->child(0), 0);
            page->findChild<QAbstractButton *>(QStringLiteral("btnSave"))->click();
            QCOMPARE(CDialogSeam::shown().size(), 0);
            QVERIFY(Find(page->Tree(), QStringLiteral("bob")));
            window.on_closeBtn_clicked(false, false);
        }
        QCOMPARE(XMLUserInfo::GetUserRoleId(QStringLiteral("bob")), XMLRoleInfo::GetRoleId(QStringLiteral("guards")));

        // The login dialog admits bob with what the page stored.
        {
            CDialogSeam::Scope seam;
            CDialogSeam::answerWith([](QDialog *d) {
                d->findChild<QLineEdit *>(QStringLiteral("lineUserName"))->setText(QStringLiteral("bob"));
                d->findChild<QLineEdit *>(QStringLiteral("linePassword"))->setText(QStringLiteral("bobpass12"));
                d->findChild<QAbstractButton *>(QStringLiteral("butLogin"))->click();
                return d->result();
            });
            CLogin login;
            QCOMPARE(login.exec(), 1);
        }
        CAppContext *context = CAppContext::GetInstance();
        QCOMPARE(context->m_strUserName, QStringLiteral("bob"));
        QCOMPARE(context->m_nMenuRights, 0xC000);
        QCOMPARE(context->m_mapChannelRights, (QMap<QString, QString>{{"7:1", "1"}}));

        FatherTabWidget window;
        window.AddNewTab();
        QCOMPARE(ShownTiles(window.currentWidget()), (QStringList{"LiveView", "Playback"}));
        window.on_closeBtn_clicked(false, false);
    }

    // While the page is open, devices that the window adds, renames and deletes come and go in the
    // trees of both views, and a role saved afterwards holds only channels that still exist.
    void pageFollowsTheDevicesWhileOpen()
    {
        LogIn(QStringLiteral("qirnu"));
        CAppContext::GetInstance()->m_nMenuRights = 0xFFFF;
        FatherTabWidget window;
        CUsersWidget *page = OpenUsersPage(window);
        QVERIFY(page);

        // The info view shows the administrator role: every channel, the camera with its own icon.
        QCOMPARE(window.AddDevice(NewDevice("Dome", 9301, 2, 2)), 0);
        const int dome = DeviceId(QStringLiteral("Dome"));
        QTreeWidgetItem *shown = Find(page->InfoTree(0)->treeWidget(), QStringLiteral("Dome"));
        QVERIFY(shown);
        QCOMPARE(shown->childCount(), 2);
        QCOMPARE(shown->icon(0).cacheKey(), CAppContext::GetInstance()->GetTreeIcon(3, 0)->cacheKey());

        // A role being added while a recorder comes, is ticked, renamed, and the camera goes.
        page->findChild<QAbstractButton *>(QStringLiteral("btnAddRole"))->click();
        page->findChild<QLineEdit *>(QStringLiteral("lineName_2"))->setText(QStringLiteral("nightshift"));
        QCOMPARE(window.AddDevice(NewDevice("Gate", 9302, 3, 4)), 0);
        const int gate = DeviceId(QStringLiteral("Gate"));
        CUserDeviceTree *playback = page->EditTree(1);
        QTreeWidgetItem *gateItem = Find(playback->treeWidget(), QStringLiteral("Gate"));
        QVERIFY(gateItem);
        QCOMPARE(gateItem->childCount(), 3);
        QCOMPARE(gateItem->checkState(0), Qt::Unchecked);
        QCOMPARE(gateItem->icon(0).cacheKey(), CAppContext::GetInstance()->GetTreeIcon(1, 0)->cacheKey());
        Tick(playback, gateItem->child(2));
        Tick(page->EditTree(0), Find(page->EditTree(0)->treeWidget(), QStringLiteral("Dome"))->child(0));

        DEVICE_INFO renamed = StoredDevice(gate);
        qstrncpy(renamed.DevName, "Back gate", sizeof renamed.DevName);
        QCOMPARE(window.UpdateDevice(renamed), 0);
        QVERIFY(!Find(playback->treeWidget(), QStringLiteral("Gate")));
        gateItem = Find(playback->treeWidget(), QStringLiteral("Back gate"));
        QVERIFY(gateItem);
        QCOMPARE(gateItem->child(2)->checkState(0), Qt::Checked);
        QCOMPARE(gateItem->checkState(0), Qt::PartiallyChecked);

        QCOMPARE(window.DelDevice(StoredDevice(dome)), 0);
        for (CUserDeviceTree *tree : {page->InfoTree(0), page->EditTree(0), page->EditTree(1)})
            QVERIFY(!Find(tree->treeWidget(), QStringLiteral("Dome")));

        CDialogSeam::Scope seam;
        page->findChild<QAbstractButton *>(QStringLiteral("btnSave"))->click();
        QCOMPARE(CDialogSeam::shown().size(), 0);
        QMap<QString, QString> stored;
        XMLRoleInfo::GetRoleChannelRights(stored, QStringLiteral("nightshift"));
        QCOMPARE(stored, (QMap<QString, QString>{{QStringLiteral("%1:2").arg(gate), "2"}}));

        // Its info view lists the renamed recorder with the one channel it may play back.
        page->Tree()->setCurrentItem(Find(page->Tree(), QStringLiteral("nightshift")));
        page->Updatewidget();
        QTreeWidgetItem *info = Find(page->InfoTree(1)->treeWidget(), QStringLiteral("Back gate"));
        QVERIFY(info);
        QCOMPARE(info->childCount(), 1);
        QVERIFY(!Find(page->InfoTree(0)->treeWidget(), QStringLiteral("Back gate")));
        window.on_closeBtn_clicked(false, false);
    }
};

QTEST_MAIN(TestUsersPage)
#include "TestUsersPage.moc"
