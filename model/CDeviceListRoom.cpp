/*
 * Builds the texts shown when the device list's store refuses a device, a change, a group or an
 * account's devices, and answers beforehand whether a batch of new devices fits. Each text takes
 * the size bound from XmlFileReader in whole megabytes, and the room left either from a
 * DeviceStoreGrowth started on the data center's device store or straight from that store's
 * FreeBytes. A negative room is shown as zero.
 */
#include "model/CDeviceListRoom.h"

#include "app/Tr.h"
#include "model/CDataCenter.h"
#include "model/DeviceStoreGrowth.h"
#include "model/XmlFileReader.h"

namespace {
XMLDeviceInfo &Store()
{
    return *CDataCenter::GetInstance()->GetDeviceStore();
}

qint64 BoundMb()
{
    // Shifting right by 20 divides by 1048576 and rounds down, so a bound of 20971520 bytes reads
    // as 20 and one of 20971519 bytes as 19.
    return XmlFileReader::SizeBound() >> 20;
}

// What is left of the file's room as the refusals tell it.
qint64 Left(qint64 free)
{
    // A store already past its bound reports negative room, which the texts show as 0 bytes left.
    return qMax<qint64>(0, free);
}
} // namespace

bool CDeviceListRoom::Fits(const std::vector<DEVICE_INFO> &devices, int *fitting, int *adding)
{
    CDataCenter *center = CDataCenter::GetInstance();
    // The growth is counted on top of the store as it is now, and each Add below adds to the same
    // running total.
    DeviceStoreGrowth growth(Store());
    *fitting = *adding = 0;
    for (const DEVICE_INFO &device : devices) {
        // Devices the data center already holds are neither counted in adding nor added to the
        // growth.
        if (center->HoldsDevice(device))
            continue;
        ++*adding;
        growth.Add(device);
        *fitting += growth.Fits() ? 1 : 0;
    }
    // The result judges the whole batch, so one device that does not fit makes it false even when
    // later devices still count as fitting.
    return growth.Fits();
}

QString CDeviceListRoom::NoRoomForDevice(const DEVICE_INFO &device)
{
    DeviceStoreGrowth growth(Store());
    // The figure for needed is whatever Add reports for this one device against the current store.
    const qint64 needed = growth.Add(device);
    return Tr("Device.The device list has no room for this device: its file would grow beyond %1 MB, which the program does not read back (%2 bytes are left, the device needs %3). Delete devices that are no longer needed to make room.")
        .arg(BoundMb())
        .arg(Left(growth.Free()))
        .arg(needed);
}

QString CDeviceListRoom::NoRoomForChange(const DEVICE_INFO &before, const DEVICE_INFO &after)
{
    DeviceStoreGrowth growth(Store());
    // Change counts only the difference between the stored device and its new form, so the figure
    // can be small even when the device itself is large.
    const qint64 needed = growth.Change(before, after);
    return Tr("Device.The device list has no room for this change: its file would grow beyond %1 MB, which the program does not read back (%2 bytes are left, the change needs %3). Shorter texts need less.")
        .arg(BoundMb())
        .arg(Left(growth.Free()))
        .arg(needed);
}

QString CDeviceListRoom::NoRoomForGroupChange()
{
    return Tr("Device.The device list has no room for this group change: its file would grow beyond %1 MB, which the program does not read back (%2 bytes are left). Shorter names need less.")
        .arg(BoundMb())
        .arg(Left(Store().FreeBytes()));
}

QString CDeviceListRoom::NoRoomForAccountGroup()
{
    return Tr("Device.The device list has no room for the cloud account's group: its file would grow beyond %1 MB, which the program does not read back (%2 bytes are left). Nothing was changed.")
        .arg(BoundMb())
        .arg(Left(Store().FreeBytes()));
}

QString CDeviceListRoom::NoRoomForDevices(int count, int fitting)
{
    return Tr("Device.The device list has room for %1 of the %2 devices to add: its file would grow beyond %3 MB, which the program does not read back. None was added.")
        .arg(fitting)
        .arg(count)
        .arg(BoundMb());
}

QString CDeviceListRoom::NoRoomForCameras(int cameras, const DeviceStoreGrowth &growth)
{
    return Tr("Device.The cloud account's %1 cameras do not fit in the device list: its file would grow beyond %2 MB, which the program does not read back (%3 bytes are left, the cameras need %4). Nothing was changed.")
        .arg(cameras)
        .arg(BoundMb())
        .arg(Left(growth.Free()))
        .arg(growth.Needed());
}

QString CDeviceListRoom::NoRoomForAccountDevices(int refused, const QStringList &named)
{
    QString names = named.join(QStringLiteral(", "));
    // When more devices were refused than are named, an ellipsis marks the rest. For example, 5
    // refused with 3 named gives "a, b, c, …".
    if (refused > named.size())
        names += QStringLiteral(", ") + QChar(0x2026);
    return Tr("Device.The device list has no room for %1 of the account's devices: its file would grow beyond %2 MB, which the program does not read back (%3 bytes are left). Not imported: %4")
        .arg(refused)
        .arg(BoundMb())
        .arg(Left(Store().FreeBytes()))
        .arg(names);
}
