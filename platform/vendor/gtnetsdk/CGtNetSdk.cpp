#include "platform/vendor/gtnetsdk/CGtNetSdk.h"

#include "platform/os/OsText.h"
#include "platform/vendor/gtnetsdk/GtFraming.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

using devsim::DevsimClient;
using devsim::DevsimEvent;
using devsim::DevsimFrame;

namespace {

thread_local int t_lastError = GT_OK;
std::atomic<CGtNetSdk::OpenHook> s_openAnswered{nullptr};

enum { CONNECT_TIMEOUT_MS = 3000, REQUEST_TIMEOUT_MS = 5000, RECORD_NAME_OFFSET = 20, RECORD_NAME_SIZE = 256 };
const size_t MAX_WAITING_BLOCKS = 100;

int ErrorOfStatus(int status)
{
    switch (status) {
    case devsim::StOk: return GT_OK;
    case devsim::StWrongPassword: return GT_ERR_PASSWORD;
    case devsim::StUnknownUser: return GT_ERR_USER;
    case devsim::StLocked: return GT_ERR_LOCKED;
    case devsim::StTimeout: return GT_ERR_TIMEOUT;
    case devsim::StConnectFailed:
    case devsim::StConnectionLost: return GT_ERR_CONNECT;
    case devsim::StNoRecord:
    case devsim::StNotFound: return GT_ERR_NOT_FOUND;
    default: return GT_ERR_REFUSED;
    }
}

// The simulator numbers record types 0 scheduled, 1 manual, 2 alarm, 3 motion.
int SimulatorRecordType(int vendorType)
{
    switch (vendorType) {
    case GT_RECORD_ALARM: return 2;
    case GT_RECORD_MANUAL: return 1;
    case GT_RECORD_SCHEDULE: return 0;
    case GT_RECORD_MOTION: return 3;
    default: return 255;
    }
}

int VendorRecordType(int simulatorType)
{
    static const int types[] = {GT_RECORD_SCHEDULE, GT_RECORD_MANUAL, GT_RECORD_ALARM, GT_RECORD_MOTION};
    return simulatorType >= 0 && simulatorType < 4 ? types[simulatorType] : GT_RECORD_ALL;
}

std::string RecordFileName(const void *fileRecord)
{
    const char *name = static_cast<const char *>(fileRecord) + RECORD_NAME_OFFSET;
    return std::string(name, strnlen(name, RECORD_NAME_SIZE));
}

} // namespace

CGtNetSdk &CGtNetSdk::Instance()
{
    static CGtNetSdk instance;
    return instance;
}

void CGtNetSdk::SetOpenAnsweredHook(OpenHook hook)
{
    s_openAnswered = hook;
}

int CGtNetSdk::Fail(int error)
{
    t_lastError = error;
    return error;
}

int CGtNetSdk::LastError()
{
    return t_lastError;
}

int CGtNetSdk::Init()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_initialized = true;
    return 1;
}

void CGtNetSdk::Cleanup()
{
    std::map<int, std::shared_ptr<LoginState>> logins;
    std::map<int, std::shared_ptr<GtMedia>> media;
    std::map<int, std::shared_ptr<GtFind>> finds;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_initialized = false;
        logins.swap(m_logins);
        media.swap(m_media);
        finds.swap(m_finds);
    }
    SetMessageEntry(nullptr, nullptr);
    for (auto &item : finds) {
        if (item.second->worker.joinable())
            item.second->worker.join();
    }
    for (auto &item : logins) {
        item.second->client->setEventCallback(nullptr);
        item.second->client->close(); // removes every frame callback
    }
    for (auto &item : media) {
        std::lock_guard<std::mutex> lock(item.second->entryMutex);
        if (item.second->out) {
            fclose(item.second->out);
            item.second->out = nullptr;
        }
    }
}

void CGtNetSdk::SetMessageEntry(GtMessageEntry entry, void *user)
{
    std::lock_guard<std::recursive_mutex> lock(m_messageMutex);
    m_messageEntry = entry;
    m_messageUser = user;
}

int CGtNetSdk::NextHandle()
{
    return m_nextHandle++ & 0x3FFFFFFF;
}

std::shared_ptr<CGtNetSdk::LoginState> CGtNetSdk::FindLogin(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_logins.find(handle);
    return it == m_logins.end() ? nullptr : it->second;
}

std::shared_ptr<GtMedia> CGtNetSdk::FindMedia(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_media.find(handle);
    return it == m_media.end() ? nullptr : it->second;
}

std::shared_ptr<GtMedia> CGtNetSdk::AddMedia(int loginHandle, GtMedia::Kind kind)
{
    auto media = std::make_shared<GtMedia>();
    media->login = loginHandle;
    media->kind = kind;
    std::lock_guard<std::mutex> lock(m_mutex);
    media->handle = NextHandle();
    m_media[media->handle] = media;
    return media;
}

void CGtNetSdk::ForgetMedia(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_media.erase(handle);
}

int CGtNetSdk::Login(const char *address, uint16_t port, const char *user, const char *password, GtDeviceInfo *info,
                     int *error)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialized)
            return -Fail(GT_ERR_NOT_INIT);
    }
    auto login = std::make_shared<LoginState>();
    login->client = std::make_shared<DevsimClient>();
    login->client->setTimeout(REQUEST_TIMEOUT_MS);
    int status = login->client->connect(address ? address : "", port, CONNECT_TIMEOUT_MS);
    devsim::DevsimLoginInfo device;
    if (status == devsim::StOk)
        status = login->client->login(user ? user : "", password ? password : "", &device);
    if (status != devsim::StOk) {
        const int code = ErrorOfStatus(status);
        if (error)
            *error = code;
        login->client->close();
        return -Fail(code);
    }
    if (info) {
        *info = GtDeviceInfo{};
        CopyBounded(info->serial, sizeof info->serial, device.serial.data(), device.serial.size());
        info->channelCount = device.channels;
        info->alarmInCount = device.alarmIn;
        info->alarmOutCount = device.alarmOut;
        info->deviceKind = device.kind == "DVR" ? 1 : device.kind == "NVR" ? 4 : 2;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        login->handle = NextHandle();
        m_logins[login->handle] = login;
    }
    std::weak_ptr<LoginState> weak = login;
    login->client->setEventCallback([this, weak](const DevsimEvent &event) {
        if (auto owner = weak.lock())
            OnEvent(owner, event);
    });
    if (error)
        *error = GT_OK;
    t_lastError = GT_OK;
    return login->handle;
}

int CGtNetSdk::SetAlarmWatch(int loginHandle, bool on)
{
    auto login = FindLogin(loginHandle);
    if (!login)
        return Fail(GT_ERR_HANDLE), 0;
    std::lock_guard<std::mutex> lock(login->mutex);
    login->alarmWatch = on;
    return 1;
}

int CGtNetSdk::Logout(int loginHandle)
{
    std::shared_ptr<LoginState> login;
    std::vector<std::shared_ptr<GtMedia>> media;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_logins.find(loginHandle);
        if (it == m_logins.end())
            return Fail(GT_ERR_HANDLE), 0;
        login = it->second;
        m_logins.erase(it);
        for (auto m = m_media.begin(); m != m_media.end();) {
            if (m->second->login == loginHandle) {
                media.push_back(m->second);
                m = m_media.erase(m);
            } else {
                ++m;
            }
        }
    }
    for (const auto &m : media)
        StopMedia(m);
    login->client->setEventCallback(nullptr);
    login->client->logout();
    login->client->close();
    return 1;
}

// Ends a medium at the simulator; no entry of it runs once this returns.
int CGtNetSdk::StopMedia(const std::shared_ptr<GtMedia> &media)
{
    auto login = FindLogin(media->login);
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(media->entryMutex);
        started = media->started;
        media->dataEntry = nullptr;
        media->posEntry = nullptr;
        media->talkEntry = nullptr;
    }
    if (login && started) {
        const int32_t stream = media->devsimStream;
        switch (media->kind) {
        case GtMedia::LIVE: login->client->closeStream(stream); break;
        case GtMedia::TALK: login->client->closeTalk(stream); break;
        default: login->client->stopPlay(stream); break;
        }
    }
    std::lock_guard<std::mutex> lock(media->entryMutex);
    if (media->out) {
        fclose(media->out);
        media->out = nullptr;
    }
    return 1;
}

void CGtNetSdk::OnEvent(const std::shared_ptr<LoginState> &login, const DevsimEvent &event)
{
    if (event.type == DevsimEvent::StreamEnd) {
        std::shared_ptr<GtMedia> media;
        {
            // One lock with the start's tying: an end is either found or kept for the start.
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto &item : m_media) {
                if (item.second->login == login->handle && item.second->kind != GtMedia::LIVE
                    && item.second->devsimStream == event.stream)
                    media = item.second;
            }
            if (!media)
                login->earlyEnds.KeepUnknown(event.stream);
        }
        if (media)
            OnStreamEnd(media);
        return;
    }
    if (event.type == DevsimEvent::Disconnected) {
        // The connection carried the login's recordings too: a download or playback on it has
        // failed, and says so from now on instead of a position that no longer moves.
        std::vector<std::shared_ptr<GtMedia>> lost;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto &item : m_media)
                if (item.second->login == login->handle && item.second->kind != GtMedia::LIVE
                    && item.second->kind != GtMedia::TALK)
                    lost.push_back(item.second);
        }
        for (const auto &media : lost) {
            std::lock_guard<std::mutex> lock(media->entryMutex);
            if (!media->ended)
                media->failed = true;
        }
    }
    GtAlarmEvent record = {};
    bool deliver = false;
    {
        std::lock_guard<std::mutex> lock(login->mutex);
        deliver = login->alarmWatch;
        if (event.type == DevsimEvent::Disconnected) {
            record.code = GT_EVENT_DISCONNECT;
        } else if (event.alarmKind >= 0 && event.alarmKind < 9) {
            // Simulator kinds: 0 alarm input, 1 motion, 2 video loss, 3 blind, 4 disk full, 5 disk
            // error, 6 analysis, 7 face, 8 human.
            static const int codes[] = {GT_EVENT_ALARM_IN, GT_EVENT_MOTION,    GT_EVENT_VIDEO_LOSS,
                                        GT_EVENT_BLIND,    GT_EVENT_DISK_FULL, GT_EVENT_DISK_FAULT,
                                        GT_EVENT_ANALYSIS, GT_EVENT_FACE,      GT_EVENT_HUMAN};
            GtAlarmEvent &state = login->states[event.alarmKind];
            state.code = codes[event.alarmKind];
            const int value = event.state ? 1 : 0;
            const int index = event.index;
            if (event.alarmKind == 0)
                state.input = value ? index : -1;
            else if (event.alarmKind == 4 || event.alarmKind == 5) {
                if (index >= 0 && index < 16)
                    state.diskStates[index] = value;
            } else if (index >= 0 && index < 16) {
                state.channelStates[index] = value;
            } else if (index >= 16 && index < 32) {
                state.channelStatesHigh[index - 16] = value;
            }
            record = state;
        } else {
            deliver = false;
        }
    }
    if (deliver)
        DeliverAlarm(login->handle, record);
}

void CGtNetSdk::DeliverAlarm(int loginHandle, const GtAlarmEvent &event)
{
    std::lock_guard<std::recursive_mutex> lock(m_messageMutex);
    if (m_messageEntry)
        m_messageEntry(0, loginHandle, &event, static_cast<int>(sizeof event), m_messageUser);
}

void CGtNetSdk::OnStreamEnd(const std::shared_ptr<GtMedia> &media)
{
    GtPosEntry pos = nullptr;
    void *user = nullptr;
    int64_t size = 0;
    {
        std::lock_guard<std::mutex> lock(media->entryMutex);
        if (media->ended)
            return;
        media->ended = true;
        if (media->out)
            fflush(media->out);
        pos = media->posEntry;
        user = media->user;
        size = media->size;
    }
    if (pos)
        pos(media->handle, static_cast<int>(std::min<int64_t>(size, INT32_MAX)), -1, user);
}

void CGtNetSdk::OnMediaFrame(GtMedia &media, const DevsimFrame &frame)
{
    if (media.kind == GtMedia::TALK) {
        std::unique_lock<std::mutex> lock(media.entryMutex);
        GtTalkEntry talk = media.talkEntry;
        void *user = media.user;
        lock.unlock();
        if (talk)
            talk(media.handle, reinterpret_cast<const char *>(frame.data), static_cast<int>(frame.size), 0, user);
        return;
    }
    if (frame.kind != devsim::KindVideo)
        return;
    const std::string block = GtFrameBlock(frame, media.fps);
    std::unique_lock<std::recursive_mutex> order(media.deliverMutex, std::defer_lock);
    if (media.kind == GtMedia::LIVE)
        order.lock();
    std::unique_lock<std::mutex> lock(media.entryMutex);
    if (media.kind == GtMedia::DOWNLOAD) {
        if (media.out && fwrite(block.data(), 1, block.size(), media.out) != block.size())
            media.failed = true;
        media.received = static_cast<int64_t>(frame.position + frame.size);
        return;
    }
    GtDataEntry data = media.dataEntry;
    GtPosEntry pos = media.posEntry;
    void *user = media.user;
    const int64_t size = media.size;
    // A stream starts with a key frame before its data entry can be set: keep its blocks until then.
    std::vector<std::string> waiting;
    if (media.kind == GtMedia::LIVE) {
        if (!data) {
            if (frame.keyFrame)
                media.waiting.clear();
            if (media.waiting.size() < MAX_WAITING_BLOCKS)
                media.waiting.push_back(block);
            return;
        }
        waiting.swap(media.waiting);
    }
    lock.unlock();
    for (const std::string &earlier : waiting)
        data(media.handle, GT_DATA_VIDEO, earlier.data(), static_cast<int>(earlier.size()), user);
    if (data)
        data(media.handle, GT_DATA_VIDEO, block.data(), static_cast<int>(block.size()), user);
    if (pos && media.kind != GtMedia::LIVE && size > 0)
        pos(media.handle, static_cast<int>(std::min<int64_t>(size, INT32_MAX)),
            static_cast<int>(std::min<uint64_t>(frame.position, INT32_MAX)), user);
}

int CGtNetSdk::OpenStream(int loginHandle, int channel, int subStream)
{
    auto login = FindLogin(loginHandle);
    if (!login)
        return Fail(GT_ERR_HANDLE), 0;
    auto media = AddMedia(loginHandle, GtMedia::LIVE);
    devsim::DevsimStreamInfo info;
    GtMedia *raw = media.get();
    const int status = login->client->openStream(
        channel, subStream != 0, [this, media](const DevsimFrame &frame) { OnMediaFrame(*media, frame); }, &info);
    if (status != devsim::StOk) {
        ForgetMedia(raw->handle);
        return Fail(ErrorOfStatus(status)), 0;
    }
    raw->devsimStream = info.stream;
    raw->fps = info.fps;
    {
        std::lock_guard<std::mutex> lock(raw->entryMutex);
        raw->started = true;
    }
    return raw->handle;
}

int CGtNetSdk::SetDataEntry(int streamHandle, GtDataEntry entry, void *user)
{
    auto media = FindMedia(streamHandle);
    if (!media || media->kind != GtMedia::LIVE)
        return Fail(GT_ERR_HANDLE), 0;
    std::lock_guard<std::recursive_mutex> order(media->deliverMutex);
    std::vector<std::string> waiting;
    {
        std::lock_guard<std::mutex> lock(media->entryMutex);
        media->dataEntry = entry;
        media->user = user;
        if (entry)
            waiting.swap(media->waiting);
    }
    // Handed over now: a stalled or finished stream sends no next block to bring them.
    for (const std::string &block : waiting)
        entry(media->handle, GT_DATA_VIDEO, block.data(), static_cast<int>(block.size()), user);
    return 1;
}

int CGtNetSdk::CloseStream(int streamHandle)
{
    auto media = FindMedia(streamHandle);
    if (!media || media->kind != GtMedia::LIVE)
        return Fail(GT_ERR_HANDLE), 0;
    ForgetMedia(streamHandle);
    return StopMedia(media);
}

int CGtNetSdk::OpenTalk(int loginHandle, GtTalkEntry entry, void *user)
{
    auto login = FindLogin(loginHandle);
    if (!login)
        return Fail(GT_ERR_HANDLE), 0;
    auto media = AddMedia(loginHandle, GtMedia::TALK);
    {
        std::lock_guard<std::mutex> lock(media->entryMutex);
        media->talkEntry = entry;
        media->user = user;
    }
    int32_t stream = 0;
    const int status =
        login->client->openTalk([this, media](const DevsimFrame &frame) { OnMediaFrame(*media, frame); }, &stream);
    if (status != devsim::StOk) {
        ForgetMedia(media->handle);
        return Fail(ErrorOfStatus(status)), 0;
    }
    media->devsimStream = stream;
    std::lock_guard<std::mutex> lock(media->entryMutex);
    media->started = true;
    return media->handle;
}

int CGtNetSdk::CloseTalk(int talkHandle)
{
    auto media = FindMedia(talkHandle);
    if (!media || media->kind != GtMedia::TALK)
        return Fail(GT_ERR_HANDLE), 0;
    ForgetMedia(talkHandle);
    return StopMedia(media);
}

int CGtNetSdk::SendTalk(int talkHandle, const char *frame, int length)
{
    auto media = FindMedia(talkHandle);
    if (!media || media->kind != GtMedia::TALK || !frame || length <= 0)
        return Fail(GT_ERR_HANDLE), 0;
    auto login = FindLogin(media->login);
    if (!login)
        return Fail(GT_ERR_HANDLE), 0;
    const int status = login->client->sendTalk(media->devsimStream, std::string(frame, static_cast<size_t>(length)));
    if (status != devsim::StOk)
        return Fail(ErrorOfStatus(status)), 0;
    return 1;
}

int CGtNetSdk::SearchDevice(void *buffer, int size)
{
    if (!buffer || size < static_cast<int>(sizeof(GtSearchEntry)))
        return -Fail(GT_ERR_HANDLE);
    std::vector<devsim::DevsimSearchEntry> found;
    const int status = DevsimClient::lanSearchOnce("Pelmark", &found);
    if (status != devsim::StOk)
        return -Fail(ErrorOfStatus(status));
    auto *entries = static_cast<GtSearchEntry *>(buffer);
    const size_t capacity = static_cast<size_t>(size) / sizeof(GtSearchEntry);
    const size_t count = std::min(found.size(), capacity);
    for (size_t i = 0; i < count; ++i) {
        GtSearchEntry &e = entries[i];
        e = GtSearchEntry{};
        CopyBounded(e.name, sizeof e.name, found[i].name.data(), found[i].name.size());
        e.deviceKind = found[i].kind == "DVR" ? 1 : found[i].kind == "NVR" ? 4 : 2;
        e.port = found[i].port;
        CopyBounded(e.address, sizeof e.address, found[i].address.data(), found[i].address.size());
        CopyBounded(e.mac, sizeof e.mac, found[i].mac.data(), found[i].mac.size());
    }
    return static_cast<int>(count);
}

int CGtNetSdk::FindFile(int loginHandle, int channel, int recordType, const GtTime *start, const GtTime *end)
{
    auto login = FindLogin(loginHandle);
    if (!login || !start || !end)
        return -Fail(GT_ERR_HANDLE);
    auto find = std::make_shared<GtFind>();
    const int64_t from = GtTimeToEpoch(*start);
    const int64_t to = GtTimeToEpoch(*end);
    const int type = SimulatorRecordType(recordType);
    std::shared_ptr<DevsimClient> client = login->client;
    int handle = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        handle = NextHandle();
        m_finds[handle] = find;
    }
    find->worker = std::thread([find, client, channel, type, from, to]() {
        std::vector<devsim::DevsimRecord> records;
        const int status = client->searchRecords(channel, type, from, to, &records);
        std::lock_guard<std::mutex> lock(find->mutex);
        find->failed = status != devsim::StOk && status != devsim::StNoRecord;
        for (const auto &r : records) {
            GtFileInfo file = {};
            CopyBounded(file.fileName, sizeof file.fileName, r.file.data(), r.file.size());
            file.recordType = VendorRecordType(r.type);
            file.start = GtTimeFromEpoch(r.start);
            file.end = GtTimeFromEpoch(r.end);
            file.fileSize = static_cast<uint32_t>(std::clamp<int64_t>(r.size, 0, UINT32_MAX));
            find->files.push_back(file);
        }
        find->done = true;
    });
    return handle;
}

int CGtNetSdk::FindNextFile(int findHandle, GtFileInfo *out)
{
    std::shared_ptr<GtFind> find;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_finds.find(findHandle);
        if (it != m_finds.end())
            find = it->second;
    }
    if (!find || !out)
        return GT_FIND_ERROR;
    if (!find->done)
        return GT_FIND_NOT_READY;
    std::lock_guard<std::mutex> lock(find->mutex);
    if (find->failed)
        return GT_FIND_ERROR;
    if (find->next >= find->files.size())
        return GT_FIND_NOMORE;
    *out = find->files[find->next++];
    return GT_FIND_FOUND;
}

int CGtNetSdk::Close(int handle)
{
    std::shared_ptr<GtFind> find;
    std::shared_ptr<GtMedia> media;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_finds.find(handle);
        if (it != m_finds.end()) {
            find = it->second;
            m_finds.erase(it);
        } else {
            auto m = m_media.find(handle);
            if (m != m_media.end() && m->second->kind == GtMedia::DOWNLOAD) {
                media = m->second;
                m_media.erase(m);
            }
        }
    }
    if (find) {
        if (find->worker.joinable())
            find->worker.join();
        return 1;
    }
    if (media)
        return StopMedia(media);
    return Fail(GT_ERR_HANDLE), 0;
}

int CGtNetSdk::PlayByFile(int loginHandle, const void *fileRecord)
{
    if (!FindLogin(loginHandle) || !fileRecord)
        return -Fail(GT_ERR_HANDLE);
    const std::string file = RecordFileName(fileRecord);
    if (file.empty())
        return -Fail(GT_ERR_NOT_FOUND);
    auto media = AddMedia(loginHandle, GtMedia::PLAY_FILE);
    media->file = file;
    return media->handle;
}

int CGtNetSdk::PlayByTime(int loginHandle, int channel, const GtTime *start, const GtTime *end)
{
    if (!FindLogin(loginHandle) || !start || !end)
        return -Fail(GT_ERR_HANDLE);
    auto media = AddMedia(loginHandle, GtMedia::PLAY_TIME);
    media->channel = channel;
    media->start = GtTimeToEpoch(*start);
    media->end = GtTimeToEpoch(*end);
    return media->handle;
}

int CGtNetSdk::DownloadByFile(int loginHandle, const void *fileRecord, const char *localPath)
{
    if (!FindLogin(loginHandle) || !fileRecord || !localPath)
        return -Fail(GT_ERR_HANDLE);
    const std::string file = RecordFileName(fileRecord);
    if (file.empty())
        return -Fail(GT_ERR_NOT_FOUND);
    FILE *out = fopen(localPath, "wb");
    if (!out)
        return -Fail(GT_ERR_REFUSED);
    auto media = AddMedia(loginHandle, GtMedia::DOWNLOAD);
    media->file = file;
    std::lock_guard<std::mutex> lock(media->entryMutex);
    media->out = out;
    return media->handle;
}

int CGtNetSdk::SetPlayEntry(int playHandle, GtDataEntry data, GtPosEntry pos, void *user)
{
    auto media = FindMedia(playHandle);
    if (!media || (media->kind != GtMedia::PLAY_FILE && media->kind != GtMedia::PLAY_TIME))
        return Fail(GT_ERR_HANDLE), 0;
    std::lock_guard<std::mutex> lock(media->entryMutex);
    media->dataEntry = data;
    media->posEntry = pos;
    media->user = user;
    return 1;
}

int CGtNetSdk::PlayStart(int handle)
{
    auto media = FindMedia(handle);
    if (!media || media->kind == GtMedia::LIVE || media->kind == GtMedia::TALK)
        return Fail(GT_ERR_HANDLE), 0;
    auto login = FindLogin(media->login);
    if (!login)
        return Fail(GT_ERR_HANDLE), 0;
    {
        std::lock_guard<std::mutex> lock(media->entryMutex);
        if (media->started)
            return 1;
    }
    auto onFrame = [this, media](const DevsimFrame &frame) { OnMediaFrame(*media, frame); };
    devsim::DevsimStreamInfo info;
    int status = devsim::StBadRequest;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        login->earlyEnds.BeginOpen();
    }
    switch (media->kind) {
    case GtMedia::PLAY_FILE: status = login->client->playFile(media->file, onFrame, &info); break;
    case GtMedia::PLAY_TIME:
        status = login->client->playTime(media->channel, media->start, media->end, onFrame, &info);
        break;
    default: status = login->client->downloadFile(media->file, onFrame, &info); break;
    }
    if (status != devsim::StOk) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            login->earlyEnds.OpenFailed();
        }
        std::lock_guard<std::mutex> lock(media->entryMutex);
        media->failed = true;
        return Fail(ErrorOfStatus(status)), 0;
    }
    if (const OpenHook hook = s_openAnswered.load())
        hook();
    bool endedEarly = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        media->devsimStream = info.stream;
        endedEarly = login->earlyEnds.Opened(info.stream);
    }
    media->fps = info.fps;
    {
        std::lock_guard<std::mutex> lock(media->entryMutex);
        media->size = info.size;
        media->started = true;
    }
    if (endedEarly)
        OnStreamEnd(media);
    return 1;
}

int CGtNetSdk::PlayStop(int playHandle)
{
    auto media = FindMedia(playHandle);
    if (!media || (media->kind != GtMedia::PLAY_FILE && media->kind != GtMedia::PLAY_TIME))
        return Fail(GT_ERR_HANDLE), 0;
    ForgetMedia(playHandle);
    return StopMedia(media);
}

int CGtNetSdk::GetDownloadPos(int handle, int *total, int *position)
{
    auto media = FindMedia(handle);
    if (!media || media->kind != GtMedia::DOWNLOAD || !total || !position)
        return Fail(GT_ERR_HANDLE), 0;
    std::lock_guard<std::mutex> lock(media->entryMutex);
    if (media->failed || !media->started)
        return Fail(GT_ERR_REFUSED), 0;
    *total = 100;
    if (media->ended)
        *position = 100;
    else
        *position = media->size > 0 ? static_cast<int>(std::min<int64_t>(99, media->received * 100 / media->size)) : 0;
    return 1;
}

int CGtNetSdk::PlayControl(int playHandle, const char *op, int value)
{
    auto media = FindMedia(playHandle);
    if (!media || (media->kind != GtMedia::PLAY_FILE && media->kind != GtMedia::PLAY_TIME))
        return Fail(GT_ERR_HANDLE), 0;
    auto login = FindLogin(media->login);
    if (!login)
        return Fail(GT_ERR_HANDLE), 0;
    const int status = login->client->playControl(media->devsimStream, op, value);
    if (status != devsim::StOk)
        return Fail(ErrorOfStatus(status)), 0;
    return 1;
}

int CGtNetSdk::Request(int loginHandle, uint16_t type, const devsim::DevsimFields &in, devsim::DevsimFields *out)
{
    auto login = FindLogin(loginHandle);
    if (!login)
        return Fail(GT_ERR_HANDLE), 0;
    devsim::DevsimFields reply;
    const int status = login->client->request(type, in, &reply);
    if (status != devsim::StOk)
        return Fail(ErrorOfStatus(status)), 0;
    if (out)
        *out = reply;
    t_lastError = GT_OK;
    return 1;
}
