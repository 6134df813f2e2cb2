#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QByteArray>

#include "core/CMyThread.h"
#include "engine/CCloudAccountChanges.h"
#include "engine/CProcessBase.h"
#include "engine/DeviceAlarmState.h"
#include "engine/LoginRetryItem.h"

struct DEVICE_INFO;

// Worker module MODULE_LOGIN_DEVICE: logs devices in and out through their adapter, keeps the
// devices that must be logged in again on a retry list served by its own worker thread, and
// hears lost connections and alarm states from every loaded adapter.
class CLoginDeviceMdl : public CProcessBase
{
public:
    enum { ModuleId = MODULE_LOGIN_DEVICE };

    // Login state codes of the device record (loginState).
    enum LoginStateCode {
        STATE_OFFLINE = 0,
        STATE_NET_ERROR = 1,
        STATE_HOST_NOT_FOUND = 2,
        STATE_WRONG_PASSWORD = 3,
        STATE_NO_USER = 4,
        STATE_TIMEOUT = 5,
        STATE_IN_USE = 6,
        STATE_LOCKED = 7,
        STATE_BLACK_LIST = 8,
        STATE_BUSY = 9,
        STATE_UNKNOWN_ERROR = 10,
        STATE_ONLINE = 11,
        STATE_ONLINE_NOT_LOGGED_IN = 12,
    };
    // The data center's own login state of a device.
    enum { DC_LOGGED_OUT = 0, DC_LOGGED_IN = 2, DC_CONNECTION_LOST = 3 };
    // Mode of notification 206 for a lost connection.
    enum { LOGOUT_MODE_LOST = 16 };
    enum { LOGIN_ERROR_PRESET = 32, ADDRESS_BUFFER_SIZE = 64 };

    explicit CLoginDeviceMdl(CProcessBase *router);
    ~CLoginDeviceMdl() override;

    // Pauses of the login worker: after an attempt and after an idle pass (tests shorten them).
    static void SetWorkerIntervals(int attemptGapMs, int idlePassMs);
    static int AttemptGapMs();
    static int IdlePassMs();

    static int StateCodeForError(int adapterError);

    // Runs on the login's thread when an adapter has just let a device in, before the handle is
    // recorded (tests lose the connection there); empty in the program.
    static void SetAdapterLoginSeam(std::function<void(int deviceId, int handle)> seam);

    int LoginDevice(int deviceId, bool *countsChanged);
    int LogoutDevice(int deviceId, int handle, int mode);
    // `fac` is the adapter that reported; -1 matches a device of any adapter.
    void OnDisconnect(int loginHandle, int fac = -1);
    // One pass of the login worker; 1 when an attempt was made.
    int LoginPass();
    void StopLoginThread();

    void AddAutoLogin(int deviceId);
    void RemoveAutoLogin(int deviceId);
    void RefreshAutoLogin(int deviceId);
    // Copy of the retry list, in order.
    std::list<LoginRetryItem> RetryItems();

    // Alarm states of the devices this module logged in (CLoginDeviceMdlAlarm.cpp): adapters'
    // reports are queued on their threads; the alarm thread compares them with the stored states
    // and sends notification 2 for each start and end; the expiry thread ends alarms that are
    // older than the time-out and no longer reported.
    // Time-out of an alarm and the pause of both alarm threads, from this one place (tests
    // shorten them); the clock gives seconds since 1970 (tests may replace it, null restores it).
    static void SetAlarmTiming(int timeoutSeconds, int passMs);
    typedef uint32_t (*AlarmClock)();
    static void SetAlarmClock(AlarmClock clock);
    void ResetAlarmState(int deviceId);
    void EraseAlarmState(int deviceId);
    void OnDeviceMessage(int loginHandle, int messageType, const char *data, int length, int fac = -1);
    // One pass of the alarm thread; 1 when the queue was empty, else 0.
    int ProcessAlarmReport();
    void ApplyAlarmReport(const AlarmReport &report);
    // m_alarmStateMutex held. Compares the first `count` bytes of the report with the entries.
    void CompareAlarmState(const AlarmReport &report, ChannelAlarmState *entries, int count);
    // One pass of the expiry thread; true while an alarm still waits for its time-out.
    bool ExpireAlarms();
    void GetAlarmTimeout(int deviceId, int alarmType, int *seconds) const;
    void SendAlarmNotify(int deviceId, int alarmType, int channel, uint32_t time, int state);
    // A copy of a device's states; false when the module keeps none for it.
    bool GetAlarmState(int deviceId, DeviceAlarmState *out);
    void StopAlarmThread();
    void StopExpiryThread();
    static void AlarmThreadProc(intptr_t module);
    static void ExpiryThreadProc(intptr_t module);

    static void AlarmMessageProc(int loginHandle, int messageType, const char *data, int length, void *user);
    static void DisconnectProc(int loginHandle, int reserved1, int reserved2, void *user);
    static void LoginThreadProc(intptr_t module);

protected:
    int OnRequest(const Inner_Msg_Envelope_t *envelope) override;
    int OnNotify(const Inner_Msg_Envelope_t *envelope) override;

private:
    int LoginRequest(const Inner_Msg_Envelope_t *envelope);
    void LoginThread();
    // Cloud-account notifications 207 to 218 (CLoginDeviceMdlCloud.cpp).
    void OnCloudNotify(const Inner_Msg_Envelope_t *envelope);
    // The group of that name, made under `parentId` when there is none; STORE_TOO_LARGE when the
    // device list's file has no room for it.
    int CloudGroup(int parentId, const QByteArray &name);
    // Hands the changes of a sign-in, an account's device change or deletion to the main window,
    // which makes them in order after those before.
    static void RunCloudChanges(std::unique_ptr<CCloudAccountChanges> changes);
    void VennLogin(const Inner_Msg_t &msg, class CNetSdkWrapper *cloud);
    void OlvarLogin(const Inner_Msg_t &msg, CNetSdkWrapper *cloud);
    void ZQImport(const Inner_Msg_t &msg, CNetSdkWrapper *cloud);
    // A ZQ entry that is a device, ready to store in `groupId`; false for folders and unknown kinds.
    static bool ZQDevice(const struct ZQListEntry &e, int groupId, CCloudAccountChanges::Record *d);
    // What a ZQ import stored and what the device list refused (ZQImportNotify).
    struct ZQTally;
    static void StoreZQDevice(const CCloudAccountChanges::Record &d, ZQTally *tally);
    // False when a group of the folder's had no room in the device list's file: the import ends.
    bool ImportZQFolder(CNetSdkWrapper *cloud, int groupId, const QByteArray &folder, int depth, ZQTally *tally);
    void CloudChangeDevice(const Inner_Msg_t &msg, CNetSdkWrapper *cloud);
    void CloudDeviceState(Inner_Msg_Envelope_t envelope);
    // Sends the collected state entries when the plug-in is there, and empties the batch either way.
    void SendCloudStates(std::vector<struct CloudStateEntry> *batch);
    void CloudStateThread();
    bool ResolveDdns(DEVICE_INFO *device);
    void ReadDeviceConfig(DEVICE_INFO *device, class CNetSdkWrapper *sdk, int handle);
    void RegisterCallbacks(bool on);
    void LogoutAll();
    void SendGuiNotify(int msgId, int deviceId, intptr_t param7);
    // m_retryMutex held.
    std::list<LoginRetryItem>::iterator FindItem(int deviceId);
    // dueNow: an item never attempted (an automatic login asked for) that an idle worker takes at once;
    // others get the idle pause, so a fresh failure is not retried at once.
    void AppendItemLocked(const LoginRetryItem &item, bool dueNow = false);
    void PushItemLocked(const LoginRetryItem &item, bool dueNow = false);
    // m_retryMutex held: puts the item last without waking the worker.
    void ListItemLocked(const LoginRetryItem &item);
    // m_retryMutex held; `it` is an item of the list.
    void EraseItemLocked(std::list<LoginRetryItem>::iterator it);

    static bool CheckChannelCounts(const struct LoginResultBlock &block, const DEVICE_INFO &device);
    // A device's own channel and alarm-input counts, held to what the program can show: a lying
    // device must not make the pages build a tree of a hundred thousand items.
    static constexpr int kMaxDeviceChannels = 512;
    static void BoundChannelCounts(struct LoginResultBlock &block);
    // Sets a loop's stop flag under the mutex its pause waits with, wakes it and waits for its thread.
    static void StopLoop(std::mutex &mutex, std::atomic<bool> &stop, std::condition_variable &wake, CMyThread &thread);

public:
    // The pause of the periodic cloud state query (tests shorten it).
    static void SetCloudStatePauseMs(int ms);
    static void CloudStateThreadProc(intptr_t module);

private:
    CMyThread m_cloudStateThread;
    std::mutex m_cloudMutex;
    bool m_bCloudThreadIdle = true; // false once 216 started the state thread
    // The state thread's stop: set under m_cloudStopMutex, its pause wakes on m_cloudStopWake.
    std::atomic<bool> m_bStopCloud{false};
    std::mutex m_cloudStopMutex;
    std::condition_variable m_cloudStopWake;
    CMyThread m_loginThread;
    std::list<LoginRetryItem> m_retryList;
    // Each listed device's item: 10,000 imported devices are each looked up as they are added.
    std::unordered_map<int, std::list<LoginRetryItem>::iterator> m_retryIndex;
    // Held for every change of the list and through every login attempt. A standard mutex:
    // the thread sanitizer sees it, and the worker and the module thread share the list.
    std::mutex m_retryMutex;
    std::atomic<bool> m_bStopLogin{false};
    std::mutex m_stopMutex;
    std::condition_variable m_stopWake;
    bool m_bRetryQueued = false; // under m_stopMutex: an item was queued since the worker looked
    bool m_bDueQueued = false;   // under m_stopMutex: one of them is due at once

    // A connection may be lost between an adapter's login and the record of its handle, when no
    // device holds the handle yet: such a loss is kept for the login under way, which then fails
    // instead of recording a dead handle that no retry would ever replace. Held by OnDisconnect
    // through its lookup and state change, and by LoginDevice while it records the handle and the
    // logged-in state, so a loss comes wholly before or after the record. Lock order:
    // m_retryMutex, then m_lostMutex; the data center's and the router's locks are taken under it.
    std::mutex m_lostMutex;
    bool m_bLoginUnderWay = false;                 // under m_lostMutex
    std::set<std::pair<int, int>> m_unheardLosses; // (fac, handle) reported during it; under m_lostMutex
    class LoginUnderWay;
    // m_lostMutex held. Whether a loss of the handle of adapter `fac` came during the login.
    bool LostDuringLoginLocked(int fac, int handle) const;

    // Alarm states. Lock order: m_alarmStateMutex may be held while notifications go to the
    // router; m_alarmQueueMutex is never held with it.
    void AlarmThread();
    void ExpiryThread();
    CMyThread m_alarmThread;
    std::list<AlarmReport> m_alarmQueue;
    std::mutex m_alarmQueueMutex;
    // Each adapter numbers its logins on its own, so a reported handle names a device only together
    // with the adapter: each adapter's callbacks carry their own of these. Kept for the module's
    // life, since an adapter may still be inside a callback when it is told to stop.
    struct AdapterCallbackUser
    {
        CLoginDeviceMdl *module;
        int fac;
    };
    std::map<int, std::unique_ptr<AdapterCallbackUser>> m_callbackUsers;
    std::condition_variable m_alarmWake; // a queued report or the stop
    std::atomic<bool> m_bStopAlarm{false};
    std::mutex m_alarmStateMutex;
    std::map<int, DeviceAlarmState> m_alarmStates;
    std::atomic<bool> m_bStopExpiry{false};
    std::mutex m_expiryStopMutex;
    std::condition_variable m_expiryWake;
    bool m_bAlarmsChanged = false; // under m_expiryStopMutex: a report came since the expiry pass
    CMyThread m_expiryThread;
};
