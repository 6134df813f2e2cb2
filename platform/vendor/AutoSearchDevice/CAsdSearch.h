#pragma once
// One discovery handle: a search asks the simulator (no broadcast) on its own thread and hands
// each camera to the callback; a stop returns only when no callback runs any more.
#include "platform/vendor/AutoSearchDevice/AutoSearchDevice.h"
#include "platform/vendor/common/VendorSearchRun.h"

#include <memory>
#include <mutex>

class CAsdSearch
{
public:
    ~CAsdSearch();
    void SetCallback(AsdDeviceCallback callback, void *user);
    int Start();
    void Stop();

private:
    std::mutex m_mutex;
    AsdDeviceCallback m_callback = nullptr;
    void *m_user = nullptr;
    std::shared_ptr<VendorSearchRun> m_run;
};
