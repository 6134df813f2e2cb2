/*
 * Forwards the configuration pages' requests to the logic bus as request messages, and turns the
 * replies into signals and data-center updates. Each request method fills an Inner_Msg_t with its
 * own id and parameter fields, then hands it to Post, which sends it through the bus given by
 * SetBus. OnLogicReply receives the original request together with the reply, because some cases
 * read the request's fields, such as the on flag of an I/O control. The host and bus pointers are
 * atomics, so one thread can set them while another reads them.
 */
#include "video/CConfigureHandle.h"

#include <cstring>

#include "engine/CDeviceRef.h"
#include "model/CDataCenter.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "video/CLiveViewHost.h"
#include "video/CLogicBus.h"

namespace {
// Null until GetInstance first runs, and null again after ReleaseInstance.
CConfigureHandle *s_configureHandle = nullptr;
}

CConfigureHandle *CConfigureHandle::GetInstance()
{
    if (!s_configureHandle)
        s_configureHandle = new CConfigureHandle;
    return s_configureHandle;
}

void CConfigureHandle::ReleaseInstance()
{
    delete s_configureHandle;
    s_configureHandle = nullptr;
}

void CConfigureHandle::SetHost(CLiveViewHost *host)
{
    // Read only when an I/O-control reply redraws a channel image.
    m_host = host;
}

int CConfigureHandle::Post(Inner_Msg_t &msg)
{
    // Every posted message is marked a request, whatever kind it arrived with.
    msg.kind = MSG_KIND_REQUEST;
    CLogicBus *bus = m_bus.load();
    // Without a bus nothing is sent, and 0 stands for "not posted".
    if (!bus)
        return 0;
    bus->Post(&msg);
    // Read after the bus has taken the message, so this is the sequence value the message holds at
    // that point.
    return msg.seq;
}

void CConfigureHandle::GetChannelName(long device)
{
    Inner_Msg_t msg;
    msg.msgId = MSG_CFG_GET_CHANNEL_NAME;
    DeviceMsg::device(msg) = device;
    Post(msg);
}

void CConfigureHandle::SetChannelName(long device, VG_CHANNELNAME_CFG names)
{
    // Kept even when the device refuses them.
    CDataCenter::GetInstance()->SetChannelNames(int(device), &names);
    Inner_Msg_t msg;
    msg.msgId = MSG_CFG_SET_CHANNEL_NAME;
    DeviceMsg::device(msg) = device;
    Post(msg);
}

void CConfigureHandle::SetChannelSource(long sourceDevice, int sourceChannel, long targetDevice, int targetChannel)
{
    Inner_Msg_t msg;
    msg.msgId = MSG_CFG_SET_CHANNEL_SOURCE;
    CfgChannelSource::targetDevice(msg) = targetDevice;
    CfgChannelSource::targetChannel(msg) = targetChannel;
    CfgChannelSource::sourceDevice(msg) = sourceDevice;
    CfgChannelSource::sourceChannel(msg) = sourceChannel;
    Post(msg);
}

int CConfigureHandle::GetDeviceConfig(long device, int channel, int command, int value, void *buffer, int value2)
{
    Inner_Msg_t msg;
    msg.msgId = MSG_CFG_GET;
    CfgDevice::device(msg) = device;
    CfgDevice::channel(msg) = channel;
    CfgDevice::command(msg) = command;
    CfgDevice::value(msg) = value;
    // Only the buffer's address travels in the message, so the buffer must stay valid for as long
    // as it is used.
    CfgDevice::buffer(msg) = reinterpret_cast<intptr_t>(buffer);
    CfgDevice::value2(msg) = value2;
    return Post(msg);
}

int CConfigureHandle::SetDeviceConfig(long device, int channel, int command, void *buffer, int value)
{
    Inner_Msg_t msg;
    msg.msgId = MSG_CFG_SET;
    CfgDevice::device(msg) = device;
    CfgDevice::channel(msg) = channel;
    CfgDevice::command(msg) = command;
    CfgDevice::buffer(msg) = reinterpret_cast<intptr_t>(buffer);
    // The caller's value goes into value2; the value field keeps its default.
    CfgDevice::value2(msg) = value;
    return Post(msg);
}

int CConfigureHandle::IoControl(long device, int outputIndex, int outputType, bool on)
{
    Inner_Msg_t msg;
    msg.msgId = MSG_CFG_IO_CONTROL;
    CfgIoControl::device(msg) = device;
    CfgIoControl::output(msg) = outputIndex;
    CfgIoControl::outputType(msg) = outputType;
    CfgIoControl::on(msg) = on ? 1 : 0;
    // The result of Post is not passed on: always 0.
    Post(msg);
    return 0;
}

void CConfigureHandle::SetNetConfigOverNet(VG_CONFIG_NET_COMMON config, LOGININFO info)
{
    Inner_Msg_t msg;
    msg.msgId = MSG_CFG_SET_NET_OVER_NET;
    // Each struct is copied byte for byte into one text slot, which must be at least as large as
    // the struct.
    std::memcpy(msg.text[0], &config, sizeof config);
    std::memcpy(msg.text[1], &info, sizeof info);
    Post(msg);
}

int CConfigureHandle::OnLogicReply(const Inner_Msg_t *request, const Inner_Msg_t *reply)
{
    // A missing request or reply is ignored.
    if (!request || !reply)
        return 0;
    switch (reply->msgId) {
    case MSG_CFG_GET_CHANNEL_NAME:
        // On success the pages reload the names; on failure they receive -1 for that device.
        if (reply->result == 0)
            emit sig_RefreshChannelName(long(DeviceMsg::device(*request)));
        else
            emit sig_GetChannelNameResult(long(DeviceMsg::device(*request)), -1);
        break;
    case MSG_CFG_SET_CHANNEL_NAME:
        if (reply->result == 0)
            emit sig_RefreshChannelName(long(DeviceMsg::device(*request)));
        break;
    case MSG_CFG_GET_DIGI_TOUR: emit updateDigiChTourCfg(reply->result != 0); break;
    case MSG_CFG_SET_DIGI_TOUR: emit digiChTourSeted(reply->result != 0); break;
    case MSG_CFG_SET_CHANNEL_SOURCE:
        // The module answers 1 when the decoder took the source, -1 when not; the screen division
        // is recorded either way.
        emit linkWallResponse(reply->result > 0);
        // Falls through so that a source reply also records the decoder's screen division.
        [[fallthrough]];
    case MSG_CFG_GET_SCREEN_DIV:
        // Read from the reply: mode 0 records 1 window, any other mode records 4.
        CDataCenter::GetInstance()->SetDecodeScreenDiv(int(CfgScreenDiv::device(*reply)),
                                                       CfgScreenDiv::mode(*reply) == 0 ? 1 : 4);
        emit refreshDecodeScreenDiv(ulong(CfgScreenDiv::device(*reply)));
        break;
    case MSG_CFG_IO_CONTROL: {
        // Only a successful I/O control changes the image.
        if (reply->result != 0)
            break;
        int devType = 0;
        {
            // The device reference is scoped so that it is released before the host is called;
            // only DevType is kept.
            CDeviceRef device(int(CfgIoControl::device(*reply)));
            if (!device)
                break;
            devType = device->DevType;
        }
        if (CLiveViewHost *host = m_host.load())
            host->SetChannelImage(int(CfgIoControl::device(*reply)), int(CfgIoControl::output(*reply)),
                                  CfgIoControl::on(*request) != 0 ? 0 : 1, devType == 2 || devType == 3, true);
        break;
    }
    default: break;
    }
    return 0;
}
