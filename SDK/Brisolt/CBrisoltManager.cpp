/*
 * Adapts the vendor JC SDK to the plug-in's login, live-view, search and config calls. Vendor
 * callbacks are static functions that reach the current manager through s_live and pass on to
 * ConnectionEvent, Frame and Found. A login opens a connection, waiting for that connection's own
 * outcome. It records the connection's owner and stores the device under a new login handle. Each
 * channel started later gets its own connection, and a CBrisoltStream in m_streams keyed by that
 * connection. A loss is reported once per device through m_callbacks. Search records are kept in
 * m_vendorRecords, and later logins take their channel counts from them.
 */
#include "SDK/Brisolt/CBrisoltManager.h"

#include "platform/os/OsText.h"

#include <QThread>
#include <chrono>
#include <cstring>
#include <vector>

// The search wait matches the SEARCH_MS given to JC_StartSearch. The connect wait is doubled for
// id logins, so the default of 5000 ms becomes 10000 ms.
std::atomic<int> CBrisoltManager::s_searchWaitMs{8000};
std::atomic<int> CBrisoltManager::s_connectWaitMs{5000};
std::atomic<CBrisoltManager *> CBrisoltManager::s_live{nullptr};

namespace {

enum { SEARCH_SCOPE_LOCAL = 3, SEARCH_MS = 8000, CONFIG_OVERVIEW = 0 };

// A vendor text field, which need not end inside its bytes.
template <size_t N>
std::string Text(const char (&field)[N])
{
    // strnlen stops at N, so a field filled to its last byte with no terminator still gives a
    // string of at most N bytes; a 16-byte field holding "abc" and zeros gives "abc".
    return std::string(field, strnlen(field, N));
}

uint32_t ProgramDeviceType(int vendorKind)
{
    // Vendor kinds map to the program's type numbers; any kind not listed counts as 2, the same as
    // JC_KIND_CAMERA.
    switch (vendorKind) {
    case JC_KIND_DVR:
    case JC_KIND_HYBRID: return 1;
    case JC_KIND_CAMERA: return 2;
    case JC_KIND_NVR: return 4;
    default: return 2;
    }
}

} // namespace

CBrisoltManager::CBrisoltManager()
{
    // The most recently constructed manager receives the vendor's callbacks; an older manager's
    // destructor then leaves s_live alone.
    s_live = this;
}

CBrisoltManager::~CBrisoltManager()
{
    // Every connection and search ends here: no vendor entry runs once it has returned.
    if (m_initialised)
        JC_Cleanup();
    // A newer manager may have taken the entries over: it keeps them.
    CBrisoltManager *self = this;
    s_live.compare_exchange_strong(self, nullptr);
}

bool CBrisoltManager::InitSDK(int adapterId)
{
    // Only JC_Init's result decides the return value. The callbacks are installed and
    // m_initialised is set either way, so the destructor calls JC_Cleanup in both cases.
    const bool ready = JC_Init(-1) != 0;
    JC_SetCallbacks(&CBrisoltManager::OnConnection, &CBrisoltManager::OnFrame, nullptr, &CBrisoltManager::OnSearch);
    m_adapterId = adapterId;
    m_initialised = true;
    return ready;
}

void CBrisoltManager::OnConnection(int connection, int event)
{
    // s_live is read once per event; after the destructor has cleared it, events are dropped.
    if (CBrisoltManager *self = s_live)
        self->ConnectionEvent(connection, event);
}

void CBrisoltManager::OnFrame(int connection, const JcFrame *frame)
{
    CBrisoltManager *self = s_live;
    if (self && frame)
        self->Frame(connection, *frame);
}

void CBrisoltManager::OnSearch(const JcSearchRecord *record)
{
    CBrisoltManager *self = s_live;
    if (self && record)
        self->Found(*record);
}

int CBrisoltManager::OpenConnection(const CBrisoltDevice &device, int channelArgument, int waitMs)
{
    // The lock is held from JC_Connect until the outcome entry exists. ConnectionEvent takes the
    // same lock, so the connection's first event always finds its entry. Outcomes for ids that are
    // not in m_outcomes are ignored.
    std::unique_lock<std::mutex> lock(m_connectLock);
    const int id = JC_Connect(device.address.c_str(), device.port, channelArgument, device.user.c_str(),
                              device.password.c_str(), device.idMode, 0);
    if (id < 0)
        return -1;
    m_outcomes[id] = 0;
    {
        // Before any event of it can pass the connect lock: a loss that follows the success at once
        // finds the connection waiting for its owner.
        std::lock_guard<std::mutex> owners(m_deviceLock);
        // false means no loss seen yet. A JC_EVENT_LOST sets it to true, and OwnLocked later
        // consumes the entry.
        m_unowned[id] = false;
    }
    // Only this connection's own outcome ends the wait.
    m_connectDone.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return m_outcomes[id] != 0; });
    // wait_for releases m_connectLock while it waits. On a timeout the outcome is still 0, and the
    // connection is closed like any other failure.
    const int event = m_outcomes[id];
    m_outcomes.erase(id);
    lock.unlock();
    if (event == JC_EVENT_CONNECTED)
        return id;
    // Any outcome other than JC_EVENT_CONNECTED, including no outcome in time, closes the
    // connection and returns -1.
    JC_Disconnect(id);
    std::lock_guard<std::mutex> owners(m_deviceLock);
    // m_unowned then holds only connections that still wait for an owner.
    m_unowned.erase(id);
    return -1;
}

bool CBrisoltManager::OwnLocked(int connection, int login)
{
    // The m_unowned entry is consumed either way, and the owner is recorded only when no loss was
    // flagged. A connection with no entry at all is treated as not lost.
    auto unowned = m_unowned.find(connection);
    const bool lost = unowned != m_unowned.end() && unowned->second;
    if (unowned != m_unowned.end())
        m_unowned.erase(unowned);
    if (!lost)
        m_owners[connection] = login;
    return !lost;
}

void CBrisoltManager::ConnectionEvent(int connection, int event)
{
    // Only the first event in this range is stored for a connection being opened, and later ones
    // leave it alone. notify_all wakes every waiter, and each waiter checks its own id.
    if (event >= JC_EVENT_CONNECTED && event <= JC_EVENT_LOST) {
        std::lock_guard<std::mutex> lock(m_connectLock);
        auto it = m_outcomes.find(connection);
        if (it != m_outcomes.end() && it->second == 0) {
            it->second = event;
            m_connectDone.notify_all();
        }
    }
    if (event == JC_EVENT_LOST) {
        int login = 0;
        {
            // A loss flags a connection that has no owner yet, so that OwnLocked refuses it. For
            // an owned connection, the device is reported at most once, because lostReported is
            // never cleared here.
            std::lock_guard<std::mutex> lock(m_deviceLock);
            auto owner = m_owners.find(connection);
            auto unowned = m_unowned.find(connection);
            if (unowned != m_unowned.end())
                unowned->second = true;
            if (owner != m_owners.end()) {
                auto device = m_devices.find(owner->second);
                // A device whose channels all go down is reported lost once.
                if (device != m_devices.end() && !device->second->lostReported) {
                    device->second->lostReported = true;
                    login = owner->second;
                }
            }
        }
        // The callback runs after m_deviceLock is released; a login of 0 means there is nothing to
        // report.
        if (login)
            m_callbacks.Disconnect(login, 0, 0);
    } else if (event == JC_EVENT_FORMAT_CHANGED) {
        // FormatChanged only sets a flag; the format is read at the next frame.
        std::lock_guard<std::mutex> lock(m_streamLock);
        auto it = m_streams.find(connection);
        if (it != m_streams.end())
            it->second->FormatChanged();
    }
}

void CBrisoltManager::Frame(int connection, const JcFrame &frame)
{
    // The stream is copied out under m_streamLock and used after the lock is released. A
    // concurrent erase then cannot free it mid-frame, and delivery does not hold m_streamLock.
    std::shared_ptr<CBrisoltStream> stream;
    {
        std::lock_guard<std::mutex> lock(m_streamLock);
        auto it = m_streams.find(connection);
        if (it == m_streams.end())
            return;
        stream = it->second;
    }
    // The stream calls this query only when its m_needInfo flag is set, which happens at the first
    // frame and after FormatChanged. A failed JC_GetStreamFormat keeps the previous size and rate.
    stream->OnFrame(frame, [connection](int *width, int *height, int *rate) {
        JcStreamFormat format = {};
        if (!JC_GetStreamFormat(connection, &format))
            return false;
        *width = format.width;
        *height = format.height;
        *rate = format.frameRate;
        return true;
    });
}

std::shared_ptr<CBrisoltDevice> CBrisoltManager::FindDevice(int loginHandle)
{
    std::lock_guard<std::mutex> lock(m_deviceLock);
    auto it = m_devices.find(loginHandle);
    // The returned shared_ptr keeps the device alive for the caller even after Logout erases it
    // from the map.
    return it == m_devices.end() ? nullptr : it->second;
}

int CBrisoltManager::LoginDevice(const char *address, int port, const char *user, const char *password,
                                 LoginResultBlock *info, bool idMode)
{
    auto device = std::make_shared<CBrisoltDevice>();
    device->address = address ? address : "";
    // An id login passes port 0, idMode 1 and channel argument 2; an address login passes its
    // port, idMode 0 and channel argument 1.
    device->port = idMode ? 0 : port;
    device->user = user ? user : "";
    device->password = password ? password : "";
    device->idMode = idMode ? 1 : 0;
    device->connectType = idMode ? 2 : 1;
    const int wait = idMode ? 2 * s_connectWaitMs : s_connectWaitMs.load();
    const int connection = OpenConnection(*device, device->connectType, wait);
    if (connection < 0)
        return 0;
    device->connections[0] = connection;
    int type = 0;
    // deviceType stays 0 when the query fails; ChannelCount and StartRealPlay compare it with
    // JC_KIND_CAMERA.
    if (JC_GetDeviceType(connection, &type))
        device->deviceType = type;
    int handle = 0;
    {
        std::lock_guard<std::mutex> lock(m_deviceLock);
        // The counter returns to 1 whenever it becomes non-positive, so 0, the failure value, is
        // never handed out. A handle is used up even when the login then fails.
        handle = m_nextLogin++;
        if (m_nextLogin <= 0)
            m_nextLogin = 1;
        if (OwnLocked(connection, handle))
            m_devices[handle] = device;
        else
            handle = 0;
    }
    // Lost while the login was being made: the login fails, as one lost before it was made.
    if (handle == 0) {
        JC_Disconnect(connection);
        return 0;
    }
    // This runs only after a successful login and uses records kept from earlier searches.
    ChannelCount(*device, address, port, info);
    return handle;
}

void CBrisoltManager::ChannelCount(const CBrisoltDevice &device, const char *address, int port, LoginResultBlock *info)
{
    if (!info)
        return;
    // Id logins look a record up by device id. Address logins compare both the address text and
    // the port. With no record, a camera gets 1 channel, and any other device leaves nChannelCount
    // as the caller set it.
    const std::string wanted = address ? address : "";
    std::lock_guard<std::mutex> lock(m_recordLock);
    const JcSearchRecord *found = nullptr;
    if (device.idMode) {
        auto it = m_vendorRecords.find(wanted);
        if (it != m_vendorRecords.end())
            found = &it->second;
    } else {
        for (const auto &item : m_vendorRecords)
            if (Text(item.second.address) == wanted && item.second.port == port) {
                found = &item.second;
                break;
            }
    }
    if (found)
        info->nChannelCount = found->channels;
    else if (device.deviceType == JC_KIND_CAMERA)
        info->nChannelCount = 1;
}

int CBrisoltManager::StartRealPlay(int loginHandle, int channel, StreamDataCallback callback, void *user, int *error)
{
    // Channels 0 to 31 only.
    if (channel < 0 || channel >= CBrisoltDevice::CHANNELS)
        return 0;
    std::shared_ptr<CBrisoltDevice> device = FindDevice(loginHandle);
    if (!device)
        return 0;
    std::shared_ptr<CBrisoltStream> replaced;
    int handle = 0;
    {
        // entryLock is held while the connection opens. Two starts on one channel therefore cannot
        // both open a connection. loggedOut is checked under the same lock, so nothing is added
        // after Logout has collected the entries.
        std::lock_guard<std::mutex> entries(device->entryLock);
        if (device->loggedOut)
            return 0;
        int connection = device->connections[channel];
        if (connection < 0) {
            // For a camera the argument is the login's connectType, 1 or 2; otherwise it is
            // channel + 1, so channel 3 of a recorder passes 4.
            const int argument = device->deviceType == JC_KIND_CAMERA ? device->connectType : channel + 1;
            connection = OpenConnection(*device, argument, s_connectWaitMs);
            // A channel that cannot be reached is a failed start, not a handle.
            if (connection < 0) {
                if (error)
                    *error = QUVO_ERR_11200;
                return 0;
            }
            bool owned = false;
            {
                std::lock_guard<std::mutex> lock(m_deviceLock);
                owned = OwnLocked(connection, loginHandle);
            }
            // Lost while it was being made: a failed start, as one lost before it was made.
            if (!owned) {
                JC_Disconnect(connection);
                if (error)
                    *error = QUVO_ERR_11200;
                return 0;
            }
            device->connections[channel] = connection;
        }
        std::lock_guard<std::mutex> lock(m_streamLock);
        auto it = m_streams.find(connection);
        // A channel that already has a stream gets a new stream object with the new callback but
        // the same handle.
        if (it != m_streams.end()) {
            // The channel keeps its stream handle from one start to the next.
            replaced = it->second;
            handle = replaced->Handle();
        } else {
            // Stream handles follow the same rule as login handles: they start at 1 and the
            // counter resets to 1 when it becomes non-positive.
            handle = m_nextStream++;
            if (m_nextStream <= 0)
                m_nextStream = 1;
        }
        // A new stream asks for the format and waits for a key frame before it passes anything on.
        m_streams[connection] = std::make_shared<CBrisoltStream>(handle, callback, user);
    }
    // Outside the device's lock: the old stream's running callback may be waiting for it.
    if (replaced)
        replaced->Stop();
    return handle;
}

int CBrisoltManager::StopRealPlay(int loginHandle, int channel)
{
    if (channel < 0 || channel >= CBrisoltDevice::CHANNELS)
        return 0;
    std::shared_ptr<CBrisoltDevice> device = FindDevice(loginHandle);
    if (!device)
        return 0;
    std::shared_ptr<CBrisoltStream> stream;
    int closing = -1;
    {
        std::lock_guard<std::mutex> entries(device->entryLock);
        // A channel never started answers 0.
        const int connection = device->connections[channel];
        if (connection < 0)
            return 0;
        std::lock_guard<std::mutex> lock(m_streamLock);
        auto it = m_streams.find(connection);
        if (it != m_streams.end())
            stream = it->second;
        // Channel 0's connection is the login: its stream stays, stopped, for the next start.
        if (channel > 0) {
            if (it != m_streams.end())
                m_streams.erase(it);
            device->connections[channel] = -1;
            closing = connection;
        }
    }
    // Stopped after both locks are released, for the same reason as in StartRealPlay.
    if (stream)
        stream->Stop();
    if (closing >= 0) {
        {
            std::lock_guard<std::mutex> lock(m_deviceLock);
            // The owner is removed before the disconnect, so a loss event for this connection does
            // not report the device.
            m_owners.erase(closing);
        }
        JC_Disconnect(closing);
    }
    // Channel 0 answers 1 when it had a stream, while its connection stays open.
    return stream ? 1 : 0;
}

void CBrisoltManager::CloseConnections(const int *connections, int count)
{
    // The order is the same as in StopRealPlay: the streams leave the map, they are stopped, and
    // only then are the connections closed. Entries of -1 are skipped.
    std::vector<std::shared_ptr<CBrisoltStream>> streams;
    {
        std::lock_guard<std::mutex> lock(m_streamLock);
        for (int i = 0; i < count; ++i) {
            auto it = m_streams.find(connections[i]);
            if (it != m_streams.end()) {
                streams.push_back(it->second);
                m_streams.erase(it);
            }
        }
    }
    for (const auto &stream : streams)
        stream->Stop();
    for (int i = 0; i < count; ++i)
        if (connections[i] >= 0)
            JC_Disconnect(connections[i]);
}

void CBrisoltManager::Logout(int loginHandle)
{
    std::shared_ptr<CBrisoltDevice> device;
    {
        std::lock_guard<std::mutex> lock(m_deviceLock);
        auto it = m_devices.find(loginHandle);
        if (it == m_devices.end())
            return;
        device = it->second;
        // Once the device is erased, FindDevice fails for new calls. Calls that already hold the
        // device see loggedOut under entryLock.
        m_devices.erase(it);
        for (int connection : device->connections)
            m_owners.erase(connection);
    }
    int connections[CBrisoltDevice::CHANNELS];
    {
        std::lock_guard<std::mutex> entries(device->entryLock);
        device->loggedOut = true;
        for (int i = 0; i < CBrisoltDevice::CHANNELS; ++i) {
            connections[i] = device->connections[i];
            device->connections[i] = -1;
        }
    }
    CloseConnections(connections, CBrisoltDevice::CHANNELS);
}

bool CBrisoltManager::GetDevConfig(int loginHandle, int command)
{
    std::shared_ptr<CBrisoltDevice> device = FindDevice(loginHandle);
    // These three commands are refused before any request is sent.
    if (!device || command == CFG_CHANNEL_NAME || command == CFG_TALK_PARAM || command == CFG_SCREEN_DIVISION)
        return false;
    int connection = -1;
    {
        std::lock_guard<std::mutex> entries(device->entryLock);
        connection = device->connections[0];
    }
    if (connection < 0)
        return false;
    // The device is asked for its settings page; nothing comes back into the caller's buffer,
    // so the read is not reported as done.
    JC_RequestSettings(connection, CONFIG_OVERVIEW);
    return false;
}

void CBrisoltManager::SetMessageCallback(int type, void *callback, void *user)
{
    m_callbacks.Set(type, callback, user);
}

bool CBrisoltManager::SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count)
{
    // A second search blocks until the running one has finished its whole wait.
    std::lock_guard<std::mutex> run(m_searchRun);
    m_found.Begin();
    if (!JC_StartSearch(SEARCH_SCOPE_LOCAL, SEARCH_MS))
        return false;
    // The vendor delivers records to OnSearch on its own thread while this thread sleeps, 8000 ms
    // by default.
    QThread::msleep(static_cast<unsigned long>(s_searchWaitMs.load()));
    // The vendor's search may listen on after the wait: what it hears then belongs to no search.
    m_found.End();
    const int found = m_found.CopyTo(out);
    if (count)
        *count = found;
    return true;
}

void CBrisoltManager::Found(const JcSearchRecord &record)
{
    const std::string id = Text(record.id);
    const std::string address = Text(record.address);
    {
        std::lock_guard<std::mutex> lock(m_recordLock);
        // Known ids are always refreshed, and new ids are added only below VENDOR_RECORDS_MAX
        // (1024). The records outlive the search, so that ChannelCount can use them at later
        // logins.
        if (m_vendorRecords.count(id) || m_vendorRecords.size() < VENDOR_RECORDS_MAX)
            m_vendorRecords[id] = record;
    }
    VG_SEARCH_DEVICE_INFO r =
        CSearchResults::Entry(DefaultUserName(), "qirnu", ProgramDeviceType(record.kind), m_adapterId);
    // The device name and the IP field both take the announced address.
    CopyBounded(r.szDevName, sizeof r.szDevName, address.c_str());
    CopyBounded(r.szDevIP, sizeof r.szDevIP, address.c_str());
    r.dwPort = uint32_t(record.port);
    // A device announced twice is listed once.
    m_found.Add(r, true);
}
