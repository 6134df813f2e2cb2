#pragma once

#include "model/DEVICE_INFO.h"
#include "msg/InnerMsg.h"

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
    // 0 on success, -1 when refused, STORE_FULL when every id has been given out (as
    // FatherTabWidget::AddDevice and UpdateDevice).
    virtual int AddDevice(DEVICE_INFO info) = 0;
    virtual int UpdateDevice(DEVICE_INFO info) = 0;
    virtual int PostLogicMsg(Inner_Msg_t *msg) = 0;
    // Closes the device's windows, logs it out and removes it (FatherTabWidget::DelDevice).
    virtual void DelDevice(DEVICE_INFO info) = 0;
    // Opens the remote configuration of the device (FatherTabWidget::slot_ShowRemoteConfigure).
    virtual void ShowRemoteConfigure(DEVICE_INFO *info) = 0;

    static void Set(CDevicesPageHost *host);
    static CDevicesPageHost *Get();
    // The broadcasts of the hosting main window; null without a host or broadcasts.
    static CBroadcasts *Broadcasts();
};
