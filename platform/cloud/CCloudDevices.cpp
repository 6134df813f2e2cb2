/*
 * Keeps cloud-device sessions and their live streams in two handle-keyed maps guarded by one
 * mutex, while every connect, logout, open and close on a client runs outside that mutex. Login
 * resolves a cloud id through CCloudService, connects and logs in, then registers a session whose
 * disconnect event reaches the program through m_callbacks. StartRealPlay opens a remote stream.
 * From the first key frame on, its frames reach the caller's callback behind frame headers. Logout
 * and StopRealPlay mark streams stopped before any client call, so no further data is delivered.
 */
#include "platform/cloud/CCloudDevices.h"

#include "SDK/common/FrameHeader.h"
#include "platform/cloud/CCloudService.h"
#include "platform/devsim/client/DevsimClient.h"

#include <ctime>

namespace {

// The picture's local time, packed as the key-frame header carries it.
uint32_t Stamp(int64_t timeMs)
{
    // Milliseconds become whole seconds; localtime_r fills a local struct instead of localtime's
    // shared static one.
    const time_t seconds = time_t(timeMs / 1000);
    struct tm local = {};
    localtime_r(&seconds, &local);
    // tm counts years from 1900 and months from 0, so both are shifted to calendar values.
    return FrameHeader::PackTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                 local.tm_sec);
}

} // namespace

using devsim::DevsimClient;
using devsim::DevsimFrame;

// One live stream: whole pictures behind their headers, from the first key frame on.
struct CCloudDevices::Stream
{
    // handle is the caller's stream handle, login the owning session's handle, and remote the
    // device's stream number used by closeStream.
    int handle = 0;
    int login = 0;
    int32_t remote = 0;
    StreamDataCallback callback = nullptr;
    void *user = nullptr;
    // The rate written into key-frame headers, 25 unless the device reports a positive one.
    std::atomic<int> fps{25};
    bool started = false;
    // Set under the owner's mutex but read by the frame callback, so it is atomic.
    std::atomic<bool> stopped{false};

    void Deliver(int dataType, const void *data, int length)
    {
        // Nothing is passed on once the stream is stopped, even for a frame already being handled.
        if (callback && !stopped)
            callback(handle, dataType, static_cast<const char *>(data), length, user);
    }

    void OnFrame(const DevsimFrame &frame)
    {
        if (frame.kind != devsim::KindVideo || !frame.data || frame.size == 0)
            return;
        // Frames before the first key frame are dropped, so the caller's data always begins with a
        // key frame.
        if (!started && !frame.keyFrame)
            return;
        started = true;
        if (frame.keyFrame) {
            uint8_t header[FrameHeader::KEY_SIZE];
            // A key frame gets the full header (dimensions, rate, local timestamp, size) as data
            // type 1, and other frames get a short size-only header as type 3.
            FrameHeader::Key(header, frame.width, frame.height, fps, Stamp(frame.timeMs), uint32_t(frame.size));
            Deliver(1, header, sizeof header);
        } else {
            uint8_t header[FrameHeader::OTHER_SIZE];
            FrameHeader::Other(header, uint32_t(frame.size));
            Deliver(3, header, sizeof header);
        }
        // The picture follows its header and is always type 3.
        Deliver(3, frame.data, int(frame.size));
    }
};

CCloudDevices::CCloudDevices() = default;

CCloudDevices::~CCloudDevices()
{
    // Sessions are moved out under the lock and closed after it is released, so no client call
    // runs with the mutex held.
    std::map<int, Session> sessions;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sessions.swap(m_sessions);
        for (auto &s : m_streams)
            s.second->stopped = true;
        m_streams.clear();
    }
    for (auto &s : sessions) {
        // Clearing the event callback first keeps a Disconnected event from reaching OnLost while
        // this object is being destroyed.
        s.second.client->setEventCallback(nullptr);
        s.second.client->close();
    }
}

int CCloudDevices::Login(const char *cloudId, const char *user, const char *password, LoginResultBlock *info,
                         int *error)
{
    std::string address;
    int port = 0;
    if (!cloudId || !CCloudService::Resolve(cloudId, &address, &port)) {
        if (error)
            *error = 0; // not reachable: the program counts it as a network error
        return 0;
    }
    auto client = std::make_shared<DevsimClient>();
    if (client->connect(address, port) != devsim::StOk) {
        if (error)
            *error = 0;
        return 0;
    }
    devsim::DevsimLoginInfo login;
    const int status = client->login(user ? user : "", password ? password : "", &login);
    if (status != devsim::StOk) {
        if (error)
            *error = status == devsim::StLocked ? 7 : 0;
        return 0;
    }
    // Login and stream handles share one counter starting at 1, so no two coincide and 0 never
    // names a valid one.
    const int handle = m_nextHandle++;
    if (info) {
        info->nChannelCount = login.channels;
        info->nAlarmInCount = login.alarmIn;
        // Maps the device kind to the program's type code: "NVR" 4, "DVR" 1, anything else 2.
        info->nDevType = login.kind == "NVR" ? 4 : (login.kind == "DVR" ? 1 : 2);
    }
    // The callback captures only the handle, and OnLost looks it up, so an event after Logout
    // finds no session and is ignored.
    client->setEventCallback([this, handle](const devsim::DevsimEvent &ev) {
        if (ev.type == devsim::DevsimEvent::Disconnected)
            OnLost(handle);
    });
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions[handle] = Session{client, login.channels};
    return handle;
}

void CCloudDevices::OnLost(int loginHandle)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_sessions.count(loginHandle))
            return;
    }
    // The program's disconnect callback runs without the mutex held.
    m_callbacks.Disconnect(loginHandle, 0, 0);
}

void CCloudDevices::Logout(int loginHandle)
{
    std::shared_ptr<DevsimClient> client;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_sessions.find(loginHandle);
        if (it == m_sessions.end())
            return;
        client = it->second.client;
        m_sessions.erase(it);
        // The session's streams are removed and marked stopped with it, so their frames stop
        // reaching callbacks at once.
        for (auto s = m_streams.begin(); s != m_streams.end();) {
            if (s->second->login == loginHandle) {
                s->second->stopped = true;
                s = m_streams.erase(s);
            } else {
                ++s;
            }
        }
    }
    // Client calls wait for the device, so they come after the lock is released.
    client->setEventCallback(nullptr);
    client->logout();
    client->close();
}

int CCloudDevices::StartRealPlay(int loginHandle, int channel, int streamType, StreamDataCallback callback, void *user,
                                 int *error)
{
    std::shared_ptr<DevsimClient> client;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_sessions.find(loginHandle);
        // The channel must lie within the count reported at login; an unknown session or an
        // out-of-range channel gives -10009.
        if (it != m_sessions.end() && channel >= 0 && channel < it->second.channels)
            client = it->second.client;
    }
    if (!client) {
        if (error)
            *error = -10009;
        return 0;
    }
    auto stream = std::make_shared<Stream>();
    // The handle is taken before openStream, so a frame arriving during the open is already
    // delivered under it.
    stream->handle = m_nextHandle++;
    stream->login = loginHandle;
    stream->callback = callback;
    stream->user = user;
    devsim::DevsimStreamInfo opened;
    // The frame callback holds only a weak reference, so frames arriving after the Stream is
    // released are dropped rather than keeping it alive.
    std::weak_ptr<Stream> weak = stream;
    const int status = client->openStream(
        channel, streamType == 2,
        [weak](const DevsimFrame &frame) {
            if (std::shared_ptr<Stream> s = weak.lock())
                s->OnFrame(frame);
        },
        &opened);
    if (status != devsim::StOk) {
        if (error)
            *error = -11202;
        return 0;
    }
    stream->remote = opened.stream;
    if (opened.fps > 0)
        stream->fps = opened.fps;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Registered only after a successful open, which is why StopRealPlay cannot find a failed one.
    m_streams[stream->handle] = stream;
    return stream->handle;
}

int CCloudDevices::StopRealPlay(int streamHandle)
{
    std::shared_ptr<Stream> stream;
    std::shared_ptr<DevsimClient> client;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_streams.find(streamHandle);
        if (it == m_streams.end())
            return 0;
        stream = it->second;
        m_streams.erase(it);
        // Marked stopped under the lock before closeStream, so Deliver drops any frame still being
        // handed out.
        stream->stopped = true;
        auto session = m_sessions.find(stream->login);
        if (session != m_sessions.end())
            client = session->second.client;
    }
    // Once closeStream returns, no frame of the stream is handed out any more.
    if (client)
        client->closeStream(stream->remote);
    return 1;
}

void CCloudDevices::SetMessageCallback(int type, void *callback, void *user)
{
    m_callbacks.Set(type, callback, user);
}
