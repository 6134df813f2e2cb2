#pragma once

#include <cstdint>

// The answer of a DDNS lookup as the DDNS library fills it; the program reads these fields only.
#pragma pack(push, 1)
struct DdnsAnswer
{
    uint8_t reserved0[64];
    char szAddress[68];   // 64  the device's address, NUL-terminated
    int32_t nPort132;     // 132 used when the three ports below are all 0
    int32_t nReserved136; // 136
    int32_t nPort140;     // 140
    int32_t nPort144;     // 144 the device's port
    int32_t nPort148;     // 148
    uint8_t reserved152[132];
};
#pragma pack(pop)
static_assert(sizeof(DdnsAnswer) == 284, "DdnsAnswer layout");
