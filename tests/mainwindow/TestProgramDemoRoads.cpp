// What a new user tried with the demo, in the program as its start builds it, on the device
// simulator: devices lost and back, a channel dropped on another window, the Live View tab closed,
// playback by time from the day bar, and the device modify dialog. With KORVEL_SHOTS naming a folder
// (run under a display), the live window waiting for its device and playing again is saved there;
// KORVEL_SKIN picks the skin.
#include <QtTest>

#include "engine/CDeviceRef.h"
#include "engine/PictureTime.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CNewtab.h"
#include "mainwindow/PlaybackDaySearch.h"
#include "mainwindow/ProgramFixture.h"
#include "pages/PageRigTools.h" // after the frame target it counts
#include "pages/devices/CDeviceAddDialog.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/LiveViewPageFactory.h"
#include "pages/playback/CPlayBackWidget.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "pages/playback/CSeachResultsDialog.h"
#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/videownd/CDayTimeBar.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CPlaybackHandle.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CPortTable.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

using namespace ProgramFixture;

namespace {
enum { IconDvr = 1, IconIpc = 3, StateOffline = 1 };
}

class TestProgramDemoRoads : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;
    CLiveViewWidget *m_page = nullptr;
    COrganizationswnd *m_tree = nullptr;
    int m_skin = 1;

    QTreeWidgetItem *deviceItem(const QString &name) const
    {
        for (QTreeWidgetItemIterator it(m_tree->Devicetree()); *it; ++it) {
            const OrgTreeNode *node = COrgTreeItem::NodeOf(*it);
            if (node && node->nodeType == OrgTreeNode::Device && (*it)->text(0) == name)
                return *it;
        }
        return nullptr;
    }
    int deviceId(const QString &name) const { return COrgTreeItem::NodeOf(deviceItem(name))->id; }
    QTreeWidgetItem *channelItem(const QString &name, int channel) const
    {
        QTreeWidgetItem *device = deviceItem(name);
        return device && channel < device->childCount() ? device->child(channel) : nullptr;
    }
    // The device's icon in the tree is its offline one.
    bool treeShowsOffline(const QString &name, int kind) const
    {
        QTreeWidgetItem *item = deviceItem(name);
        return item
            && item->icon(0).cacheKey() == CAppContext::GetInstance()->GetTreeIcon(kind, StateOffline)->cacheKey();
    }
    bool loggedIn(const QString &name) const
    {
        const int id = deviceId(name);
        CDeviceRef device(id);
        if (!device)
            return false;
        int handle = 0;
        {
            DEVICE_INFO::FieldLock fields(*device.get());
            handle = device->loginHandle;
        }
        return handle != 0 && CDataCenter::GetInstance()->GetDeviceLoginState(id) == 2;
    }
    // No window shows the channel, its stream is closed and no open of it is under way: a double
    // click on it opens it (one open of a channel at a time; a second one meanwhile is not taken).
    bool channelClosed(int devId, int channel) const
    {
        ChannelStreamState state;
        CDataCenter::GetInstance()->GetChannelStreamState(CDataCenter::ChannelKey(devId, channel), &state);
        return state.isOpen == 0 && state.openIdle == 1
            && ProgramFixture::Peek([&] { return !CAppContext::GetInstance()->FindOpenPreviewWnd(devId, channel); });
    }
    // Live streams the simulator sends, all devices together; -1 when it cannot say.
    int simulatorStreams() const
    {
        std::vector<devsim::DevsimStreamStats> all;
        if (devsim::DevsimClient::streamStatsOnce(std::string(), &all, m_sim.servicePort) != 0)
            return -1;
        return int(all.size());
    }
    // With KORVEL_SHOTS naming a folder (run under a display), the window as it looks now.
    void shot(const QString &name) const
    {
        const QString shots = qEnvironmentVariable("KORVEL_SHOTS");
        if (shots.isEmpty())
            return;
        QTest::qWait(500);
        QDir().mkpath(shots);
        const QString path = shots + QStringLiteral("/%1_%2.png").arg(name).arg(m_skin);
        qInfo("%s %s", m_window->grab().save(path, "PNG") ? "wrote" : "FAILED", qPrintable(path));
    }
    bool control(const QString &command) const
    {
        return devsim::DevsimClient::controlOnce(command.toStdString(), nullptr, m_sim.servicePort) == 0;
    }
    // Channel 1 of a device in a playback panel's tree.
    static QTreeWidgetItem *playbackChannel(CPlaybackMenuwnd *panel, const QString &device)
    {
        for (QTreeWidgetItemIterator it(panel->treeWidget()); *it; ++it)
            if ((*it)->text(0) == device && (*it)->childCount() > 0)
                return (*it)->child(0);
        return nullptr;
    }
    // The page of that kind; opened from a new start page's tile the first time.
    void openLivePage()
    {
        auto *tile = m_window->currentWidget()->findChild<QAbstractButton *>(QStringLiteral("LiveView"));
        QVERIFY(tile);
        tile->click();
        m_page = qobject_cast<CLiveViewWidget *>(m_window->currentWidget());
        QVERIFY(m_page);
        m_tree = LiveViewPageTree(m_page);
        QVERIFY(m_tree);
    }
    // New pictures of the device's channel are drawn into the window.
    bool playsIn(int window, int devId, int channel, quint64 framesBefore) const
    {
        const CPlayWndInfo *wnd = LiveRecord(m_page->PageIndex(), window);
        return ProgramFixture::Peek([&] { return wnd->m_nPlayState == 1 && wnd->IsSource(devId, channel); })
            && PageRigTools::Frames(m_page->Grid(), window) > framesBefore + 2;
    }
    // Double-clicks a camera or a recorder's channel into window `window` of the live page.
    void openInWindow(QTreeWidgetItem *item, int window)
    {
        const OrgTreeNode *node = COrgTreeItem::NodeOf(item);
        QVERIFY(node);
        m_window->setActiceWnd(m_page->PageIndex() * 1000 + window);
        QTRY_COMPARE(CAppContext::GetInstance()->m_nActiveWnd[m_page->PageIndex()], window);
        const quint64 before = PageRigTools::Frames(m_page->Grid(), window);
        DoubleClickItem(m_tree->Devicetree(), item);
        const int channel = node->nodeType == OrgTreeNode::Channel ? node->channel : 0;
        QTRY_VERIFY2_WITH_TIMEOUT(playsIn(window, node->id, channel, before),
                                  qPrintable(describe(window, node->id, channel)), kWait);
    }
    QString describe(int window, int devId, int channel) const
    {
        const CPlayWndInfo *record = LiveRecord(m_page->PageIndex(), window);
        struct Seen
        {
            int state, device, channel;
        };
        const Seen wnd = ProgramFixture::Peek([&] {
            return Seen{record->m_nPlayState, record->m_nDeviceId, record->m_nChannel};
        });
        ChannelStreamState state;
        CDataCenter::GetInstance()->GetChannelStreamState(CDataCenter::ChannelKey(devId, channel), &state);
        return QStringLiteral("window %1: state %2 device %3 channel %4, %5 frames; channel open %6 idle %7; %8")
            .arg(window)
            .arg(wnd.state)
            .arg(wnd.device)
            .arg(wnd.channel)
            .arg(PageRigTools::Frames(m_page->Grid(), window))
            .arg(state.isOpen)
            .arg(state.openIdle)
            .arg(m_page->Grid()->Message(window));
    }

private slots:
    void initTestCase()
    {
        m_skin = qEnvironmentVariableIntValue("KORVEL_SKIN") == 2 ? 2 : 1;
        m_window = Start(m_sim,
                         {Device(QStringLiteral("gate"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1),
                          Device(QStringLiteral("door"), QStringLiteral("Dorvane"), QStringLiteral("IPC"), 1),
                          Device(QStringLiteral("yard"), QStringLiteral("Ferrund"), QStringLiteral("NVR"), 2)},
                         m_skin);
        QVERIFY(m_window);
        openLivePage();
        m_page->setPageNum(4);
    }

    void cleanupTestCase() { Finish(m_window); }

    // A device that stops answering shows offline in the tree at once, and the login module logs it
    // in again when it answers again: whether or not its adapter reports the lost connection itself.
    // Its window waits with a message and, playing again, drops it.
    void lostDeviceShowsOfflineAndLogsInAgain_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("icon");
        QTest::newRow("Pelmark camera") << QStringLiteral("gate") << int(IconIpc);
        QTest::newRow("Dorvane camera") << QStringLiteral("door") << int(IconIpc);
        QTest::newRow("Ferrund recorder") << QStringLiteral("yard") << int(IconDvr);
    }
    void lostDeviceShowsOfflineAndLogsInAgain()
    {
        QFETCH(QString, name);
        QFETCH(int, icon);
        QVERIFY(deviceItem(name));
        if (icon == IconIpc) {
            openInWindow(deviceItem(name), 0);
        } else {
            DoubleClickItem(m_tree->Devicetree(), deviceItem(name));
            QTRY_COMPARE_WITH_TIMEOUT(deviceItem(name)->childCount(), 2, kWait);
            openInWindow(channelItem(name, 0), 0);
        }
        QVERIFY(loggedIn(name));
        QVERIFY(!treeShowsOffline(name, icon));

        // The device is gone: its port closed, every connection dropped.
        QVERIFY(control(QStringLiteral("offline device=%1").arg(name)));
        QVERIFY(control(QStringLiteral("disconnect device=%1").arg(name)));
        QTRY_VERIFY_WITH_TIMEOUT(treeShowsOffline(name, icon), kWait);
        QVERIFY(!loggedIn(name));
        QCOMPARE(deviceItem(name)->childCount(), 0);
        // The window tells the operator that it waits for its device.
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->Grid()->Message(0).isEmpty(), kWait);
        shot(QStringLiteral("live_waiting_%1").arg(name));

        // Back again: logged in without the operator, shown online again, and its window plays again.
        const quint64 before = PageRigTools::Frames(m_page->Grid(), 0);
        QVERIFY(control(QStringLiteral("online device=%1").arg(name)));
        QTRY_VERIFY_WITH_TIMEOUT(loggedIn(name), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!treeShowsOffline(name, icon), kWait);
        if (icon == IconDvr)
            QTRY_COMPARE_WITH_TIMEOUT(deviceItem(name)->childCount(), 2, kWait);
        QTRY_VERIFY2_WITH_TIMEOUT(playsIn(0, deviceId(name), 0, before), qPrintable(describe(0, deviceId(name), 0)),
                                  kWait);
        // Playing, it says nothing more over its pictures, without a click on it.
        QTRY_COMPARE_WITH_TIMEOUT(m_page->Grid()->Message(0), QString(), kWait);
        shot(QStringLiteral("live_reconnected_%1").arg(name));

        // A double click on it opens its video again; it never only closes a window of the lost stream.
        QTreeWidgetItem *item = icon == IconIpc ? deviceItem(name) : channelItem(name, 0);
        CRealPlayHandle::GetInstance()->CloseChannelWindows(deviceId(name), 0);
        QTRY_VERIFY_WITH_TIMEOUT(channelClosed(deviceId(name), 0), kWait);
        openInWindow(item, 1);
        CRealPlayHandle::GetInstance()->CloseChannelWindows(deviceId(name), 0);
        QTRY_VERIFY_WITH_TIMEOUT(channelClosed(deviceId(name), 0), kWait);
    }

    // A channel that plays in one window, dropped on another window, moves there; the tree's next
    // double click closes it and the one after opens it again: no stale state is left behind.
    void droppedOpenChannelMovesToThatWindow()
    {
        CAppContext *context = CAppContext::GetInstance();
        if (!channelItem(QStringLiteral("yard"), 1)) {
            DoubleClickItem(m_tree->Devicetree(), deviceItem(QStringLiteral("yard")));
            QTRY_COMPARE_WITH_TIMEOUT(deviceItem(QStringLiteral("yard"))->childCount(), 2, kWait);
        }
        QTreeWidgetItem *channel = channelItem(QStringLiteral("yard"), 1);
        QVERIFY(channel);
        const int yard = deviceId(QStringLiteral("yard"));
        openInWindow(channel, 0);
        // What the grid reports when the operator drops the tree's item on window 2.
        m_tree->Devicetree()->setCurrentItem(channel);
        const quint64 before = PageRigTools::Frames(m_page->Grid(), 2);
        emit m_page->Grid()->sig_DragEvent(channel, 2);
        QTRY_VERIFY2_WITH_TIMEOUT(playsIn(2, yard, 1, before), qPrintable(describe(2, yard, 1)), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(ProgramFixture::Peek([] { return LiveRecord(0, 0)->m_nPlayState != 1; }), kWait);
        QVERIFY(ProgramFixture::Peek([&] { return !LiveRecord(0, 0)->IsSource(yard, 1); }));

        // Dropped on the window that already shows it: it stays there.
        emit m_page->Grid()->sig_DragEvent(channel, 2);
        QVERIFY(ProgramFixture::Peek(
            [&] { return LiveRecord(0, 2)->m_nPlayState == 1 && LiveRecord(0, 2)->IsSource(yard, 1); }));

        DoubleClickItem(m_tree->Devicetree(), channel);
        QTRY_VERIFY_WITH_TIMEOUT(ProgramFixture::Peek([&] { return !context->FindOpenPreviewWnd(yard, 1); }), kWait);
        openInWindow(channel, 3);
        CRealPlayHandle::GetInstance()->CloseChannelWindows(yard, 1);
        QTRY_VERIFY_WITH_TIMEOUT(ProgramFixture::Peek([&] { return !context->FindOpenPreviewWnd(yard, 1); }), kWait);
    }

    // Closing the Live View tab ends the streams of its windows; opened again, the page is empty.
    void closingTheLiveTabEndsItsStreams()
    {
        openInWindow(deviceItem(QStringLiteral("gate")), 0);
        openInWindow(channelItem(QStringLiteral("yard"), 0), 1);
        QTRY_VERIFY_WITH_TIMEOUT(simulatorStreams() >= 2, kWait);
        const int tab = m_window->indexOf(m_page);
        QVERIFY(tab >= 0);
        emit m_window->tabCloseRequested(tab);
        QCOMPARE(m_window->indexOf(m_page), -1);
        QTRY_COMPARE_WITH_TIMEOUT(simulatorStreams(), 0, kWait);
        QVERIFY(ProgramFixture::Peek(
            [] { return LiveRecord(0, 0)->m_nPlayState != 1 && LiveRecord(0, 1)->m_nPlayState != 1; }));
        openLivePage();
        QCOMPARE(m_page->PageIndex(), 0);
    }

    // The day bar double-clicked at about 10:02 of yesterday plays the camera's recording from that
    // time, and the bar's cursor follows the pictures' own times at their own pace.
    void playsByTimeFromTheDayBar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Pelmark camera") << QStringLiteral("gate");
        QTest::newRow("Dorvane camera") << QStringLiteral("door");
        QTest::newRow("Ferrund recorder") << QStringLiteral("yard");
    }
    void playsByTimeFromTheDayBar()
    {
        QFETCH(QString, name);
        auto *page = qobject_cast<CPlayBackWidget *>(PageOf(*m_window, TAB_PLAYBACK, QStringLiteral("Playback")));
        QVERIFY(page);
        m_window->setCurrentWidget(page);
        // Each row starts on a free window, as a double click on the bar of a playing one only seeks.
        CPlaybackHandle::GetInstance()->CloseAllWindows();
        const int w = page->Grid()->activeWndNo();
        QTRY_COMPARE_WITH_TIMEOUT(
            ProgramFixture::Peek([&] { return CAppContext::GetInstance()->GetPlaybackWnd(w)->m_nMode; }), 0, kWait);
        CPlaybackMenuwnd *panel = page->DevicePanel();
        QTreeWidgetItem *channel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((channel = playbackChannel(panel, name)) != nullptr, kWait);
        for (QTreeWidgetItemIterator it(panel->treeWidget()); *it; ++it)
            if ((*it)->parent())
                (*it)->setCheckState(0, Qt::Unchecked);
        channel->setCheckState(0, Qt::Checked);
        const QDate day = QDate::currentDate().addDays(-1);
        SearchDay(panel, day);
        QTRY_VERIFY_WITH_TIMEOUT(panel->searchButton()->isEnabled(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(page->ResultsDialog()->table()->rowCount() > 0, kWait);

        // The recording of 10:00 lasts five minutes; the operator double-clicks the bar inside it.
        auto *bar = page->Grid()->findChild<CDayTimeBar *>();
        QVERIFY(bar && bar->isVisible());
        const int wanted = 10 * 3600 + 120;
        const int track = bar->width() - 28;
        QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(14 + wanted * track / CDayTimeBar::kSeconds, 8));
        const int chosen = bar->SelectedSecond();
        QVERIFY2(qAbs(chosen - wanted) < 120, qPrintable(QString::number(chosen)));
        const qint64 midnight = QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();

        int32_t picture = 0;
        QTRY_VERIFY_WITH_TIMEOUT(ReadPictureTime(CPlaybackHandle::Channel(w), &picture), kWait);
        QVERIFY2(qAbs(picture - (midnight + chosen)) <= 5,
                 qPrintable(QStringLiteral("picture %1, chosen %2").arg(picture - midnight).arg(chosen)));
        // Over some seconds of pictures, the cursor stays with the picture's time.
        const int32_t first = picture;
        for (int step = 0; step < 4; ++step) {
            QTRY_VERIFY_WITH_TIMEOUT(ReadPictureTime(CPlaybackHandle::Channel(w), &picture) && picture >= first + step,
                                     kWait);
            QTRY_VERIFY2_WITH_TIMEOUT(
                qAbs(bar->SelectedSecond() - (picture - midnight)) <= 3,
                qPrintable(QStringLiteral("cursor %1, picture %2").arg(bar->SelectedSecond()).arg(picture - midnight)),
                kWait);
        }
        emit page->Grid()->sig_OnWndBtnClick(w, Btn_Close);
        QTRY_COMPARE_WITH_TIMEOUT(
            ProgramFixture::Peek([&] { return CAppContext::GetInstance()->GetPlaybackWnd(w)->m_nMode; }), 0, kWait);
    }

    // The modify dialog saves name, user name and password; address, port, model, method, type and
    // group are locked, and look locked in both skins: never a field that takes an edit it drops.
    void modifyDialogShowsItsLockedFieldsLocked_data()
    {
        QTest::addColumn<int>("skin");
        QTest::newRow("dark skin") << 1;
        QTest::newRow("light skin") << 2;
    }
    void modifyDialogShowsItsLockedFieldsLocked()
    {
        QFETCH(int, skin);
        CAppContext *context = CAppContext::GetInstance();
        const QString resources =
            QStringLiteral(KORVEL_WINDOW_TREE) + (skin == 1 ? "/ResourcesBlank" : "/ResourcesWhite");
        qApp->setStyleSheet(AppStartup::LoadStyleSheet(resources + QStringLiteral("/Qss"), resources));
        auto *page = qobject_cast<CDevicesWidget *>(PageOf(*m_window, TAB_DEVICES, QStringLiteral("Device")));
        QVERIFY(page);
        CDeviceTableView *table = page->tableAll();
        int row = -1;
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->text(r, CDevicesWidget::COL_NAME) == QLatin1String("door"))
                row = r;
        QVERIFY(row >= 0);
        auto *modify = table->cellWidget(row, CDevicesWidget::COL_OPERATION)
                           ->findChild<QPushButton *>(QStringLiteral("btnModify"));
        QVERIFY(modify);
        QStringList faults;
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([&](QDialog *dialog) {
            auto *edit = qobject_cast<CDeviceAddDialog *>(dialog);
            if (!edit) {
                faults << QStringLiteral("not the modify dialog");
                return 0;
            }
            const CDeviceAddDialog::Form &f = edit->form();
            dialog->resize(468, 387);
            dialog->show();
            if (!QTest::qWaitForWindowExposed(dialog)) {
                faults << QStringLiteral("the modify dialog never showed");
                return 0;
            }
            // The colour inside a field, just past its frame.
            const auto inside = [](QWidget *w) { return w->grab().toImage().pixel(4, w->height() / 2); };
            const QRgb open = inside(f.lineUserName);
            for (QWidget *locked : std::initializer_list<QWidget *>{f.lineIPDomain, f.linePort, f.cmbModel, f.cmbMethod,
                                                                    f.cmbType, f.cmbGroup}) {
                if (locked->isEnabled())
                    faults << locked->objectName() + QStringLiteral(" takes edits");
                else if (inside(locked) == open)
                    faults << locked->objectName() + QStringLiteral(" looks open");
            }
            for (QWidget *saved : std::initializer_list<QWidget *>{f.lineDeviceName, f.lineUserName, f.linePassword})
                if (!saved->isEnabled())
                    faults << saved->objectName() + QStringLiteral(" is locked");
            f.btnCancel->click();
            return 0;
        });
        modify->click();
        QCOMPARE(CDialogSeam::takeShown().size(), 1);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        qApp->setStyleSheet(AppStartup::LoadStyleSheet(context->m_strQssDir, context->m_strResourceDir));
    }
};

QTEST_MAIN(TestProgramDemoRoads)
#include "TestProgramDemoRoads.moc"
