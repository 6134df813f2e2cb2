#pragma once
// DDNSClientApi: asks a DDNS server for the current address and port of a device by its id.

#include <cstdint>

#if defined(__GNUC__)
#define DDNSCLIENT_API extern "C" __attribute__((visibility("default")))
#else
#define DDNSCLIENT_API extern "C"
#endif

#pragma pack(push, 1)
struct DDNSClientApi_DevInfo
{
    char szId[64];         // 0   the id asked for
    char szAddress[64];    // 64  the device's address
    uint8_t status[4];     // 128 status[0] = 1 online
    int32_t nPort;         // 132 the port the device registered
    int32_t nReserved136;  // 136
    int32_t nHttpPort;     // 140
    int32_t nDevicePort;   // 144
    int32_t nMediaPort;    // 148
    uint8_t reserved[132]; // 152
};
#pragma pack(pop)
static_assert(sizeof(DDNSClientApi_DevInfo) == 284, "DDNSClientApi_DevInfo layout");

enum { DDNSCLIENT_OK = 0, DDNSCLIENT_ERR_HANDLE = -1 };

// A handle >= 1, or a negative value when the server cannot be reached.
DDNSCLIENT_API int DDNSClientApi_ConnectDDNSServer(const char *serverAddress, int port);
// 0 when answer was filled; DDNSCLIENT_ERR_HANDLE, or the server's or the connection's failure code.
DDNSCLIENT_API int DDNSClientApi_QueryDevByID(int handle, const char *ddnsId, void *answer, int timeoutMs);
DDNSCLIENT_API void DDNSClientApi_Close(int handle);
