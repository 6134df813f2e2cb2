// The device list's second half in the program as its start builds it, on the device simulator:
// every device deleted from the list, found again by a LAN search through each of the six adapter
// families, added back with the search login, then logged in and out from its row; one device
// deleted from its row and added back with Return typed in the search login. The installation
// lost its cloud adapter's library while "SDKInfo.xml" still lists it: the search does not offer it.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "DeviceSearchRoad.h"
#include "ProgramFixture.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/TabTypes.h"
#include "model/CDataCenter.h"
#include "pages/devices/CDeviceSearchDialog.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "widgets/CCheckBoxHeaderView.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CPortTable.h"

using namespace ProgramFixture;

namespace {
const QStringList kFamilies{"Pelmark", "Dorvane", "Ferrund", "Tamsel", "Calvest", "Brisolt"};

QStringList Column(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

QStringList Column(const CDeviceTableView *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->text(row, column);
    return texts;
}
} // namespace

class TestProgramDeviceSearch : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;
    CDevicesWidget *m_page = nullptr;

    CDevicesWidget *devicesPage()
    {
        if (QWidget *page = CGuiCenter::GetInstance()->PeekPage(TAB_DEVICES))
            return qobject_cast<CDevicesWidget *>(page);
        m_window->AddNewTab();
        if (auto *tile = m_window->currentWidget()->findChild<QAbstractButton *>(QStringLiteral("Device")))
            tile->click();
        return qobject_cast<CDevicesWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_DEVICES));
    }

    // 1 logged in, 0 not, -1 no device on that port.
    static int LoginState(int port)
    {
        CDataCenter *center = CDataCenter::GetInstance();
        int state = -1;
        for (DEVICE_INFO *d = center->GetFirstDevice(); d; d = center->GetNextDevice()) {
            if (d->Port == port) {
                DEVICE_INFO::FieldLock fields(*d);
                state = d->loginHandle != 0 ? 1 : 0;
            }
            d->Release();
        }
        return state;
    }

private slots:
    void initTestCase()
    {
        QStringList devices;
        for (int i = 0; i < kFamilies.size(); ++i)
            devices << Device(kFamilies[i].toLower(), kFamilies[i],
                              i % 2 ? QStringLiteral("NVR") : QStringLiteral("IPC"), 1)
                    + QStringLiteral(" mac=\"02:00:00:00:02:%1\" serial=\"SN%1\"").arg(i + 10);
        m_window = Start(m_sim, devices);
        QVERIFY(m_window);
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
        m_page = devicesPage();
        QVERIFY(m_page);
        m_window->setCurrentWidget(m_page);
    }

    void cleanupTestCase() { Finish(m_window); }

    // The dialog as the page opens it offers the adapters that loaded, and its first choice ends.
    void searchOffersOnlyLoadedAdapters()
    {
        CDialogSeam::Scope seam;
        m_page->findChild<QPushButton *>(QStringLiteral("btnAutoSearch"))->click();
        QPointer<CDeviceSearchDialog> dialog = m_page->findChild<CDeviceSearchDialog *>();
        QVERIFY(dialog);
        QStringList offered;
        for (int i = 1; i < dialog->adapterCombo()->count(); ++i)
            offered << dialog->adapterCombo()->itemText(i);
        offered.sort();
        QStringList families = kFamilies;
        families.sort();
        QCOMPARE(offered, families);
        QCOMPARE(dialog->adapterCombo()->currentIndex(), 1);
        dialog->findChild<QPushButton *>(QStringLiteral("btnSerch"))->click();
        QVERIFY(!dialog->form()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(dialog->form()->isEnabled(), kWait);
        QCOMPARE(CDialogSeam::shown().size(), 0); // ended by its answers, not by its bound
        dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, kWait);
    }

    // Manual Add, as the page's Add button opens it, offers the same adapters: the cloud adapter
    // whose library is gone is not among them.
    void manualAddOffersOnlyLoadedAdapters()
    {
        CDialogSeam::Scope seam;
        QStringList offered;
        CDialogSeam::answerWith([&offered](QDialog *dialog) {
            const auto *models = dialog->findChild<QComboBox *>(QStringLiteral("cmbModel"));
            for (int i = 0; models && i < models->count(); ++i)
                offered << models->itemText(i);
            dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
            return dialog->result();
        });
        QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("btnAdd")), Qt::LeftButton);
        QCOMPARE(CDialogSeam::takeShown().size(), 1);
        offered.sort();
        QStringList families = kFamilies;
        families.sort();
        QCOMPARE(offered, families);
    }

    void deleteSearchAndAddBack()
    {
        CDeviceTableView *table = m_page->tableAll();
        QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), kFamilies.size(), kWait);
        // The toolbar deletes every ticked row.
        {
            CDialogSeam::Scope seam;
            emit m_page->checkHeader()->sig_HeardCheck(true);
            CDialogSeam::answerResult(1);
            m_page->findChild<QPushButton *>(QStringLiteral("btnDelete"))->click();
        }
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(m_page->allCount()->text(), QStringLiteral("0"));

        m_page->findChild<QPushButton *>(QStringLiteral("btnAutoSearch"))->click();
        auto *dialog = m_page->findChild<CDeviceSearchDialog *>();
        QVERIFY(dialog);
        CPortTable *found = dialog->table();
        // All adapters: the simulator's devices share its one address, which is listed once.
        dialog->adapterCombo()->setCurrentIndex(0);
        dialog->findChild<QPushButton *>(QStringLiteral("btnSerch"))->click();
        QVERIFY(!dialog->form()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(dialog->form()->isEnabled(), kWait);
        QCOMPARE(Column(found, CDeviceSearchDialog::COL_IP), QStringList{"127.0.0.1"});

        // Adapter by adapter each family's device is found and added back with the search login.
        QStringList models, ports;
        for (int i = 1; i < dialog->adapterCombo()->count(); ++i) {
            dialog->adapterCombo()->setCurrentIndex(i);
            dialog->findChild<QPushButton *>(QStringLiteral("btnSerch"))->click();
            QTRY_VERIFY_WITH_TIMEOUT(dialog->form()->isEnabled(), kWait);
            QCOMPARE(found->rowCount(), 1);
            QCOMPARE(found->item(0, CDeviceSearchDialog::COL_MODEL)->text(), dialog->adapterCombo()->itemText(i));
            models << found->item(0, CDeviceSearchDialog::COL_MODEL)->text();
            ports << found->item(0, CDeviceSearchDialog::COL_PORT)->text();
            CDialogSeam::Scope seam;
            AnswerAddingEveryRow(dialog, QStringLiteral("admin"), QStringLiteral("admin"));
            dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            QCOMPARE(found->rowCount(), 0);
        }
        models.sort();
        QStringList families = kFamilies;
        families.sort();
        QCOMPARE(models, families);
        QStringList expected;
        for (int port : m_sim.ports)
            expected << QString::number(port);
        ports.sort();
        expected.sort();
        QCOMPARE(ports, expected);
        QCOMPARE(table->rowCount(), kFamilies.size());
        dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->findChild<CDeviceSearchDialog *>(), kWait);

        // Added to the automatic login: each comes online.
        for (int port : m_sim.ports)
            QTRY_COMPARE_WITH_TIMEOUT(LoginState(port), 1, kWait);
    }

    // The row's button logs the device out and in again through the engine.
    void rowLogsOutAndIn()
    {
        CDeviceTableView *table = m_page->tableAll();
        const int port = m_sim.ports.at(0); // the Pelmark camera
        const int row = Column(table, CDevicesWidget::COL_PORT).indexOf(QString::number(port));
        QVERIFY(row >= 0);
        auto *login =
            table->cellWidget(row, CDevicesWidget::COL_OPERATION)->findChild<QPushButton *>(QStringLiteral("btnLogin"));
        QTRY_VERIFY_WITH_TIMEOUT(login->isChecked(), kWait);
        login->click();
        QTRY_COMPARE_WITH_TIMEOUT(LoginState(port), 0, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!login->isChecked(), kWait);
        login->click();
        QTRY_COMPARE_WITH_TIMEOUT(LoginState(port), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(login->isChecked(), kWait);
    }

    // A device deleted from its row is found again and added back by the search login typed as an
    // operator types: the user name, Tab on to OK, a click back into the password, the password and
    // Return there.
    void addedBackWithReturnInTheSearchLogin()
    {
        CDeviceTableView *table = m_page->tableAll();
        const int port = m_sim.ports.at(2); // the Ferrund recorder
        int row = Column(table, CDevicesWidget::COL_PORT).indexOf(QString::number(port));
        QVERIFY(row >= 0);
        {
            CDialogSeam::Scope seam;
            DeleteRow(table, row);
        }
        QCOMPARE(LoginState(port), -1);

        m_page->findChild<QPushButton *>(QStringLiteral("btnAutoSearch"))->click();
        auto *dialog = m_page->findChild<CDeviceSearchDialog *>();
        QVERIFY(dialog);
        dialog->adapterCombo()->setCurrentIndex(dialog->adapterCombo()->findText(QStringLiteral("Ferrund")));
        dialog->findChild<QPushButton *>(QStringLiteral("btnSerch"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->form()->isEnabled(), kWait);
        QCOMPARE(dialog->table()->rowCount(), 1);
        CDialogSeam::Scope seam;
        emit dialog->checkHeader()->sig_HeardCheck(true);
        CDialogSeam::answerResult(1);
        QStringList steps;
        CDialogSeam::answerWith([&steps](QDialog *login) {
            login->show();
            QApplication::setActiveWindow(login);
            if (!QTest::qWaitForWindowActive(login))
                return 0;
            auto *user = login->findChild<QLineEdit *>(QStringLiteral("lineUserName"));
            auto *password = login->findChild<QLineEdit *>(QStringLiteral("linePassword"));
            auto *ok = login->findChild<QPushButton *>(QStringLiteral("btnOk"));
            auto clickInto = [](QWidget *field) {
                QTest::mouseClick(field, Qt::LeftButton);
                return QTest::qWaitFor([field] { return QApplication::focusWidget() == field; });
            };
            if (!clickInto(user))
                return 0;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("admin"));
            for (int i = 0; i < 10 && QApplication::focusWidget() != ok; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            steps << (QApplication::focusWidget() == ok ? "tab on OK" : "tab elsewhere");
            if (!clickInto(password))
                return 0;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("admin"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            steps << (login->isVisible() ? "open" : "closed");
            return login->result();
        });
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        QCOMPARE(steps, (QStringList{"tab on OK", "closed"}));
        QCOMPARE(dialog->table()->rowCount(), 0);
        dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->findChild<CDeviceSearchDialog *>(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(LoginState(port), 1, kWait);
        row = Column(table, CDevicesWidget::COL_PORT).indexOf(QString::number(port));
        QVERIFY(row >= 0);
    }
};

QTEST_MAIN(TestProgramDeviceSearch)
#include "TestProgramDeviceSearch.moc"
