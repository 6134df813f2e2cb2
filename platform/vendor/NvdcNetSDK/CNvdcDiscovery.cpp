/*
 * Runs one search at a time: Start ends the previous run, copies the callback under the lock and
 * starts a run that asks the simulator once and turns each answer into a record for the callback.
 */
#include "platform/vendor/NvdcNetSDK/CNvdcDiscovery.h"

#include "platform/devsim/client/DevsimClient.h"
#include "platform/os/OsText.h"

#include <vector>

CNvdcDiscovery::~CNvdcDiscovery()
{
    Stop();
}

void CNvdcDiscovery::SetCallback(NvdcDiscoveryProc proc, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_proc = proc;
    m_user = user;
}

int CNvdcDiscovery::Start()
{
    Stop();
    auto run = std::make_shared<VendorSearchRun>();
    NvdcDiscoveryProc proc;
    void *user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        proc = m_proc;
        user = m_user;
        // Without a callback nothing is stored and Start fails with NVDC_ERR_PARAM, after the old
        // run has already been stopped.
        if (proc)
            m_run = run;
    }
    if (!proc)
        return NVDC_ERR_PARAM;
    const int handle = m_handle;
    run->Start([proc, user, handle](VendorSearchRun &self) {
        std::vector<devsim::DevsimSearchEntry> found;
        if (devsim::DevsimClient::lanSearchOnce("Calvest", &found) != devsim::StOk)
            return;
        for (const auto &entry : found) {
            NvdcDiscoveryRecord record = {};
            CopyBounded(record.name, sizeof record.name, entry.name.c_str());
            CopyBounded(record.address, sizeof record.address, entry.address.c_str());
            record.port = static_cast<uint16_t>(entry.port);
            CopyBounded(record.mac, sizeof record.mac, entry.mac.c_str());
            // A false from Pass ends the loop, so the remaining entries are not handed on.
            if (!self.Pass([&] { proc(handle, &record, user); }))
                return;
        }
    });
    return NVDC_OK;
}

void CNvdcDiscovery::Stop()
{
    std::shared_ptr<VendorSearchRun> run;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The run is taken out under the lock and stopped after it, so a callback that calls
        // SetCallback cannot hold up the stop.
        run.swap(m_run);
    }
    if (run)
        run->Stop();
}
