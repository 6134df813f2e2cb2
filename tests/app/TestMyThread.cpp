/*
 * Checks CMyThread, which runs one callback with an intptr_t argument on its own thread after
 * start(), and CSeqCounter, which hands out rising int values that wrap around and stay unique
 * across threads.
 */
#include <QtTest>
#include <atomic>
#include <climits>
#include <thread>
#include <vector>

#include "core/CMyThread.h"
#include "core/CSeqCounter.h"

namespace {
// The callback is a plain function that gets only its argument, so it reports through this global.
std::atomic<intptr_t> g_seen{0};
void storeArg(intptr_t arg)
{
    g_seen = arg;
}

struct Loop
{
    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};
};
// arg carries a Loop pointer; passes shows that the loop is running, and stop ends it.
void loopUntilStopped(intptr_t arg)
{
    auto *loop = reinterpret_cast<Loop *>(arg);
    while (!loop->stop) {
        ++loop->passes;
        CMyThread::msleep(1);
    }
}
}

class TestMyThread : public QObject
{
    Q_OBJECT
private slots:
    void withoutCallbackFinishesAtOnce()
    {
        CMyThread t;
        t.start();
        // Without a callback, start still runs a thread that ends at once.
        QVERIFY(t.wait(5000));
    }

    void argumentReachesCallbackUnchanged()
    {
        CMyThread t;
        int marker = 0;
        t.setCallback(storeArg, reinterpret_cast<intptr_t>(&marker));
        t.start();
        QVERIFY(t.wait(5000));
        QCOMPARE(g_seen.load(), reinterpret_cast<intptr_t>(&marker));
    }

    void destructorWaitsForStoppedLoop()
    {
        Loop loop;
        auto *t = new CMyThread;
        t->setCallback(loopUntilStopped, reinterpret_cast<intptr_t>(&loop));
        t->start();
        // QTRY_VERIFY polls until the loop has made a pass, so delete comes while the callback is
        // still running.
        QTRY_VERIFY(loop.passes > 0);
        loop.stop = true;
        delete t; // must not abort while the loop winds down
    }

    // A job that was started runs: destroying its thread right after the start waits for it
    // instead of clearing the callback under the new thread's feet.
    void destroyedRightAfterStartStillRunsTheJob()
    {
        std::atomic<int> runs{0};
        for (int i = 0; i < 50; ++i) {
            auto *t = new CMyThread;
            t->setCallback([](intptr_t arg) { ++*reinterpret_cast<std::atomic<int> *>(arg); },
                           reinterpret_cast<intptr_t>(&runs));
            t->start();
            // Deleting right after start must still let the callback run: fifty rounds give fifty
            // runs.
            delete t;
        }
        QCOMPARE(runs.load(), 50);
    }

    void seqCounterStartsAtOneAndWraps()
    {
        CSeqCounter c;
        QCOMPARE(c.Next(), 1);
        QCOMPARE(c.Next(), 2);
        // The constructor value is the last one handed out: INT_MAX - 1 gives INT_MAX next, then
        // wraps to INT_MIN.
        CSeqCounter w(INT_MAX - 1);
        QCOMPARE(w.Next(), INT_MAX);
        QCOMPARE(w.Next(), INT_MIN);
        QCOMPARE(w.Next(), INT_MIN + 1);
    }

    void seqCounterIsAtomicAcrossThreads()
    {
        CSeqCounter c;
        std::vector<std::thread> threads;
        threads.reserve(4);
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&c] {
                for (int i = 0; i < 10000; ++i)
                    c.Next();
            });
        for (auto &t : threads)
            t.join();
        // Four threads draw 10000 each, 40000 in all, so the next value is 40001 only if no draw
        // was lost or repeated.
        QCOMPARE(c.Next(), 40001);
    }
};
QTEST_GUILESS_MAIN(TestMyThread)
#include "TestMyThread.moc"
