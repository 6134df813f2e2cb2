// The Device CFG page in the program as its start builds it, on the device simulator: the device
// list's row command opens the page on the camera, and the configuration screens' preview plays
// the camera's live stream through the live module and the play library, until it is closed; the
// page's tree of logged-in devices follows renames, searches and logouts, and a logout of the
// device configured disables the screens. The device list's import dialog takes its file from its
// path field's button, and an import through it lists the devices. With KORVEL_SHOTS naming a
// folder (run under a display; KORVEL_SKIN 1 or 2), the page playing is saved there as
// "devicecfg_skin<N>.png", its tree searched as "devicecfg_tree_skin<N>.png", the screens of the
// device logged out as "devicecfg_loggedout_skin<N>.png".
#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "DeviceByName.h"
#include "DeviceImportRoad.h"
#include "ProgramFixture.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/TabTypes.h"
#include "model/CDataCenter.h"
#include "pages/devices/CDeviceConfig.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/CSubRemoteCfg.h"
#include "pages/devices/ConfigureScreenInput.h"
#include "platform/configure/CConfigureScreen.h"
#include "platform/configure/ConfigureApi.h"
#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/ddraw/FrameWindowTable.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CFileLineEdit.h"
#include "widgets/CLoginDeviceTree.h"
#include "widgets/CSearchEdit.h"
#include "widgets/LoginTreeItem.h"

using namespace ProgramFixture;

class TestProgramDeviceConfig : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;

    static quint64 Frames(const FrameWindow *window)
    {
        const std::shared_ptr<FrameTarget> target = FrameWindowTable::Find(window->Handle());
        return target ? target->FrameCount() : 0;
    }
    static CDevicesWidget *DeviceList()
    {
        return qobject_cast<CDevicesWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_DEVICES));
    }
    // The button of the device list's row of that device.
    static QPushButton *RowButton(int deviceId, const char *name)
    {
        CDeviceTableView *table = DeviceList()->tableAll();
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->model()->index(row, CDevicesWidget::COL_NAME).data(CDevicesWidget::ROLE_ID).toLongLong()
                == deviceId)
                return table->cellWidget(row, CDevicesWidget::COL_OPERATION)
                    ->findChild<QPushButton *>(QString::fromLatin1(name));
        return nullptr;
    }
    static void Shot(QWidget *widget, const QString &name)
    {
        const QString shots = qEnvironmentVariable("KORVEL_SHOTS");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        const QString path =
            QStringLiteral("%1/%2_skin%3.png").arg(shots, name).arg(CAppContext::GetInstance()->m_nStyle);
        qInfo("%s %s", widget->grab().save(path, "PNG") ? "wrote" : "FAILED", qPrintable(path));
    }
    // How the screens show the first channel's name and the device's address.
    static QList<QImage> Look(CConfigureScreen *screen)
    {
        QTableWidget *names = screen->names();
        auto *device = screen->findChild<QLabel *>(QStringLiteral("device"));
        return {names->viewport()->grab(names->visualItemRect(names->item(0, 1))).toImage(), device->grab().toImage()};
    }
    // Typed into the search line as the operator does: a click gives it the focus.
    static void Search(CLoginDeviceTree *tree, const QString &text)
    {
        QTest::mouseClick(tree->SearchLine(), Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tree->SearchLine()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

private slots:
    void initTestCase()
    {
        const int skin = qEnvironmentVariableIntValue("KORVEL_SKIN") == 2 ? 2 : 1;
        m_window = Start(m_sim,
                         {Device(QStringLiteral("porch"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1),
                          Device(QStringLiteral("shed"), QStringLiteral("Dorvane"), QStringLiteral("NVR"), 2)},
                         skin);
        QVERIFY(m_window);
        m_window->LoginAllDevices();
    }

    void cleanupTestCase() { Finish(m_window); }

    void rowCommandOpensThePageWhosePreviewPlays()
    {
        m_window->AddNewTab();
        m_window->currentWidget()->findChild<QAbstractButton *>(QStringLiteral("Device"))->click();
        auto *list = DeviceList();
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(list->tableAll()->rowCount(), 2, kWait);
        const int porch = DeviceId(QStringLiteral("porch"));
        QPushButton *config = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((config = RowButton(porch, "btnConfig")) && config->isEnabled(), kWait);
        config->click();
        auto *page = qobject_cast<CDeviceConfig *>(CGuiCenter::GetInstance()->PeekPage(TAB_DEVICECFG));
        QVERIFY(page);
        QCOMPARE(m_window->currentWidget(), static_cast<QWidget *>(page));
        QCOMPARE(page->host()->deviceId(), porch);
        auto *screen = qobject_cast<CConfigureScreen *>(Configure_Window());
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->isVisible() && screen->preview()->isVisible(), kWait);

        const int streams = SimulatorStreams(m_sim);
        auto *preview = screen->findChild<QPushButton *>(QStringLiteral("previewButton"));
        preview->click();
        CPlayWndInfo *record = CAppContext::GetInstance()->GetConfigWnd();
        QCOMPARE(Peek([&] { return record->m_nDeviceId; }), page->host()->deviceId());
        QTRY_VERIFY_WITH_TIMEOUT(Frames(screen->preview()) >= 3, kWait);
        QCOMPARE(SimulatorStreams(m_sim), streams + 1);
        // The surface paints each picture itself: the window's refresh switch must not freeze it.
        emit m_window->sig_CFGEnableRefresWnd(0, false);
        QVERIFY(screen->preview()->updatesEnabled());
        const quint64 shown = Frames(screen->preview());
        QTRY_VERIFY_WITH_TIMEOUT(Frames(screen->preview()) >= shown + 3, kWait);
        const QString shots = qEnvironmentVariable("KORVEL_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QPixmap shot = m_window->grab();
            // The video is drawn on the preview's surface by the renderer, not by the widget.
            QPainter(&shot).drawImage(
                QRect(m_window->mapFromGlobal(screen->preview()->mapToGlobal(QPoint())), screen->preview()->size()),
                screen->preview()->CurrentFrame());
            const QString path =
                QStringLiteral("%1/devicecfg_skin%2.png").arg(shots).arg(CAppContext::GetInstance()->m_nStyle);
            qInfo("%s %s", shot.save(path, "PNG") ? "wrote" : "FAILED", qPrintable(path));
        }

        preview->click();
        QCOMPARE(Peek([&] { return record->m_nPlayState; }), 0);
        QTRY_COMPARE_WITH_TIMEOUT(SimulatorStreams(m_sim), streams, kWait);
    }

    // The page's tree shows the groups with the logged-in devices (no channels); a device whose name
    // is cleared shows its address; the search line hides what does not match. The device configured
    // logging out goes from the tree, the root group becomes current and its screens take no input;
    // logged in again, it is back, and chosen, its screens take the operator's changes again.
    void treeFollowsTheDevicesAndTheirState()
    {
        using namespace ConfigureScreenInput;
        auto *page = qobject_cast<CDeviceConfig *>(CGuiCenter::GetInstance()->PeekPage(TAB_DEVICECFG));
        QVERIFY(page);
        m_window->setCurrentWidget(page);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        const int porch = DeviceId(QStringLiteral("porch"));
        const int shed = DeviceId(QStringLiteral("shed"));
        auto *tree = page->findChild<CLoginDeviceTree *>(QStringLiteral("treeWnd"));
        QVERIFY(tree);
        QTreeWidgetItem *root = tree->RootGroupItem();
        QVERIFY(root);
        QCOMPARE(tree->Tree()->topLevelItemCount(), 1);
        QVERIFY(!root->icon(0).isNull());
        QTreeWidgetItem *shedItem = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((shedItem = LoginTreeItem(tree, CLoginDeviceTree::KIND_DEVICE, shed, 0)), kWait);
        QTreeWidgetItem *porchItem = LoginTreeItem(tree, CLoginDeviceTree::KIND_DEVICE, porch, 0);
        QVERIFY(porchItem);
        for (QTreeWidgetItem *item : {porchItem, shedItem}) {
            QCOMPARE(item->parent(), root);
            QVERIFY(!item->icon(0).isNull());
            QCOMPARE(item->childCount(), 0);
        }
        QCOMPARE(porchItem->text(0), QStringLiteral("porch"));
        QCOMPARE(tree->Tree()->currentItem(), porchItem);

        // The name cleared through the main window's service that the modify dialog uses.
        DEVICE_INFO *stored = CDataCenter::GetInstance()->FindDevice(shed);
        QVERIFY(stored);
        DEVICE_INFO renamed;
        renamed.Clear();
        renamed.Assign(*stored);
        stored->Release();
        renamed.DevName[0] = 0;
        QCOMPARE(m_window->UpdateDevice(renamed), 0);
        QTRY_COMPARE(shedItem->text(0), QString::fromUtf8(renamed.Adress));
        QVERIFY(!shedItem->text(0).isEmpty());
        QCOMPARE(shedItem->childCount(), 0);

        Search(tree, QStringLiteral("por"));
        QVERIFY(!porchItem->isHidden());
        QVERIFY(shedItem->isHidden());
        Shot(m_window.get(), QStringLiteral("devicecfg_tree"));
        Search(tree, QString());
        QVERIFY(!porchItem->isHidden() && !shedItem->isHidden());

        // Logged out from its row of the device list.
        QVERIFY(page->host()->isEnabled());
        QCOMPARE(page->host()->deviceId(), porch);
        m_window->setCurrentWidget(DeviceList());
        QPushButton *login = RowButton(porch, "btnLogin");
        QVERIFY(login);
        QTRY_VERIFY_WITH_TIMEOUT(login->isChecked(), kWait);
        QTest::mouseClick(login, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!LoginTreeItem(tree, CLoginDeviceTree::KIND_DEVICE, porch, 0), kWait);
        QCOMPARE(tree->Tree()->currentItem(), root);
        QVERIFY(!page->host()->isEnabled());
        QCOMPARE(page->host()->deviceId(), porch);
        QVERIFY(LoginTreeItem(tree, CLoginDeviceTree::KIND_DEVICE, shed, 0));

        // The screens of the device that logged out take nothing: a channel name no typed keys,
        // "Save names" no click.
        m_window->setCurrentWidget(page);
        auto *screen = qobject_cast<CConfigureScreen *>(Configure_Window());
        QVERIFY(screen && screen->isVisible() && screen->names()->item(0, 1));
        const QString name = screen->names()->item(0, 1)->text();
        const QString status = screen->status()->text();
        QVERIFY(!TypeChannelName(screen, 0, QStringLiteral("Side gate")));
        QCOMPARE(screen->names()->item(0, 1)->text(), name);
        QCOMPARE(ClickSaveNames(screen), status);
        Shot(m_window.get(), QStringLiteral("devicecfg_loggedout"));
        // And they look it: the channel's name and the device's address are drawn dimmed.
        const QList<QImage> dimmed = Look(screen);

        m_window->setCurrentWidget(DeviceList());
        QTRY_VERIFY_WITH_TIMEOUT(!login->isChecked(), kWait);
        QTest::mouseClick(login, Qt::LeftButton);
        QTreeWidgetItem *back = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((back = LoginTreeItem(tree, CLoginDeviceTree::KIND_DEVICE, porch, 0)), kWait);

        // Logged in again and chosen in the tree, its screens take the operator's changes again.
        m_window->setCurrentWidget(page);
        ClickItem(tree->Tree(), back);
        QVERIFY(page->host()->isEnabled());
        const QList<QImage> shown = Look(screen);
        for (int i = 0; i < shown.size(); ++i)
            QVERIFY2(shown[i] != dimmed[i], qPrintable(QString::number(i)));
        QVERIFY(TypeChannelName(screen, 0, QStringLiteral("Side gate")));
        QCOMPARE(ClickSaveNames(screen), QStringLiteral("Saved."));
        QVERIFY(TypeChannelName(screen, 0, name));
        QCOMPARE(ClickSaveNames(screen), QStringLiteral("Saved."));
    }

    // The import dialog's path comes from the button over its path field, through the file dialog.
    void importDialogTakesItsFileFromThePathButton()
    {
        CDevicesWidget *list = DeviceList();
        m_window->setCurrentWidget(list);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("devices.xml"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
        }
        CDialogSeam::Scope seam;
        CDialogSeam::answerPath(file);
        QString chosen;
        bool typed = true;
        CDialogSeam::answerWith([&](QDialog *dialog) {
            dialog->show();
            auto *field = dialog->findChild<CFileLineEdit *>(QStringLiteral("lineLocalPath"));
            if (!field)
                return -1;
            typed = field->focusPolicy() != Qt::NoFocus;
            QTest::mouseClick(field->browseButton(), Qt::LeftButton);
            chosen = field->text();
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
            return dialog->result();
        });
        QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("btnImport")), Qt::LeftButton);
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].kind, CDialogSeam::OpenFile);
        QCOMPARE(shown[0].title, QStringLiteral("Select a xml file"));
        QCOMPARE(shown[0].filter, QStringLiteral("Xml File(*.xml)"));
        QCOMPARE(shown[1].className, QStringLiteral("CDeviceImport"));
        QCOMPARE(shown[1].result, 0);
        QCOMPARE(chosen, QFileInfo(file).absoluteFilePath());
        QVERIFY(!typed);
    }

    // The operator imports a device list through the page: the file from the path button, the
    // Import button; the devices are stored and listed on the page, and the operator is told.
    void importThroughThePageListsTheDevices()
    {
        CDevicesWidget *list = DeviceList();
        m_window->setCurrentWidget(list);
        const int rows = list->tableAll()->rowCount();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("devices.xml"));
        {
            // On loopback with an adapter the program does not have: no login leaves the machine.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QVERIFY(out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceList>\n"
                              "    <Device Model=\"0\" devcFac=\"99\" devcType=\"2\" szMac=\"\" szDevName=\"gate\" "
                              "szDevIP=\"127.0.0.2\" dwPort=\"9\" szUserName=\"admin\" szPassWord=\"\"/>\n"
                              "    <Device Model=\"0\" devcFac=\"99\" devcType=\"2\" szMac=\"\" szDevName=\"yard\" "
                              "szDevIP=\"127.0.0.3\" dwPort=\"9\" szUserName=\"admin\" szPassWord=\"\"/>\n"
                              "</DeviceList>\n")
                    > 0);
        }
        CDialogSeam::Scope seam;
        ClickImport(list, file);
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[1].result, 1);
        QCOMPARE(shown[2].text, QStringLiteral("The device configuration file was imported successfully!"));
        QCOMPARE(list->tableAll()->rowCount(), rows + 2);
        QCOMPARE(list->allCount()->text(), QString::number(rows + 2));
        for (const QString &name : {QStringLiteral("gate"), QStringLiteral("yard")}) {
            const int id = DeviceId(name);
            QVERIFY2(id > 0, qPrintable(name));
            QVERIFY2(RowButton(id, "btnLogin"), qPrintable(name));
        }
    }
};

QTEST_MAIN(TestProgramDeviceConfig)
#include "TestProgramDeviceConfig.moc"
