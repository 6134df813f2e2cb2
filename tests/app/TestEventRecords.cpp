/*
 * Exercises CAppContext's two stores: the pool of AlarmEventRecord reached through NewEventRecord,
 * GetEventRecord and FreeEventRecord, and the keyed AlarmPopupRecord store filled by
 * AddAlarmRecord and emptied by TakeAlarmRecord or ClearAlarmRecords. Each test builds its own
 * context on m_tree.bin(), so ids and keys start again from 1. Two tests work a store from several
 * threads at once, and one watches shared ownership of linkages to see when the store lets them
 * go.
 */
#include <QtTest>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "AppTree.h"
#include "app/CAppContext.h"

namespace {
// A linkage whose release the test can see: the record shares ownership of `owner` while holding no
// object (the real linkage type belongs to the data model).
std::shared_ptr<CAlarmLinkEvent> trackedLinkage(const std::shared_ptr<int> &owner)
{
    // The aliasing constructor shares owner's count but stores null, so a weak_ptr to owner shows
    // when every copy of the linkage is gone.
    return std::shared_ptr<CAlarmLinkEvent>(owner, static_cast<CAlarmLinkEvent *>(nullptr));
}

AlarmPopupRecord popup(int device, int channel, int type)
{
    AlarmPopupRecord r;
    r.deviceId = device;
    r.channel = channel;
    r.alarmType = type;
    return r;
}
} // namespace

class TestEventRecords : public QObject
{
    Q_OBJECT
    AppTree m_tree;

private slots:
    void newRecordsAreNumberedFromOneAndZeroed()
    {
        CAppContext ctx(m_tree.bin());
        AlarmEventRecord *a = ctx.NewEventRecord();
        AlarmEventRecord *b = ctx.NewEventRecord();
        QCOMPARE(a->id, 1);
        QCOMPARE(b->id, 2);
        for (const AlarmEventRecord *r : {a, b}) {
            QCOMPARE(r->deviceId, 0);
            QCOMPARE(int(r->channel), 0);
            QCOMPARE(int(r->eventType), 0);
            QVERIFY(!r->isAlarm);
            QVERIFY(!r->isFree);
            QCOMPARE(r->time, int64_t(0));
        }
        // Ids run from 1, so neither 0 nor the not-yet-issued 3 is found.
        QCOMPARE(ctx.GetEventRecord(2), b);
        QVERIFY(!ctx.GetEventRecord(3));
        QVERIFY(!ctx.GetEventRecord(0));
    }

    void freedRecordIsReusedAsItIs()
    {
        CAppContext ctx(m_tree.bin());
        AlarmEventRecord *a = ctx.NewEventRecord();
        a->deviceId = 7;
        a->time = 1700000000;
        // Freeing a record unregisters it and marks it free, but leaves its fields as they were.
        ctx.FreeEventRecord(99); // unknown: nothing happens
        ctx.FreeEventRecord(a->id);
        QVERIFY(!ctx.GetEventRecord(1));
        QVERIFY(a->isFree);
        ctx.FreeEventRecord(1); // no longer registered: not listed twice

        // The freed record comes back with its old id 1 and its old deviceId 7; it is not zeroed.
        AlarmEventRecord *again = ctx.NewEventRecord();
        QCOMPARE(again, a);
        QCOMPARE(again->id, 1);
        QCOMPARE(again->deviceId, 7);
        QCOMPARE(ctx.GetEventRecord(1), a);
        // Id 2 rather than 1 again: the second FreeEventRecord(1) did not list the record twice.
        QCOMPARE(ctx.NewEventRecord()->id, 2); // the free list is empty again
    }

    void poolFromPumpAndGuiThreads()
    {
        // Two makers (the pump, and the GUI thread's own log entry) fill records and hand the ids over
        // as the queued signal does; the reader looks every one up while the makers go on.
        CAppContext ctx(m_tree.bin());
        const int perMaker = 1000;
        std::mutex handMutex;
        std::condition_variable handed;
        std::deque<int> ids;
        auto maker = [&](int device) {
            for (int i = 0; i < perMaker; ++i) {
                AlarmEventRecord *r = ctx.NewEventRecord();
                r->deviceId = device;
                r->channel = uint8_t(i);
                r->time = 1700000000 + i;
                // The lock guards only the hand-off, so the makers call NewEventRecord at the same
                // time.
                std::lock_guard<std::mutex> lock(handMutex);
                ids.push_back(r->id);
                handed.notify_one();
            }
        };
        std::thread pump(maker, 1);
        std::thread gui(maker, 2);

        std::set<int> seen;
        int perDevice[3] = {0, 0, 0};
        while (int(seen.size()) < 2 * perMaker) {
            int id;
            {
                std::unique_lock<std::mutex> lock(handMutex);
                handed.wait(lock, [&] { return !ids.empty(); });
                id = ids.front();
                ids.pop_front();
            }
            const AlarmEventRecord *r = ctx.GetEventRecord(id);
            QVERIFY(r);
            QCOMPARE(r->id, id);
            QVERIFY(r->deviceId == 1 || r->deviceId == 2);
            // Each maker's records must arrive in its own order with their fields intact, so no
            // two makers were handed the same record.
            QCOMPARE(r->time, int64_t(1700000000 + (perDevice[r->deviceId]++)));
            QVERIFY(seen.insert(id).second);
        }
        pump.join();
        gui.join();
        QCOMPARE(*seen.begin(), 1);
        // With 2000 distinct ids ranging from 1 to 2000, the ids were issued without gaps.
        QCOMPARE(*seen.rbegin(), 2 * perMaker);
    }

    void alarmRecordKeyAndSingleTake()
    {
        CAppContext ctx(m_tree.bin());
        AlarmPopupRecord in = popup(3, 1, 1);
        const int key = ctx.AddAlarmRecord(&in);
        QCOMPARE(key, 1);
        // AddAlarmRecord writes the key it issues back into the record it was given.
        QCOMPARE(in.key, key);
        AlarmPopupRecord out;
        QCOMPARE(ctx.TakeAlarmRecord(key, &out), 0);
        QCOMPARE(out.key, key);
        QCOMPARE(out.deviceId, 3);
        QCOMPARE(out.channel, 1);
        QCOMPARE(out.alarmType, 1);
        AlarmPopupRecord untouched = popup(9, 9, 9);
        // A key can be taken once only; the second take returns -1 and leaves the output as it
        // was.
        QCOMPARE(ctx.TakeAlarmRecord(key, &untouched), -1);
        QCOMPARE(untouched.deviceId, 9);
    }

    void linkageCopiesAreReleased()
    {
        auto taken = std::make_shared<int>(0), cleared = std::make_shared<int>(0), left = std::make_shared<int>(0);
        std::weak_ptr<int> takenWatch = taken, clearedWatch = cleared, leftWatch = left;
        {
            CAppContext ctx(m_tree.bin());
            AlarmPopupRecord a = popup(1, 0, 1), b = popup(2, 0, 1);
            a.linkage = trackedLinkage(taken);
            b.linkage = trackedLinkage(cleared);
            const int keyA = ctx.AddAlarmRecord(&a);
            ctx.AddAlarmRecord(&b);
            // The test drops its own references, so only the store and its copies keep each owner
            // alive.
            a.linkage.reset();
            b.linkage.reset();
            taken.reset();
            cleared.reset();

            AlarmPopupRecord out;
            QCOMPARE(ctx.TakeAlarmRecord(keyA, &out), 0);
            QVERIFY(!takenWatch.expired()); // the taker holds it while it carries out the linkage
            out.linkage.reset();
            QVERIFY(takenWatch.expired());

            ctx.ClearAlarmRecords();
            QVERIFY(clearedWatch.expired());

            AlarmPopupRecord c = popup(3, 0, 1);
            c.linkage = trackedLinkage(left);
            ctx.AddAlarmRecord(&c);
            c.linkage.reset();
            left.reset();
            QVERIFY(!leftWatch.expired());
        }
        QVERIFY(leftWatch.expired()); // a record never taken goes with the context
    }

    void alarmRecordsFromTwoThreads()
    {
        // The alarm handler adds while the pump takes; every key is taken exactly once.
        CAppContext ctx(m_tree.bin());
        const int count = 2000;
        std::atomic<int> lastKey{0};
        std::thread handler([&] {
            for (int i = 0; i < count; ++i) {
                AlarmPopupRecord r = popup(i, 0, 1);
                // The key is published only after AddAlarmRecord returns, so the taker never asks
                // for a key that has not been added.
                lastKey.store(ctx.AddAlarmRecord(&r));
            }
        });
        int takenCount = 0;
        for (int key = 1; key <= count;) {
            if (key > lastKey.load()) {
                std::this_thread::yield();
                continue;
            }
            AlarmPopupRecord out;
            QCOMPARE(ctx.TakeAlarmRecord(key, &out), 0);
            // deviceId is key - 1, so keys are issued in the order the records were added.
            QCOMPARE(out.deviceId, key - 1);
            ++takenCount;
            ++key;
        }
        handler.join();
        QCOMPARE(takenCount, count);
    }
};

QTEST_GUILESS_MAIN(TestEventRecords)
#include "TestEventRecords.moc"
