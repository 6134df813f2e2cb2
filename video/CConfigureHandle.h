#pragma once

#include <QObject>
#include <atomic>

#include "SDK/common/QuvoSdk.h"
#include "msg/InnerMsg.h"

class CLogicBus;
class CLiveViewHost;

// The pages' front of the configuration module: channel names, decoder channel sources, the
// generic reads and writes of the remote-configuration screens, alarm outputs and network settings
// of found devices. Posting runs in the GUI thread; OnLogicReply in the main window's pump thread,
// so the signals reach widgets queued.
class CConfigureHandle : public QObject
{
    Q_OBJECT
public:
    static CConfigureHandle *GetInstance();
    static void ReleaseInstance();

    // The main window's entry (and its device-tree forwarder); without one nothing is posted.
    void SetHost(CLiveViewHost *host);
    // Where requests are posted; without one they go through the host.
    void SetBus(CLogicBus *bus) { m_bus = bus; }

    void GetChannelName(long device);
    void SetChannelName(long device, VG_CHANNELNAME_CFG names);
    void SetChannelSource(long sourceDevice, int sourceChannel, long targetDevice, int targetChannel);
    // Both answer the sequence number given to the request (0 without a host).
    int GetDeviceConfig(long device, int channel, int command, int value, void *buffer, int value2);
    int SetDeviceConfig(long device, int channel, int command, void *buffer, int value);
    int IoControl(long device, int outputIndex, int outputType, bool on);
    void SetNetConfigOverNet(VG_CONFIG_NET_COMMON config, LOGININFO info);

    // Replies 264, 266 to 271 and 273 with the request they answer; always 0.
    int OnLogicReply(const Inner_Msg_t *request, const Inner_Msg_t *reply);

signals:
    void sig_deviceLogined(long lDevID);
    void updateCfgInfo();
    void updateDigiChTourCfg(bool);
    void digiChTourSeted(bool);
    void linkWallResponse(bool);
    void refreshDecodeScreenDiv(ulong);
    void sig_RefreshChannelName(long lDevID);
    void sig_GetChannelNameResult(long lDevid, int nResult);
    void sig_SetChannelResult(long lDevID, int nResult);

private:
    CConfigureHandle() = default;
    int Post(Inner_Msg_t &msg);

    std::atomic<CLiveViewHost *> m_host{nullptr};
    std::atomic<CLogicBus *> m_bus{nullptr};
};
