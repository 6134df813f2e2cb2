/*
 * Tests CPendingRequests, which numbers requests from a counter function it is given. Add
 * overwrites a request's seq with the next number and keeps the request under it. Take copies a
 * kept request out once and returns 0; for an unknown or already taken seq it returns -1 and
 * leaves the output untouched.
 */
#include <QtTest>
#include <thread>
#include <vector>

#include "core/CSeqCounter.h"
#include "video/CPendingRequests.h"

namespace {
Inner_Msg_t request(int id)
{
    Inner_Msg_t m;
    m.msgId = id;
    m.kind = MSG_KIND_REQUEST;
    return m;
}
}

class TestPendingRequests : public QObject
{
    Q_OBJECT

private slots:
    void requestsAreNumberedAndTakenOnce()
    {
        CSeqCounter counter;
        CPendingRequests pending([&counter] { return counter.Next(); });
        Inner_Msg_t req = request(40);
        req.seq = 12345; // overwritten
        pending.Add(&req);
        QCOMPARE(req.seq, 1);
        // The pending table and the test draw from the same counter, so Add's 1 and this 2
        // interleave and the next Add gets 3.
        QCOMPARE(counter.Next(), 2); // one counter for both
        Inner_Msg_t req2 = request(41);
        pending.Add(&req2);
        QCOMPARE(req2.seq, 3);

        Inner_Msg_t out = request(99);
        QCOMPARE(pending.Take(2, &out), -1); // drawn past the map, never pending
        QCOMPARE(pending.Take(777, &out), -1);
        QCOMPARE(out.msgId, 99);
        QCOMPARE(pending.Take(1, &out), 0);
        QCOMPARE(out.msgId, 40);
        QCOMPARE(out.seq, 1);
        QCOMPARE(pending.Take(1, &out), -1); // already taken
        QCOMPARE(pending.Take(3, &out), 0);
        QCOMPARE(out.msgId, 41);
    }

    void numbersAreUniqueAcrossThreads()
    {
        CSeqCounter counter;
        CPendingRequests pending([&counter] { return counter.Next(); });
        std::vector<std::thread> threads;
        threads.reserve(4);
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&counter, &pending] {
                for (int i = 0; i < 300; ++i) {
                    Inner_Msg_t m = request(i);
                    if (i % 3 == 0)
                        counter.Next();
                    else
                        pending.Add(&m);
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        int taken = 0;
        Inner_Msg_t out;
        // Four threads each draw 300 numbers, 100 directly and 200 through Add, so numbers 1 to
        // 1200 are all used, exactly 800 are kept, and the next number is 1201.
        for (int seq = 1; seq <= 1200; ++seq)
            taken += pending.Take(seq, &out) == 0 ? 1 : 0;
        QCOMPARE(taken, 4 * 200);
        QCOMPARE(counter.Next(), 1201);
    }
};

QTEST_GUILESS_MAIN(TestPendingRequests)
#include "TestPendingRequests.moc"
