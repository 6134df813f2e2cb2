/*
 * Each logged-in camera is one session of the YNC streaming library, and the session id is also
 * the login handle the program holds. LoginDevice creates the session and a CTamselDevice record
 * for it. StartRealPlay registers the static callbacks with that record as their user value, then
 * stores a CTamselStream in m_streams under the same session. The vendor callbacks look the stream
 * up under m_streamLock and deliver frames outside it. Stops mark the stream stopped before the
 * library stops it, and erase it only if it is still the same object. SearchDevice runs a timed
 * ASD search whose answers reach m_found through OnFound.
 */
#include "SDK/Tamsel/CTamselManager.h"

#include "platform/os/OsText.h"
#include "platform/vendor/AutoSearchDevice/AutoSearchDevice.h"
#include "platform/vendor/YNC_StreamSDK/YncStreamSdk.h"

#include <QThread>
#include <algorithm>
#include <cstring>

CTamselManager::~CTamselManager()
{
    // When InitSDK never ran, neither library was started, so nothing is cleaned up.
    if (!m_initialised)
        return;
    ASD_ReleaseSearch(m_searchHandle);
    m_searchHandle = 0;
    ASD_Cleanup();
    // Every session stops here, so no callback reaches a device or stream deleted below.
    YNC_Cleanup();
}

bool CTamselManager::InitSDK(int adapterId)
{
    m_adapterId = adapterId;
    YNC_Init(0);
    ASD_Init();
    // The search handle is made once, so a repeated InitSDK keeps the existing search.
    if (m_searchHandle == 0)
        m_searchHandle = ASD_CreateSearch();
    m_initialised = true;
    return true;
}

int CTamselManager::LoginDevice(const char *address, int port, const char *user, const char *password,
                                LoginResultBlock *info)
{
    // A session of 0 is a failed login, and 0 is also what the program reads as failure.
    const int session = YNC_CreateSession();
    if (session == 0)
        return 0;
    YncConnectInfo connect = {};
    // A null string is stored as empty, and each field is filled bounded by its own size.
    CopyBounded(connect.address, sizeof connect.address, address ? address : "");
    connect.port = port;
    CopyBounded(connect.user, sizeof connect.user, user ? user : "");
    CopyBounded(connect.password, sizeof connect.password, password ? password : "");
    YNC_SetLogLevel(0);
    YNC_SetConnectInfo(session, connect);
    YNC_SetConnectTimeout(session, 5);
    YNC_SetWholeFrames(session, 1);
    if (info) {
        // The stream service reports no alarm inputs: the device record's count stays.
        info->nChannelCount = 1;
        info->nLoginInfo08 = 1;
        info->nLoginInfo12 = 1;
        info->nDevType = 2;
    }
    // The record carries a pointer back to this manager so the static callbacks can reach it. The
    // record lives until Logout, after the session has been released.
    auto device = std::make_unique<CTamselDevice>();
    CopyBounded(device->address, sizeof device->address, address ? address : "");
    device->port = port;
    device->session = session;
    device->manager = this;
    std::lock_guard<std::mutex> lock(m_streamLock);
    m_devices[session] = std::move(device);
    return session;
}

int CTamselManager::StartRealPlay(int session, int channel, int streamType, StreamDataCallback callback, void *user,
                                  int *error)
{
    CTamselDevice *device = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_streamLock);
        auto it = m_devices.find(session);
        if (it != m_devices.end())
            device = it->second.get();
    }
    // Frames are routed by the device record: a session this adapter did not log in has none.
    if (!device) {
        if (error)
            *error = QUVO_ERR_LOGIN_OR_STREAM_REFUSED;
        return 0;
    }
    YNC_SelectChannel(session, channel);
    YNC_EnableVideo(session, 1);
    YNC_EnableVideoCallback(session, 1);
    YNC_EnableAudio(session, 1);
    YNC_EnableAudioCallback(session, 1);
    // Every callback gets the device record, not the stream, so they keep working after the stream
    // is replaced.
    YNC_SetCallback(session, YNC_CALLBACK_CONNECTION, reinterpret_cast<void *>(&CTamselManager::OnConnection), device,
                    8);
    YNC_SetCallback(session, YNC_CALLBACK_VIDEO, reinterpret_cast<void *>(&CTamselManager::OnVideo), device, 8);
    YNC_SetCallback(session, YNC_CALLBACK_AUDIO, reinterpret_cast<void *>(&CTamselManager::OnAudio), device, 8);
    YNC_SetTransport(session, YNC_TRANSPORT_AUTO);
    YNC_SetReconnect(session, 0);
    // A streamType of 1 selects stream.sdp1, and any other value selects stream.sdp2.
    YNC_SetPath(session, streamType == 1 ? "stream.sdp1" : "stream.sdp2");
    // A second start replaces the session's stream: the old one is stopped first.
    StopSession(session, 0);
    std::shared_ptr<CTamselStream> stream;
    {
        std::lock_guard<std::mutex> lock(m_streamLock);
        stream = std::make_shared<CTamselStream>(m_nextStream++, callback, user, session);
        // Handles restart at 1 once the counter is no longer positive, because StopRealPlay
        // rejects 0 and negative handles.
        if (m_nextStream <= 0)
            m_nextStream = 1;
        // The stream is stored before YNC_StartStream, so frames that arrive while the start runs
        // already find it.
        m_streams[session] = stream;
    }
    const uint32_t r = YNC_StartStream(session, 0);
    if (r != YNC_OK) {
        std::lock_guard<std::mutex> lock(m_streamLock);
        auto it = m_streams.find(session);
        // The entry is erased only if it is still this start's stream, because a concurrent start
        // or stop may have replaced it.
        if (it != m_streams.end() && it->second == stream)
            m_streams.erase(it);
        if (error)
            *error = StartError(r);
        return 0;
    }
    YNC_SetStallSeconds(session, 1, 0);
    return stream->Handle();
}

int CTamselManager::StartError(uint32_t code)
{
    // YNC_ERR_STREAM gives QUVO_ERR_STREAM_START_FAILED, and every other code gives
    // QUVO_ERR_LOGIN_OR_STREAM_REFUSED.
    return code == YNC_ERR_STREAM ? QUVO_ERR_STREAM_START_FAILED : QUVO_ERR_LOGIN_OR_STREAM_REFUSED;
}

int CTamselManager::StopSession(int session, int streamHandle)
{
    std::shared_ptr<CTamselStream> stream;
    {
        std::lock_guard<std::mutex> lock(m_streamLock);
        auto it = m_streams.find(session);
        // A streamHandle of 0 stops whatever stream the session has, while a non-zero handle must
        // match. Marking the stream stopped under the lock makes any later Deliver on a copy held
        // elsewhere send nothing.
        if (it == m_streams.end() || (streamHandle != 0 && it->second->Handle() != streamHandle))
            return -1;
        stream = it->second;
        stream->MarkStopped();
    }
    const int r = YNC_StopStream(session);
    // The lock is taken again and the identity checked, because a new start may have stored
    // another stream while the library was stopping this one.
    std::lock_guard<std::mutex> lock(m_streamLock);
    auto it = m_streams.find(session);
    if (it != m_streams.end() && it->second == stream)
        m_streams.erase(it);
    // A library result of 0 becomes 1, and any other code passes through unchanged.
    return r == 0 ? 1 : r;
}

int CTamselManager::StopRealPlay(int streamHandle)
{
    if (streamHandle <= 0)
        return -1;
    int session = 0;
    {
        std::lock_guard<std::mutex> lock(m_streamLock);
        // The map is keyed by session, so finding a stream by its handle needs a scan of all
        // streams.
        for (const auto &item : m_streams)
            if (item.second->Handle() == streamHandle)
                session = item.first;
    }
    return session ? StopSession(session, streamHandle) : -1;
}

void CTamselManager::Logout(int session)
{
    if (session == 0)
        return;
    StopSession(session, 0);
    // The session goes before its device record: no connection message can reach a deleted record.
    YNC_ReleaseSession(session);
    std::lock_guard<std::mutex> lock(m_streamLock);
    m_devices.erase(session);
}

void CTamselManager::SetMessageCallback(int type, void *callback, void *user)
{
    if (type == MSG_CALLBACK_DISCONNECT)
        m_callbacks.Set(type, callback, user);
}

void CTamselManager::OnConnection(int code, void *user)
{
    auto *device = static_cast<CTamselDevice *>(user);
    // Only a lost connection is reported, with the session as the login handle and the device's
    // port as the last value.
    if (device && code == YNC_MSG_CONNECTION_LOST)
        device->manager->m_callbacks.Disconnect(device->session, 0, device->port);
}

void CTamselManager::OnVideo(const YncVideoFrame *frame, void *user)
{
    auto *device = static_cast<CTamselDevice *>(user);
    if (!device || !frame)
        return;
    CTamselManager *self = device->manager;
    std::shared_ptr<CTamselStream> stream;
    {
        std::lock_guard<std::mutex> lock(self->m_streamLock);
        auto it = self->m_streams.find(device->session);
        if (it == self->m_streams.end())
            return;
        stream = it->second;
    }
    // Delivered outside the lock, so other cameras and calls do not wait for the program; the copy
    // keeps the stream alive through a stop from inside the callback.
    stream->OnVideo(*frame);
}

void CTamselManager::OnAudio(const YncAudioFrame *, void *)
{
    // Cameras' audio is not passed on.
}

void CTamselManager::OnFound(AsdDeviceRecord record, void *user)
{
    // Each field is copied into a zeroed buffer one byte longer, so it ends in NUL even when the
    // vendor field is full.
    char mac[sizeof record.mac + 1] = {};
    memcpy(mac, record.mac, sizeof record.mac);
    char address[sizeof record.address + 1] = {};
    memcpy(address, record.address, sizeof record.address);
    static_cast<CTamselManager *>(user)->AddFound(mac, address, record.port);
}

void CTamselManager::AddFound(const char *mac, const char *address, int port)
{
    // An address longer than 16 characters is dropped rather than cut short.
    if (!address || strlen(address) > 16)
        return;
    VG_SEARCH_DEVICE_INFO r = CSearchResults::Entry(DefaultUserName(), "qirnu", 2, m_adapterId);
    CopyBounded(r.szDevIP, sizeof r.szDevIP, address, 16);
    CopyBounded(r.szMac, sizeof r.szMac, mac ? mac : "", 40);
    // The port the camera gave, RTSP's own when it gave none.
    r.dwPort = uint32_t(port > 0 ? port : 554);
    m_found.Add(r, false);
}

bool CTamselManager::SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count, int waitMs)
{
    m_found.Begin();
    if (ASD_SetDeviceCallback(m_searchHandle, &CTamselManager::OnFound, 0, this) != 0)
        return false;
    // A search that fails to start is still stopped before returning false.
    if (ASD_StartSearch(m_searchHandle) != 0) {
        ASD_StopSearch(m_searchHandle);
        return false;
    }
    // A negative wait is treated as 0. The calling thread sleeps for the whole window while
    // answers arrive through OnFound.
    QThread::msleep(static_cast<unsigned long>(std::max(0, waitMs)));
    ASD_StopSearch(m_searchHandle);
    const int found = CopyFound(out);
    if (count)
        *count = found;
    return true;
}

int CTamselManager::CopyFound(VG_SEARCH_DEVICE_INFO *out)
{
    return m_found.CopyTo(out);
}
