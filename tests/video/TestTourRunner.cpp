// The tour runner driven tick by tick on a plan of the scheme, against a recording handler: the
// order of switches of windows and tasks, windows the operator uses, and plans edited or removed
// while they run; then its own thread, with the GUI thread editing the plan under it.
#include <QtTest>
#include <mutex>

#include "model/XMLChannel.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLTask.h"
#include "model/XMLWindow.h"
#include "video/CProcessMonitorProject.h"
#include "video/IMonitorProjectHandler.h"

#include <QMutex>
#include <set>

namespace {
// Records what the runner asks for; windows show what was opened in them.
class RecordingHandler : public IMonitorProjectHandler
{
public:
    bool IsWindowBusy(int index) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return busy.count(index) > 0;
    }
    int SetWindowCount(int count) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        log << QStringLiteral("count %1").arg(count);
        return 0;
    }
    std::string GetWindowContent(int index) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return shown.value(index).toStdString();
    }
    int OpenInWindow(XMLChannel *channel, int index) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        log << QStringLiteral("open %1:%2 in %3").arg(channel->id).arg(channel->no).arg(index);
        shown[index] = QStringLiteral("%1:%2").arg(channel->id).arg(channel->no);
        ++opens;
        return 0;
    }
    int Reserved(int, int, int, int) override { return 0; }
    int CloseTourWindow(int devId, int channel, int index) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        log << QStringLiteral("close %1:%2 in %3").arg(devId).arg(channel).arg(index);
        if (shown.value(index) == QStringLiteral("%1:%2").arg(devId).arg(channel))
            shown.remove(index);
        return 0;
    }
    QStringList Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        QStringList out = log;
        log.clear();
        return out;
    }
    int Opens()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return opens;
    }

    std::mutex mutex; // a standard mutex: the thread sanitizer sees it
    std::set<int> busy;
    QMap<int, QString> shown;
    QStringList log;
    int opens = 0;
};

// A task of `windows` windows where window w cycles through `channels[w]` (device w + 1, the
// channel numbers given, each `span` seconds).
XMLTask *Task(const char *name, int time, const QList<QList<int>> &channels, int span)
{
    auto *task = new XMLTask(0, name, channels.size(), time);
    for (int w = 0; w < channels.size(); ++w)
        for (int no : channels[w])
            task->GetWindow(w)->AddChannel(w + 1, no, 0, span, -1);
    return task;
}

constexpr qint64 S = 1000; // one tour second at the default length
} // namespace

class TestTourRunner : public QObject
{
    Q_OBJECT

    XMLMonitorScheme m_scheme;
    RecordingHandler m_handler;

private slots:
    void init()
    {
        m_scheme.ClearPlans();
        m_handler.Take();
        m_handler.busy.clear();
        m_handler.shown.clear();
        CProcessMonitorProject::SetSecondMs(1000);
    }

    // One window cycling A (20 s) and B (30 s) in a task of 60 s.
    void windowCyclesItsChannelsAndTheTaskStartsAgain()
    {
        XMLPlan *plan = m_scheme.AddPlan("p");
        auto *task = new XMLTask(0, "t", 1, 60);
        task->GetWindow(0)->AddChannel(7, 0, 0, 20, -1);
        task->GetWindow(0)->AddChannel(7, 1, 0, 30, -1);
        plan->AddTask(task);
        CProcessMonitorProject runner(&m_handler, &m_scheme);
        runner.SetProject(plan, true);
        const qint64 t0 = 100 * S;
        runner.Tick(t0);
        QCOMPARE(m_handler.Take(), QStringList({"count 1", "open 7:0 in 0"}));
        runner.Tick(t0 + 19 * S);
        QCOMPARE(m_handler.Take(), QStringList());
        runner.Tick(t0 + 20 * S);
        QCOMPARE(m_handler.Take(), QStringList({"open 7:1 in 0"}));
        runner.Tick(t0 + 49 * S);
        QCOMPARE(m_handler.Take(), QStringList());
        runner.Tick(t0 + 50 * S);
        QCOMPARE(m_handler.Take(), QStringList({"open 7:0 in 0"}));
        runner.Tick(t0 + 60 * S);
        QCOMPARE(m_handler.Take(), QStringList({"close 7:0 in 0", "close 7:1 in 0", "count 1", "open 7:0 in 0"}));
    }

    // Three tasks follow each other in plan order and the plan starts again after the last.
    void tasksFollowInOrderAndWrap()
    {
        XMLPlan *plan = m_scheme.AddPlan("p");
        plan->AddTask(Task("a", 2, {{0}, {1}}, 10));
        plan->AddTask(Task("b", 3, {{2}}, 10));
        plan->AddTask(Task("c", 1, {{3}, {0}, {1}, {2}}, 10));
        CProcessMonitorProject runner(&m_handler, &m_scheme);
        runner.SetProject(plan, true);
        QStringList opened;
        for (qint64 t = 0; t <= 12; ++t) {
            runner.Tick(1000 * S + t * S);
            for (const QString &line : m_handler.Take())
                if (!line.startsWith("close"))
                    opened << QStringLiteral("%1 %2").arg(t).arg(line);
        }
        QCOMPARE(opened, QStringList({"0 count 2",        "0 open 1:0 in 0",  "0 open 2:1 in 1", //
                                      "2 count 1",        "2 open 1:2 in 0",                     //
                                      "5 count 4",        "5 open 1:3 in 0",  "5 open 2:0 in 1",  "5 open 3:1 in 2",
                                      "5 open 4:2 in 3",                                         //
                                      "6 count 2",        "6 open 1:0 in 0",  "6 open 2:1 in 1", //
                                      "8 count 1",        "8 open 1:2 in 0",                     //
                                      "11 count 4",       "11 open 1:3 in 0", "11 open 2:0 in 1", "11 open 3:1 in 2",
                                      "11 open 4:2 in 3", //
                                      "12 count 2",       "12 open 1:0 in 0", "12 open 2:1 in 1"}));
    }

    // A window the operator uses is neither driven nor closed by the tour.
    void busyWindowIsLeftAlone()
    {
        XMLPlan *plan = m_scheme.AddPlan("p");
        plan->AddTask(Task("a", 5, {{0, 1}, {0, 1}}, 1));
        CProcessMonitorProject runner(&m_handler, &m_scheme);
        runner.SetProject(plan, true);
        m_handler.busy.insert(1);
        runner.Tick(0);
        runner.Tick(S);
        runner.Tick(5 * S);
        const QStringList log = m_handler.Take();
        QVERIFY(!log.filter(QRegularExpression(" in 0$")).isEmpty());
        QCOMPARE(log.filter(QRegularExpression(" in 1$")), QStringList());
    }

    // A one-channel window whose channel was closed is not reopened until the task changes.
    void oneChannelWindowShowingSomethingElseStays()
    {
        XMLPlan *plan = m_scheme.AddPlan("p");
        plan->AddTask(Task("a", 10, {{4}}, 2));
        CProcessMonitorProject runner(&m_handler, &m_scheme);
        runner.SetProject(plan, true);
        runner.Tick(0);
        QCOMPARE(m_handler.Take().last(), QStringLiteral("open 1:4 in 0"));
        m_handler.shown.remove(0);
        for (int t = 1; t < 10; ++t)
            runner.Tick(t * S);
        QCOMPARE(m_handler.Take(), QStringList());
        runner.Tick(10 * S);
        QCOMPARE(m_handler.Take().last(), QStringLiteral("open 1:4 in 0"));
    }

    // Edits made while the plan runs show from the next task on; a task removed meanwhile hands on
    // to the one now at its place; a plan removed meanwhile ends with its windows closed.
    void planEditedWhileItRuns()
    {
        XMLPlan *plan = m_scheme.AddPlan("p");
        plan->AddTask(Task("a", 2, {{0}}, 10));
        plan->AddTask(Task("b", 2, {{1}}, 10));
        plan->AddTask(Task("c", 2, {{2}}, 10));
        const int planId = plan->GetId();
        CProcessMonitorProject runner(&m_handler, &m_scheme);
        runner.SetProject(plan, true);
        runner.Tick(0);
        QCOMPARE(m_handler.Take().last(), QStringLiteral("open 1:0 in 0"));
        {
            auto lock = m_scheme.Lock();
            // The shown task changes in the plan, not on screen; task b goes.
            plan->Tasks()[0]->GetWindow(0)->ClearChannels();
            plan->RemoveTask(plan->Tasks()[1]->GetId());
            plan->Tasks()[1]->GetWindow(0)->AddChannel(9, 9, 0, 10, -1);
        }
        runner.Tick(1 * S);
        QCOMPARE(m_handler.Take(), QStringList());
        runner.Tick(2 * S);
        QCOMPARE(m_handler.Take(), QStringList({"close 1:0 in 0", "count 1", "open 1:2 in 0"}));
        {
            auto lock = m_scheme.Lock();
            m_scheme.RemovePlanById(planId);
        }
        runner.Tick(4 * S);
        QCOMPARE(m_handler.Take(), QStringList({"close 1:2 in 0", "close 9:9 in 0"}));
        runner.Tick(5 * S);
        runner.Tick(9 * S);
        QCOMPARE(m_handler.Take(), QStringList());
    }

    void planWithoutTasksDoesNothing()
    {
        XMLPlan *plan = m_scheme.AddPlan("empty");
        CProcessMonitorProject runner(&m_handler, &m_scheme);
        runner.SetProject(plan, true);
        for (int t = 0; t < 5; ++t)
            runner.Tick(t * S);
        QCOMPARE(m_handler.Take(), QStringList());
    }

    // On its own thread: it runs, says which plan runs, and its stop closes the tour's windows.
    // Meanwhile the GUI thread edits the plan under the scheme's lock; under the address sanitizer
    // a read of a task changed or freed under the runner ends the test.
    void threadRunsWhileThePlanIsEdited()
    {
        CProcessMonitorProject::SetSecondMs(2);
        XMLPlan *plan = m_scheme.AddPlan("p");
        for (int i = 0; i < 3; ++i)
            plan->AddTask(Task("t", 1, {{0, 1}, {2}, {3, 4, 5}}, 1));
        CProcessMonitorProject runner(&m_handler, &m_scheme);
        QCOMPARE(runner.RunningPlanId(), int(CProcessMonitorProject::NO_PLAN));
        runner.SetProject(plan, true);
        QVERIFY(runner.Start());
        QCOMPARE(runner.RunningPlanId(), plan->GetId());
        for (int round = 0; m_handler.Opens() < 200 || round < 200; ++round) {
            auto lock = m_scheme.Lock();
            plan->AddTask(Task("n", round % 3, {{round}, {round, round + 1}}, round % 2));
            plan->SwapTasks(0, plan->GetTaskCount() - 1);
            plan->Tasks()[1]->SetWindowCount(round % 65);
            if (plan->GetTaskCount() > 5)
                plan->RemoveTask(plan->Tasks()[2]->GetId());
            lock.unlock();
            QThread::yieldCurrentThread();
            QVERIFY(round < 1000000);
        }
        QVERIFY(runner.Stop());
        QCOMPARE(runner.RunningPlanId(), int(CProcessMonitorProject::NO_PLAN));
        QVERIFY(!runner.isRunning());
        // The stop closed what the running task showed; a task edited down to no window showed nothing.
        const QStringList log = m_handler.Take();
        const QStringList task = log.mid(log.lastIndexOf(QRegularExpression(QStringLiteral("^count "))));
        QVERIFY2(log.last().startsWith("close") || task.filter(QRegularExpression(QStringLiteral("^open "))).isEmpty(),
                 qPrintable(task.join(", ")));
        QVERIFY2(m_handler.shown.isEmpty(), qPrintable(QStringList(m_handler.shown.values()).join(' ')));
    }
};

QTEST_GUILESS_MAIN(TestTourRunner)
#include "TestTourRunner.moc"
