// The tour plans model: plan and task ids stay unique, window counts stay inside the 64 slots,
// the tour cycles channels, and the tour runner's copy of a plan is sound while the GUI edits it.
#include <QtTest>
#include <atomic>
#include <thread>

#include "model/XMLChannel.h"
#include "model/XMLItemTask.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLProject.h"
#include "model/XMLTask.h"
#include "model/XMLWindow.h"

using Swaps = QList<QPair<int, int>>;

namespace {
// Walks the plan's own cursor from GetFirstTask through GetNextTask until it returns null, so the
// ids come in the plan's current order.
QList<int> taskIds(XMLPlan *plan)
{
    QList<int> ids;
    for (XMLTask *t = plan->GetFirstTask(); t; t = plan->GetNextTask())
        ids << t->GetId();
    return ids;
}

// The same walk as taskIds, decoding each name from UTF-8 so a swap can be checked by name.
QStringList taskNames(XMLPlan *plan)
{
    QStringList names;
    for (XMLTask *t = plan->GetFirstTask(); t; t = plan->GetNextTask())
        names << QString::fromUtf8(t->GetName());
    return names;
}

// Adds plan P to the scheme with tasks a, b and c, each passed id -1, 4 windows and time 10; the
// plan numbers them 1, 2 and 3 in that order.
XMLPlan *planOfThree(XMLMonitorScheme *scheme)
{
    XMLPlan *plan = scheme->AddPlan("P");
    for (const char *name : {"a", "b", "c"})
        plan->AddTask(new XMLTask(-1, name, 4, 10));
    return plan;
}
} // namespace

class TestTourPlans : public QObject
{
    Q_OBJECT

private slots:
    // The id counter rises even after a removal: A takes 1 and frees it, B takes 2, the second B
    // takes 3, and the loop over 4 to 128 adds 125 plans, so the last gets 128. Held in eight
    // signed bits, that reads back as -128, which is why FindPlanById(128) finds nothing.
    void planIdsGrowAndWrapAtEightBits()
    {
        XMLMonitorScheme scheme;
        QVERIFY(!scheme.GetFirstPlan());
        QCOMPARE(scheme.AddPlan("A")->GetId(), 1);
        QCOMPARE(scheme.RemovePlanById(1), 0);
        QCOMPARE(scheme.AddPlan("B")->GetId(), 2);
        QVERIFY(scheme.AddPlan("B")); // an equal name is accepted
        XMLPlan *last = nullptr;
        for (int i = 4; i <= 128; ++i)
            last = scheme.AddPlan("x");
        QCOMPARE(last->GetId(), -128);
        QCOMPARE(scheme.FindPlanById(-128), last);
        QVERIFY(!scheme.FindPlanById(128));
    }

    // Once the 8-bit id wraps, an id still held is not handed out again: finding, deleting
    // and restoring by id each reach one plan.
    void wrappedPlanIdsPassOverHeldOnes()
    {
        XMLMonitorScheme scheme;
        QList<XMLPlan *> plans;
        // These 255 plans take ids 1 to 255, and the 255th reads back as -1 in eight signed bits.
        for (int i = 0; i < 255; ++i)
            plans << scheme.AddPlan("x");
        QCOMPARE(plans.last()->GetId(), -1);
        QCOMPARE(scheme.RemovePlanById(3), 0);
        // 256 would be id 0, which is free; after it 1 and 2 are held, 3 was freed.
        QCOMPARE(scheme.AddPlan("y")->GetId(), 0);
        QCOMPARE(scheme.AddPlan("z")->GetId(), 3);
        QVERIFY(!scheme.AddPlan("full")); // all 256 ids held
        XMLPlan refused(0, "full");       // not taken: stays the caller's
        // Adding an existing plan object to a full scheme returns -1, which is why refused can sit
        // on the stack.
        QCOMPARE(scheme.AddPlan(&refused), -1);
        QSet<int> ids;
        for (XMLPlan *p = scheme.GetFirstPlan(); p; p = scheme.GetNextPlan())
            ids.insert(p->GetId());
        // 256 distinct ids in 256 plans show that the wrap gave no id out twice.
        QCOMPARE(ids.size(), 256);
    }

    // Plans take ids 1 to 3. Removing plan 3 removes each schedule entry that names it in every
    // project, here day's 480 entry and night's only one, while plan 2's entry stays. Removing the
    // same id again returns -1. Removal by name differs: an unknown project name or a null plan
    // name returns 0, but an unknown plan name returns -1.
    void removePlanDropsItsScheduleEntriesOnly()
    {
        XMLMonitorScheme scheme;
        for (int i = 0; i < 3; ++i)
            scheme.AddPlan("p");
        XMLProject *day = scheme.AddProject("day");
        XMLProject *night = scheme.AddProject("night");
        day->AddItemTask(3, 480, 600);
        day->AddItemTask(2, 600, 700);
        night->AddItemTask(3, 1200, 1300);
        QCOMPARE(scheme.RemovePlanById(3), 0);
        QCOMPARE(scheme.RemovePlanById(3), -1);
        QVERIFY(!day->ItemTaskExists(3, 480));
        QVERIFY(day->ItemTaskExists(2, 600));
        QVERIFY(!night->GetFirstItemTask());
        QCOMPARE(scheme.RemoveProjectByName("none"), 0);
        QCOMPARE(scheme.RemovePlanByName(nullptr), 0);
        QCOMPARE(scheme.RemovePlanByName("none"), -1);
    }

    // Each row lists swaps by position applied to a, b, c and the order they leave; for "0-2 then
    // 0-1", a b c becomes c b a, then b c a. The last row shows a slot swapped with itself, or
    // with a position outside 0 to 2, changes nothing.
    void taskIdsStayUniqueThroughSwapsAndRemoval_data()
    {
        QTest::addColumn<Swaps>("swaps");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("none") << Swaps{} << QStringList{"a", "b", "c"};
        QTest::newRow("0-1") << Swaps{{0, 1}} << QStringList{"b", "a", "c"};
        QTest::newRow("1-2") << Swaps{{1, 2}} << QStringList{"a", "c", "b"};
        QTest::newRow("0-2 then 0-1") << Swaps{{0, 2}, {0, 1}} << QStringList{"b", "c", "a"};
        QTest::newRow("same slot, out of range") << Swaps{{1, 1}, {0, 7}, {-1, 0}} << QStringList{"a", "b", "c"};
    }

    // Deleting the card the user chose removes that task, whatever was swapped before.
    void taskIdsStayUniqueThroughSwapsAndRemoval()
    {
        QFETCH(Swaps, swaps);
        QFETCH(QStringList, order);
        XMLMonitorScheme scheme;
        XMLPlan *plan = planOfThree(&scheme);
        QCOMPARE(taskIds(plan), (QList<int>{1, 2, 3}));
        for (const auto &s : swaps)
            plan->SwapTasks(s.first, s.second);
        QCOMPARE(taskNames(plan), order);
        const QList<int> ids = taskIds(plan);
        QCOMPARE(QSet<int>(ids.begin(), ids.end()).size(), 3);
        // Each position gets a fresh plan with the same swaps, removes the task by the id read at
        // that position, and must lose exactly the name shown there, so ids follow their tasks
        // through swaps, not their slots.
        for (int position = 0; position < 3; ++position) {
            XMLMonitorScheme copyScheme;
            XMLPlan *copy = planOfThree(&copyScheme);
            for (const auto &s : swaps)
                copy->SwapTasks(s.first, s.second);
            QCOMPARE(copy->RemoveTask(ids[position]), 0);
            QStringList left = order;
            left.removeAt(position);
            QCOMPARE(taskNames(copy), left);
        }
        // A task added later gets an id no task holds.
        plan->AddTask(new XMLTask(2, "d", 4, 10));
        // The 2 passed to the constructor is already held, so the plan gives the new task 4
        // instead.
        QCOMPARE(taskIds(plan).last(), 4);
        // An unknown id returns -1 and removes nothing, which keeps the count at 4.
        QCOMPARE(plan->RemoveTask(99), -1);
        QCOMPARE(plan->GetTaskCount(), 4);
    }

    // A count above 64 is clamped to 64 and a negative one to 0.
    void windowCountStaysInsideTheSlots_data()
    {
        QTest::addColumn<int>("constructed");
        QTest::addColumn<int>("expected");
        QTest::newRow("4") << 4 << 4;
        QTest::newRow("64") << 64 << 64;
        QTest::newRow("65") << 65 << 64;
        QTest::newRow("huge") << INT_MAX << 64;
        QTest::newRow("negative") << -3 << 0;
    }

    // Right after construction slot 63 exists whatever the count, even 0, while 64 and -1 are
    // outside. SetWindowCount and InitWindows refuse 65 and -1 with -1 and leave the count as
    // built, and the clone carries that count. SetWindow refuses a window whose index is 64, so
    // the test deletes it itself.
    void windowCountStaysInsideTheSlots()
    {
        QFETCH(int, constructed);
        QFETCH(int, expected);
        XMLTask task(1, "t", constructed, 10);
        QCOMPARE(task.GetWindowCount(), expected);
        QVERIFY(task.GetWindow(63));
        QVERIFY(!task.GetWindow(64));
        QVERIFY(!task.GetWindow(-1));
        QCOMPARE(task.SetWindowCount(65), -1);
        QCOMPARE(task.InitWindows(65), -1);
        QCOMPARE(task.InitWindows(-1), -1);
        QCOMPARE(task.GetWindowCount(), expected);
        std::unique_ptr<XMLTask> clone(task.Clone());
        QCOMPARE(clone->GetWindowCount(), expected);
        XMLWindow *stray = new XMLWindow(64);
        QCOMPARE(task.SetWindow(stray), -1);
        delete stray;
    }

    // Shrinking to 4 leaves no slot 5; growing back to 9 brings slot 5 back with its index but
    // slot 6 without its channel, so channels beyond a new count are dropped. Slot 2 stayed inside
    // and keeps its channel. SwapWindows moves channels while each slot keeps its own index.
    void shrinkingAndGrowingTheLayout()
    {
        XMLTask task(1, "t", 9, 10);
        task.GetWindow(2)->AddChannel(7, 1, 0, 5, -1);
        task.GetWindow(6)->AddChannel(8, 1, 0, 5, -1);
        QCOMPARE(task.SetWindowCount(4), 0);
        QVERIFY(!task.GetWindow(5));
        QCOMPARE(task.SetWindowCount(9), 0);
        QCOMPARE(task.GetWindow(5)->GetIndex(), 5);
        QCOMPARE(task.GetWindow(6)->GetChannelCount(), 0);
        QCOMPARE(task.GetWindow(2)->GetChannelCount(), 1);
        task.SwapWindows(2, 3);
        QCOMPARE(task.GetWindow(3)->GetChannelCount(), 1);
        QCOMPARE(task.GetWindow(3)->GetIndex(), 3);
        QCOMPARE(task.GetWindow(2)->GetIndex(), 2);
        task.SwapWindows(3, 64); // no such slot: nothing moves
        QCOMPARE(task.GetWindow(3)->GetChannelCount(), 1);
    }

    // Window w gets channels w*10 to w*10+2, so window 2 holds 20, 21 and 22, and the clone must
    // list them in that order. The original's tour was moved once, yet the clone's tour starts at
    // its first channel. CopyFrom(nullptr) returns -1 and leaves the clone's four windows, and
    // copying a task onto itself keeps its channels.
    void cloneAndCopyCarryTheChannels()
    {
        XMLTask task(5, "t", 4, 30);
        for (int w = 0; w < 4; ++w)
            for (int c = 0; c < 3; ++c)
                task.GetWindow(w)->AddChannel(w * 10 + c, c, 1, 5, -1);
        task.GetWindow(0)->GetTourChannel(true);
        std::unique_ptr<XMLTask> clone(task.Clone());
        QCOMPARE(clone->GetId(), 5);
        QCOMPARE(clone->GetTime(), 30);
        for (int w = 0; w < 4; ++w) {
            QList<int> ids;
            for (XMLChannel *c = clone->GetWindow(w)->GetFirstChannel(); c; c = clone->GetWindow(w)->GetNextChannel())
                ids << c->id;
            QCOMPARE(ids, (QList<int>{w * 10, w * 10 + 1, w * 10 + 2}));
        }
        QCOMPARE(clone->GetWindow(0)->GetTourChannel(true)->id, 0); // fresh cursor
        QCOMPARE(clone->GetWindow(5)->GetChannelCount(), 0);
        QCOMPARE(clone->CopyFrom(nullptr), -1);
        QCOMPARE(clone->GetWindowCount(), 4);
        QCOMPARE(task.CopyFrom(&task), 0); // onto itself: nothing lost
        QCOMPARE(task.GetWindow(3)->GetChannelCount(), 3);
    }

    // An empty window gives no tour channel. Three calls with true go 1, 2, 3, then wrap to 1. A
    // call with false returns 1 and the next true gives 2, so false restarts the tour. The total
    // is 5 + 10 + 15 = 30. After channel 3, where the tour stands, is removed, the tour wraps to
    // 1. Two spans of INT_MAX total INT_MAX instead of overflowing.
    void tourCyclesTheChannels()
    {
        XMLWindow window(0);
        QVERIFY(!window.GetTourChannel(true));
        window.AddChannel(1, 0, 0, 5, -1);
        window.AddChannel(2, 0, 0, 10, -1);
        window.AddChannel(3, 0, 0, 15, -1);
        QList<int> seen;
        for (int i = 0; i < 5; ++i)
            seen << window.GetTourChannel(true)->id;
        QCOMPARE(seen, (QList<int>{1, 2, 3, 1, 2}));
        QCOMPARE(window.GetTourChannel(false)->id, 1);
        QCOMPARE(window.GetTourChannel(true)->id, 2);
        QCOMPARE(window.GetTotalTimeSpan(), 30);
        QCOMPARE(window.GetTourChannel(true)->id, 3); // the total does not move the tour
        QCOMPARE(window.RemoveChannel(3, 0), 0);
        QCOMPARE(window.GetTourChannel(true)->id, 1);
        XMLWindow one(1);
        one.AddChannel(9, 0, 0, INT_MAX, -1);
        one.AddChannel(9, 1, 0, INT_MAX, -1);
        QCOMPARE(one.GetTotalTimeSpan(), INT_MAX);
    }

    // Forty two-byte letters make 80 bytes; the plan keeps 66 bytes, 33 letters, and the task and
    // project keep 62, 31 letters. Each cut falls between letters, so the name decodes and
    // re-encodes to the same bytes.
    void namesAreCutWhole()
    {
        // 40 two-byte letters: 80 bytes.
        const QByteArray longName = QString(40, QChar(0x00e9)).toUtf8();
        XMLPlan plan(1, longName.constData());
        QCOMPARE(QByteArray(plan.GetName()), longName.left(66));
        XMLTask task(1, longName.constData(), 4, 10);
        QCOMPARE(QByteArray(task.GetName()), longName.left(62));
        XMLProject project(longName.constData());
        QCOMPARE(QByteArray(project.GetName()), longName.left(62));
        QVERIFY(QString::fromUtf8(task.GetName()).toUtf8() == QByteArray(task.GetName()));
    }

    // CopyFrom keeps a's entries 1 and 2, appends b's 5, 6 and 7 after them, and gives a b's name.
    void projectCopyAppendsAfterItsOwnEntries()
    {
        XMLProject a("a"), b("b");
        a.AddItemTask(1, 10, 20);
        a.AddItemTask(2, 30, 40);
        for (int i = 0; i < 3; ++i)
            b.AddItemTask(5 + i, 100u + i, 200u + i);
        QCOMPARE(a.CopyFrom(&b), 0);
        QList<int> ids;
        for (XMLItemTask *i = a.GetFirstItemTask(); i; i = a.GetNextItemTask())
            ids << i->id;
        QCOMPARE(ids, (QList<int>{1, 2, 5, 6, 7}));
        QCOMPARE(QByteArray(a.GetName()), QByteArray("b"));
    }

    // The runner takes a copy of the running plan under the scheme's lock while the GUI
    // thread adds, swaps, removes and edits tasks holding it; under the address sanitizer a
    // read of a task freed or half-changed by the other thread ends the test.
    void runnerCopiesThePlanWhileTheGuiEditsIt()
    {
        XMLMonitorScheme scheme;
        XMLPlan *plan = planOfThree(&scheme);
        const int planId = plan->GetId();
        std::atomic<bool> stop{false};
        std::atomic<int> copies{0};
        std::atomic<bool> sound{true};
        // The runner clones the plan by id on each pass; a null clone means the plan was lost,
        // which marks the run unsound and ends the thread.
        std::thread runner([&] {
            while (!stop) {
                std::unique_ptr<XMLPlan> copy = scheme.ClonePlanById(planId);
                if (!copy) {
                    sound = false;
                    return;
                }
                for (XMLTask *t = copy->GetFirstTask(); t; t = copy->GetNextTask()) {
                    // Each window of the clone must exist and carry the index of its slot; the
                    // tour call also reads the clone's channels.
                    for (int w = 0; w < t->GetWindowCount(); ++w) {
                        XMLWindow *window = t->GetWindow(w);
                        if (!window || window->GetIndex() != w)
                            sound = false;
                        else
                            window->GetTourChannel(true);
                    }
                }
                ++copies;
            }
        });
        // At least 300 rounds, then more until the runner has made 50 copies; the sound test stops
        // the loop once the runner has quit.
        for (int round = 0; round < 300 || (copies < 50 && sound); ++round) {
            // The lock is held for the whole round, so the runner never clones a task midway
            // through these edits.
            auto lock = scheme.Lock();
            // 1 + round % 64 gives window counts 1 to 64, reaching the full 64 slots.
            auto *task = new XMLTask(-1, "n", 1 + round % 64, 10);
            task->GetWindow(0)->AddChannel(round, 0, 0, 5, -1);
            plan->AddTask(task);
            plan->SwapTasks(0, plan->GetTaskCount() - 1);
            std::unique_ptr<XMLTask> scratch(plan->Tasks().first()->Clone());
            // round % 65 runs 0 to 64, and CopyFrom then writes the changed layout back onto the
            // task the plan holds.
            scratch->SetWindowCount(round % 65);
            plan->Tasks().first()->CopyFrom(scratch.get());
            // Dropping the second task once there are more than six keeps the plan small for the
            // whole run.
            if (plan->GetTaskCount() > 6)
                plan->RemoveTask(plan->Tasks()[1]->GetId());
        }
        // Stop and join first, so the runner no longer writes sound or copies while they are
        // checked.
        stop = true;
        runner.join();
        QVERIFY(sound);
        QVERIFY(copies >= 50);
    }
};

QTEST_GUILESS_MAIN(TestTourPlans)
#include "TestTourPlans.moc"
