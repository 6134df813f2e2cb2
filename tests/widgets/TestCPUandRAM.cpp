/*
 * Tests the CPUandRAM gauge against a /proc-like folder in a temporary directory that FakeProc
 * rewrites between refreshes. Each case edits stat, meminfo or self/status and then calls
 * TimerUpdate by hand, so the gauge reads exactly the sample the test set up. The checks read the
 * bar values, the percentage labels and the chunk colours in the style sheets, and they spy on
 * sig_red, sig_normal and sig_full. initTestCase stretches the refresh interval first, so only the
 * tests' own calls refresh. The last case reads the running system's own figures instead of the
 * fake folder.
 */
#include "widgets/CPUandRAM.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// A /proc-like folder whose figures the test sets between refreshes.
class FakeProc
{
public:
    // The "self" subfolder must exist before setProgramKb writes self/status into it. The start
    // state is 1000 user and 5000 idle ticks, 10% memory and 1024 kB of program memory, which is
    // the 1 MB that stopSamplingEndsTheThread waits for.
    FakeProc()
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("self"));
        writeStat();
        setMemoryLoad(10);
        setProgramKb(1024);
    }
    // Each call builds a new OsSystemLoad rooted at the temporary folder.
    // unreadableTimesShowTheLastLoad calls it again only to learn that folder through Root().
    OsSystemLoad source() const { return OsSystemLoad(m_dir.path().toStdString()); }

    // The next sample sees this processor load (whole percent) over 100 ticks.
    void passTime(int cpu)
    {
        // Both counters grow by 100 ticks in total, so the load over the delta equals cpu, which
        // the tests compare with the bar. For example, passTime(42) from 1000/5000 gives
        // 1042/5058: 42 busy ticks out of 100.
        m_user += static_cast<uint64_t>(cpu);
        m_idle += static_cast<uint64_t>(100 - cpu);
        writeStat();
    }
    void setMemoryLoad(int percent)
    {
        // MemTotal is 1000 kB and MemAvailable is 1000 - percent*10. For 81 that leaves 190 kB
        // available, so 810 of 1000 kB are in use, which is 81%. MemFree stays at 1 kB, so only a
        // reading based on MemAvailable matches the expected percentages.
        write(QStringLiteral("meminfo"),
              QStringLiteral("MemTotal:       1000 kB\nMemFree:  1 kB\nMemAvailable:   %1 kB\n")
                  .arg(1000 - percent * 10));
    }
    void setProgramKb(uint64_t kb)
    {
        // VmPeak is far larger than VmRSS, so a gauge that read VmPeak would miss every expected
        // megabyte figure.
        write(QStringLiteral("self/status"),
              QStringLiteral("Name:\tkorvel\nVmPeak:\t  99999999 kB\nVmRSS:\t  %1 kB\n").arg(kb));
    }

private:
    void writeStat()
    {
        // The aggregate "cpu" line carries user ticks in field 1 and idle ticks in field 4, with
        // every other field at 0. The cpu0 line after it must not be taken for the total.
        write(QStringLiteral("stat"),
              QStringLiteral("cpu  %1 0 0 %2 0 0 0 0 0 0\ncpu0 1 2 3 4\n").arg(m_user).arg(m_idle));
    }
    void write(const QString &name, const QString &text)
    {
        QFile file(m_dir.filePath(name));
        // Truncate keeps a shorter new text from leaving a tail of the old one. A failed QVERIFY
        // here returns only from write, though the failure is still recorded for the test.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toLatin1());
    }

    // The folder is removed when FakeProc is destroyed, so each test function starts from a fresh
    // one.
    QTemporaryDir m_dir;
    uint64_t m_user = 1000;
    uint64_t m_idle = 5000;
};

class TestCPUandRAM : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Only the refreshes the tests call: no timer adds its own.
        CPUandRAM::SetIntervals(3600 * 1000, 10);
    }

    // The rows sit on both sides of the colour limits: up to 50 is green, 51 to 80 is yellow and
    // 81 is red. The memory bar's green is "#1ff474" while the processor bar's green is the plain
    // name. Either bar at 81 emits sig_red instead of sig_normal.
    void barsAndWarnings_data()
    {
        QTest::addColumn<int>("cpu");
        QTest::addColumn<int>("memory");
        QTest::addColumn<QString>("cpuChunk");
        QTest::addColumn<QString>("memoryChunk");
        QTest::addColumn<bool>("red");
        QTest::newRow("both at 50 are green") << 50 << 50 << "green"
                                              << "#1ff474" << false;
        QTest::newRow("51 is yellow") << 51 << 51 << "yellow"
                                      << "yellow" << false;
        QTest::newRow("processor at 80 is still yellow") << 80 << 80 << "yellow"
                                                         << "yellow" << false;
        QTest::newRow("processor at 81 is red") << 81 << 20 << "red"
                                                << "#1ff474" << true;
        QTest::newRow("memory at 81 is red") << 10 << 81 << "green"
                                             << "red" << true;
        QTest::newRow("idle machine") << 0 << 0 << "green"
                                      << "#1ff474" << false;
    }
    void barsAndWarnings()
    {
        QFETCH(int, cpu);
        QFETCH(int, memory);
        QFETCH(QString, cpuChunk);
        QFETCH(QString, memoryChunk);
        QFETCH(bool, red);
        FakeProc proc;
        CPUandRAM gauge(nullptr, Qt::WindowFlags(), proc.source());
        QVERIFY(gauge.hasForm());
        // The spies attach before the refresh, so each row sees exactly one emission, either red
        // or normal.
        QSignalSpy reds(&gauge, &CPUandRAM::sig_red);
        QSignalSpy normals(&gauge, &CPUandRAM::sig_normal);
        proc.passTime(cpu);
        proc.setMemoryLoad(memory);
        gauge.TimerUpdate();
        QCOMPARE(gauge.form().pgbCPU->value(), cpu);
        QCOMPARE(gauge.form().labncpu->text(), QString::number(cpu) + "%");
        QCOMPARE(gauge.form().pgbRAM->value(), memory);
        QCOMPARE(gauge.form().labnram->text(), QString::number(memory) + "%");
        // Only the style sheet's trailing chunk colour is compared. On failure the whole sheet is
        // printed.
        QVERIFY2(gauge.form().pgbCPU->styleSheet().endsWith("background-color: " + cpuChunk + ";}"),
                 qPrintable(gauge.form().pgbCPU->styleSheet()));
        QVERIFY2(gauge.form().pgbRAM->styleSheet().endsWith("background-color: " + memoryChunk + ";}"),
                 qPrintable(gauge.form().pgbRAM->styleSheet()));
        QCOMPARE(reds.count(), red ? 1 : 0);
        QCOMPARE(normals.count(), red ? 0 : 1);
    }

    void noTimePassedShowsZero()
    {
        FakeProc proc;
        CPUandRAM gauge(nullptr, Qt::WindowFlags(), proc.source());
        proc.passTime(70);
        gauge.TimerUpdate();
        QCOMPARE(gauge.form().pgbCPU->value(), 70);
        // Same times again: the deltas are all 0.
        gauge.TimerUpdate();
        QCOMPARE(gauge.form().labncpu->text(), QStringLiteral("0%"));
    }

    void unreadableTimesShowTheLastLoad()
    {
        FakeProc proc;
        CPUandRAM gauge(nullptr, Qt::WindowFlags(), proc.source());
        proc.passTime(42);
        gauge.TimerUpdate();
        // With stat gone, ReadTimes cannot succeed, and the next refresh must leave the last load
        // (42%) on the label.
        QVERIFY(QFile::remove(QString::fromStdString(proc.source().Root()) + "/stat"));
        gauge.TimerUpdate();
        QCOMPARE(gauge.form().labncpu->text(), QStringLiteral("42%"));
    }

    void programMemoryWarnings_data()
    {
        // kb is divided down to whole megabytes, so 700*1024+1023 kB is still 700 MB and never
        // counts as high. 1234567 kB gives 1205 MB (1205*1024 = 1233920, remainder 647). Above 700
        // MB, the rows expect the first warning on the 3rd refresh and the next one ten refreshes
        // later.
        QTest::addColumn<qulonglong>("kb");
        QTest::addColumn<int>("mb");
        QTest::addColumn<QList<int>>("warnedAt");
        QTest::newRow("701 MB warns at the 3rd and 13th") << qulonglong(701 * 1024) << 701 << QList<int>{3, 13};
        QTest::newRow("700 MB never counts") << qulonglong(700 * 1024 + 1023) << 700 << QList<int>{};
        QTest::newRow("1,234,567 kB is 1205 MB") << qulonglong(1234567) << 1205 << QList<int>{3, 13};
    }
    void programMemoryWarnings()
    {
        QFETCH(qulonglong, kb);
        QFETCH(int, mb);
        QFETCH(QList<int>, warnedAt);
        FakeProc proc;
        proc.setProgramKb(kb);
        CPUandRAM gauge(nullptr, Qt::WindowFlags(), proc.source());
        // Program memory is read outside TimerUpdate, so the test waits up to 30 s for the figure
        // to reach mb.
        QTRY_COMPARE_WITH_TIMEOUT(gauge.programMemoryMb(), mb, 30000);
        QSignalSpy full(&gauge, &CPUandRAM::sig_full);
        // The high-memory count restarts here, so refresh numbers count from the loop's first
        // call.
        gauge.m_nMemoryHigh = 0;
        QList<int> at;
        for (int refresh = 1; refresh <= 14; ++refresh) {
            proc.passTime(10);
            gauge.TimerUpdate();
            // A new emission since the last refresh records this refresh's number. Its argument
            // true marks a program-memory warning.
            if (full.count() > at.count()) {
                QCOMPARE(full.last().at(0).toBool(), true);
                at << refresh;
            }
        }
        QCOMPARE(at, warnedAt);
    }

    void processorWarnings()
    {
        FakeProc proc;
        CPUandRAM gauge(nullptr, Qt::WindowFlags(), proc.source());
        QSignalSpy full(&gauge, &CPUandRAM::sig_full);
        // A load of 90 breaks the run of high refreshes. Neither the first two 91s nor the two
        // after the 90 reach a warning.
        for (int cpu : {91, 91, 90, 91, 91})
            proc.passTime(cpu), gauge.TimerUpdate();
        QCOMPARE(full.count(), 0);
        // 91, 91, 95 makes the third refresh in a row above 90, which warns once with false,
        // against true for program memory.
        proc.passTime(95);
        gauge.TimerUpdate();
        QCOMPARE(full.count(), 1);
        QCOMPARE(full.at(0).at(0).toBool(), false);
    }

    void missingFiguresLeaveAnEmptyGauge()
    {
        // A folder without figures leaves the gauge without its form, and refreshes then emit
        // nothing.
        CPUandRAM gauge(nullptr, Qt::WindowFlags(), OsSystemLoad("/nonexistent-proc-folder"));
        QSignalSpy normals(&gauge, &CPUandRAM::sig_normal);
        QVERIFY(!gauge.hasForm());
        gauge.TimerUpdate();
        QCOMPARE(normals.count(), 0);
    }

    void stopSamplingEndsTheThread()
    {
        FakeProc proc;
        auto *gauge = new CPUandRAM(nullptr, Qt::WindowFlags(), proc.source());
        // Waiting for the 1 MB figure shows that the sampling thread has run before it is stopped.
        QTRY_COMPARE_WITH_TIMEOUT(gauge->programMemoryMb(), 1, 30000);
        gauge->stopSampling();
        QVERIFY(!gauge->isRunning());
        // A changed figure after the stop gives a loop that still ran something to read during the
        // delete.
        proc.setProgramKb(900 * 1024);
        delete gauge; // would hang or touch freed memory if the loop still ran
    }

    void realProcReads()
    {
        OsSystemLoad real;
        uint64_t idle = 0, kernel = 0, user = 0;
        QVERIFY(real.ReadTimes(&idle, &kernel, &user));
        // This holds only if the kernel figure includes idle time.
        QVERIFY(kernel >= idle);
        const int load = real.MemoryLoad();
        QVERIFY(load >= 0 && load <= 100);
        QVERIFY(real.ProgramMemoryKb() > 0);
    }
};

QTEST_MAIN(TestCPUandRAM)
#include "TestCPUandRAM.moc"
