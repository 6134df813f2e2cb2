#pragma once

#include "SDK/common/QuvoSdk.h"

// One open live stream, keyed by its vendor stream handle.
struct PelmarkLiveEntry
{
    StreamDataCallback callback = nullptr;
    void *user = nullptr;
    int streamId = 0; // the adapter id the program holds
};
