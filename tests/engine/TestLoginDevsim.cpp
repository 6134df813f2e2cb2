// The login module with the router and the Pelmark adapter, against a running device simulator.
#include <QtTest>
#include <thread>

#include "LoginTestFixture.h"
#include "engine/CDdnsClient.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"

namespace {
const int kFac = 9;
const char kLongDdnsId[] = "long-ddns-id-0123456789-abcdefghijklmnop"; // fills the 40-byte field
}

class TestLoginDevsim : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    QTemporaryDir m_programDir;
    std::unique_ptr<LoginFixture> m_fx;

    int Port(int index) const { return m_sim.ports.at(index); }

    // Open sessions of one simulated device.
    int Sessions(const QString &name) { return m_sim.sessions(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_sim.start({
            "name=\"cam\" family=\"Pelmark\" user=\"admin\" password=\"secret\" channels=\"4\" alarmIn=\"2\" "
            "mac=\"02:00:00:00:02:01\"",
            "name=\"cam-lost\" family=\"Pelmark\" user=\"admin\" password=\"secret\" channels=\"2\" alarmIn=\"1\" "
            "mac=\"02:00:00:00:02:02\"",
            "name=\"cam-dyn\" family=\"Pelmark\" user=\"admin\" password=\"secret\" channels=\"3\" alarmIn=\"1\" "
            "ddns=\"dyn-7\" mac=\"02:00:00:00:02:03\"",
            "name=\"cam-dyn-long\" family=\"Pelmark\" user=\"admin\" password=\"secret\" ddns=\"" + QString(kLongDdnsId)
                + "\" mac=\"02:00:00:00:02:04\"",
        }));
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
        // The tree's adapter folder (with its vendor library) is given to a program folder of our own.
        QVERIFY(QDir(m_programDir.path()).mkpath("SDK"));
        QVERIFY(QFile::link(QStringLiteral(KORVEL_TREE "/bin/SDK/Pelmark"), m_programDir.path() + "/SDK/Pelmark"));
        QVERIFY(LoadAdapterOnce(m_programDir.path(), SdkInfoXml(kFac, "Pelmark/Pelmark.dll", "Pelmark"), QString(),
                                "Pelmark/Pelmark.dll"));
        DdnsSettings *ddns = CDdnsClient::GetSettings();
        *ddns = DdnsSettings{};
        std::strcpy(ddns->m_szServer, "127.0.0.1");
        ddns->m_nPort = m_sim.servicePort;
    }

    void cleanupTestCase() { m_sim.stop(); }

    void init()
    {
        CLoginDeviceMdl::SetWorkerIntervals(5, 1000);
        m_fx = std::make_unique<LoginFixture>();
        m_fx->StartRouter();
    }

    void cleanup() { m_fx.reset(); }

    void logsInWithTheDeviceCounts()
    {
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", Port(0), "admin", "secret");
        QCOMPARE(m_fx->RequestLogin(id), 0);
        // The adapter reports one channel, the device's two alarm inputs and an IPC in its result block.
        const DEVICE_INFO d = LoginFixture::Device(id);
        QCOMPARE(d.TotalChannel, 1);
        QCOMPARE(d.AlarmChannel, 2);
        QCOMPARE(d.LoginInfo08, 1);
        QCOMPARE(d.LoginInfo12, 1);
        QCOMPARE(d.DevType, 2);
        m_fx->CheckFirstLogin(id);
    }

    void loggedInDeviceAnswersAtOnce()
    {
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", Port(0), "admin", "secret");
        QCOMPARE(m_fx->RequestLogin(id), 0);
        const int handle = LoginFixture::Device(id).loginHandle;
        const int sessions = Sessions("cam");
        QVERIFY(sessions > 0);
        QCOMPARE(m_fx->RequestLogin(id), 1);
        QCOMPARE(Sessions("cam"), sessions);
        QCOMPARE(LoginFixture::Device(id).loginHandle, handle);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->inbox.Of(MSG_NTF_DEVICE_DISCONNECT, id).size(), 2, 30000);
    }

    void wrongPasswordSetsStateThree()
    {
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", Port(0), "admin", "nope");
        QCOMPARE(m_fx->RequestLogin(id), -2);
        QCOMPARE(LoginFixture::Device(id).loginState, int(CLoginDeviceMdl::STATE_WRONG_PASSWORD));
        QCOMPARE(LoginFixture::DcState(id), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->inbox.Of(MSG_NTF_DEVICE_UPDATED, id).size(), 1, 30000);
        QCOMPARE(int(m_fx->Module()->RetryItems().size()), 1);
    }

    void failedDeviceRetriedOnSchedule()
    {
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", Port(0), "admin", "nope");
        m_fx->Module()->StopLoginThread();
        QCOMPARE(m_fx->RequestLogin(id), -2);
        QList<int> attempted;
        for (int pass = 1; pass <= 11; ++pass)
            if (m_fx->Module()->LoginPass())
                attempted << pass;
        QCOMPARE(attempted, (QList<int>{1, 2, 3, 6, 11}));
        QCOMPARE(LoginFixture::Device(id).loginState, int(CLoginDeviceMdl::STATE_WRONG_PASSWORD));
    }

    void workerLogsInOnceThePasswordIsRight() { m_fx->CheckWorkerLogsIn(kFac, "127.0.0.1", Port(0), "nope", "secret"); }

    // The adapter never reports lost connections itself, so the report is made on a thread of
    // our own, as a vendor thread would, while the device's session is really gone.
    void injectedDisconnect()
    {
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", Port(1), "admin", "secret");
        QCOMPARE(m_fx->RequestLogin(id), 0);
        const int handle = LoginFixture::Device(id).loginHandle;
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->inbox.Of(MSG_NTF_DEVICE_DISCONNECT, id).size(), 1, 30000);
        QCOMPARE(devsim::DevsimClient::controlOnce("disconnect device=cam-lost", nullptr, m_sim.servicePort), 0);
        std::thread adapterThread([&] { m_fx->Module()->OnDisconnect(handle, kFac); });
        adapterThread.join();
        m_fx->CheckDisconnectReported(id, handle);
    }

    // The device drops the connection right after it let the login in, and the adapter reports the
    // loss before the module has recorded the new handle: the login fails instead of leaving the
    // device logged in on a dead connection that no retry would replace, and the worker logs it in
    // again on a live one.
    void connectionLostBeforeItsHandleIsRecorded()
    {
        CLoginDeviceMdl *module = m_fx->Module();
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", Port(1), "admin", "secret");
        int lostHandle = 0; // the module's thread writes it before the reply is sent
        CLoginDeviceMdl::SetAdapterLoginSeam([&](int device, int handle) {
            if (device != id || lostHandle != 0)
                return;
            lostHandle = handle;
            devsim::DevsimClient::controlOnce("disconnect device=cam-lost", nullptr, m_sim.servicePort);
            std::thread adapterThread([&] { module->OnDisconnect(handle, kFac); });
            adapterThread.join();
        });
        const int result = m_fx->RequestLogin(id);
        CLoginDeviceMdl::SetAdapterLoginSeam(nullptr);
        QVERIFY(lostHandle != 0);
        QCOMPARE(result, -2);
        QTRY_COMPARE_WITH_TIMEOUT(LoginFixture::DcState(id), int(CLoginDeviceMdl::DC_LOGGED_IN), 60000);
        QVERIFY(LoginFixture::Device(id).loginHandle != 0);
        QCOMPARE(LoginFixture::Device(id).loginState, int(CLoginDeviceMdl::STATE_ONLINE));
        QTRY_VERIFY_WITH_TIMEOUT(Sessions("cam-lost") > 0, 30000);
        QVERIFY(module->RetryItems().empty());
    }

    void ddnsLookupGivesTheAddress()
    {
        const int id = m_fx->AddDevice(kFac, "", 0, "admin", "secret", 2, "dyn-7");
        QCOMPARE(m_fx->RequestLogin(id), 0);
        const DEVICE_INFO d = LoginFixture::Device(id);
        QCOMPARE(QByteArray(d.Adress), QByteArray("127.0.0.1"));
        QCOMPARE(d.Port, Port(2));
        QCOMPARE(d.TotalChannel, 1);
        QCOMPARE(d.loginState, int(CLoginDeviceMdl::STATE_ONLINE));
    }

    void ddnsIdFillingItsWholeFieldIsReadWhole()
    {
        // A 40-character id has no end mark in its field. The channel count that follows, 128,
        // begins with a byte that continues a UTF-8 character: it must neither cut nor lengthen it.
        const int id = m_fx->AddDevice(kFac, "", 0, "admin", "secret", 2, "");
        DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(id);
        QVERIFY(d);
        QCOMPARE(std::strlen(kLongDdnsId), sizeof d->MAC);
        std::memcpy(d->MAC, kLongDdnsId, sizeof d->MAC);
        d->TotalChannel = 128;
        d->Release();
        QCOMPARE(m_fx->RequestLogin(id), 0);
        QCOMPARE(LoginFixture::Device(id).Port, Port(3));
    }

    void unknownDdnsIdFailsWithoutStateCode()
    {
        const int id = m_fx->AddDevice(kFac, "", 0, "admin", "secret", 2, "nobody");
        QCOMPARE(m_fx->RequestLogin(id), -2);
        QCOMPARE(LoginFixture::Device(id).loginState, 0);
        QCOMPARE(int(m_fx->Module()->RetryItems().size()), 1);
        QVERIFY(m_fx->inbox.Of(MSG_NTF_DEVICE_UPDATED, id).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLoginDevsim)
#include "TestLoginDevsim.moc"
