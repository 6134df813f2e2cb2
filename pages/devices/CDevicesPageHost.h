#pragma once

#include "model/DEVICE_INFO.h"
#include "model/XMLDeviceInfo.h"
#include "msg/InnerMsg.h"

#include <QList>
#include <vector>

class CBroadcasts;
class QObject;

// What the device list page and its dialogs need of the main window: the window whose broadcasts
// the page follows, its device operations and its message entry. The main window sets one before it
// makes the page; without one the page follows nothing and every operation fails.

class CDevicesPageHost
{
public:
    virtual ~CDevicesPageHost() = default;

    virtual QObject *MainWindow() = 0;
    // Whether the current user may change devices: the page's commands are refused without it.
    virtual bool MayChangeDevices() = 0;
    // 0 on success, -1 when refused, STORE_FULL when every id has been given out, STORE_NO_RIGHT
    // when the user may not (told on screen and logged), STORE_TOO_LARGE when the device list's
    // file would grow past what the start reads back (as FatherTabWidget::AddDevice and
    // UpdateDevice).
    virtual int AddDevice(DEVICE_INFO info) = 0;
    virtual int UpdateDevice(DEVICE_INFO info) = 0;
    // Many devices in one pass (CDeviceChanges::AddDevices): `results` gets the data center's
    // answer for each (the id of one added), their growth of the file taken from `room`. Memory
    // that runs out (std::bad_alloc) takes the pass's additions back before it goes on up. Here one
    // after the other through AddDevice.
    virtual void AddDevices(std::vector<DEVICE_INFO> *devices, std::vector<int> *results,
                            XMLDeviceInfo::Reservation *room);
    virtual int PostLogicMsg(Inner_Msg_t *msg) = 0;
    // The operator's delete of the devices with these ids, read after any question: each one's
    // windows close, it is logged out and removed with what names it. How many went, or
    // STORE_NO_RIGHT.
    virtual int DeleteDevices(const QList<int> &deviceIds) = 0;
    // Devices an import added and takes back, removed the same way (no log row: none was written
    // for their addition).
    virtual int TakeBackDevices(const QList<int> &deviceIds) = 0;
    // Asked before a command that changes devices without the operations above (an import, a
    // cloud account's add or delete, a found device's network settings): false when the user may
    // not, which is said on screen and logged as refused `what`.
    virtual bool AskToChange(const QString &what) = 0;
    // Opens the remote configuration of the device (FatherTabWidget::slot_ShowRemoteConfigure).
    virtual void ShowRemoteConfigure(DEVICE_INFO *info) = 0;

    static void Set(CDevicesPageHost *host);
    static CDevicesPageHost *Get();
    // The broadcasts of the hosting main window; null without a host or broadcasts.
    static CBroadcasts *Broadcasts();
};
