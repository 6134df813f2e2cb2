/*
 * Keeps one alarm centre's devices in a list keyed by address and port and counted per addition,
 * each with a simulator session of its own whose events come back through OnEvent. AddDevice
 * connects and logs in outside the lock, then checks that the device is still listed and the
 * centre still open, and drops the new session otherwise. RemoveDevice closes a session only when
 * the last addition of the device is removed. Close shuts the call gate before emptying the list;
 * after it, AddDevice refuses with NVDC_ERR_NOT_INIT.
 */
#include "platform/vendor/NvdcNetSDK/CNvdcAlarmCenter.h"

#include "platform/os/OsText.h"
#include "platform/vendor/NvdcNetSDK/NvdcText.h"

#include <vector>

using devsim::DevsimClient;
using devsim::DevsimEvent;

namespace {
enum { CONNECT_TIMEOUT_MS = 3000 };
}

CNvdcAlarmCenter::~CNvdcAlarmCenter()
{
    Close();
}

void CNvdcAlarmCenter::SetAlarmCallback(NvdcAlarmProc proc, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_alarm = proc;
    m_alarmUser = user;
}

void CNvdcAlarmCenter::SetMessageCallback(NvdcMessageProc proc, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_message = proc;
    m_messageUser = user;
}

// Events reach the caller's callbacks only while this flag is set; setting it does not reopen the
// gate once Close has shut it.
int CNvdcAlarmCenter::Open()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    return NVDC_OK;
}

// Clearing the event callback before closing keeps the closed session from reaching OnEvent; a
// null client, as for a device still connecting, is skipped.
void CNvdcAlarmCenter::Drop(const std::shared_ptr<DevsimClient> &client)
{
    if (!client)
        return;
    client->setEventCallback(nullptr);
    client->close();
}

int CNvdcAlarmCenter::AddDevice(const NvdcLoginBlock &block)
{
    const NvdcDevice what = NvdcDeviceOf(block);
    const std::string id = NvdcDeviceId(what.address, what.port);
    std::shared_ptr<Device> device;
    std::shared_ptr<DevsimClient> old;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_gate.IsClosed())
            return NVDC_ERR_NOT_INIT;
        auto &entry = m_devices[id];
        if (!entry) {
            entry = std::make_shared<Device>();
            entry->id = id;
            entry->address = what.address;
            entry->port = what.port;
        }
        // The count rises even when the connection below fails, so every AddDevice still needs its
        // RemoveDevice.
        ++entry->added;
        // A session that is still there (or on its way) serves the device again; a lost one is made anew.
        if (entry->connecting || (entry->client && !entry->lost))
            return NVDC_OK;
        device = entry;
        // The lost session is taken out under the lock and dropped after it; the connecting mark
        // makes a concurrent add of the same device return at once.
        old.swap(entry->client);
        entry->lost = false;
        entry->connecting = true;
    }
    Drop(old);
    auto client = std::make_shared<DevsimClient>();
    int status = client->connect(what.address, what.port, CONNECT_TIMEOUT_MS);
    if (status == devsim::StOk)
        status = client->login(what.user, what.password);
    if (status != devsim::StOk) {
        client->close();
        std::lock_guard<std::mutex> lock(m_mutex);
        // Marking the entry lost lets the next AddDevice try a fresh session.
        device->lost = true;
        device->connecting = false;
        return NvdcErrorOfStatus(status);
    }
    // shared_from_this needs the centre to be owned by a shared_ptr; the weak pointer keeps a
    // session's callback from keeping the centre alive.
    std::weak_ptr<CNvdcAlarmCenter> weak = shared_from_this();
    client->setEventCallback([weak, device](const DevsimEvent &event) {
        if (auto self = weak.lock())
            self->OnEvent(device, event);
    });
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        device->connecting = false;
        auto it = m_devices.find(id);
        // The same entry object must still be listed and the gate still open; an entry made anew
        // after a removal is another object and does not match.
        if (it != m_devices.end() && it->second == device && !m_gate.IsClosed()) {
            device->client = client;
            return NVDC_OK;
        }
    }
    // Removed, or the centre closed, while connecting.
    Drop(client);
    return NVDC_OK;
}

int CNvdcAlarmCenter::RemoveDevice(const NvdcLoginBlock &block)
{
    const NvdcDevice what = NvdcDeviceOf(block);
    std::shared_ptr<DevsimClient> client;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_devices.find(NvdcDeviceId(what.address, what.port));
        if (it == m_devices.end())
            return NVDC_ERR_HANDLE;
        // Only the last removal of an address and port closes its session; earlier ones just lower
        // the count.
        if (--it->second->added > 0)
            return NVDC_OK;
        client = it->second->client;
        m_devices.erase(it);
    }
    Drop(client);
    return NVDC_OK;
}

void CNvdcAlarmCenter::Close()
{
    m_gate.Close();
    std::vector<std::shared_ptr<DevsimClient>> clients;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto &item : m_devices)
            clients.push_back(item.second->client);
        m_devices.clear();
        m_open = false;
    }
    for (const auto &client : clients)
        Drop(client);
}

void CNvdcAlarmCenter::OnEvent(const std::shared_ptr<Device> &device, const DevsimEvent &event)
{
    VendorCallScope call(m_gate);
    if (!call)
        return;
    NvdcAlarmProc alarm = nullptr;
    void *alarmUser = nullptr;
    NvdcMessageProc message = nullptr;
    void *messageUser = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open)
            return;
        alarm = m_alarm;
        alarmUser = m_alarmUser;
        message = m_message;
        messageUser = m_messageUser;
        // The lost flag makes each session report its loss once, however many disconnect events
        // arrive, until AddDevice makes a new one.
        if (event.type == DevsimEvent::Disconnected) {
            if (device->lost)
                return;
            device->lost = true;
        }
    }
    if (event.type == DevsimEvent::Disconnected) {
        if (message)
            message(m_handle, device->address.c_str(), device->id.c_str(), NVDC_MSG_CONNECTION_LOST, messageUser);
        return;
    }
    if (event.type != DevsimEvent::Alarm || !alarm)
        return;
    NvdcAlarmRecord record = {};
    CopyBounded(record.address, sizeof record.address, device->address.c_str());
    record.port = static_cast<uint16_t>(device->port);
    // The simulator's alarm kinds count from 0 and the record's types from 1: kind 0 becomes
    // alarmType 1.
    record.alarmType = event.alarmKind + 1;
    record.channel = event.index;
    record.state = event.state ? 1 : 0;
    alarm(m_handle, &record, alarmUser);
}
