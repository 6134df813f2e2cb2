/*
 * Keeps connections to DDNS servers in a map from int handles, starting at 1, to shared clients,
 * all under one mutex. Connect opens a client with a three-second time-out and stores it. Query
 * looks a handle up, asks for the device's id and fills the 284-byte packed answer. Close takes
 * the entry out of the map and then closes the client. Each lookup copies the shared pointer, so a
 * query keeps its client alive after Close removes the entry.
 */
#include "platform/ddns/DDNSClientApi.h"

#include "platform/devsim/client/DevsimClient.h"
#include "platform/os/OsText.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

enum { CONNECT_TIMEOUT_MS = 3000 };

std::mutex g_mutex;
std::map<int, std::shared_ptr<devsim::DevsimClient>> g_connections;
int g_nextHandle = 1;

std::shared_ptr<devsim::DevsimClient> Connection(int handle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_connections.find(handle);
    return it == g_connections.end() ? nullptr : it->second;
}

} // namespace

DDNSCLIENT_API int DDNSClientApi_ConnectDDNSServer(const char *serverAddress, int port)
{
    // Only ports 1 to 65535 are tried.
    if (!serverAddress || port <= 0 || port > 65535)
        return -1;
    auto client = std::make_shared<devsim::DevsimClient>();
    const int status = client->connect(serverAddress, port, CONNECT_TIMEOUT_MS);
    if (status != devsim::StOk)
        return status < 0 ? status : -status;
    std::lock_guard<std::mutex> lock(g_mutex);
    const int handle = g_nextHandle++;
    g_connections[handle] = client;
    return handle;
}

DDNSCLIENT_API int DDNSClientApi_QueryDevByID(int handle, const char *ddnsId, void *answer, int timeoutMs)
{
    auto client = Connection(handle);
    if (!client || !ddnsId || !answer)
        return DDNSCLIENT_ERR_HANDLE;
    if (timeoutMs > 0)
        client->setTimeout(timeoutMs);
    devsim::DevsimDdnsAnswer found;
    const int status = client->ddnsQuery(ddnsId, &found);
    if (status != devsim::StOk)
        return status;
    DDNSClientApi_DevInfo info = {};
    CopyBounded(info.szId, sizeof info.szId, ddnsId);
    CopyBounded(info.szAddress, sizeof info.szAddress, found.address.data(), found.address.size());
    // Marked online. nPort and nDevicePort both get the found port, and the other fields stay
    // zero.
    info.status[0] = 1;
    info.nPort = found.port;
    info.nDevicePort = found.port;
    // answer must hold sizeof(DDNSClientApi_DevInfo), 284 bytes.
    memcpy(answer, &info, sizeof info);
    return DDNSCLIENT_OK;
}

DDNSCLIENT_API void DDNSClientApi_Close(int handle)
{
    std::shared_ptr<devsim::DevsimClient> client;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_connections.find(handle);
        if (it == g_connections.end())
            return;
        client = it->second;
        g_connections.erase(it);
    }
    // Closed outside the lock, so other handles are not held up by the close.
    client->close();
}
