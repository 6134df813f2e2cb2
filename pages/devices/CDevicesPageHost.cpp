#include "pages/devices/CDevicesPageHost.h"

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
