/*
 * Implements the login, live video and PTZ calls of NvdcNetSDK over simulator sessions: a login
 * owns one client, each video controller and PTZ handle refers to its login by handle, and all
 * handles come from one counter. Frames arrive on the client's reader thread through the callback
 * StartVideo registers, behind a call gate made for each start; stopping closes that gate and then
 * the stream. When a stop runs on the reader thread, the closing work is moved to closer threads,
 * which UnInit joins.
 */
#include "platform/vendor/NvdcNetSDK/CNvdcNet.h"

#include "platform/devsim/client/DevsimFamilyProtocol.h"
#include "platform/vendor/NvdcNetSDK/NvdcText.h"

#include <algorithm>
#include <cstring>

using devsim::DevsimClient;
using devsim::DevsimFields;
using devsim::DevsimFrame;

namespace {

// Set while the simulator's reader thread runs one of our entries: a stop made there must not
// wait for a reply that only that thread can read.
thread_local bool t_onReader = false;

struct ReaderScope
{
    ReaderScope() { t_onReader = true; }
    ~ReaderScope() { t_onReader = false; }
};

} // namespace

CNvdcNet &CNvdcNet::Instance()
{
    static CNvdcNet instance;
    return instance;
}

// Only sets the flag checked by Login; existing logins are not touched.
int CNvdcNet::Init()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_initialised = true;
    return NVDC_OK;
}

int CNvdcNet::UnInit()
{
    std::vector<int> logins;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Clearing the flag first makes a Login that checks it from now on fail with
        // NVDC_ERR_NOT_INIT; the handles are copied so Logout runs without the lock.
        m_initialised = false;
        for (const auto &item : m_logins)
            logins.push_back(item.first);
    }
    for (int handle : logins)
        Logout(handle);
    // Joined last, after every logout has queued its closers.
    JoinClosers();
    return NVDC_OK;
}

std::shared_ptr<CNvdcNet::LoginState> CNvdcNet::FindLogin(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_logins.find(handle);
    return it == m_logins.end() ? nullptr : it->second;
}

std::shared_ptr<CNvdcNet::Controller> CNvdcNet::FindController(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_controllers.find(handle);
    return it == m_controllers.end() ? nullptr : it->second;
}

int CNvdcNet::Login(int *loginHandle, const NvdcLoginBlock *block, int waitMs)
{
    int result = NVDC_OK;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag is only recorded here: null arguments are reported as NVDC_ERR_PARAM even when
        // not initialised.
        if (!m_initialised)
            result = NVDC_ERR_NOT_INIT;
    }
    if (!loginHandle || !block)
        return NVDC_ERR_PARAM;
    auto login = std::make_shared<LoginState>();
    login->client = std::make_shared<DevsimClient>();
    if (result == NVDC_OK) {
        const NvdcDevice device = NvdcDeviceOf(*block);
        // The request timeout is at least one second and the connect timeout lies between one and
        // three: waitMs 500 gives 1000 and 1000, waitMs 5000 gives 5000 and 3000.
        login->client->setTimeout(std::max(waitMs, 1000));
        int status = login->client->connect(device.address, device.port, std::min(std::max(waitMs, 1000), 3000));
        if (status == devsim::StOk)
            status = login->client->login(device.user, device.password);
        result = NvdcErrorOfStatus(status);
    }
    if (result != NVDC_OK) {
        // On failure the handle slot receives the error code itself, and no handle number is used
        // up.
        login->client->close();
        *loginHandle = result;
        return result;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    login->handle = m_nextHandle++;
    m_logins[login->handle] = login;
    *loginHandle = login->handle;
    return NVDC_OK;
}

int CNvdcNet::Logout(int loginHandle)
{
    std::shared_ptr<LoginState> login;
    std::vector<std::shared_ptr<Controller>> controllers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_logins.find(loginHandle);
        if (it == m_logins.end())
            return NVDC_ERR_HANDLE;
        login = it->second;
        m_logins.erase(it);
        // Controllers and PTZ handles of the login go with it, so later calls on their handles
        // return NVDC_ERR_HANDLE.
        for (auto c = m_controllers.begin(); c != m_controllers.end();) {
            if (c->second->login == loginHandle) {
                controllers.push_back(c->second);
                c = m_controllers.erase(c);
            } else {
                ++c;
            }
        }
        for (auto p = m_ptz.begin(); p != m_ptz.end();)
            p = p->second.login == loginHandle ? m_ptz.erase(p) : std::next(p);
    }
    // Each running controller's gate is closed outside the global lock, holding only that
    // controller's own lock, so no more frames reach OnFrame through it.
    for (const auto &c : controllers) {
        std::lock_guard<std::mutex> lock(c->mutex);
        if (c->running)
            c->running->Close();
    }
    auto client = login->client;
    // On the reader thread no logout is sent; only the close runs, on a closer thread.
    if (t_onReader) {
        AddCloser([client] { client->close(); });
    } else {
        client->logout();
        client->close();
    }
    return NVDC_OK;
}

void CNvdcNet::AddCloser(std::function<void()> close)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Emplacing the function into the vector of threads starts a thread that runs it at once; it
    // is joined only by JoinClosers.
    m_closers.emplace_back(std::move(close));
}

void CNvdcNet::JoinClosers()
{
    std::vector<std::thread> closers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The list is swapped out so the joins run without the lock; closers added meanwhile wait
        // for the next call.
        closers.swap(m_closers);
    }
    for (auto &t : closers)
        t.join();
}

int CNvdcNet::OpenVideo(int loginHandle, int channel, int streamType, int *videoHandle)
{
    if (!videoHandle || channel < 1 || (streamType != NVDC_STREAM_MAIN && streamType != NVDC_STREAM_SUB))
        return NVDC_ERR_PARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_logins.count(loginHandle))
        return NVDC_ERR_HANDLE;
    // Every controller of the login counts against NVDC_MAX_CONTROLLERS, started or not.
    const auto open = std::count_if(m_controllers.begin(), m_controllers.end(),
                                    [&](const auto &item) { return item.second->login == loginHandle; });
    if (open >= NVDC_MAX_CONTROLLERS)
        return NVDC_ERR_BUSY;
    auto controller = std::make_shared<Controller>();
    controller->handle = m_nextHandle++;
    controller->login = loginHandle;
    // The API's channels count from 1 and the simulator's from 0: channel 1 is stored as 0.
    controller->channel = channel - 1;
    controller->sub = streamType == NVDC_STREAM_SUB;
    m_controllers[controller->handle] = controller;
    *videoHandle = controller->handle;
    return NVDC_OK;
}

int CNvdcNet::SetLiveData(int videoHandle, NvdcLiveDataProc proc, void *user)
{
    auto controller = FindController(videoHandle);
    if (!controller)
        return NVDC_ERR_HANDLE;
    std::lock_guard<std::mutex> lock(controller->mutex);
    controller->proc = proc;
    controller->user = user;
    return NVDC_OK;
}

int CNvdcNet::StartVideo(int videoHandle)
{
    auto controller = FindController(videoHandle);
    if (!controller)
        return NVDC_ERR_HANDLE;
    auto login = FindLogin(controller->login);
    if (!login)
        return NVDC_ERR_HANDLE;
    // A gate of its own for this start, so frames of an earlier start, whose gate was closed, are
    // not delivered.
    auto gate = std::make_shared<VendorCallGate>();
    {
        std::lock_guard<std::mutex> lock(controller->mutex);
        if (controller->running)
            return NVDC_ERR_BUSY;
        controller->running = gate;
    }
    devsim::DevsimStreamInfo info;
    // Opened without any lock; the controller is captured by shared_ptr, so it lives as long as
    // the stream callback, even after CloseVideo erases it.
    const int status = login->client->openStream(
        controller->channel, controller->sub,
        [this, controller, gate](const DevsimFrame &frame) {
            ReaderScope reader;
            VendorCallScope call(*gate);
            if (call)
                OnFrame(*controller, frame);
        },
        &info);
    if (status != devsim::StOk) {
        // The running gate is cleared only if it is still this start's; a Halt that already took
        // it has left it empty.
        std::lock_guard<std::mutex> lock(controller->mutex);
        if (controller->running == gate)
            controller->running = nullptr;
        return NvdcErrorOfStatus(status);
    }
    // Stored after openStream returns; until then Halt finds stream 0 and closes no stream.
    controller->devsimStream = info.stream;
    controller->fps = info.fps;
    return NVDC_OK;
}

void CNvdcNet::OnFrame(Controller &controller, const DevsimFrame &frame)
{
    NvdcLiveDataProc proc = nullptr;
    void *user = nullptr;
    {
        // The callback is copied under the controller's lock and called without it, so the
        // callback may call SetLiveData.
        std::lock_guard<std::mutex> lock(controller.mutex);
        proc = controller.proc;
        user = controller.user;
    }
    if (!proc)
        return;
    NvdcFrameInfo info = {};
    info.mediaType = frame.kind == devsim::KindVideo ? NVDC_MEDIA_VIDEO : NVDC_MEDIA_AUDIO;
    info.codec = frame.codec == devsim::CodecH265 ? 1 : 0;
    info.frameType = frame.keyFrame ? NVDC_FRAME_KEY : NVDC_FRAME_OTHER;
    info.timestamp = static_cast<uint32_t>(frame.timeMs);
    info.data = reinterpret_cast<const char *>(frame.data);
    info.length = static_cast<int32_t>(frame.size);
    info.frameRate = static_cast<uint8_t>(controller.fps.load());
    info.width = frame.width;
    info.height = frame.height;
    proc(controller.handle, &info, user);
}

void CNvdcNet::Halt(const std::shared_ptr<Controller> &controller)
{
    std::shared_ptr<VendorCallGate> gate;
    {
        std::lock_guard<std::mutex> lock(controller->mutex);
        gate.swap(controller->running);
    }
    if (!gate)
        return;
    gate->Close();
    auto login = FindLogin(controller->login);
    if (!login)
        return;
    auto client = login->client;
    // Exchanging with 0 lets only one caller close the stream; if the login is already gone, Halt
    // ends after closing the gate.
    const int32_t stream = controller->devsimStream.exchange(0);
    if (stream == 0)
        return;
    // From a frame callback the close moves to a closer thread.
    if (t_onReader)
        AddCloser([client, stream] { client->closeStream(stream); });
    else
        client->closeStream(stream);
}

int CNvdcNet::StopVideo(int videoHandle)
{
    auto controller = FindController(videoHandle);
    if (!controller)
        return NVDC_ERR_HANDLE;
    Halt(controller);
    return NVDC_OK;
}

int CNvdcNet::CloseVideo(int videoHandle)
{
    std::shared_ptr<Controller> controller;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_controllers.find(videoHandle);
        if (it == m_controllers.end())
            return NVDC_ERR_HANDLE;
        controller = it->second;
        // Erased before Halt, so other calls already see the handle as unknown while the stream
        // shuts down.
        m_controllers.erase(it);
    }
    Halt(controller);
    return NVDC_OK;
}

int CNvdcNet::VideoCtrl(int videoHandle, int control)
{
    auto controller = FindController(videoHandle);
    if (!controller)
        return NVDC_ERR_HANDLE;
    if (control != NVDC_VIDEO_KEY_FRAME)
        return NVDC_ERR_PARAM;
    auto login = FindLogin(controller->login);
    if (!login)
        return NVDC_ERR_HANDLE;
    DevsimFields reply;
    const int status = login->client->request(
        devsim::MsgFamilyKeyFrame,
        DevsimFields().add("channel", controller->channel).add("sub", controller->sub ? 1 : 0), &reply);
    // The device's own code is returned when the request went through, and NVDC_ERR_REFUSED if the
    // reply carries none.
    return status == devsim::StOk ? static_cast<int>(reply.number("code", NVDC_ERR_REFUSED))
                                  : NvdcErrorOfStatus(status);
}

int CNvdcNet::OpenPtz(int loginHandle, int channel, int *ptzHandle)
{
    if (!ptzHandle || channel < 1)
        return NVDC_ERR_PARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_logins.count(loginHandle))
        return NVDC_ERR_HANDLE;
    const int handle = m_nextHandle++;
    // Opening a PTZ handle contacts nothing; only the login and the 0-based channel are kept.
    m_ptz[handle] = Ptz{loginHandle, channel - 1};
    *ptzHandle = handle;
    return NVDC_OK;
}

int CNvdcNet::PtzCtrl(int ptzHandle, int command, int value, const void *block)
{
    Ptz ptz;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_ptz.find(ptzHandle);
        if (it == m_ptz.end())
            return NVDC_ERR_HANDLE;
        ptz = it->second;
    }
    auto login = FindLogin(ptz.login);
    if (!login)
        return NVDC_ERR_HANDLE;
    // Other commands send value and two zeros; a move reads three 32-bit values, 12 bytes, from
    // block instead, so block must hold at least that.
    int32_t values[3] = {value, 0, 0};
    if (command == NVDC_PTZ_MOVE) {
        if (!block)
            return NVDC_ERR_PARAM;
        memcpy(values, block, sizeof values);
    }
    DevsimFields reply;
    const int status = login->client->request(devsim::MsgFamilyPtz,
                                              DevsimFields()
                                                  .add("channel", ptz.channel)
                                                  .add("command", command)
                                                  .add("value1", values[0])
                                                  .add("value2", values[1])
                                                  .add("value3", values[2])
                                                  .add("stop", command == NVDC_PTZ_STOP ? 1 : 0),
                                              &reply);
    return status == devsim::StOk ? static_cast<int>(reply.number("code", NVDC_ERR_REFUSED))
                                  : NvdcErrorOfStatus(status);
}

int CNvdcNet::ClosePtz(int ptzHandle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // erase returns the number of entries removed, 0 for an unknown handle.
    return m_ptz.erase(ptzHandle) ? NVDC_OK : NVDC_ERR_HANDLE;
}
