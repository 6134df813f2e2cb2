#pragma once

#include "SDK/common/PtzBlocks.h"
#include "SDK/common/QuvoSdk.h"
#include "model/CAlarmLinkConfig.h"
#include "model/CDrivesInfo.h"
#include "model/CProcessInfoDb.h"
#include "model/CUserList.h"
#include "model/CWalkCursor.h"
#include "model/CXmlBackUpManager.h"
#include "model/CXmlBackupPeriodTimeManager.h"
#include "model/ChannelStreamState.h"
#include "model/DEVICE_INFO.h"
#include "model/GroupChannelEntry.h"
#include "model/GroupDeviceEntry.h"
#include "model/GroupOrgRecord.h"
#include "model/InstantReplayEntry.h"
#include "model/PtzState.h"
#include "model/SdkInfo.h"
#include "model/StoreResult.h"
#include "model/TalkAudioTable.h"
#include "model/XMLDeviceInfo.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLUserInfo.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The in-memory model: devices, groups, group channels, runtime tables, search results and
// adapters, with the "data.xml" store. Created on first use, released at shut-down.
// Walks keep one position per thread (CWalkCursor), so walks on different threads do not
// disturb each other.
class CDataCenter
{
public:
    static CDataCenter *GetInstance();
    static void ReleaseInstance();

    CDataCenter();
    ~CDataCenter();
    CDataCenter(const CDataCenter &) = delete;
    CDataCenter &operator=(const CDataCenter &) = delete;

    // The data directory; set from the program's folder at construction, replaceable by the context.
    void SetOrgDir(const QString &dir);
    QString GetOrgDir() const;
    QString DataFilePath() const;

    // Reads every store of the data folder. A store whose file had to be kept aside (read in part,
    // or not at all) registers with `readInPart`, the start's registry, and is written again from
    // what was read once the operator has been told of the copy (StoresReadInPart::TakeUntold),
    // so that the next start reads it whole and tells nothing more; a rewrite that fails is told
    // with the copy. Without a registry such a file stays as it is.
    void LoadAll(StoresReadInPart *readInPart = nullptr);
    bool LoadReserved();
    int GetDecodeScreenDiv(int deviceId);
    void SetDecodeScreenDiv(int deviceId, int division);
    XMLDeviceInfo *GetDeviceStore() { return &m_xmlDevices; }
    // The alarm and operation logs, opened by LoadAll for the current user.
    CProcessInfoDb *GetProcessInfoDb() { return &m_processInfoDb; }
    // The drive list: no file of its own yet, nothing fills it.
    CDrivesInfo *GetDrivesInfo() { return &m_drivesInfo; }
    // Whether some thread holds the device mutex; tests check the lock order with it.
    bool IsDeviceMutexHeld();

    // Devices
    DEVICE_INFO *FindDevice(int deviceId);
    DEVICE_INFO *FindDeviceByAddressPort(const char *addressPort);
    // Adapters number their logins apart: `fac` -1 matches a device of any adapter.
    DEVICE_INFO *FindDeviceByLoginHandle(int handle, int fac = -1);
    DEVICE_INFO *FindDeviceByAuxHandle(int handle);
    DEVICE_INFO *FindDeviceByP2PId(const char *p2pId);
    DEVICE_INFO *FindDeviceByIdString(const char *idString);
    int GetDeviceIdByAddress(const char *address);
    // A copy: a pointer into the record would dangle once the device is deleted.
    QByteArray GetDeviceAddress(int deviceId);
    // The ids of all devices, in the data center's order: a walk that other threads cannot disturb.
    QList<int> DeviceIds();
    DEVICE_INFO *GetFirstDevice();
    DEVICE_INFO *GetNextDevice();
    // The new id; 0 when the device or its id exists, -1 for no device or an unknown group,
    // STORE_FULL when every id has been given out, STORE_TOO_LARGE when the store's file would
    // grow past what the start reads back (nothing changes then).
    int AddDevice(DEVICE_INFO *info, int reserved);
    // Adds the devices in one pass, each one's growth of the store's file taken from `room` (when
    // given); `results` gets AddDevice's answer for each, in their order, and each added one's id
    // is set. Memory that runs out takes this pass's additions back before it goes on up.
    void AddDevices(std::vector<DEVICE_INFO> *devices, std::vector<int> *results,
                    XMLDeviceInfo::Reservation *room = nullptr);
    // Whether the list holds the device already: its address and port, or its P2P id (AddDevice's
    // rule). Any thread.
    bool HoldsDevice(const DEVICE_INFO &device);
    // `when` SAVE_NEXT_CYCLE leaves the file to the store's writer (many changes in a row). 0, or
    // -1 when another device has its address, STORE_TOO_LARGE (nothing changed) as AddDevice.
    int ModifyDevice(int deviceId, DEVICE_INFO *info, XMLDeviceInfo::SaveWhen when = XMLDeviceInfo::SAVE_AT_ONCE);
    static int CompareDEVICE_INFOs(DEVICE_INFO proposed, DEVICE_INFO stored);
    void DeleteDevice(int deviceId);
    // The devices of those ids, in one pass over the tables and the store.
    void DeleteDevices(const std::vector<int> &deviceIds);
    void DeleteGroupDevices(int groupId);
    void SaveDevice(int deviceId);
    // Writes the device list now when it has unsaved changes, the cloud accounts' groups included.
    int SaveDeviceXml();
    int SaveDevicesNow();
    void RemoveDeviceRuntimeTables(int deviceId);
    void LoadDevices();
    int GetGroupDeviceIds(int groupId, QList<int> *ids);
    int CollectGroupDevices(int groupId, QList<GroupDeviceEntry> *out);
    static int ConnectTypeToLoginMode(int connectType);

    // Groups
    int GetGroupOrg(int groupId, GroupOrgRecord *org);
    int GetFirstGroupOrg(GroupOrgRecord *org);
    int GetNextGroupOrg(GroupOrgRecord *org);
    int FindGroupOrgIdByName(const char *name);
    // The new id; -1 when refused, STORE_FULL when every id has been given out, STORE_TOO_LARGE
    // when the store's file would grow past what the start reads back (nothing changes then).
    int AddGroupOrg(GroupOrgRecord *org);
    // 0, or STORE_TOO_LARGE (nothing changed) as AddGroupOrg.
    int ModifyGroupOrg(GroupOrgRecord org);
    int DeleteGroupOrg(int groupId, bool removeFromDocument);
    void LoadGroupOrgs();
    void LoadChildGroupOrgs(int parentId, std::vector<int> *childIds);
    bool FindTypedGroupByName(GroupOrgRecord *org);
    // The group marked as the cloud account's of that connect type (GroupOrgRecord::nCloud); 0 when none.
    int FindCloudGroup(int cloud);
    // Marks a group as that cloud account's, in the store too; -1 for an unknown group or the root,
    // STORE_TOO_LARGE (nothing changed) as AddGroupOrg.
    int MarkCloudGroup(int groupId, int cloud);

    // Group channels
    void LoadGroupChannels();
    // 0, -1 for an unknown group or a channel there already, STORE_TOO_LARGE (nothing changed)
    // as AddGroupOrg.
    int AddGroupChannel(GroupChannelEntry entry);
    int InsertGroupChannel(GroupChannelEntry entry, GroupChannelEntry after);
    void RemoveGroupChannel(int deviceId, int groupId, int channel);
    int RemoveGroupChannels(int groupId);
    int RemoveDeviceGroupChannels(int deviceId);
    int GetFirstGroupChannels(int *groupId, QList<GroupChannelEntry> *entries);
    int GetNextGroupChannels(int *groupId, QList<GroupChannelEntry> *entries);

    // Runtime tables
    int GetDeviceLoginState(int deviceId);
    void SetDeviceLoginState(int deviceId, int state);
    void EraseDeviceLoginState(int deviceId);
    bool GetChannelStreamState(const std::string &key, ChannelStreamState *out);
    void SetChannelStreamState(const std::string &key, ChannelStreamState state);
    void SetDeviceStreamStates(int deviceId, int isOpen, int streamType, int windowKinds, int openIdle, int autoStream,
                               int switchIdle);
    void SetDeviceStreamStates(int deviceId, const ChannelStreamState &state);
    int SetTalkAudioTable(int deviceId, const TalkAudioTable *table);
    int GetTalkAudioTable(int deviceId, TalkAudioTable *out);
    int FindTalkAudioFormat(int deviceId, int audioType, VG_TALK_PARAM *out);
    int SetChannelNames(int deviceId, const VG_CHANNELNAME_CFG *names);
    int GetChannelNames(int deviceId, VG_CHANNELNAME_CFG *out);
    QString GetChannelName(int deviceId, int channel);
    QString GetChannelDisplayName(int deviceId, int channel);
    bool IsExtraChannel(int deviceId, int channel);
    uint8_t IsInstantReplayOn(const std::string &key);
    int GetInstantReplayValue(const std::string &key);
    int SetInstantReplayState(const std::string &key, uint8_t on, int windowId);
    uint8_t IsChannelRecording(const std::string &key);
    int SetChannelRecording(const std::string &key, uint8_t flag);
    int GetFirstRecordingChannel(uint8_t *flag, std::string *key);
    int GetNextRecordingChannel(uint8_t *flag, std::string *key);

    // Search results and adapters
    void ClearSearchResults();
    void AddSearchResult(VG_SEARCH_DEVICE_INFO record);
    int GetFirstSearchResult(VG_SEARCH_DEVICE_INFO *out, int adapterId);
    int GetNextSearchResult(VG_SEARCH_DEVICE_INFO *out, int adapterId);
    int FillDeviceFromSearchResult(DEVICE_INFO *device);
    int FindSearchResultByAddress(VG_SEARCH_DEVICE_INFO *record);
    int ApplyNetConfigToSearchResult(const char *oldAddress, VG_NET_CONFIGURE config);
    // A port other than 0 picks the record of that address and port; the record takes the block's port.
    int ApplyNetCommonToSearchResult(const char *oldAddress, const VG_CONFIG_NET_COMMON *block, int oldPort = 0);
    // The interface chosen for the LAN search, empty for all; the search workers read it.
    void SetSearchLocalAddress(const QString &address);
    QString GetSearchLocalAddress();
    void SetSdkInfo(int fac, SdkInfo info);
    int GetSdkInfo(int fac, SdkInfo *out);
    int GetFirstSdkInfo(SdkInfo *out);
    int GetNextSdkInfo(SdkInfo *out);

    static std::string ChannelKey(int deviceId, int channel);

    // Users
    int LoadUserList(StoresReadInPart *readInPart = nullptr);
    int SaveUserList();
    CUserList *GetUserList() { return &m_userList; }
    // What constructing the user store found: STORE_DAMAGED names the copy kept aside.
    const XMLUserInfo &GetUserStore() const { return m_userStore; }
    // The current user is the built-in administrator, letter case ignored.
    bool IsSuperUser() const;
    int DeleteAccountUser(int userId);
    // The rights a login hands out: the user's deciphered menu mask, and its channel rights
    // (the administrator's map for the built-in administrator, whatever its record holds).
    static void GetUserRights(const QString &name, int *menuRights, QMap<QString, QString> *channelRights);
    // Alarm links ("alarmlink.xml"). The alarm-link mutex guards the live configuration: the
    // alarm thread holds it from its lookup until it has cloned what it needs, and every change
    // of the configuration is made holding it. Load and save return the store's result.
    CAlarmLinkConfig *GetAlarmLinkConfig() { return &m_alarmLinks; }
    bool HasAlarmLinkDevice(int devId, int channel, int channelType);
    void LockAlarmLinks() { m_alarmLinkMutex.lock(); }
    void UnlockAlarmLinks() { m_alarmLinkMutex.unlock(); }
    void LockAlarmLink() { LockAlarmLinks(); }
    void UnlockAlarmLink() { UnlockAlarmLinks(); }
    QString AlarmLinkFilePath() const;
    int LoadAlarmLinks(StoresReadInPart *readInPart = nullptr);
    int SaveAlarmLinks();
    // The external record program's files ("backup.xml", "backupPeriod.xml"), GUI thread only.
    // LoadBackupConfig ignores the results; without a data folder nothing is loaded, so a save
    // answers -101 rather than writing at the root of the file system.
    CXmlBackUpManager *GetBackupManager() { return &m_backupManager; }
    CXmlBackupPeriodTimeManager *GetBackupPeriodManager() { return &m_backupPeriodManager; }
    void LoadBackupConfig(StoresReadInPart *readInPart = nullptr);

    // Tour plans ("MonitorScheme.xml"), read by LoadAll. See XMLMonitorScheme for its lock.
    XMLMonitorScheme *GetMonitorScheme() { return &m_monitorScheme; }
    QString MonitorSchemeFilePath() const;
    int LoadMonitorScheme(StoresReadInPart *readInPart = nullptr);

    // PTZ presets, tours and run state per channel key "device:channel" (CDataCenterPtz.cpp). The
    // configuration module writes them after the device took the command; readers get copies
    // taken under the table's lock, so nothing they hold can be freed under them.
    void SetPtzPresetList(const std::string &key, const PtzPresetList &list);
    void SetPtzPreset(const std::string &key, const PtzPresetPoint *point);
    void DeletePtzPreset(const std::string &key, const PtzPresetPoint *point);
    bool FindPtzPreset(const std::string &key, int presetNo, PtzPresetPoint *out);
    bool GetPtzPresetList(const std::string &key, PtzPresetList *out);
    bool HasPtzPresets(const std::string &key);
    void SetPtzPresetMotion(const std::string &key, const PtzPresetPoint *point);
    void SetPtzTourList(const std::string &key, const PtzTourList *list);
    void AddPtzTourPoint(const std::string &key, const PtzTourPointRecord *record);
    void RemoveTourPoint(const std::string &key, const PtzTourPointRecord *record);
    void DeletePtzTour(const std::string &key, int tourNo);
    void RemovePresetFromTours(const std::string &key, const PtzPresetPoint *point);
    void ClearPtzTours(const std::string &key);
    // The tour's points in tour order; 0 (out untouched) when the key or the tour is absent.
    int GetPtzTourPoints(const std::string &key, int tourNo, QList<PtzPresetPoint> *out);
    // The same with each point's dwell time in whole seconds.
    int GetPtzTourPoints(const std::string &key, int tourNo, QList<PtzTourPoint> *out);
    bool HasPtzTours(const std::string &key);
    void GetPtzTourEntry(const std::string &key, int tourNo, PtzTourEntry *out);
    int GetPtzState(const std::string &key, PtzState *out);
    int SetPtzState(const std::string &key, PtzState state);
    void FreePtzPresets();
    void FreePtzTours();
    // The PTZ tables are kept by channel key; the name stays for the pages that use it.
    static std::string PtzKey(int deviceId, int channel) { return ChannelKey(deviceId, channel); }

    // Members read and written directly by other subsystems.
    QString m_strCurrentUser;
    bool m_bSuppressStateNotice = false;
    int VennGroupId = 0; // groups of the devices imported from the two cloud accounts
    int OlvarGroupId = 0;

private:
    DEVICE_INFO *findDeviceLocked(bool (*match)(const DEVICE_INFO *, const void *), const void *arg);
    // Port 0: the first record of that address, whatever its port.
    VG_SEARCH_DEVICE_INFO *findSearchResultLocked(const char *address, uint32_t port = 0);
    void collectGroupDevicesLocked(int groupId, QList<GroupDeviceEntry> *out);
    void unmapAddressLocked(const QByteArray &address, int deviceId);
    bool deviceOrGroupIdInUse(int id);
    // AddDevice and DeleteDevices with the change mutex held.
    int addDeviceLocked(DEVICE_INFO *info, XMLDeviceInfo::Reservation *room);
    void deleteDevicesLocked(const std::vector<int> &deviceIds);
    void eraseStreamStatesOf(int deviceId);
    int addGroupChannel(const GroupChannelEntry &entry, const GroupChannelEntry *after);

    // Lock order: change mutex, then the device mutex or the store's document mutex, one at a
    // time. The device mutex is never held while the document is used, so lookups never wait
    // for a save.
    std::mutex m_changeMutex; // one addition, edit or deletion of devices and groups at a time
    std::map<int, DEVICE_INFO *> m_devices;
    // The device the address names (the last added with it; at the start, the first read). Guarded
    // by m_deviceMutex; a deleted device, or one moved to another address, leaves it.
    QMap<QString, int> m_addressMap;
    std::mutex m_groupChannelMutex;
    std::map<int, QList<GroupChannelEntry>> m_groupChannels;
    std::recursive_mutex m_deviceMutex;
    CWalkCursor<int> m_deviceCursor;
    CWalkCursor<int> m_groupCursor;
    std::map<int, GroupOrgRecord> m_groups;
    std::map<int, TalkAudioTable> m_talkAudio;
    std::mutex m_talkAudioMutex;
    std::map<int, VG_CHANNELNAME_CFG> m_channelNames;
    std::mutex m_channelNameMutex;
    std::map<int, int> m_loginStates;
    std::mutex m_loginStateMutex;
    std::map<std::string, ChannelStreamState> m_streamStates;
    std::mutex m_streamStateMutex;
    std::map<std::string, uint8_t> m_recording;
    std::mutex m_recordingMutex;
    CWalkCursor<std::string> m_recordingCursor;
    std::map<std::string, InstantReplayEntry> m_instantReplay;
    std::mutex m_instantReplayMutex;
    std::map<int, QList<VG_SEARCH_DEVICE_INFO>> m_searchResults;
    std::mutex m_searchMutex;
    QString m_searchLocalAddress;
    CWalkCursor<int> m_searchCursor;
    XMLDeviceInfo m_xmlDevices;
    QString m_strOrgDir;
    std::map<int, int> m_decodeScreenDiv;
    std::mutex m_decodeScreenMutex;
    std::map<int, SdkInfo> m_sdkInfos;
    std::mutex m_sdkMutex;
    CWalkCursor<int> m_sdkCursor;
    CWalkCursor<int> m_groupChannelCursor;
    CUserList m_userList;
    XMLUserInfo m_userStore; // constructing it makes sure "userinfo.xml" exists
    CProcessInfoDb m_processInfoDb;
    CDrivesInfo m_drivesInfo;
    CAlarmLinkConfig m_alarmLinks;
    CXmlBackUpManager m_backupManager;
    CXmlBackupPeriodTimeManager m_backupPeriodManager;
    std::mutex m_alarmLinkMutex;
    XMLMonitorScheme m_monitorScheme;
    std::map<std::string, std::vector<PtzPresetPoint>> m_ptzPresets;
    std::mutex m_ptzPresetMutex;
    std::map<std::string, std::map<int, std::vector<PtzTourPoint>>> m_ptzTours;
    std::mutex m_ptzTourMutex;
    std::map<std::string, PtzState> m_ptzStates;
    std::mutex m_ptzStateMutex;
};
