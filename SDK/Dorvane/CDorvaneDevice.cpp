/*
 * Wraps one logged-in device of the vendor's QV_NET library: login, live video with one shared
 * alarm subscription, two-way talk, network, time, key-frame and PTZ settings, record search,
 * playback and a single clip download. The vendor calls back on its own threads through static
 * functions that get this device as the user pointer; they look up per-stream state (Live,
 * Playback, DownloadState) in maps guarded by m_streamMutex and reach the caller's callback only
 * through a VendorCallScope on that state's gate, which the stop methods close after removing the
 * state. Lost connections and alarms go to the CDorvaneManager with the login id. Login must
 * succeed first, since every other call uses m_loginId.
 */
#include "SDK/Dorvane/CDorvaneDevice.h"

#include "SDK/Dorvane/CDorvaneManager.h"
#include "SDK/Dorvane/DorvaneRecords.h"
#include "platform/os/OsText.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// The three sizes are the byte lengths the device-info, network and time blocks are read and
// written with; LOGIN_TIMEOUT_MS bounds the vendor's login wait.
enum { LOGIN_TIMEOUT_MS = 5000, DEVICE_INFO_SIZE = 372, NETWORK_SIZE = 188, TIME_SIZE = 76 };

// memcpy writes the int at any byte offset without alignment or aliasing concerns; there is no
// bounds check, so the offset must leave four bytes in the buffer.
void PutInt(void *buffer, int at, int32_t value)
{
    memcpy(static_cast<char *>(buffer) + at, &value, sizeof value);
}

// Reads back the same way; the caller keeps offset plus four within the buffer.
int32_t GetInt(const void *buffer, int at)
{
    int32_t v = 0;
    memcpy(&v, static_cast<const char *>(buffer) + at, sizeof v);
    return v;
}

// Four octets of a dotted text; 0.0.0.0 when it has fewer than three dots.
void ParseOctets(const char *text, int octets[4])
{
    octets[0] = octets[1] = octets[2] = octets[3] = 0;
    // With fewer than three dots all four stay 0, e.g. "10.0.1" gives 0.0.0.0.
    if (std::count(text, text + strlen(text), '.') < 3)
        return;
    const char *p = text;
    // Each part keeps at most three characters and skips the rest up to the dot, so "1234.5.6.7"
    // gives 123, 5, 6, 7; values are not limited to 255, and atoi turns a non-numeric part into 0.
    for (int i = 0; i < 4; ++i) {
        char part[4] = {};
        int n = 0;
        while (*p && *p != '.' && n < 3)
            part[n++] = *p++;
        octets[i] = atoi(part);
        while (*p && *p != '.')
            ++p;
        if (*p == '.')
            ++p;
    }
}

// Maps the caller's PTZ command number to the vendor's code; any number not listed, such as 10 or
// 11, gives 0, which SendPtz treats as unsupported.
int VendorPtzCommand(int command)
{
    switch (command) {
    case 0: return 0x1001;
    case 1: return 0x1002;
    case 2: return 0x1003;
    case 3: return 0x1004;
    case 4: return 0x1008;
    case 5: return 0x1007;
    case 6: return 0x1006;
    case 7: return 0x1005;
    case 8: return 0x100A;
    case 9: return 0x1009;
    case 12: return 0x100C;
    case 32: return 0x1020;
    case 33: return 0x1021;
    case 34: return 0x1022;
    case 35: return 0x1023;
    default: return 0;
    }
}

// Codes match exactly, so an unlisted code gives -1 and OnAlarm drops it; a combined code such as
// 4|16 = 20 matches nothing.
int AlarmType(int code)
{
    switch (code) {
    case 4: return ALARM_TYPE_MOTION;
    case 16: return ALARM_TYPE_VIDEO_BLIND;
    case 32: return ALARM_TYPE_VIDEO_LOSS;
    case 64: return ALARM_TYPE_DISK_ERROR;
    case 128: return ALARM_TYPE_SYSTEM;
    default: return -1;
    }
}

} // namespace

// The record-search runner calls RunSearch on this device with its query and a function that sends
// each full page.
CDorvaneDevice::CDorvaneDevice(CDorvaneManager *manager)
    : m_manager(manager), m_search([this](const RecordQueryInfo &query, const CRecordSearchRunner::Page &page) {
          return RunSearch(query, page);
      })
{
}

CDorvaneDevice::~CDorvaneDevice()
{
    // Waits for a running record search before the members it reads go away, then closes a
    // download file that was never stopped.
    m_search.Wait();
    if (m_download && m_download->out)
        fclose(m_download->out);
}

int CDorvaneDevice::Login(const char *address, int port, const char *user, const char *password, LoginResultBlock *info)
{
    // A null address or user, or a negative port, gives 0; a null password is sent as an empty
    // one.
    if (!address || port < 0 || !user)
        return 0;
    int loginId = 0;
    unsigned char deviceOut[152] = {};
    const QvLoginParam param = {{0, 2, 0, 0}};
    // Lost connections come back through OnDisconnect with this device as user; a nonzero result
    // returns 0 and leaves the stored login untouched.
    if (QV_NET_Login(&loginId, user, password ? password : "", address, static_cast<uint16_t>(port), param,
                     LOGIN_TIMEOUT_MS, &CDorvaneDevice::OnDisconnect, deviceOut, this)
        != 0)
        return 0;
    m_loginId = loginId;
    m_address = address;
    m_port = port;
    // The defaults stay when the device-info query fails, so the caller gets one channel; on
    // success the channel count comes from byte 368 of that block.
    if (info) {
        info->nChannelCount = 1;
        info->nDigitChannel = 1;
        info->nLoginInfo20 = 1;
        info->nReserved24 = 1;
        info->nDevType = 2;
        std::vector<char> device(DEVICE_INFO_SIZE, 0);
        int length = DEVICE_INFO_SIZE;
        if (QV_NET_GetServerConfig(loginId, QV_QUERY_DEVICE_INFO, device.data(), &length) == 0)
            info->nChannelCount = GetInt(device.data(), 368);
    }
    return loginId;
}

void CDorvaneDevice::Logout()
{
    // The alarm handle is taken and cleared under the lock and stopped outside it; resetting
    // m_alarmUsers makes a later StopRealPlay clamp at zero and find no handle to stop.
    int alarm = 0;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        alarm = m_alarmHandle;
        m_alarmHandle = 0;
        m_alarmUsers = 0;
    }
    if (alarm)
        QV_NET_StopStream(alarm);
    QV_NET_Logout(m_loginId);
}

void CDorvaneDevice::OnDisconnect(int, int event, void *user)
{
    auto *self = static_cast<CDorvaneDevice *>(user);
    // Only the lost event is reported, with the login id and port.
    if (event == QV_LOST_EVENT)
        self->m_manager->ReportDisconnect(self->m_loginId, self->m_port);
}

int CDorvaneDevice::StartRealPlay(int channel, int streamType, StreamDataCallback cb, void *user, int *error)
{
    // Stream types 0 and 1 both use selector 0; any other type uses 1, e.g. type 2 gives 1.
    const int selector = (streamType == 0 || streamType == 1) ? 0 : 1;
    // Serializing starts keeps at most one Live in m_pendingLive, so OnStreamData can hand it to
    // the first unknown handle that delivers video.
    std::lock_guard<std::mutex> start(m_startMutex);
    auto live = std::make_shared<Live>(streamType, cb, user);
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        // Frames can arrive before QV_NET_StartStream returns the handle; publishing the Live as
        // pending lets OnStreamData attach it.
        m_pendingLive = live;
    }
    int handle = 0;
    const int result = QV_NET_StartStream(&handle, m_loginId, channel, QV_MASK_MEDIA, selector, 0,
                                          &CDorvaneDevice::OnStreamData, nullptr, this);
    bool subscribe = false;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        // Cleared whether or not the start worked, so no later unknown handle can take this Live.
        m_pendingLive.reset();
        if (result != 0) {
            if (error)
                *error = QUVO_ERR_STREAM_START_FAILED;
            return 0;
        }
        // A stream stopped from inside its first callback, before its start returned, stays stopped.
        if (live->stopped)
            return handle;
        m_streams.emplace(handle, live); // kept when its first frame already put it there
        // Marks the stream as counted in m_alarmUsers; a stream stopped before this point is never
        // counted, so StopRealPlay decrements only for counted ones.
        live->alarmUser = true;
        // Only the step from zero to one user subscribes.
        subscribe = m_alarmUsers++ == 0;
    }
    // One alarm subscription for all live streams of the device, so an alarm comes once.
    if (subscribe) {
        int alarm = 0;
        // Subscribes on channel 0 with the alarm mask; a failed subscription leaves m_alarmHandle
        // at 0.
        if (QV_NET_StartStream(&alarm, m_loginId, 0, QV_MASK_ALARMS, selector, 0, nullptr, &CDorvaneDevice::OnAlarm,
                               this)
            == 0) {
            bool unwanted = false;
            {
                std::lock_guard<std::mutex> lock(m_streamMutex);
                // Every stream may have stopped while the subscription was being made.
                unwanted = m_alarmUsers == 0;
                if (!unwanted)
                    m_alarmHandle = alarm;
            }
            if (unwanted)
                QV_NET_StopStream(alarm);
        }
    }
    return handle;
}

void CDorvaneDevice::StopRealPlay(int stream)
{
    // The vendor stop is called without m_streamMutex held, since OnStreamData takes that lock.
    std::shared_ptr<Live> live;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        auto it = m_streams.find(stream);
        // A handle never started or already stopped returns without calling the vendor.
        if (it == m_streams.end())
            return;
        live = it->second;
    }
    QV_NET_StopStream(stream);
    int alarm = 0;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        m_streams.erase(stream);
        // Lets a StartRealPlay still running for this stream see it stopped and leave it out of
        // the table.
        live->stopped = true;
        // The last counted stream takes the alarm handle to stop; the <= 0 test and reset cover a
        // count Logout already zeroed.
        if (live->alarmUser && --m_alarmUsers <= 0) {
            m_alarmUsers = 0;
            alarm = m_alarmHandle;
            m_alarmHandle = 0;
        }
    }
    // Callbacks that fetched this Live earlier pass its gate through VendorCallScope before
    // reaching the reframer.
    live->gate.Close();
    if (alarm)
        QV_NET_StopStream(alarm);
}

void CDorvaneDevice::OnStreamData(int handle, int dataType, const char *data, int length, uint32_t stampLow,
                                  uint32_t stampHigh, const QvFrameInfo *info, void *user)
{
    auto *self = static_cast<CDorvaneDevice *>(user);
    // A lost packet with no data and length QV_LOST_EVENT reports the disconnect; any other lost
    // packet is dropped.
    if (dataType == QV_DATA_LOST) {
        if (!data && length == QV_LOST_EVENT)
            self->m_manager->ReportDisconnect(self->m_loginId, self->m_port);
        return;
    }
    // Only video goes on; audio and other types are dropped here.
    if (dataType != QV_DATA_VIDEO)
        return;
    std::shared_ptr<Live> live;
    {
        std::lock_guard<std::mutex> lock(self->m_streamMutex);
        auto it = self->m_streams.find(handle);
        if (it != self->m_streams.end()) {
            live = it->second;
        } else if (self->m_pendingLive) {
            // The first frames of a stream whose start has not returned yet.
            live = self->m_pendingLive;
            self->m_pendingLive.reset();
            self->m_streams[handle] = live;
        }
    }
    if (!live)
        return;
    VendorCallScope call(live->gate);
    if (call)
        live->reframer.OnVideoData(handle, dataType, data, length, info, uint64_t(stampHigh) << 32 | stampLow);
}

void CDorvaneDevice::OnAlarm(int, int code, int, int, int, int, void *user)
{
    auto *self = static_cast<CDorvaneDevice *>(user);
    const int type = AlarmType(code);
    if (type >= 0)
        self->m_manager->ReportAlarm(self->m_loginId, type);
}

int CDorvaneDevice::StartTalk(TalkDataCallback cb, void *user)
{
    {
        // Set before the vendor start so the earliest audio finds the callback, and cleared again
        // on failure.
        std::lock_guard<std::mutex> lock(m_streamMutex);
        m_talkCallback = cb;
        m_talkUser = user;
    }
    if (QV_NET_StartTalk(m_loginId, &CDorvaneDevice::OnTalk, this) != 0) {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        m_talkCallback = nullptr;
        m_talkUser = nullptr;
        return 0;
    }
    return m_loginId;
}

bool CDorvaneDevice::StopTalk()
{
    QV_NET_StopTalk(m_loginId);
    std::lock_guard<std::mutex> lock(m_streamMutex);
    m_talkCallback = nullptr;
    m_talkUser = nullptr;
    return true;
}

void CDorvaneDevice::OnTalk(int, int dataType, const char *data, int length, int, int, const QvFrameInfo *info,
                            void *user)
{
    auto *self = static_cast<CDorvaneDevice *>(user);
    TalkDataCallback cb = nullptr;
    void *cbUser = nullptr;
    {
        std::lock_guard<std::mutex> lock(self->m_streamMutex);
        cb = self->m_talkCallback;
        cbUser = self->m_talkUser;
    }
    // The talk handle the caller holds is the login id.
    if (dataType == QV_DATA_AUDIO && cb && info && info->audio == 1)
        cb(self->m_loginId, data, length, 0, cbUser);
}

int CDorvaneDevice::SendTalkData(const char *data, int length)
{
    QV_NET_SendTalkData(m_loginId, data, length, 0, 0);
    return 1;
}

bool CDorvaneDevice::SetNetConfig(const VG_NET_CONFIGURE *config)
{
    if (!config)
        return false;
    // Read-modify-write: the current block is fetched first, with its size in the first int, so
    // fields not written here keep the device's values.
    std::vector<char> buffer(NETWORK_SIZE, 0);
    PutInt(buffer.data(), 0, NETWORK_SIZE);
    int length = NETWORK_SIZE;
    if (QV_NET_GetServerConfig(m_loginId, QV_QUERY_NETWORK, buffer.data(), &length) != 0)
        return false;
    // One byte larger and zeroed, so a full-length szIp still ends in a terminator.
    char ip[sizeof config->szIp + 1] = {};
    memcpy(ip, config->szIp, sizeof config->szIp);
    const char *lastDot = strrchr(ip, '.');
    // An empty ip, one without a dot, or one starting with its only dot is rejected.
    if (ip[0] == '\0' || !lastDot || lastDot == ip)
        return false;
    const std::string gateway = std::string(ip, size_t(lastDot - ip)) + ".1";
    int octets[4];
    ParseOctets(ip, octets);
    for (int i = 0; i < 4; ++i)
        PutInt(buffer.data(), 8 + 4 * i, octets[i]);
    ParseOctets(gateway.c_str(), octets);
    for (int i = 0; i < 4; ++i)
        PutInt(buffer.data(), 40 + 4 * i, octets[i]);
    PutInt(buffer.data(), 156, static_cast<int32_t>(config->dwPort));
    PutInt(buffer.data(), 4, 2);
    PutInt(buffer.data(), 184, 1);
    const int result = QV_NET_SetServerConfig(m_loginId, QV_CMD_NETWORK, buffer.data(), NETWORK_SIZE);
    // QV_ERR_NO_CHANGE counts as success, so setting the values the device already has returns
    // true.
    return result == 0 || result == QV_ERR_NO_CHANGE;
}

bool CDorvaneDevice::MakeKeyFrame(int channel, int streamType)
{
    // The block starts with its own byte length, 16, then channel and stream type.
    const int32_t block[4] = {16, channel, streamType, 0};
    return QV_NET_SetServerConfig(m_loginId, QV_CMD_KEY_FRAME, block, sizeof block) == 0;
}

bool CDorvaneDevice::SendPtz(int channel, int command, const VG_PTZ_PARAM *param, int value)
{
    const int vendor = VendorPtzCommand(command);
    if (vendor == 0)
        return false;
    // The value is clamped to 0..4, e.g. 7 becomes 4; with bStop set the stop command is sent with
    // the same block, and true only means the command was known.
    const int32_t block[4] = {16, channel, vendor, std::clamp(value, 0, 4)};
    QV_NET_SetServerConfig(m_loginId, param && param->bStop ? QV_CMD_PTZ_STOP : vendor, block, sizeof block);
    return true;
}

void CDorvaneDevice::SynDeviceTime()
{
    // Read-modify-write of the time block; a failed query changes nothing on the device.
    std::vector<char> buffer(TIME_SIZE, 0);
    int length = TIME_SIZE;
    if (QV_NET_GetServerConfig(m_loginId, QV_QUERY_TIME, buffer.data(), &length) != 0)
        return;
    const time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two adjustments.
    PutInt(buffer.data(), 4, local.tm_year + 1900);
    PutInt(buffer.data(), 8, local.tm_mon + 1);
    PutInt(buffer.data(), 12, local.tm_mday);
    // The clock field always takes the hour of the day; the 12-hour byte only says how the
    // device shows it, and is left as the device has it.
    PutInt(buffer.data(), 16, local.tm_hour);
    PutInt(buffer.data(), 20, local.tm_min);
    PutInt(buffer.data(), 24, local.tm_sec);
    QV_NET_SetServerConfig(m_loginId, QV_CMD_TIME, buffer.data(), TIME_SIZE);
}

int CDorvaneDevice::QueryRecords(const RecordQueryInfo *query, RecordQueryCallback cb, void *user)
{
    return m_search.Start(query, cb, user);
}

CRecordSearchRunner::Answer CDorvaneDevice::RunSearch(const RecordQueryInfo &query,
                                                      const CRecordSearchRunner::Page &sendPage)
{
    CRecordSearchRunner::Answer answer;
    QvFileList list = {};
    // A failed vendor search returns the Answer as constructed; a successful one with no entries
    // returns count 0.
    const int result = QV_NET_SearchAVFileList(m_loginId, DorvaneRangeFromQuery(query), &list);
    if (result != 0)
        return answer;
    const int count = list.entries ? std::max(0, list.count) : 0;
    // Nothing found is an answer too.
    answer.count = 0;
    if (count == 0)
        return answer;
    // A page size below 1 means one page of everything; with 25 files and pages of 10, two pages
    // of 10 go through sendPage and the last 5 are returned.
    const int pageSize = query.nPageSize >= 1 ? query.nPageSize : count;
    std::vector<VG_Record_File_Info> page(static_cast<size_t>(std::min(pageSize, count)));
    std::vector<std::vector<char>> names;
    for (int first = 0; first < count; first += pageSize) {
        const int n = std::min(pageSize, count - first);
        memset(page.data(), 0, page.size() * sizeof(VG_Record_File_Info));
        for (int i = 0; i < n; ++i) {
            const QvFileEntry &entry = list.entries[first + i];
            DorvaneFileEntry(query, entry, m_address.c_str(), &page[i]);
            // Every name is copied aside so the vendor list can be freed by name after all pages
            // are built.
            names.emplace_back(entry.fileName, entry.fileName + sizeof entry.fileName);
        }
        if (first + n < count) {
            sendPage(page.data(), n);
        } else {
            // The whole vector is returned, with only its first n entries filled; memset zeroed
            // the rest.
            answer.entries = page;
            answer.count = n;
        }
    }
    // The items point into names, which lives until after the free call.
    std::vector<QvNameItem> items(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        items[i].fileName = names[i].data();
    QvNameList nameList = {static_cast<int32_t>(items.size()), items.data()};
    QV_NET_FreeAVFileList(m_loginId, &nameList);
    return answer;
}

int CDorvaneDevice::StartPlayback(const QvTimeRange &range, int total, PlayPosCallback posCb, StreamDataCallback dataCb,
                                  void *user)
{
    int handle = 0;
    // A zero handle counts as a failure too.
    if (QV_NET_PlayBackByTime(&handle, m_loginId, range) != 0 || handle == 0)
        return 0;
    // The entry is in m_playbacks before the data callback is installed, so the first OnPlayData
    // finds it.
    auto playback = std::make_shared<Playback>(dataCb, user);
    playback->pos = posCb;
    playback->user = user;
    playback->total = total;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        m_playbacks[handle] = playback;
    }
    QV_NET_SetPlayBackDataCallBack(handle, this, &CDorvaneDevice::OnPlayData);
    return handle;
}

int CDorvaneDevice::PlaybackByRecordFile(const VG_Record_File_Info *file, PlayPosCallback posCb,
                                         StreamDataCallback dataCb, void *user)
{
    if (!file)
        return 0;
    // The file size is clamped to INT32_MAX to fit the int total that OnPlayData reports at the
    // end.
    return StartPlayback(DorvaneRangeFromFile(*file), static_cast<int>(std::min<uint32_t>(file->dwFileSize, INT32_MAX)),
                         posCb, dataCb, user);
}

int CDorvaneDevice::PlaybackByTime(int channel, quvo_time_t start, quvo_time_t end, PlayPosCallback posCb,
                                   StreamDataCallback dataCb, void *user)
{
    // An empty or reversed range returns 0 without calling the vendor; otherwise end - start
    // becomes the total.
    if (end <= start)
        return 0;
    return StartPlayback(DorvaneRangeFromTimes(channel, start, end), end - start, posCb, dataCb, user);
}

bool CDorvaneDevice::HasPlayback(int handle)
{
    std::lock_guard<std::mutex> lock(m_streamMutex);
    return m_playbacks.count(handle) != 0;
}

void CDorvaneDevice::StopPlayback(int handle)
{
    // The vendor stop runs even for a handle not in the table.
    QV_NET_StopPlayBack(handle);
    std::shared_ptr<Playback> playback;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        auto it = m_playbacks.find(handle);
        if (it == m_playbacks.end())
            return;
        playback = it->second;
        m_playbacks.erase(it);
    }
    playback->gate.Close();
}

void CDorvaneDevice::OnPlayData(int handle, int dataType, const char *data, int length, void *user)
{
    auto *self = static_cast<CDorvaneDevice *>(user);
    std::shared_ptr<Playback> playback;
    {
        std::lock_guard<std::mutex> lock(self->m_streamMutex);
        auto it = self->m_playbacks.find(handle);
        if (it == self->m_playbacks.end())
            return;
        playback = it->second;
    }
    VendorCallScope call(playback->gate);
    if (!call)
        return;
    // The frames carry their own headers and times: the play library reads them as they are.
    if (dataType == QV_DATA_VIDEO && playback->data && data && length > 0)
        playback->data(handle, QV_DATA_VIDEO, data, length, playback->user);
    else if (dataType == QV_DATA_END && playback->pos)
        playback->pos(handle, playback->total, -1, playback->user);
}

int CDorvaneDevice::Download(const VG_Record_File_Info *file, const char *localPath, PlayPosCallback posCb, void *user)
{
    if (!file || !localPath)
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        // A second download while one is registered returns 0.
        if (m_download)
            return 0; // the vendor downloads one clip per login at a time
    }
    auto download = std::make_shared<DownloadState>();
    // The file is opened before any state is registered, so a failed open leaves nothing to undo.
    download->out = fopen(localPath, "wb");
    if (!download->out)
        return 0;
    download->pos = posCb;
    download->user = user;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        m_download = download;
    }
    // The callback is set before the clip is requested so the earliest data finds m_download.
    QV_NET_SetFileDataCallBackVMS(m_loginId, this, &CDorvaneDevice::OnFileData);
    QvDownloadBlock block = {};
    CopyBounded(block.fileName, sizeof block.fileName, file->szFileName, sizeof file->szFileName);
    block.flags = DOWNLOAD_FLAGS;
    // Here 0 from the vendor means failure: the state is dropped and the empty file closed and
    // removed; otherwise the login id is the download handle.
    if (QV_NET_VodDownloadClipVMS(m_loginId, block) == 0) {
        {
            std::lock_guard<std::mutex> lock(m_streamMutex);
            m_download.reset();
        }
        fclose(download->out);
        download->out = nullptr;
        remove(localPath);
        return 0;
    }
    return m_loginId;
}

void CDorvaneDevice::StopDownload()
{
    QV_NET_StopDownLoadVideoFile(m_loginId);
    std::shared_ptr<DownloadState> download;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        // Swapping takes the state out, so later OnFileData calls find none.
        download.swap(m_download);
    }
    if (!download)
        return;
    download->gate.Close();
    // Closed under the lock OnFileData writes under; the null out makes a late callback return.
    std::lock_guard<std::mutex> lock(m_streamMutex);
    if (download->out) {
        fclose(download->out);
        download->out = nullptr;
    }
}

void CDorvaneDevice::ReportDownload(const std::shared_ptr<DownloadState> &download, int position)
{
    // Positions go out against a total of 100: percent 0..99, -1 for done, -2 for failure.
    if (download->pos)
        download->pos(m_loginId, 100, position, download->user);
}

void CDorvaneDevice::OnFileData(int, int dataType, const char *data, int length, int64_t done, int64_t total,
                                void *user)
{
    auto *self = static_cast<CDorvaneDevice *>(user);
    std::shared_ptr<DownloadState> download;
    {
        std::lock_guard<std::mutex> lock(self->m_streamMutex);
        download = self->m_download;
    }
    if (!download)
        return;
    VendorCallScope call(download->gate);
    if (!call || download->over)
        return;
    // -3 is a value ReportDownload never gets.
    int report = -3; // nothing to report
    {
        std::lock_guard<std::mutex> lock(self->m_streamMutex);
        if (!download->out)
            return;
        if (dataType == QV_FILE_DATA) {
            if (!data || length <= 0 || fwrite(data, 1, size_t(length), download->out) != size_t(length)) {
                // The clip cannot be kept: reported once as a failure, never as done.
                download->over = true;
                report = -2;
            } else {
                // Capped at 99 so 100 is never seen before the end: done 50 of total 200 gives 25,
                // done equal to total gives 99; only a changed percent is reported.
                const int percent = total > 0 ? int(std::min<int64_t>(99, done * 100 / total)) : 0;
                if (percent != download->lastPercent) {
                    download->lastPercent = percent;
                    report = percent;
                }
            }
        } else {
            download->over = true;
            // Any non-data type ends the download: QV_FILE_END with a successful flush gives -1,
            // anything else -2, and over makes later callbacks return.
            report = dataType == QV_FILE_END && fflush(download->out) == 0 ? -1 : -2;
        }
    }
    if (report != -3)
        self->ReportDownload(download, report);
}
