/*
 * Drives CDeviceAddDialog through its form widgets: each test fills the line edits and combo
 * boxes, clicks add, save-and-continue or cancel, then checks the hint the dialog shows, what
 * CDataCenter holds, the log texts taken from the fixture and what reached the main window.
 * initTestCase shortens the CHintDialog toast times and installs m_window as the devices page
 * host. init gives every test a fresh data directory with adapter 0, "Cloud", added first, and
 * empties m_window's records. Modify tests pass a stored DEVICE_INFO to InitDevice and compare the
 * stored record before and after the save.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "DevicesFixture.h"
#include "app/CInitLanguage.h"
#include "pages/devices/CDeviceAddDialog.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CHintDialog.h"
#include "widgets/ComboRows.h"

using namespace DevicesFixture;

// The manual add and modify dialog: its checks, what it stores, the log it writes, and what it
// keeps of a stored device.
class TestDeviceAddDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Receives the messages the dialog posts to the main window and counts the adds it is told of.
    // It is installed as the page host for the whole run and cleared before each test, so posted
    // and adds only hold what the current test caused.
    FakeWindow m_window;

    // Walks the data center's device iteration and releases each DEVICE_INFO it is handed. Refusal
    // tests compare this count before and after a click to prove nothing was stored.
    static int DeviceCount()
    {
        CDataCenter *center = CDataCenter::GetInstance();
        int count = 0;
        for (DEVICE_INFO *d = center->GetFirstDevice(); d; d = center->GetNextDevice()) {
            ++count;
            d->Release();
        }
        return count;
    }

    // Sets the five text fields directly, without typing. The default password "pw" is the one
    // addStoresTheDeviceAndLogsIt later expects in the stored record.
    static void Fill(CDeviceAddDialog &dialog, const QString &name, const QString &address, const QString &port,
                     const QString &user, const QString &password = QStringLiteral("pw"))
    {
        const CDeviceAddDialog::Form &f = dialog.form();
        f.lineDeviceName->setText(name);
        f.lineIPDomain->setText(address);
        f.linePort->setText(port);
        f.lineUserName->setText(user);
        f.linePassword->setText(password);
    }

    // Selects by item data, not by position, so the method id is found wherever the list puts it.
    // An id the list lacks gives findData -1, and setCurrentIndex(-1) leaves no method selected.
    static void SelectMethod(CDeviceAddDialog &dialog, int method)
    {
        QComboBox *methods = dialog.form().cmbMethod;
        methods->setCurrentIndex(methods->findData(method));
    }

    // Same lookup as SelectMethod, by adapter id among the offered models.
    static void SelectModel(CDeviceAddDialog &dialog, int fac)
    {
        QComboBox *models = dialog.form().cmbModel;
        models->setCurrentIndex(models->findData(fac));
    }

    // Item data in list order, so a test compares both which ids are offered and their order.
    static QList<int> Values(const QComboBox *combo)
    {
        QList<int> values;
        for (int i = 0; i < combo->count(); ++i)
            values << combo->itemData(i).toInt();
        return values;
    }

    // A text of `count` copies of a three-byte character.
    static QString Wide(int count) { return QString(count, QChar(0x20AC)); }

private slots:
    // The toast times are cut so that every toast is gone within cleanup's 30 ms wait: 1 + 5 + 5 +
    // 10 is 21 ms.
    void initTestCase()
    {
        QVERIFY(SetupProcess());
        CHintDialog::Times fast = CHintDialog::CurrentTimes();
        fast.slideMs = 1;
        fast.stayMs = 5;
        fast.fadeMs = 5;
        fast.closeMs = 10;
        CHintDialog::SetTimes(fast);
        CDevicesPageHost::Set(&m_window);
    }
    // Start returns the temporary data directory; a null one fails the test before anything runs
    // on stale state.
    void init()
    {
        m_dir = Start();
        QVERIFY(m_dir);
        AddAdapter(0, "Cloud"); // first in the list, as in the program's
        m_window.posted.clear();
        m_window.adds = 0;
    }
    void cleanup()
    {
        // The toasts close themselves.
        QTest::qWait(30);
    }
    void cleanupTestCase() { CDevicesPageHost::Set(nullptr); }

    // Each row breaks one thing, and the dialog must name the first bad field: hint 1 is the name,
    // 2 the address, 3 the port, 4 the user or password. The "name first" row leaves everything
    // empty and still expects hint 1, so the name is checked before the others.
    void badEntriesAreRefusedOneAtATime_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("hint");
        QTest::addColumn<QString>("text");
        const QString pw = QStringLiteral("pw");
        QTest::newRow("empty name") << 0 << ""
                                    << "10.1.1.1"
                                    << "80"
                                    << "admin" << pw << 1 << "Please enter a device name.";
        QTest::newRow("empty address") << 0 << "Cam"
                                       << ""
                                       << "80"
                                       << "admin" << pw << 2 << "The IP/domain name or cloud ID cannot be empty!";
        QTest::newRow("empty user") << 0 << "Cam"
                                    << "10.1.1.1"
                                    << "80"
                                    << "" << pw << 4 << "Please enter a user name.";
        QTest::newRow("name first") << 0 << ""
                                    << ""
                                    << ""
                                    << "" << pw << 1 << "Please enter a device name.";
        // Blanks alone are not taken as an empty address: they get the wrong-address text rather
        // than the empty-address one.
        QTest::newRow("address of blanks") << 0 << "Cam"
                                           << "   "
                                           << "80"
                                           << "admin" << pw << 2 << "Wrong domain name or IP address";
        // 85 three-byte characters make exactly 255 bytes; the added "x" makes 256, one byte over
        // the limit.
        QTest::newRow("address over 255 bytes") << 1 << "Cam" << Wide(85) + "x"
                                                << "80"
                                                << "admin" << pw << 2 << "Wrong domain name or IP address";
        QTest::newRow("empty port") << 0 << "Cam"
                                    << "10.1.1.1"
                                    << ""
                                    << "admin" << pw << 3 << "The device port cannot be empty!";
        QTest::newRow("port 0") << 0 << "Cam"
                                << "10.1.1.1"
                                << "0"
                                << "admin" << pw << 3 << "The port must be from 1 to 65535!";
        QTest::newRow("port 70000") << 0 << "Cam"
                                    << "10.1.1.1"
                                    << "70000"
                                    << "admin" << pw << 3 << "The port must be from 1 to 65535!";
        // With method 1 and a domain name, a negative port is refused by the same range check as 0
        // and 70000.
        QTest::newRow("port -1") << 1 << "Cam"
                                 << "cam.example"
                                 << "-1"
                                 << "admin" << pw << 3 << "The port must be from 1 to 65535!";
        QTest::newRow("port abc") << 0 << "Cam"
                                  << "10.1.1.1"
                                  << "abc"
                                  << "admin" << pw << 3 << "The port must be from 1 to 65535!";
        // This address and port belong to a fixture device, so the add is refused as a duplicate
        // with the name field flagged.
        QTest::newRow("same address and port")
            << 0 << "Cam"
            << "192.168.1.20"
            << "8000"
            << "admin" << pw << 1 << "The device name, IP address or MAC address already exists!";
        // 22 three-byte characters are 66 bytes, over the 63-byte limit; the user and password
        // rows use 64 one-byte characters.
        QTest::newRow("name over 63 bytes") << 0 << Wide(22) << "10.1.1.1"
                                            << "80"
                                            << "admin" << pw << 1 << "The text is too long!";
        QTest::newRow("user over 63 bytes") << 0 << "Cam"
                                            << "10.1.1.1"
                                            << "80" << QString(64, 'u') << pw << 4 << "The text is too long!";
        QTest::newRow("password over 63 bytes") << 0 << "Cam"
                                                << "10.1.1.1"
                                                << "80"
                                                << "admin" << QString(64, 'p') << 4 << "The text is too long!";
    }
    // A refused entry must leave everything untouched: no device stored, no log text and nothing
    // posted to the main window.
    void badEntriesAreRefusedOneAtATime()
    {
        QFETCH(int, method);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, hint);
        QFETCH(QString, text);
        CDeviceAddDialog dialog;
        // A null device opens the dialog for adding; a stored device opens it for modifying.
        dialog.InitDevice(0, nullptr);
        SelectMethod(dialog, method);
        Fill(dialog, name, address, port, user, password);
        const int before = DeviceCount();
        QTest::mouseClick(dialog.form().btnadd, Qt::LeftButton);
        QCOMPARE(dialog.shownHint(), hint);
        QCOMPARE(dialog.shownHintText(), text);
        QCOMPARE(DeviceCount(), before);
        QVERIFY(TakeLogTexts().isEmpty());
        QVERIFY(m_window.posted.isEmpty());
    }

    // A valid add stores every chosen value, closes the dialog and writes one log line.
    void addStoresTheDeviceAndLogsIt()
    {
        CDeviceAddDialog dialog;
        dialog.InitDevice(0, nullptr);
        // The group list holds the three fixture groups in pre-order, so index 2 is the nested
        // Floor group.
        QCOMPARE(Values(dialog.form().cmbGroup).size(), 3); // Root, Site, Floor in pre-order
        QCOMPARE(dialog.form().cmbGroup->itemText(2), QStringLiteral("Floor"));
        dialog.form().cmbGroup->setCurrentIndex(2);
        // Type index 1 is stored as DevType 2, as checked below.
        dialog.form().cmbType->setCurrentIndex(1);
        // Model data 9 is the adapter id; it comes back as DevFac 9.
        dialog.form().cmbModel->setCurrentIndex(dialog.form().cmbModel->findData(9));
        // Texts are simplified; the 63 bytes of a three-byte name fit exactly.
        Fill(dialog, Wide(21), QStringLiteral("  10.1.1.9 "), QStringLiteral("8080"), QStringLiteral(" op  one "));
        // No hint shown and the dialog hidden mean the add passed every check.
        QTest::mouseClick(dialog.form().btnadd, Qt::LeftButton);
        QCOMPARE(dialog.shownHint(), 0);
        QVERIFY(dialog.isHidden());
        DEVICE_INFO *found = CDataCenter::GetInstance()->FindDeviceByAddressPort("10.1.1.9:8080");
        QVERIFY(found);
        // The record is read before the found pointer is released.
        const DEVICE_INFO added = StoredDevice(found->ID);
        found->Release();
        QCOMPARE(QString::fromUtf8(added.DevName), Wide(21));
        // Simplification also squeezes the inner run of blanks: " op  one " becomes "op one".
        QCOMPARE(QString::fromUtf8(added.UserName), QStringLiteral("op one"));
        QCOMPARE(QString::fromUtf8(added.PassWord), QStringLiteral("pw"));
        QCOMPARE(added.OrgID, int(Floor));
        QCOMPARE(added.DevType, 2);
        QCOMPARE(added.DevFac, 9);
        // bIp 0 comes from the default first method, which was never changed.
        QCOMPARE(added.bIp, 0);
        QCOMPARE(TakeLogTexts(), QStringList{"Add device, IP:10.1.1.9"});
    }

    void saveAndContinueKeepsTheDialogOpen()
    {
        // Auto-fill is turned off to show that the port and user defaults come back on
        // save-and-continue anyway.
        CAppContext::GetInstance()->m_bDeviceAutoFill = false;
        CDeviceAddDialog dialog;
        dialog.InitDevice(0, nullptr);
        dialog.form().cmbType->setCurrentIndex(2);
        dialog.form().cmbGroup->setCurrentIndex(1);
        dialog.show();
        Fill(dialog, QStringLiteral("One"), QStringLiteral("10.2.0.1"), QStringLiteral("81"), QStringLiteral("u"));
        QTest::mouseClick(dialog.form().btnSaveContinue, Qt::LeftButton);
        // Unlike add, save-and-continue keeps the dialog open for the next device.
        QVERIFY(dialog.isVisible());
        const CDeviceAddDialog::Form &f = dialog.form();
        // Name and address emptied, first group, the defaults back although auto-fill is off.
        QVERIFY(f.lineDeviceName->text().isEmpty());
        QVERIFY(f.lineIPDomain->text().isEmpty());
        QCOMPARE(f.cmbGroup->currentIndex(), 0);
        QCOMPARE(f.linePort->text(), QStringLiteral("8000"));
        QCOMPARE(f.lineUserName->text(), QStringLiteral("admin"));
        // The device type survives the reset, so a run of similar devices needs one type choice.
        QCOMPARE(f.cmbType->currentIndex(), 2);
        Fill(dialog, QStringLiteral("Two"), QStringLiteral("10.2.0.2"), QStringLiteral("81"), QStringLiteral("u"));
        QTest::mouseClick(f.btnSaveContinue, Qt::LeftButton);
        // Each save-and-continue tells the main window of one add.
        QCOMPARE(m_window.adds, 2);
        QCOMPARE(TakeLogTexts(), (QStringList{"Add device, IP:10.2.0.1", "Add device, IP:10.2.0.2"}));
        QVERIFY(dialog.isVisible());
        // Cancel is the way out of the continued dialog.
        QTest::mouseClick(f.btnCancel, Qt::LeftButton);
        QVERIFY(dialog.isHidden());
    }

    // The method list depends on the context's settings and on the selected model.
    void methodsFollowSettingsAndModel()
    {
        CAppContext *context = CAppContext::GetInstance();
        {
            // Without InitDevice and with the settings at their defaults, only methods 0 and 1 are
            // offered.
            CDeviceAddDialog dialog;
            SelectModel(dialog, 0);
            QCOMPARE(Values(dialog.form().cmbMethod), (QList<int>{0, 1}));
        }
        // With these three settings on, the list grows to six methods for adapter 0.
        context->m_nP2p = 0x0F;
        context->m_bDisableHsCloud = true;
        context->m_bCloudLogin = true;
        CDeviceAddDialog dialog;
        dialog.InitDevice(0, nullptr);
        SelectModel(dialog, 0);
        const CDeviceAddDialog::Form &f = dialog.form();
        QCOMPARE(Values(f.cmbMethod), (QList<int>{0, 1, 3, 7, 8, 9}));
        // A cloud method hides the port and asks for the cloud id; its port is not checked.
        SelectMethod(dialog, 7);
        // The port field is hidden, so an empty port cannot block a cloud method.
        QVERIFY(f.linePort->isHidden());
        QCOMPARE(f.labIPDomain->text(), QStringLiteral("Cloud ID:"));
        // A model with an adapter id replaces the list, one without restores it.
        f.cmbModel->setCurrentIndex(f.cmbModel->findData(9));
        // Adapter 9 brings its own list of methods in place of the six.
        QCOMPARE(Values(f.cmbMethod), (QList<int>{0, 1, 3}));
        QCOMPARE(f.cmbMethod->itemText(2), QStringLiteral("Cloud"));
        // The port is left empty on purpose: with method 3 it is not checked, and the log names
        // the cloud ID instead of an IP.
        Fill(dialog, QStringLiteral("P2P"), QStringLiteral("ABCD1234"), QString(), QStringLiteral("u"));
        SelectMethod(dialog, 3);
        QTest::mouseClick(f.btnadd, Qt::LeftButton);
        QCOMPARE(TakeLogTexts(), QStringList{"Add device, cloud ID:ABCD1234"});
    }

    // The dialog opens on an adapter that reaches devices by address: the cloud one finds nothing
    // on a LAN. Its methods are those of an address.
    void opensOnAnAdapterOfTheLan()
    {
        // The default model is not adapter 0 although that adapter is listed first.
        CDeviceAddDialog dialog;
        dialog.InitDevice(0, nullptr);
        const CDeviceAddDialog::Form &f = dialog.form();
        QVERIFY(f.cmbModel->findData(0) >= 0);
        QVERIFY(f.cmbModel->currentIndex() >= 0);
        QVERIFY(ComboRowValue(f.cmbModel, f.cmbModel->currentIndex()) != 0);
        QCOMPARE(ComboRowValue(f.cmbMethod, f.cmbMethod->currentIndex()), 0);
        // isVisibleTo is used because the dialog itself is never shown.
        QVERIFY(f.linePort->isVisibleTo(&dialog));
        QCOMPARE(f.labIPDomain->text(), QStringLiteral("IP/Domain Name:"));
    }

    // Only adapters whose library loaded are offered: a device added for another could never log
    // in. A stored device of such an adapter still shows its model when it is modified.
    void onlyLoadedAdaptersAreOffered()
    {
        // The false marks adapter 5 as not loaded, so the model list keeps only the loaded 0, 3
        // and 9.
        AddAdapter(5, "Brisolt", false);
        {
            CDeviceAddDialog dialog;
            dialog.InitDevice(0, nullptr);
            QCOMPARE(Values(dialog.form().cmbModel), (QList<int>{0, 3, 9}));
        }
        // The stored device is given the unloaded adapter; in modify mode its model is still shown
        // by name but cannot be changed.
        EditDevice(Recorder, [](DEVICE_INFO &d) { d.DevFac = 5; });
        DEVICE_INFO *device = CDataCenter::GetInstance()->FindDevice(Recorder);
        CDeviceAddDialog dialog;
        dialog.InitDevice(0, device);
        device->Release();
        QCOMPARE(dialog.form().cmbModel->currentText(), QStringLiteral("Brisolt"));
        QVERIFY(!dialog.form().cmbModel->isEnabled());
    }

    // With no adapter's library loaded there is nothing a device could log in with: nothing is added
    // and the operator is told why, instead of a device of adapter 0 being stored.
    void nothingIsAddedWhenNoAdapterLoaded()
    {
        // Every fixture adapter is replaced by an unloaded one, which leaves the model list empty.
        for (int fac : {0, 3, 9})
            AddAdapter(fac, "unloaded", false);
        CDeviceAddDialog dialog;
        dialog.InitDevice(0, nullptr);
        QCOMPARE(dialog.form().cmbModel->count(), 0);
        const int before = DeviceCount();
        Fill(dialog, QStringLiteral("Gate"), QStringLiteral("10.0.0.77"), QStringLiteral("37777"), QStringLiteral("u"));
        QTest::mouseClick(dialog.form().btnadd, Qt::LeftButton);
        QCOMPARE(DeviceCount(), before);
        QCOMPARE(m_window.adds, 0);
        // The hint text is compared after translation, so the check does not depend on the
        // interface language.
        QCOMPARE(dialog.shownHintText(),
                 CInitLanguage::GetInstance()->translate(
                     QStringLiteral("Device.No adapter library was loaded: no device can be added.")));
        QVERIFY(TakeLogTexts().isEmpty());
    }

    // A device added by method 9 is not stored locally: the dialog posts one message to the main
    // window carrying the cloud id and the name instead.
    void vennelDevicesGoToTheCloudOnly()
    {
        CAppContext::GetInstance()->m_bCloudLogin = true;
        CDeviceAddDialog dialog;
        dialog.InitDevice(0, nullptr);
        SelectModel(dialog, 0);
        SelectMethod(dialog, 9);
        const int before = DeviceCount();
        Fill(dialog, QStringLiteral("Yard"), QStringLiteral("VN42"), QString(), QStringLiteral("u"));
        QTest::mouseClick(dialog.form().btnadd, Qt::LeftButton);
        QCOMPARE(DeviceCount(), before);
        QVERIFY(TakeLogTexts().isEmpty());
        QCOMPARE(m_window.posted.size(), 1);
        // text[0] holds the cloud id and text[1] the device name.
        QCOMPARE(m_window.posted[0].msgId, 212);
        QCOMPARE(QString::fromUtf8(m_window.posted[0].text[0]), QStringLiteral("VN42"));
        QCOMPARE(QString::fromUtf8(m_window.posted[0].text[1]), QStringLiteral("Yard"));
    }

    void modifyChangesOnlyNameUserAndPassword_data()
    {
        QTest::addColumn<int>("devType");
        QTest::addColumn<int>("connect");
        QTest::addColumn<int>("fac");
        QTest::addColumn<int>("group");
        // Values the lists do not offer: IPC6000, HVR, connect types 2 and 16, an unlisted adapter,
        // a group that is gone.
        QTest::newRow("IPC6000") << 3 << 0 << 3 << 2;
        QTest::newRow("HVR") << 5 << 0 << 3 << 2;
        QTest::newRow("serial") << 4 << 2 << 3 << 2;
        QTest::newRow("Olvar") << 2 << 16 << 3 << 2;
        QTest::newRow("unlisted adapter") << 4 << 0 << 77 << 2;
        QTest::newRow("group gone") << 4 << 0 << 3 << 99;
    }
    // The device is set up with values the dialog's lists cannot show, and a MAC, to prove that
    // saving writes back none of them.
    void modifyChangesOnlyNameUserAndPassword()
    {
        QFETCH(int, devType);
        QFETCH(int, connect);
        QFETCH(int, fac);
        QFETCH(int, group);
        EditDevice(Recorder, [&](DEVICE_INFO &d) {
            d.DevType = devType;
            d.bIp = connect;
            d.DevFac = fac;
            d.OrgID = group;
            qstrcpy(d.MAC, "P2P-ID");
        });
        const DEVICE_INFO before = StoredDevice(Recorder);
        DEVICE_INFO *device = CDataCenter::GetInstance()->FindDevice(Recorder);
        CDeviceAddDialog dialog;
        dialog.InitDevice(0, device);
        device->Release();
        const CDeviceAddDialog::Form &f = dialog.form();
        // Modify mode hides save-and-continue, renames add to "Save" and locks type, address and
        // port.
        QVERIFY(f.btnSaveContinue->isHidden());
        QCOMPARE(f.btnadd->text(), QStringLiteral("Save"));
        QVERIFY(!f.cmbType->isEnabled() && !f.lineIPDomain->isEnabled() && !f.linePort->isEnabled());
        f.lineDeviceName->setText(QStringLiteral("Renamed"));
        f.lineUserName->setText(QStringLiteral("operator"));
        f.linePassword->setText(QStringLiteral("newpw"));
        QTest::mouseClick(f.btnadd, Qt::LeftButton);
        // Hint 0 means the save passed its checks despite the unlisted type, adapter or group.
        QCOMPARE(dialog.shownHint(), 0);
        const DEVICE_INFO after = StoredDevice(Recorder);
        QCOMPARE(QString::fromUtf8(after.DevName), QStringLiteral("Renamed"));
        QCOMPARE(QString::fromUtf8(after.UserName), QStringLiteral("operator"));
        QCOMPARE(QString::fromUtf8(after.PassWord), QStringLiteral("newpw"));
        // Every field the dialog cannot edit must match the snapshot taken before it opened.
        QCOMPARE(after.DevType, before.DevType);
        QCOMPARE(after.bIp, before.bIp);
        QCOMPARE(after.DevFac, before.DevFac);
        QCOMPARE(after.OrgID, before.OrgID);
        QCOMPARE(after.Port, before.Port);
        QCOMPARE(QByteArray(after.Adress), QByteArray(before.Adress));
        QCOMPARE(QByteArray(after.MAC), QByteArray("P2P-ID"));
        // The save writes exactly one log line.
        QCOMPARE(TakeLogTexts().size(), 1);
    }

    // Modifying through the page's row button must update the row, keep the stored password when
    // the field is left empty, and log an edit.
    void modifyFromTheRowKeepsAnEmptyPasswordAndLogs()
    {
        CDevicesWidget page;
        CDeviceTableView *all = page.tableAll();
        QPushButton *modify = all->cellWidget(0, CDevicesWidget::COL_OPERATION)->findChild<QPushButton *>("btnModify");
        CDialogSeam::Scope seam;
        // The seam hands over the dialog the page shows; the callback edits it, saves, and returns
        // the dialog's own result as its answer.
        CDialogSeam::answerWith([](QDialog *shown) {
            auto *dialog = static_cast<CDeviceAddDialog *>(shown);
            dialog->form().lineDeviceName->setText(QStringLiteral("Main recorder"));
            dialog->form().linePassword->clear();
            QTest::mouseClick(dialog->form().btnadd, Qt::LeftButton);
            return dialog->result();
        });
        QTest::mouseClick(modify, Qt::LeftButton);
        // shown() records each dialog the page opened, with its title.
        QCOMPARE(CDialogSeam::shown().size(), 1);
        QCOMPARE(CDialogSeam::shown()[0].title, QStringLiteral("Modify"));
        // The row follows the main window's update; an empty password keeps the stored one.
        QCOMPARE(all->text(0, CDevicesWidget::COL_NAME), QStringLiteral("Main recorder"));
        // "secret" is the stored password the field was cleared of.
        QCOMPARE(QByteArray(StoredDevice(Recorder).PassWord), QByteArray("secret"));
        QCOMPARE(TakeLogTexts(), QStringList{"Edit device, IP:192.168.1.20"});
    }

    // The device is deleted while its modify dialog is open; saving then does nothing at all.
    void modifyOfADeletedDeviceDoesNothing()
    {
        DEVICE_INFO *device = CDataCenter::GetInstance()->FindDevice(Camera);
        CDeviceAddDialog dialog;
        dialog.InitDevice(0, device);
        device->Release();
        dialog.show();
        CDataCenter::GetInstance()->DeleteDevice(Camera);
        QTest::mouseClick(dialog.form().btnadd, Qt::LeftButton);
        // Still visible, no hint and no log: the save is dropped without a message.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.shownHint(), 0);
        QVERIFY(TakeLogTexts().isEmpty());
    }

    void longTextsAreCutAtACharacterBoundary()
    {
        // An address of 255 bytes fits its field, but not beside the log's prefix.
        CDeviceAddDialog dialog;
        dialog.InitDevice(0, nullptr);
        SelectMethod(dialog, 1);
        // 85 three-byte characters, 255 bytes, fill the address field exactly, so the add is
        // accepted.
        Fill(dialog, QStringLiteral("Far"), Wide(85), QStringLiteral("80"), QStringLiteral("u"));
        QTest::mouseClick(dialog.form().btnadd, Qt::LeftButton);
        QCOMPARE(dialog.shownHint(), 0);
        // The log line is read from the GUI message queue; 0 means a message was there.
        Inner_Msg_t msg;
        QCOMPARE(CAppContext::GetInstance()->PopGuiMessage(&msg), 0);
        const QByteArray logged(msg.text[0]);
        // The 15-byte "Add device, IP:" prefix leaves 240 bytes, exactly 80 whole characters, so a
        // cut at a character boundary gives between 251 and 255 bytes.
        QVERIFY(logged.size() <= 255);
        QVERIFY(logged.size() > 250);
        // Whole characters only: the bytes read back to the same text.
        QCOMPARE(QString::fromUtf8(logged).toUtf8(), logged);
        QVERIFY(QString::fromUtf8(logged).startsWith(QStringLiteral("Add device, IP:") + QChar(0x20AC)));
        QVERIFY(!QString::fromUtf8(logged).contains(QChar(QChar::ReplacementCharacter)));
        // The stored address is whole.
        DEVICE_INFO *found =
            CDataCenter::GetInstance()->FindDeviceByAddressPort((Wide(85) + ":80").toUtf8().constData());
        QVERIFY(found);
        found->Release();
    }

    // The page shows the dialog taller than its form, for adding and for modifying: the painted
    // background must reach the dialog's bottom edge, or a bare strip shows under the buttons.
    void backgroundFillsTheShownDialog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("add") << "btnAdd";
        QTest::newRow("modify") << "btnModify";
    }
    // The dialog is opened from the page's own button, by object name, in both add and modify
    // mode.
    void backgroundFillsTheShownDialog()
    {
        QFETCH(QString, button);
        CDevicesWidget page;
        QPushButton *open = page.findChild<QPushButton *>(button);
        QVERIFY(open);
        QRect filled, whole;
        CDialogSeam::Scope seam;
        // The callback shows the dialog and runs the event loop so its layout takes effect,
        // records the geometry of the child named "background" and the dialog's rect, then hides
        // it and answers 0.
        CDialogSeam::answerWith([&](QDialog *shown) {
            shown->show();
            QApplication::processEvents();
            const QWidget *background = shown->findChild<QWidget *>(QStringLiteral("background"));
            filled = background ? background->geometry() : QRect();
            whole = shown->rect();
            shown->hide();
            return 0;
        });
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(CDialogSeam::shown().size(), 1);
        // The page's dialog is more than 360 pixels tall, so the check would catch a background
        // that stops at the form.
        QVERIFY(whole.height() > 360);
        // The background must reach the dialog's bottom edge and span its full width.
        QCOMPARE(filled.bottom(), whole.bottom());
        QCOMPARE(filled.width(), whole.width());
    }
};

// Creates the application object the widgets need and runs every private slot in order, with init
// and cleanup around each.
QTEST_MAIN(TestDeviceAddDialog)
#include "TestDeviceAddDialog.moc"
