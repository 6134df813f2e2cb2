/*
 * Forwards the device page's requests to the main window and to its device changes; adds, updates
 * and deletions carry the operator's standing. Install passes a new host to CDevicesPageHost::Set
 * and keeps it in a file-level owner, so each install destroys the former host. When the window is
 * destroyed, the host is cleared, but only if it still belongs to that window.
 */
#include "mainwindow/CMainWindowDevicesHost.h"

#include "mainwindow/CDeviceChanges.h"
#include "mainwindow/FatherTabWidget.h"

#include <memory>

namespace {
// Owns the host that CDevicesPageHost::Set was last given.
std::unique_ptr<CMainWindowDevicesHost> g_installed;
}

QObject *CMainWindowDevicesHost::MainWindow()
{
    return m_window;
}

bool CMainWindowDevicesHost::MayChangeDevices()
{
    return CDeviceChanges::Allowed();
}

int CMainWindowDevicesHost::AddDevice(DEVICE_INFO info)
{
    return m_changes->AddDevice(info, CDeviceChanges::OPERATOR);
}

int CMainWindowDevicesHost::UpdateDevice(DEVICE_INFO info)
{
    return m_changes->UpdateDevice(info, CDeviceChanges::OPERATOR);
}

int CMainWindowDevicesHost::PostLogicMsg(Inner_Msg_t *msg)
{
    return m_window->PostLogicMsg(msg);
}

void CMainWindowDevicesHost::AddDevices(std::vector<DEVICE_INFO> *devices, std::vector<int> *results,
                                        XMLDeviceInfo::Reservation *room)
{
    m_changes->AddDevices(devices, results, room, CDeviceChanges::OPERATOR);
}

int CMainWindowDevicesHost::DeleteDevices(const QList<int> &deviceIds)
{
    return m_changes->DeleteDevices(deviceIds, CDeviceChanges::OPERATOR);
}

int CMainWindowDevicesHost::TakeBackDevices(const QList<int> &deviceIds)
{
    // Taken-back imports go straight to the removal with their own reason, not through
    // DeleteDevices and its operator check.
    return m_changes->Removal().Remove(deviceIds, CDeviceRemoval::IMPORT_TAKEN_BACK);
}

bool CMainWindowDevicesHost::AskToChange(const QString &what)
{
    return m_changes->Permit(CDeviceChanges::OPERATOR, what);
}

void CMainWindowDevicesHost::ShowRemoteConfigure(DEVICE_INFO *info)
{
    m_window->slot_ShowRemoteConfigure(info);
}

void CMainWindowDevicesHost::Install(FatherTabWidget *window, CDeviceChanges *changes)
{
    // A null window yields a null host, leaving the pages with no host at all.
    std::unique_ptr<CMainWindowDevicesHost> host(window ? new CMainWindowDevicesHost(window, changes) : nullptr);
    CDevicesPageHost::Set(host.get());
    g_installed = std::move(host);
    // Pages that outlive the window reach it no more; a later window's host stays.
    if (window)
        QObject::connect(window, &QObject::destroyed, [window] {
            if (g_installed && g_installed->m_window == window)
                Install(nullptr, nullptr);
        });
}
