#pragma once

#include "pages/devices/CDevicesPageHost.h"

class FatherTabWidget;

// The device list page's way into the main window: its device signals, its device operations and
// its message entry.
class CMainWindowDevicesHost : public CDevicesPageHost
{
public:
    explicit CMainWindowDevicesHost(FatherTabWidget *window) : m_window(window) {}

    QObject *MainWindow() override;
    int AddDevice(DEVICE_INFO info) override;
    int UpdateDevice(DEVICE_INFO info) override;
    void AddDevices(std::vector<DEVICE_INFO> *devices, std::vector<int> *results,
                    XMLDeviceInfo::Reservation *room) override;
    int PostLogicMsg(Inner_Msg_t *msg) override;
    void DelDevice(DEVICE_INFO info) override;
    void DelDevices(const std::vector<DEVICE_INFO> &devices) override;
    void ShowRemoteConfigure(DEVICE_INFO *info) override;

    // Makes a host for `window` the pages' one (null: none); the host lives until the next call.
    static void Install(FatherTabWidget *window);

private:
    FatherTabWidget *m_window;
};
