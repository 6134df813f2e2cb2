/*
 * Checks StartHeapPolicy against a fake heap that records every request into g_calls instead of
 * touching the real allocator. Each data row is a small scenario wrapped in a std::function:
 * ending the hold once, ending it twice, never ending it, or leaving through an exception. The
 * test then reads the recorded calls in order. RoomFor is checked on its own against a table of
 * store sizes.
 */
#include <QtTest>
#include <functional>
#include <stdexcept>
#include <vector>

#include "app/StartHeapPolicy.h"

namespace {
// What the policy asked of the heap, in order.
struct Call
{
    // setting is -1 for reserve and trim calls, which carry no setting; value holds the value set
    // or the byte count.
    enum Kind { SET, RESERVE, TRIM } kind;
    int setting;
    qint64 value;
};
// Shared by recordingHeap's lambdas and the test; init() clears it before every data row.
std::vector<Call> g_calls;

StartHeapPolicy::Heap recordingHeap()
{
    // The three callables fill Heap in order: set a setting, reserve bytes, trim.
    return {[](StartHeapPolicy::Setting s, int v) {
                g_calls.push_back({Call::SET, s, v});
            },
            [](qint64 bytes) {
                g_calls.push_back({Call::RESERVE, -1, bytes});
            },
            [] {
                g_calls.push_back({Call::TRIM, -1, 0});
            }};
}

using Road = std::function<void()>;
} // namespace

// Registered so that a Road can be a QTest data column.
Q_DECLARE_METATYPE(Road)

class TestStartHeapPolicy : public QObject
{
    Q_OBJECT

private slots:
    void init() { g_calls.clear(); }

    void settingsComeBackOnEveryRoadOut_data()
    {
        QTest::addColumn<Road>("road");
        QTest::newRow("the window shows") << Road([] {
            // 64 << 20 is 67,108,864 bytes, the room the test expects to see reserved.
            StartHeapPolicy held(64 << 20, recordingHeap());
            held.End();
            QVERIFY(!held.Held());
        });
        QTest::newRow("ended twice") << Road([] {
            StartHeapPolicy held(64 << 20, recordingHeap());
            held.End();
            held.End();
        });
        // Never ended: only the destructor can restore the settings.
        QTest::newRow("the login is closed") << Road([] {
            StartHeapPolicy held(64 << 20, recordingHeap());
            QVERIFY(held.Held());
        });
        // The throw unwinds this scope, so the destructor runs as it would on a failed start.
        QTest::newRow("an exception") << Road([] {
            try {
                StartHeapPolicy held(64 << 20, recordingHeap());
                throw std::runtime_error("start failed");
            } catch (const std::runtime_error &) {
            }
        });
    }

    // Held: each setting once and the room made ready, nothing given back. Then every setting the
    // hold changed is set again and the free memory given back, once, last.
    void settingsComeBackOnEveryRoadOut()
    {
        QFETCH(Road, road);
        road();
        QSet<int> held, after;
        int reserves = 0, trims = 0;
        // Sets before the reserve count as held, sets after it as restored; two Ends, or End
        // followed by the destructor, must still give a single trim.
        for (size_t i = 0; i < g_calls.size(); ++i) {
            const Call &c = g_calls[i];
            if (c.kind == Call::RESERVE) {
                ++reserves;
                QCOMPARE(c.value, qint64(64 << 20));
                QVERIFY2(trims == 0 && after.isEmpty(), "the room is made ready while held");
            } else if (c.kind == Call::TRIM) {
                ++trims;
                QCOMPARE(i, g_calls.size() - 1);
            } else if (reserves == 0) {
                held.insert(c.setting);
            } else {
                after.insert(c.setting);
                // 1024 << 20 is 1,073,741,824, still within int; restored values must stay below
                // it.
                QVERIFY(c.value < 1024 << 20);
            }
        }
        QCOMPARE(reserves, 1);
        QCOMPARE(trims, 1);
        QCOMPARE(held.size(), 3);
        QCOMPARE(after, held);
    }

    void roomFollowsTheStores_data()
    {
        QTest::addColumn<qint64>("kept");
        QTest::addColumn<qint64>("dropped");
        QTest::addColumn<qint64>("room");
        // The rows fit 13 bytes of room per store byte for large stores (20,000,000 gives
        // 260,000,000, and 10,000,000 gives 130,000,000). Small stores and a missing file (-1) get
        // none. 128 MiB of stores would give more than 1 GiB at that rate, yet the room stops at
        // 1024 << 20.
        QTest::newRow("the demo's stores") << qint64(40000) << qint64(3000) << qint64(0);
        QTest::newRow("no files") << qint64(0) << qint64(-1) << qint64(0);
        QTest::newRow("10 MB stores") << qint64(10000000) << qint64(10000000) << qint64(260000000);
        QTest::newRow("only the devices large") << qint64(10000000) << qint64(0) << qint64(130000000);
        QTest::newRow("stores at the reader's bound") << qint64(64 << 20) << qint64(64 << 20) << qint64(1024 << 20);
    }

    void roomFollowsTheStores()
    {
        QFETCH(qint64, kept);
        QFETCH(qint64, dropped);
        QFETCH(qint64, room);
        QCOMPARE(StartHeapPolicy::RoomFor(kept, dropped), room);
    }
};

QTEST_GUILESS_MAIN(TestStartHeapPolicy)
#include "TestStartHeapPolicy.moc"
