/*
 * Exercises the logging stack: CLogRecord's text, CFileLogHandler's file naming, level filtering,
 * size rollover, write errors and standard-error output, CLogger's handler table and formatted
 * messages, and the CAppLogger singleton with its capture of Qt messages. initTestCase installs
 * testClock and testWriter into CFileLogHandler, so file names come from a chosen second and write
 * failures can be forced on demand. init resets the globals those hooks share before every test,
 * and cleanupTestCase hands back the defaults by passing null. TZ is set to UTC, so the second
 * 1700000000 names files 2023_11_14_22_13_20 on any machine.
 */
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "core/CAppLogger.h"
#include "core/CFileLogHandler.h"
#include "core/CLogger.h"

namespace {
// The clock that names files: a fixed second, or one that moves on at every file.
time_t g_second = 1700000000;
// When true, each call returns the current second and then moves it on, so every new file gets a
// later name; when false, every file asks for the same name.
bool g_ticking = false;
time_t testClock()
{
    // Post-increment: the caller gets the old second, and the next caller gets one more.
    return g_ticking ? g_second++ : g_second;
}

// The write call: fails with a chosen error a number of times, records standard error.
int g_failures = 0;
// g_failures counts down the forced failures, and each one sets errno to g_error.
int g_error = 0;
// Counts every call, failed ones included, so a test can tell whether the sink tried to write at
// all.
int g_calls = 0;
// Whatever is written to descriptor 2 collects here instead of reaching the real standard error.
QByteArray g_stderr;
ssize_t testWriter(int fd, const void *data, size_t size)
{
    ++g_calls;
    // Forced failures come before any bytes are written and return -1, as a failing write does.
    if (g_failures > 0) {
        --g_failures;
        errno = g_error;
        return -1;
    }
    // Descriptor 2 is captured whole, so the sink always sees a complete write.
    if (fd == 2) {
        g_stderr.append(static_cast<const char *>(data), int(size));
        return ssize_t(size);
    }
    // Every other descriptor, the log files among them, goes to the real write.
    return ::write(fd, data, size);
}

// A sink that keeps the messages it is given.
class MemoryHandler : public CLogHandler
{
public:
    explicit MemoryHandler(int level = LOG_ALL) : CLogHandler(level, false) {}
    bool publish(CLogRecord &record) override
    {
        // Only records that Accept passes are kept, but true is returned either way, so the logger
        // counts the hand-off as done.
        if (Accept(record))
            messages.push_back(record.message);
        return true;
    }
    std::vector<std::string> messages;
};

CLogRecord record(int level, const std::string &message)
{
    return CLogRecord(level, "test", message, "file.cpp", 42);
}
} // namespace

class TestDiagnosticLogger : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // The prefix handed to CFileLogHandler: the sink makes any missing folders and names each file
    // prefix_YYYY_MM_DD_hh_mm_ss.log, as recordsBelowTheLevelAreNeitherNumberedNorWritten shows.
    std::string base(const char *name) const { return (m_dir.path() + "/" + name).toStdString(); }
    QStringList logFiles(const QString &folder) const
    {
        // Sorted by name, so with a ticking clock the earlier file comes first.
        return QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void initTestCase()
    {
        // Set before tzset so the conversion from seconds to local time matches the expected names
        // and texts.
        qputenv("TZ", "UTC");
        tzset();
        // Both hooks are static, so they reach every CFileLogHandler the tests make, CAppLogger's
        // included.
        CFileLogHandler::SetClock(testClock);
        CFileLogHandler::SetWriter(testWriter);
    }
    void init()
    {
        // The hooks' globals outlive each test, so every test starts from a fixed clock, no
        // failures and an empty capture.
        g_second = 1700000000;
        g_ticking = false;
        g_failures = 0;
        g_calls = 0;
        g_stderr.clear();
    }
    void cleanupTestCase()
    {
        CFileLogHandler::SetClock(nullptr);
        CFileLogHandler::SetWriter(nullptr);
    }

    void recordText_data()
    {
        QTest::addColumn<bool>("verbose");
        QTest::addColumn<int>("milliseconds");
        QTest::addColumn<QByteArray>("text");
        // 7 ms prints as ".7", not ".007": the milliseconds are written without leading zeros.
        QTest::newRow("verbose, 7 ms print as one digit")
            << true << 7
            << QByteArray("Logger name: test\nLevel: WARNING\nTime: 14/11/2023 22:13:20.7\nSequence: 3\n"
                          "Source file: file.cpp\nSource line: 42\nMessage: disk low\n\n");
        // Only the time line is given for this row, so the test looks for it inside the text.
        QTest::newRow("verbose, 250 ms") << true << 250 << QByteArray("Time: 14/11/2023 22:13:20.250\n");
        QTest::newRow("plain") << false << 7 << QByteArray("disk low\n");
    }
    void recordText()
    {
        QFETCH(bool, verbose);
        QFETCH(int, milliseconds);
        QFETCH(QByteArray, text);
        CLogRecord r = record(LOG_WARNING, "disk low");
        r.seconds = 1700000000;
        r.milliseconds = uint16_t(milliseconds);
        r.sequence = 3;
        std::string out = "kept:";
        // Format appends to the string it is given; the "kept:" prefix checks that nothing before
        // it is replaced.
        r.Format(&out, verbose);
        QVERIFY(QByteArray::fromStdString(out).startsWith("kept:"));
        // Only the 250 ms row carries a partial text; the others must match the whole output after
        // the prefix.
        if (verbose && milliseconds != 7)
            QVERIFY(QByteArray::fromStdString(out).contains(text));
        else
            QCOMPARE(QByteArray::fromStdString(out), "kept:" + text);
        QCOMPARE(QByteArray::fromStdString(LogLevelText(LOG_OFF)), QByteArray("OFF"));
    }

    void recordsBelowTheLevelAreNeitherNumberedNorWritten()
    {
        {
            // Level LOG_INFO, a 1 MiB limit, and false as the fourth argument, so it writes files
            // rather than standard error.
            CFileLogHandler sink(LOG_INFO, base("levels/deeper/app"), 1 << 20, false, false);
            CLogRecord fine = record(LOG_FINE, "fine"), info = record(LOG_INFO, "info"),
                       severe = record(LOG_SEVERE, "severe");
            QVERIFY(sink.publish(info));
            QVERIFY(sink.publish(fine));
            QVERIFY(sink.publish(severe));
            // FINE is below INFO, so it is dropped before numbering: INFO gets 0 and SEVERE gets
            // 1.
            QCOMPARE(info.sequence, 0u);
            QCOMPARE(severe.sequence, 1u);
        }
        const QString folder = m_dir.path() + "/levels/deeper";
        QCOMPARE(logFiles(folder), QStringList{"app_2023_11_14_22_13_20.log"});
        QCOMPARE(read(folder + "/app_2023_11_14_22_13_20.log"), QByteArray("info\nsevere\n"));
    }

    void fileThatReachesTheLimitIsClosedAfterThatRecord()
    {
        g_ticking = true;
        const QString folder = m_dir.path() + "/roll";
        // A 10-byte limit: the first record, 13 bytes with its newline, goes over it whole, and
        // only then is the file closed.
        CFileLogHandler sink(LOG_ALL, base("roll/app"), 10, false, false);
        CLogRecord first = record(LOG_INFO, "0123456789AB"), second = record(LOG_INFO, "x"),
                   third = record(LOG_INFO, "y");
        QVERIFY(sink.publish(first));
        QVERIFY(sink.publish(second));
        QVERIFY(sink.publish(third));
        const QStringList files = logFiles(folder);
        QCOMPARE(files.size(), 2);
        QCOMPARE(read(folder + "/" + files.at(0)), QByteArray("0123456789AB\n")); // over the limit by that record
        // The next record opens a second file under a later second, and "x\n" plus "y\n" stay
        // under the limit there.
        QCOMPARE(read(folder + "/" + files.at(1)), QByteArray("x\ny\n"));
    }

    void rolloversInTheSameSecondAppendToOneFile()
    {
        const QString folder = m_dir.path() + "/same";
        // The clock stands still, so each rollover asks for the same name and the sink appends to
        // that one file instead of making another.
        CFileLogHandler sink(LOG_ALL, base("same/app"), 10, false, false);
        for (const char *text : {"0123456789A", "0123456789B", "0123456789C"}) {
            CLogRecord r = record(LOG_INFO, text);
            QVERIFY(sink.publish(r));
        }
        QCOMPARE(logFiles(folder).size(), 1);
        QCOMPARE(read(folder + "/" + logFiles(folder).at(0)), QByteArray("0123456789A\n0123456789B\n0123456789C\n"));
    }

    void sinkThatIsOffCreatesNothing()
    {
        // At LOG_OFF publish still reports success, but no folder is made and the writer is never
        // called.
        CFileLogHandler sink(LOG_OFF, base("off/app"), 10, false, false);
        CLogRecord r = record(LOG_SEVERE, "never");
        QVERIFY(sink.publish(r));
        QVERIFY(!sink.IsWriting());
        QVERIFY(!QFileInfo::exists(m_dir.path() + "/off"));
        QCOMPARE(g_calls, 0);
    }

    void fullDiskStopsTheSink()
    {
        CFileLogHandler sink(LOG_ALL, base("full/app"), 1 << 20, false, false);
        // ENOSPC stops the sink: that publish fails, and later ones succeed without calling the
        // writer, as the unchanged g_calls shows.
        g_failures = 1;
        g_error = ENOSPC;
        CLogRecord r = record(LOG_INFO, "lost");
        QVERIFY(!sink.publish(r));
        QVERIFY(!sink.IsWriting());
        const int calls = g_calls;
        CLogRecord next = record(LOG_INFO, "dropped");
        QVERIFY(sink.publish(next));
        QCOMPARE(g_calls, calls);
    }

    void otherWriteErrorMovesToANewFile()
    {
        g_ticking = true;
        const QString folder = m_dir.path() + "/error";
        // With EIO the sink opens a new file under the next second and writes the record there, so
        // publish still succeeds.
        CFileLogHandler sink(LOG_ALL, base("error/app"), 1 << 20, false, false);
        g_failures = 1;
        g_error = EIO;
        CLogRecord r = record(LOG_INFO, "kept");
        QVERIFY(sink.publish(r));
        QVERIFY(sink.IsWriting());
        const QStringList files = logFiles(folder);
        QCOMPARE(files.size(), 2);
        QCOMPARE(read(folder + "/" + files.at(1)), QByteArray("kept\n"));
        // Failing again on the new file too stops the sink rather than trying for ever.
        g_failures = 2;
        CLogRecord again = record(LOG_INFO, "again");
        QVERIFY(!sink.publish(again));
        QVERIFY(!sink.IsWriting());
    }

    void textLongerThanTheBufferIsWrittenWhole()
    {
        const QString folder = m_dir.path() + "/long";
        const std::string text(10000, 'z');
        {
            CFileLogHandler sink(LOG_ALL, base("long/app"), 1 << 20, false, false);
            // The buffer is raised to at least 3072 bytes, so 100 is not taken as it stands.
            sink.SetBufferSize(100); // at least 3072
            CLogRecord r = record(LOG_INFO, text);
            QVERIFY(sink.publish(r));
            // While the sink is still open, at least 3072 bytes of the 10000-byte text have
            // reached the file; once the sink is destroyed the file holds all 10001 bytes.
            QVERIFY(read(folder + "/" + logFiles(folder).at(0)).size() >= 3072);
        }
        QCOMPARE(read(folder + "/" + logFiles(folder).at(0)), QByteArray::fromStdString(text + "\n"));
    }

    void standardErrorSink()
    {
        // True as the fourth argument sends records to descriptor 2, and no folder is made for the
        // given prefix.
        CFileLogHandler sink(LOG_ALL, base("stderr/app"), 10, true, false);
        CLogRecord r = record(LOG_INFO, "to stderr");
        QVERIFY(sink.publish(r));
        QCOMPARE(g_stderr, QByteArray("to stderr\n"));
        QVERIFY(!QFileInfo::exists(m_dir.path() + "/stderr"));
        g_failures = 1;
        g_error = EIO;
        // A failed write to standard error makes publish report failure.
        QVERIFY(!sink.publish(r));
    }

    void handlerTable()
    {
        CLogger logger("table");
        MemoryHandler a, b;
        // AddHandler returns 1 for a new sink and also for one already present, which keeps a
        // single slot.
        QCOMPARE(logger.AddHandler(&a), 1);
        QCOMPARE(logger.AddHandler(&a), 1);
        QCOMPARE(logger.GetHandler(0), &a);
        QVERIFY(!logger.GetHandler(1)); // the same sink twice keeps one slot
        // These fill the remaining slots, so the next new sink gets -1.
        std::vector<MemoryHandler> more(CLogger::MAX_HANDLERS - 1);
        for (MemoryHandler &h : more)
            QCOMPARE(logger.AddHandler(&h), 1);
        QCOMPARE(logger.AddHandler(&b), -1);
        QVERIFY(!logger.GetHandler(-1));
        QVERIFY(!logger.GetHandler(CLogger::MAX_HANDLERS));
        // RemoveHandler returns the sink in that slot and empties it, and the next AddHandler
        // fills that gap at index 5.
        QCOMPARE(logger.RemoveHandler(5), static_cast<CLogHandler *>(&more[4]));
        QVERIFY(!logger.GetHandler(5));
        QCOMPARE(logger.AddHandler(&b), 1);
        QCOMPARE(logger.GetHandler(5), &b);
        // Log reaches every sink still in the table, but not the removed more[4].
        QVERIFY(logger.Log(LOG_INFO, "f", 1, "to all"));
        QCOMPARE(a.messages, std::vector<std::string>{"to all"});
        QCOMPARE(b.messages, std::vector<std::string>{"to all"});
        QVERIFY(more[4].messages.empty());
    }

    void formattedTextKeepsAtMost1023Characters()
    {
        CLogger logger("format");
        MemoryHandler sink;
        logger.AddHandler(&sink);
        // The formatted text is cut at 1023 characters, so the 2000 x's crowd out the "-5".
        QVERIFY(logger.LogFormat(LOG_INFO, "f", 1, "%s-%d", std::string(2000, 'x').c_str(), 5));
        QVERIFY(logger.LogFormat(LOG_INFO, "f", 1, "%s-%d", "short", 5));
        QCOMPARE(sink.messages.at(0), std::string(1023, 'x'));
        QCOMPARE(sink.messages.at(1), std::string("short-5"));
    }

    // Two loggers format on two threads at once: each keeps its own texts.
    void loggersFormatTheirOwnTexts()
    {
        // Each logger must format into its own space: in order, every message of one carries only
        // its own text and numbers.
        CLogger one("one"), two("two");
        MemoryHandler a, b;
        one.AddHandler(&a);
        two.AddHandler(&b);
        const int rounds = 2000;
        std::thread t1([&] {
            for (int i = 0; i < rounds; ++i)
                one.LogFormat(LOG_INFO, "f", 1, "one %d", i);
        });
        std::thread t2([&] {
            for (int i = 0; i < rounds; ++i)
                two.LogFormat(LOG_INFO, "f", 1, "two %d", i);
        });
        t1.join();
        t2.join();
        QCOMPARE(int(a.messages.size()), rounds);
        for (int i = 0; i < rounds; ++i) {
            QCOMPARE(a.messages.at(size_t(i)), "one " + std::to_string(i));
            QCOMPARE(b.messages.at(size_t(i)), "two " + std::to_string(i));
        }
    }

    void applicationLoggerWritesBesideTheProgram()
    {
        const QString folder = QCoreApplication::applicationDirPath() + "/log";
        const QString name = "ClienetLog_2023_11_14_22_13_20.log";
        // The fixed clock gives the same name on every run, so an earlier run's file is removed
        // first.
        QFile::remove(folder + "/" + name);
        CAppLogger *logger = CAppLogger::GetInstance();
        // GetInstance hands back one logger until it is released.
        QCOMPARE(CAppLogger::GetInstance(), logger);
        QCOMPARE(QByteArray::fromStdString(logger->Name()), QByteArray("MulitCLog"));
        QVERIFY(logger->Log(LOG_FINEST, "main.cpp", 7, "started"));
        // Releasing the logger closes its file, so the verbose record can be read in full.
        CAppLogger::ReleaseInstance();
        const QByteArray text = read(folder + "/" + name);
        QVERIFY(text.startsWith("Logger name: MulitCLog\nLevel: FINEST\n"));
        QVERIFY(text.endsWith("Source file: main.cpp\nSource line: 7\nMessage: started\n\n"));
        QFile::remove(folder + "/" + name);
        QDir().rmdir(folder);
    }

    // Qt's messages of any thread land in the application's log once captured, and go back to the
    // handler before when the logger is released.
    void qtMessagesGoToTheApplicationLog()
    {
        const QString folder = QCoreApplication::applicationDirPath() + "/log";
        const QString name = "ClienetLog_2023_11_14_22_13_20.log";
        QFile::remove(folder + "/" + name);
        // Static, because a lambda without captures is needed to convert to a QtMessageHandler
        // function pointer.
        static QStringList s_before;
        s_before.clear();
        // Installed before capturing, so this is the handler CAppLogger hands messages back to
        // when it is released.
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { s_before << text; });
        CAppLogger::CaptureQtMessages();
        // A message from another thread must reach the same log.
        std::thread vendor([] { qDebug("lLoginID %d", 42); });
        vendor.join();
        qWarning("a warning");
        CAppLogger::ReleaseInstance();
        // After release this goes to the earlier handler, not to the log.
        qDebug("after release");
        qInstallMessageHandler(previous);
        const QByteArray text = read(folder + "/" + name);
        // qDebug messages are logged at FINE and qWarning messages at WARNING.
        QVERIFY2(text.contains("Level: FINE\n") && text.contains("Message: lLoginID 42\n"), text.constData());
        QVERIFY2(text.contains("Level: WARNING\n") && text.contains("Message: a warning\n"), text.constData());
        QVERIFY(!text.contains("after release"));
        QCOMPARE(s_before, QStringList{"after release"});
        QFile::remove(folder + "/" + name);
        QDir().rmdir(folder);
    }
};

QTEST_GUILESS_MAIN(TestDiagnosticLogger)
#include "TestDiagnosticLogger.moc"
