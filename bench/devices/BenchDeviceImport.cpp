// Import of a device list file through the device list page of the program as its start builds it
// (main window, engine, the simulator's one camera), the page open: the operator's Import button,
// the dialog answered with the file, the import run to its closing message. Prints for each size the
// total time and the longest time the GUI thread did not answer (the longest gap between the ticks
// of a 5 ms timer of the GUI thread), with the aims beside them. The devices of a run stay for the
// next; every address is on loopback and every adapter id unknown, so no login leaves the machine.
//
//   bench_device_import [--devices N[,N...]] [--limit S] [--bound-only]
// Sizes default to 1000,10000,50000; a run longer than S seconds (default 600) ends the benchmark.
// First, on the store as the start left it, lists at the device list's bound (the file the start
// reads back, 64 MiB): a 64 MB list of 1,749,415 devices of one attribute each (an adapter and an
// address) and a list of 330,000 plain devices, each refused in its parse at its first device that
// would not fit: the time to the closing message, the longest time the GUI thread did not answer,
// and the peak of the resident memory (VmHWM) beside the aims (within a minute, under 1 GiB, the
// window answering within 100 ms); the operator's Cancel while the 64 MB list is parsed (aim: the
// import ends within 0.5 s); and 300,000 plain devices, which fit, cancelled while they are added:
// the time from the click until all are taken back. --bound-only ends the benchmark there.
// After each import it prints the process's resident memory and the row buttons the page holds, and
// the stall at the import's end: the gap in which the page showed its new rows; and the operation
// log's rows (one per added device) still waiting at the close, and the rate the log wrote them.
// At the end, the log writer's own pace: 50,000 operation log messages put in the inbox at once,
// and the time until their rows are in the file; then a login storm of 2,000 devices of the list:
// the time until the page's online count has followed, and the longest stall meanwhile; last the
// close with 50,000 log messages waiting, which the close writes.
// After the sizes, files made to hold a reader (64 MB and 16 MB of empty elements, 100,000
// attributes on one device, a 64 MB comment, a 60 MB attribute value, 200,000 nested elements):
// for each the time until its closing message, what it told, the longest time the GUI thread did
// not answer, and the peak of the resident memory above what was resident before (VmHWM, started
// again before each import), beside the aims. Then the operator's Cancel while such a file is
// parsed, the 64 MB one once and the 16 MB one four times in a row: the longest time from the
// click to the import's end (its parse stopped and its thread joined), the longest stall, and the
// threads and the memory in use left above what they were before.
// The last lines, one per size, one per such file and one per cancel, are for scripts:
//   import devices=… seconds=… stall_ms=… end_stall_ms=… resident_mib=… peak_mib=… row_buttons=… log_waiting=… log_rows_per_s=…
//   hostile file=… seconds=… stall_ms=… peak_mib=…
//   cancel file=… cancels=… seconds=… stall_ms=… threads_left=… heap_mib_left=…
//   bound list=… devices=… seconds=… stall_ms=… peak_resident_mib=… cancel_seconds=… kept=…
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <unistd.h>

#include "app/CAppContext.h"
#include "app/OperationLogMessage.h"
#include "bench/BenchEventLoop.h"
#include "bench/BenchResident.h"
#include "bench/BenchTemporaryTree.h"
#include "mainwindow/ProgramFixture.h"
#include "model/CDataCenter.h"
#include "model/CProcessInfoDb.h"
#include "msg/LogicMsgIds.h"
#include "msg/MsgParam.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/ImportWatch.h"
#include "video/CLogicBus.h"
#include "widgets/CDialogSeam.h"

namespace {
const double AimSeconds10k = 2.0;
const double AimGrowth = 6.0;
const double AimStallMs = 100.0;
const double AimResidentMiB50k = 200.0;
const double AimPeakMiB = 1024.0; // above what was resident before, for any file the reader reads
const double AimCancelSeconds = 0.5;
const int LogBurst = 50000;
const double AimLogRowsPerSecond = 25000.0; // the pace of a large import's devices
const int UnknownAdapter = 99;
const int LoginStorm = 2000;
const double AimBoundSeconds = 60.0; // the 64 MB list of one-attribute devices to its closing message
const double AimBoundResidentMiB = 1024.0;
const double AimRefuseSeconds = 10.0; // 330,000 plain devices refused, 300,000 taken back
const int OneAttributeDevices = 1749415;
const int PlainRefused = 330000;
const int PlainCancelled = 300000;

bool WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// `count` devices on distinct loopback addresses, numbered from `first`.
bool WriteList(const QString &path, int first, int count)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceList>\n";
    for (int i = first; i < first + count; ++i)
        xml += "    <Device Model=\"0\" devcFac=\"" + QByteArray::number(UnknownAdapter)
            + "\" devcType=\"2\" szMac=\"\" szDevName=\"cam " + QByteArray::number(i) + "\" szDevIP=\"127."
            + QByteArray::number(1 + i / 65536) + "." + QByteArray::number((i / 256) % 256) + "."
            + QByteArray::number(i % 256) + "\" dwPort=\"9\" szUserName=\"admin\" szPassWord=\"\"/>\n";
    xml += "</DeviceList>\n";
    return WriteFile(path, xml);
}

// `count` devices of one attribute each besides the adapter, their addresses base 36 (at most five
// letters): 64 MB for 1,749,415 of them.
bool WriteOneAttributeList(const QString &path, int count)
{
    QByteArray xml;
    xml.reserve(64 << 20);
    xml += "<DeviceList>";
    for (int i = 0; i < count; ++i)
        xml += "<Device devcFac=\"" + QByteArray::number(UnknownAdapter) + "\" szDevIP=\"" + QByteArray::number(i, 36)
            + "\"/>";
    xml += "</DeviceList>";
    return WriteFile(path, xml);
}

// `count` empty elements in the list: 4 bytes each.
QByteArray EmptyElements(int count)
{
    return "<DeviceList>" + QByteArray("<a/>").repeated(count) + "</DeviceList>\n";
}

// The files made to hold a reader, each with nothing to add, made when written.
QList<QPair<QByteArray, std::function<QByteArray()>>> HostileFiles()
{
    return {
        {"elements64", [] { return EmptyElements(16000000); }},
        {"elements16", [] { return EmptyElements(4000000); }},
        {"attributes",
         [] {
             QByteArray attributes = "<DeviceList><Device szDevIP=\"127.0.0.1\" devcFac=\"99\" dwPort=\"9\"";
             for (int i = 0; i < 100000; ++i)
                 attributes += " a" + QByteArray::number(i) + "=\"\"";
             return attributes + "/></DeviceList>\n";
         }},
        {"comment", [] { return "<DeviceList><!--" + QByteArray(64000000, '.') + "--></DeviceList>\n"; }},
        {"value",
         [] {
             return "<DeviceList><Device szDevIP=\"127.0.0.1\" devcFac=\"99\" dwPort=\"9\" szDevName=\""
                 + QByteArray(60000000, 'n') + "\"/></DeviceList>\n";
         }},
        {"nesting",
         [] {
             return "<DeviceList>" + QByteArray("<a>").repeated(200000) + QByteArray("</a>").repeated(200000)
                 + "</DeviceList>\n";
         }},
    };
}

int StoredDevices()
{
    return CDataCenter::GetInstance()->DeviceIds().size();
}

// The rows of the current user's operation log, read on a connection of the benchmark's own.
int OperationRows()
{
    const QString name = QStringLiteral("bench-log");
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Read once: the close below lets the data center go.
        static QString table;
        if (!db.isOpen()) {
            CProcessInfoDb *log = CDataCenter::GetInstance()->GetProcessInfoDb();
            db.setDatabaseName(log->DatabasePath());
            db.open();
            table = QStringLiteral("operater") + log->CurrentUser();
            table.replace(QLatin1Char('"'), QLatin1String("\"\""));
        }
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)) && query.next())
            rows = query.value(0).toInt();
    }
    return rows;
}
struct ImportRun
{
    double seconds = -1;
    double peakMiB = -1;         // the peak of the resident memory above what was resident before
    double peakResidentMiB = -1; // the peak itself
    double cancelSeconds = -1;   // from the click on Cancel to the import's end
    qint64 longestGap = 0, longestAt = 0;
    qint64 endGap = -1; // the gap in which the page showed its new rows
    int logAtEnd = -1;  // the operation log's rows when the closing message came
    QString told;
};

// The operator's Import on the page, the dialog answered with `path`, until the closing message
// (or, with `cancelAt` from 0, the operator's Cancel once the progress bar shows that value, until
// the import's end); meanwhile the GUI thread's answer: the longest gap between two ticks of its
// 5 ms timer. A run longer than `limit` seconds ends the benchmark.
ImportRun RunImport(CDevicesWidget *page, const QString &path, const QString &what, int limit, int cancelAt = -1)
{
    ImportRun run;
    ImportWatch::ResetPeak();
    const double residentBefore = ImportWatch::StatusMiB("VmRSS");
    qint64 cancelledAt = -1;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0, clickedAt = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    const int rowsBefore = page->tableAll()->rowCount();
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (run.endGap < 0 && page->tableAll()->rowCount() != rowsBefore)
            run.endGap = now - lastTick;
        if (now - lastTick > run.longestGap) {
            run.longestGap = now - lastTick;
            run.longestAt = now - clickedAt;
        }
        lastTick = now;
        CDeviceImportProgress *progress = cancelAt >= 0 && cancelledAt < 0 ? ImportWatch::ShownProgress() : nullptr;
        if (progress && progress->bar()->value() >= cancelAt) {
            cancelledAt = clock.nsecsElapsed();
            QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
        }
    });

    std::atomic<bool> finished{false};
    std::thread guard([&finished, limit, what] {
        for (int waited = 0; waited < limit * 10 && !finished.load(); ++waited)
            usleep(100000);
        if (!finished.load()) {
            std::printf("import of %s: over %d s, not finished; the benchmark ends\n", qPrintable(what), limit);
            std::printf("import %s seconds=over_%d stall_ms=over_%d\n", qPrintable(what), limit, limit * 1000);
            std::fflush(stdout);
            _exit(2);
        }
    });

    CDialogSeam::Scope seam;
    CDialogSeam::answerWith([&path](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("lineLocalPath"))->setText(path);
        d->findChild<QPushButton *>(QStringLiteral("btnImport"))->click();
        return d->result();
    });
    QElapsedTimer total;
    CDialogSeam::answerWith([&](QDialog *) {
        run.seconds = double(total.nsecsElapsed()) / 1e9;
        run.logAtEnd = OperationRows();
        if (run.endGap < 0)
            run.endGap = clock.elapsed() - lastTick;
        return 1;
    });
    auto *button = page->findChild<QPushButton *>(QStringLiteral("btnImport"));
    bool ended = false;
    QTimer::singleShot(0, button, [&] {
        total.start();
        lastTick = clickedAt = clock.elapsed();
        ticker.start(5);
        QTest::mouseClick(button, Qt::LeftButton);
        // The click returns once the import has ended: cancelled, with no closing message.
        if (cancelledAt >= 0)
            run.cancelSeconds = double(clock.nsecsElapsed() - cancelledAt) / 1e9;
        ended = true;
    });
    while (!ended || (cancelAt < 0 && run.seconds < 0))
        RunEventLoop(20);
    ticker.stop();
    run.peakResidentMiB = ImportWatch::StatusMiB("VmHWM");
    run.peakMiB = run.peakResidentMiB - residentBefore;
    const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
    run.told = shown.isEmpty() ? QString() : shown.last().text;
    finished.store(true);
    guard.join();
    return run;
}
} // namespace

int main(int argc, char **argv)
{
    const int copied = BenchTemporaryTree::StartProgramInCopy(KORVEL_WINDOW_TREE, argv);
    if (copied >= 0)
        return copied;
    QApplication app(argc, argv);
    QList<int> sizes{1000, 10000, 50000};
    int limit = 600;
    const QStringList args = app.arguments();
    const bool boundOnly = args.contains(QStringLiteral("--bound-only"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--devices")) {
            sizes.clear();
            for (const QString &n : args.at(i + 1).split(QLatin1Char(',')))
                sizes << std::max(1, n.toInt());
        } else if (args.at(i) == QLatin1String("--limit")) {
            limit = std::max(1, args.at(i + 1).toInt());
        }
    }

    DevsimTestProcess sim;
    std::unique_ptr<FatherTabWidget> window = ProgramFixture::Start(
        sim, {ProgramFixture::Device(QStringLiteral("cam"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1)});
    if (!window) {
        std::fprintf(stderr, "the program did not start on the simulator\n");
        return 1;
    }
    auto *page = qobject_cast<CDevicesWidget *>(ProgramFixture::PageOf(*window, TAB_DEVICES, QStringLiteral("Device")));
    if (!page) {
        std::fprintf(stderr, "no device list page\n");
        return 1;
    }
    window->setCurrentWidget(page);
    RunEventLoop(2000); // let the start's work settle
    QTemporaryDir files;

    // Lists at the device list's bound, on the store as the start left it.
    {
        struct BoundRun
        {
            const char *name;
            int devices;
            bool oneAttribute;
            int cancelAt; // the progress bar's value at the Cancel, -1 for none
        };
        const BoundRun runs[] = {{"one-attribute", OneAttributeDevices, true, -1},
                                 {"one-attribute", OneAttributeDevices, true, 20},
                                 {"plain", PlainRefused, false, -1},
                                 {"plain", PlainCancelled, false, 800}};
        QStringList lines;
        for (const BoundRun &b : runs) {
            const QString path = files.filePath(QStringLiteral("bound-%1-%2.xml").arg(b.name).arg(b.devices));
            if (!QFile::exists(path)
                && !(b.oneAttribute ? WriteOneAttributeList(path, b.devices) : WriteList(path, 1 << 24, b.devices))) {
                std::fprintf(stderr, "the list could not be written\n");
                return 1;
            }
            const int before = StoredDevices();
            const QString what = QStringLiteral("%1 %2 devices").arg(b.devices).arg(QString::fromLatin1(b.name));
            const ImportRun run = RunImport(page, path, what, limit, b.cancelAt);
            const int kept = StoredDevices() - before;
            const double seconds = b.cancelAt >= 0 ? run.cancelSeconds : run.seconds;
            std::printf("a list of %d %s devices (%.1f MB)%s: %.3f s %s (aim: under %.1f s), longest GUI stall %lld ms "
                        "(aim: under %.0f ms) ending %.3f s after the click, the peak of the resident memory %.0f MiB "
                        "(aim: under %.0f MiB), %d devices kept\n  told: %s\n",
                        b.devices, b.name, double(QFileInfo(path).size()) / 1e6,
                        b.cancelAt >= 0 ? qPrintable(QStringLiteral(", Cancel at %1 of 1000").arg(b.cancelAt)) : "",
                        seconds, b.cancelAt >= 0 ? "from the click to the import's end" : "to the closing message",
                        b.cancelAt >= 0 ? (b.oneAttribute ? AimCancelSeconds : AimRefuseSeconds)
                                        : (b.oneAttribute ? AimBoundSeconds : AimRefuseSeconds),
                        run.longestGap, AimStallMs, double(run.longestAt) / 1000, run.peakResidentMiB,
                        AimBoundResidentMiB, kept,
                        qPrintable(QString(run.told).replace(QLatin1Char('\n'), QLatin1String(" / "))));
            std::fflush(stdout);
            lines << QStringLiteral("bound list=%1 devices=%2 seconds=%3 stall_ms=%4 peak_resident_mib=%5 "
                                    "cancel_seconds=%6 kept=%7")
                         .arg(QString::fromLatin1(b.name))
                         .arg(b.devices)
                         .arg(run.seconds, 0, 'f', 3)
                         .arg(run.longestGap)
                         .arg(run.peakResidentMiB, 0, 'f', 0)
                         .arg(run.cancelSeconds, 0, 'f', 3)
                         .arg(kept);
        }
        for (const QString &line : lines)
            std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        if (boundOnly) {
            ProgramFixture::Finish(window);
            return 0;
        }
    }

    struct Figure
    {
        int devices;
        double seconds, stallMs, endStallMs, residentMiB, peakMiB;
        int rowButtons, logWaiting;
        double logRate;
    };
    QList<Figure> figures;
    int first = 0;
    for (int size : sizes) {
        const QString path = files.filePath(QStringLiteral("list%1.xml").arg(size));
        if (!WriteList(path, first, size)) {
            std::fprintf(stderr, "the list could not be written\n");
            return 1;
        }
        first += size;
        const int before = StoredDevices();
        const int logBefore = OperationRows();
        QElapsedTimer total;
        total.start();
        const ImportRun run = RunImport(page, path, QStringLiteral("%1 devices").arg(size), limit);
        const double seconds = run.seconds;
        const int added = StoredDevices() - before;
        std::printf("import of %d devices (%d added, %d in the store, %d rows on the page): %.3f s, longest GUI stall "
                    "%lld ms (aim: under %.0f ms), ending %.3f s after the click; the peak of the resident memory "
                    "%.0f MiB above what was resident before (aim: under %.0f MiB)\n  told: %s\n",
                    size, added, StoredDevices(), page->tableAll()->rowCount(), seconds, run.longestGap, AimStallMs,
                    double(run.longestAt) / 1000, run.peakMiB, AimPeakMiB, qPrintable(run.told));
        // The log's rows come from the pump, one per added device: the time the last is in the file.
        const int logWanted = logBefore + added;
        double logSeconds = -1;
        const auto logWritten = [&] {
            if (logSeconds < 0 && OperationRows() >= logWanted)
                logSeconds = double(total.nsecsElapsed()) / 1e9;
            return logSeconds >= 0;
        };
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1000) {
            logWritten();
            RunEventLoop(20);
        }
        int rowButtons = 0;
        for (const CDeviceTableView *table : {page->tableAll(), page->tableVenn(), page->tableOlvar()})
            rowButtons += table->viewport()->findChildren<QPushButton *>().size();
        const double resident = ResidentMiB();
        std::printf("  after it: %.0f MiB resident, %d row buttons on the page; the stall at the end %lld ms (aim: "
                    "under %.0f ms)\n",
                    resident, rowButtons, run.endGap, AimStallMs);
        while (!logWritten() && total.elapsed() < qint64(limit) * 1000)
            RunEventLoop(20);
        const double logRate = logSeconds > 0 ? added / logSeconds : -1;
        const int logWaiting = logWanted - run.logAtEnd;
        // The rows are put in once the store's file holds the devices, at the import's end.
        std::printf("  the log: %d rows waited at the import's end; all %d written %.3f s after the click: %.0f rows a "
                    "second over the whole import (the import's %.0f devices a second; the rows come after the "
                    "save, at the log writer's pace below)\n",
                    logWaiting, added, logSeconds, logRate, added / seconds);
        std::fflush(stdout);
        figures << Figure{
            size,       seconds, double(run.longestGap), double(run.endGap), resident, run.peakMiB, rowButtons,
            logWaiting, logRate};
    }
    double tenThousand = -1;
    for (const Figure &f : figures)
        if (f.devices == 10000)
            tenThousand = f.seconds;
    std::printf(
        "aims: 10,000 devices under %.0f s; 50,000 within %.0f x the 10,000 figure; no GUI stall over %.0f ms\n",
        AimSeconds10k, AimGrowth, AimStallMs);
    for (const Figure &f : figures) {
        if (f.devices == 10000)
            std::printf("  10,000: %.3f s (aim: under %.0f s)\n", f.seconds, AimSeconds10k);
        if (f.devices == 50000 && tenThousand > 0)
            std::printf("  50,000: %.3f s = %.2f x the 10,000 figure (aim: at most %.0f x)\n", f.seconds,
                        f.seconds / tenThousand, AimGrowth);
        if (f.devices == 50000)
            std::printf("  50,000: %.0f MiB resident after the import (aim: under %.0f MiB)\n", f.residentMiB,
                        AimResidentMiB50k);
    }
    for (const Figure &f : figures)
        std::printf("import devices=%d seconds=%.3f stall_ms=%.0f end_stall_ms=%.0f resident_mib=%.0f peak_mib=%.0f "
                    "row_buttons=%d log_waiting=%d log_rows_per_s=%.0f\n",
                    f.devices, f.seconds, f.stallMs, f.endStallMs, f.residentMiB, f.peakMiB, f.rowButtons, f.logWaiting,
                    f.logRate);

    // Files made to hold the reader: each is refused or read while the window answers.
    const int storedBefore = StoredDevices();
    QStringList hostileLines;
    for (const auto &file : HostileFiles()) {
        const QString name = QString::fromLatin1(file.first);
        const QString path = files.filePath(name + QStringLiteral(".xml"));
        qint64 bytes = 0;
        {
            const QByteArray content = file.second();
            bytes = content.size();
            if (!WriteFile(path, content)) {
                std::fprintf(stderr, "the file could not be written\n");
                return 1;
            }
        }
        const ImportRun run = RunImport(page, path, name, limit);
        std::printf("hostile file \"%s\" (%.1f MB): %.3f s, longest GUI stall %lld ms (aim: under %.0f ms), the peak "
                    "of the resident memory %.0f MiB above what was resident before (aim: under %.0f MiB), the "
                    "store %s\n  told: %s\n",
                    qPrintable(name), double(bytes) / 1e6, run.seconds, run.longestGap, AimStallMs, run.peakMiB,
                    AimPeakMiB, StoredDevices() == storedBefore ? "unchanged" : "CHANGED",
                    qPrintable(QString(run.told).replace(QLatin1Char('\n'), QLatin1String(" / "))));
        std::fflush(stdout);
        hostileLines << QStringLiteral("hostile file=%1 seconds=%2 stall_ms=%3 peak_mib=%4")
                            .arg(name)
                            .arg(run.seconds, 0, 'f', 3)
                            .arg(run.longestGap)
                            .arg(run.peakMiB, 0, 'f', 0);
        // The files of empty elements stay for the cancels below.
        if (!name.startsWith(QLatin1String("elements")))
            QFile::remove(path);
    }

    // The operator's Cancel while a file of empty elements is parsed (a tenth of the way in), the
    // same file one or more times in a row; then the threads and the memory in use left over.
    const struct
    {
        const char *name;
        int cancels;
    } cancelRuns[] = {{"elements64", 1}, {"elements16", 4}};
    for (const auto &cancel : cancelRuns) {
        const QString name = QString::fromLatin1(cancel.name);
        const QString path = files.filePath(name + QStringLiteral(".xml"));
        const int threads = ImportWatch::Threads();
        const qint64 heap = ImportWatch::HeapInUse();
        double slowest = 0;
        qint64 stall = 0;
        for (int i = 0; i < cancel.cancels; ++i) {
            const ImportRun run = RunImport(page, path, name, limit, 20);
            slowest = std::max(slowest, run.cancelSeconds < 0 ? double(limit) : run.cancelSeconds);
            stall = std::max(stall, run.longestGap);
        }
        const int threadsLeft = ImportWatch::Threads() - threads;
        const double heapLeft = double(ImportWatch::HeapInUse() - heap) / (1 << 20);
        QFile::remove(path);
        std::printf("cancel of \"%s\" during its parse, %d time(s) in a row: at most %.3f s from the click to the "
                    "import's end (aim: under %.1f s), longest GUI stall %lld ms (aim: under %.0f ms); afterwards %d "
                    "threads and %.1f MiB in use more than before (aim: none)\n",
                    cancel.name, cancel.cancels, slowest, AimCancelSeconds, stall, AimStallMs, threadsLeft, heapLeft);
        std::fflush(stdout);
        hostileLines << QStringLiteral(
                            "cancel file=%1 cancels=%2 seconds=%3 stall_ms=%4 threads_left=%5 heap_mib_left=%6")
                            .arg(name)
                            .arg(cancel.cancels)
                            .arg(slowest, 0, 'f', 3)
                            .arg(stall)
                            .arg(threadsLeft)
                            .arg(heapLeft, 0, 'f', 1);
    }
    for (const QString &line : hostileLines)
        std::printf("%s\n", qPrintable(line));

    // The writer's pace when it, not the import, sets it.
    const int logBefore = OperationRows();
    QElapsedTimer burst;
    burst.start();
    for (int i = 0; i < LogBurst; ++i)
        PushOperationLog(QStringLiteral("Device.Add device,CloudID:127.0.0.%1").arg(i % 256));
    const double pushed = double(burst.nsecsElapsed()) / 1e9;
    while (OperationRows() < logBefore + LogBurst && burst.elapsed() < qint64(limit) * 1000)
        RunEventLoop(20);
    const double burstSeconds = double(burst.nsecsElapsed()) / 1e9;
    std::printf("the log writer: %d messages put in the inbox in %.3f s, their rows written %.3f s after the first: "
                "%.0f rows a second (aim: at least %.0f)\n",
                LogBurst, pushed, burstSeconds, LogBurst / burstSeconds, AimLogRowsPerSecond);
    std::printf("log burst=%d seconds=%.3f rows_per_s=%.0f\n", LogBurst, burstSeconds, LogBurst / burstSeconds);

    // A login storm: each device's state written and the page told through the inbox, as the login
    // module does; the time until the page's online count has followed and its longest stall.
    QList<int> offline;
    for (int id : CDataCenter::GetInstance()->DeviceIds()) {
        DEVICE_INFO *device = CDataCenter::GetInstance()->FindDevice(id);
        if (!device)
            continue;
        if (device->loginState != 11 && offline.size() < LoginStorm)
            offline << id;
        device->Release();
    }
    const QString onlineWanted = QString::number(page->onlineCount()->text().toInt() + offline.size());
    QElapsedTimer stormClock;
    stormClock.start();
    qint64 stormTick = 0, stormGap = 0;
    QTimer stormTicker;
    stormTicker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&stormTicker, &QTimer::timeout, [&] {
        stormGap = std::max(stormGap, stormClock.elapsed() - stormTick);
        stormTick = stormClock.elapsed();
    });
    stormTicker.start(5);
    // One login a turn of the GUI's event loop, as logins finish one after another.
    int next = 0;
    QTimer logins;
    QObject::connect(&logins, &QTimer::timeout, [&] {
        if (next >= offline.size()) {
            logins.stop();
            return;
        }
        const int id = offline.at(next++);
        if (DEVICE_INFO *device = CDataCenter::GetInstance()->FindDevice(id)) {
            {
                DEVICE_INFO::FieldLock fields(*device);
                device->loginState = 11;
            }
            device->Release();
        }
        Inner_Msg_t msg;
        msg.kind = MSG_KIND_NOTIFY;
        msg.msgId = MSG_NTF_DEVICE_UPDATED;
        DeviceMsg::device(msg) = id;
        CAppContext::GetInstance()->PushGuiMessage(&msg);
    });
    logins.start(0);
    while (page->onlineCount()->text() != onlineWanted && stormClock.elapsed() < qint64(limit) * 1000)
        RunEventLoop(20);
    stormTicker.stop();
    const double stormSeconds = double(stormClock.nsecsElapsed()) / 1e9;
    std::printf("a login storm of %d devices on the page of %d rows: the online count followed in %.3f s (%.2f ms a "
                "login), the longest GUI stall %lld ms (aim: under %.0f ms)\n",
                int(offline.size()), page->tableAll()->rowCount(), stormSeconds, stormSeconds * 1000 / offline.size(),
                stormGap, AimStallMs);
    std::printf("login storm=%d seconds=%.3f stall_ms=%lld\n", int(offline.size()), stormSeconds, stormGap);

    // The close with the log messages of a large import still waiting: the pump stopped first, the
    // close writes them.
    window->findChild<CLogicBus *>(QString(), Qt::FindDirectChildrenOnly)->StopPump();
    const int logAtClose = OperationRows();
    for (int i = 0; i < LogBurst; ++i)
        PushOperationLog(QStringLiteral("Device.Add device,CloudID:127.0.0.%1").arg(i % 256));
    QElapsedTimer closing;
    closing.start();
    ProgramFixture::Finish(window);
    const double closeSeconds = double(closing.nsecsElapsed()) / 1e9;
    std::printf("the close with %d log messages waiting: %.3f s, %d of their rows written\n", LogBurst, closeSeconds,
                OperationRows() - logAtClose);
    std::printf("close waiting=%d seconds=%.3f\n", LogBurst, closeSeconds);
    return 0;
}
