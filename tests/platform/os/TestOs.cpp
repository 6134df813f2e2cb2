/*
 * Tests the OS layer: the library loader's name mapping and file lookup, disk space queries, UTF-8
 * encoding, random bytes, the crash handler and the heap arena cap. The crash tests start the
 * os_crash_helper program as a child process with a temporary folder, then inspect the dump file
 * it leaves behind. KORVEL_TEST_BIN gives the build folder that holds the helper and the osplug
 * library. The arena test changes a process-wide heap setting and puts back a large cap at the
 * end, so later tests are not limited by it.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os/OsCodePage.h"
#include "platform/os/OsCrashHandler.h"
#include "platform/os/OsDiskSpace.h"
#include "platform/os/OsHeapArenas.h"
#include "platform/os/OsLibrary.h"
#include "platform/os/OsRandom.h"

class TestOs : public QObject
{
    Q_OBJECT
private slots:
    // CandidateNames returns the first name to try and writes the second to `other`. For a .dll,
    // it tries "lib" plus the base name with .so, then the base name with .so. The extension is
    // matched without regard to case. A name that is already .so comes back unchanged, and `other`
    // is left empty.
    void dllNamesBecomeSharedObjectNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("dll in folder") << "SDK/x/NetSdk.dll"
                                       << "SDK/x/libNetSdk.so"
                                       << "SDK/x/NetSdk.so";
        QTest::newRow("upper-case extension") << "Play.DLL"
                                              << "libPlay.so"
                                              << "Play.so";
        QTest::newRow("already a .so") << "/a/libz.so"
                                       << "/a/libz.so"
                                       << "";
    }
    void dllNamesBecomeSharedObjectNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, first);
        QFETCH(QString, second);
        std::string other;
        QCOMPARE(QString::fromStdString(OsLibrary::CandidateNames(path.toStdString(), &other)), first);
        QCOMPARE(QString::fromStdString(other), second);
    }

    void loadsLibraryListedAsDll()
    {
        const std::string dir = KORVEL_TEST_BIN "/osplug/";
        // The plugin is asked for by its .dll name and must still load, through the .so name
        // mapping.
        void *h = OsLibrary::Load(dir + "ostestplug.dll");
        QVERIFY2(h, OsLibrary::LastError().c_str());
        auto fn = reinterpret_cast<int (*)()>(OsLibrary::Symbol(h, "OsTestAnswer"));
        QVERIFY(fn);
        QCOMPARE(fn(), 42);
        QVERIFY(!OsLibrary::Symbol(h, "NoSuchFunction"));
        // A null handle gives a null symbol rather than a lookup.
        QVERIFY(!OsLibrary::Symbol(nullptr, "OsTestAnswer"));
    }

    void findsTheFileThatStandsForTheListedOne_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("found");
        // FindFile tries the lib-prefixed .so first, so "A.dll" finds libA.so even though A.so
        // also exists. Names that are not .dll are only looked up as given. A folder never counts
        // as a match, and nothing found gives an empty string.
        QTest::newRow("lib prefix first") << "A.dll"
                                          << "libA.so";
        QTest::newRow("then without it") << "B.dll"
                                         << "B.so";
        QTest::newRow("other files as listed") << "C.dat"
                                               << "C.dat";
        QTest::newRow("none") << "D.dll"
                              << "";
        QTest::newRow("a folder is no file") << "E.dll"
                                             << "";
        QTest::newRow("a folder listed as is") << "F"
                                               << "";
    }
    void findsTheFileThatStandsForTheListedOne()
    {
        QFETCH(QString, listed);
        QFETCH(QString, found);
        QTemporaryDir dir;
        // The files are created empty, because only their existence matters. libE.so and F are
        // made as folders.
        for (const char *name : {"libA.so", "A.so", "B.so", "C.dat"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir("libE.so") && QDir(dir.path()).mkdir("F"));
        const std::string result = OsLibrary::FindFile(dir.filePath(listed).toStdString());
        // A found file comes back as its full path inside the temporary folder.
        QCOMPARE(QString::fromStdString(result), found.isEmpty() ? QString() : dir.filePath(found));
    }

    void missingLibraryGivesNullAndReason()
    {
        QVERIFY(!OsLibrary::Load(KORVEL_TEST_BIN "/osplug/absent.dll"));
        QVERIFY(!OsLibrary::LastError().empty());
        // An empty path also gives a null handle.
        QVERIFY(!OsLibrary::Load(""));
    }

    void diskSpaceOfExistingAndMissingPaths()
    {
        OsDiskSpaceInfo info;
        // On success the three sizes must keep this order: available ≤ free ≤ total, with total
        // above 0.
        QVERIFY(OsDiskSpace::Query("/", &info));
        QVERIFY(info.totalBytes > 0);
        QVERIFY(info.freeBytes <= info.totalBytes);
        QVERIFY(info.availableBytes <= info.freeBytes);
        // A missing folder and an empty path both make Query return false.
        QVERIFY(!OsDiskSpace::Query("/no/such/folder/here", &info));
        QVERIFY(!OsDiskSpace::Query("", &info));
    }

    void codePageIsUtf8()
    {
        std::string out;
        // AppendUnit writes one UTF-16 unit as UTF-8: 'A' takes 1 byte, é takes 2 and 中 takes 3,
        // which together make the six bytes compared below.
        OsCodePage::AppendUnit(u'A', &out);
        OsCodePage::AppendUnit(u'\u00e9', &out);
        OsCodePage::AppendUnit(u'\u4e2d', &out);
        QCOMPARE(QString::fromUtf8(out.c_str()), QString::fromUtf8("A\xc3\xa9\xe4\xb8\xad"));
        char bytes[4];
        // EncodeCodePoint returns the number of bytes written. U+1F600 needs 4, while a lone
        // surrogate and anything above U+10FFFF each give one byte, which for the surrogate is
        // '?'.
        QCOMPARE(OsCodePage::EncodeCodePoint(0x1F600, bytes), 4);
        QCOMPARE(QByteArray(bytes, 4), QByteArray("\xF0\x9F\x98\x80"));
        QCOMPARE(OsCodePage::EncodeCodePoint(0xD800, bytes), 1); // a lone surrogate
        QCOMPARE(bytes[0], '?');
        QCOMPARE(OsCodePage::EncodeCodePoint(0x110000, bytes), 1);
    }

    void randomBytesDiffer()
    {
        unsigned char a[32] = {}, b[32] = {};
        QVERIFY(OsRandom::Fill(a, sizeof a));
        QVERIFY(OsRandom::Fill(b, sizeof b));
        // Two separate 32-byte fills matching would be a 1 in 2^256 chance, so equal buffers mean
        // a broken source.
        QVERIFY(memcmp(a, b, sizeof a) != 0);
        // Asking for zero bytes with a null buffer still counts as success.
        QVERIFY(OsRandom::Fill(nullptr, 0));
    }

    void crashWritesDumpAndEnds_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("segv") << "segv";
        QTest::newRow("abort") << "abort";
    }
    void crashWritesDumpAndEnds()
    {
        QFETCH(QString, fault);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A stale Test.dmp is written first. This shows that the handler replaces an existing dump
        // rather than appending to it or leaving it in place.
        QFile stale(dir.filePath("Test.dmp"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old dump that must be replaced");
        stale.close();

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Under the address sanitizer the program's own handler must be allowed to take the signal.
        env.insert("ASAN_OPTIONS", "allow_user_segv_handler=1:handle_segv=1:handle_abort=0:detect_leaks=0");
        child.setProcessEnvironment(env);
        // The helper installs the handler for the temporary folder and then faults in the way the
        // row names.
        child.start(KORVEL_TEST_BIN "/os_crash_helper", {dir.path(), fault});
        QVERIFY(child.waitForFinished(60000));
        // Either a nonzero exit code or a crash exit is accepted, because the check is only that
        // the process did not end normally.
        QVERIFY(child.exitCode() != 0 || child.exitStatus() == QProcess::CrashExit);

        QFile dump(dir.filePath("Test.dmp"));
        QVERIFY(dump.open(QIODevice::ReadOnly));
        const QByteArray text = dump.readAll();
        QVERIFY2(text.startsWith("Korvel VMS crash"), text.constData());
        QVERIFY(text.contains("backtrace"));
        QVERIFY(!text.contains("old dump"));
    }

    void cleanExitWritesNoDump()
    {
        QTemporaryDir dir;
        QProcess child;
        // With "none" the helper installs the handler and returns 0, so no dump may appear.
        child.start(KORVEL_TEST_BIN "/os_crash_helper", {dir.path(), "none"});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(!QFile::exists(dir.filePath("Test.dmp")));
    }

    // Threads that allocate side by side share the capped arenas instead of each making one: a
    // thread per stream, made anew at every reconnect, would otherwise leave freed pictures in an
    // arena of its own.
    void threadsShareTheCappedArenas()
    {
        const int before = OsHeapArenas::Count();
        // Count is 0, or Limit fails, when the C library's allocator is not the one in use. The
        // cap is set to one arena above the current count.
        if (before == 0 || !OsHeapArenas::Limit(before + 1))
            QSKIP("the C library's heap is not the one in use (a sanitizer's takes its place)");
        const int threads = 12;
        std::mutex mutex;
        std::condition_variable allHold;
        int holding = 0;
        std::vector<std::thread> workers;
        // Twelve threads each allocate 4096 bytes and keep the block until every thread has
        // allocated. This makes all of them live allocators at the same moment.
        for (int i = 0; i < threads; ++i)
            workers.emplace_back([&] {
                void *block = std::malloc(4096);
                std::unique_lock<std::mutex> lock(mutex);
                ++holding;
                // notify_all wakes every waiter to recheck the count, because any thread may be
                // the last to arrive.
                allHold.notify_all();
                // Each holds its block until all have allocated, so none hands its arena on.
                allHold.wait(lock, [&] { return holding == threads; });
                lock.unlock();
                std::free(block);
            });
        for (std::thread &worker : workers)
            worker.join();
        // After the join the count may have grown by at most one, which shows the threads shared
        // the capped arenas.
        QVERIFY2(OsHeapArenas::Count() <= before + 1,
                 qPrintable(QStringLiteral("%1 arenas, %2 before").arg(OsHeapArenas::Count()).arg(before)));
        OsHeapArenas::Limit(8 * 64); // as good as the default for the tests after
    }
};

QTEST_GUILESS_MAIN(TestOs)
#include "TestOs.moc"
