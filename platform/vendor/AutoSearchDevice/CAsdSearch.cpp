/*
 * Start copies the callback and user pointer under the mutex and installs a new VendorSearchRun.
 * That run makes one simulator LAN query for Tamsel devices and hands each entry to the callback
 * as a zeroed AsdDeviceRecord. Stop takes the run out under the mutex and stops it outside the
 * lock.
 */
#include "platform/vendor/AutoSearchDevice/CAsdSearch.h"

#include "platform/devsim/client/DevsimClient.h"
#include "platform/os/OsText.h"

#include <vector>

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
    // A restart ends the previous run first, so only one run delivers records.
    Stop();
    auto run = std::make_shared<VendorSearchRun>();
    AsdDeviceCallback callback;
    void *user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The pair is copied at start, so a later SetCallback affects only the next Start.
        callback = m_callback;
        user = m_user;
        m_run = run;
    }
    run->Start([callback, user](VendorSearchRun &self) {
        std::vector<devsim::DevsimSearchEntry> found;
        // A failed query, or no callback set, delivers nothing. Start still returns 0.
        if (devsim::DevsimClient::lanSearchOnce("Tamsel", &found) != devsim::StOk || !callback)
            return;
        for (const auto &entry : found) {
            AsdDeviceRecord record = {};
            // The record is zeroed first, so reserved bytes and the tails of truncated strings are
            // zero.
            CopyBounded(record.name, sizeof record.name, entry.name.c_str());
            CopyBounded(record.model, sizeof record.model, entry.kind.c_str());
            CopyBounded(record.mac, sizeof record.mac, entry.mac.c_str());
            CopyBounded(record.address, sizeof record.address, entry.address.c_str());
            record.port = entry.port;
            // When Pass returns false, the remaining entries are dropped.
            if (!self.Pass([&] { callback(record, user); }))
                return;
        }
    });
    return 0;
}

void CAsdSearch::Stop()
{
    std::shared_ptr<VendorSearchRun> run;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        run.swap(m_run);
    }
    if (run)
        run->Stop();
}
