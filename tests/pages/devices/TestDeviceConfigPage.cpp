// The Device CFG page with its configuration host and the configuration screens, on the device
// simulator through the router, the configuration module and the Pelmark adapter: channel names
// read and written; the preview playing a channel through the live module and the play library;
// the host's waits, each ended by its own reply or its time-out; and the page destroyed while its
// preview plays, after which nothing of the play road reaches the freed window.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "ConfigureScreenInput.h"
#include "DevicesFixture.h"
#include "app/CPlayWndInfo.h"
#include "decode/CDecodeChannel.h"
#include "decode/CDecodeChannelMgr.h"
#include "decode/NewPlayer.h"
#include "engine/LoginTestFixture.h"
#include "model/UserRights.h"
#include "msg/LiveMsgFields.h"
#include "pages/devices/CDeviceConfig.h"
#include "pages/devices/CSubRemoteCfg.h"
#include "platform/configure/CConfigureScreen.h"
#include "platform/configure/ConfigureApi.h"
#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/ddraw/FrameWindowTable.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "video/CConfigureHandle.h"
#include "video/CLiveViewHost.h"
#include "video/CRealPlayHandle.h"
#include "video/RecordingBus.h"
#include "widgets/LoginTreeItem.h"

namespace {
const int kFac = 9;
const int kWait = 60000;

// The main window's road for the configuration requests: numbered by the bus, to the router, and the
// replies handed to the page's host as the pump does.
class RouterHost : public CLiveViewHost, public KeptBusPosts
{
public:
    CLogicMdl *router = nullptr;
    bool drop = false;
    QList<int> sent;
    RouterHost()
    {
        m_logic.router.onPost = [this](const Inner_Msg_t &msg) {
            sent << msg.seq;
            posted << msg;
            if (!drop && router)
                router->PostGuiMessage(&msg);
        };
    }
    // The live module's open results, counted as they come (on the router's thread), so that a test
    // can wait for one without running the GUI thread's event loop.
    bool WaitForOpenResults(int count, int ms)
    {
        std::unique_lock<std::mutex> lock(m_openMutex);
        return m_opened.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_openResults >= count; });
    }
    int OpenResults()
    {
        std::lock_guard<std::mutex> lock(m_openMutex);
        return m_openResults;
    }

    static int Callback(const Inner_Msg_Envelope_t *envelope, void *user)
    {
        const Inner_Msg_t &msg = envelope->msg;
        if (msg.msgId == MSG_NTF_OPEN_RESULT) {
            auto *self = static_cast<RouterHost *>(user);
            std::lock_guard<std::mutex> lock(self->m_openMutex);
            ++self->m_openResults;
            self->m_opened.notify_all();
        }
        if (msg.kind == MSG_KIND_REPLY && (msg.msgId == MSG_CFG_GET || msg.msgId == MSG_CFG_SET))
            if (CSubRemoteCfg *host = CSubRemoteCfg::Instance()) {
                if (msg.msgId == MSG_CFG_GET)
                    host->OnGetConfigAck(msg.seq, 0, 0, msg.result);
                else
                    host->OnSetConfigAck(msg.seq, 0, 0, msg.result);
            }
        return 0;
    }

private:
    std::mutex m_openMutex;
    std::condition_variable m_opened;
    int m_openResults = 0;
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

    int Streams()
    {
        std::vector<devsim::DevsimStreamStats> all;
        return devsim::DevsimClient::streamStatsOnce(std::string(), &all, m_sim.servicePort) == 0 ? int(all.size())
                                                                                                  : -1;
    }

    static quint64 Frames(const FrameWindow *window)
    {
        const std::shared_ptr<FrameTarget> target = FrameWindowTable::Find(window->Handle());
        return target ? target->FrameCount() : 0;
    }

    // A decode channel draws into the window; only the address is compared, the window may be gone.
    static bool Shown(const QObject *window)
    {
        CDecodeChannelMgr *channels = CDecodeChannelMgr::GetInstance();
        for (int i = 0; i < CDecodeChannelMgr::MaxChannels; ++i)
            if (CDecodeChannel *channel = channels->GetChannel(i))
                if (channel->HasWindow(const_cast<QObject *>(window)))
                    return true;
        return false;
    }

    // The page shown at `size` with the device chosen: its configuration screen, or null.
    CConfigureScreen *ScreenOf(CDeviceConfig &page, QSize size)
    {
        page.resize(size);
        page.show();
        if (!QTest::qWaitForWindowExposed(&page))
            return nullptr;
        page.SetCurrentDevice(m_device);
        return qobject_cast<CConfigureScreen *>(Configure_Window());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(DevicesFixture::SetupProcess());
        QVERIFY(m_sim.start({"name=\"cfg\" family=\"Pelmark\" user=\"admin\" password=\"secret\" channels=\"2\""}));
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
        QVERIFY(QDir(m_programDir.path()).mkpath("SDK"));
        QVERIFY(QFile::link(QStringLiteral(KORVEL_TREE "/bin/SDK/Pelmark"), m_programDir.path() + "/SDK/Pelmark"));
        QVERIFY(QFile::link(QStringLiteral(KORVEL_TREE "/bin/SDK/PlaySDK"), m_programDir.path() + "/SDK/PlaySDK"));
        // The preview's stream is decoded by the play library, as the program does it.
        QVERIFY(LoadAdapterOnce(
            m_programDir.path(),
            "<?xml version=\"1.0\"?>\n<NetSDK><Total Number=\"1\">"
            "<NetSDKName path=\"Pelmark/Pelmark.dll\" fac=\"9\" Dirpath=\"Pelmark\" Info=\"Pelmark\" decode=\"0\"/>"
            "</Total></NetSDK>\n<PlaySDK><Total Number=\"1\">"
            "<PlaySDKName path=\"PlaySDK/PlaySDK.dll\" fac=\"0\" Dirpath=\"PlaySDK\"/></Total></PlaySDK>\n",
            QString(), "Pelmark/Pelmark.dll"));
        CDecodeChannelMgr::GetInstance()->CreateChannels(CDecodeChannelMgr::MaxChannels);
        NewPlayer::GetInstance();
        m_fx = std::make_unique<LoginFixture>();
        m_device = m_fx->AddDevice(kFac, "127.0.0.1", m_sim.ports.at(0), "admin", "secret");
        m_fx->StartRouter();
        QCOMPARE(m_fx->RequestLogin(m_device), 0);
        m_fx->Router()->SetGuiCallback(&RouterHost::Callback, &m_host);
        m_host.router = m_fx->Router();
        CConfigureHandle::GetInstance()->SetHost(&m_host);
        CConfigureHandle::GetInstance()->SetBus(m_host.Bus());
        CRealPlayHandle::GetInstance()->SetHost(&m_host);
        CRealPlayHandle::GetInstance()->SetBus(m_host.Bus());
        CDevicesPageHost::Set(&m_window);
    }

    void cleanupTestCase()
    {
        CRealPlayHandle::GetInstance()->SetHost(nullptr);
        CRealPlayHandle::GetInstance()->SetBus(nullptr);
        CConfigureHandle::GetInstance()->SetHost(nullptr);
        CConfigureHandle::GetInstance()->SetBus(nullptr);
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
        QVERIFY(LoginTreeItem(page.tree(), CLoginDeviceTree::KIND_DEVICE, m_device, 0));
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
        page.tree()->Tree()->setCurrentItem(nullptr);
        QVERIFY(!page.host()->isEnabled());
        QCOMPARE(page.host()->deviceId(), m_device);
    }

    // A group chosen in the tree: the screens take no input (a channel name no typed keys, "Save names"
    // no click, nothing is sent) until the operator chooses the device again.
    void screensTakeNoInputWhileAGroupIsChosen()
    {
        using namespace ConfigureScreenInput;
        CDeviceConfig page;
        auto *screen = ScreenOf(page, QSize(900, 600));
        QVERIFY(screen);
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QTreeWidgetItem *device = LoginTreeItem(page.tree(), CLoginDeviceTree::KIND_DEVICE, m_device, 0);
        QVERIFY(device && device->parent());
        const QString name = screen->names()->item(0, 1)->text();
        QVERIFY(!name.isEmpty());

        ClickItem(page.tree()->Tree(), device->parent());
        QCOMPARE(page.tree()->Tree()->currentItem(), device->parent());
        const QString status = screen->status()->text();
        const int sent = m_host.sent.size();
        QVERIFY(!TypeChannelName(screen, 0, QStringLiteral("Side gate")));
        QCOMPARE(screen->names()->item(0, 1)->text(), name);
        QCOMPARE(ClickSaveNames(screen), status);
        QCOMPARE(m_host.sent.size(), sent);

        ClickItem(page.tree()->Tree(), device);
        QVERIFY(TypeChannelName(screen, 0, QStringLiteral("Side gate")));
        QCOMPARE(ClickSaveNames(screen), QStringLiteral("Saved."));
        QVERIFY2(Names().contains(QStringLiteral("0|Side gate")), qPrintable(Names()));
        QVERIFY(TypeChannelName(screen, 0, name));
        QCOMPARE(ClickSaveNames(screen), QStringLiteral("Saved."));
    }

    // The screens' preview button plays the channel's live stream in their preview area; closing it
    // frees the record and ends the stream, and the record serves the next open.
    void previewPlaysTheChannel()
    {
        CPlayWndInfo *record = CAppContext::GetInstance()->GetConfigWnd();
        CDeviceConfig page;
        auto *screen = ScreenOf(page, QSize(900, 600));
        QVERIFY(screen);
        auto *button = screen->findChild<QPushButton *>(QStringLiteral("previewButton"));
        for (int round = 0; round < 2; ++round) {
            button->click();
            QCOMPARE(record->m_nPlayState, 1);
            QCOMPARE(record->m_nWndKind, int(CRealPlayHandle::KIND_PREVIEW));
            QCOMPARE(record->m_nDeviceId, m_device);
            QCOMPARE(record->m_pWnd, static_cast<QWidget *>(screen->preview()));
            QCOMPARE(record->m_hWnd, screen->preview()->Handle());
            // Playing: picture after picture, not a single one.
            const quint64 before = Frames(screen->preview());
            QTRY_VERIFY_WITH_TIMEOUT(Frames(screen->preview()) >= before + 3, kWait);
            QVERIFY(!screen->preview()->CurrentFrame().isNull());
            QCOMPARE(Streams(), 1);
            button->click();
            QCOMPARE(record->m_nPlayState, 0);
            QTRY_COMPARE_WITH_TIMEOUT(Streams(), 0, kWait);
        }
    }

    // A user who may not view the device's channels: the preview button opens no stream, and the
    // preview says why until it is closed; with the right back, the same button plays.
    void previewOfAChannelWithoutTheRightSaysWhy()
    {
        CAppContext *context = CAppContext::GetInstance();
        const QMap<QString, QString> saved = context->m_mapChannelRights;
        context->m_mapChannelRights = {{UserRights::ChannelKey(m_device + 1, 0), QStringLiteral("3")}};
        CPlayWndInfo *record = context->GetConfigWnd();
        CDeviceConfig page;
        auto *screen = ScreenOf(page, QSize(900, 600));
        QVERIFY(screen);
        auto *button = screen->findChild<QPushButton *>(QStringLiteral("previewButton"));
        const auto said = [screen] {
            auto *line = screen->preview()->findChild<QLabel *>(QStringLiteral("labNoRight"));
            return line && line->isVisible() ? line->text() : QString();
        };
        button->click();
        QCOMPARE(record->m_nPlayState, 0);
        QCOMPARE(said(), QStringLiteral("No right to view this channel: ask an administrator for it."));
        QCOMPARE(Streams(), 0);
        button->click();
        QCOMPARE(said(), QString());

        context->m_mapChannelRights = saved;
        button->click();
        QCOMPARE(record->m_nPlayState, 1);
        QCOMPARE(said(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(Streams(), 1, kWait);
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(Streams(), 0, kWait);
    }

    // The renderer fills the preview: the preview keeps the streams' shape on a page of any size.
    void previewKeepsThePictureShape_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::newRow("the smallest window") << QSize(790, 600);
        QTest::newRow("a tall page") << QSize(900, 1000);
        QTest::newRow("a wide page") << QSize(1600, 700);
    }
    void previewKeepsThePictureShape()
    {
        QFETCH(QSize, page);
        CDeviceConfig config;
        auto *screen = ScreenOf(config, page);
        QVERIFY(screen);
        const QSize preview = screen->preview()->size();
        QVERIFY2(qAbs(preview.width() * 288 - preview.height() * 352) <= 352,
                 qPrintable(QStringLiteral("%1x%2").arg(preview.width()).arg(preview.height())));
    }

    // The screens show another device (or read theirs again): the preview closes and the last picture
    // goes with it.
    void previewPictureGoesWithTheDevice()
    {
        CDeviceConfig page;
        auto *screen = ScreenOf(page, QSize(900, 600));
        QVERIFY(screen);
        auto *button = screen->findChild<QPushButton *>(QStringLiteral("previewButton"));
        button->click();
        const quint64 before = Frames(screen->preview());
        QTRY_VERIFY_WITH_TIMEOUT(Frames(screen->preview()) >= before + 3, kWait);
        page.host()->SetDevice(m_device);
        QVERIFY(!button->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(Streams(), 0, kWait);
        QVERIFY(screen->preview()->CurrentFrame().isNull());
        const QImage shown = screen->preview()->grab().toImage();
        QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::black));
    }

    // The firmware line's placeholder is its only label: it is shown whole on a page of the program's
    // smallest window.
    void firmwarePlaceholderShownWhole()
    {
        CDeviceConfig page;
        auto *screen = ScreenOf(page, QSize(1024, 700));
        QVERIFY(screen);
        auto *line = screen->findChild<QLineEdit *>(QStringLiteral("firmwareFile"));
        QVERIFY(line && line->isVisible());
        QCOMPARE(line->placeholderText(), QStringLiteral("Firmware file (empty: from the server)"));
        // The text area as the line edit paints it: inside its frame, text margins and 2-pixel margins.
        QStyleOptionFrame panel;
        panel.initFrom(line);
        panel.lineWidth = line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, line);
        const QRect contents = line->style()->subElementRect(QStyle::SE_LineEditContents, &panel, line);
        const QMargins margins = line->textMargins();
        const int room = contents.width() - margins.left() - margins.right() - 2 * 2;
        const int needed = line->fontMetrics().horizontalAdvance(line->placeholderText());
        QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(room)));
    }

    // The page goes while its preview plays, or before the GUI thread has taken on the window that the
    // engine already draws into: the stream ends, the record forgets the window, and what the engine
    // queued for the freed window is delivered without touching it (the address sanitizer watches).
    void pageDestroyedWhilePreviewPlays_data()
    {
        QTest::addColumn<bool>("pictures");
        QTest::newRow("pictures arriving") << true;
        QTest::newRow("open still queued") << false;
    }

    void pageDestroyedWhilePreviewPlays()
    {
        QFETCH(bool, pictures);
        CPlayWndInfo *record = CAppContext::GetInstance()->GetConfigWnd();
        auto page = std::make_unique<CDeviceConfig>();
        page->resize(900, 600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        page->SetCurrentDevice(m_device);
        auto *screen = qobject_cast<CConfigureScreen *>(Configure_Window());
        QVERIFY(screen);
        const QObject *preview = screen->preview();
        const int opened = m_host.OpenResults();
        screen->findChild<QPushButton *>(QStringLiteral("previewButton"))->click();
        if (pictures) {
            const quint64 before = Frames(screen->preview());
            QTRY_VERIFY_WITH_TIMEOUT(Frames(screen->preview()) >= before + 3, kWait);
        } else {
            // Outside the event loop, so that the engine's deliveries to the GUI thread stay queued: the
            // live module reports the open once its decode channel holds the window.
            QVERIFY(m_host.WaitForOpenResults(opened + 1, kWait));
            QVERIFY(Shown(preview));
        }
        page.reset();
        QVERIFY(!Configure_Window());
        QCOMPARE(record->m_nPlayState, 0);
        QCOMPARE(record->m_pWnd, static_cast<QWidget *>(nullptr));
        QCOMPARE(record->m_hWnd, intptr_t(0));
        QTRY_VERIFY_WITH_TIMEOUT(!Shown(preview), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(Streams(), 0, kWait);
        // What the engine queued before it let the window go.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // The open goes out as the live module takes it: the screens' widget and its handle, the sub
    // stream, kind 4, window id 0; a fifth argument of 1 means no draw-back, any other is one.
    void previewOpenMessage_data()
    {
        QTest::addColumn<qlonglong>("fifth");
        QTest::addColumn<qlonglong>("drawBack");
        QTest::newRow("plain") << 1LL << 0LL;
        QTest::newRow("draw-back pair") << 0x5a5a0LL << 0x5a5a0LL;
    }

    void previewOpenMessage()
    {
        QFETCH(qlonglong, fifth);
        QFETCH(qlonglong, drawBack);
        CDeviceConfig page;
        page.SetCurrentDevice(m_device);
        FrameWindow surface;
        m_host.drop = true; // nothing reaches the engine, which would take the pair over
        m_host.posted.clear();
        QCOMPARE(CSubRemoteCfg::OnSetConfig(150, 1, &surface, page.host(), intptr_t(fifth)), 0);
        CPlayWndInfo *record = CAppContext::GetInstance()->GetConfigWnd();
        QCOMPARE(m_host.posted.size(), 1);
        const Inner_Msg_t open = m_host.posted.at(0);
        QCOMPARE(open.msgId, int(MSG_REALPLAY_OPEN));
        QCOMPARE(open.kind, int(MSG_KIND_NOTIFY));
        QCOMPARE(LiveOpen::channel(open), intptr_t(1));
        QCOMPARE(LiveOpen::streamType(open), intptr_t(2));
        QCOMPARE(LiveOpen::windowKind(open), intptr_t(CRealPlayHandle::KIND_PREVIEW));
        QCOMPARE(LiveOpen::window(open), reinterpret_cast<intptr_t>(&surface));
        QCOMPARE(LiveOpen::windowHandle(open), surface.Handle());
        QCOMPARE(LiveOpen::device(open), intptr_t(m_device));
        QCOMPARE(LiveOpen::windowId(open), intptr_t(0));
        QCOMPARE(LiveOpen::drawBack(open), intptr_t(drawBack));
        QCOMPARE(record->m_nChannel, 1);

        // A second open while one plays sends nothing; the close sends the close of window 0.
        QCOMPARE(CSubRemoteCfg::OnSetConfig(150, 0, &surface, page.host(), 1), 0);
        QCOMPARE(m_host.posted.size(), 1);
        QCOMPARE(CSubRemoteCfg::OnSetConfig(150, 0, nullptr, page.host(), 0), 0);
        QCOMPARE(m_host.posted.size(), 2);
        const Inner_Msg_t close = m_host.posted.at(1);
        QCOMPARE(close.msgId, int(MSG_REALPLAY_CLOSE));
        QCOMPARE(LiveClose::windowKind(close), intptr_t(CRealPlayHandle::KIND_PREVIEW));
        QCOMPARE(LiveClose::window(close), reinterpret_cast<intptr_t>(&surface));
        QCOMPARE(LiveClose::device(close), intptr_t(m_device));
        QCOMPARE(LiveClose::channel(close), intptr_t(1));
        QCOMPARE(record->m_nPlayState, 0);
        // Nothing open: the close sends nothing.
        QCOMPARE(CSubRemoteCfg::OnSetConfig(150, 0, nullptr, page.host(), 0), 0);
        QCOMPARE(m_host.posted.size(), 2);
    }

    // A device that is not logged in: the record takes the window, nothing is sent.
    void previewOfADeviceNotLoggedIn()
    {
        const int other = m_fx->AddDevice(kFac, "127.0.0.1", 1, "admin", "x");
        CDeviceConfig page;
        page.host()->SetDevice(other);
        FrameWindow surface;
        m_host.posted.clear();
        QCOMPARE(CSubRemoteCfg::OnSetConfig(150, 0, &surface, page.host(), 1), 0);
        QVERIFY(m_host.posted.isEmpty());
        CPlayWndInfo *record = CAppContext::GetInstance()->GetConfigWnd();
        QCOMPARE(record->m_pWnd, static_cast<QWidget *>(&surface));
        QCOMPARE(record->m_hWnd, surface.Handle());
        QCOMPARE(record->m_nPlayState, 0);
        record->SetWindow(nullptr, 0);
        CDataCenter::GetInstance()->DeleteDevice(other);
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
