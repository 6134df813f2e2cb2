#pragma once

#include "pages/devices/CDevicesPageHost.h"

class CDeviceChanges;
class FatherTabWidget;

// The device list page's way into the main window: its device signals, its message entry, and the
// changes of devices, which ask for the Devices right.
class CMainWindowDevicesHost : public CDevicesPageHost
{
public:
    CMainWindowDevicesHost(FatherTabWidget *window, CDeviceChanges *changes) : m_window(window), m_changes(changes) {}

    QObject *MainWindow() override;
    bool MayChangeDevices() override;
    int AddDevice(DEVICE_INFO info) override;
    int UpdateDevice(DEVICE_INFO info) override;
    void AddDevices(std::vector<DEVICE_INFO> *devices, std::vector<int> *results,
                    XMLDeviceInfo::Reservation *room) override;
    int PostLogicMsg(Inner_Msg_t *msg) override;
    int DeleteDevices(const QList<int> &deviceIds) override;
    int TakeBackDevices(const QList<int> &deviceIds) override;
    bool AskToChange(const QString &what) override;
    void ShowRemoteConfigure(DEVICE_INFO *info) override;

    // Makes a host for `window` the pages' one (null: none); the host lives until the next call.
    static void Install(FatherTabWidget *window, CDeviceChanges *changes);

private:
    FatherTabWidget *m_window;
    CDeviceChanges *m_changes;
};
