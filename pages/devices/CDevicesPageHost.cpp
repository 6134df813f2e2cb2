#include "pages/devices/CDevicesPageHost.h"

#include "app/CBroadcasts.h"
#include "model/CDataCenter.h"

#include <atomic>
#include <new>

namespace {
std::atomic<CDevicesPageHost *> g_host{nullptr};
}

void CDevicesPageHost::Set(CDevicesPageHost *host)
{
    g_host = host;
}

CDevicesPageHost *CDevicesPageHost::Get()
{
    return g_host;
}

CBroadcasts *CDevicesPageHost::Broadcasts()
{
    CDevicesPageHost *host = Get();
    return CBroadcasts::Of(host ? host->MainWindow() : nullptr);
}

void CDevicesPageHost::AddDevices(std::vector<DEVICE_INFO> *devices, std::vector<int> *results,
                                  XMLDeviceInfo::Reservation *)
{
    results->clear();
    try {
        for (DEVICE_INFO &device : *devices) {
            const int result = AddDevice(device);
            // The address names the device added last with it: this one.
            results->push_back(result == 0 ? CDataCenter::GetInstance()->GetDeviceIdByAddress(device.Adress)
                                           : (result > 0 ? 0 : result));
        }
    } catch (const std::bad_alloc &) {
        // As the data center's pass does, this one takes its own additions back.
        QList<int> added;
        for (int result : *results)
            if (result > 0)
                added << result;
        TakeBackDevices(added);
        throw;
    }
}
