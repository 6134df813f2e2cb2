/*
 * Logs devices in and out through the adapter of each device's factory, and keeps devices that
 * must be tried again on a retry list that its own login thread works through. The constructor
 * hooks every loaded adapter's disconnect and alarm callbacks, then starts the login, alarm and
 * expiry threads. Requests, automatic logins and lost connections queue items under m_retryMutex
 * and wake the worker through m_stopMutex and m_stopWake; each worker pass calls LoginDevice.
 * Adapter threads report losses in OnDisconnect, which shares m_lostMutex with LoginDevice, so a
 * loss is seen either by the login under way or by the recorded device. The destructor unhooks the
 * callbacks, stops every thread and only then logs all devices out.
 */
#include "engine/CLoginDeviceMdl.h"

#include <QDebug>
#include <QHostAddress>
#include <QHostInfo>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include "core/ToolFunctions.h"
#include "engine/CDdnsClient.h"
#include "engine/FieldText.h"
#include "model/CDataCenter.h"
#include "msg/AlarmMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "msg/LoginMsgFields.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkManager.h"

namespace {
// Shared by every instance and read by the worker on each pass without a lock, so
// SetWorkerIntervals takes effect from the next pause.
std::atomic<int> s_attemptGapMs{5};
std::atomic<int> s_idlePassMs{1000};
std::mutex s_seamMutex;
// LoginDevice copies the seam under the mutex and calls the copy outside it, so
// SetAdapterLoginSeam may replace it while a login runs.
std::function<void(int, int)> s_adapterLoginSeam; // under s_seamMutex

// Releases a device record taken from the data center on every path.
class DeviceRef
{
public:
    explicit DeviceRef(DEVICE_INFO *device) : m_device(device) {}
    ~DeviceRef()
    {
        // A failed lookup gives null, and then there is no reference to release.
        if (m_device)
            m_device->Release();
    }
    // Copies are deleted so each reference taken from the data center is released exactly once.
    DeviceRef(const DeviceRef &) = delete;
    DeviceRef &operator=(const DeviceRef &) = delete;
    DEVICE_INFO *operator->() const { return m_device; }
    DEVICE_INFO *get() const { return m_device; }
    explicit operator bool() const { return m_device != nullptr; }

private:
    DEVICE_INFO *m_device;
};

// Callers treat a null result as a factory with no loaded adapter and give up.
CNetSdkWrapper *AdapterFor(int fac)
{
    return CSdkManager::GetInstance()->GetNetSdk(fac);
}
}

// Marks a login as under way for its whole attempt, so that losses of handles nobody holds are kept.
class CLoginDeviceMdl::LoginUnderWay
{
public:
    explicit LoginUnderWay(CLoginDeviceMdl &module) : m_module(module) { Set(true); }
    ~LoginUnderWay() { Set(false); }
    LoginUnderWay(const LoginUnderWay &) = delete;
    LoginUnderWay &operator=(const LoginUnderWay &) = delete;

private:
    // The set is cleared both when a login starts and when it ends, so a loss heard during one
    // login can never fail a later one, and the set stays empty between logins.
    void Set(bool on)
    {
        std::lock_guard<std::mutex> lock(m_module.m_lostMutex);
        m_module.m_bLoginUnderWay = on;
        m_module.m_unheardLosses.clear();
    }
    CLoginDeviceMdl &m_module;
};

CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase *router) : CProcessBase(router, false)
{
    // The callbacks go in before any thread starts, and the stop flag is cleared before the login
    // thread first reads it.
    RegisterCallbacks(true);
    m_bStopLogin = false;
    // The module travels to the thread as an integer; LoginThreadProc casts it back.
    m_loginThread.setCallback(&CLoginDeviceMdl::LoginThreadProc, reinterpret_cast<intptr_t>(this));
    m_loginThread.start(QThread::InheritPriority);
    m_bCloudThreadIdle = true;
    m_alarmThread.setCallback(&CLoginDeviceMdl::AlarmThreadProc, reinterpret_cast<intptr_t>(this));
    m_alarmThread.start(QThread::InheritPriority);
    m_expiryThread.setCallback(&CLoginDeviceMdl::ExpiryThreadProc, reinterpret_cast<intptr_t>(this));
    m_expiryThread.start(QThread::InheritPriority);
}

CLoginDeviceMdl::~CLoginDeviceMdl()
{
    // Unhooking first means adapters stop calling in while the threads wind down; the threads stop
    // before LogoutAll, so no worker logs a device back in after it.
    RegisterCallbacks(false);
    // The periodic cloud state query has no end of its own: it is stopped and waited for.
    if (!m_bCloudThreadIdle) {
        m_bCloudThreadIdle = true;
        StopLoop(m_cloudStopMutex, m_bStopCloud, m_cloudStopWake, m_cloudStateThread);
    }
    StopLoginThread();
    StopAlarmThread();
    StopExpiryThread();
    LogoutAll();
}

void CLoginDeviceMdl::SetWorkerIntervals(int attemptGapMs, int idlePassMs)
{
    // Applies to every instance at once, since both values are static.
    s_attemptGapMs = attemptGapMs;
    s_idlePassMs = idlePassMs;
}

void CLoginDeviceMdl::SetAdapterLoginSeam(std::function<void(int, int)> seam)
{
    std::lock_guard<std::mutex> lock(s_seamMutex);
    s_adapterLoginSeam = std::move(seam);
}

bool CLoginDeviceMdl::LostDuringLoginLocked(int fac, int handle) const
{
    // A loss reported with adapter -1 (OnDisconnect's default) matches the handle on any adapter:
    // a loss (-1, 7) fails a login that got handle 7 from adapter 3.
    return m_unheardLosses.count(std::make_pair(fac, handle)) > 0
        || m_unheardLosses.count(std::make_pair(-1, handle)) > 0;
}

int CLoginDeviceMdl::AttemptGapMs()
{
    return s_attemptGapMs;
}

int CLoginDeviceMdl::IdlePassMs()
{
    return s_idlePassMs;
}

int CLoginDeviceMdl::StateCodeForError(int adapterError)
{
    // LOGIN_ERROR_PRESET is the value LoginDevice puts in the error before the adapter call, so a
    // failure that leaves the error untouched reads as STATE_OFFLINE; any code not listed gives
    // STATE_UNKNOWN_ERROR.
    switch (adapterError) {
    case LOGIN_ERROR_PRESET: return STATE_OFFLINE;
    case 0: return STATE_NET_ERROR;
    case -11307: return STATE_HOST_NOT_FOUND;
    case -11301: return STATE_WRONG_PASSWORD;
    case -11302: return STATE_NO_USER;
    case -10005: return STATE_TIMEOUT;
    case -11305: return STATE_IN_USE;
    case -11303: return STATE_LOCKED;
    case -11304: return STATE_BLACK_LIST;
    case 7: return STATE_BUSY;
    default: return STATE_UNKNOWN_ERROR;
    }
}

void CLoginDeviceMdl::RegisterCallbacks(bool on)
{
    CSdkManager *manager = CSdkManager::GetInstance();
    for (CNetSdkWrapper *sdk = manager->FirstNetSdk(); sdk; sdk = manager->NextNetSdk()) {
        // operator[] makes an empty slot the first time a factory is seen; the object made for it
        // is then kept and reused on every later call, so a pointer an adapter still holds stays
        // valid.
        std::unique_ptr<AdapterCallbackUser> &user = m_callbackUsers[sdk->Fac()];
        if (!user)
            user = std::make_unique<AdapterCallbackUser>(AdapterCallbackUser{this, sdk->Fac()});
        // When turning off, both the function and the user are passed as null.
        sdk->SetMessageCallback(MSG_CALLBACK_DISCONNECT,
                                on ? reinterpret_cast<void *>(&CLoginDeviceMdl::DisconnectProc) : nullptr,
                                on ? user.get() : nullptr);
        sdk->SetMessageCallback(MSG_CALLBACK_ALARM,
                                on ? reinterpret_cast<void *>(&CLoginDeviceMdl::AlarmMessageProc) : nullptr,
                                on ? user.get() : nullptr);
    }
}

void CLoginDeviceMdl::StopLoop(std::mutex &mutex, std::atomic<bool> &stop, std::condition_variable &wake,
                               CMyThread &thread)
{
    {
        // Setting the flag under the loop's own mutex means a loop that has just checked it cannot
        // start waiting and then miss the notify.
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    wake.notify_all();
    thread.wait();
    // The loop's last step released the mutex: taking it shows the thread sanitizer (which cannot
    // see Qt's wait) that the loop is done with the module.
    std::lock_guard<std::mutex> done(mutex);
}

void CLoginDeviceMdl::StopLoginThread()
{
    StopLoop(m_stopMutex, m_bStopLogin, m_stopWake, m_loginThread);
}

void CLoginDeviceMdl::LogoutAll()
{
    CDataCenter *dc = CDataCenter::GetInstance();
    // Every record handed out by the walk is released, logged in or not; handles and states on the
    // records are left as they were.
    for (DEVICE_INFO *d = dc->GetFirstDevice(); d; d = dc->GetNextDevice()) {
        if (d->loginHandle != 0) {
            if (CNetSdkWrapper *sdk = AdapterFor(d->DevFac))
                sdk->Logout(d->loginHandle);
        }
        d->Release();
    }
}

void CLoginDeviceMdl::SendGuiNotify(int msgId, int deviceId, intptr_t param7)
{
    // The DisconnectNotify slots are used for every message id, so the device and param7 always
    // land in the same fields.
    Inner_Msg_Envelope_t env;
    env.msg.msgId = msgId;
    env.msg.kind = MSG_KIND_NOTIFY;
    DisconnectNotify::device(env.msg) = deviceId;
    DisconnectNotify::lostHandle(env.msg) = param7;
    env.srcModule = MODULE_LOGIN_DEVICE;
    env.dstModule = MODULE_GUI;
    SendMessage(&env);
}

void CLoginDeviceMdl::BoundChannelCounts(LoginResultBlock &block)
{
    // A device reporting 100000 channels is stored as 512; a negative count becomes 0.
    block.nChannelCount = qBound(0, block.nChannelCount, kMaxDeviceChannels);
    block.nAlarmInCount = qBound(0, block.nAlarmInCount, kMaxDeviceChannels);
    block.nDigitChannel = qBound(0, block.nDigitChannel, kMaxDeviceChannels);
}

bool CLoginDeviceMdl::CheckChannelCounts(const LoginResultBlock &block, const DEVICE_INFO &device)
{
    // Runs before the record is overwritten; the digital channel count is not part of the
    // comparison, and a true result makes LoginDevice send MSG_NTF_SAVE_DEVICE.
    return block.nChannelCount != device.TotalChannel || block.nAlarmInCount != device.AlarmChannel;
}

bool CLoginDeviceMdl::ResolveDdns(DEVICE_INFO *device)
{
    // The DDNS id may fill its field: it is read as the field's 40 bytes at most.
    const QByteArray ddnsId = FieldText(device->MAC);
    DdnsAnswer answer;
    std::memset(&answer, 0, sizeof answer);
    int error = 0;
    // On failure the record is left untouched and LoginDevice returns -2, which queues the device
    // for a retry.
    if (!CDdnsClient::QueryDeviceAddress(CDdnsClient::GetSettings(), ddnsId.constData(), &answer, &error))
        return false;
    CopyBounded(device->Adress, sizeof device->Adress, FieldText(answer.szAddress).constData());
    // Only when the answer's ports 144, 140 and 148 are all zero is port 132 used, for example 0,
    // 0, 0 and 37777 give port 37777.
    if (answer.nPort144 == 0 && answer.nPort140 == 0 && answer.nPort148 == 0)
        device->Port = answer.nPort132;
    else
        device->Port = answer.nPort144;
    return true;
}

void CLoginDeviceMdl::ReadDeviceConfig(DEVICE_INFO *device, CNetSdkWrapper *sdk, int handle)
{
    CDataCenter *dc = CDataCenter::GetInstance();
    {
        VG_CHANNELNAME_CFG names;
        std::memset(&names, 0, sizeof names);
        // Each read stands alone: a failed one skips its data center update and does not stop the
        // others.
        if (sdk->GetDevConfig(handle, 1, -1, 0, &names, -1, 0, 0))
            dc->SetChannelNames(device->ID, &names);
    }
    {
        TalkAudioTable table;
        std::memset(&table, 0, sizeof table);
        if (sdk->GetDevConfig(handle, 2, -1, 0, &table, 1000, 0, 0))
            dc->SetTalkAudioTable(device->ID, &table);
    }
    {
        VG_RESOLUTION_CFG resolutions;
        std::memset(&resolutions, 0, sizeof resolutions);
        // An index outside the table would read beyond the block.
        if (sdk->GetDevConfig(handle, 7, -1, 0, &resolutions, 1000, 0, 0) && resolutions.nCurrent >= 0
            && resolutions.nCurrent < RESOLUTION_TEXT_COUNT) {
            const char *text = resolutions.szResolution[resolutions.nCurrent];
            // strnlen keeps the text inside its slot even when the device fills it without a
            // terminator.
            ParseResolution(QString::fromLatin1(text, int(strnlen(text, sizeof resolutions.szResolution[0]))),
                            device->ResolutionWidth, device->ResolutionHeight);
        }
    }
}

// Returns -1 when the record or its adapter is missing, 1 when already logged in, 0 on a fresh
// login, and -2 when DDNS, the adapter or a loss during the login fails; callers queue retries for
// -2.
int CLoginDeviceMdl::LoginDevice(int deviceId, bool *countsChanged)
{
    bool changed = false;
    if (countsChanged)
        *countsChanged = false;
    CDataCenter *dc = CDataCenter::GetInstance();
    int result = -2;
    {
        DeviceRef device(dc->FindDevice(deviceId));
        if (!device)
            return -1;
        const int loginMode = CDataCenter::ConnectTypeToLoginMode(device->bIp);
        // bIp 2 resolves a DDNS id, 1 resolves a host name with a blocking lookup, and any other
        // value uses the stored address as is.
        if (device->bIp == 2 && !ResolveDdns(device.get()))
            return -2;
        CNetSdkWrapper *sdk = AdapterFor(device->DevFac);
        if (!sdk)
            return -1;
        if (dc->GetDeviceLoginState(deviceId) == DC_LOGGED_IN)
            return 1;

        // The adapter takes at most 63 characters: a longer address is cut, never overrun.
        char address[ADDRESS_BUFFER_SIZE] = {};
        if (device->bIp == 1) {
            const QList<QHostAddress> found =
                QHostInfo::fromName(QString::fromUtf8(FieldText(device->Adress))).addresses();
            // When the host name resolves to nothing, the zeroed buffer is passed on.
            if (!found.isEmpty())
                CopyBounded(address, sizeof address, found.first().toString());
        } else {
            CopyBounded(address, sizeof address, FieldText(device->Adress).constData());
        }

        LoginResultBlock block;
        std::memset(&block, 0, sizeof block);
        // The block starts from the record's stored values; after a successful login every field
        // is copied back into the record.
        block.nChannelCount = device->TotalChannel;
        block.nAlarmInCount = device->AlarmChannel;
        block.nLoginInfo08 = device->LoginInfo08;
        block.nDigitChannel = device->DigitChannel;
        block.nDevType = device->DevType;
        block.bLoginInfo32 = device->LoginInfo32;
        int error = LOGIN_ERROR_PRESET;
        // Covers the adapter call, the seam, the configuration reads and the recording; it ends at
        // the closing brace, before MSG_NTF_SAVE_DEVICE goes out.
        LoginUnderWay underWay(*this);
        const int handle =
            sdk->LoginDevice(address, device->Port, device->UserName, device->PassWord, &block, &error, loginMode);
        int stateCode;
        bool stateWritten = false;
        // Handle 0 means the adapter refused; OnDisconnect likewise ignores handle 0.
        if (handle != 0) {
            qDebug() << "lLoginID" << handle;
            std::function<void(int, int)> seam;
            {
                std::lock_guard<std::mutex> lock(s_seamMutex);
                seam = s_adapterLoginSeam;
            }
            if (seam)
                seam(deviceId, handle);
            // Bounded before the comparison and the store, so the record never holds more than
            // kMaxDeviceChannels.
            BoundChannelCounts(block);
            changed = CheckChannelCounts(block, *device.get());
            {
                // The pages copy these fields under the record's lock.
                DEVICE_INFO::FieldLock fields(*device.get());
                device->TotalChannel = block.nChannelCount;
                device->AlarmChannel = block.nAlarmInCount;
                device->LoginInfo08 = block.nLoginInfo08;
                device->LoginInfo12 = block.nLoginInfo12;
                device->DigitChannel = block.nDigitChannel;
                device->LoginInfo20 = block.nLoginInfo20;
                device->DevType = block.nDevType;
                device->LoginInfo32 = block.bLoginInfo32;
                device->LoginInfo36 = block.nLoginInfo36;
                device->LoginInfo40 = block.nLoginInfo40;
                device->LoginInfo44 = block.nLoginInfo44;
            }
            ReadDeviceConfig(device.get(), sdk, handle);
            bool lost;
            {
                // OnDisconnect holds the same mutex through its lookup, so a loss either came
                // before (it is in the set) or comes after and finds this handle on the record.
                std::lock_guard<std::mutex> lock(m_lostMutex);
                lost = LostDuringLoginLocked(device->DevFac, handle);
                if (!lost) {
                    {
                        // The record is online before the data center says logged in, so that whoever
                        // sees the one never reads the old state in the other.
                        DEVICE_INFO::FieldLock fields(*device.get());
                        device->loginHandle = handle;
                        // Only a real change of state counts, so a device already shown online
                        // sends no redundant update.
                        stateWritten = device->loginState != STATE_ONLINE;
                        device->loginState = STATE_ONLINE;
                    }
                    dc->SetDeviceLoginState(deviceId, DC_LOGGED_IN);
                }
            }
            if (lost) {
                // Nobody was told of the loss: the login fails, and the device stays to be retried.
                sdk->Logout(handle);
                stateCode = STATE_NET_ERROR;
                result = -2;
            } else {
                stateCode = STATE_ONLINE;
                ResetAlarmState(deviceId);
                result = 0;
            }
        } else {
            stateCode = StateCodeForError(error);
            result = -2;
        }
        // On failure this writes the code from the error, for example a wrong password gives
        // STATE_WRONG_PASSWORD and one MSG_NTF_DEVICE_UPDATED; on success the state is already
        // STATE_ONLINE.
        if (stateCode != device->loginState) {
            DEVICE_INFO::FieldLock fields(*device.get());
            device->loginState = stateCode;
            stateWritten = true;
        }
        if (stateWritten)
            SendGuiNotify(MSG_NTF_DEVICE_UPDATED, deviceId, 0);
    }
    // Sent after the record is released and the login-under-way mark is cleared.
    if (changed)
        SendGuiNotify(MSG_NTF_SAVE_DEVICE, deviceId, 0);
    if (countsChanged)
        *countsChanged = changed;
    return result;
}

std::list<LoginRetryItem>::iterator CLoginDeviceMdl::FindItem(int deviceId)
{
    const auto found = m_retryIndex.find(deviceId);
    // The index gives the list node in constant time; a device with no item gives the list's end.
    return found == m_retryIndex.end() ? m_retryList.end() : found->second;
}

void CLoginDeviceMdl::ListItemLocked(const LoginRetryItem &item)
{
    m_retryList.push_back(item);
    // List iterators stay valid across other inserts and erases, so each index entry keeps
    // pointing at its node.
    m_retryIndex[item.deviceId] = std::prev(m_retryList.end());
}

void CLoginDeviceMdl::EraseItemLocked(std::list<LoginRetryItem>::iterator it)
{
    // The index entry goes first, because the device id is read from the node that the list erase
    // frees.
    m_retryIndex.erase(it->deviceId);
    m_retryList.erase(it);
}

void CLoginDeviceMdl::AppendItemLocked(const LoginRetryItem &item, bool dueNow)
{
    // One item per device: a device already listed is not queued again and keeps its place.
    if (FindItem(item.deviceId) == m_retryList.end())
        PushItemLocked(item, dueNow);
}

void CLoginDeviceMdl::PushItemLocked(const LoginRetryItem &item, bool dueNow)
{
    // No duplicate check here; callers either erased the device's item or looked it up first.
    ListItemLocked(item);
    // Wakes a worker that sleeps on an empty list (lock order: m_retryMutex, then m_stopMutex).
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_bRetryQueued = true;
        // ORed in, so a due flag set by an earlier push survives until the worker clears it.
        m_bDueQueued = m_bDueQueued || dueNow;
    }
    m_stopWake.notify_all();
}

int CLoginDeviceMdl::LoginRequest(const Inner_Msg_Envelope_t *envelope)
{
    const int deviceId = int(LoginRequest::device(envelope->msg));
    int result;
    {
        // Held through the login itself, so the worker cannot try the same device at the same
        // time.
        std::lock_guard<std::mutex> lock(m_retryMutex);
        bool changed = false;
        auto it = FindItem(deviceId);
        if (it != m_retryList.end()) {
            LoginRetryItem item = *it;
            EraseItemLocked(it);
            // A listed device is taken off before the attempt; any negative result, even -1, puts
            // it back last with Bump applied.
            result = LoginDevice(deviceId, &changed);
            if (result < 0) {
                item.Bump();
                PushItemLocked(item);
            }
        } else {
            result = LoginDevice(deviceId, &changed);
            // A new device is queued only for -2; -1 means there is nothing to log in.
            if (result != 0 && result != 1 && result != -1)
                PushItemLocked(LoginRetryItem(deviceId));
        }
    }
    // Failures go back to the caller as the result, with no reply sent.
    if (result != 0 && result != 1)
        return result;
    Inner_Msg_Envelope_t reply;
    MakeReply(envelope, &reply, result);
    SendMessage(&reply);
    SendGuiNotify(MSG_NTF_DEVICE_DISCONNECT, deviceId, 0);
    return 0;
}

int CLoginDeviceMdl::LoginPass()
{
    // Held through the attempt, so LoginRequest and the list changes wait for it.
    std::lock_guard<std::mutex> lock(m_retryMutex);
    if (m_retryList.empty())
        return 0;
    LoginRetryItem item = m_retryList.front();
    EraseItemLocked(m_retryList.begin());
    // An item not yet due is moved to the back, so one pass looks at one item and the list turns
    // round.
    if (!item.IsDue()) {
        item.Bump();
        ListItemLocked(item);
        return 0;
    }
    bool changed = false;
    const int result = LoginDevice(item.deviceId, &changed);
    if (result == 0 || result == 1) {
        SendGuiNotify(MSG_NTF_DEVICE_DISCONNECT, item.deviceId, 0);
    } else if (result != -1) {
        item.Bump();
        ListItemLocked(item);
    }
    // 1 means an attempt was made, successful or not.
    return 1;
}

void CLoginDeviceMdl::LoginThread()
{
    // The stop flag is read under m_stopMutex, which the worker holds when it ends: see StopLoginThread.
    std::unique_lock<std::mutex> lock(m_stopMutex);
    while (!m_bStopLogin) {
        // Cleared before the list is looked at, so an item queued meanwhile is not slept through.
        m_bRetryQueued = false;
        m_bDueQueued = false;
        // The stop mutex is let go before the pass because PushItemLocked takes m_stopMutex under
        // m_retryMutex; holding both the other way round could deadlock.
        lock.unlock();
        const int attempted = LoginPass();
        bool nothingQueued;
        {
            std::lock_guard<std::mutex> retry(m_retryMutex);
            // Looked at after the pass, so an item just dropped or taken counts.
            nothingQueued = m_retryList.empty();
        }
        lock.lock();
        // A stop ends the pause at once, so shutting down never waits out an idle second.
        if (nothingQueued) {
            // Nothing to retry: sleep until an item is queued, then give it the idle pause it
            // had when the worker looked every pass, so a fresh failure is not retried at once.
            m_stopWake.wait(lock, [this] { return m_bStopLogin.load() || m_bRetryQueued; });
            // A device that was never tried, such as one of the windows restored at start, waits for
            // no pause: its first attempt is not a retry.
            if (m_bDueQueued)
                continue;
        }
        // Items still waiting after an attempt follow each other by the attempt gap, such as three
        // due items 5 ms apart by default; otherwise the idle pause, one second by default,
        // applies.
        const int pauseMs = (attempted && !nothingQueued) ? AttemptGapMs() : IdlePassMs();
        m_stopWake.wait_for(lock, std::chrono::milliseconds(pauseMs), [this] { return m_bStopLogin.load(); });
    }
}

void CLoginDeviceMdl::LoginThreadProc(intptr_t module)
{
    // A null module is ignored instead of dereferenced.
    if (module)
        reinterpret_cast<CLoginDeviceMdl *>(module)->LoginThread();
}

void CLoginDeviceMdl::AddAutoLogin(int deviceId)
{
    std::lock_guard<std::mutex> lock(m_retryMutex);
    // Due at once: an idle worker tries it without the idle pause.
    AppendItemLocked(LoginRetryItem(deviceId), true);
}

void CLoginDeviceMdl::RemoveAutoLogin(int deviceId)
{
    // Only the retry list changes; a logged-in device stays logged in.
    std::lock_guard<std::mutex> lock(m_retryMutex);
    auto it = FindItem(deviceId);
    if (it != m_retryList.end())
        EraseItemLocked(it);
}

void CLoginDeviceMdl::RefreshAutoLogin(int deviceId)
{
    std::lock_guard<std::mutex> lock(m_retryMutex);
    // A device already waiting for a retry is left alone.
    if (FindItem(deviceId) != m_retryList.end())
        return;
    CDataCenter *dc = CDataCenter::GetInstance();
    DeviceRef device(dc->FindDevice(deviceId));
    if (!device || device->loginHandle == 0)
        return;
    // Neither logs the device out nor queues it; it marks the connection lost and passes the
    // current handle to the pages.
    dc->SetDeviceLoginState(deviceId, DC_CONNECTION_LOST);
    SendGuiNotify(MSG_NTF_DEVICE_DISCONNECT, deviceId, device->loginHandle);
}

std::list<LoginRetryItem> CLoginDeviceMdl::RetryItems()
{
    std::lock_guard<std::mutex> lock(m_retryMutex);
    // Returned by value, so the caller walks the copy without holding the lock.
    return m_retryList;
}

int CLoginDeviceMdl::LogoutDevice(int deviceId, int handle, int mode)
{
    // Three cases: a non-zero handle with another mode, a handle of 0 (a plain logout), and a
    // handle with LOGOUT_MODE_LOST.
    if (handle != 0 && mode != LOGOUT_MODE_LOST) {
        // A device being deleted: the mode names its adapter and the record is left alone.
        CNetSdkWrapper *sdk = AdapterFor(mode);
        if (!sdk)
            return -1;
        sdk->Logout(handle);
        EraseAlarmState(deviceId);
        return 0;
    }
    if (handle == 0)
        qDebug() << "lLogOutID11111111111:" << deviceId;
    CDataCenter *dc = CDataCenter::GetInstance();
    // A device already logged out makes a repeated logout do nothing and return 0.
    if (dc->GetDeviceLoginState(deviceId) == DC_LOGGED_OUT)
        return 0;
    DeviceRef device(dc->FindDevice(deviceId));
    if (!device)
        return -1;
    CNetSdkWrapper *sdk = AdapterFor(device->DevFac);
    if (!sdk)
        return -1;
    if (handle == 0) {
        qDebug() << "lLogOutID" << device->loginHandle;
        sdk->Logout(device->loginHandle);
        {
            DEVICE_INFO::FieldLock fields(*device.get());
            device->loginHandle = 0;
            device->loginState = STATE_OFFLINE;
        }
        // The record is cleared before the data center state changes, like the order LoginDevice
        // keeps when logging in.
        dc->SetDeviceLoginState(deviceId, DC_LOGGED_OUT);
        SendGuiNotify(MSG_NTF_DEVICE_DISCONNECT, deviceId, 0);
        ResetAlarmState(deviceId);
        return 0;
    }
    // The connection was lost: release the old handle and let the worker log the device in again.
    if (device->loginHandle == 0)
        return -1;
    sdk->Logout(handle);
    {
        DEVICE_INFO::FieldLock fields(*device.get());
        device->loginHandle = 0;
    }
    dc->SetDeviceLoginState(deviceId, DC_CONNECTION_LOST);
    dc->SetDeviceStreamStates(deviceId, ChannelStreamState());
    qDebug() << "my loginout";
    {
        std::lock_guard<std::mutex> lock(m_retryMutex);
        // Queued without dueNow, so an idle worker waits one idle pause before the retry.
        AppendItemLocked(LoginRetryItem(deviceId));
    }
    ResetAlarmState(deviceId);
    return 0;
}

void CLoginDeviceMdl::OnDisconnect(int loginHandle, int fac)
{
    // Runs on the adapter's callback thread.
    qDebug() << "DisConnect lLoginID:" << loginHandle;
    // Handle 0 is what every logged-out device holds: it names no connection.
    if (loginHandle == 0)
        return;
    CDataCenter *dc = CDataCenter::GetInstance();
    // Held through the lookup, the state change and both sends, so LoginDevice's recording comes
    // wholly before or after.
    std::lock_guard<std::mutex> lock(m_lostMutex);
    DeviceRef device(dc->FindDeviceByLoginHandle(loginHandle, fac));
    if (!device) {
        // Perhaps the handle of the login under way, not recorded yet: that login hears of it.
        if (m_bLoginUnderWay)
            m_unheardLosses.insert(std::make_pair(fac, loginHandle));
        return;
    }
    const int deviceId = device->ID;
    dc->SetDeviceLoginState(deviceId, DC_CONNECTION_LOST);
    Inner_Msg_Envelope_t alarm;
    alarm.msg.msgId = MSG_NTF_DEVICE_ALARM;
    alarm.msg.kind = MSG_KIND_NOTIFY;
    // Disconnect alarm on channel 0, marked as a start and stamped with the current time in
    // seconds.
    AlarmNotify::channel(alarm.msg) = 0;
    AlarmNotify::alarmType(alarm.msg) = ALARM_TYPE_DISCONNECT;
    AlarmNotify::start(alarm.msg) = 1;
    AlarmNotify::device(alarm.msg) = deviceId;
    AlarmNotify::time(alarm.msg) = static_cast<intptr_t>(std::time(nullptr));
    alarm.srcModule = MODULE_LOGIN_DEVICE;
    alarm.dstModule = MODULE_GUI;
    SendMessage(&alarm);
    SendGuiNotify(MSG_NTF_DEVICE_DISCONNECT, deviceId, loginHandle);
}

void CLoginDeviceMdl::AlarmMessageProc(int loginHandle, int messageType, const char *data, int length, void *user)
{
    // The user is the per-factory object from RegisterCallbacks, so the adapter's number goes with
    // the handle; a null user is ignored.
    if (auto *adapter = static_cast<AdapterCallbackUser *>(user))
        adapter->module->OnDeviceMessage(loginHandle, messageType, data, length, adapter->fac);
}

void CLoginDeviceMdl::DisconnectProc(int loginHandle, int, int, void *user)
{
    // The two reserved arguments are not used.
    if (auto *adapter = static_cast<AdapterCallbackUser *>(user))
        adapter->module->OnDisconnect(loginHandle, adapter->fac);
}

int CLoginDeviceMdl::OnRequest(const Inner_Msg_Envelope_t *envelope)
{
    // Only login requests are handled; any other request gives -1.
    if (envelope->msg.msgId == MSG_LOGIN_DEVICE)
        return LoginRequest(envelope);
    return -1;
}

int CLoginDeviceMdl::OnNotify(const Inner_Msg_Envelope_t *envelope)
{
    const Inner_Msg_t &msg = envelope->msg;
    // Read with the DeviceMsg layout for every notification, before the id is known.
    const int deviceId = int(DeviceMsg::device(msg));
    switch (msg.msgId) {
    case MSG_AUTOLOGIN_ADD: AddAutoLogin(deviceId); break;
    case MSG_AUTOLOGIN_REMOVE: RemoveAutoLogin(deviceId); break;
    case MSG_AUTOLOGIN_REFRESH: RefreshAutoLogin(deviceId); break;
    case MSG_LOGOUT_DEVICE:
        LogoutDevice(deviceId, int(LogoutRequest::loginHandle(msg)), int(LogoutRequest::mode(msg)));
        break;
    default:
        // The cloud-account ids form a range, MSG_VENN_LOGIN to MSG_OLVAR_LOGIN; other unknown
        // notifications are ignored, and every notification returns 0.
        if (msg.msgId >= MSG_VENN_LOGIN && msg.msgId <= MSG_OLVAR_LOGIN)
            OnCloudNotify(envelope);
        break;
    }
    return 0;
}
