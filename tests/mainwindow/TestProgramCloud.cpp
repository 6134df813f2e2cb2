// A cloud account in the program as main() builds it, on the device simulator: the operator signs
// in on the device list's Vennel tab, the account's camera appears in the account's table and the
// live page's tree under its cloud group, logs in through the cloud plug-in and plays live.
// With KORVEL_SHOTS naming a folder (run under a display), the device list's Vennel tab is saved
// there as "cloud_account_<skin>.png"; KORVEL_SKIN picks the skin.
#include <QtTest>

#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CTitleStrip.h"
#include "mainwindow/ProgramFixture.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/CLoginvennel.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/LiveViewPageFactory.h"
#include "platform/videownd/CVideoWnd.h"
#include "widgets/CDeviceTreeWidget.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>

using namespace ProgramFixture;

class TestProgramCloud : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;

    static QTreeWidgetItem *deviceItem(COrganizationswnd *tree, const QString &name)
    {
        for (QTreeWidgetItemIterator it(tree->Devicetree()); *it; ++it) {
            const OrgTreeNode *node = COrgTreeItem::NodeOf(*it);
            if (node && node->nodeType == OrgTreeNode::Device && (*it)->text(0) == name)
                return *it;
        }
        return nullptr;
    }

    static bool DeviceListHolds(const QString &path, const char *text)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    }

private slots:
    void initTestCase()
    {
        const QByteArray cloud = "  <cloud service=\"venn\" user=\"alice@venn\" password=\"alice-pw\">\n"
                                 "    <device id=\"VN0100\" name=\"Porch cam\" type=\"2\"/>\n"
                                 "  </cloud>\n";
        // The cloud hands its devices the password "qirnu".
        QVERIFY(m_sim.start({Device(QStringLiteral("porch"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1)
                                 .replace(QStringLiteral("password=\"admin\""),
                                          QStringLiteral("password=\"qirnu\" cloudId=\"VN0100\""))},
                            cloud));
        // Where the cloud plug-in finds its services.
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
        const int skin = qEnvironmentVariableIntValue("KORVEL_SKIN") == 2 ? 2 : 1;
        QVERIFY(ReadyDemoInstallation(m_sim.dir.filePath(QStringLiteral("catalogue.xml")), skin));
        QVERIFY(StartDemoProgram());
        m_window = OpenMainWindow();
    }

    void cleanupTestCase() { Finish(m_window); }

    void signInListsThePlayableCloudCamera()
    {
        auto *page = qobject_cast<CDevicesWidget *>(PageOf(*m_window, TAB_DEVICES, QStringLiteral("Device")));
        QVERIFY(page);
        page->tabs()->setCurrentIndex(2);
        CLoginvennel *login = page->vennLogin();
        login->userEdit()->setText(QStringLiteral("alice@venn"));
        login->passwordEdit()->setText(QStringLiteral("alice-pw"));
        CDialogSeam::Scope seam;
        QTest::mouseClick(login->loginButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->vennPages()->currentIndex(), 1, kWait);
        QVERIFY(CDialogSeam::shown().isEmpty());
        CDeviceTableView *table = page->tableVenn();
        QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 1, kWait);
        QCOMPARE(table->text(0, CDevicesWidget::COL_NAME), QStringLiteral("Porch cam"));

        CDataCenter *dc = CDataCenter::GetInstance();
        const int id = dc->GetDeviceIdByAddress("VN0100");
        QVERIFY(id > 0);
        QTRY_COMPARE_WITH_TIMEOUT(Peek([&] {
                                      DEVICE_INFO *d = dc->FindDevice(id);
                                      if (!d)
                                          return -1;
                                      int state = 0;
                                      {
                                          // The login module writes it under this lock.
                                          DEVICE_INFO::FieldLock lock(*d);
                                          state = d->loginState;
                                      }
                                      d->Release();
                                      return state;
                                  }),
                                  11, kWait);

        m_window->AddNewTab();
        m_window->currentWidget()->findChild<QAbstractButton *>(QStringLiteral("LiveView"))->click();
        auto *live = qobject_cast<CLiveViewWidget *>(m_window->currentWidget());
        QVERIFY(live);
        COrganizationswnd *tree = LiveViewPageTree(live);
        QTRY_VERIFY_WITH_TIMEOUT(deviceItem(tree, QStringLiteral("Porch cam")), kWait);
        QTreeWidgetItem *item = deviceItem(tree, QStringLiteral("Porch cam"));
        QCOMPARE(item->parent()->text(0), QStringLiteral("vennel"));
        m_window->setActiceWnd(live->PageIndex() * 1000);
        DoubleClickItem(tree->Devicetree(), item);
        CPlayWndInfo *wnd = LiveRecord(live->PageIndex(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(Peek([&] { return wnd->m_nPlayState == 1 && wnd->IsSource(id, 0); }), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!live->Grid()->GetHWND(0)->CurrentFrame().isNull(), kWait);

        const QString shots = qEnvironmentVariable("KORVEL_SHOTS");
        if (!shots.isEmpty()) {
            m_window->setCurrentWidget(page);
            QTest::qWait(500);
            QDir().mkpath(shots);
            const QString path =
                shots + QStringLiteral("/cloud_account_%1.png").arg(qEnvironmentVariable("KORVEL_SKIN", "1"));
            qInfo("%s %s", m_window->grab().save(path, "PNG") ? "wrote" : "FAILED", qPrintable(path));
        }
    }

    // The operator closes the program with the title strip's close button: the device list is saved
    // with the cloud account's group and camera, under the id the camera had, so that what refers
    // to it survives the next start.
    void closeSavesTheDeviceListWithTheCloudGroup()
    {
        CDataCenter *dc = CDataCenter::GetInstance();
        const QString path = dc->DataFilePath();
        QTRY_VERIFY_WITH_TIMEOUT(DeviceListHolds(path, "OrgName=\"vennel\""), kWait);
        QVERIFY(DeviceListHolds(path, "VN0100"));

        QPoint close(-1, -1);
        const CTitleStrip strip = HandlerOf<CMainWindowTitle>(*m_window)->Strip();
        for (int y = 0; y < 80 && close.x() < 0; ++y)
            for (int x = 0; x < m_window->width() && close.x() < 0; ++x)
                if (strip.CaptionAt({x, y}) == CTitleStrip::CLOSE)
                    close = QPoint(x + 1, y + 1);
        QVERIFY(close.x() >= 0);
        CDialogSeam::Scope seam;
        CDialogSeam::answerButton(QStringLiteral("btnOk"));
        // The application's own loop, as main() runs it: its end is what saves the pages and the list.
        QTimer::singleShot(0, m_window.get(), [&] { QTest::mousePress(m_window.get(), Qt::LeftButton, {}, close); });
        QCOMPARE(QCoreApplication::exec(), int(FatherTabWidget::EXIT_CODE_USER));

        QVERIFY(DeviceListHolds(path, "OrgName=\"vennel\""));
        const int id = dc->GetDeviceIdByAddress("VN0100");
        QVERIFY(id > 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QRegularExpression camera(QStringLiteral("<Device ID=\"%1\"[^>]* Adress=\"VN0100\"").arg(id));
        QVERIFY(camera.match(QString::fromUtf8(file.readAll())).hasMatch());
        QVERIFY(DeviceListHolds(path, "porch") || DeviceListHolds(path, "127.0.0.1"));
    }
};

QTEST_MAIN(TestProgramCloud)
#include "TestProgramCloud.moc"
