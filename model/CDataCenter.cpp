/*
 * Holds the program's shared model as a singleton that is created on first use. It keeps the
 * devices, the group tree and the group channel lists read from data.xml, plus the alarm links,
 * monitor scheme, backup and user stores, and per-device runtime tables such as login states,
 * stream states, talk formats, channel names and search results. Changes to devices and groups
 * first take m_changeMutex, then ask the XML store to take the node, and only then update the maps
 * under m_deviceMutex, so a refusal for size leaves the maps as they were; each runtime table has
 * its own mutex. Every DEVICE_INFO a lookup returns carries an added reference that the caller
 * must Release, and device fields are read under DEVICE_INFO::FieldLock. Walks over the ordered
 * maps keep the last key and resume with upper_bound. Every store path is built from m_strOrgDir,
 * so LoadAll reads whatever folder is set when it runs.
 */
#include "model/CDataCenter.h"

#include "app/CInitLanguage.h"
#include "app/CPlayWndInfo.h"
#include "core/ToolFunctions.h"
#include "model/CDeviceReferences.h"
#include "model/UserRights.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace {

// Set by GetInstance and cleared by ReleaseInstance; lookupDeviceName answers false while it is
// null.
CDataCenter *s_instance = nullptr;

// Registered with CPlayWndInfo by the constructor. It yields the device's name, or its address
// when the name is empty, and false for an unknown id.
bool lookupDeviceName(int deviceId, QString *name)
{
    // The lambda runs only when both the instance and the name pointer are non-null, by the
    // short-circuit of &&.
    return s_instance && name && [&] {
        DEVICE_INFO *dev = s_instance->FindDevice(deviceId);
        if (!dev)
            return false;
        {
            DEVICE_INFO::FieldLock fields(*dev);
            *name = dev->DevName[0] ? QString::fromUtf8(dev->DevName) : QString::fromUtf8(dev->Adress);
        }
        // Balances the reference FindDevice added, after the field lock is gone.
        dev->Release();
        return true;
    }();
}

// First `limit` bytes of a text, as the identity lookups compare it.
QByteArray head(const char *text, int limit)
{
    // A null text is read as empty. With the callers' limit of 32, a 40-byte id is cut to its
    // first 32 bytes before it is compared.
    return QByteArray(text ? text : "").left(limit);
}

// Next entry after `last` in an ordered map, for the per-thread walks.
template <typename Map, typename Key>
typename Map::iterator nextAfter(Map &map, CWalkCursor<Key> &cursor)
{
    Key last;
    // A cursor that holds no key yields end(), so further steps after the end keep answering end.
    if (!cursor.Get(&last))
        return map.end();
    // Resuming with upper_bound from the last key means an entry erased meanwhile neither ends nor
    // skips the walk, and an entry inserted after that key is still reached.
    auto it = map.upper_bound(last);
    // Reaching the end marks the cursor as ended, so the next call stops at the Get check.
    if (it == map.end())
        cursor.End();
    else
        cursor.Set(it->first);
    return it;
}

template <typename Map, typename Key>
typename Map::iterator firstOf(Map &map, CWalkCursor<Key> &cursor)
{
    // An empty map ends the cursor at once, so a following next-step also returns end().
    auto it = map.begin();
    if (it == map.end())
        cursor.End();
    else
        cursor.Set(it->first);
    return it;
}

// One walk step over an ordered map that copies the value out: 0, or -1 at the end.
template <typename Map, typename Key, typename Value>
int copyWalkStep(Map &map, CWalkCursor<Key> &cursor, bool first, Value *out)
{
    // first chooses between restarting at begin() and continuing after the cursor's key; the value
    // is copied out only when an entry was found.
    auto it = first ? firstOf(map, cursor) : nextAfter(map, cursor);
    if (it == map.end())
        return -1;
    *out = it->second;
    return 0;
}

} // namespace

CDataCenter *CDataCenter::GetInstance()
{
    // Created on the first call and kept until ReleaseInstance.
    if (!s_instance)
        s_instance = new CDataCenter;
    return s_instance;
}

void CDataCenter::ReleaseInstance()
{
    // The destructor stops the writer thread and releases every device. Clearing the pointer
    // afterwards lets a later GetInstance build a fresh instance.
    delete s_instance;
    s_instance = nullptr;
}

CDataCenter::CDataCenter()
{
    // The folder defaults to ../Organization beside the executable. If that folder is missing,
    // m_strOrgDir stays empty, which LoadUserList, LoadMonitorScheme and LoadBackupConfig check
    // for.
    QDir dir(QCoreApplication::applicationDirPath());
    if (dir.cd(QStringLiteral("../Organization")))
        m_strOrgDir = dir.absolutePath();
    // Play windows ask for device names through this function, which reads s_instance.
    CPlayWndInfo::SetDeviceNameLookup(&lookupDeviceName);
}

CDataCenter::~CDataCenter()
{
    // The writer thread is stopped and the process database closed before the devices it may read
    // are released.
    m_xmlDevices.Stop();
    m_processInfoDb.StopPurge();
    m_processInfoDb.Close();
    // Unregisters the name lookup only if this object is the registered instance.
    if (s_instance == this)
        CPlayWndInfo::SetDeviceNameLookup(nullptr);
    // Drops the one reference each table entry has held since its device was added.
    for (auto &entry : m_devices)
        entry.second->Release();
    FreePtzPresets();
    FreePtzTours();
}

void CDataCenter::SetOrgDir(const QString &dir)
{
    m_strOrgDir = dir;
}

QString CDataCenter::GetOrgDir() const
{
    return m_strOrgDir;
}

QString CDataCenter::DataFilePath() const
{
    return m_strOrgDir + QStringLiteral("/data.xml");
}

void CDataCenter::LoadAll(StoresReadInPart *readInPart)
{
    // One read of "data.xml" serves the groups and the devices (a second read of ten thousand
    // devices cost a third of the start).
    if (m_xmlDevices.Open(DataFilePath().toUtf8().constData(), readInPart) == 0) {
        // Groups come before devices and group channels, because LoadGroupChannels keeps only
        // entries whose group and device are already in the tables.
        LoadGroupOrgs();
        LoadDevices();
    }
    // These loads do not depend on data.xml having opened.
    LoadAlarmLinks(readInPart);
    LoadMonitorScheme(readInPart);
    LoadBackupConfig(readInPart);
    // An entry that names a missing group or device is dropped here.
    LoadGroupChannels();
    // A program ended after the device list's write of a removal, before the other stores': what
    // names the devices goes now. A list read in part, or not at all, drops nothing.
    if (m_xmlDevices.ReadWhole())
        CDeviceReferences::RemoveAbsent();
    // The writer thread starts only after the tables are loaded, and only if it is not already
    // running; InheritPriority gives it the caller's priority.
    if (!m_xmlDevices.isRunning())
        m_xmlDevices.start(QThread::InheritPriority);
    LoadUserList(readInPart);
    LoadReserved();
    // The database gets its folder and user before it is opened and its tables are created. The
    // user is whatever m_strCurrentUser holds at this point.
    m_processInfoDb.SetDataDir(m_strOrgDir);
    m_processInfoDb.SetCurrentUser(m_strCurrentUser);
    m_processInfoDb.Open();
    m_processInfoDb.CreateTables();
}

int CDataCenter::LoadUserList(StoresReadInPart *readInPart)
{
    // With no folder, an empty path is passed, and the user list's own Load decides what that
    // means.
    m_userList.Load(m_strOrgDir.isEmpty() ? QString() : m_strOrgDir + QStringLiteral("/userlist.xml"), readInPart);
    return 0;
}

int CDataCenter::SaveUserList()
{
    return m_userList.Save(m_strOrgDir.isEmpty() ? QString() : m_strOrgDir + QStringLiteral("/userlist.xml"));
}

bool CDataCenter::IsSuperUser() const
{
    // Only the current user's side is lowercased; AdminName() is compared as it is.
    return m_strCurrentUser.toLower() == UserRights::AdminName();
}

int CDataCenter::DeleteAccountUser(int userId)
{
    UserListEntry entry;
    // The record is read first because the tables to drop are keyed by user name, not id. An
    // unknown id returns REFUSED without touching the database.
    if (m_userList.GetUser(userId, &entry) != CUserList::OK)
        return CUserList::REFUSED;
    m_processInfoDb.DropUserTables(QString::fromUtf8(entry.UserName));
    return m_userList.DeleteUserById(userId);
}

void CDataCenter::GetUserRights(const QString &name, int *menuRights, QMap<QString, QString> *channelRights)
{
    *menuRights = UserRights::MenuMaskFromStored(XMLUserInfo::GetUserRight(name), name);
    // The admin gets a single admin-to-admin entry instead of the per-channel rights read for
    // other users.
    if (UserRights::IsAdmin(name))
        channelRights->insert(UserRights::AdminName(), UserRights::AdminName());
    else
        XMLUserInfo::GetUserChannelRights(*channelRights, name);
}

bool CDataCenter::LoadReserved()
{
    return true;
}

int CDataCenter::GetDecodeScreenDiv(int deviceId)
{
    // Answers 0 unless the login state is 2, whatever division was stored.
    if (GetDeviceLoginState(deviceId) != 2)
        return 0;
    std::unique_lock lock(m_decodeScreenMutex);
    auto it = m_decodeScreenDiv.find(deviceId);
    return it == m_decodeScreenDiv.end() ? 0 : it->second;
}

void CDataCenter::SetDecodeScreenDiv(int deviceId, int division)
{
    std::unique_lock lock(m_decodeScreenMutex);
    m_decodeScreenDiv[deviceId] = division;
}

QString CDataCenter::AlarmLinkFilePath() const
{
    return m_strOrgDir + QStringLiteral("/alarmlink.xml");
}

QString CDataCenter::MonitorSchemeFilePath() const
{
    return m_strOrgDir.isEmpty() ? QString() : m_strOrgDir + QStringLiteral("/MonitorScheme.xml");
}

int CDataCenter::LoadMonitorScheme(StoresReadInPart *readInPart)
{
    // Without a data folder there is no file, rather than one at the root of the file system.
    const QString path = MonitorSchemeFilePath();
    if (path.isEmpty())
        return XMLMonitorScheme::INVALID_PARAM;
    return m_monitorScheme.Load(path.toUtf8().constData(), readInPart);
}

bool CDataCenter::HasAlarmLinkDevice(int devId, int channel, int channelType)
{
    return m_alarmLinks.HasDevice(devId, channel, channelType);
}

int CDataCenter::LoadAlarmLinks(StoresReadInPart *readInPart)
{
    // The path is built before the lock is taken.
    const QByteArray path = AlarmLinkFilePath().toUtf8();
    std::lock_guard<std::mutex> lock(m_alarmLinkMutex);
    // Written again as every save writes it: a copy taken under the lock.
    return m_alarmLinks.Load(path.constData(), readInPart, [this] { return SaveAlarmLinks(); });
}

int CDataCenter::SaveAlarmLinks()
{
    // A copy taken under the lock is written, so the alarm thread never waits for the disk.
    std::unique_ptr<CAlarmLinkConfig> copy;
    {
        std::lock_guard<std::mutex> lock(m_alarmLinkMutex);
        // The unique_ptr frees the copy once Save returns, whatever its result.
        copy.reset(m_alarmLinks.Clone());
    }
    return copy->Save(AlarmLinkFilePath().toUtf8().constData());
}

void CDataCenter::LoadBackupConfig(StoresReadInPart *readInPart)
{
    if (m_strOrgDir.isEmpty())
        return;
    m_backupManager.Load((m_strOrgDir + QStringLiteral("/backup.xml")).toUtf8().constData(), readInPart);
    m_backupPeriodManager.Load((m_strOrgDir + QStringLiteral("/backupPeriod.xml")).toUtf8().constData(), readInPart);
}

std::string CDataCenter::ChannelKey(int deviceId, int channel)
{
    // Keys have the form "<deviceId>:<channel>", so device 12, channel 3 gives "12:3".
    // eraseStreamStatesOf and SetDeviceStreamStates find a device's entries by this prefix.
    return QStringLiteral("%1:%2").arg(deviceId).arg(channel).toStdString();
}

// ---------------------------------------------------------------- devices

DEVICE_INFO *CDataCenter::findDeviceLocked(bool (*match)(const DEVICE_INFO *, const void *), const void *arg)
{
    // The caller must hold m_deviceMutex. Each device is matched under its own field lock, the
    // scan is linear in the device count, and the first match comes back with a reference the
    // caller must Release.
    for (auto &entry : m_devices) {
        bool found = false;
        {
            DEVICE_INFO::FieldLock fields(*entry.second);
            found = match(entry.second, arg);
        }
        if (found) {
            entry.second->AddRef();
            return entry.second;
        }
    }
    return nullptr;
}

DEVICE_INFO *CDataCenter::FindDevice(int deviceId)
{
    // A found device comes back with one more reference, which the caller must Release.
    std::unique_lock lock(m_deviceMutex);
    auto it = m_devices.find(deviceId);
    if (it == m_devices.end())
        return nullptr;
    it->second->AddRef();
    return it->second;
}

DEVICE_INFO *CDataCenter::FindDeviceByAddressPort(const char *addressPort)
{
    if (!addressPort)
        return nullptr;
    // Converted before the lock is taken. The match rebuilds Adress, a colon and the decimal Port
    // for each device and needs exact equality.
    const QString wanted = QString::fromUtf8(addressPort);
    std::unique_lock lock(m_deviceMutex);
    return findDeviceLocked(
        [](const DEVICE_INFO *d, const void *arg) {
            return QStringLiteral("%1:%2").arg(QString::fromUtf8(d->Adress)).arg(d->Port)
                == *static_cast<const QString *>(arg);
        },
        &wanted);
}

DEVICE_INFO *CDataCenter::FindDeviceByLoginHandle(int handle, int fac)
{
    std::unique_lock lock(m_deviceMutex);
    // A fac of -1 accepts any DevFac; otherwise both the handle and DevFac must match.
    const int key[2] = {handle, fac};
    return findDeviceLocked(
        [](const DEVICE_INFO *d, const void *arg) {
            const int *k = static_cast<const int *>(arg);
            return d->loginHandle == k[0] && (k[1] == -1 || d->DevFac == k[1]);
        },
        key);
}

DEVICE_INFO *CDataCenter::FindDeviceByAuxHandle(int handle)
{
    std::unique_lock lock(m_deviceMutex);
    return findDeviceLocked(
        [](const DEVICE_INFO *d, const void *arg) { return d->auxHandle == *static_cast<const int *>(arg); }, &handle);
}

DEVICE_INFO *CDataCenter::FindDeviceByP2PId(const char *p2pId)
{
    // Only the first 32 bytes are compared, and only devices with bIp 2 are candidates; for those,
    // MAC holds the P2P id.
    const QByteArray wanted = head(p2pId, 32);
    std::unique_lock lock(m_deviceMutex);
    return findDeviceLocked(
        [](const DEVICE_INFO *d, const void *arg) {
            return d->bIp == 2 && *static_cast<const QByteArray *>(arg) == d->MAC;
        },
        &wanted);
}

DEVICE_INFO *CDataCenter::FindDeviceByIdString(const char *idString)
{
    // Only the first 32 bytes are compared, and only devices with bIp 3 are candidates; for those,
    // Adress holds the id string.
    const QByteArray wanted = head(idString, 32);
    std::unique_lock lock(m_deviceMutex);
    return findDeviceLocked(
        [](const DEVICE_INFO *d, const void *arg) {
            return d->bIp == 3 && *static_cast<const QByteArray *>(arg) == d->Adress;
        },
        &wanted);
}

void CDataCenter::unmapAddressLocked(const QByteArray &address, int deviceId)
{
    // Only while the address names this device: another device of that address keeps it.
    const QString key = QString::fromUtf8(address);
    auto it = m_addressMap.find(key);
    if (it != m_addressMap.end() && it.value() == deviceId)
        m_addressMap.erase(it);
}

int CDataCenter::GetDeviceIdByAddress(const char *address)
{
    // Answers 0 for a null address or one that no device maps. Only one id is kept per address:
    // the first device loaded with it, or the last one added or moved to it.
    if (!address)
        return 0;
    std::unique_lock lock(m_deviceMutex);
    return m_addressMap.value(QString::fromUtf8(address), 0);
}

QByteArray CDataCenter::GetDeviceAddress(int deviceId)
{
    // The device mutex keeps the entry alive while the address is copied under the field lock.
    std::unique_lock lock(m_deviceMutex);
    auto it = m_devices.find(deviceId);
    if (it == m_devices.end())
        return QByteArray();
    DEVICE_INFO::FieldLock fields(*it->second);
    return QByteArray(it->second->Adress);
}

QList<int> CDataCenter::DeviceIds()
{
    std::unique_lock lock(m_deviceMutex);
    QList<int> ids;
    ids.reserve(int(m_devices.size()));
    for (const auto &entry : m_devices)
        ids.append(entry.first);
    return ids;
}

DEVICE_INFO *CDataCenter::GetFirstDevice()
{
    std::unique_lock lock(m_deviceMutex);
    // The cursor records the device id, so GetNextDevice continues after it even if devices are
    // added or deleted in between. Each device returned carries a reference.
    auto it = firstOf(m_devices, m_deviceCursor);
    if (it == m_devices.end())
        return nullptr;
    it->second->AddRef();
    return it->second;
}

DEVICE_INFO *CDataCenter::GetNextDevice()
{
    std::unique_lock lock(m_deviceMutex);
    auto it = nextAfter(m_devices, m_deviceCursor);
    if (it == m_devices.end())
        return nullptr;
    it->second->AddRef();
    return it->second;
}

int CDataCenter::AddDevice(DEVICE_INFO *info, int)
{
    if (!info)
        return -1;
    // Check and add as one step, so two threads never both add the same device; the device
    // mutex is not held meanwhile, so lookups never wait for the document.
    std::unique_lock change(m_changeMutex);
    return addDeviceLocked(info, nullptr);
}

void CDataCenter::AddDevices(std::vector<DEVICE_INFO> *devices, std::vector<int> *results,
                             XMLDeviceInfo::Reservation *room)
{
    std::unique_lock change(m_changeMutex);
    // Every slot starts at -1, so a slot never reached keeps -1. A result above 0 is the new id.
    results->assign(devices->size(), -1);
    std::vector<int> added;
    added.reserve(devices->size());
    try {
        for (size_t i = 0; i < devices->size(); ++i) {
            const int result = addDeviceLocked(&(*devices)[i], room);
            (*results)[i] = result;
            // Only devices actually added are remembered, so a rollback never deletes a device
            // that was held before this call.
            if (result > 0)
                added.push_back(result);
        }
    } catch (const std::bad_alloc &) {
        // On allocation failure, the devices this call already added are removed from the tables
        // and the document before the exception goes on.
        deleteDevicesLocked(added);
        throw;
    }
}

bool CDataCenter::HoldsDevice(const DEVICE_INFO &device)
{
    // Checks the store, not the table. When MAC is set, bIp 2 counts only the P2P id, and any
    // other kind counts either address:port or the P2P id.
    bool exists = m_xmlDevices.AddressPortExists(device.Adress, device.Port);
    if (device.MAC[0]) {
        const bool p2pExists = m_xmlDevices.P2PIdExists(device.MAC);
        exists = device.bIp == 2 ? p2pExists : (exists || p2pExists);
    }
    return exists;
}

int CDataCenter::addDeviceLocked(DEVICE_INFO *info, XMLDeviceInfo::Reservation *room)
{
    // The group must already exist; -1 otherwise.
    if (GetGroupOrg(info->OrgID, nullptr) != 0)
        return -1;
    // A local copy lets the texts be terminated and the reference count zeroed without changing
    // the caller's record.
    DEVICE_INFO local;
    local.Clear();
    local.Assign(*info);
    local.refCount = 0;
    local.TerminateTexts();
    if (HoldsDevice(local))
        return 0;
    if (local.ID != 0 && deviceOrGroupIdInUse(local.ID))
        return 0; // the id names a device or group already: adding would replace it
    // The store judges the addition before it makes it: refused, nothing changes, the id counter
    // included.
    int why = XMLDeviceInfo::OK;
    // The store gets the shared id test for devices and groups. Once it accepts, local.ID holds
    // the id it used.
    if (!m_xmlDevices.AddDeviceNode(&local, &why, room, [this](int id) { return deviceOrGroupIdInUse(id); }))
        return why == XMLDeviceInfo::TOO_LARGE ? STORE_TOO_LARGE : why == XMLDeviceInfo::NO_ID_LEFT ? STORE_FULL : 0;
    try {
        // The table keeps the one reference added here.
        auto stored = std::make_unique<DEVICE_INFO>();
        stored->Clear();
        stored->Assign(local);
        stored->AddRef();
        const QString address = QString::fromUtf8(stored->Adress);
        std::unique_lock lock(m_deviceMutex);
        // The slot is emplaced empty and the device released into it afterwards, so the unique_ptr
        // still owns the device if emplace throws.
        auto slot = m_devices.emplace(local.ID, nullptr).first;
        slot->second = stored.release();
        m_addressMap.insert(address, local.ID);
    } catch (const std::bad_alloc &) {
        // Removes the node the store just added, together with anything already placed in the
        // tables.
        deleteDevicesLocked({local.ID});
        throw;
    }
    // The caller gets the new id through info as well as through the return value.
    info->ID = local.ID;
    // The write is left to the writer instead of being done here.
    m_xmlDevices.RequestSave();
    return info->ID;
}

bool CDataCenter::IsDeviceMutexHeld()
{
    bool held = false;
    // try_lock runs on another thread because std::mutex does not allow a try_lock by its owner.
    // The answer is true when any thread held the mutex at that moment.
    std::thread([&] {
        held = !m_deviceMutex.try_lock();
        if (!held)
            m_deviceMutex.unlock();
    }).join();
    return held;
}

bool CDataCenter::deviceOrGroupIdInUse(int id)
{
    std::unique_lock lock(m_deviceMutex);
    // Devices and groups share one id space: an id is taken if either table has it.
    return m_devices.count(id) != 0 || m_groups.count(id) != 0;
}

int CDataCenter::ModifyDevice(int deviceId, DEVICE_INFO *info, XMLDeviceInfo::SaveWhen when)
{
    if (!info)
        return -1;
    DEVICE_INFO values;
    values.Clear();
    values.Assign(*info);
    values.TerminateTexts();
    values.ID = deviceId; // the record keeps its key whatever the caller's copy says
    // Taken after the copy. From here on, the clash check, the store change and the table update
    // are one step with respect to other changes.
    std::unique_lock change(m_changeMutex);
    {
        std::unique_lock lock(m_deviceMutex);
        DEVICE_INFO *other = nullptr;
        // Which identity must be unique depends on bIp: address and port for 0 and 1, the P2P id
        // in MAC for 2, and the id string in Adress for 3.
        if (values.bIp == 0 || values.bIp == 1) {
            other = FindDeviceByAddressPort(
                QStringLiteral("%1:%2").arg(QString::fromUtf8(values.Adress)).arg(values.Port).toUtf8().constData());
            int otherType = 0;
            if (other) {
                DEVICE_INFO::FieldLock fields(*other);
                otherType = other->bIp;
            }
            // A match of kind 2 or 3 does not count as a clash for an address device.
            if (other && !(otherType == 0 || otherType == 1)) {
                other->Release();
                other = nullptr;
            }
        } else if (values.bIp == 2) {
            other = FindDeviceByP2PId(values.MAC);
        } else if (values.bIp == 3) {
            other = FindDeviceByIdString(values.Adress);
        }
        // Finding this same device is no clash; any other device with the identity refuses the
        // change with -1.
        const bool taken = other && other->ID != deviceId;
        if (other)
            other->Release();
        if (taken)
            return -1;
    }
    // The store judges the change first: refused, the record stays as the file keeps it.
    int why = XMLDeviceInfo::OK;
    // Only TOO_LARGE stops the change. The immediate save below happens only when the store
    // answered OK and the caller asked for SAVE_AT_ONCE.
    m_xmlDevices.ModifyDeviceNode(deviceId, &values, XMLDeviceInfo::SAVE_NEXT_CYCLE, &why);
    if (why == XMLDeviceInfo::TOO_LARGE)
        return STORE_TOO_LARGE;
    {
        std::unique_lock lock(m_deviceMutex);
        auto it = m_devices.find(deviceId);
        if (it != m_devices.end()) {
            QByteArray before;
            {
                DEVICE_INFO::FieldLock fields(*it->second);
                before = it->second->Adress;
            }
            // Assign replaces every field, and values already carries the deviceId set above.
            it->second->Assign(values);
            // The lookup by address follows the device to its new address.
            if (before != QByteArray(values.Adress)) {
                unmapAddressLocked(before, deviceId);
                m_addressMap.insert(QString::fromUtf8(values.Adress), deviceId);
            }
        }
    }
    if (why == XMLDeviceInfo::OK && when == XMLDeviceInfo::SAVE_AT_ONCE)
        m_xmlDevices.Save();
    return 0;
}

int CDataCenter::CompareDEVICE_INFOs(DEVICE_INFO proposed, DEVICE_INFO stored)
{
    // Both records arrive by value, so terminating their texts changes only these copies.
    proposed.TerminateTexts();
    stored.TerminateTexts();
    int result = 0;
    if (proposed.bIp != stored.bIp)
        result = 1;
    // The identity fields compared depend on proposed.bIp; an unknown kind compares none.
    switch (proposed.bIp) {
    case 0:
    case 1:
        if (std::strcmp(proposed.Adress, stored.Adress) != 0 || proposed.Port != stored.Port)
            result = 1;
        break;
    case 2:
        if (std::strcmp(proposed.MAC, stored.MAC) != 0)
            result = 1;
        break;
    case 3:
        if (std::strcmp(proposed.Adress, stored.Adress) != 0)
            result = 1;
        break;
    default: break;
    }
    if (std::strcmp(proposed.UserName, stored.UserName) != 0 || std::strcmp(proposed.PassWord, stored.PassWord) != 0)
        result = 1;
    // A changed DevFac gives 2 and overrides a 1 found above, so a new password together with a
    // new DevFac gives 2.
    if (proposed.DevFac != stored.DevFac)
        result = 2;
    return result;
}

void CDataCenter::DeleteDevice(int deviceId)
{
    DeleteDevices({deviceId});
}

void CDataCenter::DeleteDevices(const std::vector<int> &deviceIds)
{
    std::unique_lock change(m_changeMutex);
    deleteDevicesLocked(deviceIds);
}

void CDataCenter::deleteDevicesLocked(const std::vector<int> &deviceIds)
{
    {
        std::unique_lock lock(m_deviceMutex);
        for (int deviceId : deviceIds) {
            auto it = m_devices.find(deviceId);
            if (it == m_devices.end())
                continue;
            QByteArray address;
            {
                DEVICE_INFO::FieldLock fields(*it->second);
                // Clearing treeItem under the field lock means anyone still holding a reference to
                // the device no longer sees a tree item.
                it->second->treeItem = nullptr;
                address = it->second->Adress;
            }
            unmapAddressLocked(address, deviceId);
            it->second->Release();
            m_devices.erase(it);
        }
    }
    // Runtime tables and the document are changed after the device mutex is dropped. Ids missing
    // from the table are still passed to both.
    for (int deviceId : deviceIds)
        RemoveDeviceRuntimeTables(deviceId);
    m_xmlDevices.DeleteDeviceNodes(deviceIds);
}

void CDataCenter::DeleteGroupDevices(int groupId)
{
    // Changes only the tables and runtime state, not the document.
    QList<int> removed;
    {
        std::unique_lock lock(m_deviceMutex);
        for (auto it = m_devices.begin(); it != m_devices.end();) {
            int groupOf = 0;
            QByteArray address;
            {
                DEVICE_INFO::FieldLock fields(*it->second);
                groupOf = it->second->OrgID;
                address = it->second->Adress;
            }
            if (groupOf == groupId) {
                removed.append(it->first);
                unmapAddressLocked(address, it->first);
                it->second->Release();
                // erase returns the following iterator, so the loop advances only in the else
                // branch.
                it = m_devices.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (int id : removed)
        RemoveDeviceRuntimeTables(id);
}

void CDataCenter::SaveDevice(int deviceId)
{
    DEVICE_INFO *dev = FindDevice(deviceId);
    if (!dev)
        return;
    // The store receives a copy with terminated texts, and the reference is dropped only after the
    // call.
    DEVICE_INFO copy;
    copy.Assign(*dev);
    copy.TerminateTexts();
    // What a login found (channel counts, an address): each such login wrote the whole store on
    // the message pump, which after an import of thousands of devices held every message behind
    // thousands of saves. The writer writes them within its cycle, together; a login finds them
    // again should the program die before.
    m_xmlDevices.ModifyDeviceNode(deviceId, &copy, XMLDeviceInfo::SAVE_NEXT_CYCLE);
    dev->Release();
}

int CDataCenter::SaveDeviceXml()
{
    // The cloud accounts' groups are saved with the rest: their devices keep their ids, which the
    // record plan, tours, alarm links, maps and rights name. Nothing unsaved: the file already
    // holds the list, and writing it again would only reformat it.
    if (!m_xmlDevices.IsChanged())
        return 0;
    return m_xmlDevices.Save();
}

int CDataCenter::SaveDevicesNow()
{
    // Saves whether or not anything changed.
    return m_xmlDevices.Save();
}

void CDataCenter::RemoveDeviceRuntimeTables(int deviceId)
{
    EraseDeviceLoginState(deviceId);
    {
        std::unique_lock lock(m_talkAudioMutex);
        m_talkAudio.erase(deviceId);
    }
    {
        std::unique_lock lock(m_channelNameMutex);
        m_channelNames.erase(deviceId);
    }
    eraseStreamStatesOf(deviceId);
}

void CDataCenter::eraseStreamStatesOf(int deviceId)
{
    // A device's keys form one run starting at lower_bound of "<id>:". The colon matters: "1:" is
    // not a prefix of "12:3", while "1" would be.
    const std::string prefix = std::to_string(deviceId) + ":";
    std::unique_lock lock(m_streamStateMutex);
    for (auto it = m_streamStates.lower_bound(prefix);
         it != m_streamStates.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
        it = m_streamStates.erase(it);
}

void CDataCenter::LoadDevices()
{
    DEVICE_INFO local;
    local.Clear();
    // NOT_FOUND ends the loop; any other non-OK result skips that element.
    for (int r = m_xmlDevices.GetFirstDevice(&local); r != XMLDeviceInfo::NOT_FOUND;
         r = m_xmlDevices.GetNextDevice(&local)) {
        // An element without a required attribute is skipped; nothing of it reaches the next one.
        if (r == XMLDeviceInfo::OK) {
            auto *dev = new DEVICE_INFO;
            dev->Clear();
            dev->Assign(local);
            dev->AddRef();
            std::unique_lock lock(m_deviceMutex);
            // An id seen twice keeps its first device, and the duplicate's only reference is
            // released. The first device loaded with an address owns it in the address map.
            if (!m_devices.emplace(dev->ID, dev).second)
                dev->Release();
            else if (!m_addressMap.contains(QString::fromUtf8(dev->Adress)))
                m_addressMap.insert(QString::fromUtf8(dev->Adress), dev->ID);
        }
        local.Clear();
    }
    int nextId = 0;
    m_xmlDevices.ReadGlobalId(&nextId);
}

int CDataCenter::GetGroupDeviceIds(int groupId, QList<int> *ids)
{
    std::unique_lock lock(m_deviceMutex);
    bool any = false;
    for (const auto &entry : m_devices) {
        DEVICE_INFO::FieldLock fields(*entry.second);
        if (entry.second->OrgID == groupId) {
            ids->append(entry.first);
            any = true;
        }
    }
    // -1 when no device is in the group, an unknown group included.
    return any ? 0 : -1;
}

int CDataCenter::CollectGroupDevices(int groupId, QList<GroupDeviceEntry> *out)
{
    std::unique_lock lock(m_deviceMutex);
    if (m_groups.find(groupId) == m_groups.end())
        return -1;
    collectGroupDevicesLocked(groupId, out);
    return 0;
}

void CDataCenter::collectGroupDevicesLocked(int groupId, QList<GroupDeviceEntry> *out)
{
    // Iterative with a visited set: a child list that leads back to an ancestor cannot loop.
    QSet<int> visited;
    // order works as a stack. Children are prepended in reverse, so with children [4, 5] under
    // group 2 the visit order is 2, 4, 4's subtree, then 5.
    QList<int> order{groupId};
    while (!order.isEmpty()) {
        const int id = order.takeFirst();
        auto g = m_groups.find(id);
        if (g == m_groups.end() || visited.contains(id))
            continue;
        visited.insert(id);
        for (const auto &entry : m_devices) {
            const DEVICE_INFO *d = entry.second;
            GroupDeviceEntry e;
            {
                DEVICE_INFO::FieldLock fields(*d);
                if (d->OrgID != id)
                    continue;
                e.nDeviceId = d->ID;
                e.nGroupId = d->OrgID;
                e.nLoginHandle = d->loginHandle;
                e.nDevFac = d->DevFac;
            }
            // Takes the login-state mutex while the device mutex is held.
            e.nLoginState = GetDeviceLoginState(e.nDeviceId);
            out->append(e);
        }
        // Depth first in child-list order.
        const std::vector<int> children = g->second.childIds;
        for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i)
            order.prepend(children.at(i));
    }
}

int CDataCenter::ConnectTypeToLoginMode(int connectType)
{
    // Any connect type not listed gives 0.
    switch (connectType) {
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    case 7: return 5;
    case 8: return 6;
    case 9: return 7;
    case 16: return 8;
    default: return 0;
    }
}

// ---------------------------------------------------------------- groups

int CDataCenter::GetGroupOrg(int groupId, GroupOrgRecord *org)
{
    // Callers also pass a null org only to test that the group exists.
    std::unique_lock lock(m_deviceMutex);
    auto it = m_groups.find(groupId);
    if (it == m_groups.end())
        return -1;
    if (org)
        *org = it->second;
    return 0;
}

int CDataCenter::GetFirstGroupOrg(GroupOrgRecord *org)
{
    std::unique_lock lock(m_deviceMutex);
    // Copies the record out under the device mutex and remembers its id for GetNextGroupOrg.
    return copyWalkStep(m_groups, m_groupCursor, true, org);
}

int CDataCenter::GetNextGroupOrg(GroupOrgRecord *org)
{
    std::unique_lock lock(m_deviceMutex);
    return copyWalkStep(m_groups, m_groupCursor, false, org);
}

int CDataCenter::FindGroupOrgIdByName(const char *name)
{
    if (!name)
        return 0;
    std::unique_lock lock(m_deviceMutex);
    // 0 answers "none": the root group (its own parent) is never a named group looked up here.
    for (const auto &entry : m_groups)
        if (entry.second.nParentId != entry.first && std::strcmp(entry.second.szName, name) == 0)
            return entry.first;
    return 0;
}

int CDataCenter::AddGroupOrg(GroupOrgRecord *org)
{
    if (!org)
        return -1;
    // The caller's own name is terminated, since the copy below is taken after this.
    TerminateField(org->szName, sizeof(org->szName));
    std::unique_lock change(m_changeMutex);
    GroupOrgRecord record = *org;
    if (record.nId != 0 && GetGroupOrg(record.nId, nullptr) == 0)
        return -1; // would replace the group and lose its children
    // The store judges the group before it makes it: refused, nothing changes, the id counter included.
    int why = XMLDeviceInfo::OK;
    // On success the store has set record.nId, which is copied back into the caller's record.
    if (!m_xmlDevices.AddOrgNode(&record, &why, [this](int id) { return deviceOrGroupIdInUse(id); }))
        return why == XMLDeviceInfo::TOO_LARGE ? STORE_TOO_LARGE : why == XMLDeviceInfo::NO_ID_LEFT ? STORE_FULL : -1;
    org->nId = record.nId;
    std::unique_lock lock(m_deviceMutex);
    // A group that is its own parent is the root and joins no child list. An unknown parent leaves
    // the group in no list, though the group is still stored.
    if (org->nParentId != org->nId) {
        auto parent = m_groups.find(org->nParentId);
        if (parent != m_groups.end())
            parent->second.childIds.push_back(org->nId);
    }
    // The stored record is the caller's, with the new id and an empty or given child list.
    m_groups[org->nId] = *org;
    return org->nId;
}

int CDataCenter::ModifyGroupOrg(GroupOrgRecord org)
{
    // org is a copy, so terminating it leaves the caller's record alone.
    TerminateField(org.szName, sizeof(org.szName));
    std::unique_lock change(m_changeMutex);
    bool changed = false;
    {
        std::unique_lock lock(m_deviceMutex);
        auto it = m_groups.find(org.nId);
        // An unknown group answers 0 without any change.
        if (it == m_groups.end())
            return 0;
        changed = std::strcmp(it->second.szName, org.szName) != 0 || it->second.nParentId != org.nParentId;
        org.nCloud = it->second.nCloud; // a rename or a move keeps the cloud mark
    }
    // The store judges the change first: refused, the table stays as the file keeps it.
    int why = XMLDeviceInfo::OK;
    // The store is asked only when the name or parent changed. Only TOO_LARGE stops the table
    // update; other refusals still apply it.
    if (changed && !m_xmlDevices.ModifyOrgNode(&org, &why) && why == XMLDeviceInfo::TOO_LARGE)
        return STORE_TOO_LARGE;
    {
        std::unique_lock lock(m_deviceMutex);
        auto it = m_groups.find(org.nId);
        if (it == m_groups.end())
            return 0;
        if (std::strcmp(it->second.szName, org.szName) != 0)
            std::memcpy(it->second.szName, org.szName, sizeof(org.szName));
        if (it->second.nParentId != org.nParentId) {
            // The parents' child lists follow, so that deleting the new parent takes the group along.
            auto from = m_groups.find(it->second.nParentId);
            // from != it keeps a group that named itself as parent from editing its own child
            // list.
            if (from != m_groups.end() && from != it) {
                std::vector<int> &children = from->second.childIds;
                children.erase(std::remove(children.begin(), children.end(), org.nId), children.end());
            }
            auto to = m_groups.find(org.nParentId);
            if (to != m_groups.end() && to != it)
                to->second.childIds.push_back(org.nId);
            it->second.nParentId = org.nParentId;
        }
        // treeItem is always taken from the caller, even when the name and parent are unchanged.
        it->second.treeItem = org.treeItem;
    }
    return 0;
}

int CDataCenter::DeleteGroupOrg(int groupId, bool removeFromDocument)
{
    std::unique_lock change(m_changeMutex);
    // The root group (its own parent) loses its subtree but stays.
    bool root = groupId == 0;
    {
        std::unique_lock lock(m_deviceMutex);
        auto it = m_groups.find(groupId);
        // Id 0 counts as root even without a record.
        root = root || (it != m_groups.end() && it->second.nParentId == groupId);
    }
    // The flag passed is false only for the root group.
    if (removeFromDocument)
        m_xmlDevices.DeleteOrgNode(groupId, !root);
    QList<int> deleted;
    QList<int> hadRecord;
    {
        std::unique_lock lock(m_deviceMutex);
        QSet<int> visited;
        QList<int> pending{groupId};
        // Whole subtree, children in child-list order; a repeated id is deleted once.
        while (!pending.isEmpty()) {
            // pending keeps child-list order through the reversed prepends. An id without a record
            // is still listed as deleted, so its group channels go too.
            const int id = pending.takeFirst();
            if (visited.contains(id))
                continue;
            visited.insert(id);
            deleted.append(id);
            auto it = m_groups.find(id);
            if (it != m_groups.end()) {
                hadRecord.append(id);
                const std::vector<int> children = it->second.childIds;
                for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i)
                    pending.prepend(children.at(i));
                // The root keeps its record.
                if (id != groupId || !root)
                    m_groups.erase(id);
            }
        }
    }
    // The table and the document are changed outside the device mutex.
    for (int id : deleted) {
        // A sub-group moved here is not nested below its parent's element in the file.
        if (removeFromDocument && id != groupId)
            m_xmlDevices.DeleteOrgNode(id, true);
        // Devices are removed only for ids that had a record; group channels are removed for every
        // visited id.
        if (hadRecord.contains(id))
            DeleteGroupDevices(id);
        RemoveGroupChannels(id);
    }
    return 0;
}

void CDataCenter::LoadGroupOrgs()
{
    GroupOrgRecord root;
    // Without a root element nothing is loaded and the old table stays.
    if (m_xmlDevices.GetFirstOrg(&root) != 0)
        return;
    {
        std::unique_lock lock(m_deviceMutex);
        m_groups.clear();
        m_groups[root.nId] = root; // placed first so that a nested copy of it is not loaded again
    }
    // The root is stored again after its children are loaded, now with their ids in childIds.
    LoadChildGroupOrgs(root.nId, &root.childIds);
    std::unique_lock lock(m_deviceMutex);
    m_groups[root.nId] = root;
}

void CDataCenter::LoadChildGroupOrgs(int parentId, std::vector<int> *childIds)
{
    QList<GroupOrgRecord> children;
    m_xmlDevices.CollectChildOrgs(parentId, &children, false);
    for (GroupOrgRecord child : children) {
        {
            // A repeated id would lead the lookup by id back here and never end.
            std::unique_lock lock(m_deviceMutex);
            if (m_groups.find(child.nId) != m_groups.end())
                continue;
            m_groups[child.nId] = child;
        }
        // Recursion depth follows the nesting in the document. The child is stored again
        // afterwards so that its childIds is filled.
        LoadChildGroupOrgs(child.nId, &child.childIds);
        std::unique_lock lock(m_deviceMutex);
        m_groups[child.nId] = child;
        childIds->push_back(child.nId);
    }
}

bool CDataCenter::FindTypedGroupByName(GroupOrgRecord *org)
{
    std::unique_lock lock(m_deviceMutex);
    for (const auto &entry : m_groups) {
        // The compare is bounded by the name field's size. The first type-1 group with the name
        // sets org->nId.
        if (entry.second.nType == 1 && std::strncmp(entry.second.szName, org->szName, sizeof(org->szName)) == 0) {
            org->nId = entry.first;
            return true;
        }
    }
    return false;
}

int CDataCenter::FindCloudGroup(int cloud)
{
    // 0 names no account and finds nothing. The root group is never returned.
    if (cloud == 0)
        return 0;
    std::unique_lock lock(m_deviceMutex);
    for (const auto &entry : m_groups)
        if (entry.second.nCloud == cloud && entry.second.nParentId != entry.first)
            return entry.first;
    return 0;
}

int CDataCenter::MarkCloudGroup(int groupId, int cloud)
{
    std::unique_lock change(m_changeMutex);
    GroupOrgRecord record;
    {
        std::unique_lock lock(m_deviceMutex);
        auto it = m_groups.find(groupId);
        // The root group is never an account's.
        if (it == m_groups.end() || it->second.nParentId == groupId)
            return -1;
        record = it->second;
    }
    record.nCloud = cloud;
    int why = XMLDeviceInfo::OK;
    if (!m_xmlDevices.ModifyOrgNode(&record, &why) && why == XMLDeviceInfo::TOO_LARGE)
        return STORE_TOO_LARGE;
    {
        std::unique_lock lock(m_deviceMutex);
        auto it = m_groups.find(groupId);
        if (it != m_groups.end())
            it->second.nCloud = cloud;
    }
    // The document was already changed through ModifyOrgNode; only the write is requested here.
    m_xmlDevices.RequestSave();
    return 0;
}

// ---------------------------------------------------------------- group channels

void CDataCenter::LoadGroupChannels()
{
    GroupChannelEntry entry;
    for (int r = m_xmlDevices.GetFirstVideoChannel(&entry); r != XMLDeviceInfo::NOT_FOUND;
         r = m_xmlDevices.GetNextVideoChannel(&entry)) {
        // Entries whose group or device is missing are dropped. The device lookup only tests
        // existence, and its reference is released at once.
        if (r == XMLDeviceInfo::OK && GetGroupOrg(entry.nGroupId, nullptr) == 0) {
            if (DEVICE_INFO *dev = FindDevice(entry.nDeviceId)) {
                dev->Release();
                std::unique_lock lock(m_groupChannelMutex);
                m_groupChannels[entry.nGroupId].append(entry);
            }
        }
        // Reset so that nothing of this entry reaches the next read.
        entry = GroupChannelEntry();
    }
}

int CDataCenter::AddGroupChannel(GroupChannelEntry entry)
{
    return addGroupChannel(entry, nullptr);
}

int CDataCenter::InsertGroupChannel(GroupChannelEntry entry, GroupChannelEntry after)
{
    return addGroupChannel(entry, &after);
}

int CDataCenter::addGroupChannel(const GroupChannelEntry &entry, const GroupChannelEntry *after)
{
    if (GetGroupOrg(entry.nGroupId, nullptr) != 0)
        return -1;
    // A channel already in the group is refused with -1.
    if (m_xmlDevices.VideoChannelExists(entry.nDeviceId, entry.nGroupId, entry.nChannel))
        return -1;
    int why = XMLDeviceInfo::OK;
    // after goes with a flag that says whether it was given. A refusal other than TOO_LARGE
    // returns 0 and adds nothing.
    if (!m_xmlDevices.AddVideoChannelNode(&entry, after, after != nullptr, &why))
        return why == XMLDeviceInfo::TOO_LARGE ? STORE_TOO_LARGE : 0;
    {
        std::unique_lock lock(m_groupChannelMutex);
        m_groupChannels[entry.nGroupId].append(entry);
    }
    m_xmlDevices.RequestSave();
    return 0;
}

void CDataCenter::RemoveGroupChannel(int deviceId, int groupId, int channel)
{
    {
        std::unique_lock lock(m_groupChannelMutex);
        auto it = m_groupChannels.find(groupId);
        if (it != m_groupChannels.end())
            it->second.removeOne(GroupChannelEntry{deviceId, groupId, channel});
    }
    // The document node is deleted even when the table held no such entry.
    m_xmlDevices.DeleteVideoChannelNode(deviceId, groupId, channel);
}

int CDataCenter::RemoveGroupChannels(int groupId)
{
    // Entries are copied out and the mutex dropped, because RemoveGroupChannel takes that mutex
    // again for each entry.
    QList<GroupChannelEntry> entries;
    {
        std::unique_lock lock(m_groupChannelMutex);
        auto it = m_groupChannels.find(groupId);
        if (it != m_groupChannels.end())
            entries = it->second;
    }
    for (const GroupChannelEntry &e : entries)
        RemoveGroupChannel(e.nDeviceId, e.nGroupId, e.nChannel);
    return 0;
}

int CDataCenter::RemoveDeviceGroupChannels(int deviceId)
{
    QList<GroupChannelEntry> entries;
    {
        std::unique_lock lock(m_groupChannelMutex);
        for (const auto &group : m_groupChannels)
            for (const GroupChannelEntry &e : group.second)
                if (e.nDeviceId == deviceId)
                    entries.append(e);
    }
    for (const GroupChannelEntry &e : entries)
        RemoveGroupChannel(e.nDeviceId, e.nGroupId, e.nChannel);
    return 0;
}

int CDataCenter::GetFirstGroupChannels(int *groupId, QList<GroupChannelEntry> *entries)
{
    std::unique_lock lock(m_groupChannelMutex);
    // The cursor keeps the group id, and the whole channel list is copied out.
    auto it = firstOf(m_groupChannels, m_groupChannelCursor);
    if (it == m_groupChannels.end())
        return -1;
    *groupId = it->first;
    *entries = it->second;
    return 0;
}

int CDataCenter::GetNextGroupChannels(int *groupId, QList<GroupChannelEntry> *entries)
{
    std::unique_lock lock(m_groupChannelMutex);
    auto it = nextAfter(m_groupChannels, m_groupChannelCursor);
    if (it == m_groupChannels.end())
        return -1;
    *groupId = it->first;
    *entries = it->second;
    return 0;
}

// ---------------------------------------------------------------- runtime tables

int CDataCenter::GetDeviceLoginState(int deviceId)
{
    std::unique_lock lock(m_loginStateMutex);
    auto it = m_loginStates.find(deviceId);
    // An unknown device reads as state 0.
    return it == m_loginStates.end() ? 0 : it->second;
}

void CDataCenter::SetDeviceLoginState(int deviceId, int state)
{
    std::unique_lock lock(m_loginStateMutex);
    m_loginStates[deviceId] = state;
}

void CDataCenter::EraseDeviceLoginState(int deviceId)
{
    std::unique_lock lock(m_loginStateMutex);
    m_loginStates.erase(deviceId);
}

bool CDataCenter::GetChannelStreamState(const std::string &key, ChannelStreamState *out)
{
    std::unique_lock lock(m_streamStateMutex);
    auto it = m_streamStates.find(key);
    if (it == m_streamStates.end())
        return false;
    *out = it->second;
    return true;
}

void CDataCenter::SetChannelStreamState(const std::string &key, ChannelStreamState state)
{
    std::unique_lock lock(m_streamStateMutex);
    m_streamStates[key] = state;
}

void CDataCenter::SetDeviceStreamStates(int deviceId, int isOpen, int streamType, int windowKinds, int openIdle,
                                        int autoStream, int switchIdle)
{
    const std::string prefix = std::to_string(deviceId) + ":";
    std::unique_lock lock(m_streamStateMutex);
    // Every stored state of the device gets the same values. Entries are only changed here, never
    // created, so a device with no stored keys gets none.
    for (auto it = m_streamStates.lower_bound(prefix);
         it != m_streamStates.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
        it->second = ChannelStreamState{isOpen, streamType, windowKinds, openIdle, autoStream, switchIdle};
}

void CDataCenter::SetDeviceStreamStates(int deviceId, const ChannelStreamState &state)
{
    SetDeviceStreamStates(deviceId, state.isOpen, state.streamType, state.windowKinds, state.openIdle, state.autoStream,
                          state.switchIdle);
}

int CDataCenter::SetTalkAudioTable(int deviceId, const TalkAudioTable *table)
{
    if (!table)
        return -1;
    std::unique_lock lock(m_talkAudioMutex);
    m_talkAudio[deviceId] = *table;
    return 0;
}

int CDataCenter::GetTalkAudioTable(int deviceId, TalkAudioTable *out)
{
    std::unique_lock lock(m_talkAudioMutex);
    auto it = m_talkAudio.find(deviceId);
    if (it == m_talkAudio.end())
        return -1;
    *out = it->second;
    return 0;
}

int CDataCenter::FindTalkAudioFormat(int deviceId, int audioType, VG_TALK_PARAM *out)
{
    std::unique_lock lock(m_talkAudioMutex);
    auto it = m_talkAudio.find(deviceId);
    if (it == m_talkAudio.end())
        return -1;
    const TalkAudioTable &table = it->second;
    // The count comes from the device: never read past the table.
    const int count = qBound(0, table.nCount, int(TALK_PARAM_TABLE_SIZE));
    for (int i = 0; i < count; ++i) {
        if (table.entries[i].nAudioType == audioType) {
            *out = table.entries[i];
            return 0;
        }
    }
    // When no format of the asked type exists, the first entry is returned; for example, a count
    // of 3 with no match gives entries[0]. -1 comes only from an empty table.
    if (count <= 0)
        return -1;
    *out = table.entries[0];
    return 0;
}

int CDataCenter::SetChannelNames(int deviceId, const VG_CHANNELNAME_CFG *names)
{
    if (!names)
        return -1;
    std::unique_lock lock(m_channelNameMutex);
    VG_CHANNELNAME_CFG &stored = m_channelNames[deviceId];
    stored = *names;
    // Each name is terminated inside its field, so later reads can treat it as a C string.
    for (VG_CHANNELNAME_ENTRY &e : stored.entries)
        TerminateField(e.szName, sizeof(e.szName));
    return 0;
}

int CDataCenter::GetChannelNames(int deviceId, VG_CHANNELNAME_CFG *out)
{
    std::unique_lock lock(m_channelNameMutex);
    auto it = m_channelNames.find(deviceId);
    if (it == m_channelNames.end())
        return -1;
    *out = it->second;
    return 0;
}

QString CDataCenter::GetChannelName(int deviceId, int channel)
{
    QString name;
    // A channel outside the table, an unknown device or an empty name falls back to the translated
    // word followed by channel + 1; channel 0 gives the word then "1".
    if (channel >= 0 && channel < CHANNEL_NAME_COUNT) {
        std::unique_lock lock(m_channelNameMutex);
        auto it = m_channelNames.find(deviceId);
        if (it != m_channelNames.end())
            name = QString::fromUtf8(it->second.entries[channel].szName);
    }
    if (name.isEmpty())
        name = QStringLiteral("%1%2")
                   .arg(CInitLanguage::GetInstance()->translate(QStringLiteral("Channel")))
                   .arg(channel + 1);
    return name;
}

QString CDataCenter::GetChannelDisplayName(int deviceId, int channel)
{
    DEVICE_INFO *dev = FindDevice(deviceId);
    if (!dev)
        return QString();
    QString device;
    {
        DEVICE_INFO::FieldLock fields(*dev);
        device = dev->DevName[0] ? QString::fromUtf8(dev->DevName) : QString::fromUtf8(dev->Adress);
    }
    dev->Release();
    return QStringLiteral("%1:%2").arg(device, GetChannelName(deviceId, channel));
}

bool CDataCenter::IsExtraChannel(int deviceId, int channel)
{
    DEVICE_INFO *dev = FindDevice(deviceId);
    if (!dev)
        return false;
    bool extra = false;
    {
        DEVICE_INFO::FieldLock fields(*dev);
        // Only channel number TotalChannel counts, the one just past channels 0 to TotalChannel -
        // 1.
        extra = channel == dev->TotalChannel;
    }
    dev->Release();
    return extra;
}

uint8_t CDataCenter::IsInstantReplayOn(const std::string &key)
{
    std::unique_lock lock(m_instantReplayMutex);
    auto it = m_instantReplay.find(key);
    return it == m_instantReplay.end() ? 0 : it->second.on;
}

int CDataCenter::GetInstantReplayValue(const std::string &key)
{
    std::unique_lock lock(m_instantReplayMutex);
    auto it = m_instantReplay.find(key);
    return it == m_instantReplay.end() ? 0 : it->second.windowId;
}

int CDataCenter::SetInstantReplayState(const std::string &key, uint8_t on, int windowId)
{
    std::unique_lock lock(m_instantReplayMutex);
    InstantReplayEntry &entry = m_instantReplay[key];
    entry.on = on;
    // A windowId of 0 leaves the stored window unchanged.
    if (windowId != 0)
        entry.windowId = windowId;
    return 0;
}

uint8_t CDataCenter::IsChannelRecording(const std::string &key)
{
    std::unique_lock lock(m_recordingMutex);
    auto it = m_recording.find(key);
    return it == m_recording.end() ? 0 : it->second;
}

int CDataCenter::SetChannelRecording(const std::string &key, uint8_t flag)
{
    std::unique_lock lock(m_recordingMutex);
    m_recording[key] = flag;
    return 0;
}

int CDataCenter::GetFirstRecordingChannel(uint8_t *flag, std::string *key)
{
    std::unique_lock lock(m_recordingMutex);
    auto it = firstOf(m_recording, m_recordingCursor);
    if (it == m_recording.end())
        return -1;
    *flag = it->second;
    *key = it->first;
    return 0;
}

int CDataCenter::GetNextRecordingChannel(uint8_t *flag, std::string *key)
{
    std::unique_lock lock(m_recordingMutex);
    auto it = nextAfter(m_recording, m_recordingCursor);
    if (it == m_recording.end())
        return -1;
    *flag = it->second;
    *key = it->first;
    return 0;
}

// ---------------------------------------------------------------- search results and adapters

// Devices behind one address (a recorder's forwarded ports, the simulator) differ by their port;
// a port of 0 asks for any.
static bool sameAddress(const VG_SEARCH_DEVICE_INFO &a, const char *address, uint32_t port = 0)
{
    // The strncmp bound keeps the compare inside szDevIP.
    return std::strncmp(a.szDevIP, address, sizeof(a.szDevIP)) == 0 && (port == 0 || a.dwPort == port);
}

void CDataCenter::ClearSearchResults()
{
    std::unique_lock lock(m_searchMutex);
    m_searchResults.clear();
}

void CDataCenter::SetSearchLocalAddress(const QString &address)
{
    std::unique_lock lock(m_searchMutex);
    m_searchLocalAddress = address;
}

QString CDataCenter::GetSearchLocalAddress()
{
    std::unique_lock lock(m_searchMutex);
    return m_searchLocalAddress;
}

void CDataCenter::AddSearchResult(VG_SEARCH_DEVICE_INFO record)
{
    // Texts from the network end inside their fields.
    TerminateField(record.szDevName, sizeof(record.szDevName));
    TerminateField(record.szDevIP, sizeof(record.szDevIP));
    TerminateField(record.szUserName, sizeof(record.szUserName));
    TerminateField(record.szPassWord, sizeof(record.szPassWord));
    TerminateField(record.szMac, sizeof(record.szMac));
    // devcFac chooses the list the record goes into.
    const int id = static_cast<int>(record.devcFac);
    std::unique_lock lock(m_searchMutex);
    // A result of adapter 1 is dropped when any adapter's list already holds that address and
    // port.
    if (id == 1) {
        for (const auto &list : m_searchResults)
            for (const VG_SEARCH_DEVICE_INFO &r : list.second)
                if (sameAddress(r, record.szDevIP, record.dwPort))
                    return;
        m_searchResults[1].append(record);
        return;
    }
    // A result of adapter 3 is dropped when adapter 11 already lists that address and port.
    if (id == 3) {
        auto eleven = m_searchResults.find(11);
        if (eleven != m_searchResults.end())
            for (const VG_SEARCH_DEVICE_INFO &r : eleven->second)
                if (sameAddress(r, record.szDevIP, record.dwPort))
                    return;
    }
    QList<VG_SEARCH_DEVICE_INFO> &list = m_searchResults[id];
    for (VG_SEARCH_DEVICE_INFO &r : list) {
        if (sameAddress(r, record.szDevIP, record.dwPort)) {
            // A repeat replaces the stored record in every list except adapter 0's, where the
            // first result is kept.
            if (id != 0)
                r = record;
            return;
        }
    }
    list.append(record);
}

int CDataCenter::GetFirstSearchResult(VG_SEARCH_DEVICE_INFO *out, int adapterId)
{
    std::unique_lock lock(m_searchMutex);
    auto it = m_searchResults.find(adapterId);
    if (it == m_searchResults.end() || it->second.isEmpty()) {
        // One cursor serves every adapter, so starting a walk on one adapter moves it for all of
        // them.
        m_searchCursor.End();
        return -1;
    }
    m_searchCursor.Set(0);
    *out = it->second.first();
    return 0;
}

int CDataCenter::GetNextSearchResult(VG_SEARCH_DEVICE_INFO *out, int adapterId)
{
    std::unique_lock lock(m_searchMutex);
    auto it = m_searchResults.find(adapterId);
    int index = 0;
    // The cursor holds only an index; if the list changed, the walk continues at the next
    // position.
    if (it == m_searchResults.end() || !m_searchCursor.Get(&index))
        return -1;
    ++index;
    // With 2 results, First returns index 0, Next returns 1, and the following call reaches 2,
    // ends the cursor and returns -1.
    if (index >= it->second.size()) {
        m_searchCursor.End();
        return -1;
    }
    m_searchCursor.Set(index);
    *out = it->second.at(index);
    return 0;
}

VG_SEARCH_DEVICE_INFO *CDataCenter::findSearchResultLocked(const char *address, uint32_t port)
{
    // The first match across the lists wins. The pointer stays valid only while m_searchMutex is
    // held.
    for (auto &list : m_searchResults)
        for (VG_SEARCH_DEVICE_INFO &r : list.second)
            if (sameAddress(r, address, port))
                return &r;
    return nullptr;
}

int CDataCenter::FillDeviceFromSearchResult(DEVICE_INFO *device)
{
    if (!device)
        return -1;
    std::unique_lock lock(m_searchMutex);
    // A negative port becomes 0, which matches any port.
    const VG_SEARCH_DEVICE_INFO *r = findSearchResultLocked(device->Adress, uint32_t(std::max(device->Port, 0)));
    if (!r)
        return -1;
    CopyBounded(device->DevName, sizeof(device->DevName), r->szDevName);
    CopyBounded(device->Adress, sizeof(device->Adress), r->szDevIP);
    CopyBounded(device->MAC, sizeof(device->MAC), r->szMac);
    CopyBounded(device->UserName, sizeof(device->UserName), r->szUserName);
    CopyBounded(device->PassWord, sizeof(device->PassWord), r->szPassWord);
    device->Port = static_cast<int>(r->dwPort);
    device->DevFac = static_cast<int>(r->devcFac);
    device->DevType = static_cast<int>(r->devcType);
    return 0;
}

int CDataCenter::FindSearchResultByAddress(VG_SEARCH_DEVICE_INFO *record)
{
    if (!record)
        return -1;
    std::unique_lock lock(m_searchMutex);
    const VG_SEARCH_DEVICE_INFO *r = findSearchResultLocked(record->szDevIP, record->dwPort);
    if (!r)
        return -1;
    *record = *r;
    return 0;
}

int CDataCenter::ApplyNetConfigToSearchResult(const char *oldAddress, VG_NET_CONFIGURE config)
{
    if (!oldAddress)
        return -1;
    // szIp is read up to 20 bytes or its first zero byte.
    const QByteArray address(config.szIp, static_cast<int>(strnlen(config.szIp, 20)));
    std::unique_lock lock(m_searchMutex);
    // Looked up by address alone, on any port.
    VG_SEARCH_DEVICE_INFO *r = findSearchResultLocked(oldAddress);
    if (!r)
        return -1;
    CopyBounded(r->szDevIP, sizeof(r->szDevIP), address.constData());
    r->dwPort = config.dwPort;
    r->netCommon.dwPort = config.dwPort;
    // Four numbers at the first three dots, the first number in the first byte.
    uint8_t bytes[4] = {0, 0, 0, 0};
    int from = 0;
    for (int i = 0; i < 4 && from <= address.size(); ++i) {
        const int dot = i < 3 ? address.indexOf('.', from) : -1;
        const int end = dot < 0 ? address.size() : dot;
        // A part that is not a number reads as 0, and the cast keeps the low byte, so 300 becomes
        // 44.
        bytes[i] = static_cast<uint8_t>(address.mid(from, end - from).toInt());
        if (dot < 0)
            break;
        from = dot + 1;
    }
    // The bytes are stored in the order written, whatever the host's byte order, so dwIp's first
    // byte holds the first number.
    std::memcpy(&r->netCommon.dwIp, bytes, sizeof(bytes));
    return 0;
}

int CDataCenter::ApplyNetCommonToSearchResult(const char *oldAddress, const VG_CONFIG_NET_COMMON *block, int oldPort)
{
    if (!oldAddress || !block)
        return -1;
    std::unique_lock lock(m_searchMutex);
    VG_SEARCH_DEVICE_INFO *r = findSearchResultLocked(oldAddress, uint32_t(std::max(oldPort, 0)));
    if (!r)
        return -1;
    uint8_t bytes[4];
    std::memcpy(bytes, &block->dwIp, sizeof(bytes));
    // The reverse of the net-config case: byte 0 becomes the first number of the dotted text.
    const QByteArray dotted =
        QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]).toLatin1();
    CopyBounded(r->szDevIP, sizeof(r->szDevIP), dotted.constData());
    r->netCommon = *block;
    // A port of 0 in the block leaves the result's port as it was.
    if (block->dwPort != 0)
        r->dwPort = block->dwPort;
    return 0;
}

void CDataCenter::SetSdkInfo(int fac, SdkInfo info)
{
    // The text is terminated in the copy before it is stored.
    TerminateField(info.info, sizeof(info.info));
    std::unique_lock lock(m_sdkMutex);
    m_sdkInfos[fac] = info;
}

int CDataCenter::GetSdkInfo(int fac, SdkInfo *out)
{
    std::unique_lock lock(m_sdkMutex);
    auto it = m_sdkInfos.find(fac);
    if (it == m_sdkInfos.end())
        return -1;
    *out = it->second;
    return 0;
}

int CDataCenter::GetFirstSdkInfo(SdkInfo *out)
{
    std::unique_lock lock(m_sdkMutex);
    // Copies the first entry in key order and remembers its key for GetNextSdkInfo.
    return copyWalkStep(m_sdkInfos, m_sdkCursor, true, out);
}

int CDataCenter::GetNextSdkInfo(SdkInfo *out)
{
    std::unique_lock lock(m_sdkMutex);
    return copyWalkStep(m_sdkInfos, m_sdkCursor, false, out);
}
