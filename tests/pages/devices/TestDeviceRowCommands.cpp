/*
 * Drives the devices page through its row buttons and toolbar Delete, and checks what each action
 * asks, logs, deletes and sends. m_window stands in for the page host and records deleted,
 * configured and posted items. m_live records the messages that the live-view and configure
 * handles post. CDialogSeam scopes supply the answer to each confirmation dialog. initTestCase
 * must run first, to wire the handle singletons and the page host to these members; init then
 * gives each test a fresh fixture directory and cleared records.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

#include "DevicesFixture.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LoginMsgFields.h"
#include "pages/devices/CDeviceImport.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/DevicesPageFactory.h"
#include "video/CConfigureHandle.h"
#include "video/CLiveViewHost.h"
#include "video/CRealPlayHandle.h"
#include "widgets/CCheckBoxHeaderView.h"
#include "widgets/CDialogSeam.h"

using namespace DevicesFixture;

namespace {
// Looks the button up by its exact object name inside the row's operation cell. Names differ in
// case, such as "btndelete" against the toolbar's "btnDelete". The cell must exist, so the row has
// to be one the table has built.
QPushButton *RowButton(const CDeviceTableView *table, int row, const char *name)
{
    return table->cellWidget(row, CDevicesWidget::COL_OPERATION)->findChild<QPushButton *>(QString::fromLatin1(name));
}

// The operator's click on the row's box; the page shows.
void Tick(CDeviceTableView *table, int row)
{
    ClickCheckBox(table, row);
    QCOMPARE(table->model()->index(row, CDevicesWidget::COL_NO).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

// Builds device entries with ids 20, 21 and so on, and ports 7000 and up, all at one address. For
// example, a count of 3 gives ids 20 to 22 on ports 7000 to 7002. The tests splice the result
// before "</DeviceInfo>" in ModelXml, after its three devices, so extra row r holds id 20 + r - 3.
QByteArray ExtraDevices(int count)
{
    QByteArray xml;
    for (int i = 0; i < count; ++i)
        xml += DeviceXml(20 + i, "cam", "10.1.0.1", 7000 + i, 3, 2, 0);
    return xml;
}
} // namespace

// The device list's row commands and toolbar Delete: what they ask, log, delete and send.
class TestDeviceRowCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Outlives single tests, so init clears its deleted, configured and posted lists before each
    // one.
    FakeWindow m_window;
    // Receives the login, logout and configure requests that the handle singletons post; init
    // clears it too.
    PostedLog m_live;

private slots:
    // The handles are singletons, so every page built in later tests posts into m_live.
    void initTestCase()
    {
        QVERIFY(SetupProcess());
        CDevicesPageHost::Set(&m_window);
        CRealPlayHandle::GetInstance()->SetHost(&m_live);
        CRealPlayHandle::GetInstance()->SetBus(m_live.Bus());
        CConfigureHandle::GetInstance()->SetHost(&m_live);
        CConfigureHandle::GetInstance()->SetBus(m_live.Bus());
    }
    // Unhooks the singletons and the page host, so nothing keeps pointing at members of this
    // object once it is gone.
    void cleanupTestCase()
    {
        CRealPlayHandle::GetInstance()->SetHost(nullptr);
        CRealPlayHandle::GetInstance()->SetBus(nullptr);
        CConfigureHandle::GetInstance()->SetHost(nullptr);
        CConfigureHandle::GetInstance()->SetBus(nullptr);
        CDevicesPageHost::Set(nullptr);
    }
    void init()
    {
        // Tests that need more devices call Start again with their own XML, which replaces this
        // directory.
        m_dir = Start();
        QVERIFY(m_dir);
        m_window.posted.clear();
        m_window.deleted.clear();
        m_window.configured.clear();
        m_live.posted.clear();
    }

    // An answer of 0 declines, so nothing is deleted and three rows remain. Only the second click,
    // answered 1, deletes. Row 2 holds the Dome in the fixture's order, and shown()[1] is that
    // second dialog.
    void deleteOneRowAfterConfirmation()
    {
        CDevicesWidget page;
        CDialogSeam::Scope seam;
        CDialogSeam::answerResult(0);
        RowButton(page.tableAll(), 2, "btndelete")->click();
        QVERIFY(m_window.deleted.isEmpty());
        QCOMPARE(page.tableAll()->rowCount(), 3);
        CDialogSeam::answerResult(1);
        RowButton(page.tableAll(), 2, "btndelete")->click();
        QCOMPARE(CDialogSeam::shown()[1].text, QStringLiteral("Are you sure you want to delete the device?"));
        QCOMPARE(m_window.deleted, QList<int>{Dome});
        QCOMPARE(page.tableAll()->rowCount(), 2);
        QCOMPARE(page.allCount()->text(), QStringLiteral("2"));
        QCOMPARE(TakeLogTexts(), QStringList{"Delete device, IP:2.0.0.1"});
    }

    // Connect types 0 (IP) and 1 (domain) both log the address. Type 2 logs the serial number and
    // type 3 the cloud ID, and both of those use the device's SN11 field.
    void deleteLogNamesTheDevice_data()
    {
        QTest::addColumn<int>("connectType");
        QTest::addColumn<QString>("text");
        QTest::newRow("IP") << 0 << "Delete device, IP:10.0.0.3";
        QTest::newRow("domain") << 1 << "Delete device, IP:10.0.0.3";
        QTest::newRow("serial") << 2 << "Delete device, serial number:SN11";
        QTest::newRow("cloud id") << 3 << "Delete device, cloud ID:SN11";
    }

    void deleteLogNamesTheDevice()
    {
        QFETCH(int, connectType);
        QFETCH(QString, text);
        DEVICE_INFO device = StoredDevice(Camera);
        device.bIp = connectType;
        QCOMPARE(CDevicesWidget::DeleteLogText(device), text);
    }

    // Even with nothing ticked, Delete still shows one confirmation.
    void toolbarDeletesTheTickedRows()
    {
        CDevicesWidget page;
        page.resize(905, 572);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        CDialogSeam::Scope seam;
        // No tick: still asked, nothing deleted.
        CDialogSeam::answerResult(1);
        page.findChild<QPushButton *>(QStringLiteral("btnDelete"))->click();
        QCOMPARE(CDialogSeam::takeShown().size(), 1);
        QVERIFY(m_window.deleted.isEmpty());
        Tick(page.tableAll(), 0);
        Tick(page.tableAll(), 2);
        CDialogSeam::answerResult(1);
        page.findChild<QPushButton *>(QStringLiteral("btnDelete"))->click();
        // Rows 0 and 2 are ticked, yet Dome (row 2) comes before Recorder (row 0), so ticked rows
        // are deleted from the bottom up. The one row left is the camera shown as 10.0.0.3.
        QCOMPARE(m_window.deleted, (QList<int>{Dome, Recorder}));
        QCOMPARE(page.tableAll()->rowCount(), 1);
        QCOMPARE(page.tableAll()->text(0, CDevicesWidget::COL_NAME), QStringLiteral("10.0.0.3"));
        QCOMPARE(TakeLogTexts().size(), 2);
    }

    // More than ten: one rebuild at the end, and the page follows single deletions again after it.
    void toolbarDeletesManyRowsWithOneRebuild()
    {
        // 3 fixture rows plus 11 extra make 14. Ticking rows 3 to 13 marks 11 rows, more than ten.
        QByteArray xml = ModelXml();
        xml.replace("</DeviceInfo>", ExtraDevices(11) + "</DeviceInfo>");
        m_dir = Start(xml);
        CDevicesWidget page;
        page.resize(905, 572);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.tableAll()->rowCount(), 14);
        for (int row = 3; row < 14; ++row)
            Tick(page.tableAll(), row);
        CDialogSeam::Scope seam;
        CDialogSeam::answerResult(1);
        page.findChild<QPushButton *>(QStringLiteral("btnDelete"))->click();
        QCOMPARE(m_window.deleted.size(), 11);
        QCOMPARE(page.tableAll()->rowCount(), 3);
        QCOMPARE(page.allCount()->text(), QStringLiteral("3"));
        CDialogSeam::answerResult(1);
        // A single-row delete after the bulk one must again remove its row at once: 3 rows become
        // 2.
        RowButton(page.tableAll(), 0, "btndelete")->click();
        QCOMPARE(page.tableAll()->rowCount(), 2);
    }

    void cloudRowDeletePostsToTheAccount()
    {
        // With this flag set, the cloud table holds a row whose delete goes to the account, not to
        // the local store. The flag sits on the context singleton, and init does not reset it.
        CAppContext::GetInstance()->m_nP2p = 0x10;
        CDevicesWidget page;
        CDialogSeam::Scope seam;
        CDialogSeam::answerResult(1);
        RowButton(page.tableVenn(), 0, "btndelete")->click();
        // One message, id 213 and kind 2, carries the device's cloud id "VN0001". The local delete
        // list stays empty and the cloud row stays in its table.
        QCOMPARE(m_window.posted.size(), 1);
        QCOMPARE(m_window.posted[0].msgId, 213);
        QCOMPARE(m_window.posted[0].kind, 2);
        QCOMPARE(QByteArray(m_window.posted[0].text[0]), QByteArray("VN0001"));
        QVERIFY(m_window.deleted.isEmpty());
        QCOMPARE(page.tableVenn()->rowCount(), 1);
    }

    // The button keeps the device's state; the engine is asked to log in or out.
    void loginButtonAsksTheEngine()
    {
        CDevicesWidget page;
        QPushButton *login = RowButton(page.tableAll(), 1, "btnLogin");
        // The camera has no login handle, so the click posts a login (202) and the button stays
        // unchecked until the device's state changes.
        login->click();
        QVERIFY(!login->isChecked());
        QCOMPARE(m_live.posted.size(), 1);
        QCOMPARE(m_live.posted[0].msgId, 202);
        QCOMPARE(int(LoginRequest::device(m_live.posted[0])), int(Camera));
        // A non-zero login handle stands for a logged-in device. The checked click then posts a
        // logout (206) and leaves the button checked.
        EditDevice(Camera, [](DEVICE_INFO &d) { d.loginHandle = 7; });
        m_live.posted.clear();
        login->setChecked(true);
        login->click();
        QVERIFY(login->isChecked());
        QVERIFY(!m_live.posted.isEmpty());
        QCOMPARE(m_live.posted[0].msgId, 206);
        QCOMPARE(int(LogoutRequest::device(m_live.posted[0])), int(Camera));
    }

    // The main window makes the page inside its shown, styled tab holder and shows it. With no event
    // handled in between, the operator sorts by address and clicks the login button of the row
    // that came first: the engine is asked to log in that row's device.
    void pageMadeInAShownHolderIsUsableAtOnce()
    {
        // The holder is shown and styled before the page exists, and no events are processed
        // between the sort and the click.
        QStackedWidget holder;
        holder.setStyleSheet(QStringLiteral("QPushButton { padding: 1px; }"));
        holder.resize(1000, 600);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        auto *page = qobject_cast<CDevicesWidget *>(CreateDevicesPage(0, &holder));
        QVERIFY(page);
        holder.addWidget(page);
        holder.setCurrentWidget(page);
        CDeviceTableView *all = page->tableAll();
        QCOMPARE(page->allCount()->text(), QStringLiteral("3"));
        CCheckBoxHeaderView *header = page->checkHeader();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(header->sectionViewportPosition(CDevicesWidget::COL_ADDRESS) + 4, header->height() / 2));
        const QString first = all->text(0, CDevicesWidget::COL_ADDRESS);
        QVERIFY2(first == QLatin1String("2.0.0.1") || first == QLatin1String("192.168.1.20"), qPrintable(first));
        const int device = first == QLatin1String("2.0.0.1") ? Dome : Recorder;
        QVERIFY(all->cellWidget(0, CDevicesWidget::COL_OPERATION));
        QPushButton *login = RowButton(all, 0, "btnLogin");
        QVERIFY(login->isVisible());
        QTest::mouseClick(login, Qt::LeftButton);
        QCOMPARE(m_live.posted.size(), 1);
        QCOMPARE(m_live.posted[0].msgId, 202);
        QCOMPARE(int(LoginRequest::device(m_live.posted[0])), device);
    }

    // A device's news (each of thousands of failing logins sends some) repaints its row where the
    // table shows it, and nothing of the table when the row is out of view.
    void rowNewsRepaintsOnlyARowInView()
    {
        // The fixture's 3 devices plus 200 extra make 203 rows, far more than fit in a 600-pixel
        // viewport.
        m_dir = Start(ModelXml().replace("</DeviceInfo>", ExtraDevices(200) + "</DeviceInfo>"));
        CDevicesWidget page;
        CDeviceTableView *all = page.tableAll();
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        struct PaintCount : QObject
        {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                paints += event->type() == QEvent::Paint ? 1 : 0;
                return false;
            }
        } count;
        all->viewport()->installEventFilter(&count);
        // Flushes pending paints from showing the page, then zeroes the count so only paints
        // caused by the updates below are counted.
        QCoreApplication::sendPostedEvents();
        count.paints = 0;
        const int far = 150;
        // Row 150 must lie below the last visible row, or the zero-paint check below would prove
        // nothing.
        QVERIFY(all->rowAt(all->viewport()->height() - 1) < far);
        const int farDevice =
            int(all->model()->index(far, CDevicesWidget::COL_NAME).data(CDevicesWidget::ROLE_ID).toInt());
        EditDevice(farDevice, [](DEVICE_INFO &d) { qstrcpy(d.DevName, "far"); });
        // The far row's text must change even though its cell is never painted.
        emit m_window.broadcasts->sig_UpdateDevice(farDevice);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(all->text(far, CDevicesWidget::COL_NAME), QStringLiteral("far"));
        QCOMPARE(count.paints, 0);
        // The Recorder sits in row 0, which is in view, so its update must repaint.
        EditDevice(Recorder, [](DEVICE_INFO &d) { qstrcpy(d.DevName, "near"); });
        emit m_window.broadcasts->sig_UpdateDevice(Recorder);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(all->text(0, CDevicesWidget::COL_NAME), QStringLiteral("near"));
        QVERIFY(count.paints > 0);
    }

    // Thousands of rows: operation cells only for about the rows in view. Ctrl+End brings the last
    // row into view with its buttons, and they act on its device.
    void manyRowsHaveButtonsOnlyInView()
    {
        // 3000 extra devices give last row 3002 and last id 20 + 2999 = 3019.
        const int extra = 3000, last = 3 + extra - 1, lastId = 20 + extra - 1;
        QByteArray xml = ModelXml();
        xml.replace("</DeviceInfo>", ExtraDevices(extra) + "</DeviceInfo>");
        m_dir = Start(xml);
        CDevicesWidget page;
        page.resize(905, 572);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        CDeviceTableView *all = page.tableAll();
        QCOMPARE(all->rowCount(), last + 1);
        // Rows that fit in the viewport plus two for partly shown rows at top and bottom. For
        // example, a 500-pixel viewport with 25-pixel rows allows 22 cells.
        const int inView = all->viewport()->height() / all->rowHeight(0) + 2;
        auto cells = [all] { return all->viewport()->findChildren<QPushButton *>(QStringLiteral("btndelete")).size(); };
        QTRY_VERIFY2(cells() <= inView,
                     qPrintable(QStringLiteral("%1 cells, %2 rows in view").arg(cells()).arg(inView)));
        QVERIFY(all->cellWidget(0, CDevicesWidget::COL_OPERATION));
        QVERIFY(!all->cellWidget(last, CDevicesWidget::COL_OPERATION));

        // Clicking a cell gives the table focus, so the Ctrl+End key press goes to it.
        QTest::mouseClick(all->viewport(), Qt::LeftButton, Qt::NoModifier,
                          all->visualRect(all->model()->index(0, CDevicesWidget::COL_NAME)).center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
        QTRY_VERIFY(all->cellWidget(last, CDevicesWidget::COL_OPERATION));
        // Scrolling to the end must drop the top row's cell as well as build the last one, keeping
        // the cell count bounded.
        QTRY_VERIFY(!all->cellWidget(0, CDevicesWidget::COL_OPERATION));
        QTRY_VERIFY2(cells() <= inView,
                     qPrintable(QStringLiteral("%1 cells, %2 rows in view").arg(cells()).arg(inView)));
        QWidget *cell = all->cellWidget(last, CDevicesWidget::COL_OPERATION);
        QTRY_VERIFY(cell->isVisible());

        QPushButton *login = cell->findChild<QPushButton *>(QStringLiteral("btnLogin"));
        QCOMPARE(login->toolTip(), QStringLiteral("Login"));
        // The device is not logged in, so its configure button shows but is disabled.
        QVERIFY(cell->findChild<QPushButton *>(QStringLiteral("btnConfig"))->isVisible());
        QVERIFY(!cell->findChild<QPushButton *>(QStringLiteral("btnConfig"))->isEnabled());
        QTest::mouseClick(login, Qt::LeftButton);
        QVERIFY(!login->isChecked());
        QCOMPARE(m_live.posted.size(), 1);
        QCOMPARE(m_live.posted[0].msgId, 202);
        QCOMPARE(int(LoginRequest::device(m_live.posted[0])), lastId);

        CDialogSeam::Scope seam;
        CDialogSeam::answerResult(1);
        QTest::mouseClick(cell->findChild<QPushButton *>(QStringLiteral("btndelete")), Qt::LeftButton);
        QCOMPARE(m_window.deleted, QList<int>{lastId});
        // 3003 rows become 3002. The row that is now last, 3001, must get its own cell.
        QCOMPARE(all->rowCount(), last);
        QCOMPARE(page.allCount()->text(), QString::number(last));
        QTRY_VERIFY(all->cellWidget(last - 1, CDevicesWidget::COL_OPERATION));
    }

    // Only the Recorder gets factory code 12. The Dome's configure (row 2) goes to the host window
    // and posts nothing. The Recorder's (row 0) posts request 262 for itself with a zero buffer,
    // and the page's cursor is back to an arrow afterwards.
    void configOpensThePageOrAsksAdapter12()
    {
        EditDevice(Recorder, [](DEVICE_INFO &d) { d.DevFac = 12; });
        CDevicesWidget page;
        // Emitting clicked bypasses the button's enabled state, so these devices need not be
        // logged in.
        emit RowButton(page.tableAll(), 2, "btnConfig")->clicked();
        QCOMPARE(m_window.configured, QList<int>{Dome});
        QVERIFY(m_live.posted.isEmpty());
        emit RowButton(page.tableAll(), 0, "btnConfig")->clicked();
        QCOMPARE(m_window.configured, QList<int>{Dome});
        QCOMPARE(m_live.posted.size(), 1);
        QCOMPARE(m_live.posted[0].msgId, 262);
        QCOMPARE(int(CfgDevice::device(m_live.posted[0])), int(Recorder));
        QCOMPARE(CfgDevice::buffer(m_live.posted[0]), intptr_t(0));
        QCOMPARE(page.cursor().shape(), Qt::ArrowCursor);
    }
};

QTEST_MAIN(TestDeviceRowCommands)
#include "TestDeviceRowCommands.moc"
