// Import of a device list file through the device list page of the program as its start builds it
// (main window, engine, the simulator's one camera), the page open: the operator's Import button,
// the dialog answered with the file, the import run to its closing message. Prints for each size the
// total time and the longest time the GUI thread did not answer (the longest gap between the ticks
// of a 5 ms timer of the GUI thread), with the aims beside them. The devices of a run stay for the
// next; every address is on loopback and every adapter id unknown, so no login leaves the machine.
//
//   bench_device_import [--devices N[,N...]] [--limit S]
// Sizes default to 1000,10000,50000; a run longer than S seconds (default 600) ends the benchmark.
// After each import it prints the process's resident memory and the row buttons the page holds, and
// the stall at the import's end: the gap in which the page showed its new rows.
// The last lines, one per size, are for scripts:
//   import devices=… seconds=… stall_ms=… end_stall_ms=… resident_mib=… row_buttons=…
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include "bench/BenchEventLoop.h"
#include "bench/BenchResident.h"
#include "bench/BenchTemporaryTree.h"
#include "mainwindow/ProgramFixture.h"
#include "model/CDataCenter.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "widgets/CDialogSeam.h"

namespace {
const double AimSeconds10k = 2.0;
const double AimGrowth = 6.0;
const double AimStallMs = 100.0;
const double AimResidentMiB50k = 200.0;
const int UnknownAdapter = 99;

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
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size();
}

int StoredDevices()
{
    return CDataCenter::GetInstance()->DeviceIds().size();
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

    struct Figure
    {
        int devices;
        double seconds, stallMs, endStallMs, residentMiB;
        int rowButtons;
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

        // The GUI thread's answer: the longest gap between two ticks of its timer.
        QElapsedTimer clock;
        clock.start();
        qint64 lastTick = 0, longestGap = 0, longestAt = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        const int rowsBefore = page->tableAll()->rowCount();
        qint64 endGap = -1, clickedAt = 0;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (endGap < 0 && page->tableAll()->rowCount() != rowsBefore)
                endGap = now - lastTick;
            if (now - lastTick > longestGap) {
                longestGap = now - lastTick;
                longestAt = now - clickedAt;
            }
            lastTick = now;
        });

        std::atomic<bool> finished{false};
        std::thread guard([&finished, limit, size] {
            for (int waited = 0; waited < limit * 10 && !finished.load(); ++waited)
                usleep(100000);
            if (!finished.load()) {
                std::printf("import of %d devices: over %d s, not finished; the benchmark ends\n", size, limit);
                std::printf("import devices=%d seconds=over_%d stall_ms=over_%d\n", size, limit, limit * 1000);
                std::fflush(stdout);
                _exit(2);
            }
        });

        double seconds = -1;
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([&path](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("lineLocalPath"))->setText(path);
            d->findChild<QPushButton *>(QStringLiteral("btnImport"))->click();
            return d->result();
        });
        QElapsedTimer total;
        CDialogSeam::answerWith([&](QDialog *) {
            seconds = double(total.nsecsElapsed()) / 1e9;
            if (endGap < 0)
                endGap = clock.elapsed() - lastTick;
            return 1;
        });
        auto *button = page->findChild<QPushButton *>(QStringLiteral("btnImport"));
        QTimer::singleShot(0, button, [&] {
            total.start();
            lastTick = clickedAt = clock.elapsed();
            ticker.start(5);
            QTest::mouseClick(button, Qt::LeftButton);
        });
        while (seconds < 0)
            RunEventLoop(20);
        ticker.stop();
        finished.store(true);
        guard.join();
        const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
        const int added = StoredDevices() - before;
        std::printf("import of %d devices (%d added, %d in the store, %d rows on the page): %.3f s, longest GUI stall "
                    "%lld ms (aim: under %.0f ms), ending %.3f s after the click\n  told: %s\n",
                    size, added, StoredDevices(), page->tableAll()->rowCount(), seconds, longestGap, AimStallMs,
                    double(longestAt) / 1000, shown.isEmpty() ? "" : qPrintable(shown.last().text));
        RunEventLoop(1000);
        int rowButtons = 0;
        for (const CDeviceTableView *table : {page->tableAll(), page->tableVenn(), page->tableOlvar()})
            rowButtons += table->viewport()->findChildren<QPushButton *>().size();
        const double resident = ResidentMiB();
        std::printf("  after it: %.0f MiB resident, %d row buttons on the page; the stall at the end %lld ms (aim: "
                    "under %.0f ms)\n",
                    resident, rowButtons, endGap, AimStallMs);
        std::fflush(stdout);
        figures << Figure{size, seconds, double(longestGap), double(endGap), resident, rowButtons};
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
        std::printf("import devices=%d seconds=%.3f stall_ms=%.0f end_stall_ms=%.0f resident_mib=%.0f row_buttons=%d\n",
                    f.devices, f.seconds, f.stallMs, f.endStallMs, f.residentMiB, f.rowButtons);
    ProgramFixture::Finish(window);
    return 0;
}
