/*
 * Implements the adapter by turning each plug-in call into netsdk calls and routing the vendor's
 * callbacks back to the caller. Every live stream, playback and download gets a CFerrundStream in
 * m_streams under its vendor handle. The static callbacks find it with FindStream and enter it
 * only through a VendorCallScope on its gate, which RemoveStream closes. Playback and download
 * starts run one at a time and park their stream in m_pending, because the vendor can deliver data
 * before the start returns its handle. Recording downloads start a watchdog thread that checks
 * them for stalls until none is left.
 */
#include "SDK/Ferrund/CFerrundManager.h"

#include "SDK/Ferrund/FerrundRecords.h"
#include "SDK/common/AdapterText.h"
#include "platform/os/OsText.h"

#include <QThread>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

// Read at the end of every watchdog pass, so a new value applies from the next sleep.
std::atomic<int> CFerrundManager::s_watchIntervalMs{1000};

namespace {

// Maps the vendor's device type to the class put in LoginResultBlock.nDevType; six vendor types
// share class 6, and any unlisted type, including 0, gives 1.
int DeviceClass(int vendorType)
{
    switch (vendorType) {
    case 3:
    case 21:
    case 22:
    case 23:
    case 24:
    case 26: return 6;
    case 20: return 2;
    case 28: return 5;
    case 31: return 4;
    default: return 1;
    }
}

// Translates program PTZ command numbers to vendor numbers: 0–9 and 32–35 pass through, 11–15 and
// 37–49 drop by one (12 → 11, 40 → 39), 10 and 36 give -1, and anything else gives -2, the only
// value SendPtzCtrl turns away.
int VendorPtzCommand(int command)
{
    if (command >= 0 && command <= 9)
        return command;
    if (command == 10 || command == 36)
        return -1;
    if (command >= 11 && command <= 15)
        return command - 1;
    if (command >= 32 && command <= 35)
        return command;
    if (command >= 37 && command <= 49)
        return command - 1;
    return -2; // not supported
}

// The first substring found decides, in this order, so "IPNVR" gives 2, not 4; text with none of
// them, or empty text, gives 1.
int SearchDeviceType(const char *text)
{
    if (strstr(text, "IP"))
        return 2;
    if (strstr(text, "MIX") || strstr(text, "HVR"))
        return 5;
    if (strstr(text, "NVS") || strstr(text, "NVR"))
        return 4;
    return 1;
}

// Codes that are not alarms give -1, which OnMessage drops.
int AlarmType(int code)
{
    switch (code) {
    case NS_MSG_ALARM_IN: return ALARM_TYPE_INPUT;
    case NS_MSG_MOTION: return ALARM_TYPE_MOTION;
    case NS_MSG_VIDEO_LOSS: return ALARM_TYPE_VIDEO_LOSS;
    case NS_MSG_BLIND: return ALARM_TYPE_VIDEO_BLIND;
    case NS_MSG_DISK_FULL: return ALARM_TYPE_DISK_FULL;
    case NS_MSG_DISK_ERROR: return ALARM_TYPE_DISK_ERROR;
    default: return -1;
    }
}

} // namespace

// The runner's page argument is unused; RunQuery sizes its page from the query itself.
CFerrundManager::CFerrundManager()
    : m_query([this](const RecordQueryInfo &query, const CRecordSearchRunner::Page &) { return RunQuery(query); })
{
}

CFerrundManager::~CFerrundManager()
{
    // Set first, so RunQuery returns empty answers and StartWatch and RunWatch stop before the
    // threads are waited for.
    m_stopping = true;
    m_query.Wait();
    m_watchThread.wait();
    {
        // The empty lock waits for any thread still holding m_watchMutex to let go before the
        // members are destroyed.
        std::lock_guard<std::mutex> done(m_watchMutex);
    }
    NS_Cleanup();
    // The streams are dropped last, after NS_Cleanup, under the lock that FindStream takes.
    std::lock_guard<std::mutex> lock(m_streamLock);
    m_streams.clear();
}

bool CFerrundManager::InitSDK(int adapterId)
{
    // Search records carry the id the program knows the adapter by.
    m_adapterId = adapterId;
    // The adapter id is stored even when NS_Init fails. The message handler and net parameters are
    // set only for a positive result, yet any non-zero result counts as success.
    const int ok = NS_Init(&CFerrundManager::OnConnection, this);
    if (ok > 0) {
        NS_SetMessageProc(&CFerrundManager::OnMessage, this);
        const int32_t params[12] = {5000, 1000, 1, 0, 3000, 0, 1000};
        NS_SetNetParams(params);
    }
    return ok != 0;
}

int CFerrundManager::LoginDevice(const char *address, int port, const char *user, const char *password,
                                 LoginResultBlock *info)
{
    NsDeviceInfo device = {};
    int error = 0;
    // A login handle of 0 is failure. info is filled either way, so a failed login reports zero
    // counts and class 1.
    const int login = NS_Login(address, uint16_t(port), user, password, &device, &error);
    if (info) {
        info->nChannelCount = device.channelCount;
        info->nAlarmInCount = device.alarmInCount;
        info->nLoginInfo08 = device.alarmOutCount;
        info->nDevType = DeviceClass(device.deviceType);
    }
    if (login == 0)
        return 0;
    NS_StartListen(login);
    uint8_t config[NS_LOGIN_CFG_SIZE] = {};
    int returned = 0;
    // Waits up to 500 ms. For classes 6 and 4, nLoginInfo12 is the channel count; otherwise it is
    // read from the configuration block. If the read fails, both fields stay as the caller left
    // them.
    if (info && NS_GetConfig(login, NS_CFG_CHANNEL, -1, config, sizeof config, &returned, 500)) {
        info->nLoginInfo12 = info->nDevType == 6 || info->nDevType == 4 ? info->nChannelCount : config[182];
        info->nLoginInfo20 = config[183];
    }
    return login;
}

void CFerrundManager::Logout(int login)
{
    // What still runs on the login goes with it: its vendor streams, their stream objects (a
    // download's file is closed) and so the watchdog's work.
    std::vector<int> handles;
    {
        // Handles are gathered under the lock and stopped after it is released, because the stop
        // and RemoveStream take m_streamLock again.
        std::lock_guard<std::mutex> lock(m_streamLock);
        for (const auto &item : m_streams)
            if (item.second->Login() == login)
                handles.push_back(item.first);
    }
    for (int handle : handles) {
        // No adoption here, so a start that is still in progress keeps its pending stream.
        std::shared_ptr<CFerrundStream> stream = FindStream(handle, false);
        if (!stream)
            continue;
        // IsLive reflects SetOwner: true from StartRealPlay, false from StartRecorded.
        if (stream->IsLive())
            StopRealPlay(handle);
        else
            StopPlayback(handle);
        // Gone also when the vendor refused the stop.
        if (auto left = RemoveStream(handle))
            left->StopRecord();
    }
    NS_StopListen(login);
    NS_Logout(login);
}

void CFerrundManager::OnConnection(int login, int a, int b, void *user)
{
    // Forwards the login and the vendor's two values unchanged.
    static_cast<CFerrundManager *>(user)->m_callbacks.Disconnect(login, a, b);
}

void CFerrundManager::OnMessage(int code, int login, const char *data, int length, int, int, void *user)
{
    auto *self = static_cast<CFerrundManager *>(user);
    // A relogin request is answered here and never reaches the caller.
    if (code == NS_MSG_RELOGIN) {
        NS_Relogin(login);
        return;
    }
    const int type = AlarmType(code);
    // The alarm data length is clamped to 0..32: 100 gives 32 and -5 gives 0.
    if (type >= 0)
        self->m_callbacks.Alarm(login, type, data, std::min(std::max(length, 0), 32));
}

void CFerrundManager::SetMessageCallback(int type, void *callback, void *user)
{
    m_callbacks.Set(type, callback, user);
}

std::shared_ptr<CFerrundStream> CFerrundManager::RemoveStream(int handle)
{
    std::shared_ptr<CFerrundStream> stream;
    {
        // Erased under the lock, so later lookups miss the handle. Closing the gate afterwards
        // keeps callbacks that already hold the stream from entering it.
        std::lock_guard<std::mutex> lock(m_streamLock);
        auto it = m_streams.find(handle);
        if (it == m_streams.end())
            return nullptr;
        stream = it->second;
        m_streams.erase(it);
    }
    stream->gate.Close();
    return stream;
}

std::shared_ptr<CFerrundStream> CFerrundManager::FindStream(int handle, bool adoptPending)
{
    std::lock_guard<std::mutex> lock(m_streamLock);
    auto it = m_streams.find(handle);
    if (it != m_streams.end())
        return it->second;
    // Only the data and position callbacks adopt. The first unknown handle takes the pending
    // stream and clears m_pending, so later unknown handles get null. For example, data for handle
    // 7 that arrives before NS_PlayByFile returns 7 files the stream under 7.
    if (!adoptPending || !m_pending)
        return nullptr;
    // The first data of a playback or download whose start has not returned yet.
    auto stream = m_pending;
    m_pending.reset();
    m_streams[handle] = stream;
    return stream;
}

void CFerrundManager::OnStreamData(int handle, int, const uint8_t *data, int length, void *user)
{
    // The data type argument is ignored; every data block goes to the stream.
    auto stream = static_cast<CFerrundManager *>(user)->FindStream(handle, true);
    if (!stream)
        return;
    VendorCallScope call(stream->gate);
    if (call)
        stream->OnData(handle, data, length);
}

void CFerrundManager::OnPosition(int handle, int total, int position, void *user)
{
    // Adopts as well, since a position report can come before the first data.
    auto stream = static_cast<CFerrundManager *>(user)->FindStream(handle, true);
    if (!stream)
        return;
    VendorCallScope call(stream->gate);
    if (call)
        stream->OnVendorPosition(handle, total, position);
}

int CFerrundManager::StartRealPlay(int login, int channel, int streamType, int fourth, StreamDataCallback cb,
                                   void *user, int *error)
{
    // Stream types 0–4 go through this table with the channel as given (1 → kind 2). Any other
    // type is passed on unchanged with the channel minus one (7 on channel 3 → kind 7, channel 2).
    static const int kinds[] = {0, 2, 3, 4, 5};
    const int handle = streamType >= 0 && streamType <= 4 ? NS_RealPlay(login, channel, fourth, kinds[streamType])
                                                          : NS_RealPlay(login, channel - 1, fourth, streamType);
    // No handle is no stream, whatever the vendor's value.
    if (handle <= 0) {
        if (error)
            *error = QUVO_ERR_STREAM_START_FAILED;
        return 0;
    }
    auto stream = std::make_shared<CFerrundStream>(cb, nullptr, user);
    // Marks the stream live, which Logout uses to choose the stop call.
    stream->SetOwner(login, true);
    {
        std::lock_guard<std::mutex> lock(m_streamLock);
        // Registered before the data callback is set, so data that comes at once finds the stream.
        m_streams[handle] = stream;
    }
    if (NS_SetRealDataProc(handle, &CFerrundManager::OnStreamData, this) == 0) {
        // A stream whose data cannot reach the caller is not left running.
        NS_StopRealPlay(handle);
        RemoveStream(handle);
        if (error)
            *error = QUVO_ERR_LOGIN_OR_STREAM_REFUSED;
        return 0;
    }
    return handle;
}

int CFerrundManager::StopRealPlay(int handle)
{
    // Clearing the data callback first stops new data. The stream is removed only when the vendor
    // accepts the stop; otherwise it stays under its handle until Logout removes it anyway.
    NS_SetRealDataProc(handle, nullptr, nullptr);
    const int ok = NS_StopRealPlay(handle);
    if (ok)
        RemoveStream(handle);
    return ok;
}

int CFerrundManager::StartTalk(int login, const VG_TALK_PARAM *param, TalkDataCallback cb, void *user)
{
    // The vendor format block is 76 bytes: the first 12 are copied from param and the rest stay
    // zero.
    uint8_t format[76] = {};
    if (param)
        memcpy(format, param, 12);
    // The result of this first call is ignored; only the second call, with no buffer, decides
    // whether talk starts.
    NS_SetTalkFormat(login, 2, format);
    if (!NS_SetTalkFormat(login, 1, nullptr))
        return 0;
    const int talk = NS_StartTalk(login, cb, user);
    // A failed start releases the talk state again.
    if (talk == 0)
        NS_ReleaseTalk();
    return talk;
}

bool CFerrundManager::GetDevConfig(int login, int command, int channel, void *buffer)
{
    if (!buffer)
        return false;
    int returned = 0;
    // The ability block starts with an int32 count, followed by entries of NS_AUDIO_ENTRY bytes.
    // Three int32 fields at offsets 4, 8 and 12 of each entry are copied. The count is clamped to
    // 0..64, so 100 gives 64 and -3 gives 0.
    if (command == CFG_TALK_PARAM) {
        std::vector<uint8_t> ability(NS_AUDIO_ABILITY_SIZE, 0);
        if (!NS_QueryAbility(login, NS_QUERY_AUDIO, ability.data(), int(ability.size()), &returned, 1000))
            return false;
        auto *table = static_cast<VG_TALK_PARAM_TABLE *>(buffer);
        memset(table, 0, sizeof *table);
        int32_t count = 0;
        memcpy(&count, ability.data(), 4);
        count = std::clamp(count, 0, 64);
        table->nCount = count;
        for (int i = 0; i < count; ++i) {
            const uint8_t *entry = ability.data() + 4 + ptrdiff_t(i) * NS_AUDIO_ENTRY;
            memcpy(&table->entries[i].nAudioType, entry + 4, 4);
            memcpy(&table->entries[i].nBitsPerSample, entry + 8, 4);
            memcpy(&table->entries[i].nFormat, entry + 12, 4);
        }
        return true;
    }
    if (command == CFG_CHANNEL_NAME) {
        // The titles block holds 32 entries; the vendor is told so. Channel -1 is the vendor's
        // login configuration, not titles: the device's titles are read from channel 0 on.
        std::vector<char> titles(size_t(NS_TITLE_COUNT) * NS_TITLE_ENTRY, 0);
        if (!NS_GetConfig(login, NS_CFG_CHANNEL, std::max(channel, 0), titles.data(), int(titles.size()), &returned,
                          1000))
            return false;
        // An answer that holds no whole title is no names: the stored ones are kept.
        const int count = std::min<int>(NS_TITLE_COUNT, returned / NS_TITLE_ENTRY);
        if (count < 1)
            return false;
        auto *names = static_cast<VG_CHANNELNAME_CFG *>(buffer);
        for (int i = 0; i < count; ++i) {
            names->entries[i].nChannel = i;
            char title[65] = {};
            // Copies the 64 bytes after each entry's 4-byte lead into a 65-byte buffer, so the
            // title is always terminated. The UTF-8 buffer allows two bytes per input byte plus
            // two.
            memcpy(title, titles.data() + ptrdiff_t(i) * NS_TITLE_ENTRY + 4, 64);
            char utf8[2 * sizeof title + 2];
            AnsiToUtf8(title, utf8);
            CopyBounded(names->entries[i].szName, sizeof names->entries[i].szName, utf8);
        }
        return true;
    }
    if (command == CFG_NET_CONFIGURE) {
        std::vector<char> net(NS_NETWORK_SIZE, 0);
        const bool read = NS_GetConfig(login, NS_CFG_NETWORK, 0, net.data(), NS_NETWORK_SIZE, &returned, 2000) != 0;
        auto *config = static_cast<VG_NET_CONFIGURE *>(buffer);
        memset(config, 0, sizeof *config);
        // A read that brought no settings is no success.
        if (!read || returned != NS_NETWORK_SIZE)
            return false;
        // The port is at offset 22. The value at 24 is split into reserved[0] (low byte) and
        // reserved[1] (high byte), and reserved[4] is set to 1.
        uint16_t port = 0, second = 0;
        memcpy(&port, net.data() + 22, 2);
        memcpy(&second, net.data() + 24, 2);
        CopyBounded(config->szIp, sizeof config->szIp, net.data() + 32, 16);
        CopyBounded(config->szMask, sizeof config->szMask, net.data() + 48, 16);
        CopyBounded(config->szGateway, sizeof config->szGateway, net.data() + 64, 16);
        // The MAC text runs on into the port field, as the device record lays it out.
        memcpy(config->szDns, net.data() + 84, 32);
        config->dwPort = port;
        config->reserved[0] = uint8_t(second);
        config->reserved[1] = uint8_t(second >> 8);
        config->reserved[4] = 1;
        return true;
    }
    return false;
}

bool CFerrundManager::SetDevConfig(int login, int command, void *buffer, int mode)
{
    // Only network settings can be written. The device's current block is read, changed in place
    // and written back whole.
    if (command != CFG_NET_CONFIGURE || !buffer)
        return false;
    std::vector<char> net(NS_NETWORK_SIZE, 0);
    int returned = 0;
    const bool read = NS_GetConfig(login, NS_CFG_NETWORK, 0, net.data(), NS_NETWORK_SIZE, &returned, 2000) != 0;
    // Nothing is written without the device's own settings to change.
    if (!read || returned != NS_NETWORK_SIZE)
        return false;
    const auto *config = static_cast<const VG_NET_CONFIGURE *>(buffer);
    const uint16_t port = uint16_t(config->dwPort);
    CopyBounded(net.data() + 32, 16, config->szIp, sizeof config->szIp);
    memcpy(net.data() + 22, &port, 2);
    // Mode 1 with a non-zero port changes only the IP and the port; every other case also writes
    // the mask, the gateway, the 32 bytes at 84 and the two reserved bytes at 24. The IP is
    // written in every case.
    if (!(mode == 1 && config->dwPort != 0)) {
        CopyBounded(net.data() + 48, 16, config->szMask, sizeof config->szMask);
        CopyBounded(net.data() + 64, 16, config->szGateway, sizeof config->szGateway);
        memcpy(net.data() + 84, config->szDns, 32);
        memcpy(net.data() + 24, config->reserved, 2);
    }
    return NS_SetConfig(login, NS_CFG_NETWORK, 0, net.data(), NS_NETWORK_SIZE, 1000) != 0;
}

bool CFerrundManager::SendPtzCtrl(int login, int channel, int command, const VG_PTZ_PARAM *param)
{
    const int vendor = VendorPtzCommand(command);
    if (vendor == -2 || !param)
        return false;
    int value1 = param->nValue1, value2 = param->nValue2, value3 = param->nDwell;
    uint8_t stop = param->bStop;
    // The speed is halved and raised by one (7 → 4, 0 → 1). For 32–35 the halved value2 also
    // replaces value1.
    if (vendor >= 0 && vendor <= 9)
        value2 = value2 / 2 + 1;
    if (vendor >= 32 && vendor <= 35) {
        value2 = value2 / 2 + 1;
        value1 = value2;
    }
    // For vendor command 13, the stop flag becomes one of two dwell values and is then cleared.
    if (vendor == 13) {
        value3 = stop ? 0x60 : 0x4C;
        stop = 0;
    }
    return NS_PtzControl(login, channel, vendor, value1, value2, value3, stop) != 0;
}

bool CFerrundManager::IoControl(int login, int ioType, void *buffer, int length)
{
    // Maps ioType 0–3 to the vendor's I/O types (3 → 7); other values fail without a call.
    static const int types[] = {1, 2, 3, 7};
    if (ioType < 0 || ioType > 3)
        return false;
    return NS_IoControl(login, types[ioType], buffer, length) != 0;
}

int CFerrundManager::QueryRecordFile(const RecordQueryInfo *query, RecordQueryCallback cb, void *user)
{
    // The runner calls RunQuery on its own thread and reports through cb.
    return m_query.Start(query, cb, user);
}

CRecordSearchRunner::Answer CFerrundManager::RunQuery(const RecordQueryInfo &query)
{
    CRecordSearchRunner::Answer answer;
    // A page size below 1 gives DEFAULT_PAGE. The entry table is sized to the page before any
    // early return.
    const int page = query.nPageSize >= 1 ? query.nPageSize : DEFAULT_PAGE;
    answer.entries.resize(static_cast<size_t>(page));
    if (m_stopping)
        return answer;
    std::vector<NsFileEntry> vendor(static_cast<size_t>(page));
    const NsDateTime start = FerrundDateTime(query.tStart);
    const NsDateTime end = FerrundDateTime(query.tEnd);
    int count = 0;
    // The vendor is given the buffer size in bytes and waits up to 4000 ms.
    const int found = NS_FindFile(query.nLoginHandle, query.nChannel, query.nRecordType, &start, &end, 0, vendor.data(),
                                  int(page * sizeof(NsFileEntry)), &count, 4000, 0);
    if (found <= 0)
        return answer;
    // Never more than the table holds, whatever the vendor says it found.
    answer.count = std::clamp(count, 0, page);
    for (int i = 0; i < answer.count; ++i)
        FerrundFileEntry(query, vendor[size_t(i)], &answer.entries[size_t(i)]);
    return answer;
}

int CFerrundManager::StartRecorded(int login, const VG_Record_File_Info *file, int channel, quvo_time_t start,
                                   quvo_time_t end, const std::shared_ptr<CFerrundStream> &stream)
{
    // Serialises starts, so at most one stream is pending at a time.
    std::lock_guard<std::mutex> starting(m_startMutex);
    stream->SetOwner(login, false);
    {
        std::lock_guard<std::mutex> lock(m_streamLock);
        // Set before the vendor call, so callbacks during the call can adopt the stream.
        m_pending = stream;
    }
    int handle = 0;
    if (file) {
        const NsFileEntry entry = FerrundVendorEntry(*file);
        handle =
            NS_PlayByFile(login, &entry, 0, &CFerrundManager::OnPosition, this, &CFerrundManager::OnStreamData, this);
    } else {
        const NsDateTime from = FerrundDateTime(start);
        const NsDateTime to = FerrundDateTime(end);
        handle = NS_PlayByTime(login, channel, &from, &to, 0, &CFerrundManager::OnPosition, this,
                               &CFerrundManager::OnStreamData, this);
    }
    std::lock_guard<std::mutex> lock(m_streamLock);
    // emplace does not overwrite, so a stream already adopted under the same handle stays. Any
    // non-positive handle is returned as 0.
    m_pending.reset();
    if (handle > 0)
        m_streams.emplace(handle, stream); // kept when its first data already put it there
    return handle > 0 ? handle : 0;
}

int CFerrundManager::PlaybackByRecordFile(int login, const VG_Record_File_Info *file, PlayPosCallback posCb,
                                          StreamDataCallback dataCb, void *user)
{
    if (!file)
        return 0;
    return StartRecorded(login, file, 0, 0, 0, std::make_shared<CFerrundStream>(dataCb, posCb, user));
}

int CFerrundManager::PlaybackByTime(int login, int channel, quvo_time_t start, quvo_time_t end, PlayPosCallback posCb,
                                    StreamDataCallback dataCb, void *user)
{
    return StartRecorded(login, nullptr, channel, start, end, std::make_shared<CFerrundStream>(dataCb, posCb, user));
}

int CFerrundManager::DownLoadByRecordFile(int login, const VG_Record_File_Info *file, const char *localPath,
                                          PlayPosCallback posCb, void *user)
{
    if (!file || !localPath)
        return 0;
    if (file->bPicture) {
        // The vendor writes a picture itself and reports to the caller.
        const NsFileEntry entry = FerrundVendorEntry(*file);
        // The vendor's result is returned as is, and no stream or watchdog is involved.
        return NS_DownloadToFile(login, &entry, localPath, posCb, user);
    }
    auto stream = std::make_shared<CFerrundStream>(nullptr, posCb, user);
    // The size in KiB becomes bytes, capped at UINT32_MAX: 5,000,000 KiB gives 5,120,000,000,
    // which is capped to 4,294,967,295.
    stream->SetTotal(uint32_t(std::min<uint64_t>(uint64_t(file->dwFileSize) * 1024, UINT32_MAX)));
    if (!stream->StartRecord(localPath))
        return 0;
    const int handle = StartRecorded(login, file, 0, 0, 0, stream);
    // When the start fails, the opened file is closed and deleted, so no empty file is left.
    if (!handle) {
        stream->StopRecord();
        remove(localPath);
        return 0;
    }
    // Started only after the stream is registered, so the watchdog's first pass can see it.
    StartWatch();
    return handle;
}

bool CFerrundManager::StopPlayback(int handle)
{
    // Handle 0 is no playback.
    if (handle == 0)
        return false;
    const bool ok = NS_StopPlay(handle) != 0;
    // The stream is removed even when the vendor refused the stop, unlike StopRealPlay. StopRecord
    // closes a download's file.
    if (auto stream = RemoveStream(handle))
        stream->StopRecord();
    return ok;
}

void CFerrundManager::StartWatch()
{
    std::lock_guard<std::mutex> lock(m_watchMutex);
    // Only one watchdog runs at a time. RunWatch clears the flag under this same mutex, so a
    // download registered after its last scan starts a new thread here.
    if (m_watchRunning || m_stopping)
        return;
    m_watchRunning = true;
    // Waits for the previous run's thread to finish before the thread object is reused.
    m_watchThread.wait();
    m_watchThread.setCallback(&CFerrundManager::WatchThreadMain, reinterpret_cast<intptr_t>(this));
    m_watchThread.start(QThread::InheritPriority);
}

void CFerrundManager::WatchThreadMain(intptr_t self)
{
    reinterpret_cast<CFerrundManager *>(self)->RunWatch();
}

// Looks at every recording download until none is left.
void CFerrundManager::RunWatch()
{
    for (;;) {
        std::vector<std::pair<int, std::shared_ptr<CFerrundStream>>> recording;
        {
            // m_watchMutex is taken before m_streamLock, the same order StartWatch uses. The
            // shared pointers are copied, so a stream removed during the check still lives.
            std::lock_guard<std::mutex> watch(m_watchMutex);
            std::lock_guard<std::mutex> lock(m_streamLock);
            for (const auto &item : m_streams)
                if (item.second->IsRecording())
                    recording.emplace_back(item);
            if (recording.empty() || m_stopping) {
                m_watchRunning = false;
                return;
            }
        }
        // Wall-clock seconds, taken once for the whole pass.
        const int64_t now = int64_t(time(nullptr));
        for (const auto &item : recording) {
            VendorCallScope call(item.second->gate);
            if (call)
                item.second->CheckStall(item.first, now);
        }
        recording.clear();
        QThread::msleep(static_cast<unsigned long>(s_watchIntervalMs.load()));
    }
}

void CFerrundManager::OnSearch(const NsSearchRecord *record, void *user)
{
    auto *self = static_cast<CFerrundManager *>(user);
    if (!record)
        return;
    char ip[sizeof record->ip + 1] = {};
    memcpy(ip, record->ip, sizeof record->ip);
    // Skips records whose IP text is longer than 16 characters or contains "::".
    if (strlen(ip) > 16 || strstr(ip, "::"))
        return;
    // The device type is copied into a terminated buffer before the substring tests in
    // SearchDeviceType.
    char type[sizeof record->deviceType + 1] = {};
    memcpy(type, record->deviceType, sizeof record->deviceType);
    VG_SEARCH_DEVICE_INFO r =
        CSearchResults::Entry(DefaultUserName(), "qirnu", uint32_t(SearchDeviceType(type)), self->m_adapterId);
    CopyBounded(r.szDevIP, sizeof r.szDevIP, ip, 16);
    if (record->name[0])
        CopyBounded(r.szDevName, sizeof r.szDevName, record->name, 32);
    else
        CopyBounded(r.szDevName, sizeof r.szDevName, ip, 16);
    CopyBounded(r.szMac, sizeof r.szMac, record->mac, 40);
    r.dwPort = uint32_t(record->port);
    self->m_found.Add(r, false);
}

bool CFerrundManager::SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count, int waitMs)
{
    // Clears earlier results. OnSearch adds records on the vendor's thread while this thread
    // sleeps for waitMs; a negative wait becomes 0.
    m_found.Begin();
    const int search = NS_StartSearch(&CFerrundManager::OnSearch, this, 0);
    if (search > 0) {
        QThread::msleep(static_cast<unsigned long>(std::max(0, waitMs)));
        NS_StopSearch(search);
    }
    // Results gathered while out is null are not copied; count is set only when at least one
    // device was found.
    if (!out)
        return false;
    const int found = m_found.CopyTo(out);
    if (found == 0)
        return false;
    if (count)
        *count = found;
    return true;
}
