// Cloud cameras across restarts of the program as main() builds it, on the device simulator's
// Vennel account: each start is a process of its own (this program run again), which reads the
// data folder the last one left, opens the pages of the last run, and the operator signs in on
// the device list's Vennel tab. At the first start the operator gives two cameras record-plan
// channels, a tour task's windows and alarm links, and a user rights on them; at the next two the
// cameras have kept their ids, before and after the sign-in, and each page still shows what
// refers to them and saves it again. Then the account drops one camera and gains one: the
// sign-in removes the dropped one with what refers to it (the open Record Plan page's card at
// once) and tells the operator, and the new camera gets an id never given before; a start after
// that finds nothing of the dropped camera in the pages or the files.
// With KORVEL_SHOTS naming a folder (run under a display), the screen with the toast of that
// sign-in is saved there as "cloud_removed_<skin>.png"; KORVEL_SKIN picks the skin.
#include <QtTest>

#include "engine/CDeviceRef.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/DragAndDrop.h"
#include "mainwindow/LogRows.h"
#include "mainwindow/ProgramFixture.h"
#include "model/CAlarmLinkConfig.h"
#include "model/StoredDevice.h"
#include "model/StoredGroups.h"
#include "model/UserRights.h"
#include "model/XMLChannel.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLTask.h"
#include "model/XMLUserInfo.h"
#include "model/XMLWindow.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/CLoginvennel.h"
#include "pages/events/CEventCfg.h"
#include "pages/liveview/CTaskEditDialog.h"
#include "pages/liveview/CTaskItem.h"
#include "pages/liveview/CTasksWidget.h"
#include "pages/liveview/CTourTaskWidget.h"
#include "pages/recordplan/CChannelItem.h"
#include "pages/recordplan/CChannelWidget.h"
#include "pages/recordplan/CRecordPlanWidget.h"
#include "pages/users/StartupLogin.h"
#include "platform/videownd/CVideoWnd.h"
#include "widgets/CHintDialog.h"
#include "widgets/CLoginDeviceTree.h"
#include "widgets/CPortTable.h"
#include "widgets/LoginTreeItem.h"

#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>

using namespace ProgramFixture;

namespace {

const char *const kAccount = "alice@venn";
const char *const kPassword = "alice-pw";
const char *const kPorch = "VN0100"; // the camera that things refer to
const char *const kShed = "VN0200";  // referred to as well, dropped by the account before the fourth start
const char *const kAttic = "VN0300"; // gained by the account before the last start
const QStringList kEveryRef{QStringLiteral("plan"), QStringLiteral("tour"), QStringLiteral("link"),
                            QStringLiteral("right")};

// Which start a process is: 1 to 3, "dropped" for the start after the account changed, "after"
// for the one after that.
QByteArray Start()
{
    return qgetenv("KORVEL_CLOUD_START");
}

QString DataFile(const QString &name)
{
    return WindowDataDir() + QLatin1Char('/') + name;
}

QByteArray Read(const QString &name)
{
    QFile file(DataFile(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The id "data.xml" gives the device of that cloud id; 0 when it holds none.
int StoredId(const char *cloudId)
{
    const QRegularExpression device(QStringLiteral("<Device ID=\"(\\d+)\"[^>]* Adress=\"%1\"").arg(cloudId));
    return device.match(QString::fromUtf8(Read(QStringLiteral("data.xml")))).captured(1).toInt();
}

QString Tr(const char *key)
{
    return CInitLanguage::GetInstance()->translate(QString::fromLatin1(key));
}

// The operator's click on an item of a tree or a list.
template <class View, class Item>
void ClickItem(View *view, Item *item)
{
    view->scrollToItem(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualItemRect(item).center());
}

// The screen as "<name>_<skin>.png" in the folder KORVEL_SHOTS names, if any.
void Shot(const QString &name)
{
    const QString folder = qEnvironmentVariable("KORVEL_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Once every toast has slid up to the bottom of the screen.
    const bool settled = QTest::qWaitFor(
        [] {
            const int bottom = QGuiApplication::primaryScreen()->availableGeometry().bottom();
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (qobject_cast<CHintDialog *>(widget) && widget->isVisible()
                    && widget->y() != bottom - widget->height())
                    return false;
            return true;
        },
        kWait);
    if (!settled)
        qWarning("a toast is still sliding as the screen is taken");
    const QString path =
        QStringLiteral("%1/%2_%3.png").arg(folder, name, qEnvironmentVariable("KORVEL_SKIN", QStringLiteral("1")));
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    qInfo("%s %s", screen.save(path, "PNG") ? "wrote" : "FAILED", qPrintable(path));
}

} // namespace

// One start of the program, in a process of its own.
class CloudStart : public QObject
{
    Q_OBJECT

    std::unique_ptr<FatherTabWidget> m_window;
    int m_porch = 0;
    int m_shed = 0;

    template <class Page>
    Page *Show(tab_type type)
    {
        auto *page = qobject_cast<Page *>(CGuiCenter::GetInstance()->PeekPage(type));
        if (page)
            m_window->setCurrentWidget(page);
        return page;
    }

    // The operator signs in on the device list's Vennel tab, with real keys and clicks.
    void SignIn()
    {
        auto *page = Show<CDevicesWidget>(TAB_DEVICES);
        QVERIFY(page);
        QVERIFY(ClickTab(page->tabs(), Tr("Device.Vennel")));
        CLoginvennel *login = page->vennLogin();
        for (QLineEdit *edit : {login->userEdit(), login->passwordEdit()}) {
            edit->clear();
            QTest::mouseClick(edit, Qt::LeftButton);
        }
        QTest::keyClicks(login->userEdit(), QString::fromLatin1(kAccount));
        QTest::keyClicks(login->passwordEdit(), QString::fromLatin1(kPassword));
        CDialogSeam::Scope seam;
        QTest::mouseClick(login->loginButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->vennPages()->currentIndex(), 1, kWait);
        QVERIFY(CDialogSeam::shown().isEmpty());
    }

    // The Record Plan page's Save, without a restart of the record program.
    static void SaveRecordPlan(CRecordPlanWidget *plan)
    {
        CDialogSeam::answerResult(0);
        QTest::mouseClick(plan->SaveButton(), Qt::LeftButton);
    }

    // The Event CFG page with the camera's channel chosen in its source tree; null when it cannot be.
    CEventCfg *ChooseTheCameraOnEventCfg(int camera)
    {
        auto *events = Show<CEventCfg>(TAB_EVENTCFG);
        const auto item = [&] {
            return events ? LoginTreeItem(events->SourceTree(), CLoginDeviceTree::KIND_CHANNEL, camera, 0) : nullptr;
        };
        if (!QTest::qWaitFor([&] { return item() != nullptr; }, kWait))
            return nullptr;
        ClickItem(events->SourceTree()->Tree(), item());
        return events;
    }

    // What the operator sets on the pages for the cameras at the first start.
    void ReferToTheCameras()
    {
        CDialogSeam::Scope seam;
        // The Record Plan page: a double click on each camera's channel, then Save (no restart of
        // the record program).
        auto *plan = Show<CRecordPlanWidget>(TAB_RECORDPLAN);
        QVERIFY(plan);
        for (int camera : {m_porch, m_shed}) {
            QTRY_VERIFY_WITH_TIMEOUT(LoginTreeItem(plan->Tree(), CLoginDeviceTree::KIND_CHANNEL, camera, 0), kWait);
            DoubleClickItem(plan->Tree()->Tree(),
                            LoginTreeItem(plan->Tree(), CLoginDeviceTree::KIND_CHANNEL, camera, 0));
        }
        QCOMPARE(plan->Channels()->Items().size(), 2);
        SaveRecordPlan(plan);

        // The Event CFG page: each camera's channel, the first alarm type's linkage on, Save.
        for (int camera : {m_porch, m_shed}) {
            CEventCfg *events = ChooseTheCameraOnEventCfg(camera);
            QVERIFY(events);
            QVERIFY(!events->OpenButton()->isChecked());
            QTest::mouseClick(events->OpenButton(), Qt::LeftButton);
            QVERIFY(events->OpenButton()->isChecked());
            QTest::mouseClick(events->SaveButton(), Qt::LeftButton);
        }

        // The Tour & Task page: a new plan, and a task made in the editor by dragging the cameras'
        // channels from its tree onto window 0.
        auto *tours = Show<CTourTaskWidget>(TAB_TOURTASK);
        QVERIFY(tours);
        QListWidget *list = tours->planList();
        const int plans = list->count();
        QTest::mouseClick(tours->findChild<QPushButton *>(QStringLiteral("btnAdd")), Qt::LeftButton);
        QCOMPARE(list->count(), plans + 1);
        ClickItem(list, list->item(plans));
        CTaskEditDialog *editor = tours->tasks()->editor();
        CDialogSeam::takeShown();
        CDialogSeam::answerWith([&](QDialog *dialog) {
            DragTheCamerasOntoWindow0(editor);
            return dialog->result();
        });
        QTest::mouseClick(tours->tasks()->findChild<QPushButton *>(QStringLiteral("btnAddTask")), Qt::LeftButton);
        if (QTest::currentTestFailed())
            return;
        const QList<CDialogSeam::Shown> boxes = CDialogSeam::takeShown();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.last().className, QStringLiteral("CTaskEditDialog"));
        QCOMPARE(boxes.last().result, 1);
        QCOMPARE(tours->tasks()->items().size(), 2);

        // A user with rights on both cameras' channels (the users page's store).
        UserInfoRecord user;
        user.name = QStringLiteral("op1");
        user.pwd = UserRights::Encipher(QStringLiteral("Secret1"), user.name);
        user.roleID = 1;
        user.right = UserRights::StoredMenuMask(UserRights::LiveView, user.name);
        user.channelRights = {{UserRights::ChannelKey(m_porch, 0), QStringLiteral("1")},
                              {UserRights::ChannelKey(m_shed, 0), QStringLiteral("1")}};
        QCOMPARE(XMLUserInfo::AddUser(user), 0);
    }

    // Porch's channel, then Shed's, onto window 0 (which shows them in turn), then OK.
    void DragTheCamerasOntoWindow0(CTaskEditDialog *editor)
    {
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        auto *tree = editor->findChild<CLoginDeviceTree *>(QStringLiteral("TreeWnd"));
        QVERIFY(tree);
        int rows = 0;
        for (int camera : {m_porch, m_shed}) {
            QTRY_VERIFY_WITH_TIMEOUT(LoginTreeItem(tree, CLoginDeviceTree::KIND_CHANNEL, camera, 0), kWait);
            QTreeWidgetItem *channel = LoginTreeItem(tree, CLoginDeviceTree::KIND_CHANNEL, camera, 0);
            // The camera's node opened, and the channel laid out where the press is to land.
            for (QTreeWidgetItem *up = channel->parent(); up; up = up->parent())
                up->setExpanded(true);
            tree->Tree()->scrollToItem(channel);
            QTRY_COMPARE_WITH_TIMEOUT(tree->Tree()->itemAt(tree->Tree()->visualItemRect(channel).center()), channel,
                                      kWait);
            QDrag *drag = DragFromItem(tree->Tree(), channel);
            QVERIFY2(drag, "no drag started from the channel");
            QWidget *window = editor->grid()->GetHWND(0)->parentWidget();
            QVERIFY(DropAt(editor, window->mapToGlobal(window->rect().center()), drag->mimeData()));
            QCOMPARE(editor->table()->rowCount(), ++rows);
        }
        // The window's channels stay longer than the task: the operator saves anyway.
        CDialogSeam::answerButton(QStringLiteral("btnOk"));
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    }

    // At a later start: each page shows what refers to the cameras it holds (`cameras`, in their
    // order) and saves it again.
    void PagesReferTo(const QList<int> &cameras, const QStringList &names)
    {
        CDialogSeam::Scope seam;
        auto *plan = Show<CRecordPlanWidget>(TAB_RECORDPLAN);
        QVERIFY(plan);
        QCOMPARE(CardDevices(plan), cameras);
        QCOMPARE(plan->Channels()->Items().at(0)->text(), QStringLiteral("Porch cam:1"));
        SaveRecordPlan(plan);

        for (int camera : cameras) {
            CEventCfg *events = ChooseTheCameraOnEventCfg(camera);
            QVERIFY(events);
            QVERIFY(events->OpenButton()->isChecked());
        }

        // The task's editor shows the cameras in window 0; its OK saves the task again.
        auto *tours = Show<CTourTaskWidget>(TAB_TOURTASK);
        QVERIFY(tours);
        QListWidget *list = tours->planList();
        QVERIFY(list->count() > 0);
        ClickItem(list, list->item(list->count() - 1));
        QCOMPARE(tours->tasks()->items().size(), 2);
        auto *card = qobject_cast<CTaskItem *>(tours->tasks()->items().at(1));
        QVERIFY(card);
        CTaskEditDialog *editor = tours->tasks()->editor();
        QList<int> shownIds;
        QStringList shown;
        CDialogSeam::answerWith([&](QDialog *dialog) {
            CPortTable *table = editor->table();
            for (int row = 0; row < table->rowCount(); ++row) {
                shownIds << table->item(row, 1)->data(Qt::UserRole).toInt();
                shown << table->item(row, 1)->text();
            }
            if (table->rowCount() > 1)
                CDialogSeam::answerButton(QStringLiteral("btnOk")); // saved although longer than the task
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
            return dialog->result();
        });
        QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("btnEdit")), Qt::LeftButton);
        QCOMPARE(shown.join(QLatin1Char('|')), names.join(QLatin1Char('|')));
        QCOMPARE(shownIds, cameras);
    }

    static QList<int> CardDevices(CRecordPlanWidget *plan)
    {
        QList<int> ids;
        for (const CChannelItem *card : plan->Channels()->Items())
            ids << card->m_nDevId;
        return ids;
    }

    // The operator closes the program with the title strip's close button, as main() runs it.
    void Close()
    {
        const QPoint close = TitleStripPoint(*m_window, CTitleStrip::CLOSE);
        QVERIFY(close.x() >= 0);
        CDialogSeam::Scope seam;
        CDialogSeam::answerButton(QStringLiteral("btnOk"));
        QTimer::singleShot(0, m_window.get(), [&] { QTest::mousePress(m_window.get(), Qt::LeftButton, {}, close); });
        QTimer bound; // should the close not quit
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        bound.start(kWait);
        QCOMPARE(QCoreApplication::exec(), int(FatherTabWidget::EXIT_CODE_USER));
        m_window.reset();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(StartDemoProgram());
        CHintDialog::Times times;
        times.stayMs = times.closeMs = 10 * kWait; // toasts stay until the test has read them
        CHintDialog::SetTimes(times);
        // As main() does: the stores are read, the pages of the last run come back, then it shows.
        m_window = std::make_unique<FatherTabWidget>(nullptr, &StartRegistry());
        m_window->resize(1024, 768);
        m_window->RestoreLastPage();
        {
            CDialogSeam::Scope seam;
            StartupLogin::TellKeptFiles(&StartRegistry());
            QVERIFY(CDialogSeam::shown().isEmpty());
        }
        m_window->show();
    }

    void cleanupTestCase()
    {
        if (m_window)
            Finish(m_window);
    }

    // Start 1: the cameras come with the sign-in, and the operator refers to them. Starts 2 and 3:
    // the cameras are there before the sign-in under the ids they had, and keep them after.
    void referToTheCameraAcrossRestarts()
    {
        CDataCenter *dc = CDataCenter::GetInstance();
        const int before = qEnvironmentVariableIntValue("KORVEL_CLOUD_ID");
        QCOMPARE(dc->GetDeviceIdByAddress(kPorch), before);
        SignIn();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(dc->GetDeviceIdByAddress(kPorch) > 0 && dc->GetDeviceIdByAddress(kShed) > 0, kWait);
        m_porch = dc->GetDeviceIdByAddress(kPorch);
        m_shed = dc->GetDeviceIdByAddress(kShed);
        if (before > 0)
            QCOMPARE(m_porch, before);
        QCOMPARE(GroupsNamed(Tr("vennel").toUtf8()), 1);
        QTRY_COMPARE_WITH_TIMEOUT(StoredDevice(m_porch).loginState, 11, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(StoredDevice(m_shed).loginState, 11, kWait);
        if (Start() == "1")
            ReferToTheCameras();
        else
            PagesReferTo({m_porch, m_shed}, {QStringLiteral("Porch cam"), QStringLiteral("Shed cam")});
        if (QTest::currentTestFailed())
            return;
        Close();
    }

    // The account no longer holds the shed's camera and now holds the attic's: the sign-in removes
    // the one with what refers to it, the open Record Plan page's card at once, tells the operator
    // in a toast and the operation log, and gives the other an id above every id given before.
    void aCameraTheAccountDroppedIsRemovedAtSignIn()
    {
        CDataCenter *dc = CDataCenter::GetInstance();
        m_porch = dc->GetDeviceIdByAddress(kPorch);
        const int shed = dc->GetDeviceIdByAddress(kShed);
        QVERIFY(m_porch > 0 && shed > 0);
        QVERIFY(CDeviceRef(shed));
        int highest = 0;
        for (int id : dc->DeviceIds())
            highest = qMax(highest, id);
        auto *plan = qobject_cast<CRecordPlanWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_RECORDPLAN));
        QVERIFY(plan);
        QCOMPARE(CardDevices(plan), (QList<int>{m_porch, shed}));
        SignIn();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!CDeviceRef(shed), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(dc->GetDeviceIdByAddress(kAttic) > 0, kWait);
        QVERIFY(dc->GetDeviceIdByAddress(kAttic) > highest);
        QCOMPARE(dc->GetDeviceIdByAddress(kPorch), m_porch);
        QCOMPARE(CardDevices(plan), QList<int>{m_porch});
        auto *page = Show<CDevicesWidget>(TAB_DEVICES);
        QTRY_COMPARE_WITH_TIMEOUT(page->tableVenn()->rowCount(), 2, kWait);
        const QString removed = Tr("Device.Removed from the device list, the cloud account no longer holds them:")
            + QStringLiteral(" Shed cam (%1)").arg(kShed);
        QTRY_VERIFY_WITH_TIMEOUT(Toasts().contains(removed), kWait);
        Shot(QStringLiteral("cloud_removed"));
        const QString logged = Tr("Device.Del device,no longer in the cloud account,CloudID:") + kShed;
        QTRY_VERIFY_WITH_TIMEOUT(OperationLogTexts().contains(logged), kWait);
        Close();
    }

    // The start after: the pages show the porch's camera alone, and save it so.
    void nothingOfTheDroppedCameraComesBack()
    {
        m_porch = CDataCenter::GetInstance()->GetDeviceIdByAddress(kPorch);
        QVERIFY(m_porch > 0);
        QCOMPARE(CDataCenter::GetInstance()->GetDeviceIdByAddress(kShed), 0);
        PagesReferTo({m_porch}, {QStringLiteral("Porch cam")});
        if (QTest::currentTestFailed())
            return;
        Close();
    }
};

// The starts one after another, each a process of its own, and what they left in the data folder.
class TestProgramCloudRestarts : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    int m_porch = 0;
    int m_shed = 0;

    // This program run again as one start of the program; true when it passed.
    static bool RunStart(const QByteArray &start, int porch)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVEL_CLOUD_START"), QString::fromLatin1(start));
        env.insert(QStringLiteral("KORVEL_CLOUD_ID"), QString::number(porch));
        // Under a window system a drag waits for the real mouse button: only the start that is
        // shot runs there.
        if (start != "dropped")
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        const char *function = start == "dropped" ? "aCameraTheAccountDroppedIsRemovedAtSignIn"
            : start == "after"                    ? "nothingOfTheDroppedCameraComesBack"
                                                  : "referToTheCameraAcrossRestarts";
        process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(function)});
        return process.waitForFinished(6 * kWait) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    // The account's changes made elsewhere (its owner's phone, say): the simulator's cloud service.
    bool ChangeAccount(const char *op, const char *cloudId, const char *name)
    {
        devsim::DevsimClient client;
        if (client.connect("127.0.0.1", m_sim.servicePort) != devsim::StOk)
            return false;
        devsim::DevsimFields reply;
        const devsim::DevsimFields fields = devsim::DevsimFields()
                                                .add("op", op)
                                                .add("service", "venn")
                                                .add("user", kAccount)
                                                .add("password", kPassword)
                                                .add("id", cloudId)
                                                .add("name", name);
        return client.request(devsim::MsgCloud, fields, &reply) == devsim::StOk && reply.number("result", -1) == 0;
    }

    // What the data folder's files name of a camera: its record-plan channel ("plan"), its tour
    // channel ("tour"), its alarm link ("link"), the user's right on its channel ("right").
    static QStringList FileRefs(int camera)
    {
        const QByteArray id = QByteArray::number(camera);
        CAlarmLinkConfig links;
        const bool loaded = links.Load(DataFile(QStringLiteral("alarmlink.xml")).toUtf8().constData()) == 0;
        QStringList named;
        if (Read(QStringLiteral("backup.xml")).contains("<Channel DevID=\"" + id + "\" ChannelNo=\"0\""))
            named << QStringLiteral("plan");
        if (Read(QStringLiteral("MonitorScheme.xml")).contains("<Channel id=\"" + id + "\" no=\"0\""))
            named << QStringLiteral("tour");
        if (loaded && links.FindDevice(camera, 0, 0))
            named << QStringLiteral("link");
        // Only the user op1 has rights of its own on channels.
        if (Read(QStringLiteral("userinfo.xml")).contains("id=\"" + id + ":0\""))
            named << QStringLiteral("right");
        return named;
    }

private slots:
    void initTestCase()
    {
        const QByteArray cloud = QByteArray("  <cloud service=\"venn\" user=\"") + kAccount + "\" password=\""
            + kPassword + "\">\n    <device id=\"" + kPorch + "\" name=\"Porch cam\" type=\"2\"/>\n    <device id=\""
            + kShed + "\" name=\"Shed cam\" type=\"2\"/>\n  </cloud>\n";
        auto camera = [](const char *name, const char *cloudId) {
            return Device(QString::fromLatin1(name), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1)
                .replace(QStringLiteral("password=\"admin\""),
                         QStringLiteral("password=\"qirnu\" cloudId=\"%1\"").arg(QString::fromLatin1(cloudId)));
        };
        QVERIFY(m_sim.start({camera("porch", kPorch), camera("shed", kShed), camera("attic", kAttic)}, cloud));
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
        const int skin = qEnvironmentVariableIntValue("KORVEL_SKIN") == 2 ? 2 : 1;
        QVERIFY(ReadyDemoInstallation(m_sim.dir.filePath(QStringLiteral("catalogue.xml")), skin));
        QVERIFY(WriteLastPages({TAB_DEVICES, TAB_RECORDPLAN, TAB_EVENTCFG, TAB_TOURTASK}));
    }

    // Three starts, each with its sign-in: the cameras' ids stay, and the record plan, the tours,
    // the alarm links and the user's rights still name them in their files after each start's saves.
    void referencesSurviveThreeRestartsWithTheirSignIns()
    {
        for (const char *start : {"1", "2", "3"}) {
            QVERIFY2(RunStart(start, m_porch), start);
            const int porch = StoredId(kPorch);
            QVERIFY2(porch > 0, start);
            if (m_porch == 0)
                m_porch = porch;
            QCOMPARE(porch, m_porch);
            m_shed = StoredId(kShed);
            QVERIFY2(m_shed > 0, start);
            for (int camera : {m_porch, m_shed})
                QVERIFY2(FileRefs(camera) == kEveryRef,
                         qPrintable(QStringLiteral("start %1, camera %2: %3")
                                        .arg(QLatin1String(start))
                                        .arg(camera)
                                        .arg(FileRefs(camera).join(QLatin1Char(' ')))));
        }
    }

    // The account drops the shed's camera: the start that signs in removes it and what names it
    // from every file, the porch's camera keeps all of its; a start after that writes none back.
    void aCameraTheAccountDroppedIsRemovedAtSignIn_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("the start that signs in") << QByteArray("dropped");
        QTest::newRow("the start after it") << QByteArray("after");
    }

    void aCameraTheAccountDroppedIsRemovedAtSignIn()
    {
        QFETCH(QByteArray, start);
        QVERIFY(m_porch > 0 && m_shed > 0);
        if (start == "dropped") {
            QVERIFY(StoredId(kShed) > 0);
            QVERIFY(ChangeAccount("del", kShed, ""));
            QVERIFY(ChangeAccount("add", kAttic, "Attic cam"));
        }
        QVERIFY(RunStart(start, m_porch));
        QCOMPARE(StoredId(kShed), 0);
        QVERIFY(StoredId(kAttic) > m_porch);
        QCOMPARE(StoredId(kPorch), m_porch);
        QCOMPARE(FileRefs(m_shed).join(QLatin1Char(' ')), QString());
        QCOMPARE(FileRefs(m_porch).join(QLatin1Char(' ')), kEveryRef.join(QLatin1Char(' ')));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    if (!Start().isEmpty()) {
        CloudStart start;
        return QTest::qExec(&start, argc, argv);
    }
    TestProgramCloudRestarts test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestProgramCloudRestarts.moc"
