// A loop that sleeps to its own deadline still serves work that comes sooner, and stops at once.
#include <QtTest>
#include <atomic>
#include <chrono>

#include "engine/CTickThread.h"

namespace {
using Clock = std::chrono::steady_clock;

// Counts its passes and sleeps an hour between them: only a wake or a stop ends a pause.
struct FarLoop
{
    CTickThread thread;
    std::atomic<int> passes{0};

    static void Main(intptr_t self)
    {
        auto *loop = reinterpret_cast<FarLoop *>(self);
        do
            ++loop->passes;
        while (loop->thread.WaitUntil(Clock::now() + std::chrono::hours(1)));
    }
    void Start() { thread.Start(&FarLoop::Main, reinterpret_cast<intptr_t>(this)); }
};
} // namespace

class TestTickThread : public QObject
{
    Q_OBJECT

private slots:
    void wakeEndsAFarPause()
    {
        FarLoop loop;
        loop.Start();
        QTRY_COMPARE_WITH_TIMEOUT(loop.passes.load(), 1, 30000);
        loop.thread.Wake();
        QTRY_COMPARE_WITH_TIMEOUT(loop.passes.load(), 2, 30000);
        loop.thread.Wake();
        QTRY_COMPARE_WITH_TIMEOUT(loop.passes.load(), 3, 30000);
        loop.thread.Stop();
        QVERIFY(!loop.thread.IsRunning());
    }

    // A wake that comes while the loop is busy is kept for its next pause, not lost.
    void wakeBeforeThePauseIsKept()
    {
        CTickThread thread;
        thread.Wake();
        QVERIFY(thread.WaitUntil(Clock::now() + std::chrono::hours(1)));
    }

    void stopEndsAFarPause()
    {
        FarLoop loop;
        loop.Start();
        QTRY_COMPARE_WITH_TIMEOUT(loop.passes.load(), 1, 30000);
        loop.thread.Stop();
        QVERIFY(!loop.thread.IsRunning());
        QCOMPARE(loop.passes.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTickThread)
#include "TestTickThread.moc"
