#pragma once

#include <QVector>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/ddraw/MonitorDevice.h"

// Which monitor shows a window and where that monitor's origin lies on the desktop.
class CMonitorManager
{
public:
    static CMonitorManager *GetInstance();

    // 0 once the monitors are known; the first successful call fixes the list. Fails (-1) outside
    // the GUI thread until the GUI thread has enumerated.
    int Enumerate();

    // The monitor of the window with this handle: `device` null for the first (primary) monitor,
    // an unknown window or before enumeration; the origin is the monitor's top-left. Always 0.
    int GetWindowMonitor(intptr_t window, const MonitorDevice **device, int *originX, int *originY);

private:
    CMonitorManager() = default;

    QVector<MonitorDevice> devices;
    std::mutex mutex;
    std::atomic<int> enumerated{0};
};
