#pragma once

#include <cstdint>

// One adapter plug-in named in "SDKInfo.xml".
struct SdkInfo
{
    enum { INFO_LEN = 256 };

    uint8_t valid = 1;
    int fac = 0;
    char info[INFO_LEN] = {};
};
