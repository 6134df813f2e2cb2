/*
 * Answers whether devices, or a change to one, still fit in the room the device store has left,
 * and words the refusal when they do not. Fits totals the bytes each new device would add and
 * compares them with the store's free bytes less the fixed overhead of a pass of additions. The
 * messages read the free bytes and the reader's size bound when they are built, so they show the
 * figures at that moment.
 */
#include "pages/devices/CDeviceListRoom.h"

#include "app/Tr.h"
#include "model/CDataCenter.h"
#include "model/XmlFileReader.h"

namespace {
qint64 FreeBytes()
{
    return CDataCenter::GetInstance()->GetDeviceStore()->FreeBytes();
}

qint64 BoundMb()
{
    // Shifting by 20 turns bytes into whole MB, rounded down.
    return XmlFileReader::SizeBound() >> 20;
}
} // namespace

bool CDeviceListRoom::Fits(const std::vector<DEVICE_INFO> &devices, int *fitting, int *adding)
{
    CDataCenter *center = CDataCenter::GetInstance();
    // Room can be negative when the store is nearly full; then no device fits.
    const qint64 room = FreeBytes() - XMLDeviceInfo::ADDITIONS_OVERHEAD;
    qint64 needed = 0;
    *fitting = *adding = 0;
    for (const DEVICE_INFO &device : devices) {
        // Devices the model holds already add nothing and are counted in neither `adding` nor
        // `fitting`.
        if (center->HoldsDevice(device))
            continue;
        ++*adding;
        needed += XMLDeviceInfo::DeviceBytes(device);
        *fitting += needed <= room ? 1 : 0;
    }
    return needed <= room;
}

qint64 CDeviceListRoom::Growth(const DEVICE_INFO &before, const DEVICE_INFO &after)
{
    return XMLDeviceInfo::DeviceBytes(after) - XMLDeviceInfo::DeviceBytes(before);
}

QString CDeviceListRoom::NoRoomForDevice(const DEVICE_INFO &device)
{
    return Tr("Device.The device list has no room for this device: its file would grow beyond %1 MB, which the program does not read back (%2 bytes are left, the device needs %3). Delete devices that are no longer needed to make room.")
        .arg(BoundMb())
        .arg(qMax<qint64>(0, FreeBytes()))
        .arg(XMLDeviceInfo::DeviceBytes(device));
}

QString CDeviceListRoom::NoRoomForChange(const DEVICE_INFO &before, const DEVICE_INFO &after)
{
    return Tr("Device.The device list has no room for this change: its file would grow beyond %1 MB, which the program does not read back (%2 bytes are left, the change needs %3). Shorter texts need less.")
        .arg(BoundMb())
        .arg(qMax<qint64>(0, FreeBytes()))
        .arg(Growth(before, after));
}

QString CDeviceListRoom::NoRoomForGroupChange()
{
    return Tr("Device.The device list has no room for this group change: its file would grow beyond %1 MB, which the program does not read back (%2 bytes are left). Shorter names need less.")
        .arg(BoundMb())
        .arg(qMax<qint64>(0, FreeBytes()));
}

QString CDeviceListRoom::NoRoomForDevices(int count, int fitting)
{
    return Tr("Device.The device list has room for %1 of the %2 devices to add: its file would grow beyond %3 MB, which the program does not read back. None was added.")
        .arg(fitting)
        .arg(count)
        .arg(BoundMb());
}
