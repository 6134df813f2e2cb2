#pragma once
#include "platform/vendor/NvdcNetSDK/NvdcNetSdk.h"

// A logged-in device of the Calvest adapter.
struct CalvestLogin
{
    NvdcLoginBlock block; // as used for the login
    int ptzHandle = 0;    // the vendor's PTZ handle, 0 = not opened
};
