// The program as main() builds it, on the device simulator, with a limited user: op1 may see the
// first camera only. The administrator's tour plan shows both cameras; started by op1 from the live
// page's tour list, the first camera plays, the second stays closed and its window says why, and the
// simulator is never asked for the second camera's stream.
#include <QtTest>

#include "platform/ddraw/FrameTarget.h"

#include "pages/PageRigTools.h" // after the frame target it counts

#include "mainwindow/DeviceByName.h"
#include "mainwindow/ProgramFixture.h"
#include "model/RoleInfoRecord.h"
#include "model/UserInfoRecord.h"
#include "model/UserRights.h"
#include "model/XMLChannel.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLRoleInfo.h"
#include "model/XMLTask.h"
#include "model/XMLUserInfo.h"
#include "model/XMLWindow.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/users/StartupLogin.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CChannelGate.h"
#include "video/CProcessMonitorProject.h"
#include "widgets/CDialogSeam.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace ProgramFixture;

namespace {
enum { LoggedIn = 2 };
const QString kPassword = QStringLiteral("Pass#1234");

// The stores' user op1 with Preview and Playback on `channelKey` only, in a role that holds every right.
bool AddLimitedUser(const QString &channelKey)
{
    RoleInfoRecord role;
    role.name = QStringLiteral("staff");
    role.right = UserRights::StoredMenuMask(UserRights::kAllMenuRights, role.name);
    if (XMLRoleInfo::AddRole(role) != 0)
        return false;
    UserInfoRecord user;
    user.name = QStringLiteral("op1");
    user.pwd = UserRights::Encipher(kPassword, user.name);
    user.roleID = XMLRoleInfo::GetRoleId(role.name).toInt();
    user.right = UserRights::StoredMenuMask(UserRights::kAllMenuRights, user.name);
    user.channelRights = {{channelKey, QStringLiteral("3")}};
    return user.roleID > 0 && XMLUserInfo::AddUser(user) == 0;
}

// The login dialog as op1 fills it, as the program's start shows it.
bool LogInAsOp1()
{
    CDialogSeam::Scope seam;
    CDialogSeam::answerWith([](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("lineUserName"))->setText(QStringLiteral("op1"));
        dialog->findChild<QLineEdit *>(QStringLiteral("linePassword"))->setText(kPassword);
        dialog->findChild<QAbstractButton *>(QStringLiteral("butLogin"))->click();
        return dialog->result();
    });
    return StartupLogin::Admit(false, QStringLiteral("Korvel VMS"))
        && CAppContext::GetInstance()->m_strUserName == QStringLiteral("op1");
}

} // namespace

class TestProgramChannelRights : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;

private slots:
    void cleanupTestCase()
    {
        CProcessMonitorProject::SetSecondMs(1000);
        Finish(m_window);
    }

    void theAdministratorsTourOpensOnlyTheUsersChannels()
    {
        QVERIFY(m_sim.start({Device(QStringLiteral("ipc1"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1),
                             Device(QStringLiteral("ipc2"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1)}));
        QVERIFY(ReadyDemoInstallation(m_sim.dir.filePath(QStringLiteral("catalogue.xml"))));
        PrepareSkin(*qApp);
        CDataCenter::GetInstance()->LoadAll();
        const int mine = DeviceId(QStringLiteral("ipc1"));
        const int other = DeviceId(QStringLiteral("ipc2"));
        QVERIFY(mine > 0 && other > 0);
        QVERIFY(AddLimitedUser(UserRights::ChannelKey(mine, 0)));
        QVERIFY(LogInAsOp1());
        m_window = OpenMainWindow();

        // The administrator's plan: one task, ipc1 in window 0 and ipc2 in window 1.
        XMLMonitorScheme *scheme = CDataCenter::GetInstance()->GetMonitorScheme();
        {
            auto lock = scheme->Lock();
            XMLPlan *plan = scheme->AddPlan("night round");
            auto *task = new XMLTask(0, "both", 2, 600);
            task->GetWindow(0)->AddChannel(mine, 0, 2, 600, -1);
            task->GetWindow(1)->AddChannel(other, 0, 2, 600, -1);
            plan->AddTask(task);
        }
        auto *tile = m_window->currentWidget()->findChild<QAbstractButton *>(QStringLiteral("LiveView"));
        QVERIFY(tile);
        tile->click();
        auto *page = qobject_cast<CLiveViewWidget *>(m_window->currentWidget());
        QVERIFY(page);
        m_window->updateCmbTourPlan();
        auto *combo = page->findChild<QComboBox *>(QStringLiteral("cmbTourPlan"));
        auto *button = page->findChild<QPushButton *>(QStringLiteral("btnTourPlan"));
        QVERIFY(combo && button);
        QTRY_COMPARE(combo->count(), 1);
        combo->setCurrentIndex(0);
        CRealPlayHandle::GetInstance()->LoginDevice(mine);
        QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceLoginState(mine), int(LoggedIn), kWait);

        const quint64 before = PageRigTools::Frames(page->Grid(), 0);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(PageRigTools::Frames(page->Grid(), 0) > before + 2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(page->Grid()->Message(1), CChannelGate::RefusedText(UserRights::Preview), kWait);
        // The one stream the simulator sends is ipc1's, which window 0 plays.
        QCOMPARE(SimulatorStreams(m_sim), 1);
        const bool closed =
            Peek([&] { return LiveRecord(0, 1)->m_nPlayState == 0 && !LiveRecord(0, 1)->IsSource(other, 0); });
        QVERIFY(closed);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!button->isChecked());
    }
};

QTEST_MAIN(TestProgramChannelRights)
#include "TestProgramChannelRights.moc"
