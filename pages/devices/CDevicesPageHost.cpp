#include "pages/devices/CDevicesPageHost.h"

#include "app/CBroadcasts.h"

#include <atomic>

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
