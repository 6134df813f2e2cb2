#include "mainwindow/CMainWindowDevicesHost.h"

#include "mainwindow/FatherTabWidget.h"

#include <memory>

namespace {
std::unique_ptr<CMainWindowDevicesHost> g_installed;
}

QObject *CMainWindowDevicesHost::MainWindow()
{
    return m_window;
}

int CMainWindowDevicesHost::AddDevice(DEVICE_INFO info)
{
    return m_window->AddDevice(info);
}

int CMainWindowDevicesHost::UpdateDevice(DEVICE_INFO info)
{
    return m_window->UpdateDevice(info);
}

int CMainWindowDevicesHost::PostLogicMsg(Inner_Msg_t *msg)
{
    return m_window->PostLogicMsg(msg);
}

void CMainWindowDevicesHost::AddDevices(std::vector<DEVICE_INFO> *devices, std::vector<int> *results,
                                        XMLDeviceInfo::Reservation *room)
{
    m_window->AddDevices(devices, results, room);
}

void CMainWindowDevicesHost::DelDevice(DEVICE_INFO info)
{
    m_window->DelDevice(info);
}

void CMainWindowDevicesHost::DelDevices(const std::vector<DEVICE_INFO> &devices)
{
    m_window->DelDevices(devices);
}

void CMainWindowDevicesHost::ShowRemoteConfigure(DEVICE_INFO *info)
{
    m_window->slot_ShowRemoteConfigure(info);
}

void CMainWindowDevicesHost::Install(FatherTabWidget *window)
{
    std::unique_ptr<CMainWindowDevicesHost> host(window ? new CMainWindowDevicesHost(window) : nullptr);
    CDevicesPageHost::Set(host.get());
    g_installed = std::move(host);
    // Pages that outlive the window reach it no more; a later window's host stays.
    if (window)
        QObject::connect(window, &QObject::destroyed, [window] {
            if (g_installed && g_installed->m_window == window)
                Install(nullptr);
        });
}
