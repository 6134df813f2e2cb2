/*
 * Maps a vendor-style network SDK onto the device simulator's client. Logins map ids to LoginState
 * objects, each owning a DevsimClient, while live, playback, download and talk sessions live in
 * m_media; all of these draw their handles from the shared m_nextHandle counter. Frames and events
 * arrive on the client's reader thread through lambdas that mark that thread with t_onReader.
 * Close requests made from that thread are therefore handed to closer threads, and each object's
 * gate is closed before teardown so that later callbacks return early. Init must come before Login
 * and StartSearch, and Cleanup stops searches, logs out every login and joins the closers.
 */
#include "platform/vendor/netsdk/CNetSdk.h"

#include "platform/devsim/client/DevsimFamilyProtocol.h"
#include "platform/os/OsText.h"
#include "platform/vendor/netsdk/NsStreamPacket.h"

#include <algorithm>
#include <cstring>
#include <ctime>

using devsim::DevsimClient;
using devsim::DevsimEvent;
using devsim::DevsimFields;
using devsim::DevsimFrame;

namespace {

// CONNECT_TIMEOUT_MS bounds the connect in Login. MAX_WAITING caps the live packets held while no
// data callback is set. PIECE is the largest chunk a data callback ever receives.
enum { CONNECT_TIMEOUT_MS = 3000, MAX_WAITING = 200, PIECE = 4000 };

// An optional hook that EndOpen runs once a recorded open has succeeded, before the stream id is
// stored. It is atomic, so setting it while EndOpen reads it is not a data race.
std::atomic<CNetSdk::OpenHook> s_openAnswered{nullptr};

// This is true while the current thread runs a simulator callback. Logout and Stop check it so
// they never block waiting for a reply that only this same thread would read.
thread_local bool t_onReader = false;

struct ReaderScope
{
    ReaderScope() { t_onReader = true; }
    ~ReaderScope() { t_onReader = false; }
};

// Reads the fields as local time, shifting year by 1900 and month to tm's 0-based form. A tm_isdst
// of -1 lets mktime decide daylight saving itself.
int64_t Epoch(const NsDateTime &d)
{
    struct tm t = {};
    t.tm_year = d.year - 1900;
    t.tm_mon = d.month - 1;
    t.tm_mday = d.day;
    t.tm_hour = d.hour;
    t.tm_min = d.minute;
    t.tm_sec = d.second;
    t.tm_isdst = -1;
    return int64_t(mktime(&t));
}

// The inverse of Epoch: seconds become local broken-down time, with month back to 1-based and year
// back to a full year.
NsDateTime DateTime(int64_t seconds)
{
    const time_t v = time_t(seconds);
    struct tm t = {};
    localtime_r(&v, &t);
    return NsDateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

// Program record types (0 all, 1 scheduled, 2 manual, 3 alarm, 4 motion) to the simulator's.
int SimulatorType(int recordType)
{
    // Recording type 3 (alarm) becomes 2. Type 0 and every value outside 1 to 4 fall to 255.
    switch (recordType) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    default: return 255;
    }
}

// Maps simulator types to vendor kinds by table: 0 to 1, 1 to 2, 2 to 0 and 3 to 3. Anything
// outside 0 to 3 gives 1.
uint8_t VendorKind(int simulatorType)
{
    static const uint8_t kinds[] = {1, 2, 0, 3};
    return simulatorType >= 0 && simulatorType < 4 ? kinds[simulatorType] : 1;
}

// "IPC" gives 20 and "NVR" gives 31. Any other kind string gives 0.
uint8_t DeviceType(const std::string &kind)
{
    if (kind == "IPC")
        return 20;
    if (kind == "NVR")
        return 31;
    return 0;
}

// Copies raw bytes to a byte offset in buffer. Every caller checks the buffer's size before
// writing.
void Put(void *buffer, int at, const void *value, size_t size)
{
    memcpy(static_cast<char *>(buffer) + at, value, size);
}

// The raw stream goes out in pieces of its own size, as the devices send it.
void SendPieces(int handle, NsDataProc data, void *user, const std::string &packet)
{
    // A 9000-byte packet goes out as 4000, 4000 and 1000 bytes, each piece with the same handle
    // and user pointer.
    for (size_t at = 0; at < packet.size(); at += PIECE)
        data(handle, NS_DATA_STREAM, reinterpret_cast<const uint8_t *>(packet.data()) + at,
             int(std::min<size_t>(PIECE, packet.size() - at)), user);
}

} // namespace

CNetSdk &CNetSdk::Instance()
{
    // A function-local static, built on the first call and shared by every caller afterwards.
    static CNetSdk instance;
    return instance;
}

void CNetSdk::SetOpenAnsweredHook(OpenHook hook)
{
    s_openAnswered = hook;
}

// The callback is stored under m_entryMutex, the lock held around each call into m_connection and
// m_message, so a change never lands during a call. That mutex is recursive, so a callback that
// calls SetMessageProc from inside itself does not deadlock.
int CNetSdk::Init(NsConnectionProc proc, void *user)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_entryMutex);
        m_connection = proc;
        m_connectionUser = user;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_initialized is what Login and StartSearch check before doing anything.
    m_initialized = true;
    return 1;
}

void CNetSdk::Cleanup()
{
    std::vector<int> logins, searches;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Clearing the flag first stops new logins and searches. The ids are copied under the lock
        // because StopSearch and Logout take m_mutex themselves.
        m_initialized = false;
        for (const auto &item : m_logins)
            logins.push_back(item.first);
        for (const auto &item : m_searches)
            searches.push_back(item.first);
    }
    for (int id : searches)
        StopSearch(id);
    for (int id : logins)
        Logout(id);
    // Joined after the logouts, since a logout made on the reader thread queues a closer.
    JoinClosers();
    m_late.Stop();
    // The callbacks are cleared last, under the entry mutex, so a callback already running
    // finishes first.
    std::lock_guard<std::recursive_mutex> lock(m_entryMutex);
    m_connection = nullptr;
    m_message = nullptr;
}

void CNetSdk::SetMessageProc(NsMessageProc proc, void *user)
{
    std::lock_guard<std::recursive_mutex> lock(m_entryMutex);
    m_message = proc;
    m_messageUser = user;
}

// Returns a shared_ptr, so a caller keeps the state alive even if Logout erases it from the map
// meanwhile.
std::shared_ptr<CNetSdk::LoginState> CNetSdk::FindLogin(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_logins.find(id);
    return it == m_logins.end() ? nullptr : it->second;
}

std::shared_ptr<CNetSdk::Media> CNetSdk::FindMedia(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_media.find(handle);
    return it == m_media.end() ? nullptr : it->second;
}

// The media is registered before its stream is opened. If the open fails, callers remove it again
// with TakeMedia.
std::shared_ptr<CNetSdk::Media> CNetSdk::AddMedia(int login, Media::Kind kind)
{
    auto media = std::make_shared<Media>();
    media->kind = kind;
    media->login = login;
    std::lock_guard<std::mutex> lock(m_mutex);
    media->handle = m_nextHandle++;
    m_media[media->handle] = media;
    return media;
}

// Removes the entry and returns it. A second call for the same handle gets null, which lets stop
// paths refuse a double stop.
std::shared_ptr<CNetSdk::Media> CNetSdk::TakeMedia(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_media.find(handle);
    if (it == m_media.end())
        return nullptr;
    auto media = it->second;
    m_media.erase(it);
    return media;
}

int CNetSdk::Login(const char *address, uint16_t port, const char *user, const char *password, NsDeviceInfo *info,
                   int *error)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialized)
            return 0;
    }
    auto login = std::make_shared<LoginState>();
    login->client = std::make_shared<DevsimClient>();
    // Null address, user or password become empty strings instead of failing early.
    int status = login->client->connect(address ? address : "", port, CONNECT_TIMEOUT_MS);
    devsim::DevsimLoginInfo device;
    if (status == devsim::StOk)
        status = login->client->login(user ? user : "", password ? password : "", &device);
    // On a connect or login failure, error receives the simulator status, the client is closed and
    // 0 is returned.
    if (status != devsim::StOk) {
        if (error)
            *error = status;
        login->client->close();
        return 0;
    }
    if (info) {
        *info = NsDeviceInfo{};
        CopyBounded(info->serial, sizeof info->serial, device.serial.c_str());
        // The counts are narrowed to uint8_t, so a count above 255 wraps.
        info->alarmInCount = uint8_t(device.alarmIn);
        info->alarmOutCount = uint8_t(device.alarmOut);
        info->deviceType = DeviceType(device.kind);
        info->channelCount = uint8_t(device.channels);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The id is taken and registered only after a successful login, so failed attempts leave
        // no entry.
        login->id = m_nextHandle++;
        m_logins[login->id] = login;
    }
    // The callback holds only a weak pointer, so it does not keep LoginState alive. Once the last
    // owner drops it, events are ignored.
    std::weak_ptr<LoginState> weak = login;
    login->client->setEventCallback([this, weak](const DevsimEvent &event) {
        ReaderScope reader;
        if (auto owner = weak.lock())
            OnEvent(owner, event);
    });
    return login->id;
}

int CNetSdk::Logout(int id)
{
    std::shared_ptr<LoginState> login;
    std::vector<std::shared_ptr<Media>> media;
    {
        // The login and all its media are removed under one lock, so no later lookup finds any of
        // them.
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_logins.find(id);
        if (it == m_logins.end())
            return 0;
        login = it->second;
        m_logins.erase(it);
        for (auto m = m_media.begin(); m != m_media.end();) {
            if (m->second->login == id) {
                media.push_back(m->second);
                m = m_media.erase(m);
            } else {
                ++m;
            }
        }
    }
    // The gates close before any file is closed, so later callbacks through them return at once
    // instead of writing to a closed file.
    login->gate.Close();
    for (const auto &m : media) {
        m->gate.Close();
        std::lock_guard<std::mutex> lock(m->mutex);
        if (m->out) {
            fclose(m->out);
            m->out = nullptr;
        }
    }
    // On the reader thread the logout request is skipped and only the close is queued on its own
    // thread. Blocking here would wait on this thread's own reads.
    if (t_onReader) {
        auto client = login->client;
        AddCloser([client] { client->close(); });
        return 1;
    }
    // Earlier closers are joined first. Then the callback is cleared before logout and close, so
    // no event reaches OnEvent during teardown.
    JoinClosers();
    login->client->setEventCallback(nullptr);
    login->client->logout();
    login->client->close();
    return 1;
}

// A close asked for on the simulator's reader thread runs on a thread of its own: the reader
// cannot wait for the reply that only it would read.
void CNetSdk::AddCloser(std::function<void()> close)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Constructs a std::thread from close, so the close starts running at once. JoinClosers later
    // reaps it.
    m_closers.emplace_back(std::move(close));
}

void CNetSdk::JoinClosers()
{
    std::vector<std::thread> closers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The threads are swapped out under the lock but joined outside it. Closers added
        // meanwhile wait for the next join.
        closers.swap(m_closers);
    }
    for (auto &t : closers)
        t.join();
}

int CNetSdk::SetListen(int id, bool on)
{
    auto login = FindLogin(id);
    if (!login)
        return 0;
    std::lock_guard<std::mutex> lock(login->mutex);
    // OnEvent drops every alarm while this flag is off, including updates to the stored states.
    login->listening = on;
    return 1;
}

devsim::DevsimClient::FrameCallback CNetSdk::FrameEntry(const std::shared_ptr<Media> &media)
{
    // The lambda holds a shared_ptr to the media, so the Media lives as long as the client keeps
    // the callback. Every frame runs inside a ReaderScope.
    return [this, media](const DevsimFrame &frame) {
        ReaderScope reader;
        OnFrame(media, frame);
    };
}

int CNetSdk::RealPlay(int id, int channel, int kind)
{
    auto login = FindLogin(id);
    if (!login)
        return 0;
    auto media = AddMedia(id, Media::LIVE);
    devsim::DevsimStreamInfo info;
    // Kinds 3, 4 and 5 are the lesser streams of the device.
    const bool sub = kind >= 3 && kind <= 5;
    const int status = login->client->openStream(channel, sub, FrameEntry(media), &info);
    if (status != devsim::StOk) {
        // On failure the half-made media is removed. StNoChannel answers -1, while any other
        // failure answers 0.
        TakeMedia(media->handle);
        return status == devsim::StNoChannel ? -1 : 0;
    }
    // Frames that arrive before these fields are set are not lost. With no data callback yet,
    // OnFrame buffers them.
    media->devsimStream = info.stream;
    media->fps = info.fps;
    return media->handle;
}

int CNetSdk::SetRealData(int handle, NsDataProc proc, void *user)
{
    auto media = FindMedia(handle);
    if (!media || media->kind != Media::LIVE)
        return 0;
    bool late = false;
    {
        std::lock_guard<std::mutex> lock(media->mutex);
        media->data = proc;
        media->dataUser = user;
        // A late flush is needed only when a callback is now set, no flush is already running and
        // packets are waiting. Setting flushing makes OnFrame queue new packets behind the
        // backlog, keeping their order.
        late = proc && !media->flushing && !media->waiting.empty();
        media->flushing = media->flushing || late;
    }
    if (late)
        m_late.Post([this, media] { FlushLive(media); });
    return 1;
}

// Drains the waiting list repeatedly, sending outside the lock. Each pass takes whatever OnFrame
// queued during the last one.
void CNetSdk::FlushLive(const std::shared_ptr<Media> &media)
{
    VendorCallScope call(media->gate);
    if (!call)
        return;
    for (;;) {
        std::vector<std::string> packets;
        NsDataProc data = nullptr;
        void *user = nullptr;
        {
            std::lock_guard<std::mutex> lock(media->mutex);
            data = media->data;
            user = media->dataUser;
            if (data)
                packets.swap(media->waiting);
            // From here the reader thread hands packets over itself.
            media->flushing = data && !packets.empty();
        }
        if (packets.empty())
            return;
        for (const std::string &p : packets)
            SendPieces(media->handle, data, user, p);
    }
}

void CNetSdk::Stop(const std::shared_ptr<Media> &media)
{
    // The gate closes first, so no frame can write to the file after the fclose below.
    media->gate.Close();
    {
        std::lock_guard<std::mutex> lock(media->mutex);
        if (media->out) {
            fclose(media->out);
            media->out = nullptr;
        }
    }
    auto login = FindLogin(media->login);
    if (!login)
        return;
    auto client = login->client;
    const int32_t stream = media->devsimStream;
    const Media::Kind kind = media->kind;
    // The lambda copies the client, stream and kind, so it can run on a closer thread after the
    // media is gone. Playback and download both end with stopPlay.
    auto close = [client, stream, kind] {
        switch (kind) {
        case Media::LIVE: client->closeStream(stream); break;
        case Media::TALK: client->closeTalk(stream); break;
        default: client->stopPlay(stream); break;
        }
    };
    if (t_onReader)
        AddCloser(close);
    else
        close();
}

int CNetSdk::StopMedia(int handle, bool live)
{
    auto media = FindMedia(handle);
    // live must match the media's kind, and talk handles are refused here because StopTalk handles
    // them. For example, a live handle passed with live false answers 0.
    if (!media || (media->kind == Media::LIVE) != live || media->kind == Media::TALK)
        return 0;
    TakeMedia(handle);
    Stop(media);
    return 1;
}

void CNetSdk::OnFrame(const std::shared_ptr<Media> &media, const DevsimFrame &frame)
{
    VendorCallScope call(media->gate);
    if (!call)
        return;
    // Talk frames skip packet building and go to the talk callback as raw bytes, with a trailing
    // 0.
    if (media->kind == Media::TALK) {
        NsTalkProc talk = nullptr;
        void *user = nullptr;
        {
            std::lock_guard<std::mutex> lock(media->mutex);
            talk = media->talk;
            user = media->dataUser;
        }
        if (talk)
            talk(media->handle, reinterpret_cast<const char *>(frame.data), int(frame.size), 0, user);
        return;
    }
    NsPacketInfo info;
    // Video is type 1, with kind 0 for a key frame and 1 otherwise. Audio is type 2, with kind
    // G711u when the codec says so and G711A otherwise.
    info.type = frame.kind == devsim::KindVideo ? 1 : 2;
    info.kind = frame.kind == devsim::KindVideo ? (frame.keyFrame ? 0 : 1)
                                                : (frame.codec == devsim::CodecG711u ? NS_AUDIO_G711U : NS_AUDIO_G711A);
    if (frame.kind == devsim::KindAudio) {
        // The simulator's sound: 16-bit samples at 8 kHz once expanded.
        info.audioBits = 16;
        info.sampleRate = 8000;
    }
    info.frameRate = media->fps;
    info.width = frame.width;
    info.height = frame.height;
    // Milliseconds are truncated to seconds, so 1500 ms stamps second 1.
    const time_t when = time_t(frame.timeMs / 1000);
    struct tm t = {};
    localtime_r(&when, &t);
    info.year = t.tm_year + 1900;
    info.month = t.tm_mon + 1;
    info.day = t.tm_mday;
    info.hour = t.tm_hour;
    info.minute = t.tm_min;
    info.second = t.tm_sec;
    const std::string packet = NsPacket(info, frame.data, uint32_t(frame.size));
    NsDataProc data = nullptr;
    void *dataUser = nullptr;
    NsPosProc pos = nullptr;
    void *posUser = nullptr;
    std::vector<std::string> waiting;
    {
        std::lock_guard<std::mutex> lock(media->mutex);
        if (media->kind == Media::DOWNLOAD_FILE) {
            // sent grows only when the whole packet was written. A short write leaves it
            // unchanged.
            if (media->out && fwrite(packet.data(), 1, packet.size(), media->out) == packet.size())
                media->sent += int64_t(packet.size());
            pos = media->pos;
            posUser = media->posUser;
        } else {
            data = media->data;
            dataUser = media->dataUser;
            pos = media->pos;
            posUser = media->posUser;
            // While a flush runs, packets queue behind the backlog, so the order of delivery is
            // kept.
            if (media->flushing) {
                media->waiting.push_back(packet);
                return;
            }
            if (!data) {
                // A key frame discards the backlog, so the backlog always starts at a key frame.
                // Once 200 packets wait, newer ones are dropped until the next key frame.
                if (frame.keyFrame)
                    media->waiting.clear();
                if (media->waiting.size() < MAX_WAITING)
                    media->waiting.push_back(packet);
                return;
            }
            // The backlog is taken here and sent below, ahead of the current packet.
            waiting.swap(media->waiting);
        }
    }
    // Both values are clamped to INT32_MAX to fit the int callback arguments.
    const int total = int(std::min<int64_t>(media->size, INT32_MAX));
    const int position = int(std::min<uint64_t>(frame.position + frame.size, INT32_MAX));
    if (media->kind == Media::DOWNLOAD_FILE) {
        // Download progress is a percentage capped at 99, reported against a total of 100. For
        // example, position 750 of 1000 reports 75. Only EndMedia reports completion.
        if (pos && total > 0)
            pos(media->handle, 100, int(std::min<int64_t>(99, int64_t(position) * 100 / total)), posUser);
        return;
    }
    waiting.push_back(packet);
    for (const std::string &p : waiting)
        SendPieces(media->handle, data, dataUser, p);
    // Position reports go only to playback and only when the size is known. Live streams never get
    // them.
    if (pos && media->kind == Media::PLAYBACK && total > 0)
        pos(media->handle, total, position, posUser);
}

void CNetSdk::EndMedia(const std::shared_ptr<Media> &media)
{
    VendorCallScope call(media->gate);
    if (!call)
        return;
    NsPosProc pos = nullptr;
    void *posUser = nullptr;
    bool ok = true;
    {
        std::lock_guard<std::mutex> lock(media->mutex);
        // The ended flag makes the end report happen at most once per media, even if both OnEvent
        // and an early-end post call this.
        if (media->ended)
            return;
        media->ended = true;
        pos = media->pos;
        posUser = media->posUser;
        if (media->out)
            ok = fflush(media->out) == 0;
    }
    // A download reports 100 as its total, and a playback reports its size. The position is -1
    // after a good end, or -2 if flushing the file failed.
    if (pos)
        pos(media->handle, media->kind == Media::DOWNLOAD_FILE ? 100 : int(std::min<int64_t>(media->size, INT32_MAX)),
            ok ? -1 : -2, posUser);
}

void CNetSdk::BeginOpen(const std::shared_ptr<LoginState> &login)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Runs under m_mutex, the same lock OnEvent takes when it records an unmatched stream end. The
    // pending open and a racing end are therefore seen in a single order.
    login->earlyEnds.BeginOpen();
}

void CNetSdk::EndOpen(const std::shared_ptr<LoginState> &login, const std::shared_ptr<Media> &media, int32_t stream)
{
    // The hook runs only for a successful open, before the stream id is stored.
    const OpenHook hook = media ? s_openAnswered.load() : nullptr;
    if (hook)
        hook();
    bool endedEarly = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (media) {
            media->devsimStream = stream;
            // When Opened returns true, an end for this stream came before the open was answered,
            // and EndMedia is posted below.
            endedEarly = login->earlyEnds.Opened(stream);
        } else {
            login->earlyEnds.OpenFailed();
        }
    }
    // Not inside the open call: its caller may hold locks of its own there.
    if (endedEarly)
        m_late.Post([this, media] { EndMedia(media); });
}

void CNetSdk::OnEvent(const std::shared_ptr<LoginState> &login, const DevsimEvent &event)
{
    // Stream ends are matched by stream id among this login's non-live media. Each EndMedia then
    // checks its own media's gate, so this branch skips the login's gate.
    if (event.type == DevsimEvent::StreamEnd) {
        std::vector<std::shared_ptr<Media>> ended;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto &item : m_media)
                if (item.second->login == login->id && item.second->kind != Media::LIVE
                    && item.second->devsimStream == event.stream)
                    ended.push_back(item.second);
            // An end with no matching media is kept, so that an open still awaiting its answer can
            // claim it in EndOpen.
            if (ended.empty())
                login->earlyEnds.KeepUnknown(event.stream);
        }
        for (const auto &m : ended)
            EndMedia(m);
        return;
    }
    VendorCallScope call(login->gate);
    if (!call)
        return;
    if (event.type == DevsimEvent::Disconnected) {
        std::lock_guard<std::recursive_mutex> lock(m_entryMutex);
        if (m_connection)
            m_connection(login->id, NS_STATE_LOST, 0, m_connectionUser);
        return;
    }
    // Simulator kinds: 0 alarm input, 1 motion, 2 video loss, 3 blind, 4 disk full, 5 disk error,
    // others the family's other events.
    static const int codes[] = {NS_MSG_ALARM_IN,   NS_MSG_MOTION, NS_MSG_VIDEO_LOSS, NS_MSG_BLIND, NS_MSG_DISK_FULL,
                                NS_MSG_DISK_ERROR, NS_MSG_OTHER,  NS_MSG_OTHER,      NS_MSG_OTHER};
    // alarmKind indexes the nine-entry codes table, so only 0 to 8 are accepted.
    if (event.alarmKind < 0 || event.alarmKind > 8)
        return;
    uint8_t states[32];
    {
        std::lock_guard<std::mutex> lock(login->mutex);
        if (!login->listening)
            return;
        // Each kind keeps 32 one-byte states, and the event updates one of them. The full 32 bytes
        // are sent. For example, kind 1, index 3, state on sets byte 3 to 1. An index outside 0 to
        // 31 sends the states unchanged.
        if (event.index >= 0 && event.index < 32)
            login->states[event.alarmKind][event.index] = event.state ? 1 : 0;
        memcpy(states, login->states[event.alarmKind], sizeof states);
    }
    std::lock_guard<std::recursive_mutex> lock(m_entryMutex);
    if (m_message)
        m_message(codes[event.alarmKind], login->id, reinterpret_cast<const char *>(states), int(sizeof states), 0, 0,
                  m_messageUser);
}

int CNetSdk::FindFile(int id, int channel, int recordType, const NsDateTime &start, const NsDateTime &end,
                      NsFileEntry *entries, int size, int *count)
{
    auto login = FindLogin(id);
    if (!login || !entries || !count)
        return 0;
    std::vector<devsim::DevsimRecord> found;
    // Capacity counts whole entries in the caller's byte size. A negative size gives 0.
    const int capacity = std::max(0, size) / int(sizeof(NsFileEntry));
    const int status =
        login->client->searchRecords(channel, SimulatorType(recordType), Epoch(start), Epoch(end), &found, capacity);
    // StNoRecord is not a failure, so the call answers 1 with whatever the search returned.
    if (status != devsim::StOk && status != devsim::StNoRecord)
        return 0;
    const int n = std::min<int>(int(found.size()), capacity);
    for (int i = 0; i < n; ++i) {
        NsFileEntry &e = entries[i];
        e = NsFileEntry{};
        e.channel = found[i].channel;
        CopyBounded(e.fileName, sizeof e.fileName, found[i].file.c_str());
        // The size is rounded up to KiB, so 1025 bytes gives 2.
        e.sizeKiB = uint32_t((found[i].size + 1023) / 1024);
        e.start = DateTime(found[i].start);
        e.end = DateTime(found[i].end);
        e.value184 = found[i].type;
        e.value188 = 0;
        e.recordKind = VendorKind(found[i].type);
    }
    *count = n;
    return 1;
}

int CNetSdk::StartRecorded(const std::shared_ptr<LoginState> &login, const std::shared_ptr<Media> &media,
                           const std::string &file, int channel, int64_t start, int64_t end)
{
    devsim::DevsimStreamInfo info;
    int status = 0;
    // BeginOpen must come before the open call and EndOpen after it, on every path, so a stream
    // end that races the open is not lost.
    BeginOpen(login);
    if (media->kind == Media::DOWNLOAD_FILE)
        status = login->client->downloadFile(file, FrameEntry(media), &info);
    else if (!file.empty())
        status = login->client->playFile(file, FrameEntry(media), &info);
    else
        status = login->client->playTime(channel, start, end, FrameEntry(media), &info);
    // On failure the media is removed, and EndOpen with null media closes the pending open.
    if (status != devsim::StOk) {
        TakeMedia(media->handle);
        EndOpen(login, nullptr, 0);
        return 0;
    }
    // These fields are filled before EndOpen, which may post EndMedia that reads size.
    media->fps = info.fps;
    media->size = info.size;
    media->start = info.start;
    media->end = info.end;
    EndOpen(login, media, info.stream);
    return media->handle;
}

int CNetSdk::PlayByFile(int id, const NsFileEntry &entry, NsPosProc pos, void *posUser, NsDataProc data, void *dataUser)
{
    auto login = FindLogin(id);
    if (!login || entry.fileName[0] == '\0')
        return 0;
    auto media = AddMedia(id, Media::PLAYBACK);
    {
        // The callbacks are set before the open, so the first frames already find them.
        std::lock_guard<std::mutex> lock(media->mutex);
        media->pos = pos;
        media->posUser = posUser;
        media->data = data;
        media->dataUser = dataUser;
    }
    // fileName may fill its field without a terminator, so strnlen bounds it.
    return StartRecorded(login, media, std::string(entry.fileName, strnlen(entry.fileName, sizeof entry.fileName)), 0,
                         0, 0);
}

int CNetSdk::PlayByTime(int id, int channel, const NsDateTime &start, const NsDateTime &end, NsPosProc pos,
                        void *posUser, NsDataProc data, void *dataUser)
{
    auto login = FindLogin(id);
    if (!login)
        return 0;
    auto media = AddMedia(id, Media::PLAYBACK);
    {
        std::lock_guard<std::mutex> lock(media->mutex);
        media->pos = pos;
        media->posUser = posUser;
        media->data = data;
        media->dataUser = dataUser;
    }
    return StartRecorded(login, media, std::string(), channel, Epoch(start), Epoch(end));
}

int CNetSdk::DownloadToFile(int id, const NsFileEntry &entry, const char *path, NsPosProc proc, void *user)
{
    auto login = FindLogin(id);
    if (!login || !path || entry.fileName[0] == '\0')
        return 0;
    // The file is created before the open. On failure it is closed and deleted, so no empty file
    // is left.
    FILE *out = fopen(path, "wb");
    if (!out)
        return 0;
    auto media = AddMedia(id, Media::DOWNLOAD_FILE);
    {
        std::lock_guard<std::mutex> lock(media->mutex);
        media->out = out;
        media->pos = proc;
        media->posUser = user;
    }
    const int handle = StartRecorded(
        login, media, std::string(entry.fileName, strnlen(entry.fileName, sizeof entry.fileName)), 0, 0, 0);
    if (!handle) {
        fclose(out);
        remove(path);
    }
    return handle;
}

int CNetSdk::PlayControl(int handle, const char *op, int value)
{
    auto media = FindMedia(handle);
    // Only playback accepts control, so live, download and talk handles answer 0.
    if (!media || media->kind != Media::PLAYBACK)
        return 0;
    auto login = FindLogin(media->login);
    return login && login->client->playControl(media->devsimStream, op, value) == devsim::StOk ? 1 : 0;
}

int CNetSdk::Seek(int handle, int bytePosition, int timePosition)
{
    auto media = FindMedia(handle);
    if (!media || media->kind != Media::PLAYBACK)
        return 0;
    int perMille = 0;
    // Time wins over bytes. For example, start 100, end 300 and time 150 give 250. Size 2000 and
    // byte 500 also give 250. The result is clamped to 0 to 1000.
    if (timePosition > 0 && media->end > media->start)
        perMille = int((int64_t(timePosition) - media->start) * 1000 / (media->end - media->start));
    else if (media->size > 0)
        perMille = int(int64_t(bytePosition) * 1000 / media->size);
    return PlayControl(handle, "seek", std::clamp(perMille, 0, 1000));
}

int CNetSdk::Family(int id, uint16_t type, const DevsimFields &in, DevsimFields *out)
{
    auto login = FindLogin(id);
    if (!login)
        return 0;
    DevsimFields reply;
    if (login->client->request(type, in, &reply) != devsim::StOk)
        return 0;
    if (out)
        *out = reply;
    // The result is the reply's "code", defaulting to 0. A reply without a code therefore counts
    // as a failure, just like a failed request.
    return int(reply.number("code", 0));
}

int CNetSdk::GetConfig(int id, int command, int channel, void *buffer, int size, int *returned)
{
    if (!buffer || !returned)
        return 0;
    if (command == NS_CFG_NETWORK) {
        if (size < NS_NETWORK_SIZE)
            return 0;
        DevsimFields out;
        if (!Family(id, devsim::MsgFamilyConfigGet, DevsimFields().add("item", "network"), &out))
            return 0;
        memset(buffer, 0, NS_NETWORK_SIZE);
        const uint16_t port = uint16_t(out.number("port"));
        const uint16_t http = 80;
        // The network block layout: port at byte 22, a fixed HTTP port of 80 at 24, then ip at 32,
        // mask at 48 and gateway at 64 (16 bytes each), and mac at 84 (32 bytes).
        Put(buffer, 22, &port, 2);
        Put(buffer, 24, &http, 2);
        CopyBounded(static_cast<char *>(buffer) + 32, 16, out.value("ip").c_str());
        CopyBounded(static_cast<char *>(buffer) + 48, 16, out.value("mask").c_str());
        CopyBounded(static_cast<char *>(buffer) + 64, 16, out.value("gateway").c_str());
        CopyBounded(static_cast<char *>(buffer) + 84, 32, out.value("mac").c_str());
        *returned = NS_NETWORK_SIZE;
        return 1;
    }
    // Channel -1 returns a fixed block with bytes 182 and 183 set to 1. Only the login's existence
    // is checked.
    if (command == NS_CFG_CHANNEL && channel == -1) {
        if (size < NS_LOGIN_CFG_SIZE || !FindLogin(id))
            return 0;
        memset(buffer, 0, NS_LOGIN_CFG_SIZE);
        static_cast<uint8_t *>(buffer)[182] = 1;
        static_cast<uint8_t *>(buffer)[183] = 1;
        *returned = NS_LOGIN_CFG_SIZE;
        return 1;
    }
    if (command == NS_CFG_CHANNEL) {
        DevsimFields out;
        if (size < NS_TITLE_ENTRY
            || !Family(id, devsim::MsgFamilyConfigGet, DevsimFields().add("item", "device"), &out))
            return 0;
        // The number of entries is limited by both NS_TITLE_COUNT and the buffer. Each title sits
        // 4 bytes into its entry: channel 1 is "CH1", channel 2 "CH2". Entries past the device's
        // channel count stay zero.
        const int entries = std::min<int>(NS_TITLE_COUNT, size / NS_TITLE_ENTRY);
        const int channels = std::min<int>(entries, int(out.number("channels")));
        memset(buffer, 0, size_t(entries) * NS_TITLE_ENTRY);
        for (int i = 0; i < channels; ++i) {
            const std::string title = "CH" + std::to_string(i + 1);
            CopyBounded(static_cast<char *>(buffer) + i * NS_TITLE_ENTRY + 4, 64, title.c_str());
        }
        *returned = entries * NS_TITLE_ENTRY;
        return 1;
    }
    return 0;
}

int CNetSdk::SetConfig(int id, int command, const void *buffer, int size)
{
    if (command != NS_CFG_NETWORK || !buffer || size < NS_NETWORK_SIZE)
        return 0;
    const char *b = static_cast<const char *>(buffer);
    uint16_t port = 0;
    memcpy(&port, b + 22, 2);
    // The arrays are 17 bytes, so each 16-byte field read from the buffer stays terminated even
    // when full.
    char ip[17] = {}, mask[17] = {}, gateway[17] = {};
    memcpy(ip, b + 32, 16);
    memcpy(mask, b + 48, 16);
    memcpy(gateway, b + 64, 16);
    return Family(
        id, devsim::MsgFamilyConfigSet,
        DevsimFields().add("item", "network").add("ip", ip).add("mask", mask).add("gateway", gateway).add("port", port),
        nullptr);
}

int CNetSdk::QueryAbility(int id, int query, void *buffer, int size, int *returned)
{
    if (query != NS_QUERY_AUDIO || !buffer || !returned || size < NS_AUDIO_ABILITY_SIZE || !FindLogin(id))
        return 0;
    memset(buffer, 0, NS_AUDIO_ABILITY_SIZE);
    // One talk codec: G.711 A-law, 16 bits decoded, 8000 samples a second.
    const int32_t count = 1, codec = 1, bits = 16, rate = 8000;
    // The layout: count at byte 0, codec at 8, bits at 12 and rate at 16. Bytes 4 to 7 stay zero.
    Put(buffer, 0, &count, 4);
    Put(buffer, 4 + 4, &codec, 4);
    Put(buffer, 4 + 8, &bits, 4);
    Put(buffer, 4 + 12, &rate, 4);
    *returned = NS_AUDIO_ABILITY_SIZE;
    return 1;
}

int CNetSdk::SetTalkFormat(int id, int what, const void *format)
{
    auto login = FindLogin(id);
    if (!login)
        return 0;
    std::lock_guard<std::mutex> lock(login->mutex);
    // what 2 stores whether a format was given, and what 1 reports it. Any other what answers 0.
    if (what == 2) {
        login->talkFormat = format != nullptr;
        return login->talkFormat ? 1 : 0;
    }
    return what == 1 && login->talkFormat ? 1 : 0;
}

int CNetSdk::StartTalk(int id, NsTalkProc proc, void *user)
{
    auto login = FindLogin(id);
    if (!login)
        return 0;
    auto media = AddMedia(id, Media::TALK);
    {
        std::lock_guard<std::mutex> lock(media->mutex);
        // The talk callback's user pointer shares the dataUser field that OnFrame reads for talk
        // frames.
        media->talk = proc;
        media->dataUser = user;
    }
    int32_t stream = 0;
    if (login->client->openTalk(FrameEntry(media), &stream) != devsim::StOk) {
        TakeMedia(media->handle);
        return 0;
    }
    media->devsimStream = stream;
    return media->handle;
}

int CNetSdk::StopTalk(int talk)
{
    auto media = FindMedia(talk);
    if (!media || media->kind != Media::TALK)
        return 0;
    TakeMedia(talk);
    Stop(media);
    return 1;
}

int CNetSdk::SendTalk(int talk, const char *data, int length)
{
    auto media = FindMedia(talk);
    if (!media || media->kind != Media::TALK || length <= 0)
        return 0;
    auto login = FindLogin(media->login);
    if (!login)
        return 0;
    // The frame's bytes go to the device whole; one over the protocol's bound is refused.
    return login->client->sendTalk(media->devsimStream, std::string(data, size_t(length))) == devsim::StOk ? 1 : 0;
}

int CNetSdk::StartSearch(NsSearchProc proc, void *user)
{
    auto search = std::make_shared<VendorSearchRun>();
    int handle = 0;
    {
        // The handle is registered before the run starts, so Cleanup can stop a search that is
        // still running.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialized)
            return 0;
        handle = m_nextHandle++;
        m_searches[handle] = search;
    }
    search->Start([proc, user](VendorSearchRun &self) {
        std::vector<devsim::DevsimSearchEntry> found;
        // One LAN search runs with a fixed argument. A failed search ends the run without any
        // callback.
        if (DevsimClient::lanSearchOnce("Ferrund", &found) != devsim::StOk)
            return;
        for (const auto &f : found) {
            NsSearchRecord r = {};
            CopyBounded(r.ip, sizeof r.ip, f.address.c_str());
            r.port = f.port;
            CopyBounded(r.mac, sizeof r.mac, f.mac.c_str());
            CopyBounded(r.deviceType, sizeof r.deviceType, f.kind.c_str());
            CopyBounded(r.name, sizeof r.name, f.name.c_str());
            // Each record goes to the callback through Pass. When Pass returns false, the
            // remaining records are not delivered.
            if (!self.Pass([&] {
                    if (proc)
                        proc(&r, user);
                }))
                return;
        }
    });
    return handle;
}

int CNetSdk::StopSearch(int handle)
{
    std::shared_ptr<VendorSearchRun> search;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_searches.find(handle);
        if (it == m_searches.end())
            return 0;
        search = it->second;
        // The search is removed under the lock, but Stop runs outside it, so stopping never holds
        // m_mutex.
        m_searches.erase(it);
    }
    search->Stop();
    return 1;
}
