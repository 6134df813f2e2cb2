// A plug-in that exports only a few names, and keeps a log of the calls it receives.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "SDK/common/QuvoSdk.h"

namespace {
std::mutex g_mutex;
std::string g_log;

void Log(const std::string &entry)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log += entry + ";";
}
}

QUVO_EXPORT QUVO_BOOL Quvo_InitSDK(int adapterId)
{
    Log("init:" + std::to_string(adapterId));
    return 1;
}

QUVO_EXPORT void Quvo_UnInitSDK()
{
    Log("uninit");
}

QUVO_EXPORT QUVO_BOOL QUVO_InitP2PServerAddress(const char *server, int port, const char *user, const char *password,
                                                int type)
{
    Log("p2p:" + std::string(server) + ":" + std::to_string(port) + ":" + user + ":" + password + ":"
        + std::to_string(type));
    return 0;
}

// Fails without touching the error code, as the interface allows.
QUVO_EXPORT int Quvo_LoginDevice(const char *address, int port, const char *, const char *, LoginResultBlock *, int *,
                                 int)
{
    Log("login:" + std::string(address) + ":" + std::to_string(port));
    return 0;
}

QUVO_EXPORT int PlayApi_GetVolume(int port)
{
    return 4000 + port;
}

// Test access to the log: copies it into the buffer.
QUVO_EXPORT void QuvoProbe_Log(char *out, int size)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::snprintf(out, size, "%s", g_log.c_str());
}
