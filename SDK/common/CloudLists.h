#pragma once
// The list entries exchanged with the cloud-account plug-in (fac 0). Texts are NUL-terminated;
// the caller zeroes the buffers.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct VennDeviceEntry
{
    char cloudId[64];
    char name[128];
    int32_t devType;
};
static_assert(sizeof(VennDeviceEntry) == 196, "VennDeviceEntry layout");

struct OlvarDeviceEntry
{
    char cloudId[64];
    char name[64];
    int32_t devType;
};
static_assert(sizeof(OlvarDeviceEntry) == 132, "OlvarDeviceEntry layout");

struct ZQListEntry
{
    char reserved[24];
    int32_t kind; // 0 folder, 1 device by cloud id, 100 device by address
    char name[128];
    char deviceId[40];
    char user[64];
    char password[64];
};
static_assert(sizeof(ZQListEntry) == 324, "ZQListEntry layout");
static_assert(offsetof(ZQListEntry, kind) == 24 && offsetof(ZQListEntry, name) == 28, "ZQListEntry offsets");
static_assert(offsetof(ZQListEntry, deviceId) == 156 && offsetof(ZQListEntry, password) == 260, "ZQListEntry offsets");

struct CloudStateEntry
{
    char address[64];
    int32_t state; // 1 online, 0 not
};
static_assert(sizeof(CloudStateEntry) == 68, "CloudStateEntry layout");

#pragma pack(pop)

enum {
    VENN_PAGE_SIZE = 40,
    OLVAR_LIST_SIZE = 1024,
    ZQ_ROOT_PAGE_SIZE = 100,
    ZQ_FOLDER_PAGE_SIZE = 40,
    CLOUD_STATE_BATCH = 1000
};
