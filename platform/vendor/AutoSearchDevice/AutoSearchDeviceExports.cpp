// The library's calls: discovery handles by number.
#include "platform/vendor/AutoSearchDevice/AutoSearchDevice.h"
#include "platform/vendor/AutoSearchDevice/CAsdSearch.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

// Guards g_searches and g_next. No search is stopped while it is held.
std::mutex g_mutex;
std::map<int, std::shared_ptr<CAsdSearch>> g_searches;
// Handles start at 1, so 0 (failure) is never handed out, and a released number is not reused.
int g_next = 1;

std::shared_ptr<CAsdSearch> Find(int handle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_searches.find(handle);
    return it == g_searches.end() ? nullptr : it->second;
}

} // namespace

ASD_API int ASD_Init()
{
    return 0;
}

ASD_API int ASD_Cleanup()
{
    std::map<int, std::shared_ptr<CAsdSearch>> searches;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The map is emptied under the lock and the searches are stopped outside it. This way Stop
        // may wait for a callback that itself calls these exports.
        searches.swap(g_searches);
    }
    for (auto &item : searches)
        item.second->Stop();
    return 0;
}

ASD_API int ASD_CreateSearch()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const int handle = g_next++;
    g_searches[handle] = std::make_shared<CAsdSearch>();
    return handle;
}

ASD_API int ASD_ReleaseSearch(int handle)
{
    std::shared_ptr<CAsdSearch> found;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_searches.find(handle);
        if (it == g_searches.end())
            return -1;
        found = it->second;
        g_searches.erase(it);
    }
    // The local shared pointer keeps the search alive through Stop after it has left the map.
    found->Stop();
    return 0;
}

ASD_API int ASD_StartSearch(int handle)
{
    // Find returns its own hold on the search, so a concurrent release cannot destroy it during
    // the call.
    auto s = Find(handle);
    return s ? s->Start() : -1;
}

ASD_API int ASD_StopSearch(int handle)
{
    auto s = Find(handle);
    if (!s)
        return -1;
    s->Stop();
    return 0;
}

ASD_API int ASD_SetDeviceCallback(int handle, AsdDeviceCallback callback, int, void *user)
{
    auto s = Find(handle);
    if (!s)
        return -1;
    s->SetCallback(callback, user);
    return 0;
}
