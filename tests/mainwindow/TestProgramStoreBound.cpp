// The size bound of the data folder's stores met in the program as main() builds it on the device
// simulator: every road that adds or changes devices or their groups, driven as the operator drives
// it, with the device list's file ("data.xml") at the bound the start reads back. Each is refused before
// anything changes and says so in words: the file stays byte for byte as it was, nothing of the
// change waits in memory (a save writes the same bytes), the list shows what it showed, no toast
// says the devices were added or that the list could not be saved. A real second start of the
// program (this program run again, under the same bound) then reads every device the file holds,
// with the change of a device that fitted after the refused group changes, and has no kept file to
// tell of. The bound is lowered to the file's size and a few bytes, or to
// 1 MiB for an import of which a part would fit; the real bound is met by the device store's own
// test (test_model_store_writes).
#include <QtTest>

#include "DeviceImportRoad.h"
#include "DeviceSearchRoad.h"
#include "mainwindow/CloudSignIn.h"
#include "mainwindow/DragAndDrop.h"
#include "mainwindow/ProgramFixture.h"
#include "mainwindow/SaveTroubleText.h"
#include "mainwindow/TabTypes.h"
#include "mainwindow/TreeMenu.h"
#include "model/CDataCenter.h"
#include "model/DeviceFileAddresses.h"
#include "model/GroupChannelEntry.h"
#include "model/LoweredSizeBound.h"
#include "model/SaveTroubleNotice.h"
#include "model/StoreResult.h"
#include "pages/devices/CDeviceSearchDialog.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CLoginvennel.h"
#include "pages/liveview/CDeviceTreeMenu.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/LiveViewPageFactory.h"
#include "pages/settings/SettingsFixture.h"
#include "pages/users/StartupLogin.h"
#include "widgets/CCheckBoxHeaderView.h"
#include "widgets/CPortTable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <cstring>

using namespace ProgramFixture;

namespace {
// What the file can still take when the bound is the file's size and this.
const qint64 kRoom = 64;
const qint64 kMiB = 1 << 20;
// Enough devices of the longest texts the import takes to pass 1 MiB: about 2.4 KB each in
// "data.xml", about 0.5 KB in the list.
const int kDevices = 500;
// The Vennel account whose cameras the list has no room for.
const int kCameras = 3;
// Room for the short device of the ZQ account "zmix", not for its long one.
const qint64 kRoomForOne = 800;

QString DataPath()
{
    return WindowDataDir() + QStringLiteral("/data.xml");
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Devices on loopback with an adapter the program does not have, their name, address and user
// apostrophes up to the fields' lengths, each told apart by its number.
QByteArray ApostropheList(int count)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceList>\n";
    const QByteArray user(DEVICE_INFO::USER_LEN - 1, '\'');
    for (int i = 0; i < count; ++i) {
        const QByteArray number = QByteArray::number(i).rightJustified(7, '0');
        xml += "<Device Model=\"0\" devcFac=\"99\" devcType=\"2\" szDevName=\""
            + QByteArray(DEVICE_INFO::NAME_LEN - 1 - number.size(), '\'') + number + "\" szDevIP=\""
            + QByteArray(DEVICE_INFO::ADDRESS_LEN - 1 - number.size(), '\'') + number + "\" dwPort=\"9\" szUserName=\""
            + user + "\"/>\n";
    }
    return xml + "</DeviceList>\n";
}

// The toast that says `words`, waited for.
QString ToastSaying(const QString &words)
{
    QString told;
    const bool came = QTest::qWaitFor(
        [&] {
            for (const QString &toast : SettingsFixture::TakeToasts())
                if (toast.contains(words))
                    told = toast;
            return !told.isEmpty();
        },
        kWait);
    return came ? told : QStringLiteral("(no toast saying %1)").arg(words);
}

// Which start a process is: empty for the first, "second" for the one the first runs.
QByteArray StartKind()
{
    return qgetenv("KORVEL_BOUND_START");
}

enum Road { IMPORT, MANUAL_ADD, MODIFY, SEARCH_ADD, CLOUD_SIGN_IN, P2P_IMPORT };
enum GroupCommand { ADD_GROUP, SAVE_AND_CONTINUE, RENAME_GROUP, MOVE_GROUP, ADD_GROUP_CHANNEL };

// The groups made before the group commands: "North" with an id of more digits than the root's, so
// that a group dragged onto it grows the file.
const int kNorth = 700000;
// What the file can still take when the group commands meet the bound, and the name the device
// gets by a change that fits in it.
const qint64 kGroupRoom = 2;
const char *const kFittingName = "porch2";

// The groups by id, with their names and parents: what a refused command leaves as it was.
QStringList Groups()
{
    QStringList groups;
    GroupOrgRecord group;
    CDataCenter *center = CDataCenter::GetInstance();
    for (int r = center->GetFirstGroupOrg(&group); r == 0; r = center->GetNextGroupOrg(&group))
        groups << QStringLiteral("%1 %2 %3").arg(group.nId).arg(QString::fromUtf8(group.szName)).arg(group.nParentId);
    groups.sort();
    return groups;
}

// The group name dialog: `name` typed, `button` clicked; refused, the dialog stays and the
// operator cancels it. Whether it stayed.
CDialogSeam::Answer TypeGroupName(const QString &name, const char *button)
{
    return [=](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("lineGroudName"))->setText(name);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        const bool stayed = dialog->isVisible() && dialog->result() == 0;
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        return stayed ? 1 : 0;
    };
}

// ZQ accounts: "zfull" of four short devices; "zmix" of a short device and one whose name, user
// and password are apostrophes up to the list's lengths. Their groups are made at the start.
QByteArray ZQAccounts()
{
    const QByteArray apostrophes(63, '\'');
    QByteArray xml = "  <cloud service=\"zq\" user=\"zfull\" password=\"pw-zfull\">\n";
    for (int i = 0; i < 4; ++i)
        xml += "    <device id=\"ZF" + QByteArray::number(i) + "\" name=\"Shelf " + QByteArray::number(i) + "\"/>\n";
    return xml + "  </cloud>\n  <cloud service=\"zq\" user=\"zmix\" password=\"pw-zmix\">\n"
        + "    <device id=\"ZM0\" name=\"Till\"/>\n    <device id=\"ZM1\" name=\"" + apostrophes + "\" user=\""
        + apostrophes + "\" password=\"" + apostrophes + "\"/>\n  </cloud>\n";
}

QStringList Names(const CDeviceTableView *table)
{
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row)
        names << table->text(row, CDevicesWidget::COL_NAME);
    return names;
}

// The texts of the boxes the seam recorded, the dialogs' own runs left out.
QStringList BoxTexts(const QList<CDialogSeam::Shown> &shown)
{
    QStringList texts;
    for (const CDialogSeam::Shown &s : shown)
        if (!s.text.isEmpty())
            texts << s.text;
    return texts;
}
} // namespace

// The second start, in a process of its own: the devices "data.xml" holds are read, and no file
// was kept aside.
class SecondStart : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryDevice()
    {
        LoweredSizeBound bound(qEnvironmentVariableIntValue("KORVEL_BOUND_BYTES")); // the bound the first wrote under
        QVERIFY(StartDemoProgram());
        std::unique_ptr<FatherTabWidget> window = std::make_unique<FatherTabWidget>(nullptr, &StartRegistry());
        window->RestoreLastPage();
        {
            CDialogSeam::Scope seam;
            StartupLogin::TellKeptFiles(&StartRegistry());
            QVERIFY(CDialogSeam::shown().isEmpty());
        }
        const QStringList stored = DeviceFileAddresses(DataPath());
        QCOMPARE(stored.size(), qEnvironmentVariableIntValue("KORVEL_BOUND_DEVICES"));
        QVERIFY(CDataCenter::GetInstance()->GetDeviceIdByAddress(stored.value(0).toUtf8().constData()) > 0);
        DEVICE_INFO *device = CDataCenter::GetInstance()->FindDevice(
            CDataCenter::GetInstance()->GetDeviceIdByAddress(stored.value(0).toUtf8().constData()));
        QVERIFY(device);
        const QByteArray name(device->DevName);
        device->Release();
        QCOMPARE(name, qgetenv("KORVEL_BOUND_NAME"));
        QCOMPARE(CDataCenter::GetInstance()->DeviceIds().size(), stored.size());
        for (const QString &address : stored)
            QVERIFY2(CDataCenter::GetInstance()->GetDeviceIdByAddress(address.toUtf8().constData()) > 0,
                     qPrintable(address));
        window.reset();
    }
};

class TestProgramStoreBound : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;
    QTemporaryDir m_files;
    qint64 m_lastBound = 0;

    CDevicesWidget *DeviceList() { return ShowDeviceList(*m_window); }

    // This program run again as the program's next start; true when it passed.
    static bool RunSecondStart(int devices, qint64 bound)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVEL_BOUND_START"), QStringLiteral("second"));
        env.insert(QStringLiteral("KORVEL_BOUND_DEVICES"), QString::number(devices));
        env.insert(QStringLiteral("KORVEL_BOUND_BYTES"), QString::number(bound));
        env.insert(QStringLiteral("KORVEL_BOUND_NAME"), QString::fromLatin1(kFittingName));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("readsEveryDevice")});
        return process.waitForFinished(6 * kWait) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    // The operator's road; what the program said in words (a box, or a toast of the road's own).
    QString Drive(Road road, const QByteArray &list)
    {
        CDevicesWidget *page = DeviceList();
        switch (road) {
        case IMPORT: {
            const QString path = m_files.filePath(QStringLiteral("list.xml"));
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(list) != list.size())
                return QStringLiteral("(list not written)");
            out.close();
            CDialogSeam::Scope seam;
            ClickImport(page, path);
            return BoxTexts(CDialogSeam::takeShown()).join(QLatin1Char('|'));
        }
        case MANUAL_ADD:
        case MODIFY: {
            CDialogSeam::Scope seam;
            CDialogSeam::answerWith([road](QDialog *dialog) {
                auto field = [dialog](const char *name) { return dialog->findChild<QLineEdit *>(QLatin1String(name)); };
                if (road == MANUAL_ADD) {
                    field("lineIPDomain")->setText(QStringLiteral("127.0.9.9"));
                    field("linePort")->setText(QStringLiteral("9"));
                    field("lineUserName")->setText(QStringLiteral("admin"));
                }
                // Of apostrophes a name takes six times its length in the file.
                field("lineDeviceName")
                    ->setText(road == MANUAL_ADD ? QStringLiteral("gate") : QString(40, QLatin1Char('\'')));
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnadd")), Qt::LeftButton);
                // Refused, the dialog stays open for the operator to change or leave.
                const bool open = dialog->isVisible() || dialog->result() == 0;
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
                return open ? 0 : 1;
            });
            if (road == MANUAL_ADD) {
                QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnAdd")), Qt::LeftButton);
            } else {
                CDeviceTableView *table = page->tableAll();
                const int row = Names(table).indexOf(QStringLiteral("porch"));
                if (row < 0)
                    return QStringLiteral("(no row of the device)");
                QTest::mouseClick(table->cellWidget(row, CDevicesWidget::COL_OPERATION)
                                      ->findChild<QPushButton *>(QStringLiteral("btnModify")),
                                  Qt::LeftButton);
            }
            return BoxTexts(CDialogSeam::takeShown()).join(QLatin1Char('|'));
        }
        case SEARCH_ADD: {
            QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnAutoSearch")), Qt::LeftButton);
            auto *dialog = page->findChild<CDeviceSearchDialog *>();
            if (!dialog)
                return QStringLiteral("(no search)");
            dialog->adapterCombo()->setCurrentIndex(dialog->adapterCombo()->findText(QStringLiteral("Pelmark")));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnSerch")), Qt::LeftButton);
            if (!QTest::qWaitFor([dialog] { return dialog->form()->isEnabled() && dialog->table()->rowCount() == 1; },
                                 kWait))
                return QStringLiteral("(found %1)").arg(dialog->table()->rowCount());
            CDialogSeam::Scope seam;
            AnswerAddingEveryRow(dialog, QStringLiteral("admin"), QStringLiteral("admin"));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
            const QString told = BoxTexts(CDialogSeam::takeShown()).value(1); // after "Are you sure"
            const int left = dialog->table()->rowCount();
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
            if (!QTest::qWaitFor([page] { return !page->findChild<CDeviceSearchDialog *>(); }, kWait))
                return QStringLiteral("(search left open)");
            // Nothing added, every row found stays for another try.
            return left == 1 ? told : QStringLiteral("(%1 rows left)").arg(left);
        }
        case CLOUD_SIGN_IN: {
            CLoginvennel *login = CloudSignIn::OpenVennLogin(*m_window);
            if (!login)
                return QStringLiteral("(no login)");
            QTest::keyClicks(login->userEdit(), QStringLiteral("crowd"));
            QTest::keyClicks(login->passwordEdit(), CloudSignIn::Password(QStringLiteral("crowd")));
            CDialogSeam::Scope seam;
            QTest::mouseClick(login->loginButton(), Qt::LeftButton);
            return ToastSaying(QStringLiteral("cloud account"));
        }
        case P2P_IMPORT: {
            // The import dialog's P2P tab, the account typed in: `list` names it.
            CDialogSeam::Scope seam;
            CDialogSeam::answerWith([&list](QDialog *dialog) {
                dialog->show();
                auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("tabDeviceImport"));
                ClickTab(tabs, tabs->tabText(1));
                QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("lineUserName")),
                                 QString::fromUtf8(list));
                QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("linePassword")),
                                 QStringLiteral("pw-") + QString::fromUtf8(list));
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnImport")), Qt::LeftButton);
                return dialog->result();
            });
            QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnImport")), Qt::LeftButton);
            return ToastSaying(QStringLiteral("P2P"));
        }
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        CHintDialog::Times times;
        times.stayMs = times.closeMs = 10 * kWait; // toasts stay until the test has read them
        CHintDialog::SetTimes(times);
        // The porch camera of a family whose adapter the tree does not have: the search finds the
        // yard camera alone.
        QVERIFY(m_sim.start({Device(QStringLiteral("porch"), QStringLiteral("Dorvane"), QStringLiteral("IPC"), 1),
                             Device(QStringLiteral("yard"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1)
                                 + QStringLiteral(" mac=\"02:00:00:00:02:10\" serial=\"SN10\"")},
                            CloudSignIn::VennAccount("crowd", "CR", kCameras) + ZQAccounts()));
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
        QVERIFY(ReadyDemoInstallation(m_sim.dir.filePath(QStringLiteral("catalogue.xml"))));
        QVERIFY(StartDemoProgram());
        m_window = OpenMainWindow();
        QVERIFY(DeviceList());
        // The yard camera deleted from its row: the LAN search finds it to add back.
        CDeviceTableView *table = DeviceList()->tableAll();
        QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 2, kWait);
        const int row = Names(table).indexOf(QStringLiteral("yard"));
        QVERIFY(row >= 0);
        CDialogSeam::Scope seam;
        DeleteRow(table, row);
        QCOMPARE(Names(table), QStringList{QStringLiteral("porch")});
        // The ZQ accounts' groups, as an earlier import of theirs left them.
        for (const char *account : {"zfull", "zmix"}) {
            GroupOrgRecord group;
            std::strcpy(group.szName, account);
            QCOMPARE(m_window->AddGroupOrg(&group), 0);
        }
        // Written now rather than at the writer's thirtieth cycle.
        QCOMPARE(CDataCenter::GetInstance()->SaveDevicesNow(), 0);
    }

    void cleanupTestCase()
    {
        if (m_window)
            Finish(m_window);
    }

    void eachRoadAtTheBoundIsRefusedAndTold_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<qint64>("bound");    // 0: the store's size and kRoom
        QTest::addColumn<QString>("told");    // a pattern
        QTest::addColumn<QByteArray>("list"); // what an import reads
        const QString failed = QStringLiteral("Failed to import the device configuration file!\n");
        const QString beyond =
            QStringLiteral("its file would grow beyond \\d+ MB, which the program does not read back");
        QTest::newRow("import of a list none of which fits")
            << int(IMPORT) << qint64(0)
            << failed
                + QStringLiteral("The device list has room for 0 more of the file's devices: the next one, "
                                 "127\\.0\\.7\\.7, would take its file beyond \\d+ MB, which the program does not "
                                 "read back\\. Nothing was imported\\.")
            << QByteArray("<DeviceList><Device devcFac=\"99\" szDevIP=\"127.0.7.7\"/></DeviceList>");
        QTest::newRow("import of a list part of which fits") << int(IMPORT) << kMiB
                                                             << failed
                + QStringLiteral("The device list has room for [1-9]\\d\\d more of the file's devices: the next one, "
                                 "'+…, would take its file beyond \\d+ MB, which the program does not read back\\. "
                                 "Nothing was imported\\.") << ApostropheList(kDevices);
        QTest::newRow("manual add") << int(MANUAL_ADD) << qint64(0)
                                    << QStringLiteral("The device list has no room for this device: ") + beyond
                + QStringLiteral(" \\(64 bytes are left, the device needs \\d+\\)\\. Delete devices that are no "
                                 "longer needed to make room\\.")
                                    << QByteArray();
        QTest::newRow("modify") << int(MODIFY) << qint64(0)
                                << QStringLiteral("The device list has no room for this change: ") + beyond
                + QStringLiteral(" \\(64 bytes are left, the change needs \\d+\\)\\. Shorter texts need less\\.")
                                << QByteArray();
        QTest::newRow("LAN search add") << int(SEARCH_ADD) << qint64(0)
                                        << QStringLiteral("The device list has room for 0 of the 1 devices to add: ")
                + beyond + QStringLiteral("\\. None was added\\.")
                                        << QByteArray();
        QTest::newRow("cloud sign-in") << int(CLOUD_SIGN_IN) << qint64(0)
                                       << QStringLiteral(
                                              "The cloud account's 3 cameras do not fit in the device list: ")
                + beyond + QStringLiteral(" \\(64 bytes are left, the cameras need \\d+\\)\\. Nothing was changed\\.")
                                       << QByteArray();
        QTest::newRow("P2P import") << int(P2P_IMPORT) << qint64(0)
                                    << QStringLiteral("Failed to import the devices for P2P!\nThe device list has no "
                                                      "room for 4 of the account's devices: ")
                + beyond + QStringLiteral(" \\(64 bytes are left\\)\\. Not imported: ZF0, ZF1, ZF2, …")
                                    << QByteArray("zfull");
    }
    void eachRoadAtTheBoundIsRefusedAndTold()
    {
        QFETCH(int, road);
        QFETCH(qint64, bound);
        QFETCH(QString, told);
        QFETCH(QByteArray, list);
        CDataCenter *center = CDataCenter::GetInstance();
        XMLDeviceInfo *store = center->GetDeviceStore();
        QTRY_VERIFY_WITH_TIMEOUT(!store->IsChanged(), kWait);
        const QByteArray before = Read(DataPath());
        QCOMPARE(store->StoredSize(), qint64(before.size()));
        const QStringList rows = Names(DeviceList()->tableAll());
        const int devices = center->DeviceIds().size();
        SettingsFixture::TakeToasts();
        m_lastBound = bound > 0 ? bound : before.size() + kRoom;
        LoweredSizeBound lowered(m_lastBound);

        const QString said = Drive(Road(road), list);
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(told)).match(said).hasMatch(),
                 qPrintable(said));
        // Nothing changed, nothing waits in memory: a save writes the same bytes.
        QCOMPARE(center->DeviceIds().size(), devices);
        QVERIFY(!store->IsChanged());
        QCOMPARE(center->SaveDevicesNow(), 0);
        QCOMPARE(Read(DataPath()), before);
        QCOMPARE(Names(DeviceList()->tableAll()), rows);
        QCOMPARE(DeviceList()->tableVenn()->rowCount(), 0);
        // No word of an addition, nor of a save that failed.
        const QString tooLarge = SaveTroubleText::Text(SaveTroubleNotice::TOO_LARGE_KEPT, center->DataFilePath());
        for (const QString &toast : SettingsFixture::TakeToasts()) {
            QVERIFY2(!toast.contains(QLatin1String("successfully")), qPrintable(toast));
            QVERIFY2(toast != tooLarge, qPrintable(toast));
        }
    }

    // The group commands as the operator gives them (the tree's menu and its name dialog, a drag),
    // and a group channel added (no operator road adds one): refused before anything changes and
    // told with what is left.
    void eachGroupCommandAtTheBoundIsRefusedAndTold_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("Add Group from the tree's menu") << int(ADD_GROUP);
        QTest::newRow("the name dialog's Save and Continue") << int(SAVE_AND_CONTINUE);
        QTest::newRow("Edit Group, a longer name") << int(RENAME_GROUP);
        QTest::newRow("a group dragged onto a group") << int(MOVE_GROUP);
        QTest::newRow("a group channel added") << int(ADD_GROUP_CHANNEL);
    }
    void eachGroupCommandAtTheBoundIsRefusedAndTold()
    {
        QFETCH(int, command);
        CDataCenter *center = CDataCenter::GetInstance();
        XMLDeviceInfo *store = center->GetDeviceStore();
        if (center->GetGroupOrg(kNorth, nullptr) != 0) {
            GroupOrgRecord north, south;
            north.nId = kNorth;
            std::strcpy(north.szName, "North");
            std::strcpy(south.szName, "South");
            QCOMPARE(m_window->AddGroupOrg(&north), 0);
            QCOMPARE(north.nId, kNorth);
            QCOMPARE(m_window->AddGroupOrg(&south), 0);
            QCOMPARE(center->SaveDevicesNow(), 0);
        }
        auto *live = qobject_cast<CLiveViewWidget *>(PageOf(*m_window, TAB_LIVEVIEW, QStringLiteral("LiveView")));
        QVERIFY(live && ClickPageTab(*m_window, live));
        COrganizationswnd *panel = LiveViewPageTree(live);
        QVERIFY(panel);
        CDeviceTreeWidget *tree = panel->Devicetree();
        QTRY_VERIFY_WITH_TIMEOUT(NodeItem(panel, OrgTreeNode::Group, QStringLiteral("South")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!store->IsChanged(), kWait);
        const QByteArray before = Read(DataPath());
        const QStringList groups = Groups();
        LoweredSizeBound lowered(before.size() + kGroupRoom);

        CDialogSeam::Scope seam;
        bool offered = false;
        switch (GroupCommand(command)) {
        case ADD_GROUP:
            CDialogSeam::answerWith(TypeGroupName(QStringLiteral("East"), "btnOk"));
            offered = !ChooseInTreeMenu(tree, nullptr, CDeviceTreeMenu::AddGroup).isEmpty();
            break;
        case SAVE_AND_CONTINUE:
            CDialogSeam::answerWith(TypeGroupName(QStringLiteral("East"), "btnSaveContinue"));
            offered = !ChooseInTreeMenu(tree, nullptr, CDeviceTreeMenu::AddGroup).isEmpty();
            break;
        case RENAME_GROUP:
            CDialogSeam::answerWith(TypeGroupName(QStringLiteral("North by the long road"), "btnOk"));
            offered = !ChooseInTreeMenu(tree, NodeItem(panel, OrgTreeNode::Group, QStringLiteral("North")),
                                        CDeviceTreeMenu::EditGroup)
                           .isEmpty();
            break;
        case MOVE_GROUP: {
            QTreeWidgetItem *south = NodeItem(panel, OrgTreeNode::Group, QStringLiteral("South"));
            QTreeWidgetItem *north = NodeItem(panel, OrgTreeNode::Group, QStringLiteral("North"));
            QDrag *drag = south && north ? DragFromItem(tree, south) : nullptr;
            QVERIFY(drag);
            tree->scrollToItem(north);
            offered = DropAt(tree->window(), tree->viewport()->mapToGlobal(tree->visualItemRect(north).center()),
                             drag->mimeData());
            break;
        }
        case ADD_GROUP_CHANNEL: {
            GroupChannelEntry entry;
            entry.nDeviceId = center->DeviceIds().value(0);
            entry.nGroupId = kNorth;
            entry.nChannel = 0;
            QCOMPARE(center->AddGroupChannel(entry), int(STORE_TOO_LARGE));
            QVERIFY(!store->VideoChannelExists(entry.nDeviceId, kNorth, 0));
            offered = true;
            break;
        }
        }
        QVERIFY(offered);
        const QStringList told = BoxTexts(CDialogSeam::takeShown());
        if (command != ADD_GROUP_CHANNEL)
            QCOMPARE(told,
                     QStringList(QStringLiteral("The device list has no room for this group change: its file would "
                                                "grow beyond 0 MB, which the program does not read back (2 bytes "
                                                "are left). Shorter names need less.")));
        // Nothing changed, nothing waits in memory: a save writes the same bytes.
        QCOMPARE(Groups(), groups);
        QVERIFY(!store->IsChanged());
        QCOMPARE(center->SaveDevicesNow(), 0);
        QCOMPARE(Read(DataPath()), before);
        QVERIFY(!NodeItem(panel, OrgTreeNode::Group, QStringLiteral("East")));
        QCOMPARE(NodeItem(panel, OrgTreeNode::Group, QStringLiteral("South"))->parent(),
                 NodeItem(panel, OrgTreeNode::Device, QStringLiteral("porch"))->parent());
    }

    // After the refused group changes a change of a device that fits is judged and written; the
    // next start reads it.
    void aDeviceChangeThatFitsIsKept()
    {
        CDataCenter *center = CDataCenter::GetInstance();
        const QByteArray before = Read(DataPath());
        LoweredSizeBound lowered(before.size() + kGroupRoom);
        CDevicesWidget *page = DeviceList();
        CDeviceTableView *table = page->tableAll();
        const int row = Names(table).indexOf(QStringLiteral("porch"));
        QVERIFY(row >= 0);
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([](QDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("lineDeviceName"))
                ->setText(QString::fromLatin1(kFittingName));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnadd")), Qt::LeftButton);
            return dialog->result();
        });
        QTest::mouseClick(table->cellWidget(row, CDevicesWidget::COL_OPERATION)
                              ->findChild<QPushButton *>(QStringLiteral("btnModify")),
                          Qt::LeftButton);
        QCOMPARE(BoxTexts(CDialogSeam::takeShown()), QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(!center->GetDeviceStore()->IsChanged(), kWait);
        QVERIFY(Read(DataPath()).contains(QByteArray("DevName=\"") + kFittingName + '"'));
    }

    // A P2P import of which a part fits: the devices that fit come in, and the operator reads how
    // many and which the list refused, with what is left, which is what the file can still take.
    // The device taken is then deleted from its row, as the operator would.
    void aP2PImportPartOfWhichFitsSaysBoth()
    {
        CDataCenter *center = CDataCenter::GetInstance();
        XMLDeviceInfo *store = center->GetDeviceStore();
        QTRY_VERIFY_WITH_TIMEOUT(!store->IsChanged(), kWait);
        SettingsFixture::TakeToasts();
        m_lastBound = Read(DataPath()).size() + kRoomForOne;
        LoweredSizeBound lowered(m_lastBound);

        const QString said = Drive(P2P_IMPORT, "zmix");
        const QRegularExpressionMatch told =
            QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral(
                                   "1 of the account's devices were imported for P2P\\.\nThe device list has no room "
                                   "for 1 of the account's devices: its file would grow beyond \\d+ MB, which the "
                                   "program does not read back \\((\\d+) bytes are left\\)\\. Not imported: ZM1")))
                .match(said);
        QVERIFY2(told.hasMatch(), qPrintable(said));
        QVERIFY(center->GetDeviceIdByAddress("ZM0") > 0);
        QCOMPARE(center->GetDeviceIdByAddress("ZM1"), 0);
        QCOMPARE(center->SaveDevicesNow(), 0);
        QCOMPARE(told.captured(1).toLongLong(), m_lastBound - Read(DataPath()).size());

        CDeviceTableView *table = DeviceList()->tableAll();
        QTRY_VERIFY_WITH_TIMEOUT(Names(table).contains(QStringLiteral("Till")), kWait);
        CDialogSeam::Scope seam;
        DeleteRow(table, Names(table).indexOf(QStringLiteral("Till")));
        QCOMPARE(center->GetDeviceIdByAddress("ZM0"), 0);
        QCOMPARE(center->SaveDevicesNow(), 0);
    }

    // The program's next start, under the bound the last road met, reads every device.
    void aRealSecondStartReadsEveryDevice()
    {
        const int devices = DeviceFileAddresses(DataPath()).size();
        QCOMPARE(devices, 1);
        const QByteArray file = Read(DataPath());
        Finish(m_window);
        QCOMPARE(Read(DataPath()), file);
        // Under 1 MiB, which the other stores of the folder need; the file never grew past the lowest.
        QVERIFY(m_lastBound <= kMiB);
        QVERIFY(RunSecondStart(devices, kMiB));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    if (StartKind() == "second") {
        SecondStart start;
        return QTest::qExec(&start, argc, argv);
    }
    TestProgramStoreBound test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestProgramStoreBound.moc"
