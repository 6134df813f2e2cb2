/*
 * Qt tests of a playback store that keeps record queries, record search results, file-playback
 * sessions and time-playback sessions, each under a request id. A result grows by appending
 * answers. A reader gets a RecordResultCopy that stays intact when a writer thread appends to or
 * removes the stored result. Setting a single field on an id with no entry returns -1. Removing a
 * query twice still returns 0, but a second removal of a result or session returns -1.
 */
#include "model/CPlaybackStore.h"

#include <QtTest>
#include <cstring>
#include <thread>

class TestPlaybackStore : public QObject
{
    Q_OBJECT

    static VG_Record_File_Info Entry(int device, int channel, int start)
    {
        VG_Record_File_Info e;
        std::memset(&e, 0, sizeof e);
        e.dwDeviceId = uint32_t(device);
        e.bChannel = uint8_t(channel);
        e.tStart = start;
        e.tEnd = start + 60;
        return e;
    }

    static std::vector<VG_Record_File_Info> Entries(int device, int channel, int first, int count)
    {
        std::vector<VG_Record_File_Info> out;
        // qMax keeps a negative count from turning into a huge size_t for reserve.
        out.reserve(size_t(qMax(count, 0)));
        for (int i = 0; i < count; ++i)
            out.push_back(Entry(device, channel, first + i * 100));
        return out;
    }

private slots:
    void queriesAndStartTime()
    {
        CPlaybackStore store;
        RecordQueryInfo q;
        std::memset(&q, 0, sizeof q);
        q.tStart = 10;
        // Setting a start time before any query is stored fails with -1.
        QCOMPARE(store.SetQueryStartTime(5, 99), -1);
        QCOMPARE(store.GetRecordQuery(5, &q), -1);
        QCOMPARE(store.SetRecordQuery(5, &q), 0);
        QCOMPARE(store.SetQueryStartTime(5, 99), 0);
        RecordQueryInfo out;
        QCOMPARE(store.GetRecordQuery(5, &out), 0);
        QCOMPARE(out.tStart, 99);
        QCOMPARE(store.RemoveRecordQuery(5), 0);
        // Removing a query that is already gone still returns 0.
        QCOMPARE(store.RemoveRecordQuery(5), 0);
        QCOMPARE(store.GetRecordQuery(5, &out), -1);
    }

    // 60 entries, then 20 more from the last end time, then an empty answer.
    void answersAppend()
    {
        CPlaybackStore store;
        const auto first = Entries(3, 1, 1000, 60);
        const auto second = Entries(3, 1, 9000, 20);
        store.AppendRecordResult(7, first.data(), 60);
        store.AppendRecordResult(7, second.data(), 20);
        RecordResultCopy r;
        QCOMPARE(store.GetRecordResult(7, &r), 0);
        QCOMPARE(r.total, 80);
        // added is the size of the last answer (20); total is the running count, 60 + 20 = 80.
        QCOMPARE(r.added, 20);
        QCOMPARE(int(r.files.size()), 80);
        QCOMPARE(r.files[59].tStart, first[59].tStart);
        // The second answer's entries follow the first's, so index 60 holds second[0].
        QCOMPARE(r.files[60].tStart, second[0].tStart);
        store.AppendRecordResult(7, nullptr, 0);
        QCOMPARE(store.GetRecordResult(7, &r), 0);
        QCOMPARE(r.total, 80);
        QCOMPARE(r.added, 0);
        // A first empty answer still leaves a result behind, with no entries.
        store.AppendRecordResult(8, nullptr, 0);
        QCOMPARE(store.GetRecordResult(8, &r), 0);
        QCOMPARE(r.total, 0);
        QVERIFY(r.files.empty());
    }

    void removeResults()
    {
        CPlaybackStore store;
        VG_Record_Result_Info empty;
        QCOMPARE(store.SetRecordResult(1, &empty), 0);
        QCOMPARE(store.RemoveRecordResult(1), 0);
        // A second removal of the same result returns -1, unlike a query's.
        QCOMPARE(store.RemoveRecordResult(1), -1);
        VG_Record_Result_Info owned;
        owned.nTotal = owned.nAdded = 2;
        owned.pFiles = new VG_Record_File_Info[2];
        owned.pFiles[0] = Entry(1, 0, 1);
        owned.pFiles[1] = Entry(1, 0, 2);
        QCOMPARE(store.SetRecordResult(2, &owned), 0); // freed by the store's destructor
    }

    void resultForDeviceChannel()
    {
        CPlaybackStore store;
        const auto a = Entries(4, 2, 100, 3);
        const auto b = Entries(4, 2, 500, 1);
        store.AppendRecordResult(20, b.data(), 1);
        store.AppendRecordResult(12, a.data(), 3);
        store.AppendRecordResult(5, nullptr, 0); // total 0 never matches
        RecordResultCopy r;
        QVERIFY(store.HasRecordResultFor(4, 2));
        QVERIFY(store.GetRecordResultFor(4, 2, &r));
        QCOMPARE(r.total, 3); // the smaller request id
        QCOMPARE(r.files[0].tStart, 100);
        // -5 is a sentinel: a failed lookup must leave the output untouched.
        r.total = -5;
        QVERIFY(!store.HasRecordResultFor(4, 3));
        QVERIFY(!store.GetRecordResultFor(4, 3, &r));
        QCOMPARE(r.total, -5);
    }

    // What a reader got stays valid while the module replaces the result under it.
    void readersKeepTheirCopy()
    {
        CPlaybackStore store;
        const auto entries = Entries(1, 0, 0, 50);
        store.AppendRecordResult(1, entries.data(), 50);
        RecordResultCopy held;
        QCOMPARE(store.GetRecordResult(1, &held), 0);
        // The writer appends 50 single-entry answers to id 1 and then removes it while this thread
        // reads.
        std::thread writer([&] {
            for (int i = 0; i < 50; ++i)
                store.AppendRecordResult(1, entries.data(), 1);
            store.RemoveRecordResult(1);
        });
        for (int i = 0; i < 50; ++i) {
            RecordResultCopy r;
            // Each successful read must be consistent in itself: the file count equals the total.
            if (store.GetRecordResult(1, &r) == 0)
                QCOMPARE(int(r.files.size()), r.total);
        }
        writer.join();
        // held was taken before the writer started and still has its 50 original entries.
        QCOMPARE(int(held.files.size()), 50);
        QCOMPARE(held.files[49].tStart, entries[49].tStart);
    }

    void fileSessionsAreCopies()
    {
        CPlaybackStore store;
        Series_Play_Info_t info;
        QCOMPARE(info.nWndNo, -1);
        QCOMPARE(info.nReserved, -1);
        QCOMPARE(info.nFileIndex, 0);
        info.lPlayID = 9;
        info.vecFiles = Entries(1, 0, 0, 2);
        // The store keeps its own copy, so the extra entry and the tStart of 77 set afterwards do
        // not show in GetFilePlayback.
        QCOMPARE(store.SetFilePlayback(9, &info), 0);
        info.vecFiles.push_back(Entry(1, 0, 5000));
        info.vecFiles[0].tStart = 77;
        Series_Play_Info_t out;
        QVERIFY(store.GetFilePlayback(9, &out));
        QCOMPARE(int(out.vecFiles.size()), 2);
        QCOMPARE(out.vecFiles[0].tStart, 0);
        // The value 83 goes to nFac, as the later read shows; unknown id 10 gives -1.
        QCOMPARE(store.SetFilePlaybackField(9, 83), 0);
        QCOMPARE(store.SetFilePlaybackField(10, 83), -1);
        // NextFilePlayback moves nFileIndex from 0 to 1 and returns the updated session.
        QVERIFY(store.NextFilePlayback(9, &out));
        QCOMPARE(out.nFileIndex, 1);
        QCOMPARE(out.nFac, 83);
        QCOMPARE(store.RemoveFilePlayback(9), 0);
        QCOMPARE(store.RemoveFilePlayback(9), -1);
        QVERIFY(!store.GetFilePlayback(9, &out));
        QVERIFY(!store.NextFilePlayback(9, &out));
    }

    void timeSessions()
    {
        CPlaybackStore store;
        TimePlaybackInfo fresh;
        QCOMPARE(fresh.windowIndex, -1);
        QCOMPARE(fresh.field10, -1);
        // The sums check several zero defaults in one comparison; windowIndex and field10 default
        // to -1.
        QCOMPARE(fresh.sessionId + fresh.rangeStart + fresh.rangeEnd + fresh.field6, 0);
        QCOMPARE(fresh.window + fresh.windowHandle, intptr_t(0));
        fresh.sessionId = 4;
        fresh.playFrom = 100;
        // SetTimePlayFrom on an id with no session returns -1.
        QCOMPARE(store.SetTimePlayFrom(4, 200), -1);
        QCOMPARE(store.SetTimePlayback(4, &fresh), 0);
        QCOMPARE(store.SetTimePlayFrom(4, 200), 0);
        TimePlaybackInfo out;
        QVERIFY(store.GetTimePlayback(4, &out));
        // The stored playFrom of 100 was overwritten with 200.
        QCOMPARE(out.playFrom, 200);
        QCOMPARE(store.RemoveTimePlayback(4), 0);
        QCOMPARE(store.RemoveTimePlayback(4), -1);
        QVERIFY(!store.GetTimePlayback(4, &out));
    }
};

QTEST_GUILESS_MAIN(TestPlaybackStore)
#include "TestPlaybackStore.moc"
