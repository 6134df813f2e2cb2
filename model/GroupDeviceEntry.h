#pragma once

// One device of a group as CDataCenter::CollectGroupDevices reports it.
struct GroupDeviceEntry
{
    int nDeviceId = 0;
    int nGroupId = 0;
    int nLoginHandle = 0;
    int nDevFac = 0;
    int nLoginState = 0; // 0 logged out, 2 logged in, 3 connection lost
};
