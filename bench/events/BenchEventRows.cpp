// Lists alarms on the event page, shown, as a storm brings them (bursts of 50, the event loop turning
// between bursts), and prints the time per alarm at each size of the list, with the longest burst.
// bench_event_rows [sizes, default 1000,5000,20000] [-platform xcb]; headless unless a platform is
// chosen.
#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cstdio>

#include "app/CAppContext.h"
#include "model/CDataCenter.h"
#include "pages/events/CEventWidget.h"
#include "tests/pages/PageDevices.h"
#include "tests/widgets/WidgetSkin.h"
#include "widgets/CPortTable.h"

namespace {
const int kBurst = 50;
// Alarms measured just before each size is reached.
const int kWindow = 500;

long NewAlarm(int device, int k)
{
    AlarmEventRecord *r = CAppContext::GetInstance()->NewEventRecord();
    r->deviceId = device;
    r->channel = uint8_t(k % 16);
    r->eventType = uint8_t(1 + k % 3);
    r->isAlarm = true;
    r->time = 1718000000 + k;
    return r->id;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes{1000, 5000, 20000};
    if (argc > 1 && argv[1][0] != '-') {
        sizes.clear();
        for (const QString &size : QString::fromLatin1(argv[1]).split(QLatin1Char(',')))
            sizes << size.toInt();
        std::sort(sizes.begin(), sizes.end());
    }
    if (!WidgetSkin::Setup(1))
        return 1;
    PageDevices devices;
    const int device = devices.Open() ? devices.Add("Gate", "127.0.0.1") : 0;
    if (device <= 0)
        return 1;
    CEventWidget *page = CreateEventWidget(nullptr);
    page->resize(1280, 800);
    page->show();
    QApplication::processEvents();

    std::printf("event page, alarms in bursts of %d; time per alarm over the %d alarms before each size\n", kBurst,
                kWindow);
    QElapsedTimer timer;
    int listed = 0;
    for (int size : sizes) {
        double windowNs = 0, longestBurstMs = 0;
        int measured = 0;
        while (listed < size) {
            const int burst = std::min(kBurst, size - listed);
            timer.start();
            for (int i = 0; i < burst; ++i)
                page->slot_InsertAlarmInfo(NewAlarm(device, listed + i));
            QApplication::processEvents();
            const qint64 ns = timer.nsecsElapsed();
            listed += burst;
            longestBurstMs = std::max(longestBurstMs, ns / 1e6);
            if (listed > size - kWindow) {
                windowNs += double(ns);
                measured += burst;
            }
        }
        std::printf("%6d rows: %8.1f us per alarm, longest burst of %d %.1f ms\n", page->Table()->rowCount(),
                    measured > 0 ? windowNs / measured / 1e3 : 0.0, kBurst, longestBurstMs);
        std::fflush(stdout);
    }
    delete page;
    CDataCenter::ReleaseInstance();
    return 0;
}
