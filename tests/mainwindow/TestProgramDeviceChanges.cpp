// Who may change the devices and their groups, in the main window as the program builds it: users
// made in the stores before the start log in through the login dialog. A user without the Devices
// right is offered none of the commands that change devices or groups (the tree's menus, a drop
// inside the tree); each one reached anyway (the page host that the tree and its dialogs call, the
// buttons of the device list page) is refused, said on screen and written to the operation log, and
// no store changes. A user who holds the right runs the same commands and they are done. A group's
// delete removes its devices the way every removal goes: what names them leaves every store, and
// each device gets its row in the operation log.
#include <QtTest>

#include "RightsFixture.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CloseByButton.h"
#include "mainwindow/DeviceImportRoad.h"
#include "mainwindow/DragAndDrop.h"
#include "mainwindow/LogRows.h"
#include "mainwindow/TreeMenu.h"
#include "model/CAlarmLinkConfig.h"
#include "model/CAlarmLinkDevice.h"
#include "model/CAlarmLinkEvent.h"
#include "model/CXmlBackUpManager.h"
#include "model/RoleInfoRecord.h"
#include "model/StoreResult.h"
#include "model/StoredDevice.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLRoleInfo.h"
#include "model/XMLTask.h"
#include "model/XMLWindow.h"
#include "pages/devices/CDeviceAddDialog.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/TableCheckBox.h"
#include "pages/liveview/CDeviceTreeMenu.h"
#include "pages/liveview/CLivePageHost.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/LiveViewPageFactory.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

using namespace RightsFixture;

namespace {
enum {
    Recorder = 10,
    Camera = 11,
    Yard = 12,
    Gate = 13,
    Door = 14,
    Porch = 15,
    North = 20,
    South = 21,
    West = 22,
    Spare = 23,
    Old = 24
};

enum Command {
    ADD_GROUP,
    RENAME_GROUP,
    DELETE_GROUP,
    MOVE_DEVICE,
    MOVE_GROUP,
    ADD_DEVICE,
    MODIFY_DEVICE,
    DELETE_DEVICE,
    DELETE_CHECKED,
    IMPORT
};

const QString kKeeper = QStringLiteral("keeper");
const QString kViewer = QStringLiteral("viewer");

QByteArray Device(int id, const char *name, int last, int group, int type = 2)
{
    return "<Device ID=\"" + QByteArray::number(id) + "\" bIp=\"0\" DevName=\"" + name + "\" Adress=\"127.0.0."
        + QByteArray::number(last)
        + "\" Port=\"1\" UserName=\"admin\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" "
        + "DevFac=\"99\" DevType=\"" + QByteArray::number(type) + "\" OrgID=\"" + QByteArray::number(group) + "\" />";
}

// The devices in their groups under the root group "DeviceGroud" (0).
bool WriteModel()
{
    const QByteArray devices = Device(Recorder, "NVR", 1, 0, 4) + Device(Camera, "CAM", 2, North)
        + Device(Yard, "YARD", 3, South) + Device(Gate, "GATE", 4, 0) + Device(Door, "DOOR", 5, 0)
        + Device(Porch, "PORCH", 6, Old);
    if (!WriteDeviceList(devices, 30))
        return false;
    QByteArray groups;
    const QList<QPair<int, QByteArray>> named{
        {North, "North"}, {South, "South"}, {West, "West"}, {Spare, "Spare"}, {Old, "Old"}};
    for (const auto &group : named)
        groups += "<Org ID=\"" + QByteArray::number(group.first) + "\" OrgName=\"" + group.second
            + "\" OrgID=\"0\" OrgType=\"0\" />";
    return WriteGroupsUnderRoot(groups);
}

QByteArray Read(const QString &name)
{
    QFile file(WindowDataDir() + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every store of the data folder by file name: what no refused command may change. The pages of the
// last run are written as the window closes, not by a command.
QMap<QString, QByteArray> Stores()
{
    QMap<QString, QByteArray> stores;
    for (const QString &name : QDir(WindowDataDir()).entryList({QStringLiteral("*.xml")}, QDir::Files))
        if (name != QLatin1String("LastPage.xml") && name != QLatin1String("preview.xml"))
            stores.insert(name, Read(name));
    return stores;
}

QString Translated(const char *key)
{
    return CInitLanguage::GetInstance()->translate(QString::fromLatin1(key));
}

bool HasDevice(int id)
{
    return StoredDevice(id).ID == id;
}

GroupOrgRecord Group(int id)
{
    GroupOrgRecord group;
    group.nId = -1;
    if (CDataCenter::GetInstance()->GetGroupOrg(id, &group) != 0)
        group.nId = -1;
    return group;
}

// Whether the command's change is in the model (the file follows with the store's next cycle).
bool Done(Command command)
{
    CDataCenter *center = CDataCenter::GetInstance();
    switch (command) {
    case ADD_GROUP: return center->FindGroupOrgIdByName("East") > 0;
    case RENAME_GROUP: return QByteArray(Group(West).szName) == "Westward";
    case DELETE_GROUP: return Group(North).nId < 0 && !HasDevice(Camera);
    case MOVE_DEVICE: return StoredDevice(Yard).OrgID == Spare;
    case MOVE_GROUP: return Group(Spare).nParentId == South;
    case ADD_DEVICE: return center->GetDeviceIdByAddress("127.0.0.9") > 0;
    case MODIFY_DEVICE: return QByteArray(StoredDevice(Recorder).DevName) == "Main NVR";
    case DELETE_DEVICE: return !HasDevice(Gate);
    case DELETE_CHECKED: return !HasDevice(Door);
    case IMPORT: return center->GetDeviceIdByAddress("127.0.3.1") > 0;
    }
    return false;
}

// What the refusal names.
QString Refused(Command command)
{
    switch (command) {
    case ADD_GROUP: return Translated("LiveView.Add Group");
    case RENAME_GROUP: return Translated("LiveView.Edit Group");
    case DELETE_GROUP: return Translated("LiveView.Delete Group");
    case MOVE_DEVICE: return Translated("LiveView.Move a device to another group");
    case MOVE_GROUP: return Translated("LiveView.Move a group into another group");
    case ADD_DEVICE: return Translated("Device.Add");
    case MODIFY_DEVICE: return Translated("Device.Modify");
    case DELETE_DEVICE:
    case DELETE_CHECKED: return Translated("Device.Delete");
    case IMPORT: return Translated("Device.Import");
    }
    return QString();
}

// The name dialog: the name typed and OK pressed.
CDialogSeam::Answer TypeName(const QString &name)
{
    return [=](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("lineGroudName"))->setText(name);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        return dialog->result();
    };
}

// The operator drags `item` of the tree and lets it go over `target`: whether the drop was taken.
bool Drop(CDeviceTreeWidget *tree, QTreeWidgetItem *item, QTreeWidgetItem *target)
{
    if (!item || !target)
        return false;
    QDrag *drag = DragFromItem(tree, item);
    if (!drag)
        return false;
    tree->scrollToItem(target);
    const QPoint at = tree->viewport()->mapToGlobal(tree->visualItemRect(target).center());
    return DropAt(tree->window(), at, drag->mimeData());
}

int RowOf(CDeviceTableView *table, int deviceId)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->model()->index(row, CDevicesWidget::COL_NAME).data(CDevicesWidget::ROLE_ID).toInt() == deviceId)
            return row;
    return -1;
}

// The button of the device's row, once the page has made its row's buttons.
QPushButton *RowButton(CDeviceTableView *table, int deviceId, const char *name)
{
    QPushButton *button = nullptr;
    const bool made = QTest::qWaitFor([&] {
        const int row = RowOf(table, deviceId);
        QWidget *cell = row >= 0 ? table->cellWidget(row, CDevicesWidget::COL_OPERATION) : nullptr;
        button = cell ? cell->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
        return button != nullptr;
    });
    return made ? button : nullptr;
}

// The operator's click, where there is something to click.
bool Click(QAbstractButton *button)
{
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// The device list for the operator's clicks: opened by its tile for a user who may, reached
// anyway (the page the registry made, shown on its own) for one who may not.
CDevicesWidget *DeviceList(FatherTabWidget &window, bool mayChange)
{
    if (mayChange)
        return ShowDeviceList(window);
    auto *page = qobject_cast<CDevicesWidget *>(CGuiCenter::GetInstance()->GetDevicesWidget());
    if (page)
        page->show();
    return page;
}
} // namespace

Q_DECLARE_METATYPE(Command)

class TestProgramDeviceChanges : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;

    // The operator's road to the command. True when the program offered it: the menu entry was
    // there, the drop was taken, the device list's button opened its dialog or asked.
    bool Operate(Command command, FatherTabWidget &window, bool mayChange)
    {
        COrganizationswnd *panel = nullptr;
        for (QWidget *page : window.findChildren<CLiveViewWidget *>())
            panel = panel ? panel : LiveViewPageTree(page);
        if (!panel)
            return false;
        CDeviceTreeWidget *tree = panel->Devicetree();
        auto menu = [&](QTreeWidgetItem *item, int action) { return !ChooseInTreeMenu(tree, item, action).isEmpty(); };
        switch (command) {
        case ADD_GROUP:
            CDialogSeam::answerWith(TypeName(QStringLiteral("East")));
            return menu(nullptr, CDeviceTreeMenu::AddGroup);
        case RENAME_GROUP:
            CDialogSeam::answerWith(TypeName(QStringLiteral("Westward")));
            return menu(FindNode(tree, OrgTreeNode::Group, West), CDeviceTreeMenu::EditGroup);
        case DELETE_GROUP:
            CDialogSeam::answerResult(1);
            return menu(FindNode(tree, OrgTreeNode::Group, North), CDeviceTreeMenu::DeleteGroup);
        case MOVE_DEVICE:
            return Drop(tree, FindNode(tree, OrgTreeNode::Device, Yard), FindNode(tree, OrgTreeNode::Group, Spare));
        case MOVE_GROUP:
            return Drop(tree, FindNode(tree, OrgTreeNode::Group, Spare), FindNode(tree, OrgTreeNode::Group, South));
        default: break;
        }
        CDevicesWidget *page = DeviceList(window, mayChange);
        if (!page)
            return false;
        CDeviceTableView *table = page->tableAll();
        const int shown = CDialogSeam::shown().size();
        switch (command) {
        case ADD_DEVICE:
            CDialogSeam::answerWith([](QDialog *d) {
                auto *dialog = qobject_cast<CDeviceAddDialog *>(d);
                const CDeviceAddDialog::Form &f = dialog->form();
                f.lineDeviceName->setText(QStringLiteral("Added cam"));
                f.lineIPDomain->setText(QStringLiteral("127.0.0.9"));
                f.linePort->setText(QStringLiteral("1"));
                f.lineUserName->setText(QStringLiteral("admin"));
                f.linePassword->setText(QStringLiteral("pw"));
                QTest::mouseClick(f.btnadd, Qt::LeftButton);
                return d->result();
            });
            Click(page->findChild<QPushButton *>(QStringLiteral("btnAdd")));
            break;
        case MODIFY_DEVICE:
            CDialogSeam::answerWith([](QDialog *d) {
                auto *dialog = qobject_cast<CDeviceAddDialog *>(d);
                dialog->form().lineDeviceName->setText(QStringLiteral("Main NVR"));
                QTest::mouseClick(dialog->form().btnadd, Qt::LeftButton);
                return d->result();
            });
            Click(RowButton(table, Recorder, "btnModify"));
            break;
        case DELETE_DEVICE:
            CDialogSeam::answerResult(1);
            Click(RowButton(table, Gate, "btndelete"));
            break;
        case DELETE_CHECKED:
            if (RowOf(table, Door) < 0)
                return false;
            ClickCheckBox(table, RowOf(table, Door));
            CDialogSeam::answerResult(1);
            Click(page->findChild<QPushButton *>(QStringLiteral("btnDelete")));
            break;
        case IMPORT: {
            const QString path = m_files.filePath(QStringLiteral("devices.xml"));
            QFile file(path);
            const QByteArray list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceList>\n    <Device Model=\"0\" "
                                    "devcFac=\"99\" devcType=\"2\" szDevName=\"imported\" szDevIP=\"127.0.3.1\" "
                                    "dwPort=\"9\" szUserName=\"admin\"/>\n</DeviceList>\n";
            if (!file.open(QIODevice::WriteOnly) || file.write(list) != list.size())
                return false;
            file.close();
            ClickImport(page, path);
            break;
        }
        default: return false;
        }
        return CDialogSeam::shown().size() > shown;
    }

    // The command reached without the tree's menu or drop: as the tree and its dialogs call the
    // main window. The result of that call.
    static int Reach(Command command)
    {
        CLivePageHost *host = CLiveViewWidget::PageHost();
        if (!host)
            return -1;
        GroupOrgRecord group;
        switch (command) {
        case ADD_GROUP: std::strcpy(group.szName, "East"); return host->AddGroupOrg(&group);
        case RENAME_GROUP:
            group = Group(West);
            std::strcpy(group.szName, "Westward");
            return host->EditGroupOrg(group);
        case DELETE_GROUP: return host->DelGroupOrg(North);
        case MOVE_DEVICE: return host->MoveDevice(Yard, Spare);
        case MOVE_GROUP: return host->MoveGroup(Spare, South);
        default: return 0; // the device list's buttons were the reach
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        QVERIFY(PrepareKeepingWindowProgram());
        QVERIFY(WriteModel());
        PrepareSkin(*qApp);
        // The store's cycle writes the model's changes; a short one keeps the test quick.
        XMLDeviceInfo::SetCycleIntervalMs(10);
        QCOMPARE(XMLRoleInfo::CreateDefaultFile(), 0);
        QCOMPARE(XMLUserInfo::CreateDefaultFile(), 0);
        QMap<QString, QString> channels;
        for (int device : {Recorder, Camera, Yard, Gate, Door, Porch})
            channels.insert(UserRights::ChannelKey(device, 0), QStringLiteral("31"));
        RoleInfoRecord staff;
        staff.name = QStringLiteral("staff");
        staff.right = UserRights::StoredMenuMask(UserRights::kAllMenuRights, staff.name);
        staff.channelRights = channels;
        QCOMPARE(XMLRoleInfo::AddRole(staff), 0);
        const int role = XMLRoleInfo::GetRoleId(staff.name).toInt();
        QVERIFY(role > 0);
        QCOMPARE(AddUser(kKeeper, role, UserRights::kAllMenuRights, channels), 0);
        QCOMPARE(AddUser(kViewer, role, UserRights::kAllMenuRights & ~UserRights::Devices, channels), 0);
        // A saved view that shows the porch's camera.
        QFile views(WindowDataDir() + QStringLiteral("/viewinfo.xml"));
        QVERIFY(views.open(QIODevice::WriteOnly));
        QVERIFY(views.write("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<ViewInfo>\n    <MaxID value=\"3\" />\n"
                            "    <ViewGroud><Groud id=\"1\" Name=\"Views\" /></ViewGroud>\n    <View><monitor id=\"2\" "
                            "Groudid=\"1\" ScreenNumber=\"4\" Name=\"porch\"><Wnd WndNo=\"0\" RealPlayType=\"2\" "
                            "DevID=\"15\" ChannelNo=\"0\" PlayStatus=\"1\" ShowType=\"0\" NerverFocus=\"4294967295\" "
                            "/></monitor></View>\n</ViewInfo>\n")
                > 0);
        views.close();
    }

    void init()
    {
        QVERIFY(WriteLastPage({TAB_LIVEVIEW}));
        CAppContext *context = CAppContext::GetInstance();
        context->m_nInitMode = 2;
        context->m_bRecoverPreview = false;
        // Each login here stands for a new process (switching user restarts the program): no live
        // page is in use yet, and the device rights the live trees AND together start empty.
        context->m_mapDeviceRights.clear();
        for (bool &used : context->m_bLivePageUsed)
            used = false;
    }

    // The administrator's delete of a group: its device's windows, rows and tree items go, and with
    // them its record-plan channel, tour channel, alarm link, the linked video of another alarm,
    // the users' and roles' rights on it and the saved view's window; the operation log names it.
    void aGroupDeleteLeavesNoReferenceAndLogsEachDevice()
    {
        QVERIFY(LogInAs(kKeeper));
        std::unique_ptr<FatherTabWidget> window = OpenMainWindow();
        CDataCenter *center = CDataCenter::GetInstance();
        center->GetBackupManager()->AddChannel(Porch, 0, "PORCH", 0);
        QVERIFY(center->GetBackupManager()->Save() >= 0);
        {
            XMLMonitorScheme *scheme = center->GetMonitorScheme();
            const auto lock = scheme->Lock();
            XMLPlan *plan = scheme->AddPlan("rounds");
            auto *task = new XMLTask(0, "porch", 4, 10);
            auto *shown = new XMLWindow(0);
            shown->AddChannel(Porch, 0, 0, 10, -1);
            task->SetWindow(shown);
            plan->AddTask(task);
        }
        QCOMPARE(center->GetMonitorScheme()->Save(), int(XMLMonitorScheme::OK));
        center->LockAlarmLinks();
        AlarmLinkPolicy porch;
        porch.DevID = Porch;
        center->GetAlarmLinkConfig()->AddDevice(Porch, 0, 0)->AddEvent(1);
        center->GetAlarmLinkConfig()->AddDevice(Recorder, 0, 0)->AddEvent(1)->AddPolicy(porch);
        center->UnlockAlarmLinks();
        QCOMPARE(center->SaveAlarmLinks(), int(CAlarmLinkConfig::OK));
        // What names the porch's camera, in each store.
        const QMap<QString, QByteArray> named{
            {"backup.xml", "DevID=\"15\""},    {"MonitorScheme.xml", "<Channel id=\"15\""},
            {"alarmlink.xml", "DevID=\"15\""}, {"userinfo.xml", "\"15:0\""},
            {"roleinfo.xml", "\"15:0\""},      {"viewinfo.xml", "DevID=\"15\""},
            {"data.xml", "ID=\"15\""}};
        for (auto it = named.cbegin(); it != named.cend(); ++it)
            QVERIFY2(Read(it.key()).contains(it.value()), qPrintable(it.key()));

        COrganizationswnd *panel = LiveViewPageTree(window->findChild<CLiveViewWidget *>());
        QVERIFY(panel);
        CDialogSeam::Scope seam;
        CDialogSeam::answerResult(1);
        QVERIFY(!ChooseInTreeMenu(panel->Devicetree(), FindNode(panel->Devicetree(), OrgTreeNode::Group, Old),
                                  CDeviceTreeMenu::DeleteGroup)
                     .isEmpty());
        QVERIFY(!HasDevice(Porch));
        QVERIFY(!FindNode(panel->Devicetree(), OrgTreeNode::Device, Porch));
        for (auto it = named.cbegin(); it != named.cend(); ++it)
            QTRY_VERIFY2(!Read(it.key()).contains(it.value()), qPrintable(it.key()));
        QTRY_VERIFY(OperationLogTexts().contains(Translated("Device.Del device,Ip:") + QStringLiteral("127.0.0.6")));
        QCOMPARE(QuitByCloseButton(*window, 60000), int(FatherTabWidget::EXIT_CODE_USER));
    }

    void aCommandThatChangesDevicesNeedsTheDevicesRight_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<bool>("mayChange");
        const QList<QPair<Command, const char *>> commands{{ADD_GROUP, "add a group"},
                                                           {RENAME_GROUP, "rename a group"},
                                                           {DELETE_GROUP, "delete a group"},
                                                           {MOVE_DEVICE, "drag a device to a group"},
                                                           {MOVE_GROUP, "drag a group to a group"},
                                                           {ADD_DEVICE, "add a device"},
                                                           {MODIFY_DEVICE, "modify a device"},
                                                           {DELETE_DEVICE, "delete a device"},
                                                           {DELETE_CHECKED, "delete the ticked devices"},
                                                           {IMPORT, "import a device list"}};
        // Every refusal first: the stores are those of the start then.
        for (const auto &command : commands)
            QTest::newRow(qPrintable(QStringLiteral("without the right: %1").arg(QLatin1String(command.second))))
                << command.first << false;
        for (const auto &command : commands)
            QTest::newRow(qPrintable(QStringLiteral("with the right: %1").arg(QLatin1String(command.second))))
                << command.first << true;
    }

    void aCommandThatChangesDevicesNeedsTheDevicesRight()
    {
        QFETCH(Command, command);
        QFETCH(bool, mayChange);
        const QString user = mayChange ? kKeeper : kViewer;
        QVERIFY(LogInAs(user));
        std::unique_ptr<FatherTabWidget> window = OpenMainWindow();
        QVERIFY(!Done(command));
        const QMap<QString, QByteArray> before = Stores();
        const int refusals = Refusals().size();
        {
            CDialogSeam::Scope seam;

            const bool offered = Operate(command, *window, mayChange);
            if (mayChange) {
                QVERIFY(offered);
                QTRY_VERIFY(Done(command));
                QTRY_VERIFY(Read(QStringLiteral("data.xml")) != before.value(QStringLiteral("data.xml")));
                QCOMPARE(Refusals().size(), refusals);
            } else {
                // The tree offers nothing; the device list's buttons ask before any dialog.
                QVERIFY(!offered);
                QCOMPARE(CDialogSeam::shown().size(), 0);
                if (command <= MOVE_GROUP)
                    QCOMPARE(Reach(command), int(STORE_NO_RIGHT));
                const QString said =
                    Translated("Main.Refused: %1. This user does not have the right to it.").arg(Refused(command));
                QTRY_VERIFY2(Toasts().contains(said), qPrintable(Toasts().join(QLatin1Char('|'))));
                QTRY_COMPARE(Refusals().size(), refusals + 1);
                QCOMPARE(Refusals().constLast(), QStringLiteral("[%1] Refused: %2").arg(user, Refused(command)));
                QVERIFY(!Done(command));
                // Nothing waits to be written, and nothing was.
                QVERIFY(!CDataCenter::GetInstance()->GetDeviceStore()->IsChanged());
                QCOMPARE(Stores(), before);
            }
        }
        // The operator's close, its question the only one asked now (the row's answers left unused go
        // with its scope).
        CDialogSeam::Scope closing;
        QCOMPARE(QuitByCloseButton(*window, 60000), int(FatherTabWidget::EXIT_CODE_USER));
    }
};

QTEST_MAIN(TestProgramDeviceChanges)
#include "TestProgramDeviceChanges.moc"
