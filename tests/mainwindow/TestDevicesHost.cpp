// The device list page's way into the main window: the window installs it, the page's rows follow
// an add made through it, and it goes with its window. A router that drops
// everything stands in for the logic layer.
#include <QLabel>
#include <QtTest>

#include "WindowFixture.h"
#include "app/ILogicRouter.h"
#include "model/XMLDeviceInfo.h"
#include "pages/devices/CDeviceAddDialog.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesPageHost.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/liveview/CVideoGroupAddDialog.h"
#include "widgets/WidgetSkin.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
class QuietRouter : public ILogicRouter
{
public:
    void SetGuiCallback(GuiMsgCallback, void *) override {}
    void PostGuiMessage(const Inner_Msg_t *) override {}
};

ILogicRouter *MakeQuietRouter()
{
    return new QuietRouter;
}
} // namespace

class TestDevicesHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        PrepareProgram();
        CAppContext::SetLogicRouterFactory(&MakeQuietRouter);
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(PrepareDataDir(1));
        QCOMPARE(XMLDeviceInfo::CreateDefaultFile(WindowDataDir()), int(XMLDeviceInfo::OK));
        QVERIFY(WidgetSkin::LoadEnglish());
    }

    // Each window releases the data center it was given.
    void init() { LogIn(QStringLiteral("operator"), UserRights::Devices); }

    void pageFollowsAnAddThroughTheWindow()
    {
        FatherTabWidget window;
        CDevicesPageHost *host = CDevicesPageHost::Get();
        QVERIFY(host);
        QCOMPARE(host->MainWindow(), static_cast<QObject *>(&window));
        CDevicesWidget page;
        DEVICE_INFO device;
        device.Clear();
        qstrcpy(device.DevName, "Gate");
        qstrcpy(device.Adress, "127.0.0.1");
        device.Port = 9700;
        QCOMPARE(host->AddDevice(device), 0);
        QCOMPARE(page.tableAll()->rowCount(), 1);
        QCOMPARE(page.allCount()->text(), QStringLiteral("1"));
        // The same address and port again is refused.
        QCOMPARE(host->AddDevice(device), -1);
        QCOMPARE(page.tableAll()->rowCount(), 1);
    }

    // Devices and groups draw their ids from one counter; once it reaches INT_MAX the operator is
    // told so, not that the device or group exists.
    void usedUpIdsAreToldAsSuch()
    {
        const QByteArray gate = "<Device ID=\"2147483646\" DevName=\"Gate\" Adress=\"127.0.0.1\" Port=\"9700\" "
                                "OrgID=\"0\" DevFac=\"3\" />";
        QVERIFY(WriteDeviceList(gate, 2147483647));
        LogIn(QStringLiteral("operator"), UserRights::Devices);
        FatherTabWidget window;
        const QString usedUp = QStringLiteral("No more devices or groups can be added: every id has been given out.");

        CDeviceAddDialog add;
        add.InitDevice(0, nullptr);
        const CDeviceAddDialog::Form &f = add.form();
        f.lineDeviceName->setText(QStringLiteral("Yard"));
        f.lineIPDomain->setText(QStringLiteral("127.0.0.1"));
        f.linePort->setText(QStringLiteral("9701"));
        f.lineUserName->setText(QStringLiteral("admin"));
        f.linePassword->setText(QStringLiteral("pw"));
        QTest::mouseClick(f.btnadd, Qt::LeftButton);
        QCOMPARE(add.shownHint(), int(CDeviceAddDialog::HINT_NAME));
        QCOMPARE(add.shownHintText(), usedUp);
        QVERIFY(!CDataCenter::GetInstance()->FindDeviceByAddressPort("127.0.0.1:9701"));
        // A device that exists is still told as existing.
        f.linePort->setText(QStringLiteral("9700"));
        QTest::mouseClick(f.btnadd, Qt::LeftButton);
        QCOMPARE(add.shownHintText(), QStringLiteral("The device name, IP address or MAC address already exists!"));

        CVideoGroupAddDialog group;
        group.SetKind(CVideoGroupAddDialog::DeviceGroup);
        group.findChild<QLineEdit *>(QStringLiteral("lineGroudName"))->setText(QStringLiteral("Yard"));
        QVERIFY(!group.AddItem());
        QCOMPARE(group.findChild<QLabel *>(QStringLiteral("labHint"))->text(), usedUp);
        QCOMPARE(CDataCenter::GetInstance()->FindGroupOrgIdByName("Yard"), 0);
    }

    void hostGoesWithItsWindow()
    {
        {
            FatherTabWidget window;
            QVERIFY(CDevicesPageHost::Get());
        }
        QVERIFY(!CDevicesPageHost::Get());
    }
};

QTEST_MAIN(TestDevicesHost)
#include "TestDevicesHost.moc"
