#pragma once

#include "model/DEVICE_INFO.h"
#include "model/XMLDeviceInfo.h"
#include "msg/InnerMsg.h"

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
    // 0 on success, -1 when refused, STORE_FULL when every id has been given out, STORE_TOO_LARGE
    // when the device list's file would grow past what the start reads back (as
    // FatherTabWidget::AddDevice and UpdateDevice).
    virtual int AddDevice(DEVICE_INFO info) = 0;
    virtual int UpdateDevice(DEVICE_INFO info) = 0;
    // Many devices in one pass (FatherTabWidget::AddDevices): `results` gets the data center's
    // answer for each (the id of one added), their growth of the file taken from `room`. Memory
    // that runs out (std::bad_alloc) takes the pass's additions back before it goes on up. Here one
    // after the other through AddDevice.
    virtual void AddDevices(std::vector<DEVICE_INFO> *devices, std::vector<int> *results,
                            XMLDeviceInfo::Reservation *room);
    virtual int PostLogicMsg(Inner_Msg_t *msg) = 0;
    // Closes the device's windows, logs it out and removes it (FatherTabWidget::DelDevice).
    virtual void DelDevice(DEVICE_INFO info) = 0;
    // The same for many, what names them removed in one pass (FatherTabWidget::DelDevices). Here
    // one after the other through DelDevice.
    virtual void DelDevices(const std::vector<DEVICE_INFO> &devices);
    // Opens the remote configuration of the device (FatherTabWidget::slot_ShowRemoteConfigure).
    virtual void ShowRemoteConfigure(DEVICE_INFO *info) = 0;

    static void Set(CDevicesPageHost *host);
    static CDevicesPageHost *Get();
    // The broadcasts of the hosting main window; null without a host or broadcasts.
    static CBroadcasts *Broadcasts();
};
