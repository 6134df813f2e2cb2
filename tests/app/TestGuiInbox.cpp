/*
 * Exercises the GUI inbox of CAppContext. PushGuiMessage stores a copy of a message under a rising
 * key, and PopGuiMessage takes the lowest key. TakeGuiMessage removes one given key, and
 * WaitGuiMessage blocks up to a timeout or until a WakeGuiWaiter call. A push watch set on
 * GuiInbox() sees each push. Each test builds its own context on the bin folder of the one AppTree
 * member, so no inbox state passes between tests, and several tests push from std::thread
 * producers to check that keys stay unique and rising and that a push ends a pending wait.
 */
#include <QtTest>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "AppTree.h"
#include "app/CAppContext.h"
#include "msg/MsgParam.h"

namespace {
// Builds a notify message whose fields all follow from its id, so a copy can be checked field by
// field: message(3) carries msgId 3, device 30 and text "msg 3".
Inner_Msg_t message(int id)
{
    Inner_Msg_t m;
    m.msgId = id;
    m.kind = MSG_KIND_NOTIFY;
    DeviceMsg::device(m) = intptr_t(id) * 10;
    std::snprintf(m.text[0], sizeof m.text[0], "msg %d", id);
    return m;
}
}

class TestGuiInbox : public QObject
{
    Q_OBJECT
    AppTree m_tree;

private slots:
    // Keys and sequence numbers come from separate counters: drawing key 1 for a push leaves the
    // next sequence number at 1 as well.
    void firstKeyAndSequenceAreOne()
    {
        CAppContext ctx(m_tree.bin());
        Inner_Msg_t m = message(1);
        QCOMPARE(ctx.PushGuiMessage(&m), 1);
        QCOMPARE(m.seq, 0); // the key is not written into the message
        QCOMPARE(ctx.NextSequence(), 1);
    }

    // out starts as message 99, so any write into it by a failed Pop or Take would show up in
    // msgId.
    void emptyInboxLeavesOutputUntouched()
    {
        CAppContext ctx(m_tree.bin());
        Inner_Msg_t out = message(99);
        QCOMPARE(ctx.PopGuiMessage(&out), -1);
        QCOMPARE(ctx.TakeGuiMessage(1, &out), -1);
        QCOMPARE(out.msgId, 99);
    }

    void popsInKeyOrderAndCopiesWhole()
    {
        CAppContext ctx(m_tree.bin());
        for (int id = 1; id <= 3; ++id) {
            Inner_Msg_t m = message(id);
            ctx.PushGuiMessage(&m);
            m.msgId = 1000; // the inbox holds its own copy
        }
        // Pops must give ids 1, 2, 3 with devices 10, 20, 30 and their texts, even though each
        // source was changed after its push.
        for (int id = 1; id <= 3; ++id) {
            Inner_Msg_t out;
            QCOMPARE(ctx.PopGuiMessage(&out), 0);
            QCOMPARE(out.msgId, id);
            QCOMPARE(DeviceMsg::device(out), intptr_t(id * 10));
            QCOMPARE(QByteArray(out.text[0]), QByteArray("msg ") + QByteArray::number(id));
        }
        Inner_Msg_t out;
        // A fourth pop finds the inbox empty and returns -1.
        QCOMPARE(ctx.PopGuiMessage(&out), -1);
    }

    // The inbox keeps a message without the zeros that end its text areas: what comes out, by Pop or
    // by Take, is what went in, for texts and for records carried in the areas alike.
    void keepsEveryFieldByteForByte_data()
    {
        QTest::addColumn<QByteArray>("area0");
        QTest::addColumn<QByteArray>("area1");
        QTest::addColumn<QByteArray>("area2");
        // Fills a whole area, leaving no room for a terminating zero.
        const QByteArray full(INNER_MSG_TEXT_LEN, 'x');
        // A 40-byte record with zeros around two set bytes, at 3 and 39: a copy that stopped at
        // the first zero would lose both.
        QByteArray record(40, '\0');
        record[3] = '\x7f';
        record[39] = '\x01';
        // An area whose only nonzero byte is the last one, with no terminating zero at all, so the
        // whole length must be kept.
        QByteArray zerosThenByte(INNER_MSG_TEXT_LEN, '\0');
        zerosThenByte[INNER_MSG_TEXT_LEN - 1] = '\xff';
        QTest::newRow("no text") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("short text") << QByteArray("Add device,CloudID:127.0.0.1") << QByteArray() << QByteArray("b");
        QTest::newRow("records with zeros inside") << record << zerosThenByte << record;
        QTest::newRow("full areas") << full << full << full;
    }

    void keepsEveryFieldByteForByte()
    {
        QFETCH(QByteArray, area0);
        QFETCH(QByteArray, area1);
        QFETCH(QByteArray, area2);
        CAppContext ctx(m_tree.bin());
        Inner_Msg_t in;
        in.msgId = 7;
        in.kind = MSG_KIND_REPLY;
        // Edge values: seq at INT_MAX and a negative result must survive the copy unchanged.
        in.seq = INT_MAX;
        in.result = -3;
        // Params alternate large positives and negatives: slot 0 gets INTPTR_MAX, slot 1 gets -1,
        // slot 2 gets INTPTR_MAX - 2.
        for (int i = 0; i < INNER_MSG_PARAM_COUNT; ++i)
            in.param[i] = i % 2 ? -intptr_t(i) : intptr_t(INTPTR_MAX - i);
        const QByteArray areas[] = {area0, area1, area2};
        for (int area = 0; area < INNER_MSG_TEXT_COUNT; ++area)
            std::memcpy(in.text[area], areas[area].constData(), size_t(areas[area].size()));
        in.parkKey = 12345;
        // The check covers every byte from the start of the message to the end of parkKey; bytes
        // after parkKey are outside it.
        const size_t fields = offsetof(Inner_Msg_t, parkKey) + sizeof in.parkKey;
        // The same message goes in twice so the first copy can come out by Pop and the second,
        // under key, by Take.
        ctx.PushGuiMessage(&in);
        const int key = ctx.PushGuiMessage(&in);
        for (bool byKey : {false, true}) {
            Inner_Msg_t out;
            std::memset(out.text, 'z', sizeof out.text); // every byte the inbox leaves out is zeroed
            // Pop returns the older copy first; Take then removes the second one by its key, and
            // both must match the input.
            QCOMPARE(byKey ? ctx.TakeGuiMessage(key, &out) : ctx.PopGuiMessage(&out), 0);
            QVERIFY(std::memcmp(&in, &out, fields) == 0);
        }
    }

    void waitTakesTheOldestOrTimesOut()
    {
        CAppContext ctx(m_tree.bin());
        Inner_Msg_t out = message(99);
        // A timeout of 0 returns at once and one of 20 ms runs out; both give -1 and leave out as
        // message 99.
        QCOMPARE(ctx.WaitGuiMessage(&out, 0), -1);
        QCOMPARE(ctx.WaitGuiMessage(&out, 20), -1);
        QCOMPARE(out.msgId, 99);
        Inner_Msg_t a = message(1), b = message(2);
        ctx.PushGuiMessage(&a);
        ctx.PushGuiMessage(&b);
        // With messages waiting, even a one-hour wait returns at once with the oldest; the
        // following zero-timeout wait still gets message 2 because one is present.
        QCOMPARE(ctx.WaitGuiMessage(&out, 3600 * 1000), 0);
        QCOMPARE(out.msgId, 1);
        QCOMPARE(ctx.WaitGuiMessage(&out, 0), 0);
        QCOMPARE(out.msgId, 2);
    }

    // The pump waits without end; its stop ends the wait empty-handed, also one that came first.
    void aWakeEndsAnEndlessWait()
    {
        CAppContext ctx(m_tree.bin());
        Inner_Msg_t out;
        // A wake given before any wait is kept and ends the next endless wait with -1.
        ctx.WakeGuiWaiter();
        QCOMPARE(ctx.WaitGuiMessage(&out, -1), -1);
        std::atomic<int> result{1};
        std::thread pump([&] { result = ctx.WaitGuiMessage(&out, -1); });
        QTest::qWait(50); // gives the pump a chance to wait first; the result holds either way
        ctx.WakeGuiWaiter();
        pump.join();
        QCOMPARE(result.load(), -1);
        // A message is still taken after a wake.
        Inner_Msg_t a = message(7);
        ctx.PushGuiMessage(&a);
        QCOMPARE(ctx.WaitGuiMessage(&out, -1), 0);
        QCOMPARE(out.msgId, 7);
    }

    void aPushWakesTheWaitingPump()
    {
        // The pump waits up to a minute each time; a push from another thread must end the wait,
        // so each message is taken long before that.
        CAppContext ctx(m_tree.bin());
        const int count = 20;
        std::mutex mutex;
        std::condition_variable taken;
        std::vector<int> ids;
        std::thread pump([&] {
            for (int i = 0; i < count; ++i) {
                Inner_Msg_t out;
                const int r = ctx.WaitGuiMessage(&out, 60 * 1000);
                std::lock_guard<std::mutex> lock(mutex);
                ids.push_back(r == 0 ? out.msgId : -1);
                taken.notify_all();
            }
        });
        // Each message is pushed only once the pump has recorded the one before; waiting 20 s for
        // the record, far less than the pump's 60 s timeout, tells a wake from a timeout.
        int id = 1;
        for (; id <= count; ++id) {
            Inner_Msg_t m = message(id);
            ctx.PushGuiMessage(&m); // the pump is waiting again after the one before
            std::unique_lock<std::mutex> lock(mutex);
            // A missing record stops the loop with id naming the message that was not taken in
            // time.
            if (!taken.wait_for(lock, std::chrono::seconds(20), [&] { return int(ids.size()) == id; }))
                break;
        }
        // Starts at id + 1 because message id is already in the inbox; with all messages pushed,
        // the pump's remaining passes have messages to take and can finish.
        for (int rest = id + 1; rest <= count; ++rest) { // lets the pump end when a wake was missed
            Inner_Msg_t m = message(rest);
            ctx.PushGuiMessage(&m);
        }
        pump.join();
        QVERIFY2(id > count, qPrintable(QString("message %1 waited for the end of the wait").arg(id)));
        // Messages must come out in push order, with no -1 from a timeout among them.
        for (int i = 0; i < count; ++i)
            QCOMPARE(ids[size_t(i)], i + 1);
    }

    void takeByKey()
    {
        CAppContext ctx(m_tree.bin());
        Inner_Msg_t a = message(5), b = message(6);
        ctx.PushGuiMessage(&a);
        const int key = ctx.PushGuiMessage(&b);
        Inner_Msg_t out;
        // The second push drew this key, so Take by it returns message 6 although message 5 is
        // older.
        QCOMPARE(ctx.TakeGuiMessage(key, &out), 0);
        QCOMPARE(out.msgId, 6);
        // A taken key is gone: taking it again gives -1, while message 5 stays for Pop.
        QCOMPARE(ctx.TakeGuiMessage(key, &out), -1);
        QCOMPARE(ctx.PopGuiMessage(&out), 0);
        QCOMPARE(out.msgId, 5);
    }

    void everyPushIsWatchedOnce()
    {
        // The watch lambda captures nothing, so it counts into statics; they are reset first
        // because statics keep their values between runs.
        static std::atomic<int> watched{0};
        static std::atomic<int> idSum{0};
        watched = 0;
        idSum = 0;
        CAppContext ctx(m_tree.bin());
        ctx.GuiInbox().SetPushWatch([](const Inner_Msg_t &msg) {
            ++watched;
            idSum += msg.msgId;
        });
        std::vector<std::thread> threads;
        threads.reserve(4);
        // Four threads push ids t*100 + 1 to t*100 + 100, covering 1 to 400 once each.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&ctx, t] {
                for (int i = 1; i <= 100; ++i) {
                    Inner_Msg_t m = message(t * 100 + i);
                    ctx.PushGuiMessage(&m);
                }
            });
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(watched.load(), 400);
        // Ids 1 to 400 sum to 400 * 401 / 2 = 80200, so together with the count this shows each
        // push was seen exactly once.
        QCOMPARE(idSum.load(), 400 * 401 / 2);
        // Clearing the watch with nullptr stops it: the next push leaves the count at 400.
        ctx.GuiInbox().SetPushWatch(nullptr);
        Inner_Msg_t m = message(1);
        ctx.PushGuiMessage(&m);
        QCOMPARE(watched.load(), 400);
    }

    void orderAcrossThreads()
    {
        // Producers on several threads record the key they drew; the pump takes keys in rising order.
        CAppContext ctx(m_tree.bin());
        const int perThread = 500;
        std::vector<std::thread> threads;
        threads.reserve(4);
        // Thread t pushes ids t*500 to t*500 + 499, so msgId / 500 gives back the thread: id 1234
        // came from thread 2.
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&ctx, t] {
                for (int i = 0; i < perThread; ++i) {
                    Inner_Msg_t m = message(t * perThread + i);
                    ctx.PushGuiMessage(&m);
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        // Starts at -1 so each thread's first id, 0 for thread 0, passes the rising check.
        QVector<int> lastOfThread(4, -1);
        int count = 0;
        Inner_Msg_t out;
        while (ctx.PopGuiMessage(&out) == 0) {
            const int thread = out.msgId / perThread;
            QVERIFY(out.msgId > lastOfThread[thread]); // each producer's messages keep their order
            lastOfThread[thread] = out.msgId;
            ++count;
        }
        // All 2000 pushes must come out, none lost under the concurrent pushes.
        QCOMPARE(count, 4 * perThread);
    }

    void threePushesFromThreadsPopInKeyOrder()
    {
        CAppContext ctx(m_tree.bin());
        // Each thread writes only its own slot with the key it drew.
        int keys[3] = {};
        std::vector<std::thread> threads;
        threads.reserve(3);
        for (int t = 0; t < 3; ++t) {
            threads.emplace_back([&ctx, &keys, t] {
                Inner_Msg_t m = message(t);
                keys[t] = ctx.PushGuiMessage(&m);
            });
        }
        for (std::thread &t : threads)
            t.join();
        QMap<int, int> idByKey;
        for (int t = 0; t < 3; ++t)
            idByKey.insert(keys[t], t);
        // The three concurrent pushes must draw keys 1, 2 and 3 with no gap or duplicate.
        QCOMPARE(idByKey.keys(), QList<int>({1, 2, 3}));
        // QMap keeps its keys sorted, so values() lists ids in key order; if thread 2 drew key 1,
        // the first pop must give msgId 2.
        for (int id : idByKey.values()) {
            Inner_Msg_t out;
            QCOMPARE(ctx.PopGuiMessage(&out), 0);
            QCOMPARE(out.msgId, id);
        }
    }
};

QTEST_GUILESS_MAIN(TestGuiInbox)
#include "TestGuiInbox.moc"
