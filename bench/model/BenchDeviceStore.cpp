// Loads and saves a "data.xml" of 10,000 devices in 500 groups; prints times and peak memory.
#include "model/CDataCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

static long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int groups = 500, devices = 10000;
    QTemporaryDir dir;
    XMLDeviceInfo::CreateDefaultFile(dir.path());
    const QString path = dir.path() + "/data.xml";

    QElapsedTimer timer;
    timer.start();
    {
        XMLDeviceInfo store;
        store.Open(path.toUtf8().constData());
        int next = 0;
        store.ReadGlobalId(&next);
        QList<int> groupIds;
        for (int g = 0; g < groups; ++g) {
            GroupOrgRecord org;
            org.nParentId = g < 50 ? 0 : groupIds.at(g % 50); // two levels below the root
            std::snprintf(org.szName, sizeof(org.szName), "Group %d", g);
            store.AddOrgNode(&org);
            groupIds << org.nId;
        }
        for (int d = 0; d < devices; ++d) {
            DEVICE_INFO dev;
            dev.Clear();
            std::snprintf(dev.DevName, sizeof(dev.DevName), "Camera %d", d);
            std::snprintf(dev.Adress, sizeof(dev.Adress), "10.%d.%d.%d", d / 65536, (d / 256) % 256, d % 256);
            std::strcpy(dev.UserName, "admin");
            std::strcpy(dev.PassWord, "secret");
            dev.Port = 8000;
            dev.TotalChannel = 16;
            dev.DevFac = 5;
            dev.DevType = 4;
            dev.OrgID = groupIds.at(d % groups);
            store.AddDeviceNode(&dev);
        }
        store.Save();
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

    std::printf("load (LoadAll): %lld ms, %d devices, %d groups\n", static_cast<long long>(loadMs), loaded, loadedGroups);
    std::printf("save (whole file, temporary + rename): %lld ms, result %d\n", static_cast<long long>(saveMs), saveResult);
    std::printf("one AddDevice on the full store: %lld ms\n", static_cast<long long>(addMs));
    std::printf("peak memory: %ld KiB (%ld KiB before the load)\n", peakKiB(), baseKiB);
    return 0;
}
