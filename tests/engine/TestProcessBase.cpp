/*
 * Tests CProcessBase's messaging: how sent requests are stamped with sequence numbers, how replies
 * are matched to pending requests, how replies are built, how requests are parked under keys, how
 * unknown message kinds are dropped, how an idle worker is woken and how stopping works.
 * HandModule is never started, so tests serve its queue by hand with ProcessOne and read counters
 * of which handler ran. CountingModule runs its own thread and signals a condition variable for
 * each notification it handles, so the test can wait on it. The idle wait is a static setting, so
 * the test that raises it restores 0 on the way out.
 */
#include <QtTest>
#include <condition_variable>
#include <mutex>

#include "engine/CProcessBase.h"
#include "msg/LogicMsgIds.h"
#include "msg/MsgParam.h"

// A module that is never started: its queue is served by hand with ProcessOne.
class HandModule : public CProcessBase
{
public:
    HandModule() : CProcessBase(nullptr, false) {}
    // The value OnRequest returns, which lets a test choose a request's result.
    int requestResult = 0;
    int requests = 0, notifies = 0, replies = 0;

protected:
    int OnRequest(const Inner_Msg_Envelope_t *) override
    {
        ++requests;
        return requestResult;
    }
    int OnNotify(const Inner_Msg_Envelope_t *) override
    {
        ++notifies;
        return 0;
    }
    int OnReply(const Inner_Msg_Envelope_t *, const Inner_Msg_Envelope_t *) override
    {
        ++replies;
        return 0;
    }
};

// A running module that tells the test of every notification it handled.
class CountingModule : public CProcessBase
{
public:
    CountingModule() : CProcessBase(nullptr, false) {}

    // False when the count is not reached within the wait (which only a lost message exhausts).
    bool WaitForCount(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is checked under the mutex before and after each wake, so a notification
        // handled before the wait began is still counted. Returns false after 20 s.
        return m_handled.wait_for(lock, std::chrono::seconds(20), [&] { return m_count >= count; });
    }

protected:
    int OnNotify(const Inner_Msg_Envelope_t *) override
    {
        {
            // The count is raised under the mutex the waiter checks it with, and the notify
            // follows once the lock is released.
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_count;
        }
        m_handled.notify_all();
        return 0;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_handled;
    int m_count = 0;
};

class TestProcessBase : public QObject
{
    Q_OBJECT
private slots:
    void sequenceNumbersStartAtOneAndFollowEachOther()
    {
        HandModule sender, target;
        Inner_Msg_Envelope_t a, b;
        // SendMessage writes the sequence number into the caller's envelope, 1 and then 2, and
        // queues a message on the target.
        QCOMPARE(sender.SendMessage(&a, &target), 0);
        QCOMPARE(sender.SendMessage(&b, &target), 0);
        QCOMPARE(a.msg.seq, 1);
        QCOMPARE(b.msg.seq, 2);
        QCOMPARE(target.QueuedCount(), 2);
    }

    void sendingWithoutAnyTargetFails()
    {
        HandModule sender;
        Inner_Msg_Envelope_t env;
        // With no target given, SendMessage fails with -1.
        QCOMPARE(sender.SendMessage(&env), -1);
    }

    void notificationsAreNotStampedOrKept()
    {
        HandModule sender, target;
        Inner_Msg_Envelope_t env;
        env.msg.kind = MSG_KIND_NOTIFY;
        env.msg.seq = 77;
        sender.SendMessage(&env, &target);
        // A notification keeps the caller's 77, and TakePending finds nothing under it.
        QCOMPARE(env.msg.seq, 77);
        Inner_Msg_Envelope_t out;
        QCOMPARE(sender.TakePending(77, &out), -1);
    }

    void replyMatchesItsPendingRequestOnce()
    {
        HandModule sender, target;
        Inner_Msg_Envelope_t req;
        req.msg.msgId = MSG_PTZ_MOVE;
        req.srcModule = MODULE_CONFIGURE;
        req.dstModule = MODULE_LOGIN_DEVICE;
        sender.SendMessage(&req, &target);
        Inner_Msg_Envelope_t reply;
        CProcessBase::MakeReply(&req, &reply, 0);
        sender.PostMessage(&reply);
        sender.PostMessage(&reply); // answered already
        Inner_Msg_Envelope_t stray = reply;
        stray.msg.seq = 4711; // never sent
        sender.PostMessage(&stray);
        // ProcessOne returns 0 while it took a message and 1 once the queue is empty. Of the three
        // replies, only the first matches a pending request, because the duplicate arrives after
        // that entry is taken and 4711 was never sent.
        while (sender.ProcessOne() == 0) {
        }
        QCOMPARE(sender.replies, 1);
    }

    void makeReplySwapsModulesAndKeepsFields()
    {
        Inner_Msg_Envelope_t req;
        req.msg.msgId = 261;
        req.msg.seq = 9;
        DeviceMsg::device(req.msg) = 12;
        req.msg.parkKey = 3;
        std::strcpy(req.msg.text[1], "kept");
        req.srcModule = MODULE_GUI;
        req.dstModule = MODULE_CONFIGURE;
        Inner_Msg_Envelope_t reply;
        // The reply takes kind REPLY and the given result, keeps seq, the parameters, the park key
        // and the text, and swaps source and destination.
        CProcessBase::MakeReply(&req, &reply, -5);
        QCOMPARE(reply.msg.kind, int(MSG_KIND_REPLY));
        QCOMPARE(reply.msg.result, -5);
        QCOMPARE(reply.msg.seq, 9);
        QCOMPARE(DeviceMsg::device(reply.msg), intptr_t(12));
        QCOMPARE(reply.msg.parkKey, 3);
        QCOMPARE(QByteArray(reply.msg.text[1]), QByteArray("kept"));
        QCOMPARE(reply.srcModule, int(MODULE_CONFIGURE));
        QCOMPARE(reply.dstModule, int(MODULE_GUI));
    }

    void parkingKeysCountFromOneAndReleaseOnce()
    {
        HandModule m;
        Inner_Msg_Envelope_t env;
        env.msg.msgId = 261;
        // Keys count from 1. A key gives back its parked envelope once and answers -1 after that.
        QCOMPARE(m.ParkRequest(&env), 1);
        QCOMPARE(m.ParkRequest(&env), 2);
        Inner_Msg_Envelope_t out;
        QCOMPARE(m.TakeParked(1, &out), 0);
        QCOMPARE(out.msg.msgId, 261);
        QCOMPARE(m.TakeParked(1, &out), -1);
    }

    void unknownKindIsIgnored()
    {
        HandModule m;
        m.requestResult = -1;
        Inner_Msg_Envelope_t env;
        env.msg.kind = 7;
        m.PostMessage(&env);
        // A message of kind 7 is taken off the queue without calling any handler. The next call
        // finds the queue empty.
        QCOMPARE(m.ProcessOne(), 0);
        QCOMPARE(m.ProcessOne(), 1);
        QCOMPARE(m.requests + m.notifies + m.replies, 0);
    }

    void anIdleModuleHandlesAMessageOnArrival()
    {
        // With an idle period of a minute, only a wake on arrival gets these handled in time.
        struct LongIdle
        {
            CountingModule module;
            // Raises the idle wait before the module starts. The destructor stops the module
            // before restoring 0, so an early return from a failing QVERIFY still resets it.
            LongIdle() { CProcessBase::SetIdleWaitMs(60 * 1000); }
            ~LongIdle()
            {
                module.Stop(-1);
                CProcessBase::SetIdleWaitMs(0);
            }
        } idle;
        CountingModule &m = idle.module;
        m.Start(QThread::InheritPriority);
        Inner_Msg_Envelope_t env;
        env.msg.kind = MSG_KIND_NOTIFY;
        for (int i = 1; i <= 20; ++i) {
            // Each message is posted only after the one before was handled, so every message finds
            // the module idle.
            m.PostMessage(&env); // the module went idle after the one before
            QVERIFY2(m.WaitForCount(i), qPrintable(QString("message %1 waited for the idle period").arg(i)));
        }
    }

    void stopLeavesQueuedMessagesUnhandled()
    {
        HandModule m;
        m.Start(QThread::InheritPriority);
        QVERIFY(m.Stop(-1));
        Inner_Msg_Envelope_t env;
        env.msg.kind = MSG_KIND_NOTIFY;
        // After Stop, a posted notification stays queued and is never handled.
        m.PostMessage(&env);
        QCOMPARE(m.notifies, 0);
        QCOMPARE(m.QueuedCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestProcessBase)
#include "TestProcessBase.moc"
