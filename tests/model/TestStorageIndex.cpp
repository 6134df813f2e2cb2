/*
 * Tests for CStorageIndex, the database of recording and picture files: inserting and searching by
 * device, channel, type and time span, dropping rows whose files are gone, recycling the oldest
 * manual recordings while a drive is full, drive keys, use from several threads and error
 * reporting. init gives each slot fresh temporary data and record folders, points CAppContext's
 * record path at the latter, sets its minimum free space to 0 and installs FakeSpace as disk
 * probe, so g_full alone decides when a drive counts as full. cleanup drops the index and the
 * probe. Found runs a search and also flags any write past its capacity.
 */
#include <QtTest>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "app/CAppContext.h"
#include "core/ToolFunctions.h"
#include "model/CStorageIndex.h"

namespace {
// Record type of the manual recordings; recycling removes these, while the type 1 row in
// recycleWithoutRecordingsDeletesNothing survives.
const int kManual = 4;

// Free space as the test decides it: plenty unless `full` says the drive is full.
std::function<bool()> g_full;
// Reports a 1 TiB drive with 64 GiB free, or 0 free while g_full is set and returns true; with no
// g_full the drive is never full.
bool FakeSpace(const QString &, uint64_t *total, uint64_t *freeBytes)
{
    *total = 1ull << 40;
    *freeBytes = g_full && g_full() ? 0 : 1ull << 36;
    return true;
}

// Builds an entry for device 7, channel 2, file size 42; qstrncpy cuts path and address to their
// buffers and terminates them.
VG_Record_File_Info Entry(const QString &path, int type, int32_t start, int32_t end, bool picture = false,
                          const char *address = "10.0.0.9")
{
    VG_Record_File_Info e;
    std::memset(&e, 0, sizeof e);
    e.dwDeviceId = 7;
    e.bPicture = picture ? 1 : 0;
    e.bRecordType = uint8_t(type);
    e.bChannel = 2;
    e.tStart = start;
    e.tEnd = end;
    qstrncpy(e.szFileName, path.toUtf8().constData(), sizeof e.szFileName);
    e.dwFileSize = 42;
    qstrncpy(e.szDeviceAddress, address, sizeof e.szDeviceAddress);
    return e;
}

// A query matching Entry's device 7 and channel 2; its page size 320 equals Found's default
// capacity.
RecordQueryInfo Query(int type, int32_t start, int32_t end, bool picture = false)
{
    RecordQueryInfo q;
    std::memset(&q, 0, sizeof q);
    q.bPicture = picture ? 1 : 0;
    q.dwDeviceId = 7;
    q.nChannel = 2;
    q.tStart = start;
    q.tEnd = end;
    q.nRecordType = type;
    q.nPageSize = 320;
    return q;
}

// Creates or truncates the file with one byte; false when it cannot be opened or written, as for a
// folder's path.
bool Touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

// Paths of the entries a search finds.
QStringList Found(CStorageIndex &index, const RecordQueryInfo &q, int capacity = 320)
{
    // One element more than the capacity, so the last can serve as a guard; all bytes start as
    // 0xEE so any write shows.
    std::vector<VG_Record_File_Info> out(size_t(capacity) + 1);
    std::memset(out.data(), 0xEE, out.size() * sizeof out[0]);
    const int n = index.Search(q, out.data(), capacity);
    QStringList paths;
    for (int i = 0; i < n; ++i)
        paths << QString::fromUtf8(out[size_t(i)].szFileName);
    // The entry after the capacity is never written.
    if (uint8_t(out[size_t(capacity)].szFileName[0]) != 0xEE)
        paths << QStringLiteral("<overrun>");
    return paths;
}
} // namespace

class TestStorageIndex : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    // Folder for the recordings, also set as the application's record path, whose drive recycling
    // works on.
    std::unique_ptr<QTemporaryDir> m_records;
    // Dropped in cleanup, before the next init replaces the folders it was opened on.
    std::unique_ptr<CStorageIndex> m_index;

    QString RecordFile(const QString &name) const { return m_records->filePath(name); }

    // n indexed manual recordings, oldest first.
    QStringList IndexRecordings(int n, const QString &folder)
    {
        QStringList paths;
        for (int i = 0; i < n; ++i) {
            // Names are zero-padded, rec00, rec01, ..., so name order is age order; recording i
            // spans 1000 + i to 1100 + i.
            const QString path = QStringLiteral("%1/rec%2.h264").arg(folder).arg(i, 2, 10, QLatin1Char('0'));
            if (!Touch(path) || !m_index->Insert(Entry(path, kManual, 1000 + i, 1100 + i)))
                return QStringList();
            paths << path;
        }
        return paths;
    }

    // Keeps the paths whose files still exist, in the given order, to compare with what recycling
    // should leave.
    static QStringList Existing(const QStringList &paths)
    {
        QStringList out;
        for (const QString &p : paths)
            if (QFileInfo::exists(p))
                out << p;
        return out;
    }

private slots:
    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        m_records = std::make_unique<QTemporaryDir>();
        QVERIFY(m_data->isValid() && m_records->isValid());
        m_index = std::make_unique<CStorageIndex>(m_data->path());
        CAppContext *context = CAppContext::GetInstance();
        context->m_strHandleRecordPath = m_records->path();
        context->m_nMinFreeSpace = 0;
        SetDiskSpaceProbe(FakeSpace);
        g_full = nullptr;
    }
    void cleanup()
    {
        m_index.reset();
        SetDiskSpaceProbe(nullptr);
        // Cleared so a lambda capturing a finished slot's locals is never called by a later one.
        g_full = nullptr;
    }

    void findsWhatWasInsertedWithApostrophes()
    {
        const QString path = RecordFile(QStringLiteral("it's o'clock.h264"));
        QVERIFY(Touch(path));
        // Apostrophes in both path and address must survive insertion and search unaltered.
        QVERIFY(m_index->Insert(Entry(path, kManual, 100, 200, false, "o'brien.example")));
        VG_Record_File_Info out[2];
        // Query 150..160 lies inside the entry's 100..200 span.
        QCOMPARE(m_index->Search(Query(kManual, 150, 160), out, 2), 1);
        QCOMPARE(QString::fromUtf8(out[0].szFileName), path);
        QCOMPARE(int(out[0].dwDeviceId), 7);
        QCOMPARE(int(out[0].bChannel), 2);
        QCOMPARE(int(out[0].bRecordType), kManual);
        QCOMPARE(int(out[0].tStart), 100);
        QCOMPARE(int(out[0].tEnd), 200);
        QCOMPARE(int(out[0].dwFileSize), 42);
        QCOMPARE(int(out[0].bKeep), 1);    // the local mark
        QCOMPARE(int(out[0].bPicture), 0); // the query's flag
        // A second open of the file keeps the rows.
        m_index = std::make_unique<CStorageIndex>(m_data->path());
        QCOMPARE(Found(*m_index, Query(kManual, 0, 1000)), QStringList{path});
    }

    // The entry spans 100..200; spans sharing only an end point still match, so both ends count as
    // inside.
    void spansThatTouchMatch_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("match");
        QTest::newRow("ends at the query's start") << 200 << 300 << true;
        QTest::newRow("starts at the query's end") << 0 << 100 << true;
        QTest::newRow("inside") << 120 << 130 << true;
        // One second past either end no longer matches.
        QTest::newRow("after") << 201 << 300 << false;
        QTest::newRow("before") << 0 << 99 << false;
    }
    void spansThatTouchMatch()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, match);
        const QString path = RecordFile(QStringLiteral("a.h264"));
        QVERIFY(Touch(path));
        QVERIFY(m_index->Insert(Entry(path, kManual, 100, 200)));
        QCOMPARE(Found(*m_index, Query(kManual, from, to)).size(), match ? 1 : 0);
    }

    // Rows are kept apart by record type and picture flag: each query finds only its own kind.
    void tableByTypeAndPictureFlag()
    {
        const QString manual = RecordFile("manual.h264"), timed = RecordFile("timed.h264"),
                      picture = RecordFile("p.jpg");
        for (const QString &p : {manual, timed, picture})
            QVERIFY(Touch(p));
        QVERIFY(m_index->Insert(Entry(manual, kManual, 100, 200)));
        QVERIFY(m_index->Insert(Entry(timed, 1, 100, 200)));
        // A picture has equal start and end, 150, inside the query span.
        QVERIFY(m_index->Insert(Entry(picture, kManual, 150, 150, true)));
        QCOMPARE(Found(*m_index, Query(kManual, 0, 1000)), QStringList{manual});
        QCOMPARE(Found(*m_index, Query(1, 0, 1000)), QStringList{timed});
        VG_Record_File_Info out[4];
        QCOMPARE(m_index->Search(Query(kManual, 0, 1000, true), out, 4), 1);
        QCOMPARE(QString::fromUtf8(out[0].szFileName), picture);
        QCOMPARE(int(out[0].bPicture), 1);
        QCOMPARE(int(out[0].bKeep), 1);
    }

    void goneFilesLeaveTheIndex()
    {
        const QString kept = RecordFile("kept.h264"), gone = RecordFile("gone.h264");
        QVERIFY(Touch(kept) && Touch(gone));
        QVERIFY(m_index->Insert(Entry(gone, kManual, 100, 200)));
        QVERIFY(m_index->Insert(Entry(kept, kManual, 100, 200)));
        QVERIFY(QFile::remove(gone));
        // The search checks each hit's file and skips the missing one.
        QCOMPARE(Found(*m_index, Query(kManual, 0, 1000)), QStringList{kept});
        // The row went with the search: the file coming back does not bring it back.
        QVERIFY(Touch(gone));
        QCOMPARE(Found(*m_index, Query(kManual, 0, 1000)), QStringList{kept});
    }

    // With five matches and capacity 2, only the oldest two come back and the guard entry stays
    // untouched.
    void searchStaysWithinCapacity()
    {
        const QStringList paths = IndexRecordings(5, m_records->path());
        QCOMPARE(paths.size(), 5);
        QCOMPARE(Found(*m_index, Query(kManual, 0, 5000), 2), paths.mid(0, 2));
    }

    // A writer thread inserts 50 rows while this thread searches; afterwards all 50 must be found.
    void statementsFromSeveralThreads()
    {
        std::atomic<int> inserted{0};
        std::thread writer([&] {
            for (int i = 0; i < 50; ++i) {
                const QString path = RecordFile(QStringLiteral("t%1.h264").arg(i));
                if (Touch(path) && m_index->Insert(Entry(path, kManual, 100, 200)))
                    ++inserted;
            }
        });
        for (int i = 0; i < 50; ++i)
            QVERIFY(Found(*m_index, Query(kManual, 0, 1000)).size() >= 0);
        writer.join();
        QCOMPARE(inserted.load(), 50);
        QCOMPARE(Found(*m_index, Query(kManual, 0, 1000)).size(), 50);
    }

    void recycleDeletesTheOldestUntilThereIsSpace()
    {
        const QStringList paths = IndexRecordings(25, m_records->path());
        QCOMPARE(paths.size(), 25);
        // Full while more than five recordings are left: two passes of ten.
        g_full = [&] { return Existing(paths).size() > 5; };
        m_index->StartRecycle(true, true);
        // After the first pass 15 files remain and the drive is still full; after the second 5
        // remain, so the newest five stay, and only their rows stay indexed.
        QCOMPARE(Existing(paths), paths.mid(20));
        QCOMPARE(Found(*m_index, Query(kManual, 0, 5000)), paths.mid(20));
    }

    void recycleWithoutRecordingsDeletesNothing()
    {
        const QString timed = RecordFile("timed.h264");
        QVERIFY(Touch(timed));
        QVERIFY(m_index->Insert(Entry(timed, 1, 100, 200)));
        // The drive always reads full, yet the only row is of type 1, so nothing is deleted and
        // the call still returns.
        g_full = [] { return true; };
        m_index->StartRecycle(false, true);
        QVERIFY(QFileInfo::exists(timed));
    }

    // Rows whose files cannot be removed are passed over; the loop ends once every row was looked at.
    void recycleEndsWhenNothingMoreCanBeRemoved()
    {
        QStringList stuck;
        for (int i = 0; i < 12; ++i) {
            // A folder with a file in it cannot be removed as a file.
            const QString dir = RecordFile(QStringLiteral("stuck%1").arg(i, 2, 10, QLatin1Char('0')));
            QVERIFY(QDir().mkpath(dir) && Touch(dir + "/inside"));
            // Stuck rows start at 100 + i, older than the removable ones at 1000 + i, so recycling
            // meets all twelve first and must pass over them.
            QVERIFY(m_index->Insert(Entry(dir, kManual, 100 + i, 200)));
            stuck << dir;
        }
        const QStringList removable = IndexRecordings(3, m_records->path());
        // Always full: the call can only return because every row was looked at.
        g_full = [] { return true; };
        m_index->StartRecycle(true, true);
        QCOMPARE(Existing(removable), QStringList());
        QCOMPARE(Existing(stuck), stuck);
        // The stuck rows stay indexed since their paths still exist.
        QCOMPARE(Found(*m_index, Query(kManual, 0, 5000)), stuck);
    }

    void recycleKeepsToTheRecordFoldersFileSystem()
    {
        // A folder under /dev/shm stands on a second drive; the slot is skipped where it cannot be
        // made or shares the record folder's drive key.
        QTemporaryDir other(QStringLiteral("/dev/shm/korvel-index-XXXXXX"));
        if (!other.isValid() || CStorageIndex::DriveKeyOf(other.path()) == CStorageIndex::DriveKeyOf(m_records->path()))
            QSKIP("no second writable file system");
        const QStringList elsewhere = IndexRecordings(3, other.path());
        const QStringList here = IndexRecordings(3, m_records->path());
        QCOMPARE(elsewhere.size() + here.size(), 6);
        g_full = [] { return true; };
        m_index->StartRecycle(true, true);
        QCOMPARE(Existing(here), QStringList());
        // Only the record folder's drive is recycled; the other drive's recordings, though older,
        // are kept.
        QCOMPARE(Existing(elsewhere), elsewhere);
    }

    // Drive keys name the file system: a path not yet made gets its folder's key, /proc has a
    // different one, and an empty path gets an empty key.
    void driveKeysAreFileSystems()
    {
        const QString key = CStorageIndex::DriveKeyOf(m_records->path());
        QVERIFY(!key.isEmpty());
        QCOMPARE(CStorageIndex::DriveKeyOf(RecordFile("not/made/yet.h264")), key);
        QVERIFY(CStorageIndex::DriveKeyOf(QStringLiteral("/proc/self/status")) != key);
        QCOMPARE(CStorageIndex::DriveKeyOf(QString()), QString());
    }

    void recycleRequestWhileRunningIsServed()
    {
        const QStringList paths = IndexRecordings(30, m_records->path());
        std::atomic<int> checks{0};
        // The first request finds space after one pass; the second, made during that pass, wants all gone.
        std::atomic<bool> second{false};
        g_full = [&] {
            // The first free-space probe makes the second request from inside the running recycle.
            if (++checks == 1) {
                second = true;
                m_index->StartRecycle(true, false);
            }
            // The first probe answers not full, so the first request alone would stop there; the
            // files can all go only if the second request is served.
            return checks > 1 && !Existing(paths).isEmpty();
        };
        m_index->StartRecycle(true, true);
        QVERIFY(second.load());
        QCOMPARE(Existing(paths), QStringList());
    }

    // Without its data folder the index still is one database: what the pump's thread indexes, the
    // GUI thread finds; nothing is left behind.
    void withoutItsFolderEveryThreadUsesOneIndex()
    {
        QString file;
        {
            // The folder does not exist, so the index keeps its database elsewhere; DatabasePath
            // tells where.
            CStorageIndex index(m_data->filePath(QStringLiteral("no such folder")));
            const QString path = RecordFile(QStringLiteral("pump.h264"));
            QVERIFY(Touch(path));
            bool inserted = false;
            // Inserting on another thread and searching on this one must reach the same database.
            std::thread pump([&] { inserted = index.Insert(Entry(path, kManual, 100, 200)); });
            pump.join();
            QVERIFY(inserted);
            QCOMPARE(Found(index, Query(kManual, 0, 1000)), QStringList{path});
            file = index.DatabasePath();
            QVERIFY(!file.isEmpty());
            // The database is not under the missing folder, and after the block it must be gone
            // with the index.
            QVERIFY(!file.startsWith(m_data->filePath(QStringLiteral("no such folder"))));
        }
        QVERIFY(!QFileInfo::exists(file));
    }

    // Writes that fail reach the diagnostic log rather than vanishing.
    void failuresAreReported()
    {
        QVERIFY(QDir(m_data->path()).mkpath(QStringLiteral("blocked")));
        {
            // A plain file of 4096 'x' bytes stands where the database is looked for, so writing
            // to the index fails.
            QFile damaged(m_data->filePath(QStringLiteral("blocked/StoryageInfo.db")));
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            QVERIFY(damaged.write(QByteArray(4096, 'x')) == 4096);
        }
        // Static so the capture-less lambda, a plain function as QtMessageHandler needs, can reach
        // it.
        static QStringList s_messages;
        s_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { s_messages << text; });
        // Starts true so the check below shows Insert returned false.
        bool inserted = true;
        {
            CStorageIndex index(m_data->filePath(QStringLiteral("blocked")));
            const QString path = RecordFile(QStringLiteral("lost.h264"));
            inserted = Touch(path) && index.Insert(Entry(path, kManual, 100, 200));
        }
        // The previous handler is restored before any check, so failing checks log as usual.
        qInstallMessageHandler(previous);
        QVERIFY(!inserted);
        // A logged message has to include the failed statement's text.
        QVERIFY2(!s_messages.filter(QStringLiteral("INSERT INTO ManualRecord")).isEmpty(),
                 qPrintable(s_messages.join('\n')));
    }
};

QTEST_MAIN(TestStorageIndex)
#include "TestStorageIndex.moc"
