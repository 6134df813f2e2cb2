/*
 * Implements the JC_ exports on in-process state that the fakejc functions set and read: connects
 * are counted and numbered from 0, disconnects are counted per connection, and the device type,
 * search records and a lost-on-type-query switch are preset by the test. All state sits behind one
 * mutex. Stored callbacks are copied out under it and only called once it is released.
 * JC_SetCallbacks must run before Send or JC_StartSearch, which call the stored procedures. Reset
 * clears counters, records and switches but keeps the callbacks.
 */
#include "SDK/Brisolt/FakeJcSdk.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

std::mutex g_mutex;
std::condition_variable g_changed;
int g_connects = 0;
int g_deviceType = 0;
bool g_lostOnTypeQuery = false;
std::map<int, int> g_disconnects;
std::vector<JcSearchRecord> g_records;
JcConnectionProc g_connection = nullptr;
JcSearchProc g_search = nullptr;

} // namespace

namespace fakejc {

// Waits up to 30 seconds and returns the number of the newest connection, or -1 on timeout; after
// two connects, count 2 gives 1.
int WaitForConnects(int count)
{
    std::unique_lock<std::mutex> lock(g_mutex);
    if (!g_changed.wait_for(lock, std::chrono::seconds(30), [&] { return g_connects >= count; }))
        return -1;
    return g_connects - 1;
}

void Send(int connection, int event)
{
    JcConnectionProc proc = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        proc = g_connection;
    }
    // Runs the event on a thread other than the caller's, yet returns only after the handler has
    // finished.
    std::thread([proc, connection, event] { proc(connection, event); }).join();
}

void SetSearchRecords(const std::vector<JcSearchRecord> &records)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_records = records;
}

void SetDeviceType(int type)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_deviceType = type;
}

void SetLostOnTypeQuery(bool lost)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lostOnTypeQuery = lost;
}

int Disconnects(int connection)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // A connection never disconnected is inserted with 0, so it reads as 0.
    return g_disconnects[connection];
}

void Reset()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_connects = 0;
    g_deviceType = 0;
    g_lostOnTypeQuery = false;
    g_disconnects.clear();
    g_records.clear();
}

} // namespace fakejc

JCSDK_API int JC_Init(int)
{
    return 1;
}
JCSDK_API void JC_Cleanup()
{
}

JCSDK_API void JC_SetCallbacks(JcConnectionProc connection, JcFrameProc, void *, JcSearchProc search)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_connection = connection;
    g_search = search;
}

JCSDK_API int JC_Connect(const char *, int, int, const char *, const char *, int, int)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Notified under the lock, so the waiter wakes only after the increment below is done.
    g_changed.notify_all();
    // Post-increment returns the old count, so the first connection is 0.
    return g_connects++;
}

JCSDK_API void JC_Disconnect(int connection)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_disconnects[connection];
}

JCSDK_API int JC_GetDeviceType(int connection, int *type)
{
    JcConnectionProc lose = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        *type = g_deviceType;
        if (g_lostOnTypeQuery)
            lose = g_connection;
    }
    // Delivered after the lock is released, so the handler may call the other exports without
    // blocking on g_mutex.
    if (lose)
        lose(connection, JC_EVENT_LOST);
    return 1;
}

JCSDK_API int JC_GetStreamFormat(int, JcStreamFormat *)
{
    return 0;
}

JCSDK_API int JC_StartSearch(int, int)
{
    std::vector<JcSearchRecord> records;
    JcSearchProc proc = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Copied, so a SetSearchRecords during the callbacks cannot change this search.
        records = g_records;
        proc = g_search;
    }
    // The answers come on the SDK's own thread while the caller waits.
    std::thread([&] {
        for (const auto &r : records)
            proc(&r);
    }).join();
    return 1;
}

JCSDK_API int JC_RequestSettings(int, int)
{
    return 1;
}
