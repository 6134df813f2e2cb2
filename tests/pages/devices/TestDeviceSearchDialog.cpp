/*
 * Drives the LAN search dialog, its network-settings dialog and its login dialog through the
 * CDialogSeam hooks and a fake main window, then checks their widgets, the data center and the
 * messages they post. Each test follows one path: a search click posts a request on m_window, the
 * test stands in for the engine by storing records in CDataCenter and emitting sig_searchResult
 * notices, and the dialog builds its table from those. Adding ticked rows goes through a
 * confirmation and then a login dialog answered by callbacks, and lands in the data center and the
 * log. A network change goes out through CConfigureHandle to m_live and comes back as
 * sig_ChangeOverNetDevInfoResult. init() restarts the fixture before every test, so every test
 * starts from the same model and empty message logs.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "DevicesFixture.h"
#include "msg/ConfigureMsgFields.h"
#include "pages/devices/CDeviceLogindialog.h"
#include "pages/devices/CDeviceModifyDialog.h"
#include "pages/devices/CDeviceSearchDialog.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "video/CConfigureHandle.h"
#include "video/CLiveViewHost.h"
#include "widgets/CCheckBoxHeaderView.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CHintDialog.h"
#include "widgets/CIPLineEdit.h"
#include "widgets/CPortTable.h"
#include "widgets/CWaitingDialog.h"

using namespace DevicesFixture;

namespace {
VG_SEARCH_DEVICE_INFO Found(const char *address, int port, int fac, const char *mac = "02:00:00:00:00:01", int type = 2)
{
    VG_SEARCH_DEVICE_INFO r;
    std::memset(&r, 0, sizeof r);
    qstrncpy(r.szDevName, "cam", sizeof r.szDevName);
    qstrncpy(r.szDevIP, address, sizeof r.szDevIP);
    qstrncpy(r.szMac, mac, sizeof r.szMac);
    qstrncpy(r.szUserName, "admin", sizeof r.szUserName);
    r.dwPort = uint32_t(port);
    r.devcFac = uint32_t(fac);
    r.devcType = uint32_t(type);
    const uint8_t mask[4] = {255, 255, 255, 0}, gateway[4] = {10, 0, 0, 254};
    std::memcpy(&r.netCommon.dwMask, mask, 4);
    std::memcpy(&r.netCommon.dwGateway, gateway, 4);
    r.netCommon.dwHttpPort = 80;
    return r;
}

// Reads one column top to bottom, with "-" for an empty cell so that a missing item still shows up
// in the comparison.
QStringList Column(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QStringLiteral("-"));
    return texts;
}

// Ticks a row by setting the check state of its number cell directly, as a click on the box would.
void Tick(QTableWidget *table, int row)
{
    table->item(row, CDeviceSearchDialog::COL_NO)->setCheckState(Qt::Checked);
}
} // namespace

// The LAN search dialog with its network settings and login dialogs: what a search lists, how it
// ends, the devices it adds and the network change it sends.
class TestDeviceSearchDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Receives the search requests the dialog posts, and its broadcasts object emits the engine's
    // notices.
    FakeWindow m_window;
    // Collects what CConfigureHandle posts, which is where a network change goes out.
    PostedLog m_live;

    // Clicks Search and answers as the engine does: the start notice, then each adapter's records
    // and end notice.
    void Search(CDeviceSearchDialog &dialog, const QList<QPair<int, QList<VG_SEARCH_DEVICE_INFO>>> &answers)
    {
        // The click must come first: the notices that follow belong to the search it starts.
        dialog.findChild<QPushButton *>(QStringLiteral("btnSerch"))->click();
        // The start notice gives the number of adapters that will answer; -1 as the adapter marks
        // it as the start.
        emit m_window.broadcasts->sig_searchResult(0, answers.size(), -1);
        for (const auto &answer : answers) {
            // Records go into the data center before their adapter's end notice, the order in
            // which the engine reports them.
            for (const VG_SEARCH_DEVICE_INFO &r : answer.second)
                CDataCenter::GetInstance()->AddSearchResult(r);
            emit m_window.broadcasts->sig_searchResult(0, 0, answer.first);
        }
    }

    // Fills a login dialog and presses OK, returning the dialog's result. Used as a CDialogSeam
    // callback, so a refused entry returns 0 and the caller sees the login as cancelled.
    static int Answer(QDialog *dialog, const char *user, const char *password, int groupIndex = 0)
    {
        dialog->findChild<QLineEdit *>(QStringLiteral("lineUserName"))->setText(QString::fromLatin1(user));
        dialog->findChild<QLineEdit *>(QStringLiteral("linePassword"))->setText(QString::fromLatin1(password));
        dialog->findChild<QComboBox *>(QStringLiteral("cmbGroup"))->setCurrentIndex(groupIndex);
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        return dialog->result();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(SetupProcess());
        FastHints();
        CDevicesPageHost::Set(&m_window);
        // The handle is a singleton, so the host and bus set here stay for every test until
        // cleanupTestCase() clears them.
        CConfigureHandle::GetInstance()->SetHost(&m_live);
        CConfigureHandle::GetInstance()->SetBus(m_live.Bus());
    }
    void cleanupTestCase()
    {
        // Cleared so the singleton keeps no pointer to m_live once this test object is gone.
        CConfigureHandle::GetInstance()->SetHost(nullptr);
        CConfigureHandle::GetInstance()->SetBus(nullptr);
    }
    void init()
    {
        // A fresh fixture for every test. Adapter 10 is added on top of it because only its
        // records accept a network change, as modifyWithoutRowOrForOtherAdapters shows.
        m_dir = Start();
        QVERIFY(m_dir);
        AddAdapter(10, "Vendor10");
        // Cleared so each test counts only the messages it causes.
        m_window.posted.clear();
        m_live.posted.clear();
    }

    void searchAsksTheChosenAdapterAndListsEachDeviceOnce()
    {
        CDeviceSearchDialog dialog;
        // Item 0 ("All") carries 16 as its adapter value. The dialog opens on index 1, the first
        // listed adapter.
        QCOMPARE(dialog.adapterCombo()->itemData(0).toInt(), 16);
        QCOMPARE(dialog.adapterCombo()->currentIndex(), 1);
        dialog.adapterCombo()->setCurrentIndex(0);
        dialog.findChild<QPushButton *>(QStringLiteral("btnSerch"))->click();
        QCOMPARE(m_window.posted.size(), 1);
        QCOMPARE(m_window.posted[0].msgId, 279);
        QCOMPARE(m_window.posted[0].kind, 2);
        QCOMPARE(int(DeviceSearch::adapter(m_window.posted[0])), 16);
        // While a search runs the form is disabled and the busy indicator turns.
        QVERIFY(!dialog.form()->isEnabled());
        QVERIFY(dialog.busy()->isAnimated());
        QVERIFY(!dialog.busy()->isHidden());

        // Two adapters announced: the search ends only when both have sent their end notice.
        emit m_window.broadcasts->sig_searchResult(0, 2, -1);
        CDataCenter *center = CDataCenter::GetInstance();
        // One device answering on two ports, the recorder of the list, and one seen by both adapters.
        center->AddSearchResult(Found("10.0.0.5", 80, 3));
        center->AddSearchResult(Found("10.0.0.5", 81, 3));
        center->AddSearchResult(Found("192.168.1.20", 8000, 3));
        emit m_window.broadcasts->sig_searchResult(0, 0, 3);
        // One end notice of the two announced keeps the form disabled.
        QVERIFY(!dialog.form()->isEnabled());
        center->AddSearchResult(Found("10.0.0.5", 80, 9));
        center->AddSearchResult(Found("10.0.0.9", 37000, 9, "02:00:00:00:00:09", 4));
        emit m_window.broadcasts->sig_searchResult(0, 0, 9);
        QVERIFY(dialog.form()->isEnabled());
        QVERIFY(!dialog.busy()->isAnimated());
        QVERIFY(dialog.busy()->isHidden());

        // Once per address: the first report of an address is its row.
        CPortTable *table = dialog.table();
        QCOMPARE(Column(table, CDeviceSearchDialog::COL_IP), (QStringList{"10.0.0.5", "10.0.0.9"}));
        QCOMPARE(Column(table, CDeviceSearchDialog::COL_PORT), (QStringList{"80", "37000"}));
        // The model column follows each record's adapter: fac 3 gives "Pelmark" and fac 9 gives
        // "Tamsel".
        QCOMPARE(Column(table, CDeviceSearchDialog::COL_MODEL), (QStringList{"Pelmark", "Tamsel"}));
        QCOMPARE(table->item(1, CDeviceSearchDialog::COL_TYPE)->text(), QStringLiteral("NVR"));
        QCOMPARE(dialog.countLabel()->text(), QStringLiteral("2"));
    }

    void searchEnds_data()
    {
        QTest::addColumn<int>("announced");
        QTest::addColumn<QList<int>>("answers"); // results, one per adapter answer
        QTest::addColumn<int>("rows");
        // Announcing 0 adapters ends the search on the start notice itself, with nothing listed.
        QTest::newRow("no adapter") << 0 << QList<int>{} << 0;
        QTest::newRow("a failed adapter counts") << 2 << QList<int>{-1, 0} << 1;
        // A failed answer lists nothing from that adapter.
        QTest::newRow("all failed") << 1 << QList<int>{-1} << 0;
    }

    void searchEnds()
    {
        QFETCH(int, announced);
        QFETCH(QList<int>, answers);
        QFETCH(int, rows);
        CDeviceSearchDialog dialog;
        dialog.findChild<QPushButton *>(QStringLiteral("btnSerch"))->click();
        QVERIFY(!dialog.form()->isEnabled());
        emit m_window.broadcasts->sig_searchResult(0, announced, -1);
        CDataCenter::GetInstance()->AddSearchResult(Found("10.0.0.7", 80, 3));
        CDataCenter::GetInstance()->AddSearchResult(Found("10.0.0.8", 80, 9));
        const int adapters[] = {3, 9};
        for (const int answer : answers) {
            QVERIFY(!dialog.form()->isEnabled());
            // A negative result is sent for adapter 3 and a success for adapter 9, so the failing
            // adapter is always the one whose record is 10.0.0.7.
            emit m_window.broadcasts->sig_searchResult(answer, 0, adapters[answer < 0 ? 0 : 1]);
        }
        QVERIFY(dialog.form()->isEnabled());
        QVERIFY(!dialog.busy()->isAnimated());
        QCOMPARE(dialog.table()->rowCount(), rows);
    }

    void refreshSearchesWithoutDisabling()
    {
        CDeviceSearchDialog dialog;
        Search(dialog, {{3, {Found("10.0.0.7", 80, 3)}}});
        QCOMPARE(dialog.table()->rowCount(), 1);
        // Refresh clears the table at once and keeps the form enabled. Its new search request is
        // posted later, so the check below polls for it.
        dialog.findChild<QPushButton *>(QStringLiteral("btnRefresh"))->click();
        QCOMPARE(dialog.table()->rowCount(), 0);
        QVERIFY(dialog.form()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(m_window.Posted().size(), 2, 30000);
        const QList<Inner_Msg_t> posted = m_window.Posted();
        QCOMPARE(posted[1].msgId, 279);
        // The refresh searches the adapter still selected, 3, not "All".
        QCOMPARE(int(DeviceSearch::adapter(posted[1])), 3);
    }

    void rangeBeyondItsEndIsRefused()
    {
        CDialogSeam::Scope seam;
        CDeviceSearchDialog dialog;
        // Raises the third octet of the start address so the start lies beyond the end of the
        // range.
        dialog.rangeStart()->setOctet(200, 2);
        dialog.findChild<QPushButton *>(QStringLiteral("btnSerch"))->click();
        QCOMPARE(CDialogSeam::shown().size(), 1);
        QCOMPARE(CDialogSeam::shown()[0].text, QStringLiteral("The start IP address is beyond the end IP address!"));
        // A refused range posts no request and leaves the form usable.
        QVERIFY(m_window.posted.isEmpty());
        QVERIFY(dialog.form()->isEnabled());
    }

    // A search whose answers do not all come ends after its bound and says so; the title bar's
    // close button works all the while.
    void searchEndsAtItsBound_data()
    {
        // With -1 no start notice is sent at all, so the dialog never learns how many answers to
        // wait for.
        QTest::addColumn<int>("announced"); // -1: no announcement at all
        QTest::addColumn<int>("answers");
        QTest::newRow("no announcement") << -1 << 0;
        QTest::newRow("one answer of two") << 2 << 1;
    }
    void searchEndsAtItsBound()
    {
        QFETCH(int, announced);
        QFETCH(int, answers);
        CDialogSeam::Scope seam;
        // The short bound is set before the click and restored right after it. The test relies on
        // the dialog taking the bound when the search starts, so later tests get the long one.
        CDeviceSearchDialog::SetSearchBoundMs(300);
        CDeviceSearchDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.findChild<QPushButton *>(QStringLiteral("btnSerch"))->click();
        CDeviceSearchDialog::SetSearchBoundMs(30000);
        if (announced >= 0)
            emit m_window.broadcasts->sig_searchResult(0, announced, -1);
        CDataCenter::GetInstance()->AddSearchResult(Found("10.0.0.7", 80, 3));
        for (int i = 0; i < answers; ++i)
            emit m_window.broadcasts->sig_searchResult(0, 0, 3);
        // The single record stored here is listed only if an end notice for its adapter follows:
        // one row with one answer, none with none.
        QVERIFY(!dialog.form()->isEnabled());
        auto *close = dialog.findChild<QToolButton *>(QStringLiteral("close"));
        // The title bar's close button must stay usable while the form is disabled.
        QVERIFY(close && close->isEnabled() && close->isVisible());
        // The search ends on its own once the 300 ms bound runs out.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.form()->isEnabled(), 30000);
        QVERIFY(dialog.busy()->isHidden());
        QCOMPARE(CDialogSeam::shown().size(), 1);
        QCOMPARE(CDialogSeam::shown()[0].text,
                 QStringLiteral("The search has ended: not every adapter answered in time."));
        QCOMPARE(dialog.table()->rowCount(), answers);
        // Searching again, the close button ends the dialog in the middle of it.
        dialog.findChild<QPushButton *>(QStringLiteral("btnSerch"))->click();
        QVERIFY(!dialog.form()->isEnabled());
        // A close in the middle of a search hides the dialog even though the search never
        // finished.
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }

    // Only the adapters that loaded are offered: one listed without its library never answers.
    void onlyLoadedAdaptersAreOffered()
    {
        // An adapter added with false is listed in the fixture without its library, and the combo
        // leaves it out.
        AddAdapter(0, "Cloud", false);
        CDeviceSearchDialog dialog;
        QStringList offered;
        for (int i = 0; i < dialog.adapterCombo()->count(); ++i)
            offered << dialog.adapterCombo()->itemText(i);
        QCOMPARE(offered, (QStringList{"All", "Pelmark", "Tamsel", "Vendor10"}));
        // The default is still index 1, Pelmark, whose adapter value 3 is what the search posts.
        QCOMPARE(dialog.adapterCombo()->currentIndex(), 1);
        dialog.findChild<QPushButton *>(QStringLiteral("btnSerch"))->click();
        QCOMPARE(int(DeviceSearch::adapter(m_window.posted.last())), 3);
    }

    // A loaded cloud adapter is offered, but the dialog opens on the first adapter that searches a LAN.
    void opensOnAnAdapterOfTheLan()
    {
        SdkInfo cloud;
        // A valid entry with fac 0 stands for a loaded cloud adapter. It appears in the combo at
        // index 1, but the dialog skips it when choosing where to open.
        cloud.valid = 1;
        cloud.fac = 0;
        qstrncpy(cloud.info, "Cloud", sizeof cloud.info);
        CDataCenter::GetInstance()->SetSdkInfo(0, cloud);
        CDeviceSearchDialog dialog;
        QCOMPARE(dialog.adapterCombo()->itemText(1), QStringLiteral("Cloud"));
        QCOMPARE(dialog.adapterCombo()->currentText(), QStringLiteral("Pelmark"));
        dialog.findChild<QPushButton *>(QStringLiteral("btnSerch"))->click();
        QCOMPARE(int(DeviceSearch::adapter(m_window.posted.last())), 3);
    }

    // Three ticked rows, the middle one refused: the other two are added with the login's user,
    // password and group, logged and taken off; the refused one stays ticked.
    void addTickedDevicesWithOneLogin()
    {
        CDevicesWidget page;
        // Made with the page as parent, so the page owns it and the added devices reach the page's
        // table.
        auto *dialog = new CDeviceSearchDialog(&page);
        Search(*dialog,
               {{3, {Found("10.0.0.5", 80, 3), Found("10.0.0.6", 80, 3, "m6"), Found("10.0.0.7", 90, 3, "m7")}}});
        for (int row = 0; row < 3; ++row)
            Tick(dialog->table(), row);
        // With every row ticked, the check-all header reads 2, which is Qt::Checked.
        QCOMPARE(dialog->checkHeader()->checkState(), 2);
        // Someone adds the middle one meanwhile.
        DEVICE_INFO taken;
        taken.Clear();
        qstrcpy(taken.Adress, "10.0.0.6");
        taken.Port = 80;
        // The middle record now matches a device in the model by address and port, so adding it is
        // refused while the others go ahead.
        QVERIFY(CDataCenter::GetInstance()->AddDevice(&taken, 0) > 0);
        // Called to empty the log, so the check below sees only the entries made by this Add.
        TakeLogTexts();

        CDialogSeam::Scope seam;
        // The first dialog shown, the confirmation, is answered with 1. The login dialog that
        // follows is filled with group index 2, which is Floor.
        CDialogSeam::answerResult(1);
        CDialogSeam::answerWith([](QDialog *d) { return Answer(d, "operator", "pw 1", 2); });
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        QCOMPARE(CDialogSeam::shown().size(), 2);
        QCOMPARE(CDialogSeam::shown()[1].className, QStringLiteral("CDeviceLogindialog"));

        QCOMPARE(Column(dialog->table(), CDeviceSearchDialog::COL_IP), QStringList{"10.0.0.6"});
        QCOMPARE(dialog->table()->item(0, 0)->checkState(), Qt::Checked);
        QCOMPARE(dialog->countLabel()->text(), QStringLiteral("1"));
        QCOMPARE(TakeLogTexts(), (QStringList{"Add device, IP:10.0.0.7", "Add device, IP:10.0.0.5"}));
        DEVICE_INFO *added = CDataCenter::GetInstance()->FindDeviceByAddressPort("10.0.0.7:90");
        QVERIFY(added);
        QCOMPARE(QByteArray(added->UserName), QByteArray("operator"));
        QCOMPARE(QByteArray(added->PassWord), QByteArray("pw 1"));
        QCOMPARE(QByteArray(added->MAC), QByteArray("m7"));
        QCOMPARE(added->OrgID, int(Floor));
        QCOMPARE(added->DevFac, 3);
        added->Release();
        // No row carries id 0, so the page was refilled from the model rather than given
        // placeholder rows.
        QVERIFY(page.FindAllRow(0) < 0);
        QCOMPARE(page.tableAll()->rowCount(), 6); // refilled: the three, the one taken meanwhile, the two added
    }

    // One Add takes the top 499 ticked rows; the rest stay ticked for the next.
    void addTakesAtMost499Rows()
    {
        QList<VG_SEARCH_DEVICE_INFO> found;
        // Each its own address (a row is an address) and MAC (the model refuses a second device with one).
        for (int i = 0; i < 501; ++i)
            found << Found(
                QByteArray("10.2." + QByteArray::number(i / 250) + "." + QByteArray::number(i % 250 + 1)).constData(),
                20000 + i, 3, QByteArray("M" + QByteArray::number(i)).constData());
        CDeviceSearchDialog dialog;
        Search(dialog, {{3, found}});
        QCOMPARE(dialog.table()->rowCount(), 501);
        for (int row = 0; row < 501; ++row)
            Tick(dialog.table(), row);
        CDialogSeam::Scope seam;
        CDialogSeam::answerResult(1);
        CDialogSeam::answerWith([](QDialog *d) { return Answer(d, "admin", "pw"); });
        dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        // The top 499 rows, ports 20000 to 20498, are added. The two left are 20499 and 20500.
        QCOMPARE(dialog.table()->rowCount(), 2);
        QCOMPARE(Column(dialog.table(), CDeviceSearchDialog::COL_PORT), (QStringList{"20499", "20500"}));
        QCOMPARE(TakeLogTexts().size(), 499);
    }

    void addAsksForTicksAndStopsOnCancel()
    {
        CDeviceSearchDialog dialog;
        Search(dialog, {{3, {Found("10.0.0.5", 80, 3)}}});
        CDialogSeam::Scope seam;
        dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        // Add with nothing ticked shows only a hint. takeShown() also empties the list for the
        // next step.
        QCOMPARE(CDialogSeam::takeShown()[0].text, QStringLiteral("Please tick at least one device!"));
        Tick(dialog.table(), 0);
        CDialogSeam::answerResult(1);
        // The confirmation is accepted but the login dialog is cancelled: the row stays and no
        // device is added.
        CDialogSeam::answerButton(QStringLiteral("btnCancel"));
        dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        QCOMPARE(dialog.table()->rowCount(), 1);
        QVERIFY(!CDataCenter::GetInstance()->FindDeviceByAddressPort("10.0.0.5:80"));
    }

    // The change goes out with the edited block and the row's context; its answer renames the row,
    // and the stored record is found under the new address.
    void modifySendsTheNetworkChangeAndFollowsItsAnswer()
    {
        CDeviceSearchDialog dialog;
        // Adapter 10's record is used, since only its records open the network-settings dialog.
        Search(dialog, {{10, {Found("10.0.0.5", 80, 10)}}});
        // Selecting a cell of row 0 makes it the row that Modify works on.
        dialog.table()->setCurrentCell(0, 1);
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([](QDialog *d) {
            auto *modify = qobject_cast<CDeviceModifyDialog *>(d);
            modify->field(CDeviceModifyDialog::HINT_USER)->setText(QStringLiteral("admin"));
            modify->findChild<QLineEdit *>(QStringLiteral("linePassword"))->setText(QStringLiteral("secret"));
            modify->field(CDeviceModifyDialog::HINT_IP)->setText(QStringLiteral("10.0.0.50"));
            modify->field(CDeviceModifyDialog::HINT_PORT)->setText(QStringLiteral("8080"));
            modify->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            return d->result();
        });
        dialog.findChild<QPushButton *>(QStringLiteral("btnModify"))->click();
        QCOMPARE(m_live.posted.size(), 1);
        const Inner_Msg_t &sent = m_live.posted[0];
        QCOMPARE(sent.msgId, 275);
        VG_CONFIG_NET_COMMON block;
        LOGININFO context;
        // The change carries two raw blocks: the edited network block in text[0] and the login
        // context of the row in text[1].
        std::memcpy(&block, sent.text[0], sizeof block);
        std::memcpy(&context, sent.text[1], sizeof context);
        const uint8_t *ip = reinterpret_cast<const uint8_t *>(&block.dwIp);
        QCOMPARE((QList<int>{ip[0], ip[1], ip[2], ip[3]}), (QList<int>{10, 0, 0, 50}));
        const uint8_t *mask = reinterpret_cast<const uint8_t *>(&block.dwMask);
        QCOMPARE((QList<int>{mask[0], mask[1], mask[2], mask[3]}), (QList<int>{255, 255, 255, 0}));
        QCOMPARE(block.dwPort, 8080u);
        QCOMPARE(block.dwHttpPort, 80u); // the rest of the block as the search found it
        QCOMPARE(context.nFac, 10);
        // The context holds the address and port the device had before the change, with the user
        // and password typed into the dialog.
        QCOMPARE(context.nSearchValue, 0);
        QCOMPARE(QByteArray(context.szAddress), QByteArray("10.0.0.5"));
        QCOMPARE(context.nPort, 80);
        QCOMPARE(QByteArray(context.szUserName), QByteArray("admin"));
        QCOMPARE(QByteArray(context.szPassword), QByteArray("secret"));

        emit m_window.broadcasts->sig_ChangeOverNetDevInfoResult(0, context, block);
        QCOMPARE(dialog.table()->item(0, CDeviceSearchDialog::COL_IP)->text(), QStringLiteral("10.0.0.50"));
        QCOMPARE(dialog.table()->item(0, CDeviceSearchDialog::COL_PORT)->text(), QStringLiteral("8080"));
        VG_SEARCH_DEVICE_INFO stored;
        std::memset(&stored, 0, sizeof stored);
        qstrcpy(stored.szDevIP, "10.0.0.50");
        // Finding the record under the new address returns 0 and fills in its port, which shows
        // the stored search result was updated and not only the row.
        QCOMPARE(CDataCenter::GetInstance()->FindSearchResultByAddress(&stored), 0);
        QCOMPARE(stored.dwPort, 8080u);

        // A failed change says so and changes nothing.
        emit m_window.broadcasts->sig_ChangeOverNetDevInfoResult(-1, context, block);
        QCOMPARE(CDialogSeam::shown().last().text, QStringLiteral("Failed to change the device's network settings!"));
    }

    // Two dialogs alive each get their own copy of an answer's block: both follow it, and nothing
    // is freed twice.
    void twoDialogsTakeOneAnswer()
    {
        CDeviceSearchDialog first, second;
        Search(first, {{10, {Found("10.0.0.5", 80, 10)}}});
        // The second dialog is filled straight from the record the first one's search stored,
        // without a search of its own.
        second.slot_searchResult(0, 0, 10);
        LOGININFO context;
        std::memset(&context, 0, sizeof context);
        qstrcpy(context.szAddress, "10.0.0.5");
        context.nPort = 80;
        VG_CONFIG_NET_COMMON block;
        std::memset(&block, 0, sizeof block);
        const uint8_t next[4] = {10, 0, 0, 60};
        std::memcpy(&block.dwIp, next, 4);
        // A single emission reaches both dialogs. They renamed the row from the same answer, which
        // is only possible if each works on its own copy of the block.
        emit m_window.broadcasts->sig_ChangeOverNetDevInfoResult(0, context, block);
        QCOMPARE(first.table()->item(0, 1)->text(), QStringLiteral("10.0.0.60"));
        QCOMPARE(second.table()->item(0, 1)->text(), QStringLiteral("10.0.0.60"));
    }

    void modifyWithoutRowOrForOtherAdapters()
    {
        CDeviceSearchDialog dialog;
        Search(dialog, {{3, {Found("10.0.0.5", 80, 3)}}});
        CDialogSeam::Scope seam;
        // Modify with no row selected shows a hint.
        dialog.findChild<QPushButton *>(QStringLiteral("btnModify"))->click();
        QCOMPARE(CDialogSeam::takeShown()[0].text, QStringLiteral("Please select a device!"));
        dialog.table()->setCurrentCell(0, 1);
        // A row from adapter 3 opens nothing and sends nothing.
        dialog.findChild<QPushButton *>(QStringLiteral("btnModify"))->click();
        QVERIFY(CDialogSeam::shown().isEmpty());
        QVERIFY(m_live.posted.isEmpty());
    }

    void networkEntriesChecked_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("hint");
        // Each row names the field whose hint should show. HINT_NONE means every entry is accepted
        // and the dialog closes with 1.
        QTest::newRow("empty address") << ""
                                       << "255.0.0.0"
                                       << "" << int(CDeviceModifyDialog::HINT_IP);
        QTest::newRow("empty port") << "10.0.0.7"
                                    << "255.0.0.0"
                                    << "" << int(CDeviceModifyDialog::HINT_PORT);
        QTest::newRow("three parts") << "192.168.1"
                                     << "255.0.0.0"
                                     << "80" << int(CDeviceModifyDialog::HINT_IP);
        QTest::newRow("part above 255") << "10.0.0.300"
                                        << "255.0.0.0"
                                        << "80" << int(CDeviceModifyDialog::HINT_IP);
        QTest::newRow("letters in the mask") << "10.0.0.7"
                                             << "255.a.0.0"
                                             << "80" << int(CDeviceModifyDialog::HINT_MASK);
        // Ports are checked to lie in 1 to 65535: 0 and 65536 are refused, and 65535 is accepted
        // in the "good" row.
        QTest::newRow("port 0") << "10.0.0.7"
                                << "255.0.0.0"
                                << "0" << int(CDeviceModifyDialog::HINT_PORT);
        QTest::newRow("port 65536") << "10.0.0.7"
                                    << "255.0.0.0"
                                    << "65536" << int(CDeviceModifyDialog::HINT_PORT);
        QTest::newRow("port letters") << "10.0.0.7"
                                      << "255.0.0.0"
                                      << "8o" << int(CDeviceModifyDialog::HINT_PORT);
        QTest::newRow("good") << "10.0.0.7"
                              << "255.0.0.0"
                              << "65535" << int(CDeviceModifyDialog::HINT_NONE);
    }

    void networkEntriesChecked()
    {
        QFETCH(QString, ip);
        QFETCH(QString, mask);
        QFETCH(QString, port);
        QFETCH(int, hint);
        CDialogSeam::Scope seam;
        CDeviceModifyDialog dialog;
        dialog.SetSearchRecord(Found("10.0.0.5", 80, 10));
        QCOMPARE(dialog.field(CDeviceModifyDialog::HINT_GATEWAY)->text(), QStringLiteral("10.0.0.254"));
        // Taken before editing so a refused entry can be shown to leave the whole block byte for
        // byte unchanged.
        const VG_CONFIG_NET_COMMON before = dialog.netBlock();
        dialog.field(CDeviceModifyDialog::HINT_IP)->setText(ip);
        dialog.field(CDeviceModifyDialog::HINT_MASK)->setText(mask);
        dialog.field(CDeviceModifyDialog::HINT_PORT)->setText(port);
        CDialogSeam::answerButton(QStringLiteral("btnOk"));
        // OK is pressed by the seam. A refused entry keeps the dialog open, so exec() returns 0.
        const int result = dialog.exec();
        QCOMPARE(dialog.shownHint(), hint);
        QCOMPARE(result, hint == CDeviceModifyDialog::HINT_NONE ? 1 : 0);
        if (hint != CDeviceModifyDialog::HINT_NONE) {
            QVERIFY(std::memcmp(&before, &dialog.netBlock(), sizeof before) == 0);
            return;
        }
        // On success the block holds the typed address in memory byte order, 10, 0, 0, 7.
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&dialog.netBlock().dwIp);
        QCOMPARE((QList<int>{bytes[0], bytes[1], bytes[2], bytes[3]}), (QList<int>{10, 0, 0, 7}));
        QCOMPARE(dialog.netBlock().dwPort, 65535u);
    }

    void loginDialogAsksForAUserAndListsGroupsDepthFirst()
    {
        CDialogSeam::Scope seam;
        CDeviceLogindialog dialog;
        // Three groups, listed depth first, with "Floor" third.
        QCOMPARE(dialog.groupCombo()->count(), 3);
        QCOMPARE(dialog.groupCombo()->itemText(2), QStringLiteral("Floor"));
        CDialogSeam::answerButton(QStringLiteral("btnOk"));
        // OK with an empty user name is refused and shows the user hint.
        QCOMPARE(dialog.exec(), 0);
        QVERIFY(!dialog.userHint()->isHidden());
        QCOMPARE(dialog.userHint()->text(), QStringLiteral("Please enter a user name!"));
        // A single space counts as a user name, and an empty password comes back as a null
        // QString. Group index 1 gives Site.
        CDialogSeam::answerWith([](QDialog *d) { return Answer(d, " ", "", 1); });
        QCOMPARE(dialog.exec(), 1);
        QCOMPARE(dialog.m_strUser, QStringLiteral(" "));
        QCOMPARE(dialog.m_strPassword, QString());
        QCOMPARE(dialog.m_nGroupId, int(Site));
    }

    void pageOpensADialogThatGoesWhenClosed()
    {
        CDevicesWidget page;
        page.findChild<QPushButton *>(QStringLiteral("btnAutoSearch"))->click();
        // The page makes the dialog as its own child, so it can be found there.
        QPointer<CDeviceSearchDialog> dialog = page.findChild<CDeviceSearchDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isModal());
        QVERIFY(dialog->isVisible());
        dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        // Cancel deletes the dialog later, not at once. The QPointer goes null only once that
        // deletion has run.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 30000);
    }
};

QTEST_MAIN(TestDeviceSearchDialog)
#include "TestDeviceSearchDialog.moc"
