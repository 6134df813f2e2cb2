#pragma once
// One adapter and one play-library entry of "SDKInfo.xml".

enum { SDK_TEXT_LEN = 256 };

struct NetSdkInfo
{
    int fac = 0;
    int decode = -1;              // fac of the play library decoding this adapter's streams, -1 none
    char path[SDK_TEXT_LEN] = {}; // library file, relative to the SDK folder
    char Dirpath[SDK_TEXT_LEN] = {};
    char Info[SDK_TEXT_LEN] = {}; // display name
};

struct PlaySdkInfo
{
    int fac = 0;
    char path[SDK_TEXT_LEN] = {};
    char Dirpath[SDK_TEXT_LEN] = {};
};
