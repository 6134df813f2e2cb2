#pragma once
// The LAN discovery library of Tamsel cameras: a search handle, a callback for each camera
// that answers (on the library's thread), start and stop.
#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define ASD_API extern "C" __attribute__((visibility("default")))
#else
#define ASD_API extern "C"
#endif

#pragma pack(push, 1)
// One camera that answered (2324 bytes, handed over by value).
struct AsdDeviceRecord
{
    char name[64];  // 0
    char model[64]; // 64
    char reserved128[900];
    char mac[40]; // 1028
    char reserved1068[220];
    char address[64]; // 1288
    int32_t port;     // 1352
    char reserved1356[968];
};
static_assert(sizeof(AsdDeviceRecord) == 2324, "AsdDeviceRecord layout");
static_assert(offsetof(AsdDeviceRecord, mac) == 1028 && offsetof(AsdDeviceRecord, address) == 1288, "AsdDeviceRecord");
#pragma pack(pop)

typedef void (*AsdDeviceCallback)(AsdDeviceRecord record, void *user);

ASD_API int ASD_Init();                    // 1
ASD_API int ASD_Cleanup();                 // 2
ASD_API int ASD_CreateSearch();            // 3: a handle, 0 on failure
ASD_API int ASD_ReleaseSearch(int handle); // 4
ASD_API int ASD_StartSearch(int handle);   // 6: 0 started
ASD_API int ASD_StopSearch(int handle);    // 7: no callback after it returns
ASD_API int ASD_SetDeviceCallback(int handle, AsdDeviceCallback callback, int reserved, void *user); // 11: 0 set
