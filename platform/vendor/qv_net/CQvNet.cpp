/*
 * Adapts a vendor-style network SDK onto the device simulator's client: each login owns a
 * DevsimClient, and each live view, alarm listener, talk, playback or download is a Media record
 * kept in m_media under a handle. Frames and events arrive on the simulator's reader thread
 * through lambdas that set t_onReader and then reach OnFrame or OnEvent. Every call into a
 * caller's entry first passes the record's gate, so once StopMedia or Logout closes that gate no
 * new entry starts. Closes asked for on the reader thread run on closer threads, which JoinClosers
 * waits for later. Playback blocks queue until SetPlayData gives an entry, and m_late then flushes
 * them. Playback and download opens are bracketed by BeginOpen and EndOpen, so a stream end that
 * arrives before the stream id is recorded still reaches EndPlayback.
 */
#include "platform/vendor/qv_net/CQvNet.h"

#include "platform/devsim/client/DevsimFamilyProtocol.h"
#include "platform/vendor/qv_net/QvNalUnits.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

using devsim::DevsimClient;
using devsim::DevsimEvent;
using devsim::DevsimFields;
using devsim::DevsimFrame;

namespace {

// CONNECT_TIMEOUT_MS is the login budget when the caller gives none. MAX_WAITING_BLOCKS caps the
// playback blocks held while no play entry is set and no flush is running.
enum { CONNECT_TIMEOUT_MS = 3000, MAX_WAITING_BLOCKS = 200 };

// Called by EndOpen after a successful open reply and before the stream id is recorded. It is
// atomic so it can be set from any thread while opens run.
std::atomic<CQvNet::OpenHook> s_openAnswered{nullptr};

// Set while the simulator's reader thread runs one of our entries: a stop made there must not
// wait for a reply that only that thread can read.
thread_local bool t_onReader = false;

// Each frame and event lambda creates one of these before it reaches OnFrame or OnEvent. Stops
// made from there then defer their closes to closer threads.
struct ReaderScope
{
    ReaderScope() { t_onReader = true; }
    ~ReaderScope() { t_onReader = false; }
};

// Connect failures and lost connections both become QV_ERR_CONNECT. Any status not listed here
// becomes QV_ERR_REFUSED.
int ErrorOfStatus(int status)
{
    switch (status) {
    case devsim::StOk: return QV_OK;
    case devsim::StWrongPassword: return QV_ERR_PASSWORD;
    case devsim::StUnknownUser: return QV_ERR_USER;
    case devsim::StLocked: return QV_ERR_LOCKED;
    case devsim::StTimeout: return QV_ERR_TIMEOUT;
    case devsim::StConnectFailed:
    case devsim::StConnectionLost: return QV_ERR_CONNECT;
    case devsim::StNoRecord: return QV_ERR_NO_RECORD;
    case devsim::StNoChannel:
    case devsim::StBadRequest: return QV_ERR_PARAM;
    default: return QV_ERR_REFUSED;
    }
}

// The devices' kinds of recordings: 3 all, 2 normal (scheduled and manual), 1 alarm, 0 motion.
std::vector<int> SimulatorTypes(int kind)
{
    // Each returned type costs one search in SearchFiles. For example, kind 2 searches types 0 and
    // 1 and merges the results. Kind 3, or any other value, asks once with type 255.
    switch (kind) {
    case 2: return {0, 1};
    case 1: return {2};
    case 0: return {3};
    default: return {255};
    }
}

// The year byte counts from 2000, and tm_year counts from 1900, hence the added 100. The month
// byte is 1-based and tm_mon is 0-based. tm_isdst -1 lets mktime work out daylight saving for the
// local zone.
int64_t LocalEpoch(const uint8_t date[3], const uint8_t clock[3])
{
    struct tm t = {};
    t.tm_year = date[0] + 100;
    t.tm_mon = date[1] - 1;
    t.tm_mday = date[2];
    t.tm_hour = clock[0];
    t.tm_min = clock[1];
    t.tm_sec = clock[2];
    t.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&t));
}

// memcpy writes in host byte order at any offset, with no alignment needed.
void PutInt(void *buffer, int at, int32_t value)
{
    memcpy(static_cast<char *>(buffer) + at, &value, sizeof value);
}

// This is the read side of PutInt: host byte order, any alignment.
int32_t GetInt(const void *buffer, int at)
{
    int32_t v = 0;
    memcpy(&v, static_cast<const char *>(buffer) + at, sizeof v);
    return v;
}

std::string Octets(const void *buffer, int at)
{
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += (i ? "." : "") + std::to_string(GetInt(buffer, at + 4 * i));
    return text;
}

// Splits on dots and writes at most four ints. Slots past the last part are left as they were, and
// atoi turns a non-numeric part into 0. For example, "10.0.0" writes 10, 0 and 0 into the first
// three slots only.
void PutOctets(void *buffer, int at, const std::string &text)
{
    int part = 0;
    size_t from = 0;
    while (part < 4 && from <= text.size()) {
        const size_t dot = text.find('.', from);
        // When no dot is left, dot is npos and substr takes the rest of the text.
        PutInt(buffer, at + 4 * part++, atoi(text.substr(from, dot - from).c_str()));
        if (dot == std::string::npos)
            break;
        from = dot + 1;
    }
}

} // namespace

// A function-local static, so it is built once, on the first call, and the language makes that
// initialization thread-safe.
CQvNet &CQvNet::Instance()
{
    static CQvNet instance;
    return instance;
}

void CQvNet::SetOpenAnsweredHook(OpenHook hook)
{
    s_openAnswered = hook;
}

// Only sets the flag that Login checks; nothing else is prepared here.
int CQvNet::Init()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_initialized = true;
    return QV_OK;
}

// Clears the flag first so no new login can start. It then copies the ids under the lock and logs
// out outside it, because Logout takes m_mutex itself. Last, it waits for closer threads and stops
// the late worker.
int CQvNet::DeInit()
{
    std::vector<int> logins;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_initialized = false;
        for (const auto &item : m_logins)
            logins.push_back(item.first);
    }
    for (int id : logins)
        Logout(id);
    JoinClosers();
    m_late.Stop();
    return QV_OK;
}

// Returns a shared_ptr, so the caller keeps the login alive even if another thread erases it from
// the map.
std::shared_ptr<CQvNet::LoginState> CQvNet::FindLogin(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_logins.find(id);
    return it == m_logins.end() ? nullptr : it->second;
}

std::shared_ptr<CQvNet::Media> CQvNet::FindMedia(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_media.find(handle);
    return it == m_media.end() ? nullptr : it->second;
}

// Media handles and login ids come from the same m_nextHandle counter, so the two never share a
// value until it wraps.
std::shared_ptr<CQvNet::Media> CQvNet::AddMedia(int login, Media::Kind kind)
{
    auto media = std::make_shared<Media>();
    media->kind = kind;
    media->login = login;
    std::lock_guard<std::mutex> lock(m_mutex);
    media->handle = m_nextHandle++;
    m_media[media->handle] = media;
    return media;
}

// Only unlinks the record. Frame lambdas still hold it, so a stop must also go through StopMedia.
std::shared_ptr<CQvNet::Media> CQvNet::TakeMedia(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_media.find(handle);
    if (it == m_media.end())
        return nullptr;
    auto media = it->second;
    m_media.erase(it);
    return media;
}

// Returns the first record of that login and kind in map order. With take set, it also removes
// that record.
std::shared_ptr<CQvNet::Media> CQvNet::LoginMedia(int login, Media::Kind kind, bool take)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_media.begin(); it != m_media.end(); ++it) {
        if (it->second->login == login && it->second->kind == kind) {
            auto media = it->second;
            if (take)
                m_media.erase(it);
            return media;
        }
    }
    return nullptr;
}

// Opens a connection and logs in under one shared time budget. Only a successful login is
// registered and given an id.
int CQvNet::Login(int *loginId, const char *userName, const char *password, const char *address, uint16_t port,
                  int timeoutMs, QvDisconnectProc proc, void *user)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialized)
            return QV_ERR_NOT_INIT;
    }
    if (!loginId)
        return QV_ERR_PARAM;
    auto login = std::make_shared<LoginState>();
    login->client = std::make_shared<DevsimClient>();
    login->disconnect = proc;
    login->user = user;
    // The caller's time-out covers the whole login, the connection and the device's answer.
    const int limit = timeoutMs > 0 ? timeoutMs : CONNECT_TIMEOUT_MS;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
    // Connect gets the whole budget; login gets whatever time is left of it.
    int status = login->client->connect(address ? address : "", port, limit);
    if (status == devsim::StOk) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int defaultTimeout = login->client->timeout();
        // Clamped to at least 1 ms in case connect used up the budget. The client's own timeout is
        // put back right after, so later requests use it.
        login->client->setTimeout(std::max<int>(1, int(left.count())));
        status = login->client->login(userName ? userName : "", password ? password : "");
        login->client->setTimeout(defaultTimeout);
    }
    if (status != devsim::StOk) {
        // On failure the client is closed and nothing is registered, so no id is handed out.
        login->client->close();
        return ErrorOfStatus(status);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        login->id = m_nextHandle++;
        m_logins[login->id] = login;
    }
    // The callback holds only a weak pointer. The login owns the client, which owns the callback,
    // so a strong pointer here would keep the login alive forever.
    std::weak_ptr<LoginState> weak = login;
    login->client->setEventCallback([this, weak](const DevsimEvent &event) {
        ReaderScope reader;
        if (auto owner = weak.lock())
            OnEvent(owner, event);
    });
    *loginId = login->id;
    return QV_OK;
}

// A close asked for on the simulator's reader thread runs on a thread of its own: the reader
// cannot wait for the reply that only it would read.
void CQvNet::AddCloser(std::function<void()> close)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closers.emplace_back(std::move(close));
}

void CQvNet::JoinClosers()
{
    std::vector<std::thread> closers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        closers.swap(m_closers);
    }
    for (auto &t : closers)
        t.join();
}

// Unregisters the login and all of its media under one lock, so no new lookup finds them. It then
// closes their gates and shuts the client.
int CQvNet::Logout(int loginId)
{
    std::shared_ptr<LoginState> login;
    std::vector<std::shared_ptr<Media>> media;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_logins.find(loginId);
        if (it == m_logins.end())
            return QV_ERR_HANDLE;
        login = it->second;
        m_logins.erase(it);
        for (auto m = m_media.begin(); m != m_media.end();) {
            if (m->second->login == loginId) {
                media.push_back(m->second);
                m = m_media.erase(m);
            } else {
                ++m;
            }
        }
    }
    // Gates close first, so no caller entry starts once teardown has begun.
    login->gate.Close();
    for (const auto &m : media)
        m->gate.Close();
    // On the reader thread, the client is closed from a closer thread because the reader cannot
    // wait on itself. Logout and clearing the callback are skipped in that case.
    if (t_onReader) {
        auto client = login->client;
        AddCloser([client] { client->close(); });
    } else {
        // Waits for earlier closers first. The callback is then cleared before logout, so no event
        // reaches a login that is being torn down.
        JoinClosers();
        login->client->setEventCallback(nullptr);
        login->client->logout();
        login->client->close();
    }
    // Frees every list SearchFiles handed out for this login; pointers the caller still holds
    // become invalid.
    std::lock_guard<std::mutex> lock(login->mutex);
    for (QvFileEntry *list : login->lists)
        delete[] list;
    login->lists.clear();
    return QV_OK;
}

// A transport failure maps through ErrorOfStatus. Otherwise the result is the reply's "code"
// field, or QV_ERR_REFUSED if the reply lacks one.
int CQvNet::Request(int loginId, uint16_t type, const DevsimFields &in, DevsimFields *out)
{
    auto login = FindLogin(loginId);
    if (!login)
        return QV_ERR_HANDLE;
    DevsimFields reply;
    const int status = login->client->request(type, in, &reply);
    if (status != devsim::StOk)
        return ErrorOfStatus(status);
    if (out)
        *out = reply;
    return static_cast<int>(reply.number("code", QV_ERR_REFUSED));
}

// No entry of the medium runs once this returns (but one that called it).
void CQvNet::StopMedia(const std::shared_ptr<Media> &media)
{
    media->gate.Close();
    auto login = FindLogin(media->login);
    // Alarm records have no device stream, so closing the gate is all they need.
    if (!login || media->kind == Media::ALARMS)
        return;
    auto client = login->client;
    const int32_t stream = media->devsimStream;
    const Media::Kind kind = media->kind;
    // Captures copies of the client, stream and kind, so the close does not touch the media or the
    // login record. Playback and download both end with stopPlay.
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

// The alarm mask registers a listener with no device request. Any other mask opens a live stream
// whose frames go through OnFrame.
int CQvNet::StartStream(int *handle, int loginId, int channel, int mask, int selector, QvStreamDataProc data,
                        QvStreamEventProc event, void *user)
{
    auto login = FindLogin(loginId);
    if (!login || !handle)
        return QV_ERR_HANDLE;
    if (mask == QV_MASK_ALARMS) {
        auto media = AddMedia(loginId, Media::ALARMS);
        std::lock_guard<std::mutex> lock(media->mutex);
        media->event = event;
        media->user = user;
        *handle = media->handle;
        return QV_OK;
    }
    auto media = AddMedia(loginId, Media::LIVE);
    {
        std::lock_guard<std::mutex> lock(media->mutex);
        media->data = data;
        media->user = user;
    }
    devsim::DevsimStreamInfo info;
    const int status = login->client->openStream(
        channel, selector != 0,
        [this, media](const DevsimFrame &frame) {
            ReaderScope reader;
            OnFrame(media, frame);
        },
        &info);
    // On failure the record is removed again, and the handle is never given to the caller.
    if (status != devsim::StOk) {
        TakeMedia(media->handle);
        return ErrorOfStatus(status);
    }
    // The stream id is known only once openStream returns.
    media->devsimStream = info.stream;
    media->fps = info.fps;
    *handle = media->handle;
    return QV_OK;
}

int CQvNet::StopStream(int handle)
{
    auto media = TakeMedia(handle);
    if (!media || (media->kind != Media::LIVE && media->kind != Media::ALARMS))
        return QV_ERR_HANDLE;
    StopMedia(media);
    return QV_OK;
}

void CQvNet::OnFrame(const std::shared_ptr<Media> &media, const DevsimFrame &frame)
{
    // Returns at once if the media's gate is closed, that is, once StopMedia or Logout has closed
    // it.
    VendorCallScope call(media->gate);
    if (!call)
        return;
    QvStreamDataProc data = nullptr;
    QvPlayDataProc play = nullptr;
    QvTalkProc talk = nullptr;
    void *user = nullptr;
    {
        std::lock_guard<std::mutex> lock(media->mutex);
        data = media->data;
        play = media->play;
        talk = media->talk;
        user = media->user;
    }
    QvFrameInfo info = {};
    info.width = frame.width;
    info.height = frame.height;
    info.frameRate = media->fps;
    // Talk audio is passed on whole, as one call per frame.
    if (media->kind == Media::TALK) {
        info.audio = 1;
        if (talk)
            talk(media->handle, QV_DATA_AUDIO, reinterpret_cast<const char *>(frame.data), int(frame.size), 0, 0, &info,
                 user);
        return;
    }
    if (frame.kind != devsim::KindVideo)
        return;
    if (media->kind == Media::LIVE) {
        if (!data)
            return;
        // The 64-bit millisecond time is split into low and high halves. For example, 0x100000005
        // gives low 5 and high 1.
        const uint64_t stamp = static_cast<uint64_t>(frame.timeMs);
        // A live access unit is split into NAL units, and each unit gets its own call.
        for (const std::string &unit : QvNalUnits(frame.data, frame.size))
            data(media->handle, QV_DATA_VIDEO, unit.data(), int(unit.size()), uint32_t(stamp), uint32_t(stamp >> 32),
                 &info, user);
        return;
    }
    if (media->kind == Media::DOWNLOAD) {
        // Progress is reported as the frame's end position against the total size from the
        // download reply.
        const std::string block = QvStoredFrame(frame.data, frame.size, frame.keyFrame, frame.width, frame.height,
                                                media->fps, static_cast<int64_t>(frame.timeMs));
        auto login = FindLogin(media->login);
        if (!login)
            return;
        // A file block is delivered only while both the media's gate and the login's gate are
        // open.
        VendorCallScope loginCall(login->gate);
        QvFileDataProc proc = nullptr;
        void *fileUser = nullptr;
        {
            std::lock_guard<std::mutex> lock(login->mutex);
            proc = login->fileData;
            fileUser = login->fileUser;
        }
        if (loginCall && proc)
            proc(media->login, QV_FILE_DATA, block.data(), int(block.size()),
                 static_cast<int64_t>(frame.position + frame.size), media->size, fileUser);
        return;
    }
    // A playback hands out the recording as the device stores it, one frame a call: the blocks its
    // file download writes, each key frame with the time it was recorded.
    std::string block = QvStoredFrame(frame.data, frame.size, frame.keyFrame, frame.width, frame.height, media->fps,
                                      static_cast<int64_t>(frame.timeMs));
    std::vector<std::string> waiting;
    {
        // With no play entry yet, or while a flush runs, the block is queued. Outside a flush the
        // queue stops at MAX_WAITING_BLOCKS and later blocks are dropped. During a flush every
        // block is kept, so order holds.
        std::lock_guard<std::mutex> lock(media->mutex);
        if (!media->play || media->flushing) {
            if (media->waiting.size() < MAX_WAITING_BLOCKS || media->flushing)
                media->waiting.push_back(std::move(block));
            return;
        }
        play = media->play;
        user = media->user;
        waiting.swap(media->waiting);
    }
    // Blocks queued earlier are delivered before the current one, so the caller sees them in
    // arrival order.
    for (const std::string &earlier : waiting)
        play(media->handle, QV_DATA_VIDEO, earlier.data(), int(earlier.size()), user);
    play(media->handle, QV_DATA_VIDEO, block.data(), int(block.size()), user);
}

// Ends a download or a playback. A download reports QV_FILE_END with its size as both position and
// total.
void CQvNet::EndPlayback(const std::shared_ptr<Media> &media)
{
    VendorCallScope call(media->gate);
    if (!call)
        return;
    if (media->kind == Media::DOWNLOAD) {
        auto login = FindLogin(media->login);
        if (!login)
            return;
        VendorCallScope loginCall(login->gate);
        QvFileDataProc proc = nullptr;
        void *fileUser = nullptr;
        {
            std::lock_guard<std::mutex> lock(login->mutex);
            proc = login->fileData;
            fileUser = login->fileUser;
        }
        if (loginCall && proc)
            proc(media->login, QV_FILE_END, nullptr, 0, media->size, media->size, fileUser);
        return;
    }
    QvPlayDataProc play = nullptr;
    void *user = nullptr;
    {
        std::lock_guard<std::mutex> lock(media->mutex);
        // ended is set even when the end cannot be told yet, so FlushPlayback or SetPlayData can
        // deliver it later.
        media->ended = true;
        // Without an entry, or behind blocks still being handed over, the late delivery tells it.
        if (!media->play || media->flushing || media->endTold)
            return;
        // endTold makes QV_DATA_END reach the caller at most once, whichever path gets there
        // first.
        media->endTold = true;
        play = media->play;
        user = media->user;
    }
    play(media->handle, QV_DATA_END, nullptr, 0, user);
}

// Taken under m_mutex, the same lock OnEvent uses for KeepUnknown, so a stream end racing the open
// is either matched or kept.
void CQvNet::BeginOpen(const std::shared_ptr<LoginState> &login)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    login->earlyEnds.BeginOpen();
}

void CQvNet::EndOpen(const std::shared_ptr<LoginState> &login, const std::shared_ptr<Media> &media, int32_t stream)
{
    // The hook runs only for a successful open.
    const OpenHook hook = media ? s_openAnswered.load() : nullptr;
    if (hook)
        hook();
    bool endedEarly = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (media) {
            media->devsimStream = stream;
            // When Opened reports true, an end for this stream came in before the id was recorded,
            // and it is delivered below.
            endedEarly = login->earlyEnds.Opened(stream);
        } else {
            login->earlyEnds.OpenFailed();
        }
    }
    // Not inside the open call: its caller may hold locks of its own there.
    if (endedEarly)
        m_late.Post([this, media] { EndPlayback(media); });
}

// Drains the playback queue in rounds. Blocks queued during one round are delivered in the next.
// When the queue is found empty, flushing is cleared and a pending end is told once.
void CQvNet::FlushPlayback(const std::shared_ptr<Media> &media)
{
    VendorCallScope call(media->gate);
    if (!call)
        return;
    for (;;) {
        std::vector<std::string> blocks;
        QvPlayDataProc play = nullptr;
        void *user = nullptr;
        bool end = false;
        {
            std::lock_guard<std::mutex> lock(media->mutex);
            play = media->play;
            user = media->user;
            // If the entry was removed in the meantime, the flush stops. Queued blocks stay for a
            // later SetPlayData.
            if (!play) {
                media->flushing = false;
                return;
            }
            blocks.swap(media->waiting);
            if (blocks.empty()) {
                // From here the reader thread hands over blocks and the end itself.
                media->flushing = false;
                end = media->ended && !media->endTold;
                media->endTold = media->endTold || end;
            }
        }
        for (const std::string &block : blocks)
            play(media->handle, QV_DATA_VIDEO, block.data(), int(block.size()), user);
        if (end)
            play(media->handle, QV_DATA_END, nullptr, 0, user);
        if (blocks.empty())
            return;
    }
}

void CQvNet::OnEvent(const std::shared_ptr<LoginState> &login, const DevsimEvent &event)
{
    // A disconnect is reported to the login's entry with id 0.
    if (event.type == DevsimEvent::Disconnected) {
        VendorCallScope call(login->gate);
        if (call && login->disconnect)
            login->disconnect(0, QV_LOST_EVENT, login->user);
        return;
    }
    std::vector<std::shared_ptr<Media>> targets;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &item : m_media) {
            const Media &m = *item.second;
            if (m.login != login->id)
                continue;
            // A stream end goes to the playback or download records whose device stream matches.
            // Any other event goes to this login's alarm listeners.
            if (event.type == DevsimEvent::StreamEnd
                    ? (m.kind == Media::PLAYBACK || m.kind == Media::DOWNLOAD) && m.devsimStream == event.stream
                    : m.kind == Media::ALARMS)
                targets.push_back(item.second);
        }
        // With no matching record, the end is kept for an open still in progress, which EndOpen
        // then checks.
        if (event.type == DevsimEvent::StreamEnd && targets.empty())
            login->earlyEnds.KeepUnknown(event.stream);
    }
    if (event.type == DevsimEvent::StreamEnd) {
        for (const auto &m : targets)
            EndPlayback(m);
        return;
    }
    // Simulator kinds: 0 alarm input, 1 motion, 2 video loss, 3 blind, 4 disk full, 5 disk error,
    // 6 analysis, 7 face, 8 human. The family reports starts only.
    static const int codes[] = {QV_ALARM_INPUT, QV_ALARM_MOTION, QV_ALARM_VIDEO_LOSS, QV_ALARM_BLIND, QV_ALARM_DISK,
                                QV_ALARM_DISK,  QV_ALARM_SYSTEM, QV_ALARM_SYSTEM,     QV_ALARM_SYSTEM};
    // Only starts with a kind from 0 to 8 are reported. For example, kind 5 maps to QV_ALARM_DISK.
    if (!event.state || event.alarmKind < 0 || event.alarmKind > 8)
        return;
    for (const auto &m : targets) {
        VendorCallScope call(m->gate);
        QvStreamEventProc proc = nullptr;
        void *user = nullptr;
        {
            std::lock_guard<std::mutex> lock(m->mutex);
            proc = m->event;
            user = m->user;
        }
        if (call && proc)
            proc(0, codes[event.alarmKind], 0, 0, 0, 0, user);
    }
}

// Fills a caller buffer of fixed layout. Each query checks its minimum length first, and the
// buffer is written only when the device answers QV_OK.
int CQvNet::GetConfig(int loginId, int query, void *buffer, int *length)
{
    if (!buffer || !length)
        return QV_ERR_PARAM;
    DevsimFields out;
    int code = QV_ERR_PARAM;
    switch (query) {
    // The device-info layout needs 372 bytes; the channel count is the int at offset 368.
    case QV_QUERY_DEVICE_INFO:
        if (*length < 372)
            return QV_ERR_PARAM;
        code = Request(loginId, devsim::MsgFamilyConfigGet, DevsimFields().add("item", "device"), &out);
        if (code == QV_OK)
            PutInt(buffer, 368, int32_t(out.number("channels")));
        break;
    // The network layout puts the IP's four ints at 8 to 23, the gateway's at 40 to 55, and the
    // port at 156.
    case QV_QUERY_NETWORK:
        if (*length < 188)
            return QV_ERR_PARAM;
        code = Request(loginId, devsim::MsgFamilyConfigGet, DevsimFields().add("item", "network"), &out);
        if (code == QV_OK) {
            PutOctets(buffer, 8, out.value("ip"));
            PutOctets(buffer, 40, out.value("gateway"));
            PutInt(buffer, 156, int32_t(out.number("port")));
        }
        break;
    // The time layout puts six ints at offsets 4 to 27, in year-to-second order, and the 12-hour
    // flag in byte 29.
    case QV_QUERY_TIME:
        if (*length < 76)
            return QV_ERR_PARAM;
        code = Request(loginId, devsim::MsgFamilyConfigGet, DevsimFields().add("item", "time"), &out);
        if (code == QV_OK) {
            static const char *const keys[] = {"year", "month", "day", "hour", "minute", "second"};
            for (int i = 0; i < 6; ++i)
                PutInt(buffer, 4 + 4 * i, int32_t(out.number(keys[i])));
            static_cast<uint8_t *>(buffer)[29] = out.number("hour12") ? 1 : 0;
        }
        break;
    default: return QV_ERR_PARAM;
    }
    return code;
}

// Reads the same layouts GetConfig writes; any other command needs a 16-byte struct.
int CQvNet::SetConfig(int loginId, int command, const void *buffer, int length)
{
    if (!buffer)
        return QV_ERR_PARAM;
    if (command == QV_CMD_NETWORK && length >= 188) {
        return Request(loginId, devsim::MsgFamilyConfigSet,
                       DevsimFields()
                           .add("item", "network")
                           .add("ip", Octets(buffer, 8))
                           .add("gateway", Octets(buffer, 40))
                           .add("port", GetInt(buffer, 156)),
                       nullptr);
    }
    if (command == QV_CMD_TIME && length >= 76) {
        return Request(loginId, devsim::MsgFamilyConfigSet,
                       DevsimFields()
                           .add("item", "time")
                           .add("year", GetInt(buffer, 4))
                           .add("month", GetInt(buffer, 8))
                           .add("day", GetInt(buffer, 12))
                           .add("hour", GetInt(buffer, 16))
                           .add("minute", GetInt(buffer, 20))
                           .add("second", GetInt(buffer, 24))
                           .add("hour12", static_cast<const uint8_t *>(buffer)[29]),
                       nullptr);
    }
    // The struct's first int must be its own size, 16; otherwise the call fails with QV_ERR_PARAM.
    if (length < 16 || GetInt(buffer, 0) != 16)
        return QV_ERR_PARAM;
    const int channel = GetInt(buffer, 4);
    // A third int of 2 or more asks for the key frame on the sub stream, as sub 1.
    if (command == QV_CMD_KEY_FRAME)
        return Request(loginId, devsim::MsgFamilyKeyFrame,
                       DevsimFields().add("channel", channel).add("sub", GetInt(buffer, 8) >= 2 ? 1 : 0), nullptr);
    // PTZ: {16, channel, command, speed}; the stop command carries the command it stops.
    return Request(loginId, devsim::MsgFamilyPtz,
                   DevsimFields()
                       .add("channel", channel)
                       .add("command", command == QV_CMD_PTZ_STOP ? GetInt(buffer, 8) : command)
                       .add("value1", GetInt(buffer, 12))
                       .add("stop", command == QV_CMD_PTZ_STOP ? 1 : 0),
                   nullptr);
}

// Talk gets no handle of its own; StopTalk and SendTalkData find it by login.
int CQvNet::StartTalk(int loginId, QvTalkProc proc, void *user)
{
    auto login = FindLogin(loginId);
    if (!login)
        return QV_ERR_HANDLE;
    auto media = AddMedia(loginId, Media::TALK);
    {
        std::lock_guard<std::mutex> lock(media->mutex);
        media->talk = proc;
        media->user = user;
    }
    int32_t stream = 0;
    const int status = login->client->openTalk(
        [this, media](const DevsimFrame &frame) {
            ReaderScope reader;
            OnFrame(media, frame);
        },
        &stream);
    // On failure the talk record is removed again.
    if (status != devsim::StOk) {
        TakeMedia(media->handle);
        return ErrorOfStatus(status);
    }
    media->devsimStream = stream;
    return QV_OK;
}

int CQvNet::StopTalk(int loginId)
{
    auto media = LoginMedia(loginId, Media::TALK, true);
    if (!media)
        return QV_ERR_HANDLE;
    StopMedia(media);
    return QV_OK;
}

// Copies length bytes from data, so data must hold at least that many.
int CQvNet::SendTalkData(int loginId, const char *data, int length)
{
    if (length <= 0)
        return QV_ERR_PARAM;
    auto login = FindLogin(loginId);
    auto media = LoginMedia(loginId, Media::TALK, false);
    if (!login || !media)
        return QV_ERR_HANDLE;
    // The frame's bytes go to the device whole; one over the protocol's bound is refused.
    const int status = login->client->sendTalk(media->devsimStream, std::string(data, size_t(length)));
    return status == devsim::StOk ? QV_OK : ErrorOfStatus(status);
}

// Merges the searches for each simulator type into one array, sorted by start time. The login owns
// that array until FreeFiles or Logout.
int CQvNet::SearchFiles(int loginId, const QvTimeRange &range, QvFileList *list)
{
    auto login = FindLogin(loginId);
    if (!login || !list)
        return QV_ERR_HANDLE;
    // The list is cleared first, so a failure leaves the caller an empty list.
    list->count = 0;
    list->entries = nullptr;
    const int64_t start = LocalEpoch(range.startDate, range.startTime);
    const int64_t end = LocalEpoch(range.endDate, range.endTime);
    std::vector<devsim::DevsimRecord> found;
    // A record kind above 3 searches nothing and returns QV_OK with an empty list.
    if (range.recordKind <= 3) {
        for (int type : SimulatorTypes(range.recordKind)) {
            std::vector<devsim::DevsimRecord> part;
            const int status = login->client->searchRecords(range.channel, type, start, end, &part);
            // No record for one type is not an error. Any other failure aborts the call and drops
            // results from types already searched.
            if (status != devsim::StOk && status != devsim::StNoRecord)
                return ErrorOfStatus(status);
            found.insert(found.end(), part.begin(), part.end());
        }
    }
    std::sort(found.begin(), found.end(),
              [](const devsim::DevsimRecord &a, const devsim::DevsimRecord &b) { return a.start < b.start; });
    if (found.empty())
        return QV_OK;
    auto *entries = new QvFileEntry[found.size()]();
    for (size_t i = 0; i < found.size(); ++i) {
        QvFileEntry &e = entries[i];
        // Sizes above INT32_MAX are clamped to fit the 32-bit field.
        e.size = int32_t(std::min<int64_t>(found[i].size, INT32_MAX));
        // Copying at most size-1 bytes into the zeroed entry keeps the name terminated.
        strncpy(e.fileName, found[i].file.c_str(), sizeof e.fileName - 1);
        const time_t s = time_t(found[i].start), f = time_t(found[i].end);
        struct tm ts = {}, tf = {};
        // Only local times of day are kept; the dates of the records are dropped.
        localtime_r(&s, &ts);
        localtime_r(&f, &tf);
        e.startHour = ts.tm_hour;
        e.startMinute = ts.tm_min;
        e.startSecond = ts.tm_sec;
        e.endHour = tf.tm_hour;
        e.endMinute = tf.tm_min;
        e.endSecond = tf.tm_sec;
    }
    {
        std::lock_guard<std::mutex> lock(login->mutex);
        login->lists.push_back(entries);
    }
    list->count = int32_t(found.size());
    list->entries = entries;
    return QV_OK;
}

// Frees every list of the login whatever names are passed; names is only checked for null.
int CQvNet::FreeFiles(int loginId, QvNameList *names)
{
    auto login = FindLogin(loginId);
    if (!login || !names)
        return QV_ERR_HANDLE;
    // The device forgets the lists of the login once their names have come back.
    std::lock_guard<std::mutex> lock(login->mutex);
    for (QvFileEntry *list : login->lists)
        delete[] list;
    login->lists.clear();
    return QV_OK;
}

// BeginOpen comes before playTime, so a stream end that arrives before EndOpen is kept rather than
// lost.
int CQvNet::PlayByTime(int *handle, int loginId, const QvTimeRange &range)
{
    auto login = FindLogin(loginId);
    if (!login || !handle)
        return QV_ERR_HANDLE;
    auto media = AddMedia(loginId, Media::PLAYBACK);
    devsim::DevsimStreamInfo info;
    BeginOpen(login);
    const int status = login->client->playTime(
        range.channel, LocalEpoch(range.startDate, range.startTime), LocalEpoch(range.endDate, range.endTime),
        [this, media](const DevsimFrame &frame) {
            ReaderScope reader;
            OnFrame(media, frame);
        },
        &info);
    if (status != devsim::StOk) {
        TakeMedia(media->handle);
        // A failed open still calls EndOpen, with no media, to end the open bracket.
        EndOpen(login, nullptr, 0);
        return ErrorOfStatus(status);
    }
    media->fps = info.fps;
    EndOpen(login, media, info.stream);
    *handle = media->handle;
    return QV_OK;
}

// Sets or replaces the playback entry. If blocks are waiting, or an end is pending, a flush is
// posted to the late worker.
int CQvNet::SetPlayData(int handle, QvPlayDataProc proc, void *user)
{
    auto media = FindMedia(handle);
    if (!media || media->kind != Media::PLAYBACK)
        return QV_ERR_HANDLE;
    bool late = false;
    {
        std::lock_guard<std::mutex> lock(media->mutex);
        media->play = proc;
        media->user = user;
        // late is set only when no flush runs yet. Setting flushing makes OnFrame queue behind the
        // flush and keeps a second call from posting another one.
        late = proc && !media->flushing && (!media->waiting.empty() || (media->ended && !media->endTold));
        media->flushing = media->flushing || late;
    }
    if (late)
        m_late.Post([this, media] { FlushPlayback(media); });
    return QV_OK;
}

// The kind is checked before the record is taken, so a wrong handle stays registered.
int CQvNet::StopPlay(int handle)
{
    auto media = FindMedia(handle);
    if (!media || media->kind != Media::PLAYBACK)
        return QV_ERR_HANDLE;
    TakeMedia(handle);
    StopMedia(media);
    return QV_OK;
}

// One entry per login, shared by every download of that login.
int CQvNet::SetFileData(int loginId, QvFileDataProc proc, void *user)
{
    auto login = FindLogin(loginId);
    if (!login)
        return QV_ERR_HANDLE;
    std::lock_guard<std::mutex> lock(login->mutex);
    login->fileData = proc;
    login->fileUser = user;
    return QV_OK;
}

// Returns 1 on success and 0 on any failure, not QV codes.
int CQvNet::Download(int loginId, const QvDownloadBlock &block)
{
    auto login = FindLogin(loginId);
    if (!login || block.fileName[0] == '\0')
        return 0;
    {
        // Only one download per login may run at a time.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &item : m_media)
            if (item.second->login == loginId && item.second->kind == Media::DOWNLOAD)
                return 0;
    }
    auto media = AddMedia(loginId, Media::DOWNLOAD);
    devsim::DevsimStreamInfo info;
    const std::string file(block.fileName, strnlen(block.fileName, sizeof block.fileName));
    // The size is known only with the reply; frames wait for it on the reader thread.
    std::shared_ptr<std::mutex> started = std::make_shared<std::mutex>();
    // This thread holds the mutex until the function returns. Each frame lambda locks it briefly
    // first, so frames wait until the size and stream are recorded.
    std::unique_lock<std::mutex> hold(*started);
    BeginOpen(login);
    const int status = login->client->downloadFile(
        file,
        [this, media, started](const DevsimFrame &frame) {
            {
                std::lock_guard<std::mutex> wait(*started);
            }
            ReaderScope reader;
            OnFrame(media, frame);
        },
        &info);
    if (status != devsim::StOk) {
        // Unlocked before cleanup so any frame lambda that is already waiting can go on and
        // finish.
        hold.unlock();
        TakeMedia(media->handle);
        EndOpen(login, nullptr, 0);
        return 0;
    }
    // The total size comes only from the reply, and OnFrame and EndPlayback report it.
    media->size = info.size;
    EndOpen(login, media, info.stream);
    return 1;
}

int CQvNet::StopDownload(int loginId)
{
    // Removes this login's download record and stops it.
    auto media = LoginMedia(loginId, Media::DOWNLOAD, true);
    if (!media)
        return QV_ERR_HANDLE;
    StopMedia(media);
    return QV_OK;
}
