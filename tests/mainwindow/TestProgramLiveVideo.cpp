// The program on the device simulator from end to end, as a newcomer meets it: the demo's
// data-folder maker does the set-up and lists the simulator's devices in "data.xml", the operator
// logs in, the main window opens as the program opens it, Live View opens from the start page, a
// logged-out camera is double-clicked, a recorder is logged in from the tree, one of its channels
// is double-clicked into the active window and the other dropped on window 3; a Dorvane, a Tamsel,
// a Calvest and a Brisolt camera come up beside them; the Playback page then plays the camera's
// recordings; each family's camera then drops out at the simulator and comes back. With KORVEL_SHOTS
// naming a folder (run under a display; KORVEL_SKIN 1 or 2), the window is saved there as each camera
// reconnects ("program_dropout_<device>_skin<N>.png") and at the end ("program_live_skin<N>.png").
#include <QtTest>

#include "app/OperationErrorTexts.h"
#include "app/Tr.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CNewtab.h"
#include "mainwindow/CTabPages.h"
#include "mainwindow/ProgramFixture.h"
#include "model/UserRights.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/LiveViewPageFactory.h"
#include "pages/playback/CPlayBackWidget.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "pages/playback/CSeachResultsDialog.h"
#include "pages/users/FirstRunSetup.h"
#include "pages/users/StartupLogin.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CRealPlayHandle.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CDialogSeam.h"
#include "widgets/DefDateTimeEdit.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <memory>

namespace {
const int kWait = ProgramFixture::kWait;
} // namespace

class TestProgramLiveVideo : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;
    CLiveViewWidget *m_page = nullptr;
    COrganizationswnd *m_tree = nullptr;

    QTreeWidgetItem *deviceItem(const QString &name = QStringLiteral("yard")) const
    {
        for (QTreeWidgetItemIterator it(m_tree->Devicetree()); *it; ++it) {
            const OrgTreeNode *node = COrgTreeItem::NodeOf(*it);
            if (node && node->nodeType == OrgTreeNode::Device && (*it)->text(0) == name)
                return *it;
        }
        return nullptr;
    }
    int recorderId() const { return COrgTreeItem::NodeOf(deviceItem())->id; }
    QTreeWidgetItem *channelItem(int channel) const
    {
        QTreeWidgetItem *device = deviceItem();
        return device && channel < device->childCount() ? device->child(channel) : nullptr;
    }
    bool showsVideo(int window) const { return !m_page->Grid()->GetHWND(window)->CurrentFrame().isNull(); }
    static CPlayWndInfo *record(int window) { return CAppContext::GetInstance()->GetPreviewWnd(0, window); }
    // Channel 1 of a device in a playback panel's tree.
    static QTreeWidgetItem *playbackChannel(CPlaybackMenuwnd *panel, const QString &device)
    {
        for (QTreeWidgetItemIterator it(panel->treeWidget()); *it; ++it)
            if ((*it)->text(0) == device && (*it)->childCount() > 0)
                return (*it)->child(0);
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // A fresh installation that the demo's data-folder maker readies, as scripts/demo.sh does;
        // the operator logs in and the main window opens as the program opens it.
        m_window = ProgramFixture::Start(
            m_sim,
            {ProgramFixture::Device(QStringLiteral("yard"), QStringLiteral("Ferrund"), QStringLiteral("NVR"), 2),
             ProgramFixture::Device(QStringLiteral("gate"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1),
             ProgramFixture::Device(QStringLiteral("door"), QStringLiteral("Dorvane"), QStringLiteral("IPC"), 1),
             ProgramFixture::Device(QStringLiteral("street"), QStringLiteral("Tamsel"), QStringLiteral("IPC"), 1),
             ProgramFixture::Device(QStringLiteral("lane"), QStringLiteral("Calvest"), QStringLiteral("IPC"), 1),
             ProgramFixture::Device(QStringLiteral("dock"), QStringLiteral("Brisolt"), QStringLiteral("IPC"), 1)},
            qEnvironmentVariableIntValue("KORVEL_SKIN") == 2 ? 2 : 1);
        QVERIFY(m_window);
    }

    void cleanupTestCase()
    {
        if (!m_window)
            return;
        const QString shots = qEnvironmentVariable("KORVEL_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            const QString path =
                QStringLiteral("%1/program_live_skin%2.png").arg(shots).arg(CAppContext::GetInstance()->m_nStyle);
            qInfo("%s %s", m_window->grab().save(path, "PNG") ? "wrote" : "FAILED", qPrintable(path));
        }
        ProgramFixture::Finish(m_window);
    }

    void opensOnTheStartPage()
    {
        QCOMPARE(m_window->count(), 1);
        QVERIFY(qobject_cast<CNewtab *>(m_window->widget(0)));
        QCOMPARE(m_window->tabText(0), CTabPages::StartTitle());
    }

    void liveViewOpensFromTheStartPageWithItsDeviceTree()
    {
        auto *tile = m_window->widget(0)->findChild<QAbstractButton *>(QStringLiteral("LiveView"));
        QVERIFY(tile && tile->isVisibleTo(m_window->widget(0)));
        tile->click();
        // The live page took the start page's place.
        QCOMPARE(m_window->count(), 1);
        m_page = qobject_cast<CLiveViewWidget *>(m_window->currentWidget());
        QVERIFY(m_page);
        QCOMPARE(m_page->PageIndex(), 0);
        QCOMPARE(m_page, CGuiCenter::GetInstance()->PeekPage(TAB_LIVEVIEW, 0));
        QCOMPARE(m_window->tabText(0), CTabPages::Title(TAB_LIVEVIEW, 1));
        m_tree = LiveViewPageTree(m_page);
        QVERIFY(m_tree);
        QCOMPARE(m_tree->page(), 0);
        QVERIFY(m_tree->isVisible());
        QVERIFY(deviceItem());
    }

    void loggedOutCameraShowsLiveVideoAfterOneDoubleClick()
    {
        QVERIFY(m_tree);
        QTreeWidgetItem *camera = deviceItem(QStringLiteral("gate"));
        QVERIFY(camera);
        QCOMPARE(CAppContext::GetInstance()->m_nActiveWnd[0], 0);
        DoubleClickItem(m_tree->Devicetree(), camera);
        QTRY_VERIFY_WITH_TIMEOUT(showsVideo(0), kWait);
        QCOMPARE(record(0)->m_nDeviceId, COrgTreeItem::NodeOf(camera)->id);
        // The next window becomes the active one, through the main window's broadcast.
        QTRY_COMPARE(CAppContext::GetInstance()->m_nActiveWnd[0], 1);
        QTRY_VERIFY(!m_page->Grid()->Title(0).isEmpty());
    }

    void recorderLogsInFromItsTree()
    {
        QVERIFY(deviceItem());
        QCOMPARE(deviceItem()->childCount(), 0); // logged out: no channels yet
        DoubleClickItem(m_tree->Devicetree(), deviceItem());
        // The login result reaches the tree through the main window: the channels are built once.
        QTRY_COMPARE_WITH_TIMEOUT(deviceItem()->childCount(), 2, kWait);
        QCOMPARE(COrgTreeItem::NodeOf(channelItem(1))->channel, 1);
        QVERIFY(!showsVideo(1));
    }

    void doubleClickedChannelShowsInTheActiveWindow()
    {
        QVERIFY(channelItem(0));
        QCOMPARE(CAppContext::GetInstance()->m_nActiveWnd[0], 1);
        DoubleClickItem(m_tree->Devicetree(), channelItem(0));
        QTRY_VERIFY_WITH_TIMEOUT(showsVideo(1), kWait);
        QCOMPARE(record(1)->m_nDeviceId, recorderId());
        QCOMPARE(record(1)->m_nChannel, 0);
        QTRY_COMPARE(CAppContext::GetInstance()->m_nActiveWnd[0], 2);
    }

    void channelDroppedOnAnotherWindowOpensThere()
    {
        QVERIFY(channelItem(1));
        // What the grid reports when the operator drops the tree's item on window 3.
        m_tree->Devicetree()->setCurrentItem(channelItem(1));
        emit m_page->Grid()->sig_DragEvent(channelItem(1), 3);
        QTRY_VERIFY_WITH_TIMEOUT(showsVideo(3), kWait);
        QCOMPARE(record(3)->m_nDeviceId, recorderId());
        QCOMPARE(record(3)->m_nChannel, 1);
        QVERIFY(!showsVideo(2));
        QVERIFY(showsVideo(0) && showsVideo(1));
    }

    // The other families' cameras come up the same way, beside the Pelmark and Ferrund windows.
    void everyFamilysCameraShowsLiveVideo()
    {
        m_page->setPageNum(9);
        int window = 4;
        for (const QString &name :
             {QStringLiteral("door"), QStringLiteral("street"), QStringLiteral("lane"), QStringLiteral("dock")}) {
            QTreeWidgetItem *camera = deviceItem(name);
            QVERIFY2(camera, qPrintable(name));
            m_window->setActiceWnd(window);
            QTRY_COMPARE(CAppContext::GetInstance()->m_nActiveWnd[0], window);
            DoubleClickItem(m_tree->Devicetree(), camera);
            QTRY_VERIFY2_WITH_TIMEOUT(showsVideo(window), qPrintable(name), kWait);
            QCOMPARE(record(window)->m_nDeviceId, COrgTreeItem::NodeOf(camera)->id);
            ++window;
        }
        QVERIFY(showsVideo(0) && showsVideo(1) && showsVideo(3));
    }

    // Playback opens from a new start page; the camera's recordings found by its Device panel play
    // by time from the day bar, the answers coming through the main window's pump.
    void playbackPagePlaysTheCamerasRecordings()
    {
        m_window->AddNewTab();
        auto *tile = m_window->currentWidget()->findChild<QAbstractButton *>(QStringLiteral("Playback"));
        QVERIFY(tile);
        tile->click();
        auto *page = qobject_cast<CPlayBackWidget *>(m_window->currentWidget());
        QVERIFY(page);
        QCOMPARE(page, CGuiCenter::GetInstance()->PeekPage(TAB_PLAYBACK));
        CPlaybackMenuwnd *panel = page->DevicePanel();
        QTreeWidgetItem *channel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((channel = playbackChannel(panel, QStringLiteral("gate"))) != nullptr, kWait);
        channel->setCheckState(0, Qt::Checked);
        const QDateTime now = QDateTime::currentDateTime();
        panel->findChild<DefDateTimeEdit *>(QStringLiteral("dateTimeEditStart"))
            ->setDateTime(QDateTime(now.date(), QTime(0, 0)));
        panel->findChild<DefDateTimeEdit *>(QStringLiteral("dateTimeEditFinish"))
            ->setDateTime(QDateTime(now.date(), QTime(23, 59, 59)));
        QTest::mouseClick(panel->searchButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(panel->searchButton()->isEnabled(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(page->ResultsDialog()->table()->rowCount() > 0, kWait);
        const VG_Record_File_Info *first = page->ResultsDialog()->RowEntry(0);
        const QTime at = QDateTime::fromSecsSinceEpoch(first->tStart + 1).time();
        short h = short(at.hour()), m = short(at.minute()), s = short(at.second());
        page->Grid()->SetTimerSliderPose(h, m, s);
        const int wnd = page->Grid()->activeWndNo();
        emit page->Grid()->sig_TimerSliderdbClicked(wnd);
        CPlayWndInfo *played = CAppContext::GetInstance()->GetPlaybackWnd(wnd);
        QVERIFY(played->m_bTimePlayback);
        QTRY_VERIFY_WITH_TIMEOUT(!page->Grid()->GetHWND(wnd)->CurrentFrame().isNull(), kWait);
        emit page->Grid()->sig_OnWndBtnClick(wnd, Btn_Pause);
        QCOMPARE(played->m_nPlayState, 2);
        emit page->Grid()->sig_OnWndBtnClick(wnd, Btn_Close);
        QCOMPARE(played->m_nMode, 0);
        // Back to the live page for the screenshot.
        m_window->setCurrentWidget(m_page);
    }

    // A playing camera of each family drops out at the simulator (its port closed, its sessions
    // dropped): its window says at once that the device is not online, then that it reconnects,
    // never "Unknown error!"; back online the picture returns and the window's text goes.
    void everyFamilysDropOutIsToldUntilThePictureReturns_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("window");
        QTest::newRow("Pelmark") << QStringLiteral("gate") << 0;
        QTest::newRow("Ferrund") << QStringLiteral("yard") << 1;
        QTest::newRow("Dorvane") << QStringLiteral("door") << 4;
        QTest::newRow("Tamsel") << QStringLiteral("street") << 5;
        QTest::newRow("Calvest") << QStringLiteral("lane") << 6;
        QTest::newRow("Brisolt") << QStringLiteral("dock") << 7;
    }
    void everyFamilysDropOutIsToldUntilThePictureReturns()
    {
        QFETCH(QString, device);
        QFETCH(int, window);
        using ProgramFixture::Peek;
        m_window->setCurrentWidget(m_page);
        QTRY_VERIFY_WITH_TIMEOUT(showsVideo(window), kWait);
        QVERIFY(Peek([&] { return record(window)->m_nDeviceId; }) == COrgTreeItem::NodeOf(deviceItem(device))->id);
        // The texts the window shows, in order: each is on show a second or more.
        QStringList shown;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            const QString text = m_page->Grid()->Message(window);
            if (!text.isEmpty() && (shown.isEmpty() || shown.last() != text))
                shown << text;
        });
        watch.start(10);
        const auto texts = [&] { return shown; };
        const auto simulator = [&](const char *command) {
            const QByteArray line = QByteArray(command) + " device=" + device.toUtf8();
            return devsim::DevsimClient::controlOnce(line.constData(), nullptr, m_sim.servicePort) == 0;
        };
        QVERIFY(simulator("offline") && simulator("disconnect"));
        QTRY_VERIFY_WITH_TIMEOUT(texts().contains(ReconnectingText()), kWait);
        const QString shots = qEnvironmentVariable("KORVEL_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            const QString path = QStringLiteral("%1/program_dropout_%2_skin%3.png")
                                     .arg(shots, device)
                                     .arg(CAppContext::GetInstance()->m_nStyle);
            qInfo("%s %s", m_window->grab().save(path, "PNG") ? "wrote" : "FAILED", qPrintable(path));
        }
        QVERIFY(Peek([&] { return record(window)->m_bReopen; }));
        QCOMPARE(texts().first(), DeviceOfflineText());
        // The last picture stays on show while the window waits: wipe it to see a new one come.
        m_page->Grid()->GetHWND(window)->ClearFrame();
        QVERIFY(simulator("online"));
        QTRY_VERIFY_WITH_TIMEOUT(showsVideo(window), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(m_page->Grid()->Message(window).isEmpty(), kWait);
        QVERIFY(!Peek([&] { return record(window)->m_bReopen; }));
        QVERIFY2(!texts().contains(Tr("toolFuction.Unknown error!")), qPrintable(texts().join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(TestProgramLiveVideo)
#include "TestProgramLiveVideo.moc"
