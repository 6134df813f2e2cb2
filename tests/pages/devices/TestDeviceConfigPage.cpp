// The Device CFG page with its configuration host and the configuration screens, on the device
// simulator through the router, the configuration module and the Pelmark adapter: channel names
// read and written; and the host's waits, each ended by its own reply or its time-out.
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include "DevicesFixture.h"
#include "engine/LoginTestFixture.h"
#include "pages/devices/CDeviceConfig.h"
#include "pages/devices/CSubRemoteCfg.h"
#include "platform/configure/ConfigureApi.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "video/CConfigureHandle.h"
#include "video/CLiveViewHost.h"

namespace {
const int kFac = 9;

// The main window's road for the configuration requests: numbered, to the router, and the replies
// handed to the page's host as the pump does.
class RouterHost : public CLiveViewHost
{
public:
    CLogicMdl *router = nullptr;
    bool drop = false;
    QList<int> sent;
    int seq = 5000;
    int PostLogicMsg(Inner_Msg_t *msg) override
    {
        if (msg->kind == MSG_KIND_REQUEST)
            msg->seq = ++seq;
        sent << msg->seq;
        if (!drop && router)
            router->PostGuiMessage(msg);
        return 0;
    }
    static int Callback(const Inner_Msg_Envelope_t *envelope, void *)
    {
        const Inner_Msg_t &msg = envelope->msg;
        if (msg.kind == MSG_KIND_REPLY && (msg.msgId == MSG_CFG_GET || msg.msgId == MSG_CFG_SET))
            if (CSubRemoteCfg *host = CSubRemoteCfg::Instance()) {
                if (msg.msgId == MSG_CFG_GET)
                    host->OnGetConfigAck(msg.seq, 0, 0, msg.result);
                else
                    host->OnSetConfigAck(msg.seq, 0, 0, msg.result);
            }
        return 0;
    }
};
} // namespace

class TestDeviceConfigPage : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    QTemporaryDir m_programDir;
    std::unique_ptr<LoginFixture> m_fx;
    RouterHost m_host;
    DevicesFixture::FakeWindow m_window;
    int m_device = 0;

    QString Names()
    {
        std::string text;
        devsim::DevsimClient::controlOnce("config device=cfg block=names", &text, m_sim.servicePort);
        return QString::fromStdString(text);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(DevicesFixture::SetupProcess());
        QVERIFY(m_sim.start({"name=\"cfg\" family=\"Pelmark\" user=\"admin\" password=\"secret\" channels=\"2\""}));
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
        QVERIFY(QDir(m_programDir.path()).mkpath("SDK"));
        QVERIFY(QFile::link(QStringLiteral(KORVEL_TREE "/bin/SDK/Pelmark"), m_programDir.path() + "/SDK/Pelmark"));
        QVERIFY(LoadAdapterOnce(m_programDir.path(), SdkInfoXml(kFac, "Pelmark/Pelmark.dll", "Pelmark"), QString(),
                                "Pelmark/Pelmark.dll"));
        m_fx.reset(new LoginFixture);
        m_device = m_fx->AddDevice(kFac, "127.0.0.1", m_sim.ports.at(0), "admin", "secret");
        m_fx->StartRouter();
        QCOMPARE(m_fx->RequestLogin(m_device), 0);
        m_fx->Router()->SetGuiCallback(&RouterHost::Callback, nullptr);
        m_host.router = m_fx->Router();
        CConfigureHandle::GetInstance()->SetHost(&m_host);
        CDevicesPageHost::Set(&m_window);
    }

    void cleanupTestCase()
    {
        CConfigureHandle::GetInstance()->SetHost(nullptr);
        CDevicesPageHost::Set(nullptr);
        m_fx.reset();
    }

    void init()
    {
        m_host.drop = false;
        CSubRemoteCfg::SetWaitMs(60000);
    }

    // The screens read the names from the device and write the operator's back.
    void channelNamesReadAndWritten()
    {
        CDeviceConfig page;
        page.resize(900, 600);
        page.show();
        QCOMPARE(page.tree()->topLevelItemCount(), 1);
        page.SetCurrentDevice(m_device);
        QCOMPARE(page.host()->deviceId(), m_device);
        QWidget *screen = Configure_Window();
        QVERIFY(screen);
        QVERIFY(screen->isVisible());
        auto *names = screen->findChild<QTableWidget *>(QStringLiteral("channelNames"));
        QCOMPARE(names->rowCount(), LoginFixture::Device(m_device).TotalChannel);
        QVERIFY(names->rowCount() >= 1);
        QCOMPARE(names->item(0, 1)->text(), QStringLiteral("CH01"));
        names->item(0, 1)->setText(QStringLiteral("Back door"));
        screen->findChild<QPushButton *>(QStringLiteral("saveNames"))->click();
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("status"))->text(), QStringLiteral("Saved."));
        QVERIFY2(Names().contains(QStringLiteral("0|Back door")), qPrintable(Names()));

        // Read back from the device.
        names->item(0, 1)->setText(QString());
        QCOMPARE(Configure_Refresh(), 0);
        QCOMPARE(names->item(0, 1)->text(), QStringLiteral("Back door"));

        // A group or nothing chosen disables the host and keeps its device.
        page.tree()->setCurrentItem(nullptr);
        QVERIFY(!page.host()->isEnabled());
        QCOMPARE(page.host()->deviceId(), m_device);
    }

    // A device the screens may not change leaves the host on the device it had.
    void refusedDevicesLeaveTheHostAsItWas_data()
    {
        QTest::addColumn<int>("connectType");
        QTest::addColumn<int>("loginFlag");
        QTest::addColumn<int>("statusCode");
        QTest::newRow("Vennel account") << 9 << 0 << 0;
        QTest::newRow("cloud without the flag") << 3 << 0 << 0;
        QTest::newRow("restricted") << 0 << 0 << 2;
    }

    void refusedDevicesLeaveTheHostAsItWas()
    {
        QFETCH(int, connectType);
        QFETCH(int, loginFlag);
        QFETCH(int, statusCode);
        const int other = m_fx->AddDevice(kFac, "127.0.0.1", 1, "admin", "x");
        DevicesFixture::EditDevice(other, [&](DEVICE_INFO &d) {
            d.bIp = connectType;
            d.LoginInfo32 = uint8_t(loginFlag);
            d.LoginInfo36 = statusCode;
            d.loginHandle = 99;
        });
        CDeviceConfig page;
        page.SetCurrentDevice(m_device);
        QCOMPARE(page.host()->deviceId(), m_device);
        page.slot_currentCHNNL(other, 0, 0);
        QCOMPARE(page.host()->deviceId(), m_device);
        QVERIFY(page.host()->isEnabled());
        CDataCenter::GetInstance()->DeleteDevice(other);
    }

    // The login block comes from the record; a device that has gone answers -1.
    void loginBlockFromTheRecord()
    {
        CDeviceConfig page;
        page.SetCurrentDevice(m_device);
        unsigned char block[48];
        std::memset(block, 0xAB, sizeof block);
        QCOMPARE(CSubRemoteCfg::OnGetConfig(0, 0, 0, block, page.host(), 0), 0);
        int32_t channels = 0;
        std::memcpy(&channels, block, 4);
        QCOMPARE(channels, LoginFixture::Device(m_device).TotalChannel);
        QCOMPARE(int(block[20]) + block[24] + block[33], 0);
        QCOMPARE(CSubRemoteCfg::OnGetConfig(0, 0, 0, block, nullptr, 0), 0);
    }

    // A wait inside another ends with its own reply; the outer one with its own.
    void nestedWaitsEachTakeTheirOwnReply()
    {
        CDeviceConfig page;
        m_host.drop = true;
        m_host.sent.clear();
        char buffer[16] = {};
        int inner = 99;
        QTimer::singleShot(0, this, [&] {
            QTimer::singleShot(0, this, [&] {
                CSubRemoteCfg::Instance()->OnGetConfigAck(m_host.sent.value(0), 0, 0, 5);
                CSubRemoteCfg::Instance()->OnGetConfigAck(m_host.sent.value(1), 0, 0, 7);
            });
            inner = CSubRemoteCfg::OnGetConfig(3, 0, 0, buffer, page.host(), 0);
        });
        const int outer = CSubRemoteCfg::OnGetConfig(3, 0, 0, buffer, page.host(), 0);
        QCOMPARE(m_host.sent.size(), 2);
        QCOMPARE(inner, 7);
        QCOMPARE(outer, 5);
    }

    // No reply: the wait ends with -1, and the late reply changes nothing after.
    void unansweredWaitTimesOut()
    {
        CDeviceConfig page;
        m_host.drop = true;
        m_host.sent.clear();
        CSubRemoteCfg::SetWaitMs(50);
        char buffer[16] = {};
        QCOMPARE(CSubRemoteCfg::OnSetConfig(3, 0, buffer, page.host(), 0), -1);
        CSubRemoteCfg::Instance()->OnSetConfigAck(m_host.sent.value(0), 0, 0, 0);
        m_host.drop = false;
        CSubRemoteCfg::SetWaitMs(60000);
        // A request the engine cannot serve (no buffer) is answered, with -1.
        QCOMPARE(CSubRemoteCfg::OnGetConfig(3, 0, 0, nullptr, page.host(), 0), -1);
    }
};

QTEST_MAIN(TestDeviceConfigPage)
#include "TestDeviceConfigPage.moc"
