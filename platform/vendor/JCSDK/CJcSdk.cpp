/*
 * A singleton SDK over the device simulator. Connect registers a connection under m_mutex and
 * starts a worker that resolves, connects, logs in and opens the stream, then reports the outcome
 * through the connection callback. Frames and losses arrive on the simulator's reader and reach
 * the frame and connection callbacks through the connection's gate. Disconnect removes the
 * connection, closes its gate and session, and joins the worker; when called on the worker itself,
 * it queues the thread for JoinFinished. Searches run on one thread that repeats the simulator
 * query until its time ends or another search or Cleanup wakes it.
 */
#include "platform/vendor/JCSDK/CJcSdk.h"

#include "platform/devsim/client/DevsimFamilyProtocol.h"
#include "platform/os/OsText.h"

#include <algorithm>
#include <chrono>

using devsim::DevsimClient;
using devsim::DevsimEvent;
using devsim::DevsimFields;
using devsim::DevsimFrame;

namespace {

// The worker answers before a caller waiting five seconds for the outcome gives up.
enum { CONNECT_TIMEOUT_MS = 3000, REQUEST_TIMEOUT_MS = 4000 };

// Any other kind, including an empty one, is reported as a DVR.
int DeviceKind(const std::string &kind)
{
    if (kind == "IPC")
        return JC_KIND_CAMERA;
    if (kind == "NVR")
        return JC_KIND_NVR;
    return JC_KIND_DVR;
}

// Statuses not listed here are reported as a failed connection.
int LoginEvent(int status)
{
    switch (status) {
    case devsim::StWrongPassword:
    case devsim::StUnknownUser: return JC_EVENT_REFUSED;
    case devsim::StLocked: return JC_EVENT_LOCKED;
    case devsim::StTimeout: return JC_EVENT_TIMEOUT;
    default: return JC_EVENT_CONNECT_FAILED;
    }
}

} // namespace

CJcSdk &CJcSdk::Instance()
{
    static CJcSdk instance;
    return instance;
}

int CJcSdk::Init()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Connect and StartSearch refuse until this sets ready, and again after Cleanup clears it.
    m_ready = true;
    return 1;
}

void CJcSdk::Cleanup()
{
    std::vector<int> ids;
    std::thread search;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Clearing ready first stops new connections and searches from starting during cleanup.
        m_ready = false;
        // The ids are copied so that Disconnect, which takes m_mutex itself, runs outside the
        // lock.
        for (const auto &item : m_connections)
            ids.push_back(item.first);
        search.swap(m_search);
        m_searchEnd = true;
    }
    // Wakes a search waiting out its repeat interval, so the join below does not wait for it.
    m_searchWake.notify_all();
    for (int id : ids)
        Disconnect(id);
    if (search.joinable())
        search.join();
    JoinFinished();
    std::lock_guard<std::mutex> lock(m_entryMutex);
    // The callbacks are cleared only after every worker and the search have ended.
    m_connectionProc = nullptr;
    m_frameProc = nullptr;
    m_searchProc = nullptr;
}

void CJcSdk::JoinFinished()
{
    std::vector<std::thread> finished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        finished.swap(m_finished);
    }
    // A worker that disconnected itself and then calls Connect from the same callback would find
    // its own thread here. Joining itself is not possible, so that thread is detached.
    for (auto &t : finished)
        if (t.get_id() != std::this_thread::get_id())
            t.join();
        else
            t.detach();
}

void CJcSdk::SetCallbacks(JcConnectionProc connection, JcFrameProc frame, JcSearchProc search)
{
    std::lock_guard<std::mutex> lock(m_entryMutex);
    m_connectionProc = connection;
    m_frameProc = frame;
    m_searchProc = search;
}

std::shared_ptr<CJcSdk::Connection> CJcSdk::Find(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_connections.find(id);
    return it == m_connections.end() ? nullptr : it->second;
}

int CJcSdk::Connect(const char *address, int port, int channel, const char *user, const char *password, int idMode)
{
    // A null address or a channel below 1 returns -1 before the map is touched.
    auto connection = std::make_shared<Connection>();
    connection->address = address ? address : "";
    connection->port = port;
    connection->channel = channel;
    connection->user = user ? user : "";
    connection->password = password ? password : "";
    // In this mode the address holds a serial that Establish looks up by search.
    connection->idMode = idMode == 1;
    if (connection->address.empty() || channel < 1)
        return -1;
    JoinFinished();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_ready)
        return -1;
    connection->id = m_nextId++;
    if (m_nextId < 0)
        m_nextId = 0;
    m_connections[connection->id] = connection;
    // The worker holds the connection only while it runs; the map keeps it until the disconnect.
    connection->worker = std::thread(&CJcSdk::Open, this, connection);
    return connection->id;
}

void CJcSdk::Open(const std::shared_ptr<Connection> &connection)
{
    const int event = Establish(*connection);
    Notify(*connection, event);
    if (event != JC_EVENT_CONNECTED)
        return;
    bool lost = false;
    {
        std::lock_guard<std::mutex> lock(connection->mutex);
        // told marks that CONNECTED has been delivered. A loss that came earlier was parked in
        // lostWaiting and is reported now, after it.
        connection->told = true;
        lost = connection->lostWaiting;
    }
    if (lost)
        Notify(*connection, JC_EVENT_LOST);
}

int CJcSdk::Establish(Connection &c)
{
    std::string address = c.address;
    int port = c.port;
    if (c.idMode) {
        std::vector<devsim::DevsimSearchEntry> found;
        if (DevsimClient::lanSearchOnce("Brisolt", &found) != devsim::StOk)
            return JC_EVENT_CONNECT_FAILED;
        port = 0;
        // The last entry with a matching serial wins. Because port 0 signals a miss, an entry
        // whose port is 0 counts as not found.
        for (const auto &f : found)
            if (f.serial == c.address) {
                address = f.address;
                port = f.port;
            }
        if (port == 0)
            return JC_EVENT_NOT_FOUND;
    }
    c.client->setTimeout(REQUEST_TIMEOUT_MS);
    int status = c.client->connect(address, port, CONNECT_TIMEOUT_MS);
    if (status != devsim::StOk)
        return status == devsim::StTimeout ? JC_EVENT_TIMEOUT : JC_EVENT_CONNECT_FAILED;
    devsim::DevsimLoginInfo device;
    status = c.client->login(c.user, c.password, &device);
    if (status != devsim::StOk)
        return LoginEvent(status);
    // The simulator's reader holds the connection while it calls: a disconnect from inside a
    // callback may drop the last other hold.
    std::weak_ptr<Connection> weak = c.shared_from_this();
    c.client->setEventCallback([this, weak](const DevsimEvent &event) {
        auto held = weak.lock();
        // Only disconnection events are acted on.
        if (!held || event.type != DevsimEvent::Disconnected)
            return;
        bool tell = false;
        {
            std::lock_guard<std::mutex> lock(held->mutex);
            // A loss may overtake the worker's news of the connection: it follows that news.
            tell = held->connected && held->told;
            // If a loss arrives while connected is set but CONNECTED has not yet been told, it is
            // parked instead of reported.
            held->lostWaiting = held->connected && !held->told;
            // After a loss, GetDeviceType and RequestSettings refuse.
            held->connected = false;
        }
        if (tell)
            Notify(*held, JC_EVENT_LOST);
    });
    devsim::DevsimStreamInfo stream;
    status = c.client->openStream(
        c.channel - 1, false,
        [this, weak](const DevsimFrame &frame) {
            if (auto held = weak.lock())
                OnFrame(*held, frame);
        },
        &stream);
    if (status != devsim::StOk)
        return status == devsim::StNoChannel ? JC_EVENT_NO_CHANNEL : LoginEvent(status);
    // The lock spans the check and setting connected. The event callback therefore sees either
    // connected false, in which case this returns failure, or connected true, in which case it
    // parks the loss.
    std::lock_guard<std::mutex> lock(c.mutex);
    // Lost before it was counted as made: the event above saw nothing to report, so this does.
    if (!c.client->isConnected())
        return JC_EVENT_CONNECT_FAILED;
    c.deviceType = DeviceKind(device.kind);
    // "h265" gives codec 1; any other codec string gives 0.
    c.format.codec = stream.codec == "h265" ? 1 : 0;
    c.format.width = stream.width;
    c.format.height = stream.height;
    c.format.frameRate = stream.fps;
    c.connected = true;
    return JC_EVENT_CONNECTED;
}

void CJcSdk::Notify(Connection &connection, int event)
{
    VendorCallScope call(connection.gate);
    // Once the gate is closed by Disconnect, the scope tests false and nothing is reported.
    if (!call)
        return;
    JcConnectionProc proc = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_entryMutex);
        // The pointer is copied under m_entryMutex and called outside it, so a callback may call
        // SetCallbacks.
        proc = m_connectionProc;
    }
    if (proc)
        proc(connection.id, event);
}

void CJcSdk::OnFrame(Connection &connection, const DevsimFrame &frame)
{
    VendorCallScope call(connection.gate);
    if (!call)
        return;
    bool resized = false;
    if (frame.kind == devsim::KindVideo) {
        std::lock_guard<std::mutex> lock(connection.mutex);
        // Example: with a stored format of 1920x1080, a 1280x720 video frame stores the new size
        // and sends FORMAT_CHANGED before the frame itself.
        resized = frame.width != connection.format.width || frame.height != connection.format.height;
        connection.format.width = frame.width;
        connection.format.height = frame.height;
    }
    if (resized)
        Notify(connection, JC_EVENT_FORMAT_CHANGED);
    JcFrameProc proc = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_entryMutex);
        proc = m_frameProc;
    }
    JcFrame out = {};
    // Anything that is not video is delivered as audio; video frames are split into key and other.
    out.type = frame.kind != devsim::KindVideo ? JC_FRAME_AUDIO : frame.keyFrame ? JC_FRAME_KEY : JC_FRAME_OTHER;
    // out points at the frame's own bytes; nothing is copied.
    out.data = frame.data;
    out.length = int32_t(frame.size);
    out.codec = frame.codec == devsim::CodecH265 ? 1 : 0;
    if (proc)
        proc(connection.id, &out);
}

void CJcSdk::Disconnect(int id)
{
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_connections.find(id);
        if (it == m_connections.end())
            return;
        connection = it->second;
        m_connections.erase(it);
    }
    connection->gate.Close();
    // Closing the session first ends a worker still waiting for the simulator.
    connection->client->close();
    // Called from a callback on its own worker, Disconnect cannot join that thread, so it is left
    // for JoinFinished.
    if (connection->worker.get_id() == std::this_thread::get_id()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished.push_back(std::move(connection->worker));
    } else if (connection->worker.joinable()) {
        connection->worker.join();
    }
    // A worker that was still connecting may have opened the session after the close above.
    connection->client->close();
    // Clearing the callback releases the handler that captured this object.
    connection->client->setEventCallback(nullptr);
}

int CJcSdk::GetDeviceType(int id, int *type)
{
    auto connection = Find(id);
    if (!connection || !type)
        return 0;
    std::lock_guard<std::mutex> lock(connection->mutex);
    // Only a connection that is currently made reports its device type.
    if (!connection->connected)
        return 0;
    *type = connection->deviceType;
    return 1;
}

int CJcSdk::GetStreamFormat(int id, JcStreamFormat *format)
{
    auto connection = Find(id);
    if (!connection || !format)
        return 0;
    std::lock_guard<std::mutex> lock(connection->mutex);
    // The format is reported once a width is known, even after a loss, because connected is not
    // checked here.
    if (connection->format.width <= 0)
        return 0;
    *format = connection->format;
    return 1;
}

int CJcSdk::RequestSettings(int id, int page)
{
    auto connection = Find(id);
    if (!connection)
        return 0;
    {
        std::lock_guard<std::mutex> lock(connection->mutex);
        if (!connection->connected)
            return 0;
    }
    DevsimFields reply;
    const int status = connection->client->request(
        devsim::MsgFamilyConfigGet, DevsimFields().add("item", page == 0 ? "device" : "network"), &reply);
    return status == devsim::StOk && reply.number("code", -1) == 0 ? 1 : 0;
}

int CJcSdk::StartSearch(int durationMs)
{
    std::thread previous;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_ready)
            return 0;
        previous.swap(m_search);
        // m_searchEnd is set under the lock so the previous loop's wait predicate sees it.
        m_searchEnd = true;
    }
    // The search before ends first, before its time: its answers belong to it.
    m_searchWake.notify_all();
    if (previous.joinable())
        previous.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_search.joinable() || !m_ready)
        return 0; // another caller started one meanwhile, or the SDK was cleaned up
    m_searchEnd = false;
    // A negative duration becomes 0: one announcement, then the thread ends.
    m_search = std::thread(&CJcSdk::RunSearch, this, std::max(0, durationMs));
    return 1;
}

// A search listens for its whole duration; the devices answer again every SEARCH_REPEAT_MS,
// as they do to a search on a network, so one device is announced more than once.
void CJcSdk::RunSearch(int durationMs)
{
    // Example: with a repeat of 1000 ms and a duration of 2500 ms, devices are announced at 0,
    // 1000 and 2000 ms, and the thread ends at 2500 ms.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(durationMs);
    for (;;) {
        AnnounceDevices();
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto next = std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(SEARCH_REPEAT_MS));
        // The predicate form returns true as soon as m_searchEnd is set, whether by StartSearch or
        // by Cleanup.
        if (m_searchWake.wait_until(lock, next, [this] { return m_searchEnd; }) || next >= end)
            return;
    }
}

void CJcSdk::AnnounceDevices()
{
    std::vector<devsim::DevsimSearchEntry> found;
    // A failed query announces nothing this round; the loop still goes on until its end.
    if (DevsimClient::lanSearchOnce("Brisolt", &found) != devsim::StOk)
        return;
    JcSearchProc proc = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_entryMutex);
        // The callback is read once per round, so a change applies from the next query on.
        proc = m_searchProc;
    }
    for (const auto &f : found) {
        JcSearchRecord record = {};
        CopyBounded(record.id, sizeof record.id, f.serial.c_str());
        CopyBounded(record.address, sizeof record.address, f.address.c_str());
        record.port = f.port;
        CopyBounded(record.mac, sizeof record.mac, f.mac.c_str());
        CopyBounded(record.name, sizeof record.name, f.name.c_str());
        record.kind = DeviceKind(f.kind);
        record.channels = f.channels;
        if (proc)
            proc(&record);
    }
}
