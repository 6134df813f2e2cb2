/*
 * Keeps the adapter's logged-in devices by their vendor login id, runs the vendor's LAN search,
 * and passes device alarms and disconnects on to the program's message callbacks. Devices are held
 * as shared pointers in m_devices under m_deviceLock. Each removal takes the entry out under the
 * lock but stops the device outside it. A device logged out on its own record-search thread is
 * parked in m_ended, and ReleaseEnded destroys it on a later login or logout once that thread has
 * stopped. InitSDK must run before any login or search, and the destructor logs every device out
 * before shutting both vendor libraries down.
 */
#include "SDK/Dorvane/CDorvaneManager.h"

#include "platform/os/OsText.h"

#include <QThread>
#include <cstdlib>
#include <cstring>

std::atomic<int> CDorvaneManager::s_searchWaitMs{6000};

CDorvaneManager::~CDorvaneManager()
{
    // The map is swapped out under the lock, so the lock is not held while each device logs out.
    std::map<int, std::shared_ptr<CDorvaneDevice>> devices;
    {
        std::lock_guard<std::mutex> lock(m_deviceLock);
        devices.swap(m_devices);
    }
    for (auto &item : devices)
        item.second->Logout();
    devices.clear();
    std::vector<std::shared_ptr<CDorvaneDevice>> ended;
    {
        std::lock_guard<std::mutex> lock(m_deviceLock);
        ended.swap(m_ended);
    }
    ended.clear();
    // The vendor libraries are shut down only after every device held here has been logged out and
    // its reference dropped.
    QV_SEARCH_DeInit();
    QV_NET_DeInit();
}

bool CDorvaneManager::InitSDK(int adapterId)
{
    QV_NET_Init();
    QV_SEARCH_Init();
    // Always succeeds; the id is stamped onto every LAN search result.
    m_adapterId = adapterId;
    return true;
}

int CDorvaneManager::LoginDevice(const char *address, int port, const char *user, const char *password,
                                 LoginResultBlock *info)
{
    // Gives devices parked by an earlier logout a chance to go before a new one is made.
    ReleaseEnded();
    auto device = std::make_shared<CDorvaneDevice>(this);
    const int loginId = device->Login(address, port, user, password, info);
    // A failed login is never registered; the device goes with the local pointer.
    if (loginId == 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_deviceLock);
    // The vendor login id is the handle the program passes back; a repeated id replaces the older
    // entry.
    m_devices[loginId] = device;
    return loginId;
}

void CDorvaneManager::Logout(int loginHandle)
{
    std::shared_ptr<CDorvaneDevice> device;
    {
        std::lock_guard<std::mutex> lock(m_deviceLock);
        auto it = m_devices.find(loginHandle);
        if (it == m_devices.end())
            return;
        device = it->second;
        // Erased under the lock so no later Find returns it; the logout itself runs without the
        // lock.
        m_devices.erase(it);
    }
    device->Logout();
    // Destroying the device on its own search thread would wait for that thread, that is for
    // itself.
    if (device->OnSearchThread()) {
        // Logged out from inside a record-query callback: the device goes once its search has ended.
        std::lock_guard<std::mutex> lock(m_deviceLock);
        m_ended.push_back(std::move(device));
        return;
    }
    device.reset();
    ReleaseEnded();
}

void CDorvaneManager::ReleaseEnded()
{
    // The freed devices are collected here so their destructors run after the lock is let go, when
    // this vector leaves scope.
    std::vector<std::shared_ptr<CDorvaneDevice>> release;
    {
        std::lock_guard<std::mutex> lock(m_deviceLock);
        for (auto it = m_ended.begin(); it != m_ended.end();) {
            // A device whose search thread still runs stays parked for a later call.
            if ((*it)->SearchThreadRunning()) {
                ++it;
            } else {
                release.push_back(std::move(*it));
                it = m_ended.erase(it);
            }
        }
    }
}

std::shared_ptr<CDorvaneDevice> CDorvaneManager::Find(int loginHandle)
{
    std::lock_guard<std::mutex> lock(m_deviceLock);
    auto it = m_devices.find(loginHandle);
    return it == m_devices.end() ? nullptr : it->second;
}

std::shared_ptr<CDorvaneDevice> CDorvaneManager::FindByPlayback(int playHandle)
{
    std::lock_guard<std::mutex> lock(m_deviceLock);
    // Linear scan; HasPlayback is asked under m_deviceLock, and the first device claiming the
    // handle wins.
    for (const auto &item : m_devices)
        if (item.second->HasPlayback(playHandle))
            return item.second;
    return nullptr;
}

void CDorvaneManager::SetMessageCallback(int type, void *callback, void *user)
{
    m_callbacks.Set(type, callback, user);
}

void CDorvaneManager::ReportAlarm(int loginHandle, int messageType)
{
    // A 32-byte state block with only its first entry set to 1.
    const char states[32] = {1};
    m_callbacks.Alarm(loginHandle, messageType, states, sizeof states);
}

void CDorvaneManager::ReportDisconnect(int loginHandle, int port)
{
    // The address of the device cannot travel in an int on this platform; the caller keys by login.
    m_callbacks.Disconnect(loginHandle, 0, port);
}

// Runs on the search library's thread; user is the manager registered in SearchDevice.
void CDorvaneManager::OnSearchResult(int, int, const QvSearchRecord *record, void *user)
{
    auto *self = static_cast<CDorvaneManager *>(user);
    if (!record)
        return;
    VG_SEARCH_DEVICE_INFO r = CSearchResults::Entry(DefaultUserName(), "qirnu", 2, self->m_adapterId);
    CopyBounded(r.szDevName, sizeof r.szDevName, record->name, 40);
    CopyBounded(r.szDevIP, sizeof r.szDevIP, record->address, 16);
    // One byte larger than the vendor field, so the text is terminated even when the field is
    // full; strtoul gives 0 when it starts with no digit.
    char port[sizeof record->port + 1] = {};
    memcpy(port, record->port, sizeof record->port);
    r.dwPort = static_cast<uint32_t>(strtoul(port, nullptr, 10));
    CopyBounded(r.szMac, sizeof r.szMac, record->mac, 18);
    self->m_found.Add(r, false);
}

bool CDorvaneManager::SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count)
{
    m_found.Begin();
    QV_SEARCH_RegistSearchResultProc(&CDorvaneManager::OnSearchResult, this);
    bool started = QV_SEARCH_Start() == 0;
    // Listens for s_searchWaitMs (6000 ms unless changed), and only when the search started.
    if (started)
        QThread::msleep(static_cast<unsigned long>(s_searchWaitMs.load()));
    // The search library goes on answering: what comes now belongs to no search.
    m_found.End();
    const int found = m_found.CopyTo(out);
    if (count)
        *count = found;
    // True only when at least one device was found and out is not null; count gets whatever CopyTo
    // answered.
    return found > 0 && out;
}
