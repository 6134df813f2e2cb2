#pragma once

#include "platform/vendor/NvdcNetSDK/NvdcNetSdk.h"
#include "platform/vendor/common/VendorSearchRun.h"

#include <memory>
#include <mutex>

// One discovery handle of NvdcNetSDK: a start asks the simulator which devices of the family there
// are (instead of calling the multicast group) on a thread of its own and hands each to the
// callback; a stop returns only when no callback runs any more.
class CNvdcDiscovery
{
public:
    explicit CNvdcDiscovery(int handle) : m_handle(handle) {}
    ~CNvdcDiscovery();
    void SetCallback(NvdcDiscoveryProc proc, void *user);
    int Start();
    void Stop();

private:
    const int m_handle;
    std::mutex m_mutex;
    NvdcDiscoveryProc m_proc = nullptr;
    void *m_user = nullptr;
    std::shared_ptr<VendorSearchRun> m_run;
};
