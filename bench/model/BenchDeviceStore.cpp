// Loads and saves a "data.xml" of 10,000 devices (or --devices N) in 500 groups; prints times and
// peak memory, then the writer thread's compaction of the devices read: when it ends, the longest
// lookup of this thread beside it, and the resident memory before and after; last the longest
// lookup and the longest change beside saves of the whole store by another thread; then the time
// the thread that tells of logins' findings spends saving them.
#include "bench/BenchArgs.h"
#include "bench/BenchResident.h"
#include "model/CDataCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

static long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int groups = 500, devices = BenchArgs::Int(app.arguments(), "--devices", 10000, 1);
    QTemporaryDir dir;
    XMLDeviceInfo::CreateDefaultFile(dir.path());
    const QString path = dir.path() + "/data.xml";

    QElapsedTimer timer;
    timer.start();
    {
        // Written as plain text so that building the file does not raise the peak measured below.
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<GlobalID ID=\""
            + QByteArray::number(groups + devices + 1)
            + "\" />\n<OrgInfo>\n<Org ID=\"0\" OrgName=\"Root\" OrgID=\"0\" OrgType=\"0\">\n";
        // 50 groups below the root, each holding 9 more: 500 groups on two levels.
        for (int top = 0; top < 50; ++top) {
            const int topId = 1 + top * 10;
            xml += "<Org ID=\"" + QByteArray::number(topId) + "\" OrgID=\"0\" OrgName=\"Group "
                + QByteArray::number(topId) + "\" OrgType=\"0\">\n";
            for (int sub = 1; sub < 10; ++sub)
                xml += "<Org ID=\"" + QByteArray::number(topId + sub) + "\" OrgID=\"" + QByteArray::number(topId)
                    + "\" OrgName=\"Group " + QByteArray::number(topId + sub) + "\" OrgType=\"0\" />\n";
            xml += "</Org>\n";
        }
        xml += "</Org>\n</OrgInfo>\n<DeviceInfo>\n";
        for (int d = 0; d < devices; ++d) {
            const int id = groups + 1 + d;
            xml += "<Device ID=\"" + QByteArray::number(id) + "\" bIp=\"0\" MAC=\"\" DevName=\"Camera "
                + QByteArray::number(d) + "\" Adress=\"10." + QByteArray::number(d / 65536) + "."
                + QByteArray::number((d / 256) % 256) + "." + QByteArray::number(d % 256)
                + "\" Port=\"8000\" UserName=\"admin\" PassWord=\"secret\" TotalChannel=\"16\""
                  " DigitChannel=\"0\" AlarmChannel=\"4\" DevFac=\"5\" DevType=\"4\" OrgID=\""
                + QByteArray::number(1 + d % groups) + "\" />\n";
        }
        xml += "</DeviceInfo>\n";
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(xml);
    }
    const qint64 buildMs = timer.elapsed();
    std::printf("file: %d devices in %d groups, %.1f MiB, built in %lld ms\n", devices, groups,
                QFileInfo(path).size() / 1048576.0, static_cast<long long>(buildMs));
    const long baseKiB = peakKiB();

    CDataCenter dc;
    dc.SetOrgDir(dir.path());
    timer.restart();
    dc.LoadAll();
    const qint64 loadMs = timer.elapsed();
    QElapsedTimer sinceLoad;
    sinceLoad.start();
    int loaded = 0;
    for (DEVICE_INFO *d = dc.GetFirstDevice(); d; d = dc.GetNextDevice()) {
        ++loaded;
        d->Release();
    }
    int loadedGroups = 0;
    GroupOrgRecord g;
    for (int r = dc.GetFirstGroupOrg(&g); r == 0; r = dc.GetNextGroupOrg(&g))
        ++loadedGroups;

    timer.restart();
    const int saveResult = dc.SaveDevicesNow();
    const qint64 saveMs = timer.elapsed();

    timer.restart();
    DEVICE_INFO added;
    added.Clear();
    std::strcpy(added.Adress, "192.168.200.1");
    added.Port = 80;
    dc.AddDevice(&added, 1); // the duplicate check walks the whole document
    const qint64 addMs = timer.elapsed();

    std::printf("load (LoadAll): %lld ms, %d devices, %d groups\n", static_cast<long long>(loadMs), loaded,
                loadedGroups);
    std::printf("save (whole file, temporary + rename): %lld ms, result %d\n", static_cast<long long>(saveMs),
                saveResult);
    std::printf("one AddDevice on the full store: %lld ms\n", static_cast<long long>(addMs));
    std::printf("peak memory: %ld KiB (%ld KiB before the load)\n", peakKiB(), baseKiB);

    // As the GUI thread would, this thread looks devices up while the writer compacts, from its
    // first hold on (a save before it renders the whole document under the same lock).
    const XMLDeviceInfo *store = dc.GetDeviceStore();
    const double residentBefore = ResidentMiB();
    const int elementsBefore = store->DeviceElements();
    while (store->DeviceElements() == elementsBefore && sinceLoad.elapsed() < 120000)
        usleep(1000);
    const qint64 beganMs = sinceLoad.elapsed();
    qint64 longestNs = 0, doneMs = -1;
    int lookups = 0;
    while (sinceLoad.elapsed() < 120000) {
        QElapsedTimer one;
        one.start();
        const bool compacting = store->Compacting();
        store->HasDeviceNode(groups + 1 + lookups % devices);
        longestNs = std::max(longestNs, one.nsecsElapsed());
        ++lookups;
        if (!compacting) {
            doneMs = sinceLoad.elapsed();
            break;
        }
        usleep(200);
    }
    const double residentAfter = ResidentMiB();
    QElapsedTimer trim;
    trim.start();
    malloc_trim(0);
    const double trimMs = trim.nsecsElapsed() / 1e6;
    std::printf(
        "compaction by the writer thread (from its second cycle, %d ms each): %d of %d devices left as "
        "elements, began %lld and ended %lld ms after the load; the longest lookup beside it %.1f ms over %d (aim: "
        "under 100 ms, the GUI's); resident %.0f MiB before, %.0f MiB after, %.0f MiB once the heap "
        "gives back what is free (in %.1f ms)\n",
        XMLDeviceInfo::CycleIntervalMs(), store->DeviceElements(), elementsBefore, static_cast<long long>(beganMs),
        static_cast<long long>(doneMs), longestNs / 1e6, lookups, residentBefore, residentAfter, ResidentMiB(), trimMs);

    // As the GUI thread would beside the writer's saves: lookups, then an operator's changes (a
    // group renamed, one every 20 ms), while another thread saves the whole store.
    const int saves = 5;
    std::atomic<bool> saving{true};
    std::atomic<qint64> longestSaveNs{0};
    const auto saveBeside = [&] {
        saving = true;
        longestSaveNs = 0;
        return std::thread([&] {
            for (int i = 0; i < saves; ++i) {
                QElapsedTimer one;
                one.start();
                dc.SaveDevicesNow();
                longestSaveNs = std::max(longestSaveNs.load(), one.nsecsElapsed());
            }
            saving = false;
        });
    };
    std::thread saver = saveBeside();
    longestNs = 0;
    lookups = 0;
    while (saving.load()) {
        QElapsedTimer one;
        one.start();
        store->HasDeviceNode(groups + 1 + lookups % devices);
        store->AddressPortExists("10.0.0.1", 8000);
        longestNs = std::max(longestNs, one.nsecsElapsed());
        ++lookups;
        usleep(200);
    }
    saver.join();
    std::printf("longest lookup beside a save: %.2f ms over %d lookups beside %d saves of the whole store (the "
                "longest %.0f ms) (aim: under 100 ms, the GUI's)\n",
                longestNs / 1e6, lookups, saves, longestSaveNs.load() / 1e6);

    GroupOrgRecord renamed;
    dc.GetGroupOrg(2, &renamed);
    int changes = 0;
    const auto rename = [&] {
        std::snprintf(renamed.szName, sizeof(renamed.szName), "Group 2 (%d)", changes++);
        QElapsedTimer one;
        one.start();
        dc.ModifyGroupOrg(renamed);
        return one.nsecsElapsed();
    };
    qint64 aloneNs = 0;
    for (int i = 0; i < 10; ++i)
        aloneNs = std::max(aloneNs, rename());
    saver = saveBeside();
    longestNs = 0;
    changes = 0;
    while (saving.load()) {
        longestNs = std::max(longestNs, rename());
        usleep(20000);
    }
    saver.join();
    std::printf("longest change beside a save: %.2f ms over %d group renames beside %d saves of the whole store "
                "(the longest %.0f ms; the longest of 10 alone %.2f ms) (aim: under 100 ms, the GUI's)\n",
                longestNs / 1e6, changes, saves, longestSaveNs.load() / 1e6, aloneNs / 1e6);

    // Logins that find other channel counts: each record rewritten and saved as the message pump
    // does, one after another.
    const int rewrites = 200;
    QElapsedTimer rewriting;
    rewriting.start();
    for (int i = 0; i < rewrites; ++i) {
        const int id = groups + 1 + (i * 97) % devices;
        if (DEVICE_INFO *d = dc.FindDevice(id)) {
            {
                DEVICE_INFO::FieldLock fields(*d);
                d->TotalChannel = 8 + i % 8;
            }
            d->Release();
        }
        dc.SaveDevice(id);
    }
    const double rewriteMs = rewriting.nsecsElapsed() / 1e6;
    std::printf("%d logins' findings saved (SaveDevice) on the thread that tells them: %.1f ms, %.2f ms each\n",
                rewrites, rewriteMs, rewriteMs / rewrites);
    return 0;
}
