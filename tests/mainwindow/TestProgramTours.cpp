// Tours and reconnection in the program as main() builds it, on the device simulator: the start
// page's tile opens the Tour & Task page, whose plans the live page's tour list offers; a plan of
// three tasks runs on the live page with shortened seconds, switching windows and channels in
// order, and is stopped and started again; then 14 windows of several families play, the
// simulator process stops and starts again, and every window plays again by itself; last, a task
// made in the task editor by searching its tree of logged-in devices and dragging a channel onto a
// window runs that channel in that window.
#include <QtTest>

#include "platform/ddraw/FrameTarget.h"

#include "pages/PageRigTools.h" // after the frame target it counts

#include "mainwindow/CGuiCenter.h"
#include "mainwindow/DragAndDrop.h"
#include "mainwindow/ProgramFixture.h"
#include "model/CDataCenter.h"
#include "model/XMLChannel.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLTask.h"
#include "model/XMLWindow.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/CTaskEditDialog.h"
#include "pages/liveview/CTasksWidget.h"
#include "pages/liveview/CTourTaskWidget.h"
#include "pages/liveview/LiveViewPageFactory.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CProcessMonitorProject.h"
#include "video/CProjectCommandHandler.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CLoginDeviceTree.h"
#include "widgets/CPortTable.h"
#include "widgets/CSearchEdit.h"
#include "widgets/LoginTreeItem.h"

#include <QComboBox>
#include <QDrag>
#include <QListWidget>
#include <QPushButton>

using namespace ProgramFixture;

namespace {
enum { IconDvr = 1, IconIpc = 3, StateOffline = 1, LoggedIn = 2, Windows = 14 };
// (window, device, channel) of every window a tour shows, in window order.
using Shown = QList<std::tuple<int, int, int>>;
} // namespace

class TestProgramTours : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;
    CLiveViewWidget *m_page = nullptr;
    COrganizationswnd *m_tree = nullptr;

    QTreeWidgetItem *deviceItem(const QString &name) const { return DeviceItem(m_tree, name); }
    int deviceId(const QString &name) const { return COrgTreeItem::NodeOf(deviceItem(name))->id; }
    // The device's icon in the tree is an offline one (of a recorder or a camera).
    bool treeShowsOffline(const QString &name) const
    {
        QTreeWidgetItem *item = deviceItem(name);
        const qint64 key = item ? item->icon(0).cacheKey() : 0;
        CAppContext *context = CAppContext::GetInstance();
        return item
            && (key == context->GetTreeIcon(IconDvr, StateOffline)->cacheKey()
                || key == context->GetTreeIcon(IconIpc, StateOffline)->cacheKey());
    }
    int simulatorStreams() const { return SimulatorStreams(m_sim); }
    // Each live stream the simulator still sends, with what the program holds of its channel: the
    // live windows that show it and the channel's stream state as the live module wrote it.
    QString streamsLeft() const
    {
        std::vector<devsim::DevsimStreamStats> all;
        if (devsim::DevsimClient::streamStatsOnce(std::string(), &all, m_sim.servicePort) != 0)
            return QStringLiteral("the simulator does not answer");
        QStringList out;
        for (const devsim::DevsimStreamStats &s : all) {
            const int devId = deviceId(QString::fromStdString(s.device));
            QString line = QStringLiteral("%1 channel %2 sub %3 stream %4 sent %5:")
                               .arg(QString::fromStdString(s.device))
                               .arg(s.channel)
                               .arg(s.sub)
                               .arg(s.stream)
                               .arg(s.sent);
            Peek([&] {
                for (int page = 0; page < 4; ++page)
                    for (int i = 0; i < 75; ++i) {
                        const CPlayWndInfo *wnd = LiveRecord(page, i);
                        if (wnd && wnd->IsSource(devId, s.channel))
                            line += QStringLiteral(" window %1:%2 state %3 mode %4 kind %5;")
                                        .arg(page)
                                        .arg(i)
                                        .arg(wnd->m_nPlayState)
                                        .arg(wnd->m_nMode)
                                        .arg(wnd->m_nWndKind);
                    }
            });
            const std::string key = CDataCenter::ChannelKey(devId, s.channel);
            ChannelStreamState state;
            if (CDataCenter::GetInstance()->GetChannelStreamState(key, &state))
                line += QStringLiteral(" channel open %1 type %2 kinds %3;")
                            .arg(state.isOpen)
                            .arg(state.streamType)
                            .arg(state.windowKinds);
            else
                line += QStringLiteral(" no channel state;");
            out << line;
        }
        return out.join(QLatin1Char('\n'));
    }
    // The simulator sends no live stream any more, within the test's wait.
    bool noStreamsLeft() const
    {
        return QTest::qWaitFor([this] { return simulatorStreams() == 0; }, kWait);
    }
    // What the tour's windows of page 0 show now.
    static Shown tourWindows()
    {
        return Peek([] {
            Shown out;
            for (int i = 0; i < 64; ++i) {
                const CPlayWndInfo *wnd = LiveRecord(0, i);
                if (wnd->m_nPlayState == 1 && wnd->m_nWndKind == CRealPlayHandle::KIND_TOUR)
                    out << std::make_tuple(i, wnd->m_nDeviceId, wnd->m_nChannel);
            }
            return out;
        });
    }
    // With KORVEL_SHOTS naming a folder (under a display), the widget as "<name>_<skin>.png".
    static void shot(QWidget *widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("KORVEL_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QTest::qWait(300);
        const QString skin = qEnvironmentVariable("KORVEL_SKIN", QStringLiteral("1"));
        const QString path = QStringLiteral("%1/%2_%3.png").arg(folder, name, skin);
        qInfo("%s %s", widget->grab().save(path, "PNG") ? "wrote" : "FAILED", qPrintable(path));
    }
    // In the task editor run for a new task: "yard" typed into the tree's search line, its third
    // channel dragged from the tree onto window 2 of the grid, OK.
    void dragChannelInEditor(CTaskEditDialog *editor)
    {
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        auto *tree = editor->findChild<CLoginDeviceTree *>(QStringLiteral("TreeWnd"));
        QVERIFY(tree);
        QTest::mouseClick(tree->SearchLine(), Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tree->SearchLine()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("yard"));
        const int yard = deviceId(QStringLiteral("yard"));
        QTreeWidgetItem *channel = LoginTreeItem(tree, CLoginDeviceTree::KIND_CHANNEL, yard, 2);
        QVERIFY(channel && !channel->isHidden());
        QTreeWidgetItem *hall = LoginTreeItem(tree, CLoginDeviceTree::KIND_DEVICE, deviceId(QStringLiteral("hall")), 0);
        QVERIFY(hall && hall->isHidden());

        QVERIFY(tree->Tree()->viewport()->rect().contains(tree->Tree()->visualItemRect(channel).center()));
        QDrag *drag = DragFromItem(tree->Tree(), channel);
        QVERIFY2(drag, "no drag started from the channel");
        QCOMPARE(drag->mimeData()->text(), QStringLiteral("2"));
        QWidget *window = editor->grid()->GetHWND(2)->parentWidget();
        QVERIFY(DropAt(editor, window->mapToGlobal(window->rect().center()), drag->mimeData()));

        CPortTable *table = editor->table();
        QCOMPARE(editor->grid()->activeWndNo(), 2);
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 1)->data(Qt::UserRole).toInt(), yard);
        QCOMPARE(table->item(0, 2)->data(Qt::UserRole).toInt(), 2);
        shot(editor, QStringLiteral("task_editor_drop"));
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    }

    bool plays(int window, int devId, int channel, quint64 framesBefore) const
    {
        const CPlayWndInfo *wnd = LiveRecord(0, window);
        return Peek([&] { return wnd->m_nPlayState == 1 && wnd->IsSource(devId, channel); })
            && PageRigTools::Frames(m_page->Grid(), window) > framesBefore + 2;
    }

private slots:
    void initTestCase()
    {
        m_window = Start(m_sim,
                         {Device(QStringLiteral("gate"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1),
                          Device(QStringLiteral("door"), QStringLiteral("Dorvane"), QStringLiteral("IPC"), 1),
                          Device(QStringLiteral("yard"), QStringLiteral("Ferrund"), QStringLiteral("NVR"), 6),
                          Device(QStringLiteral("hall"), QStringLiteral("Pelmark"), QStringLiteral("NVR"), 6)},
                         qEnvironmentVariableIntValue("KORVEL_SKIN") == 2 ? 2 : 1);
        QVERIFY(m_window);
        auto *tile = m_window->currentWidget()->findChild<QAbstractButton *>(QStringLiteral("LiveView"));
        QVERIFY(tile);
        tile->click();
        m_page = qobject_cast<CLiveViewWidget *>(m_window->currentWidget());
        QVERIFY(m_page);
        m_tree = LiveViewPageTree(m_page);
        QVERIFY(m_tree && deviceItem(QStringLiteral("hall")));
    }

    void cleanupTestCase()
    {
        CProcessMonitorProject::SetSecondMs(1000);
        Finish(m_window);
    }

    // The start page's tile opens the Tour & Task page; a plan added there is in the live page's list.
    void tourTileOpensTheTourTaskPage()
    {
        m_window->AddNewTab();
        auto *tile = m_window->currentWidget()->findChild<QAbstractButton *>(QStringLiteral("TourTask"));
        QVERIFY(tile);
        tile->click();
        auto *page = qobject_cast<CTourTaskWidget *>(m_window->currentWidget());
        QVERIFY(page);
        QCOMPARE(page, CGuiCenter::GetInstance()->PeekPage(TAB_TOURTASK));
        page->findChild<QPushButton *>(QStringLiteral("btnAdd"))->click();
        QCOMPARE(page->planList()->count(), 1);
        QVERIFY(page->tasks()->findChild<QPushButton *>(QStringLiteral("btnAddTask")));
        auto *combo = m_page->findChild<QComboBox *>(QStringLiteral("cmbTourPlan"));
        QTRY_COMPARE(combo->count(), 1);
        QCOMPARE(combo->itemText(0), page->planList()->item(0)->text());
    }

    // Three tasks: four windows of the hall recorder; one window taking turns with two channels of
    // the yard recorder; nine windows. Each shows in order, the windows switch their channels, and
    // after the last the first comes again; stopped, the tour's windows close; started again, the
    // first task plays again.
    void planRunsInOrderStopsAndStartsAgain()
    {
        const int hall = deviceId(QStringLiteral("hall"));
        const int yard = deviceId(QStringLiteral("yard"));
        XMLMonitorScheme *scheme = CDataCenter::GetInstance()->GetMonitorScheme();
        Shown first, second1, second2, third;
        {
            auto lock = scheme->Lock();
            XMLPlan *plan = scheme->Plans().first(); // the plan the page added
            auto *t1 = new XMLTask(0, "four", 4, 10);
            for (int w = 0; w < 4; ++w) {
                t1->GetWindow(w)->AddChannel(hall, w, 2, 100, -1);
                first << std::make_tuple(w, hall, w);
            }
            auto *t2 = new XMLTask(0, "turns", 1, 12);
            t2->GetWindow(0)->AddChannel(yard, 0, 2, 3, -1);
            t2->GetWindow(0)->AddChannel(yard, 1, 2, 3, -1);
            second1 << std::make_tuple(0, yard, 0);
            second2 << std::make_tuple(0, yard, 1);
            auto *t3 = new XMLTask(0, "nine", 9, 10);
            for (int w = 0; w < 9; ++w) {
                const int dev = w < 6 ? yard : hall;
                t3->GetWindow(w)->AddChannel(dev, w % 6, 2, 100, -1);
                third << std::make_tuple(w, dev, w % 6);
            }
            plan->AddTask(t1);
            plan->AddTask(t2);
            plan->AddTask(t3);
        }
        // The page shows the plan's cards, and the editor one of its tasks.
        auto *tourPage = qobject_cast<CTourTaskWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_TOURTASK));
        QVERIFY(tourPage);
        m_window->setCurrentWidget(tourPage);
        tourPage->planList()->setCurrentRow(-1);
        tourPage->planList()->setCurrentRow(0);
        QCOMPARE(tourPage->tasks()->items().size(), 4);
        shot(m_window.get(), QStringLiteral("tour_task_page"));
        CTaskEditDialog *editor = tourPage->tasks()->editor();
        {
            std::unique_ptr<XMLTask> scratch(scheme->Plans().first()->Tasks()[2]->Clone());
            editor->setTask(scratch.get());
            editor->show();
            shot(editor, QStringLiteral("task_editor"));
            editor->hide();
            editor->setTask(nullptr);
        }
        m_window->updateCmbTourPlan();
        m_window->setCurrentWidget(m_page);
        auto *combo = m_page->findChild<QComboBox *>(QStringLiteral("cmbTourPlan"));
        auto *button = m_page->findChild<QPushButton *>(QStringLiteral("btnTourPlan"));
        QTRY_COMPARE(combo->count(), 1);
        combo->setCurrentIndex(0);
        // The devices are logged in first: on shortened seconds a task ends sooner than a login
        // under load, and its windows would never show.
        for (const int device : {hall, yard}) {
            CRealPlayHandle::GetInstance()->LoginDevice(device);
            QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceLoginState(device), int(LoggedIn), kWait);
        }
        CProcessMonitorProject::SetSecondMs(400);
        const quint64 before = PageRigTools::Frames(m_page->Grid(), 0);
        button->click();
        QVERIFY(button->isChecked());
        QVERIFY(!combo->isEnabled());
        QCOMPARE(CAppContext::GetInstance()->m_nTourRunning, 1);
        QCOMPARE(CProjectCommandHandler::GetInstance()->Runner()->RunningPlanId(),
                 CAppContext::GetInstance()->m_nTourPlanId);

        // The full states seen, in order, each once in a row; the steps between them are not counted.
        const QList<Shown> states{first, second1, second2, third};
        QList<int> seen;
        const bool done = QTest::qWaitFor(
            [&] {
                const int state = states.indexOf(tourWindows());
                if (state >= 0 && (seen.isEmpty() || seen.last() != state)) {
                    seen << state;
                    if (state == 3 && !seen.mid(0, seen.size() - 1).contains(3))
                        shot(m_window.get(), QStringLiteral("live_page_in_tour"));
                }
                return seen.size() >= 2 && seen.last() == 0 && seen.contains(3);
            },
            kWait * 3);
        QString trail;
        for (int s : seen)
            trail += QString::number(s);
        QVERIFY2(done, qPrintable(trail));
        // The tasks come in plan order, then the first again; the task of turns shows both channels.
        QList<int> tasks;
        for (int s : seen) {
            const int task = s == 0 ? 0 : s == 3 ? 2 : 1;
            if (tasks.isEmpty() || tasks.last() != task)
                tasks << task;
        }
        QCOMPARE(tasks, QList<int>({0, 1, 2, 0}));
        QVERIFY2(seen.contains(1) && seen.contains(2), qPrintable(trail));
        QTRY_VERIFY_WITH_TIMEOUT(PageRigTools::Frames(m_page->Grid(), 0) > before + 2, kWait);

        // Stopped: the tour's windows close and their streams end.
        button->click();
        QVERIFY(!button->isChecked());
        QVERIFY(combo->isEnabled());
        QCOMPARE(CAppContext::GetInstance()->m_nTourRunning, 0);
        QCOMPARE(CProjectCommandHandler::GetInstance()->Runner()->RunningPlanId(),
                 int(CProcessMonitorProject::NO_PLAN));
        QTRY_VERIFY_WITH_TIMEOUT(tourWindows().isEmpty(), kWait);
        QVERIFY2(noStreamsLeft(), qPrintable(streamsLeft()));

        // Started again through the restore's entry: the first task again, with pictures. Its
        // seconds are long enough that it is still shown when the streams are counted.
        CProcessMonitorProject::SetSecondMs(kWait);
        m_page->StartTourPlan(combo->itemData(0).toInt());
        QVERIFY(button->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(tourWindows(), first, kWait);
        const quint64 again = PageRigTools::Frames(m_page->Grid(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(PageRigTools::Frames(m_page->Grid(), 3) > again + 2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(simulatorStreams(), 4, kWait);
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(tourWindows().isEmpty(), kWait);
        QVERIFY2(noStreamsLeft(), qPrintable(streamsLeft()));
    }

    // The outage as an operator meets it.
    void everyWindowPlaysAgainAfterTheSimulatorRestarts()
    {
        m_page->setPageNum(16);
        QList<QPair<int, int>> channels{{deviceId(QStringLiteral("gate")), 0}, {deviceId(QStringLiteral("door")), 0}};
        for (int c = 0; c < 6; ++c)
            channels << qMakePair(deviceId(QStringLiteral("yard")), c)
                     << qMakePair(deviceId(QStringLiteral("hall")), c);
        QCOMPARE(channels.size(), int(Windows));
        QList<quint64> frames;
        for (int w = 0; w < Windows; ++w) {
            frames << PageRigTools::Frames(m_page->Grid(), w);
            CRealPlayHandle::GetInstance()->OpenChannel(channels[w].first, channels[w].second, 2, w,
                                                        CRealPlayHandle::KIND_LIVE, 1, 0, 0, 0, 0);
        }
        for (int w = 0; w < Windows; ++w)
            QTRY_VERIFY2_WITH_TIMEOUT(plays(w, channels[w].first, channels[w].second, frames[w]),
                                      qPrintable(QString::number(w)), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(simulatorStreams(), int(Windows), kWait);

        m_sim.stop();
        for (const char *name : {"gate", "door", "yard", "hall"})
            QTRY_VERIFY2_WITH_TIMEOUT(treeShowsOffline(QString::fromLatin1(name)), name, kWait);
        // The windows wait for their devices, keeping what they show, and say so.
        QTRY_VERIFY_WITH_TIMEOUT(Peek([] { return LiveRecord(0, 0)->m_bReopen; }), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->Grid()->Message(Windows - 1), QStringLiteral("Connecting device now"), kWait);

        QVERIFY(m_sim.restart());
        for (int w = 0; w < Windows; ++w)
            frames[w] = PageRigTools::Frames(m_page->Grid(), w);
        for (int w = 0; w < Windows; ++w)
            QTRY_VERIFY2_WITH_TIMEOUT(plays(w, channels[w].first, channels[w].second, frames[w]),
                                      qPrintable(QString::number(w)), kWait);
        for (const char *name : {"gate", "door", "yard", "hall"})
            QTRY_VERIFY2_WITH_TIMEOUT(!treeShowsOffline(QString::fromLatin1(name)), name, kWait);
        // Nothing runs twice: one stream per window, and it stays so.
        QTRY_COMPARE_WITH_TIMEOUT(simulatorStreams(), int(Windows), kWait);
        QTest::qWait(3000);
        QCOMPARE(simulatorStreams(), int(Windows));
        for (int w = 0; w < Windows; ++w)
            QVERIFY(Peek([&] { return !LiveRecord(0, w)->m_bReopen; }));
    }

    // The editor's tree, made before most devices logged in, follows the logins. A task made in the
    // editor with a channel dragged from that tree onto a window is saved in its plan, and the
    // plan's tour shows that channel in that window.
    void taskMadeInTheEditorRunsTheDraggedChannel()
    {
        // Under a windowing system a drag runs its own loop until the real mouse button is let go.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("the drag is driven on the offscreen platform only");
        auto *tourPage = qobject_cast<CTourTaskWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_TOURTASK));
        QVERIFY(tourPage);
        m_window->setCurrentWidget(tourPage);
        CTaskEditDialog *editor = tourPage->tasks()->editor();
        auto *tree = editor->findChild<CLoginDeviceTree *>(QStringLiteral("TreeWnd"));
        QVERIFY(tree);
        const int door = deviceId(QStringLiteral("door"));
        const int yard = deviceId(QStringLiteral("yard"));
        QVERIFY(LoginTreeItem(tree, CLoginDeviceTree::KIND_CHANNEL, yard, 5));
        QTRY_VERIFY_WITH_TIMEOUT(LoginTreeItem(tree, CLoginDeviceTree::KIND_CHANNEL, door, 0), kWait);

        QTest::mouseClick(tourPage->findChild<QPushButton *>(QStringLiteral("btnAdd")), Qt::LeftButton);
        QCOMPARE(tourPage->planList()->count(), 2);
        tourPage->planList()->setCurrentRow(1);
        {
            CDialogSeam::Scope seam;
            CDialogSeam::answerWith([&](QDialog *dialog) {
                dragChannelInEditor(editor);
                return dialog->result();
            });
            QTest::mouseClick(tourPage->tasks()->findChild<QPushButton *>(QStringLiteral("btnAddTask")),
                              Qt::LeftButton);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(CDialogSeam::takeShown().value(0).result, 1);
        }
        XMLMonitorScheme *scheme = CDataCenter::GetInstance()->GetMonitorScheme();
        int planId = 0;
        {
            auto lock = scheme->Lock();
            XMLPlan *plan = scheme->Plans().at(1);
            planId = plan->GetId();
            QCOMPARE(plan->Tasks().size(), 1);
            XMLWindow *window = plan->Tasks().at(0)->GetWindow(2);
            QVERIFY(window);
            QCOMPARE(window->GetChannelCount(), 1);
            QCOMPARE(window->Channels().at(0)->id, yard);
            QCOMPARE(window->Channels().at(0)->no, 2);
        }

        m_window->setCurrentWidget(m_page);
        auto *combo = m_page->findChild<QComboBox *>(QStringLiteral("cmbTourPlan"));
        auto *button = m_page->findChild<QPushButton *>(QStringLiteral("btnTourPlan"));
        QTRY_COMPARE(combo->count(), 2);
        combo->setCurrentIndex(combo->findData(planId));
        QVERIFY(combo->currentIndex() >= 0);
        button->click();
        QVERIFY(button->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(tourWindows(), Shown({std::make_tuple(2, yard, 2)}), kWait);
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(tourWindows().isEmpty(), kWait);
    }
};

QTEST_MAIN(TestProgramTours)
#include "TestProgramTours.moc"
