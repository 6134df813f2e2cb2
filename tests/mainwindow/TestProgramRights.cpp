// Who may do what, in the main window as the program builds it: users made in the stores before the
// start log in through the login dialog, each lacking one menu right; every road to what that right
// guards is refused and each refusal is in the operation log. Channels a user has no right on are
// not listed, and the lock screen holds until the user's own password, logging nothing.
#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "RightsFixture.h"
#include "WindowFixture.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CLockDialog.h"
#include "mainwindow/CNewtab.h"
#include "mainwindow/CRefusalLog.h"
#include "mainwindow/CTabPages.h"
#include "mainwindow/CTitleStrip.h"
#include "model/CProcessInfoDb.h"
#include "model/RoleInfoRecord.h"
#include "model/UserRights.h"
#include "model/XMLRoleInfo.h"
#include "model/XMLUserInfo.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/events/CAlarmEventDialog.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/playback/CPlayBackWidget.h"
#include "pages/playback/CPlaybackDeviceTree.h"
#include "pages/users/CLogin.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CPictureToolButton.h"

#include <QTreeWidgetItemIterator>
#include <limits>
#include <memory>
#include <vector>

namespace {
// How a test reaches what a right guards.
enum Road {
    TILE,         // the start page's tile, and the page kind it would ask for
    ALARM_WINDOW, // a double click on the floating alarm window
    DEVICE_CFG,   // the device tree's and the devices page's configure command
    SETTINGS,     // the settings icon of the title strip
    RESTORED_TAB, // a tab of "LastPage.xml" as the previous user left it
};

CAlarmEventDialog *AlarmWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<CAlarmEventDialog *>(w))
            return dialog;
    return nullptr;
}

bool PageInWindow(FatherTabWidget &window, tab_type type)
{
    for (int i = 0; i < window.count(); ++i)
        if (window.PageName(i).startsWith(type == TAB_LIVEVIEW ? CTabPages::LivePrefix() : CTabPages::Title(type)))
            return true;
    return false;
}

// Devices (their ids) and channels (their keys) listed in the live page's device tree, and the
// channels listed in the playback page's trees of the window. Channels of a device that is not
// logged in are not listed in the live tree.
QStringList LiveChannels(FatherTabWidget &window)
{
    QStringList keys;
    for (int i = 0; i < window.count(); ++i) {
        if (!qobject_cast<CLiveViewWidget *>(window.widget(i)))
            continue;
        for (COrganizationswnd *panel : window.widget(i)->findChildren<COrganizationswnd *>()) {
            for (QTreeWidgetItemIterator it(panel->Devicetree()); *it; ++it) {
                const OrgTreeNode *node = COrgTreeItem::NodeOf(*it);
                if (node && node->nodeType == OrgTreeNode::Channel)
                    keys << UserRights::ChannelKey(node->id, node->channel);
                else if (node && node->nodeType == OrgTreeNode::Device)
                    keys << QString::number(node->id);
            }
        }
    }
    keys.removeDuplicates();
    keys.sort();
    return keys;
}

QStringList PlaybackChannels(FatherTabWidget &window)
{
    QStringList keys;
    for (int i = 0; i < window.count(); ++i)
        if (qobject_cast<CPlayBackWidget *>(window.widget(i)))
            for (QTreeWidget *tree : window.widget(i)->findChildren<QTreeWidget *>())
                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                    if ((*it)->data(0, CPlaybackDeviceTree::TreeTypeRole).toInt() == CPlaybackDeviceTree::Channel)
                        keys << UserRights::ChannelKey((*it)->data(0, CPlaybackDeviceTree::TreeDeviceRole).toInt(),
                                                       (*it)->data(0, CPlaybackDeviceTree::TreeIdRole).toInt());
    keys.removeDuplicates();
    keys.sort();
    return keys;
}
} // namespace

Q_DECLARE_METATYPE(Road)

using namespace RightsFixture;

class TestProgramRights : public QObject
{
    Q_OBJECT

    QList<int> m_rights;
    int m_role = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(PrepareKeepingWindowProgram());
        QVERIFY(WriteTwoChannelCamera());
        PrepareSkin(*qApp);
        QCOMPARE(XMLRoleInfo::CreateDefaultFile(), 0);
        QCOMPARE(XMLUserInfo::CreateDefaultFile(), 0);
        // A role that holds everything on both channels; each user lacks one menu right of it.
        RoleInfoRecord staff;
        staff.name = QStringLiteral("staff");
        staff.right = UserRights::StoredMenuMask(UserRights::kAllMenuRights, staff.name);
        staff.channelRights = {{"7:0", "31"}, {"7:1", "31"}};
        QCOMPARE(XMLRoleInfo::AddRole(staff), 0);
        m_role = XMLRoleInfo::GetRoleId(staff.name).toInt();
        QVERIFY(m_role > 0);
        for (int bit = 0; bit < 16; ++bit)
            QCOMPARE(
                AddUser(UserLacking(1 << bit), m_role, UserRights::kAllMenuRights & ~(1 << bit), staff.channelRights),
                0);
        QCOMPARE(AddUser(QStringLiteral("preview0"), m_role, UserRights::kAllMenuRights, {{"7:0", "1"}}), 0);
        QCOMPARE(AddUser(QStringLiteral("playback1"), m_role, UserRights::kAllMenuRights, {{"7:1", "2"}}), 0);
        QCOMPARE(AddUser(QStringLiteral("both0"), m_role, UserRights::kAllMenuRights, {{"7:0", "3"}}), 0);
        QCOMPARE(AddUser(QStringLiteral("everything"), m_role, UserRights::kAllMenuRights, staff.channelRights), 0);
        QCOMPARE(AddUser(QStringLiteral("locker"), m_role, UserRights::kAllMenuRights, {}), 0);
    }

    void init()
    {
        CAppContext *context = CAppContext::GetInstance();
        context->m_nInitMode = 2;
        context->m_bRecoverPreview = false;
        // Each login here stands for a new process (switching user restarts the program): the
        // device rights that the live trees AND together start empty, as in a fresh start.
        context->m_mapDeviceRights.clear();
    }

    void aUserWithoutARightCannotReachWhatItGuards_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<Road>("road");
        QTest::newRow("Live View: tile") << int(UserRights::LiveView) << int(TAB_LIVEVIEW) << "LiveView" << TILE;
        QTest::newRow("Live View: restored tab")
            << int(UserRights::LiveView) << int(TAB_LIVEVIEW) << "LiveView" << RESTORED_TAB;
        QTest::newRow("Playback: tile") << int(UserRights::Playback) << int(TAB_PLAYBACK) << "Playback" << TILE;
        QTest::newRow("Playback: restored tab")
            << int(UserRights::Playback) << int(TAB_PLAYBACK) << "Playback" << RESTORED_TAB;
        QTest::newRow("Event: tile") << int(UserRights::Event) << int(TAB_EVENT) << "Event" << TILE;
        QTest::newRow("Event: alarm window") << int(UserRights::Event) << int(TAB_EVENT) << "Event" << ALARM_WINDOW;
        QTest::newRow("Log: tile") << int(UserRights::Log) << int(TAB_LOG) << "Log" << TILE;
        QTest::newRow("Devices: tile") << int(UserRights::Devices) << int(TAB_DEVICES) << "Device" << TILE;
        QTest::newRow("Devices CFG: tile") << int(UserRights::DevicesCfg) << int(TAB_DEVICECFG) << "DevideCFG" << TILE;
        QTest::newRow("Devices CFG: configure command")
            << int(UserRights::DevicesCfg) << int(TAB_DEVICECFG) << "DevideCFG" << DEVICE_CFG;
        QTest::newRow("User: tile") << int(UserRights::User) << int(TAB_USER) << "User" << TILE;
        QTest::newRow("User: restored tab") << int(UserRights::User) << int(TAB_USER) << "User" << RESTORED_TAB;
        QTest::newRow("Tour & Task: tile") << int(UserRights::TourTask) << int(TAB_TOURTASK) << "TourTask" << TILE;
        QTest::newRow("Event Config: restored tab")
            << int(UserRights::EventConfig) << int(TAB_EVENTCFG) << "EventConfig" << RESTORED_TAB;
        QTest::newRow("Record Plan: restored tab")
            << int(UserRights::RecordPlan) << int(TAB_RECORDPLAN) << "RecordPlan" << RESTORED_TAB;
        QTest::newRow("E-Map: restored tab") << int(UserRights::EMap) << int(TAB_EMAP) << "E_Map" << RESTORED_TAB;
        QTest::newRow("System Config: settings icon")
            << int(UserRights::SystemConfig) << int(TAB_NEWTAB) << "" << SETTINGS;
    }
    void aUserWithoutARightCannotReachWhatItGuards()
    {
        QFETCH(int, right);
        QFETCH(int, page);
        QFETCH(QString, tile);
        QFETCH(Road, road);
        const tab_type type = static_cast<tab_type>(page);
        const QString user = UserLacking(right);
        QVERIFY(WriteLastPage({road == RESTORED_TAB ? page : int(TAB_NEWTAB)}));
        QVERIFY(LogInAs(user));
        QCOMPARE(CAppContext::GetInstance()->m_nMenuRights, UserRights::kAllMenuRights & ~right);
        const int before = Refusals().size();
        std::unique_ptr<FatherTabWidget> window = OpenMainWindow();
        CDialogSeam::Scope seam;

        // The start page never offers the tile.
        if (!tile.isEmpty() && road != RESTORED_TAB) {
            QVERIFY(qobject_cast<CNewtab *>(window->currentWidget()));
            auto *button = window->currentWidget()->findChild<CPictureToolButton *>(tile);
            QVERIFY(button);
            QVERIFY(button->isHidden());
        }
        switch (road) {
        case TILE: window->slot_TabOpen(type); break;
        case ALARM_WINDOW: {
            CAlarmEventDialog *alarms = AlarmWindow();
            QVERIFY(alarms);
            QTest::mouseDClick(alarms, Qt::LeftButton);
            break;
        }
        case DEVICE_CFG: {
            // The operator's configure command is the Config button of the device's row in the
            // device list (the Devices tile opens it): without the right the row offers none.
            auto *tileButton = window->currentWidget()->findChild<CPictureToolButton *>(QStringLiteral("Device"));
            QVERIFY(tileButton && !tileButton->isHidden());
            QTest::mouseClick(tileButton, Qt::LeftButton);
            auto *list = qobject_cast<CDevicesWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_DEVICES));
            QVERIFY(list);
            QTRY_VERIFY(list->isVisible());
            CDeviceTableView *table = list->tableAll();
            QTRY_VERIFY(table->rowCount() == 1 && table->cellWidget(0, CDevicesWidget::COL_OPERATION));
            QCOMPARE(table->model()->index(0, CDevicesWidget::COL_NAME).data(CDevicesWidget::ROLE_ID).toLongLong(), 7);
            auto *config = table->cellWidget(0, CDevicesWidget::COL_OPERATION)
                               ->findChild<QPushButton *>(QStringLiteral("btnConfig"));
            QVERIFY(config);
            QVERIFY(config->isHidden());
            QVERIFY(!PageInWindow(*window, type));
            QCOMPARE(CDialogSeam::shown().size(), 0);
            QCOMPARE(Refusals().size(), before); // nothing was asked, so nothing refused
            window->on_closeBtn_clicked(false, false);
            return;
        }
        case SETTINGS:
            QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier,
                              TitleStripPoint(*window, CTitleStrip::SETTING));
            break;
        case RESTORED_TAB: break; // the window restored it as it opened
        }

        if (type != TAB_NEWTAB)
            QVERIFY(!PageInWindow(*window, type));
        QCOMPARE(CDialogSeam::shown().size(), 0); // no configuration window, no settings dialog
        QTRY_COMPARE(Refusals().size(), before + 1);
        const QString entry = Refusals().constLast();
        QVERIFY2(entry.startsWith(QStringLiteral("[%1]").arg(user)), qPrintable(entry));
        // Said on screen too, in words that name what was refused.
        const QString refused = entry.mid(entry.indexOf(QStringLiteral("Refused: ")) + 9);
        const QString said =
            CInitLanguage::GetInstance()
                ->translate(QStringLiteral("Main.Refused: %1. This user does not have the right to it."))
                .arg(refused);
        QTRY_VERIFY2(Toasts().contains(said), qPrintable(Toasts().join(QLatin1Char('|'))));
        window->on_closeBtn_clicked(false, false);
    }

    // Each page opens for a user who holds its right: the refusals above are the rights', not the roads'.
    void theSameRoadsOpenForTheAdministrator()
    {
        QVERIFY(WriteLastPage({TAB_TOURTASK}));
        QVERIFY(LogInAs(QStringLiteral("everything")));
        std::unique_ptr<FatherTabWidget> window = OpenMainWindow();
        QVERIFY(PageInWindow(*window, TAB_TOURTASK));
        const int before = Refusals().size();
        for (tab_type type : {TAB_LIVEVIEW, TAB_EVENT, TAB_LOG, TAB_USER})
            window->slot_TabOpen(type);
        for (tab_type type : {TAB_LIVEVIEW, TAB_EVENT, TAB_LOG, TAB_USER})
            QVERIFY2(PageInWindow(*window, type), qPrintable(CTabPages::Title(type)));
        // The log keeps its order: once a last entry is in, nothing was refused before it.
        CRefusalLog::Write(QStringLiteral("end of the test"));
        QTRY_COMPARE(Refusals().size(), before + 1);
        QVERIFY(Refusals().constLast().endsWith(QStringLiteral("end of the test")));
        window->on_closeBtn_clicked(false, false);
    }

    void channelsAreListedOnlyWithTheirRight_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("live");
        QTest::addColumn<QStringList>("playback");
        QTest::newRow("preview on channel 1 only") << "preview0" << QStringList{"7"} << QStringList{};
        QTest::newRow("playback on channel 2 only") << "playback1" << QStringList{} << QStringList{"7:1"};
        QTest::newRow("both on channel 1 only") << "both0" << QStringList{"7"} << QStringList{"7:0"};
    }
    void channelsAreListedOnlyWithTheirRight()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, live);
        QFETCH(QStringList, playback);
        QVERIFY(WriteLastPage({TAB_LIVEVIEW, TAB_PLAYBACK}));
        QVERIFY(LogInAs(user));
        std::unique_ptr<FatherTabWidget> window = OpenMainWindow();
        QVERIFY(PageInWindow(*window, TAB_LIVEVIEW));
        QVERIFY(PageInWindow(*window, TAB_PLAYBACK));
        QCOMPARE(LiveChannels(*window), live);
        QCOMPARE(PlaybackChannels(*window), playback);
        window->on_closeBtn_clicked(false, false);
    }

    // The main menu's lock screen: Escape typed in its password field, a close from outside and a
    // wrong password leave it locked, form and all; wrong passwords are not logged; the user's own
    // password unlocks by Return in the field, also after the OK button had the focus.
    void theLockScreenHoldsUntilTheRightPassword()
    {
        QVERIFY(WriteLastPage({TAB_NEWTAB}));
        QVERIFY(LogInAs(QStringLiteral("locker")));
        std::unique_ptr<FatherTabWidget> window = OpenMainWindow();
        const int before = Refusals().size();
        std::unique_ptr<QMenu> menu(HandlerOf<CMainWindowMenu>(*window)->BuildMainMenu());
        auto *lock = menu->findChild<QAction *>(QStringLiteral("Main.Lock screen"));
        QVERIFY(lock);
        QStringList steps;
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([&](QDialog *d) {
            auto *dialog = qobject_cast<CLockDialog *>(d);
            if (!dialog)
                return 0;
            auto held = [&] { return dialog->isVisible() && dialog->form().linePassword->isVisible(); };
            QLineEdit *field = dialog->form().linePassword;
            dialog->show();
            QApplication::setActiveWindow(dialog);
            if (!QTest::qWaitForWindowActive(dialog))
                return 0;
            field->setFocus();
            if (!QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }))
                return 0;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            steps << (held() ? "escape held" : "escape closed");
            dialog->close();
            steps << (held() ? "close held" : "close closed");
            for (const QString &typed : {QStringLiteral("pass#1234"), QStringLiteral("Pass#12345")}) {
                field->clear();
                QTest::keyClicks(QApplication::focusWidget(), typed);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                steps << (held() ? "wrong held" : "wrong closed");
            }
            // The focus on OK by Tab, then back in the field by a click.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            steps << (QApplication::focusWidget() == dialog->form().btnOk ? "tab on OK" : "tab elsewhere");
            QTest::mouseClick(field, Qt::LeftButton);
            if (!QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }))
                return 0;
            field->clear();
            QTest::keyClicks(QApplication::focusWidget(), kPassword);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            steps << (dialog->isVisible() ? "right held" : "right closed");
            return 1;
        });
        lock->trigger();
        QCOMPARE(steps,
                 (QStringList{"escape held", "close held", "wrong held", "wrong held", "tab on OK", "right closed"}));
        // The log keeps its order: once a last entry is in, nothing was written before it.
        CRefusalLog::Write(QStringLiteral("end of the lock"));
        QTRY_COMPARE(Refusals().size(), before + 1);
        QVERIFY(Refusals().constLast().endsWith(QStringLiteral("end of the lock")));
        window->on_closeBtn_clicked(false, false);
    }
};

QTEST_MAIN(TestProgramRights)
#include "TestProgramRights.moc"
