#pragma once

#include "model/DEVICE_INFO.h"

#include <QString>
#include <vector>

// What the device list's file ("data.xml") has room for, asked before the device pages add or
// change devices, and told in words when a change does not fit: the store would refuse it (its
// file would grow past what the start reads back) and nothing changes.
class CDeviceListRoom
{
public:
    // Whether the devices fit. Those the list holds already add nothing; of the others (`adding`
    // of them) `fitting` fit, in their order.
    static bool Fits(const std::vector<DEVICE_INFO> &devices, int *fitting, int *adding);
    // What the file grows by when `before` becomes `after` (negative when it shrinks).
    static qint64 Growth(const DEVICE_INFO &before, const DEVICE_INFO &after);

    // A device that does not fit.
    static QString NoRoomForDevice(const DEVICE_INFO &device);
    // A change of a stored device that does not fit.
    static QString NoRoomForChange(const DEVICE_INFO &before, const DEVICE_INFO &after);
    // A change of a group (added, renamed, moved) that does not fit.
    static QString NoRoomForGroupChange();
    // `count` devices of which only `fitting` fit.
    static QString NoRoomForDevices(int count, int fitting);
};
