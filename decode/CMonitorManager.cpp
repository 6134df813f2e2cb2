/*
 * Captures the monitor list once, then tells which monitor a known window sits on and gives that
 * monitor's top-left on the desktop.
 */
#include "decode/CMonitorManager.h"

#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindowTable.h"
#include "platform/ddraw/ScreenList.h"

CMonitorManager *CMonitorManager::GetInstance()
{
    static CMonitorManager *manager = new CMonitorManager;
    return manager;
}

int CMonitorManager::Enumerate()
{
    // Double-checked: once enumerated, the acquire load skips the lock, and the recheck under the
    // lock prevents a second capture. A failed capture leaves the flag clear, so the next call
    // tries again.
    if (enumerated.load(std::memory_order_acquire))
        return 0;
    std::lock_guard<std::mutex> lock(mutex);
    if (enumerated.load(std::memory_order_relaxed))
        return 0;
    QVector<MonitorDevice> found;
    if (!ScreenList::Capture(found))
        return -1;
    devices = found;
    enumerated.store(1, std::memory_order_release);
    return 0;
}

int CMonitorManager::GetWindowMonitor(intptr_t window, const MonitorDevice **device, int *originX, int *originY)
{
    if (device)
        *device = nullptr;
    if (originX)
        *originX = 0;
    if (originY)
        *originY = 0;
    // The list is fixed once enumerated; before that nobody may read it.
    if (!enumerated.load(std::memory_order_acquire))
        return 0;
    const auto target = FrameWindowTable::Find(window);
    if (!target)
        return 0;
    const int index = ScreenList::MonitorOf(devices, target->Geometry());
    if (index < 0)
        return 0;
    // Index 0, the first monitor, gives an origin but no device.
    if (index > 0 && device)
        *device = &devices[index];
    if (originX)
        *originX = devices[index].geometry.left();
    if (originY)
        *originY = devices[index].geometry.top();
    return 0;
}
