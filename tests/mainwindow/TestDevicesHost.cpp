// The device list page's way into the main window: the window installs it, the page's rows follow
// an add made through it, and it goes with its window. A router that drops
// everything stands in for the logic layer.
#include <QLabel>
#include <QtTest>

#include "WindowFixture.h"
#include "app/ILogicRouter.h"
#include "model/XMLDeviceInfo.h"
#include "pages/devices/CDevicesPageHost.h"
#include "pages/devices/CDevicesWidget.h"
#include "widgets/CPortTable.h"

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
    }

    // Each window releases the data center it was given.
    void init() { LogIn(QStringLiteral("operator")); }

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
