// A device deleted from the device list while its live window plays, in the program as its start
// builds it on the device simulator: the window closes, shows no picture and its record is reset,
// and the simulator stops sending.
#include <QAbstractButton>
#include <QPushButton>
#include <QtTest>

#include "ProgramFixture.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/TabTypes.h"
#include "model/CDataCenter.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/LiveViewPageFactory.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/videownd/CVideoWnd.h"
#include "widgets/CDialogSeam.h"

using namespace ProgramFixture;

// The fixture starts the program on the simulator with one single-channel camera, and `m_window`
// stays open for the single test until `Finish` closes it in `cleanupTestCase`. The test first
// plays the camera by double-clicking its tree item on the live page, which puts it in the grid's
// first pane. It then deletes the camera with its row's delete button on the device page, with the
// confirmation answered through the dialog seam. Last, it waits for the preview to drop, the
// pane's play record to reset and the simulator's stream count to fall to zero.
class TestProgramDeleteLiveDevice : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;

    // `FindDevice` hands back a record that must be released, so the pointer is only compared
    // after the release and is never read.
    static bool InList(int deviceId)
    {
        DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(deviceId);
        if (d)
            d->Release();
        return d != nullptr;
    }

private slots:
    void initTestCase()
    {
        m_window = Start(m_sim, {Device(QStringLiteral("gate"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1)});
        QVERIFY(m_window);
    }

    void cleanupTestCase() { Finish(m_window); }

    void deletingThePlayingDeviceClosesItsWindow()
    {
        auto *live = qobject_cast<CLiveViewWidget *>(PageOf(*m_window, TAB_LIVEVIEW, QStringLiteral("LiveView")));
        QVERIFY(live);
        COrganizationswnd *tree = LiveViewPageTree(live);
        QVERIFY(tree);
        QTreeWidgetItem *camera = DeviceItem(tree, QStringLiteral("gate"));
        QVERIFY(camera);
        const int deviceId = COrgTreeItem::NodeOf(camera)->id;
        DoubleClickItem(tree->Devicetree(), camera);
        // The record and the stream count are checked only after the first frame has arrived, so
        // they are read while the pane plays.
        QTRY_VERIFY_WITH_TIMEOUT(!live->Grid()->GetHWND(0)->CurrentFrame().isNull(), kWait);
        QCOMPARE(Peek([] { return LiveRecord(0, 0)->m_nDeviceId; }), deviceId);
        QTRY_COMPARE_WITH_TIMEOUT(SimulatorStreams(m_sim), 1, kWait);

        auto *devices = qobject_cast<CDevicesWidget *>(PageOf(*m_window, TAB_DEVICES, QStringLiteral("Device")));
        QVERIFY(devices);
        m_window->setCurrentWidget(devices);
        CDeviceTableView *table = devices->tableAll();
        // The one row is the single device the fixture started with.
        QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 1, kWait);
        auto *remove =
            table->cellWidget(0, CDevicesWidget::COL_OPERATION)->findChild<QPushButton *>(QStringLiteral("btndelete"));
        QVERIFY(remove);
        {
            // The scope keeps the answer 1 to this click only; the check of zero rows right after
            // shows that this answer lets the delete go through.
            CDialogSeam::Scope seam;
            CDialogSeam::answerResult(1);
            remove->click();
        }
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(!InList(deviceId));

        // Channel 0 is the camera's only channel, and the lookup must come back empty once the
        // window has closed.
        QTRY_VERIFY_WITH_TIMEOUT(Peek([&] { return !CAppContext::GetInstance()->FindOpenPreviewWnd(deviceId, 0); }),
                                 kWait);
        Peek([] {
            const CPlayWndInfo *record = LiveRecord(0, 0);
            QCOMPARE(record->m_nPlayState, 0);
            QCOMPARE(record->m_nDeviceId, 0);
            QCOMPARE(record->m_nChannel, 0);
        });
        QTRY_COMPARE_WITH_TIMEOUT(SimulatorStreams(m_sim), 0, kWait);
        // The closed window should show no picture; today its frame window keeps the last one.
        QEXPECT_FAIL("", "a closed live window keeps its last frame", Continue);
        QVERIFY(live->Grid()->GetHWND(0)->CurrentFrame().isNull());
    }
};

QTEST_MAIN(TestProgramDeleteLiveDevice)
#include "TestProgramDeleteLiveDevice.moc"
