#pragma once

#include "platform/devsim/client/DevsimClient.h"
#include "platform/vendor/NvdcNetSDK/NvdcNetSdk.h"
#include "platform/vendor/common/VendorCallGate.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

// One alarm centre of NvdcNetSDK: a simulator session of its own with every device added, whose
// alarms and lost connection it reports. No lock is held while a callback is made.
class CNvdcAlarmCenter : public std::enable_shared_from_this<CNvdcAlarmCenter>
{
public:
    explicit CNvdcAlarmCenter(int handle) : m_handle(handle) {}
    ~CNvdcAlarmCenter();

    void SetAlarmCallback(NvdcAlarmProc proc, void *user);
    void SetMessageCallback(NvdcMessageProc proc, void *user);
    int Open();
    int AddDevice(const NvdcLoginBlock &block);
    int RemoveDevice(const NvdcLoginBlock &block);
    // Ends every session; no callback runs once this returns (but one that called it).
    void Close();

private:
    struct Device
    {
        std::string id;
        std::string address;
        int port = 0;
        int added = 0; // AddDevice calls not yet removed
        std::shared_ptr<devsim::DevsimClient> client;
        bool lost = false;
        bool connecting = false;
    };

    void OnEvent(const std::shared_ptr<Device> &device, const devsim::DevsimEvent &event);
    static void Drop(const std::shared_ptr<devsim::DevsimClient> &client);

    const int m_handle;
    VendorCallGate m_gate;
    std::mutex m_mutex; // guards the members below
    NvdcAlarmProc m_alarm = nullptr;
    void *m_alarmUser = nullptr;
    NvdcMessageProc m_message = nullptr;
    void *m_messageUser = nullptr;
    bool m_open = false;
    std::map<std::string, std::shared_ptr<Device>> m_devices;
};
