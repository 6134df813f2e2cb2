// NvdcNetSDK against the simulator: what its adapter does not show.
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/vendor/NvdcNetSDK/NvdcNetSdk.h"

#include <QtTest>
#include <atomic>
#include <cstring>

namespace {

NvdcLoginBlock Block(int port, const char *password = "secret")
{
    NvdcLoginBlock block;
    memset(&block, 0, sizeof block);
    strcpy(block.where.address, "127.0.0.1");
    block.where.port = static_cast<uint16_t>(port);
    strcpy(block.user, "admin");
    strcpy(block.password, password);
    return block;
}

struct Alarms
{
    std::atomic<int> count{0};
    static void OnAlarm(int, NvdcAlarmRecord *, void *user) { ++static_cast<Alarms *>(user)->count; }
};

} // namespace

class TestNvdcNetSdk : public QObject
{
    Q_OBJECT
    DevsimTestProcess m_sim;

    // The simulator's sessions with the one device.
    int Sessions() const { return m_sim.sessions(QStringLiteral("cal")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_sim.start({"name=\"cal\" family=\"Calvest\" user=\"admin\" password=\"secret\""}));
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
    }

    void aFailedLoginLeavesItsCodeInTheHandle()
    {
        int handle = 77;
        const NvdcLoginBlock block = Block(m_sim.ports.at(0));
        QCOMPARE(SDK_Login(&handle, &block, 5000), int(NVDC_ERR_NOT_INIT));
        QCOMPARE(handle, int(NVDC_ERR_NOT_INIT));
        QCOMPARE(SDK_Init(), 0);
        const NvdcLoginBlock wrong = Block(m_sim.ports.at(0), "nope");
        QCOMPARE(SDK_Login(&handle, &wrong, 5000), int(NVDC_ERR_PASSWORD));
        QCOMPARE(handle, int(NVDC_ERR_PASSWORD));
        QCOMPARE(SDK_Login(&handle, &block, 5000), 0);
        QVERIFY(handle > 0);
        QCOMPARE(SDK_Logout(handle), 0);
        QCOMPARE(SDK_Logout(handle), int(NVDC_ERR_HANDLE));
        QCOMPARE(SDK_UnInit(), 0);
    }

    void discoveryTakesAMulticastGroupOnly()
    {
        const int params[3] = {2, 1, 5};
        NvdcAddressBlock group = {};
        group.port = 31001;
        strcpy(group.address, "127.0.0.1");
        int handle = 0;
        QCOMPARE(CMS_DeviceDiscovery_Init(&handle, &group, params, 1, 10), int(NVDC_ERR_PARAM));
        strcpy(group.address, "234.5.6.7");
        QCOMPARE(CMS_DeviceDiscovery_Init(&handle, &group, params, 1, 10), 0);
        QVERIFY(handle > 0);
        // Without a callback there is nobody to tell.
        QCOMPARE(CMS_DeviceDiscovery_Start(handle), int(NVDC_ERR_PARAM));
        QCOMPARE(CMS_DeviceDiscovery_Start(handle + 1000), int(NVDC_ERR_HANDLE));
    }

    void aDeviceAddedTwiceIsWatchedUntilRemovedTwice()
    {
        int centre = 0;
        QCOMPARE(CMS_Init(&centre), 0);
        Alarms alarms;
        QCOMPARE(CMS_AlarmCenter_SetAlarmCallback(centre, &Alarms::OnAlarm, &alarms), 0);
        QCOMPARE(CMS_AlarmCenter_Open(centre), 0);
        const NvdcLoginBlock block = Block(m_sim.ports.at(0));
        QCOMPARE(CMS_AlarmCenter_AddDeviceInfo(centre, &block), 0);
        QCOMPARE(CMS_AlarmCenter_AddDeviceInfo(centre, &block), 0);
        QCOMPARE(CMS_AlarmCenter_RemoveDeviceInfo(centre, &block), 0);
        const int service = m_sim.servicePort;
        QCOMPARE(devsim::DevsimClient::controlOnce("alarm device=cal kind=1 index=0 state=1", nullptr, service), 0);
        QTRY_COMPARE_WITH_TIMEOUT(alarms.count.load(), 1, 60000); // one session: one report
        QCOMPARE(Sessions(), 1);
        QCOMPARE(CMS_AlarmCenter_RemoveDeviceInfo(centre, &block), 0);
        QCOMPARE(CMS_AlarmCenter_RemoveDeviceInfo(centre, &block), int(NVDC_ERR_HANDLE));
        QTRY_COMPARE_WITH_TIMEOUT(Sessions(), 0, 60000); // the centre's session is gone
        QCOMPARE(CMS_UnInit(centre), 0);
        QCOMPARE(CMS_AlarmCenter_Open(centre), int(NVDC_ERR_HANDLE));
        QCOMPARE(alarms.count.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestNvdcNetSdk)
#include "TestNvdcNetSdk.moc"
