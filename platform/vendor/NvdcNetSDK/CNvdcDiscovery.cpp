#include "platform/vendor/NvdcNetSDK/CNvdcDiscovery.h"

#include "platform/devsim/client/DevsimClient.h"
#include "platform/vendor/NvdcNetSDK/NvdcText.h"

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
    auto run = std::make_shared<Run>();
    NvdcDiscoveryProc proc;
    void *user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        proc = m_proc;
        user = m_user;
    }
    if (!proc)
        return NVDC_ERR_PARAM;
    const int handle = m_handle;
    // The thread keeps its record: a stop from inside the callback lets it go on by itself.
    run->thread = std::thread([run, proc, user, handle] {
        std::vector<devsim::DevsimSearchEntry> found;
        if (devsim::DevsimClient::lanSearchOnce("Calvest", &found) != devsim::StOk)
            return;
        for (const auto &entry : found) {
            NvdcDiscoveryRecord record = {};
            NvdcPut(record.name, sizeof record.name, entry.name);
            NvdcPut(record.address, sizeof record.address, entry.address);
            record.port = static_cast<uint16_t>(entry.port);
            NvdcPut(record.mac, sizeof record.mac, entry.mac);
            VendorCallScope call(run->gate);
            if (!call)
                return;
            proc(handle, &record, user);
        }
    });
    std::lock_guard<std::mutex> lock(m_mutex);
    m_run = run;
    return NVDC_OK;
}

void CNvdcDiscovery::Stop()
{
    std::shared_ptr<Run> run;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        run.swap(m_run);
    }
    if (!run)
        return;
    run->gate.Close();
    if (run->thread.get_id() == std::this_thread::get_id())
        run->thread.detach();
    else
        run->thread.join();
}
