// The exports of qv_search: one search thread at a time.
#include "platform/vendor/qv_search/QvSearchSdk.h"

#include "platform/devsim/client/DevsimClient.h"
#include "platform/os/OsText.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex g_mutex;
bool g_initialized = false;
QvSearchResultProc g_proc = nullptr;
void *g_user = nullptr;
std::thread g_worker;

// The program never de-initialises a library it loaded: the last search's thread is joined when
// the library goes at the process's end, not left joinable (which ends the process abnormally).
struct WorkerAtExit
{
    ~WorkerAtExit()
    {
        if (g_worker.joinable())
            g_worker.join();
    }
} g_workerAtExit;

void RunSearch(QvSearchResultProc proc, void *user)
{
    std::vector<devsim::DevsimSearchEntry> found;
    if (devsim::DevsimClient::lanSearchOnce("Dorvane", &found) != devsim::StOk)
        return;
    for (const auto &f : found) {
        QvSearchRecord record = {};
        CopyBounded(record.address, sizeof record.address, f.address.c_str());
        CopyBounded(record.mac, sizeof record.mac, f.mac.c_str());
        CopyBounded(record.name, sizeof record.name, f.name.c_str());
        CopyBounded(record.port, sizeof record.port, std::to_string(f.port).c_str());
        if (proc)
            proc(0, 0, &record, user);
    }
}

void JoinWorker()
{
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        worker.swap(g_worker);
    }
    if (worker.joinable())
        worker.join();
}

} // namespace

QV_SEARCH_API int QV_SEARCH_Init()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_initialized = true;
    return 0;
}

QV_SEARCH_API int QV_SEARCH_DeInit()
{
    JoinWorker();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_initialized = false;
    g_proc = nullptr;
    g_user = nullptr;
    return 0;
}

QV_SEARCH_API int QV_SEARCH_RegistSearchResultProc(QvSearchResultProc proc, void *user)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_proc = proc;
    g_user = user;
    return 0;
}

QV_SEARCH_API int QV_SEARCH_Start()
{
    // The search before ends first: its answers belong to it.
    JoinWorker();
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialized)
        return -1;
    g_worker = std::thread(RunSearch, g_proc, g_user);
    return 0;
}
