// A cloud camera across restarts of the program as main() builds it, on the device simulator's
// Vennel account: each start is a process of its own (this program run again), which reads the
// data folder the last one left, opens the pages of the last run, and the operator signs in on
// the device list's Vennel tab. At the first start the operator gives the camera a record-plan
// channel, a tour task and an alarm link; at the next two the camera has kept its id, before and
// after the sign-in, and each page still shows what refers to it and saves it again. Then the
// account drops a camera and gains one: the sign-in removes the dropped one and tells the
// operator, and the new camera gets an id never given before.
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
#include "model/XMLChannel.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLTask.h"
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
const char *const kShed = "VN0200";  // dropped by the account before the last start
const char *const kAttic = "VN0300"; // gained by the account before the last start

// Which start a process is: 1 to 3, or "dropped" for the start after the account changed.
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

// The toasts on the screen, by their texts.
QStringList Toasts()
{
    QStringList texts;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<CHintDialog *>(widget) && widget->isVisible())
            for (const QPushButton *button : widget->findChildren<QPushButton *>())
                texts << button->text();
    return texts;
}

} // namespace

// One start of the program, in a process of its own.
class CloudStart : public QObject
{
    Q_OBJECT

    std::unique_ptr<FatherTabWidget> m_window;
    int m_porch = 0;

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
    CEventCfg *ChooseTheCameraOnEventCfg()
    {
        auto *events = Show<CEventCfg>(TAB_EVENTCFG);
        const auto item = [&] {
            return events ? LoginTreeItem(events->SourceTree(), CLoginDeviceTree::KIND_CHANNEL, m_porch, 0) : nullptr;
        };
        if (!QTest::qWaitFor([&] { return item() != nullptr; }, kWait))
            return nullptr;
        ClickItem(events->SourceTree()->Tree(), item());
        return events;
    }

    // What the operator sets on the pages for the camera at the first start.
    void ReferToTheCamera()
    {
        CDialogSeam::Scope seam;
        // The Record Plan page: a double click on the camera's channel, then Save (no restart of
        // the record program).
        auto *plan = Show<CRecordPlanWidget>(TAB_RECORDPLAN);
        QVERIFY(plan);
        QTRY_VERIFY_WITH_TIMEOUT(LoginTreeItem(plan->Tree(), CLoginDeviceTree::KIND_CHANNEL, m_porch, 0), kWait);
        DoubleClickItem(plan->Tree()->Tree(), LoginTreeItem(plan->Tree(), CLoginDeviceTree::KIND_CHANNEL, m_porch, 0));
        QCOMPARE(plan->Channels()->Items().size(), 1);
        SaveRecordPlan(plan);

        // The Event CFG page: the camera's channel, the first alarm type's linkage on, Save.
        CEventCfg *events = ChooseTheCameraOnEventCfg();
        QVERIFY(events);
        QVERIFY(!events->OpenButton()->isChecked());
        QTest::mouseClick(events->OpenButton(), Qt::LeftButton);
        QVERIFY(events->OpenButton()->isChecked());
        QTest::mouseClick(events->SaveButton(), Qt::LeftButton);

        // The Tour & Task page: a new plan, and a task made in the editor by dragging the camera's
        // channel from its tree onto window 0.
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
            DragTheCameraOntoWindow0(editor);
            return dialog->result();
        });
        QTest::mouseClick(tours->tasks()->findChild<QPushButton *>(QStringLiteral("btnAddTask")), Qt::LeftButton);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(CDialogSeam::takeShown().value(0).result, 1);
        QCOMPARE(tours->tasks()->items().size(), 2);
    }

    void DragTheCameraOntoWindow0(CTaskEditDialog *editor)
    {
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        auto *tree = editor->findChild<CLoginDeviceTree *>(QStringLiteral("TreeWnd"));
        QVERIFY(tree);
        QTRY_VERIFY_WITH_TIMEOUT(LoginTreeItem(tree, CLoginDeviceTree::KIND_CHANNEL, m_porch, 0), kWait);
        QTreeWidgetItem *channel = LoginTreeItem(tree, CLoginDeviceTree::KIND_CHANNEL, m_porch, 0);
        QDrag *drag = DragFromItem(tree->Tree(), channel);
        QVERIFY2(drag, "no drag started from the channel");
        QWidget *window = editor->grid()->GetHWND(0)->parentWidget();
        QVERIFY(DropAt(editor, window->mapToGlobal(window->rect().center()), drag->mimeData()));
        QCOMPARE(editor->table()->rowCount(), 1);
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    }

    // At a later start: each page shows what refers to the camera and saves it again.
    void PagesStillReferToTheCamera()
    {
        CDialogSeam::Scope seam;
        auto *plan = Show<CRecordPlanWidget>(TAB_RECORDPLAN);
        QVERIFY(plan);
        QCOMPARE(plan->Channels()->Items().size(), 1);
        QCOMPARE(plan->Channels()->Items().at(0)->m_nDevId, m_porch);
        QCOMPARE(plan->Channels()->Items().at(0)->text(), QStringLiteral("Porch cam:1"));
        SaveRecordPlan(plan);

        CEventCfg *events = ChooseTheCameraOnEventCfg();
        QVERIFY(events);
        QVERIFY(events->OpenButton()->isChecked());

        // The task's editor shows the camera in window 0; its OK saves the task again.
        auto *tours = Show<CTourTaskWidget>(TAB_TOURTASK);
        QVERIFY(tours);
        QListWidget *list = tours->planList();
        QVERIFY(list->count() > 0);
        ClickItem(list, list->item(list->count() - 1));
        QCOMPARE(tours->tasks()->items().size(), 2);
        auto *card = qobject_cast<CTaskItem *>(tours->tasks()->items().at(1));
        QVERIFY(card);
        CTaskEditDialog *editor = tours->tasks()->editor();
        QString shown;
        CDialogSeam::answerWith([&](QDialog *dialog) {
            CPortTable *table = editor->table();
            if (table->rowCount() == 1 && table->item(0, 1)->data(Qt::UserRole).toInt() == m_porch)
                shown = table->item(0, 1)->text();
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
            return dialog->result();
        });
        QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("btnEdit")), Qt::LeftButton);
        QCOMPARE(shown, QStringLiteral("Porch cam"));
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
        m_window = std::make_unique<FatherTabWidget>();
        m_window->resize(1024, 768);
        m_window->RestoreLastPage();
        {
            CDialogSeam::Scope seam;
            StartupLogin::TellKeptFiles();
            QVERIFY(CDialogSeam::shown().isEmpty());
        }
        m_window->show();
    }

    void cleanupTestCase()
    {
        if (m_window)
            Finish(m_window);
    }

    // Start 1: the camera comes with the sign-in, and the operator refers to it. Starts 2 and 3:
    // the camera is there before the sign-in under the id it had, and keeps it after.
    void referToTheCameraAcrossRestarts()
    {
        CDataCenter *dc = CDataCenter::GetInstance();
        const int before = qEnvironmentVariableIntValue("KORVEL_CLOUD_ID");
        QCOMPARE(dc->GetDeviceIdByAddress(kPorch), before);
        SignIn();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(dc->GetDeviceIdByAddress(kPorch) > 0, kWait);
        m_porch = dc->GetDeviceIdByAddress(kPorch);
        if (before > 0)
            QCOMPARE(m_porch, before);
        QCOMPARE(GroupsNamed(Tr("vennel").toUtf8()), 1);
        QTRY_COMPARE_WITH_TIMEOUT(StoredDevice(m_porch).loginState, 11, kWait);
        if (Start() == "1")
            ReferToTheCamera();
        else
            PagesStillReferToTheCamera();
        if (QTest::currentTestFailed())
            return;
        Close();
    }

    // The account no longer holds the shed's camera and now holds the attic's: the sign-in removes
    // the one, tells the operator in a toast and the operation log, and gives the other an id
    // above every id given before.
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
        SignIn();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!CDeviceRef(shed), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(dc->GetDeviceIdByAddress(kAttic) > 0, kWait);
        QVERIFY(dc->GetDeviceIdByAddress(kAttic) > highest);
        QCOMPARE(dc->GetDeviceIdByAddress(kPorch), m_porch);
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
};

// The starts one after another, each a process of its own, and what they left in the data folder.
class TestProgramCloudRestarts : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    int m_porch = 0;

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
        const char *function =
            start == "dropped" ? "aCameraTheAccountDroppedIsRemovedAtSignIn" : "referToTheCameraAcrossRestarts";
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

    // Three starts, each with its sign-in: the camera's id stays, and the record plan, the tours and
    // the alarm links still name it in their files after each start's saves.
    void referencesSurviveThreeRestartsWithTheirSignIns()
    {
        for (const char *start : {"1", "2", "3"}) {
            QVERIFY2(RunStart(start, m_porch), start);
            const int porch = StoredId(kPorch);
            QVERIFY2(porch > 0, start);
            if (m_porch == 0)
                m_porch = porch;
            QCOMPARE(porch, m_porch);
            const QByteArray id = QByteArray::number(m_porch);
            QVERIFY2(Read(QStringLiteral("backup.xml")).contains("<Channel DevID=\"" + id + "\" ChannelNo=\"0\""),
                     start);
            QVERIFY2(Read(QStringLiteral("MonitorScheme.xml")).contains("<Channel id=\"" + id + "\" no=\"0\""), start);
            CAlarmLinkConfig links;
            QCOMPARE(links.Load(DataFile(QStringLiteral("alarmlink.xml")).toUtf8().constData()), 0);
            QVERIFY2(links.FindDevice(m_porch, 0, 0), start);
        }
    }

    void aCameraTheAccountDroppedIsRemovedAtSignIn()
    {
        QVERIFY(m_porch > 0);
        QVERIFY(StoredId(kShed) > 0);
        QVERIFY(ChangeAccount("del", kShed, ""));
        QVERIFY(ChangeAccount("add", kAttic, "Attic cam"));
        QVERIFY(RunStart("dropped", m_porch));
        QCOMPARE(StoredId(kShed), 0);
        QVERIFY(StoredId(kAttic) > m_porch);
        QCOMPARE(StoredId(kPorch), m_porch);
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
