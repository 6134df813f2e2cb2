#pragma once

#include "model/DEVICE_INFO.h"

#include <QString>
#include <QStringList>
#include <vector>

class DeviceStoreGrowth;

// What the device list's file ("data.xml") has room for, asked before devices are added or
// changed, and told in words when a change does not fit: the store would refuse it (its file would
// grow past what the start reads back), with what is left.
class CDeviceListRoom
{
public:
    // Whether the devices fit. Those the list holds already add nothing; of the others (`adding`
    // of them) `fitting` fit, in their order.
    static bool Fits(const std::vector<DEVICE_INFO> &devices, int *fitting, int *adding);

    // A device that does not fit.
    static QString NoRoomForDevice(const DEVICE_INFO &device);
    // A change of a stored device that does not fit.
    static QString NoRoomForChange(const DEVICE_INFO &before, const DEVICE_INFO &after);
    // A change of a group (added, renamed, moved) that does not fit.
    static QString NoRoomForGroupChange();
    // A cloud account's group that does not fit (made or marked).
    static QString NoRoomForAccountGroup();
    // `count` devices of which only `fitting` fit.
    static QString NoRoomForDevices(int count, int fitting);
    // A cloud account's `cameras`, which need what `growth` counted.
    static QString NoRoomForCameras(int cameras, const DeviceStoreGrowth &growth);
    // A cloud account's devices that the list refused one by one, the first of them `named`.
    static QString NoRoomForAccountDevices(int refused, const QStringList &named);
};
