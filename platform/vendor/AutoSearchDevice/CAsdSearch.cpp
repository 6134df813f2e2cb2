#include "platform/vendor/AutoSearchDevice/CAsdSearch.h"

#include "platform/devsim/client/DevsimClient.h"

#include <cstring>
#include <vector>

namespace {

void CopyText(char *to, size_t size, const std::string &text)
{
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    memcpy(to, text.data(), n);
    to[n] = 0;
}

} // namespace

CAsdSearch::~CAsdSearch()
{
    Stop();
}

void CAsdSearch::SetCallback(AsdDeviceCallback callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = callback;
    m_user = user;
}

int CAsdSearch::Start()
{
    Stop();
    auto run = std::make_shared<Run>();
    AsdDeviceCallback callback;
    void *user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_callback;
        user = m_user;
    }
    Run *raw = run.get();
    run->thread = std::thread([raw, callback, user] {
        std::vector<devsim::DevsimSearchEntry> found;
        if (devsim::DevsimClient::lanSearchOnce("Tamsel", &found) != devsim::StOk || !callback)
            return;
        for (const auto &entry : found) {
            AsdDeviceRecord record = {};
            CopyText(record.name, sizeof record.name, entry.name);
            CopyText(record.model, sizeof record.model, entry.kind);
            CopyText(record.mac, sizeof record.mac, entry.mac);
            CopyText(record.address, sizeof record.address, entry.address);
            record.port = entry.port;
            VendorCallScope call(raw->gate);
            if (!call)
                return;
            callback(record, user);
        }
    });
    std::lock_guard<std::mutex> lock(m_mutex);
    m_run = run;
    return 0;
}

void CAsdSearch::Stop()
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
