/*
 * Adapts the vendor Nvdc SDK to the plug-in's calls: SDK_ calls handle logins, video and PTZ, and
 * CMS_ calls handle the alarm centre and device discovery. Logins live in m_logins by vendor
 * handle, and each login's block gives its device an address:port endpoint. m_ipStates marks the
 * endpoints whose loss is still to be reported. Streams sit in m_streams by video handle and get
 * frames through the static OnLiveData, which reaches the object through the user pointer given to
 * the vendor. Alarm and connection-lost messages are traced back to a login by endpoint and passed
 * on through m_callbacks.
 */
#include "SDK/Calvest/SDKCalvestConnect.h"

#include "platform/os/OsText.h"

#include <QDebug>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

enum { LOGIN_WAIT_MS = 5000, VENDOR_CHANNEL = 1 };

// A vendor text field, which need not be terminated.
std::string Field(const char *field, size_t size)
{
    // strnlen stops at size, so a field with no terminator gives at most size bytes.
    return std::string(field, strnlen(field, size));
}

NvdcLoginBlock LoginBlock(const char *address, int port, const char *user, const char *password)
{
    NvdcLoginBlock block;
    // The block is zeroed first, so the unused bytes of every field are 0.
    memset(&block, 0, sizeof block);
    CopyBounded(block.where.address, sizeof block.where.address, address ? address : "");
    // The port is cut to 16 bits: 70000 becomes 4464.
    block.where.port = static_cast<uint16_t>(port);
    block.where.enabled = 1;
    CopyBounded(block.user, sizeof block.user, user ? user : "");
    CopyBounded(block.password, sizeof block.password, password ? password : "");
    block.mode = 1;
    return block;
}

// How a device is told apart: devices behind one address differ by port.
template <size_t N>
std::string EndpointOf(const char (&address)[N], int port)
{
    // An address "A" with port 8000 gives "A:8000".
    return Field(address, N) + ":" + std::to_string(port);
}

std::string EndpointOf(const NvdcLoginBlock &block)
{
    return EndpointOf(block.where.address, block.where.port);
}

} // namespace

SDKCalvestConnect::~SDKCalvestConnect()
{
    UnInitNetSDK();
}

bool SDKCalvestConnect::InitNetSDK(int adapterId)
{
    // The alarm centre is set up only when SDK_Init returns 0. The centre handle is created once
    // per object, so a repeated call keeps it.
    int r = SDK_Init();
    if (r == 0) {
        m_sdkStarted = true;
        if (m_lCmsHandle == 0) {
            CMS_Init(&m_lCmsHandle);
            if (m_lCmsHandle == 0) {
                qDebug("m_lCmsHandle---------error");
                // The call then reports failure, but the SDK stays started.
                r = -1;
            } else if (CMS_AlarmCenter_SetAlarmCallback(m_lCmsHandle, &SDKCalvestConnect::OnAlarm, this) != 0
                       || CMS_AlarmCenter_SetMessageCallback(m_lCmsHandle, &SDKCalvestConnect::OnMessage, this) != 0) {
                // When the callbacks cannot be set, the centre is taken down again, and the call
                // returns before m_adapterId is set.
                CMS_UnInit(m_lCmsHandle);
                m_lCmsHandle = 0;
                qDebug("Start alarm center Failed!");
                return false;
            } else if (CMS_AlarmCenter_Open(m_lCmsHandle) != 0) {
                // A failed open is only logged, and the call still reports success.
                qDebug("m_lCmsHandle---------error");
            }
        }
    }
    m_adapterId = adapterId;
    return r == 0;
}

void SDKCalvestConnect::UnInitNetSDK()
{
    // Both parts go quiet before the object does: no vendor callback reaches it afterwards.
    if (m_sdkStarted)
        SDK_UnInit();
    // The flag and the handle are reset, so a second call does not end them again.
    m_sdkStarted = false;
    if (m_lCmsHandle)
        CMS_UnInit(m_lCmsHandle);
    m_lCmsHandle = 0;
    if (m_discoveryHandle)
        CMS_DeviceDiscovery_Stop(m_discoveryHandle);
}

int SDKCalvestConnect::LoginDevice(const char *address, int port, const char *user, const char *password,
                                   LoginResultBlock *info)
{
    // Every login starts the SDK and sets the flag whatever SDK_Init returns, so UnInitNetSDK ends
    // the SDK later.
    SDK_Init();
    m_sdkStarted = true;
    const NvdcLoginBlock block = LoginBlock(address, port, user, password);
    int handle = 0;
    // The return value is ignored; the result is judged by the handle alone.
    SDK_Login(&handle, &block, LOGIN_WAIT_MS);
    // The vendor leaves its error code in the handle: only a positive one is a login.
    if (handle <= 0)
        return 0;
    if (info) {
        // The answer is fixed: one channel and device type 2.
        info->nChannelCount = 1;
        info->nLoginInfo12 = 1;
        info->nDevType = 2;
    }
    {
        std::lock_guard<std::mutex> lock(m_loginLock);
        // operator[] creates an entry for the handle or overwrites the one already there.
        CalvestLogin &entry = m_logins[handle];
        entry.block = block;
        entry.ptzHandle = 0;
    }
    {
        std::lock_guard<std::mutex> lock(m_ipStateLock);
        // 1 means the endpoint's loss has not been reported yet. Each login sets it again, so a
        // later loss is reported again.
        m_ipStates[EndpointOf(block)] = 1;
    }
    // After the login: a device that refuses it does not keep the caller waiting for the centre's
    // connection too, and the centre's first alarms find the login.
    if (m_lCmsHandle && CMS_AlarmCenter_AddDeviceInfo(m_lCmsHandle, &block) == 0)
        qDebug("CMS_AlarmCenter_AddDeviceInfo------------OK\n");
    return handle;
}

void SDKCalvestConnect::DropStreams(int loginHandle)
{
    std::lock_guard<std::mutex> lock(m_streamLock);
    for (auto it = m_streams.begin(); it != m_streams.end();) {
        if (it->second.login == loginHandle) {
            // The stream is marked before it is erased. A frame already inside OnLiveData holds
            // its own shared_ptr, so it stops passing data on.
            it->second.stream->MarkStopped();
            it = m_streams.erase(it);
        } else {
            ++it;
        }
    }
}

void SDKCalvestConnect::Logout(int loginHandle)
{
    // Stopped first: a logout from inside a stream's callback passes nothing more on.
    DropStreams(loginHandle);
    // The vendor logout runs even for a handle this object does not know.
    SDK_Logout(loginHandle);
    CalvestLogin login;
    bool found = false;
    bool another = false; // another login of the same device stays
    {
        std::lock_guard<std::mutex> lock(m_loginLock);
        auto it = m_logins.find(loginHandle);
        if (it != m_logins.end()) {
            login = it->second;
            found = true;
            m_logins.erase(it);
            // Another login to the same endpoint keeps the m_ipStates entry: with two logins to
            // "A:8000", logging out one leaves it in place.
            for (const auto &item : m_logins)
                another = another || EndpointOf(item.second.block) == EndpointOf(login.block);
        }
    }
    if (!found)
        return;
    // Outside the lock: the centre waits for a callback of the device that may be waiting for it.
    if (m_lCmsHandle)
        CMS_AlarmCenter_RemoveDeviceInfo(m_lCmsHandle, &login.block);
    if (login.ptzHandle)
        SDK_PTZController_ClosePTZ(login.ptzHandle);
    if (another)
        return;
    std::lock_guard<std::mutex> lock(m_ipStateLock);
    m_ipStates.erase(EndpointOf(login.block));
}

int SDKCalvestConnect::StartRealPlay(int loginHandle, int channel, int streamType, StreamDataCallback callback,
                                     void *user)
{
    int video = 0;
    // The vendor counts channels from 1.
    if (SDK_VideoController_Open(loginHandle, channel + 1, streamType, 1, &video) != 0 || video <= 0)
        return 0;
    auto stream = std::make_shared<CalvestStream>(callback, user, video);
    {
        // Entered before the start, so that the first key frame is not lost.
        std::lock_guard<std::mutex> lock(m_streamLock);
        m_streams[video] = LiveStream{stream, loginHandle};
    }
    if (SDK_VideoController_SetAVDataCallback(video, &SDKCalvestConnect::OnLiveData, this) != 0
        || SDK_VideoController_StartVideo(video) != 0) {
        // A controller that did not start is closed: the vendor keeps only so many per login.
        SDK_VideoController_Close(video);
        std::lock_guard<std::mutex> lock(m_streamLock);
        m_streams.erase(video);
        return 0;
    }
    // A key frame is asked for at once, because the stream drops everything until one arrives.
    SDK_VideoController_Ctrl(video, NVDC_VIDEO_KEY_FRAME);
    return video;
}

int SDKCalvestConnect::StopRealPlay(int streamHandle)
{
    // StartRealPlay only hands out positive handles, so 0 matches none.
    if (streamHandle == 0)
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_streamLock);
        auto it = m_streams.find(streamHandle);
        if (it == m_streams.end())
            return 0;
        // The stream is marked under the lock, and the vendor stop and close run outside it,
        // because OnLiveData takes m_streamLock.
        it->second.stream->MarkStopped();
    }
    SDK_VideoController_StopVideo(streamHandle);
    SDK_VideoController_Close(streamHandle);
    std::lock_guard<std::mutex> lock(m_streamLock);
    // If a Logout dropped the stream in the meantime, the answer is 0.
    return m_streams.erase(streamHandle) ? 1 : 0;
}

void SDKCalvestConnect::OnLiveData(int videoHandle, NvdcFrameInfo *info, void *user)
{
    auto *self = static_cast<SDKCalvestConnect *>(user);
    if (!self || !info)
        return;
    std::shared_ptr<CalvestStream> stream;
    {
        std::lock_guard<std::mutex> lock(self->m_streamLock);
        auto it = self->m_streams.find(videoHandle);
        if (it == self->m_streams.end())
            return;
        stream = it->second.stream;
    }
    // Held while delivering: a stop from inside the callback leaves the object alive until here.
    stream->OnFrame(*info);
}

bool SDKCalvestConnect::SendPtzCtrl(int loginHandle, int command, VG_PTZ_PARAM *param)
{
    if (!param)
        return false;
    // nValue1 is the speed used for both moves and zoom.
    const int speed = param->nValue1;
    int ptz = 0;
    {
        std::lock_guard<std::mutex> lock(m_loginLock);
        auto it = m_logins.find(loginHandle);
        if (it != m_logins.end())
            ptz = it->second.ptzHandle;
    }
    if (param->bStop && ptz) {
        // The stop is sent up to twice, and bStop is cleared in the caller's param.
        bool stopped = SDK_PTZController_Ctrl(ptz, NVDC_PTZ_STOP, 0, "") == 0;
        if (!stopped)
            stopped = SDK_PTZController_Ctrl(ptz, NVDC_PTZ_STOP, 0, "") == 0;
        param->bStop = 0;
        return stopped;
    }
    if (!param->bStop && !ptz) {
        std::lock_guard<std::mutex> lock(m_loginLock);
        auto it = m_logins.find(loginHandle);
        // m_loginLock is held across OpenPTZ, so checking, opening and storing the handle happen
        // as one step for this login's readers.
        if (it == m_logins.end() || SDK_PTZController_OpenPTZ(loginHandle, VENDOR_CHANNEL, &ptz) != 0)
            return false;
        // Another request may have opened one meanwhile: that one is kept.
        if (it->second.ptzHandle) {
            SDK_PTZController_ClosePTZ(ptz);
            ptz = it->second.ptzHandle;
        } else {
            it->second.ptzHandle = ptz;
        }
    }
    // Only commands 0 to 9 are sent.
    if (command < 0 || command > 9)
        return false;
    int vendor = 0;
    int value = 0;
    int32_t move[3] = {0, 0, 0};
    switch (command) {
    // Commands 0 and 1 put +speed and -speed in move[1], 2 and 3 put -speed and +speed in move[0],
    // and 4 and 5 zoom by ±speed. Command 2 at speed 5 sends move {-5, 0, 0}.
    case 0:
        vendor = NVDC_PTZ_MOVE;
        move[1] = speed;
        break;
    case 1:
        vendor = NVDC_PTZ_MOVE;
        move[1] = -speed;
        break;
    case 2:
        vendor = NVDC_PTZ_MOVE;
        move[0] = -speed;
        break;
    case 3:
        vendor = NVDC_PTZ_MOVE;
        move[0] = speed;
        break;
    case 4:
        vendor = NVDC_PTZ_ZOOM;
        value = speed;
        break;
    case 5:
        vendor = NVDC_PTZ_ZOOM;
        value = -speed;
        break;
    case 6: vendor = 6; break;
    case 7: vendor = 7; break;
    case 8: vendor = 3; break;
    default: vendor = 4; break;
    }
    // Only moves send the three-value array; every other command sends an empty string.
    const void *block = vendor == NVDC_PTZ_MOVE ? static_cast<const void *>(move) : static_cast<const void *>("");
    return SDK_PTZController_Ctrl(ptz, vendor, value, block) == 0;
}

void SDKCalvestConnect::SetMessageCallback(int type, void *callback, void *user)
{
    m_callbacks.Set(type, callback, user);
}

int SDKCalvestConnect::LoginOf(const std::string &endpoint)
{
    std::lock_guard<std::mutex> lock(m_loginLock);
    int handle = 0;
    // The last match in map order wins, which is the highest handle with that endpoint; with no
    // match the answer is 0.
    for (const auto &item : m_logins)
        if (EndpointOf(item.second.block) == endpoint)
            handle = item.first;
    return handle;
}

void SDKCalvestConnect::OnAlarm(int, NvdcAlarmRecord *record, void *user)
{
    auto *self = static_cast<SDKCalvestConnect *>(user);
    if (!self || !record)
        return;
    qDebug("This is Alarm Call Back String!\n%d", record->state);
    const std::string endpoint = EndpointOf(record->address, record->port);
    int messageType = 0;
    // Only input and motion alarms are passed on; all other types are dropped.
    if (record->alarmType == NVDC_ALARM_INPUT)
        messageType = ALARM_TYPE_INPUT;
    else if (record->alarmType == NVDC_ALARM_MOTION)
        messageType = ALARM_TYPE_MOTION;
    else
        return;
    // The camera has one input and one motion area: the first of the 32 states is its state.
    const char states[32] = {record->state == 1 ? char(1) : char(0)};
    // State 1 sends {1, 0, ..., 0}, and any other state sends 32 zeros.
    self->m_callbacks.Alarm(self->LoginOf(endpoint), messageType, states, sizeof states);
}

void SDKCalvestConnect::OnMessage(int, const char *address, const char *deviceId, int messageId, void *user)
{
    auto *self = static_cast<SDKCalvestConnect *>(user);
    if (!self)
        return;
    qDebug("IP = %s   ID = %s   MessageID = %d  \n", address ? address : "", deviceId ? deviceId : "", messageId);
    // Only connection-lost messages that carry a device id are handled.
    if (!deviceId || messageId != NVDC_MSG_CONNECTION_LOST)
        return;
    // The device id is used as the endpoint and compared with EndpointOf's "address:port" text.
    const std::string endpoint(deviceId);
    {
        // Reported once per login: the next report needs a new login.
        std::lock_guard<std::mutex> lock(self->m_ipStateLock);
        auto it = self->m_ipStates.find(endpoint);
        if (it == self->m_ipStates.end() || it->second != 1)
            return;
        // The flag is set to 0 under the lock, so concurrent reports give only one callback.
        it->second = 0;
    }
    const size_t colon = endpoint.rfind(':');
    // The port is read from after the last colon: "A:8000" gives 8000, and text with no colon
    // gives 0.
    const int port = colon == std::string::npos ? 0 : atoi(endpoint.c_str() + colon + 1);
    // LoginOf gives 0 when no login of that endpoint remains.
    self->m_callbacks.Disconnect(self->LoginOf(endpoint), 0, port);
}

void SDKCalvestConnect::OnDiscovery(int, NvdcDiscoveryRecord *record, void *user)
{
    auto *self = static_cast<SDKCalvestConnect *>(user);
    if (self && record)
        self->AddFound(*record);
}

void SDKCalvestConnect::AddFound(const NvdcDiscoveryRecord &record)
{
    // Every found device is listed as type 2 with the default user name and password.
    VG_SEARCH_DEVICE_INFO r = CSearchResults::Entry(DefaultUserName(), DefaultPassword(), 2, m_adapterId);
    // CopyBounded is given both sizes, the source's as well as the destination's.
    CopyBounded(r.szDevName, sizeof r.szDevName, record.name, sizeof record.name);
    CopyBounded(r.szDevIP, sizeof r.szDevIP, record.address, sizeof record.address);
    r.dwPort = record.port;
    CopyBounded(r.szMac, sizeof r.szMac, record.mac, sizeof record.mac);
    // A device announcing itself again is listed once.
    m_found.Add(r, true);
}

int SDKCalvestConnect::CopyFound(VG_SEARCH_DEVICE_INFO *out)
{
    return m_found.CopyTo(out);
}

bool SDKCalvestConnect::SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count, int waitMs)
{
    std::lock_guard<std::mutex> running(m_searchRunLock);
    m_found.Begin();
    bool started = true;
    // Discovery is set up once and reused by later searches. When setup fails, the handle goes
    // back to 0, and that 0 is passed to the calls below.
    if (m_discoveryHandle == 0) {
        NvdcAddressBlock group;
        memset(&group, 0, sizeof group);
        CopyBounded(group.address, sizeof group.address, "234.5.6.7");
        group.port = 31001;
        group.enabled = 1;
        const int params[3] = {2, 1, 5};
        if (CMS_DeviceDiscovery_Init(&m_discoveryHandle, &group, params, 1, 10) != 0)
            m_discoveryHandle = 0;
    }
    CMS_DeviceDiscovery_SetDeviceCallback(m_discoveryHandle, &SDKCalvestConnect::OnDiscovery, this);
    const int r = CMS_DeviceDiscovery_Start(m_discoveryHandle);
    if (r != 0) {
        qDebug("============StartError=============%d======", r);
        started = false;
    }
    // Whatever arrives during the wait is the answer, even after a failed start.
    QThread::msleep(static_cast<unsigned long>(std::max(0, waitMs)));
    // Discovery is stopped after each wait, but its handle is kept for the next search.
    CMS_DeviceDiscovery_Stop(m_discoveryHandle);
    const int found = CopyFound(out);
    if (count)
        *count = found;
    // The answer reports only whether the start succeeded, not how many devices were found.
    return started;
}
