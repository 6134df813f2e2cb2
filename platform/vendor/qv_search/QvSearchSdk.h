#pragma once
// qv_search: finds the Dorvane family's devices on the local network (asks the simulator's
// service instead of broadcasting). The result entry runs on the library's own thread.
#include <cstdint>

#if defined(__GNUC__)
#define QV_SEARCH_API extern "C" __attribute__((visibility("default")))
#else
#define QV_SEARCH_API extern "C"
#endif

#pragma pack(push, 1)
// One device answering.
struct QvSearchRecord
{
    char address[32]; // 0
    char mac[20];     // 32
    uint8_t reserved52[121];
    char name[48]; // 173
    uint8_t reserved221[9];
    char port[8]; // 230 decimal text
    uint8_t reserved238[18];
};
static_assert(sizeof(QvSearchRecord) == 256, "QvSearchRecord layout");
#pragma pack(pop)

typedef void (*QvSearchResultProc)(int a, int b, const QvSearchRecord *record, void *user);

QV_SEARCH_API int QV_SEARCH_Init();
QV_SEARCH_API int QV_SEARCH_DeInit();
QV_SEARCH_API int QV_SEARCH_RegistSearchResultProc(QvSearchResultProc proc, void *user);
// 0 when the search started; the answers come one by one, each once per search.
QV_SEARCH_API int QV_SEARCH_Start();
