// End to end on the device simulator: the operator adds a simulated camera with the manual add
// dialog, the main window logs it in by itself, its row on the device list shows it online and the
// device tree of live page 0 shows it: devicelist_shots <folder>, under a display
// (scripts/virtual-x.sh -s "-screen 0 1600x1000x24" .../devicelist_shots/bin/devicelist_shots /tmp/shots).
// Per skin: the filled dialog, the list beside the tree, its row's buttons in each look, the LAN
// search with its result, the network settings of the found camera and the configuration page of the
// added one. Each skin runs in a child process of this program.
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <memory>

#include "mainwindow/WindowFixture.h"
#include "model/CDataCenter.h"
#include "model/XMLDeviceInfo.h"
#include "pages/devices/CDeviceAddDialog.h"
#include "pages/devices/CDeviceConfig.h"
#include "pages/devices/CDeviceModifyDialog.h"
#include "pages/devices/CDeviceSearchDialog.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/CSubRemoteCfg.h"
#include "pages/liveview/CDeviceTreeBuilder.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/TreeShotHost.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "video/CRealPlayHandle.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CPortTable.h"

namespace {
const int kPelmark = 9;

QTreeWidgetItem *treeItem(COrganizationswnd *panel, int devId)
{
    for (QTreeWidgetItemIterator it(panel->Devicetree()); *it; ++it) {
        const OrgTreeNode *node = COrgTreeItem::NodeOf(*it);
        if (node && node->nodeType == OrgTreeNode::Device && node->id == devId)
            return *it;
    }
    return nullptr;
}

bool save(QWidget *widget, const QString &path)
{
    const bool saved = widget->grab().save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

// The row's operation cell with its buttons in each look they have: at rest, under the mouse, held
// down, disabled, and the login button logged out (at rest and under the mouse) and held down.
bool saveRowButtons(CDeviceTableView *table, int row, const QString &folder, int skin)
{
    QWidget *cell = table->cellWidget(row, CDevicesWidget::COL_OPERATION);
    if (!cell)
        return false;
    auto button = [cell](const char *name) { return cell->findChild<QPushButton *>(QLatin1String(name)); };
    QPushButton *modify = button("btnModify"), *config = button("btnConfig"), *login = button("btnLogin"),
                *remove = button("btndelete");
    if (!modify || !config || !login || !remove)
        return false;
    bool ok = true;
    auto shot = [&](const char *look) {
        QApplication::processEvents();
        ok = save(cell,
                  QStringLiteral("%1/devicelist_rowbuttons_%2_skin%3.png").arg(folder, QLatin1String(look)).arg(skin))
            && ok;
    };
    // Hovering shows once the button knows the mouse is over it.
    const QPoint away(cell->width() - 2, cell->height() / 2);
    auto moveAway = [&] {
        QTest::mouseMove(cell, away);
        ok = ShotWaitFor([&] { return !modify->underMouse() && !login->underMouse(); }, 5000) && ok;
    };
    auto hover = [&](QPushButton *over) {
        QTest::mouseMove(over);
        ok = ShotWaitFor([&] { return over->underMouse(); }, 5000) && ok;
    };
    moveAway();
    shot("rest");
    hover(modify);
    shot("modify_hovered");
    moveAway();
    remove->setDown(true);
    shot("delete_down");
    remove->setDown(false);
    config->setEnabled(false);
    shot("config_disabled");
    config->setEnabled(true);
    const bool loggedIn = login->isChecked();
    login->setChecked(!loggedIn);
    shot("login_toggled");
    hover(login);
    shot("login_toggled_hovered");
    login->setChecked(loggedIn);
    shot("login_hovered");
    login->setDown(true);
    shot("login_down");
    login->setDown(false);
    login->setEnabled(false);
    shot("login_disabled");
    login->setEnabled(true);
    moveAway();
    return ok;
}

int runSkin(int argc, char **argv, const QString &folder, int port)
{
    QApplication app(argc, argv);
    CAppContext *context = StartAsAdministrator(app);
    context->LoadImages();
    // What the login gives the built-in administrator.
    context->m_nMenuRights = 0xFFFF;
    FatherTabWidget window;

    QWidget shown;
    auto *layout = new QHBoxLayout(&shown);
    auto *panel = new COrganizationswnd(0, &shown);
    auto *page = new CDevicesWidget(&shown);
    layout->addWidget(panel);
    layout->addWidget(page, 1);
    // What the live page does: its tree follows the main window's device signals.
    CDeviceTreeBuilder *builder = panel->builder();
    QObject::connect(&window, &FatherTabWidget::sig_AddDevice, builder, &CDeviceTreeBuilder::slot_AddDevice);
    QObject::connect(&window, &FatherTabWidget::sig_UpdateDevice, builder, &CDeviceTreeBuilder::slot_UpdateDevice);
    TreeShotHost host(&window, panel);
    CRealPlayHandle::GetInstance()->SetHost(&host);
    shown.resize(1400, 520);
    shown.setWindowTitle(QStringLiteral("Device list and device tree"));
    shown.show();

    // The operator's entries in the add dialog.
    CDeviceAddDialog dialog;
    dialog.InitDevice(0, nullptr);
    dialog.resize(468, 387);
    const CDeviceAddDialog::Form &f = dialog.form();
    QTest::keyClicks(f.lineDeviceName, QStringLiteral("Porch camera"));
    f.cmbModel->setCurrentIndex(f.cmbModel->findData(kPelmark));
    f.cmbType->setCurrentIndex(f.cmbType->findData(2));
    QTest::keyClicks(f.lineIPDomain, QStringLiteral("127.0.0.1"));
    f.linePort->clear();
    QTest::keyClicks(f.linePort, QString::number(port));
    f.lineUserName->clear();
    QTest::keyClicks(f.lineUserName, QStringLiteral("admin"));
    QTest::keyClicks(f.linePassword, QStringLiteral("admin"));
    dialog.show();
    bool ok = QTest::qWaitForWindowExposed(&dialog) && f.cmbModel->currentIndex() >= 0;
    ok = save(&dialog, QStringLiteral("%1/devicelist_dialog_skin%2.png").arg(folder).arg(context->m_nStyle)) && ok;
    QTest::mouseClick(f.btnadd, Qt::LeftButton);
    std::printf("add: %s\n", dialog.isHidden() ? "dialog closed" : qPrintable("refused: " + dialog.shownHintText()));
    ok = ok && dialog.isHidden();

    CDeviceTableView *table = page->tableAll();
    const int row = table->rowCount() - 1;
    const long devId =
        row >= 0 ? table->model()->index(row, CDevicesWidget::COL_NAME).data(CDevicesWidget::ROLE_ID).toLongLong() : 0;
    ok = ok && row >= 0;
    const QString online = CInitLanguage::GetInstance()->translate(QStringLiteral("Device.Online"));
    ok = ok && ShotWaitFor([&] { return table->text(row, CDevicesWidget::COL_STATE) == online; });
    std::printf("row %d of the list: %s, online count %s\n", row + 1,
                row >= 0 ? qPrintable(table->text(row, CDevicesWidget::COL_STATE)) : "none",
                qPrintable(page->onlineCount()->text()));
    QTreeWidgetItem *item = treeItem(panel, int(devId));
    ok = ok && item;
    std::printf("device tree: %s\n",
                item ? qPrintable(item->text(0) + QStringLiteral(" under ") + item->parent()->text(0)) : "no item");
    QApplication::processEvents();
    ok = save(&shown, QStringLiteral("%1/devicelist_page_skin%2.png").arg(folder).arg(context->m_nStyle)) && ok;
    ok = row >= 0 && saveRowButtons(table, row, folder, context->m_nStyle) && ok;

    // The LAN search through every adapter finds the second camera, which the list does not hold.
    page->btnAutoSearch_click();
    auto *search = page->findChild<CDeviceSearchDialog *>();
    search->adapterCombo()->setCurrentIndex(0);
    search->findChild<QPushButton *>(QStringLiteral("btnSerch"))->click();
    ok = ok && ShotWaitFor([&] { return search->form()->isEnabled(); }) && search->table()->rowCount() > 0;
    std::printf("search: %d found\n", search->table()->rowCount());
    ok = QTest::qWaitForWindowExposed(search) && ok;
    ok = save(search, QStringLiteral("%1/devicesearch_dialog_skin%2.png").arg(folder).arg(context->m_nStyle)) && ok;
    // The network settings of the found camera.
    VG_SEARCH_DEVICE_INFO record;
    std::memset(&record, 0, sizeof record);
    if (search->table()->rowCount() > 0) {
        qstrncpy(record.szDevIP, qPrintable(search->table()->item(0, CDeviceSearchDialog::COL_IP)->text()),
                 sizeof record.szDevIP);
        record.dwPort = search->table()->item(0, CDeviceSearchDialog::COL_PORT)->text().toUInt();
        CDataCenter::GetInstance()->FindSearchResultByAddress(&record);
    }
    CDeviceModifyDialog modify;
    modify.SetSearchRecord(record);
    modify.show();
    ok = QTest::qWaitForWindowExposed(&modify) && ok;
    ok = save(&modify, QStringLiteral("%1/devicenetwork_dialog_skin%2.png").arg(folder).arg(context->m_nStyle)) && ok;
    modify.hide();
    search->close();

    // The configuration page on the added camera: its channel names read through the engine.
    CDeviceConfig config;
    config.resize(1000, 560);
    config.show();
    ok = QTest::qWaitForWindowExposed(&config) && ok;
    config.SetCurrentDevice(int(devId));
    QApplication::processEvents();
    std::printf("configuration page: device %d\n", config.host()->deviceId());
    ok = save(&config, QStringLiteral("%1/deviceconfig_page_skin%2.png").arg(folder).arg(context->m_nStyle)) && ok;
    CRealPlayHandle::GetInstance()->SetHost(nullptr);
    window.on_closeBtn_clicked(false, false);
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".")).absolutePath();
    if (argc > 4 && qstrcmp(argv[2], "--skin") == 0)
        return runSkin(argc, argv, folder, QString::fromLatin1(argv[4]).toInt());

    QDir().mkpath(folder);
    QCoreApplication app(argc, argv);
    DevsimTestProcess sim;
    if (!sim.start({QStringLiteral("family=\"Pelmark\" kind=\"IPC\" channels=\"1\" user=\"admin\" password=\"admin\" "
                                   "width=\"352\" height=\"288\" name=\"porch\""),
                    QStringLiteral("family=\"Dorvane\" kind=\"IPC\" channels=\"2\" user=\"admin\" password=\"admin\" "
                                   "width=\"352\" height=\"288\" name=\"garage\"")})) {
        std::printf("FAILED to start the device simulator\n");
        return 1;
    }
    // The vendor libraries of the children ask this simulator's LAN search.
    qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(sim.servicePort));
    bool ok = true;
    for (int skin : {1, 2}) {
        if (!PrepareDataDir(skin, "[System]\nLanguage=English\n")) {
            std::printf("FAILED to prepare the data folder %s\n", qPrintable(WindowDataDir()));
            return 1;
        }
        XMLDeviceInfo::CreateDefaultFile(WindowDataDir());
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {folder, QStringLiteral("--skin"), QString::number(skin), QString::number(sim.ports.at(0))});
        ok = child.waitForFinished(180000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && ok;
    }
    return ok ? 0 : 1;
}
