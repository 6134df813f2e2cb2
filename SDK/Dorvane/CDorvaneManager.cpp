#include "SDK/Dorvane/CDorvaneManager.h"

#include "platform/os/OsText.h"

#include <QThread>
#include <cstdlib>
#include <cstring>

std::atomic<int> CDorvaneManager::s_searchWaitMs{6000};

CDorvaneManager::~CDorvaneManager()
{
    std::map<int, std::shared_ptr<CDorvaneDevice>> devices;
    {
        std::lock_guard<std::mutex> lock(m_deviceLock);
        devices.swap(m_devices);
    }
    for (auto &item : devices)
        item.second->Logout();
    QV_SEARCH_DeInit();
    QV_NET_DeInit();
}

bool CDorvaneManager::InitSDK(int adapterId)
{
    QV_NET_Init();
    QV_SEARCH_Init();
    m_adapterId = adapterId;
    return true;
}

int CDorvaneManager::LoginDevice(const char *address, int port, const char *user, const char *password,
                                 LoginResultBlock *info)
{
    auto device = std::make_shared<CDorvaneDevice>(this);
    const int loginId = device->Login(address, port, user, password, info);
    if (loginId == 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_deviceLock);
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
        m_devices.erase(it);
    }
    device->Logout();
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
    const char states[32] = {1};
    m_callbacks.Alarm(loginHandle, messageType, states, sizeof states);
}

void CDorvaneManager::ReportDisconnect(int loginHandle, int port)
{
    // The address of the device cannot travel in an int on this platform; the caller keys by login.
    m_callbacks.Disconnect(loginHandle, 0, port);
}

void CDorvaneManager::OnSearchResult(int, int, const QvSearchRecord *record, void *user)
{
    auto *self = static_cast<CDorvaneManager *>(user);
    if (!record)
        return;
    std::lock_guard<std::mutex> lock(self->m_searchMutex);
    // The caller's array holds SEARCH_DEVICE_MAX records.
    if (self->m_searchClosed || self->m_found.size() >= SEARCH_DEVICE_MAX)
        return;
    VG_SEARCH_DEVICE_INFO r = {};
    CopyBounded(r.szDevName, sizeof r.szDevName, record->name, 40);
    CopyBounded(r.szDevIP, sizeof r.szDevIP, record->address, 16);
    CopyBounded(r.szUserName, sizeof r.szUserName, DefaultUserName());
    CopyBounded(r.szPassWord, sizeof r.szPassWord, "qirnu");
    char port[sizeof record->port + 1] = {};
    memcpy(port, record->port, sizeof record->port);
    r.dwPort = static_cast<uint32_t>(strtoul(port, nullptr, 10));
    CopyBounded(r.szMac, sizeof r.szMac, record->mac, 18);
    r.devcType = 2;
    r.devcFac = static_cast<uint32_t>(self->m_adapterId);
    self->m_found.push_back(r);
}

bool CDorvaneManager::SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count)
{
    {
        std::lock_guard<std::mutex> lock(m_searchMutex);
        m_searchClosed = false;
        m_found.clear();
    }
    QV_SEARCH_RegistSearchResultProc(&CDorvaneManager::OnSearchResult, this);
    bool started = QV_SEARCH_Start() == 0;
    if (started)
        QThread::msleep(static_cast<unsigned long>(s_searchWaitMs.load()));
    std::vector<VG_SEARCH_DEVICE_INFO> found;
    {
        std::lock_guard<std::mutex> lock(m_searchMutex);
        m_searchClosed = true;
        found.swap(m_found);
    }
    if (count)
        *count = static_cast<int>(found.size());
    if (found.empty() || !out)
        return false;
    memcpy(out, found.data(), found.size() * sizeof(VG_SEARCH_DEVICE_INFO));
    return true;
}
