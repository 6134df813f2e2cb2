// The users page in the main window as the program builds it: the start page's User tile opens
// it, a role and a user made there are in the stores, and the login dialog then gives that user
// its rights: the start page shows only its tiles, and its channels are the ones it was given.
#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest>

#include "WindowFixture.h"
#include "mainwindow/CNewtab.h"
#include "model/RoleInfoRecord.h"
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
} // namespace

class TestUsersPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        PrepareProgram();
        CAppContext::SetLogicRouterFactory(&KeepingRouter::Make);
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(PrepareDataDir(1));
        QVERIFY(WriteDeviceList("<Device ID=\"7\" bIp=\"0\" DevName=\"Cam\" Adress=\"127.0.0.1\" Port=\"1\" "
                                "TotalChannel=\"2\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"1\" DevType=\"4\" "
                                "OrgID=\"0\" />",
                                8));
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
            window.resize(1024, 768);
            window.AddNewTab();
            window.show();
            auto *tile = window.currentWidget()->findChild<QAbstractButton *>(QStringLiteral("User"));
            QVERIFY(tile && !tile->isHidden());
            tile->click();
            auto *page = qobject_cast<CUsersWidget *>(window.currentWidget());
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
};

QTEST_MAIN(TestUsersPage)
#include "TestUsersPage.moc"
