// The DDNS lookup of the engine through the DDNS library, against the device simulator.
#include "engine/CDdnsClient.h"
#include "platform/ddns/DDNSClientApi.h"
#include "platform/devsim/DevsimTestProcess.h"

#include <QtTest>
#include <cstring>

// Checks CDdnsClient::QueryDeviceAddress and the raw DDNSClientApi calls against one simulated
// camera registered under "cam-ddns-1".
class TestDdnsClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void findsADeviceByAddressText();
    void unknownIdFailsWithoutError();
    void unreachableServerClearsTheCache();
    void resolvesAServerNameOnce();
    void libraryRefusesBadArguments();

private:
    static int ClosedPort();
    DevsimTestProcess m_sim;
    DdnsSettings *m_settings = nullptr;
};

// Binds an ephemeral localhost port, reads its number and closes the server, so a connection to
// that port is refused; returns 0 if listen fails.
int TestDdnsClient::ClosedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

void TestDdnsClient::initTestCase()
{
    QVERIFY(m_sim.start({"name=\"cam\" family=\"Pelmark\" ddns=\"cam-ddns-1\" mac=\"02:00:00:00:01:01\""}));
    m_settings = CDdnsClient::GetSettings();
    QVERIFY(m_settings);
    // GetSettings must return the same object on each call, because every test changes that one
    // shared object and init resets it.
    QCOMPARE(m_settings, CDdnsClient::GetSettings());
}

void TestDdnsClient::init()
{
    *m_settings = DdnsSettings{};
    strcpy(m_settings->m_szServer, "127.0.0.1");
    m_settings->m_nPort = m_sim.servicePort;
}

void TestDdnsClient::findsADeviceByAddressText()
{
    DdnsAnswer answer;
    // The 0x5A fill shows that the address and port were written by the query, not left over.
    memset(&answer, 0x5A, sizeof answer);
    int error = 0;
    QVERIFY(CDdnsClient::QueryDeviceAddress(m_settings, "cam-ddns-1", &answer, &error));
    QCOMPARE(QByteArray(answer.szAddress), QByteArray("127.0.0.1"));
    QCOMPARE(answer.nPort144, m_sim.ports.at(0));
    QCOMPARE(error, 0);
    // A server given as address text leaves m_szResolved empty.
    QCOMPARE(QByteArray(m_settings->m_szResolved), QByteArray()); // an address text is not resolved
}

void TestDdnsClient::unknownIdFailsWithoutError()
{
    DdnsAnswer answer = {};
    int error = 77;
    QVERIFY(!CDdnsClient::QueryDeviceAddress(m_settings, "nobody", &answer, &error));
    // Error still holding 77 shows that an unknown id fails without setting an error.
    QCOMPARE(error, 77);
    QCOMPARE(answer.szAddress[0], '\0');
}

void TestDdnsClient::unreachableServerClearsTheCache()
{
    m_settings->m_bServerIsName = true;
    strcpy(m_settings->m_szServer, "localhost");
    // A cached address together with a refused port: the failure must report ERROR_NO_SERVER and
    // empty the cache.
    strcpy(m_settings->m_szResolved, "127.0.0.1");
    m_settings->m_nPort = ClosedPort();
    DdnsAnswer answer = {};
    int error = 0;
    QVERIFY(!CDdnsClient::QueryDeviceAddress(m_settings, "cam-ddns-1", &answer, &error));
    QCOMPARE(error, int(CDdnsClient::ERROR_NO_SERVER));
    QCOMPARE(m_settings->m_szResolved[0], '\0');
}

void TestDdnsClient::resolvesAServerNameOnce()
{
    m_settings->m_bServerIsName = true;
    strcpy(m_settings->m_szServer, "localhost");
    DdnsAnswer answer = {};
    int error = 0;
    QVERIFY(CDdnsClient::QueryDeviceAddress(m_settings, "cam-ddns-1", &answer, &error));
    QCOMPARE(QByteArray(m_settings->m_szResolved), QByteArray("127.0.0.1"));
    // The cached address serves from now on: a name that no longer resolves does not matter.
    strcpy(m_settings->m_szServer, "no-such-host.invalid");
    QVERIFY(CDdnsClient::QueryDeviceAddress(m_settings, "cam-ddns-1", &answer, &error));
    QCOMPARE(answer.nPort144, m_sim.ports.at(0));
}

void TestDdnsClient::libraryRefusesBadArguments()
{
    // A refused port and a null host both give a negative result instead of a handle.
    QVERIFY(DDNSClientApi_ConnectDDNSServer("127.0.0.1", ClosedPort()) < 0);
    QVERIFY(DDNSClientApi_ConnectDDNSServer(nullptr, m_sim.servicePort) < 0);
    DdnsAnswer answer = {};
    // Handle 12345 was never opened, so the query reports DDNSCLIENT_ERR_HANDLE, and closing it is
    // expected to be harmless.
    QCOMPARE(DDNSClientApi_QueryDevByID(12345, "cam-ddns-1", &answer, 1000), int(DDNSCLIENT_ERR_HANDLE));
    DDNSClientApi_Close(12345);
    const int handle = DDNSClientApi_ConnectDDNSServer("127.0.0.1", m_sim.servicePort);
    QVERIFY(handle > 0);
    QCOMPARE(DDNSClientApi_QueryDevByID(handle, "cam-ddns-1", &answer, 6000), 0);
    DDNSClientApi_Close(handle);
    // After Close, the same handle is refused like an unknown one.
    QCOMPARE(DDNSClientApi_QueryDevByID(handle, "cam-ddns-1", &answer, 6000), int(DDNSCLIENT_ERR_HANDLE));
}

QTEST_GUILESS_MAIN(TestDdnsClient)
#include "TestDdnsClient.moc"
