/*
 * Serves the configuration and PTZ requests routed to this module, and the search, mouse and time
 * notifications. OnRequest sends most ids through Target, which resolves the device, its vendor
 * adapter and login handle once. The handler then calls the adapter, copies what succeeded into
 * the data center's cache under the device-and-channel key, and answers through ReplyWith.
 * PtzFunction and CheckChannelConfig park requests for a device not logged in; OnReply releases
 * them when a login reply arrives. The search threads are made in the constructor and waited for
 * in the destructor, so a search never outlives the module.
 */
#include "engine/CConfigureMdl.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "SDK/common/PtzBlocks.h"
#include "core/CMyThread.h"
#include "engine/CDeviceRef.h"
#include "model/CDataCenter.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "platform/os/OsText.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkManager.h"

namespace {

// WAIT_MS is the wait handed to every GetDevConfig call here. The two timeouts serve
// SetNetworkOverNet and the server version check in Upgrade. VERSION_TEXT_SIZE bounds the version
// text that check fills.
enum { WAIT_MS = 1000, OVER_NET_TIMEOUT_MS = 10000, UPGRADE_CHECK_TIMEOUT_MS = 5000, VERSION_TEXT_SIZE = 128 };

CDataCenter *Center()
{
    return CDataCenter::GetInstance();
}

// Every PTZ cache read and write goes through this key, so a preset saved and a tour read on the
// same device and channel meet in one cache entry.
std::string KeyOf(const Inner_Msg_t &msg)
{
    return CDataCenter::ChannelKey(int(DeviceMsg::device(msg)), int(DeviceMsg::channel(msg)));
}

// The preset name of request 253: the text area cut to the record's field, never inside a character.
void CopyPresetName(PtzPresetPoint *point, const Inner_Msg_t &msg)
{
    CopyBounded(point->name, sizeof point->name, msg.text[0], sizeof msg.text[0]);
}

// Run state after a successful PTZ function; false when the command leaves it as it was.
bool RunStateAfter(int command, bool stop, int *mode)
{
    // A tour's mode depends on the stop flag, not on the command, so it is decided here: run gives
    // MODE_TOUR, stop gives MODE_NONE.
    if (command == PTZ_RUN_TOUR) {
        *mode = stop ? PtzState::MODE_NONE : PtzState::MODE_TOUR;
        return true;
    }
    // For other commands, the table entry names the command that starts a mode. That command sets
    // the mode, and any other command of the same entry sets MODE_NONE. A command with no entry
    // leaves the cached state untouched.
    const PtzState::Running *running = PtzState::RunningOf(command);
    if (!running)
        return false;
    *mode = command == running->start ? running->mode : int(PtzState::MODE_NONE);
    return true;
}

// The records of a network-setting request and the adapter its LOGININFO names; null without one.
template <typename Net>
CNetSdkWrapper *NetRequestAdapter(const Inner_Msg_t &msg, Net *net, LOGININFO *info)
{
    // Both text areas are copied raw into fixed records. The adapter is picked by the vendor field
    // of the copied LOGININFO, not by any stored device.
    std::memcpy(net, msg.text[0], sizeof *net);
    std::memcpy(info, msg.text[1], sizeof *info);
    CSdkManager *manager = CSdkManager::GetInstance();
    return manager ? manager->GetNetSdk(info->nFac) : nullptr;
}

// Reads and writes an int32 in place at a byte offset in a digital-channel table entry, so fields
// are changed without copying the entry.
int32_t &EntryInt(char *entry, int offset)
{
    return *reinterpret_cast<int32_t *>(entry + offset);
}

} // namespace

// Ready needs a device, an adapter and a nonzero login. PtzFunction and Upgrade check only the
// first two, so their login handle may be 0.
struct CConfigureMdl::Target
{
    explicit Target(int deviceId) : device(deviceId)
    {
        if (!device)
            return;
        login = device->loginHandle;
        if (CSdkManager *manager = CSdkManager::GetInstance())
            sdk = manager->GetNetSdk(device->DevFac);
    }
    bool Ready() const { return device && sdk && login != 0; }

    CDeviceRef device;
    CNetSdkWrapper *sdk = nullptr;
    int login = 0;
};

CConfigureMdl::CConfigureMdl(CProcessBase *router) : CProcessBase(router, false)
{
    // Each search slot gets its own thread before any search notification can arrive.
    for (auto &thread : m_searchThreads)
        thread = std::make_unique<CMyThread>();
}

CConfigureMdl::~CConfigureMdl()
{
    // A worker still searching uses this module: wait for each before the slots go.
    for (auto &thread : m_searchThreads)
        thread->waitForEnd();
}

// Always returns 0, so a handler can return it directly. With clearBuffer, the buffer field of the
// reply is zeroed before sending; the request itself is left as it was.
int CConfigureMdl::ReplyWith(const Inner_Msg_Envelope_t *request, int result, bool clearBuffer)
{
    Inner_Msg_Envelope_t reply;
    MakeReply(request, &reply, result);
    if (clearBuffer)
        CfgDevice::buffer(reply.msg) = 0;
    SendMessage(&reply);
    return 0;
}

int CConfigureMdl::OnRequest(const Inner_Msg_Envelope_t *envelope)
{
    const int id = envelope->msg.msgId;
    // These find their devices themselves.
    switch (id) {
    case MSG_PTZ_FUNCTION: return PtzFunction(envelope);
    case MSG_CFG_CHECK_BEFORE_OPEN: return CheckChannelConfig(envelope);
    case MSG_CFG_SET_CHANNEL_SOURCE: return ChannelSource(envelope);
    case MSG_CFG_SET_NET: return SetNetwork(envelope);
    case MSG_CFG_SET_NET_OVER_NET: return SetNetworkOverNet(envelope);
    case MSG_UPGRADE: return Upgrade(envelope);
    default: break;
    }
    // Ids outside the configure range, and 266, are refused before any device is looked up. A
    // refusal returns -1 and sends no reply.
    if (id < MSG_PTZ_GET_PRESET || id > MSG_CFG_IO_CONTROL || id == 266)
        return -1;
    // One Target serves every id of the range. A device that is missing, has no adapter or is not
    // logged in stops the request with -1.
    const Target target(int(DeviceMsg::device(envelope->msg)));
    if (!target.Ready())
        return -1;
    switch (id) {
    case MSG_PTZ_GET_PRESET: return PtzPresets(envelope, target);
    case MSG_PTZ_SAVE_PRESET: return PtzSavePreset(envelope, target);
    case MSG_PTZ_DELETE_PRESET: return PtzDeletePreset(envelope, target);
    case MSG_PTZ_GET_TOUR: return PtzTours(envelope, target);
    case MSG_PTZ_SET_TOUR: return PtzTourPoint(envelope, target, true);
    case MSG_PTZ_UNUSED_257: return PtzTourPoint(envelope, target, false);
    case MSG_PTZ_CLEAR_TOUR: return PtzClearTour(envelope, target);
    case MSG_PTZ_MOVE: return PtzMove(envelope, target, false);
    case MSG_PTZ_LENS: return PtzMove(envelope, target, true);
    case MSG_CFG_GET: return GenericConfig(envelope, target, false);
    case MSG_CFG_SET: return GenericConfig(envelope, target, true);
    case MSG_CFG_GET_CHANNEL_NAME: return ChannelNames(envelope, target, false);
    case MSG_CFG_SET_CHANNEL_NAME: return ChannelNames(envelope, target, true);
    case MSG_CFG_GET_DIGI_TOUR: return DigitalChannels(envelope, target, false);
    case MSG_CFG_SET_DIGI_TOUR: return DigitalChannels(envelope, target, true);
    case MSG_CFG_GET_SCREEN_DIV: return ScreenDivision(envelope, target, false);
    case MSG_CFG_SET_SCREEN_DIV: return ScreenDivision(envelope, target, true);
    case MSG_CFG_IO_CONTROL: return AlarmOutput(envelope, target);
    default: return -1;
    }
}

int CConfigureMdl::OnNotify(const Inner_Msg_Envelope_t *envelope)
{
    const Inner_Msg_t &msg = envelope->msg;
    if (msg.msgId == MSG_SEARCH_DEVICE) {
        SearchDevices(msg);
        return 0;
    }
    // Search is served without a device. Of the rest, only mouse clicks and time sync reach a
    // device; every other notification is ignored with 0.
    if (msg.msgId != MSG_MOUSE_CLICK && msg.msgId != MSG_SYNC_TIME)
        return 0; // 279, the network search, is served elsewhere
    const Target target(int(DeviceMsg::device(msg)));
    if (!target.Ready())
        return 0;
    if (msg.msgId == MSG_SYNC_TIME) {
        target.sdk->SynDeviceTime(target.login);
        return 0;
    }
    // Mouse block: int action, uint16 0, uint16 x, uint16 y, uint16 0.
    int block[3] = {MouseActionCode(int(MouseClick::mouseType(msg)), int(MouseClick::downUp(msg))), 0, 0};
    // The two halves of block[1] and block[2] are seen as four 16-bit words. words[0] and words[3]
    // stay 0 from the initialiser, words[1] takes x and words[2] takes y. For x=100 and y=50, the
    // words are 0, 100, 50, 0.
    uint16_t *words = reinterpret_cast<uint16_t *>(&block[1]);
    words[1] = uint16_t(MouseClick::x(msg));
    words[2] = uint16_t(MouseClick::y(msg));
    target.sdk->MouseClick(target.login, block);
    return 0;
}

int CConfigureMdl::OnReply(const Inner_Msg_Envelope_t *reply, const Inner_Msg_Envelope_t *)
{
    if (reply->msg.msgId == MSG_LOGIN_DEVICE)
        ReleaseParkedAfterLogin(reply);
    return 0;
}

int CConfigureMdl::MouseActionCode(int mouseType, int downUp)
{
    // Type 0 maps down to 1 and up to 2. Type 1 maps down to 4 and up to 5. Any other downUp gives
    // 0. Any other mouse type gives 3, whatever downUp is.
    if (mouseType == 0)
        return downUp == 0 ? 1 : downUp == 1 ? 2 : 0;
    if (mouseType == 1)
        return downUp == 0 ? 4 : downUp == 1 ? 5 : 0;
    return 3;
}

int CConfigureMdl::PtzPresets(const Inner_Msg_Envelope_t *envelope, const Target &target)
{
    const Inner_Msg_t &msg = envelope->msg;
    VG_PTZ_PARAM param = {};
    param.bReadList = 1;
    // The list is filled by the adapter and stored in the cache only if the call succeeds. A
    // failed read leaves the cached list as it was.
    auto list = std::make_unique<PtzPresetList>(); // value-initialised: all zero
    if (!target.sdk->SendPtzCtrl(target.login, int(PtzPreset::channel(msg)), PTZ_GET_PRESETS, &param, list.get(), 1, 0))
        return -1;
    Center()->SetPtzPresetList(KeyOf(msg), *list);
    return ReplyWith(envelope, 0);
}

int CConfigureMdl::PtzSavePreset(const Inner_Msg_Envelope_t *envelope, const Target &target)
{
    const Inner_Msg_t &msg = envelope->msg;
    VG_PTZ_PARAM param = {};
    // The preset number goes both into nValue2 for the device and into the point the cache stores.
    // The point's fields are single bytes.
    param.nValue2 = int32_t(PtzPreset::preset(msg));
    PtzPresetPoint point;
    point.channel = uint8_t(PtzPreset::channel(msg));
    point.presetNo = uint8_t(PtzPreset::preset(msg));
    point.speed = uint8_t(PtzPreset::speed(msg));
    point.dwellTime = uint8_t(PtzPreset::dwellTime(msg));
    CopyPresetName(&point, msg);
    if (!target.sdk->SendPtzCtrl(target.login, int(PtzPreset::channel(msg)), PTZ_SET_PRESET, &param, &point, 1, 0))
        return -1;
    // The cache is changed only after the device accepted the preset, so the cache never holds a
    // preset the device refused.
    Center()->SetPtzPreset(KeyOf(msg), &point);
    return ReplyWith(envelope, 0);
}

int CConfigureMdl::PtzDeletePreset(const Inner_Msg_Envelope_t *envelope, const Target &target)
{
    const Inner_Msg_t &msg = envelope->msg;
    VG_PTZ_PARAM param = {};
    param.nValue2 = int32_t(PtzPreset::preset(msg));
    // The device is asked first. After that, the preset is dropped from the cache and from every
    // cached tour that uses it, so no tour keeps pointing at a deleted preset.
    if (!target.sdk->SendPtzCtrl(target.login, int(PtzPreset::channel(msg)), PTZ_DEL_PRESET, &param, nullptr, 1, 0))
        return -1;
    PtzPresetPoint point;
    point.channel = uint8_t(PtzPreset::channel(msg));
    point.presetNo = uint8_t(PtzPreset::preset(msg));
    const std::string key = KeyOf(msg);
    Center()->DeletePtzPreset(key, &point);
    Center()->RemovePresetFromTours(key, &point);
    return ReplyWith(envelope, 0);
}

int CConfigureMdl::PtzTours(const Inner_Msg_Envelope_t *envelope, const Target &target)
{
    const Inner_Msg_t &msg = envelope->msg;
    VG_PTZ_PARAM param = {};
    param.bReadList = 1;
    auto list = std::make_unique<PtzTourList>(); // value-initialised: all zero
    // Mirrors PtzPresets: the tour list reaches the cache only after a successful read.
    if (!target.sdk->SendPtzCtrl(target.login, int(PtzTour::channel(msg)), PTZ_GET_TOURS, &param, list.get(), 1, 0))
        return -1;
    Center()->SetPtzTourList(KeyOf(msg), list.get());
    return ReplyWith(envelope, 0);
}

int CConfigureMdl::PtzTourPoint(const Inner_Msg_Envelope_t *envelope, const Target &target, bool add)
{
    const Inner_Msg_t &msg = envelope->msg;
    VG_PTZ_PARAM param = {};
    param.nValue1 = int32_t(PtzTour::tour(msg));
    param.nValue2 = int32_t(PtzTour::preset(msg));
    param.nPointIndex = int32_t(PtzTour::position(msg));
    if (add) {
        // Dwell and speed mean something only when a point is added. A removal sends tour, preset
        // and position alone.
        param.nDwell = int32_t(PtzTour::dwell(msg));
        param.nSpeed = int32_t(PtzTour::speed(msg));
    }
    const int command = add ? PTZ_ADD_TOUR_POINT : PTZ_DEL_TOUR_POINT;
    if (!target.sdk->SendPtzCtrl(target.login, int(PtzTour::channel(msg)), command, &param, nullptr, 1, 0))
        return -1;
    PtzTourPointRecord record;
    record.channel = int16_t(PtzTour::channel(msg));
    record.tourNo = int16_t(PtzTour::tour(msg));
    const std::string key = KeyOf(msg);
    if (add) {
        record.point.position = uint8_t(PtzTour::position(msg));
        record.point.presetNo = uint8_t(PtzTour::preset(msg));
        record.point.speed = uint8_t(PtzTour::speed(msg));
        // The point's byte cannot hold more than 255 s; the cache keeps the dwell whole.
        record.point.dwellTime = uint8_t(std::min<intptr_t>(std::max<intptr_t>(PtzTour::dwell(msg), 0), 255));
        record.dwellSeconds = int32_t(PtzTour::dwell(msg));
        Center()->AddPtzTourPoint(key, &record);
    } else {
        // For a removal, the cached preset fills the point so RemoveTourPoint sees the same record
        // that was stored. Without a cached preset, only the preset number is set.
        if (!Center()->FindPtzPreset(key, int(PtzTour::preset(msg)), &record.point))
            record.point.presetNo = uint8_t(PtzTour::preset(msg));
        Center()->RemoveTourPoint(key, &record);
    }
    return ReplyWith(envelope, 0);
}

int CConfigureMdl::PtzClearTour(const Inner_Msg_Envelope_t *envelope, const Target &target)
{
    const Inner_Msg_t &msg = envelope->msg;
    VG_PTZ_PARAM param = {};
    param.nValue1 = int32_t(PtzTour::tour(msg));
    // Clears the tour on the device, then drops the whole tour from the cache.
    if (!target.sdk->SendPtzCtrl(target.login, int(PtzTour::channel(msg)), PTZ_CLEAR_TOUR, &param, nullptr, 1, 0))
        return -1;
    Center()->DeletePtzTour(KeyOf(msg), int(PtzTour::tour(msg)));
    return ReplyWith(envelope, 0);
}

int CConfigureMdl::PtzMove(const Inner_Msg_Envelope_t *envelope, const Target &target, bool lens)
{
    const Inner_Msg_t &msg = envelope->msg;
    VG_PTZ_PARAM param = {};
    // A lens command carries its speed in nValue2 only. Pan and tilt carry it in both values. The
    // command number goes to the adapter as the message gives it, and nothing is cached.
    param.nValue2 = int32_t(PtzControl::speed(msg));
    if (!lens)
        param.nValue1 = int32_t(PtzControl::speed(msg));
    param.bStop = PtzControl::stop(msg) != 0 ? 1 : 0;
    if (!target.sdk->SendPtzCtrl(target.login, int(PtzControl::channel(msg)), int(PtzControl::command(msg)), &param,
                                 nullptr, 0, 0))
        return -1;
    return ReplyWith(envelope, 0);
}

int CConfigureMdl::PtzFunction(const Inner_Msg_Envelope_t *envelope)
{
    const Inner_Msg_t &msg = envelope->msg;
    const int deviceId = int(PtzControl::device(msg));
    // A device not logged in has the request parked and 0 returned. OnReply releases the request
    // after a login reply, so the caller gets its answer then.
    if (Center()->GetDeviceLoginState(deviceId) == 0) {
        ParkForLogin(envelope, MODULE_CONFIGURE);
        return 0;
    }
    const Target target(deviceId);
    if (!target.device || !target.sdk)
        return -1;
    const int command = int(PtzControl::command(msg));
    VG_PTZ_PARAM param = {};
    if (command == PTZ_GOTO_PRESET) {
        param.nValue2 = int32_t(PtzControl::number(msg));
    } else if (command == PTZ_RUN_TOUR) {
        param.nValue1 = int32_t(PtzControl::number(msg));
        param.bStop = PtzControl::stop(msg) != 0 ? 1 : 0;
    } else if ((command >= 42 && command <= 49) || command == PTZ_AUX_ON || command == PTZ_AUX_OFF) {
        param.nValue1 = int32_t(PtzControl::number(msg));
    }
    if (!target.sdk->SendPtzCtrl(target.login, int(PtzControl::channel(msg)), command, &param, nullptr, 0, 0))
        return -1;
    int mode = 0;
    if (RunStateAfter(command, PtzControl::stop(msg) != 0, &mode)) {
        const std::string key = KeyOf(msg);
        // The current cached state is read first, so only the device id and mode change and its
        // other fields are kept.
        PtzState state;
        Center()->GetPtzState(key, &state);
        state.deviceId = deviceId;
        state.mode = mode;
        Center()->SetPtzState(key, state);
    }
    return ReplyWith(envelope, 0);
}

int CConfigureMdl::CheckChannelConfig(const Inner_Msg_Envelope_t *envelope)
{
    const Inner_Msg_t &msg = envelope->msg;
    if (Center()->GetDeviceLoginState(int(DeviceMsg::device(msg))) == 0) {
        ParkForLogin(envelope, MODULE_CONFIGURE);
        return 0;
    }
    const Target target(int(DeviceMsg::device(msg)));
    if (!target.Ready())
        return -1;
    // The channel's extra configuration is read into a local block and thrown away. Only whether
    // the read succeeded is answered.
    char block[CHANNEL_EXTRA_CFG_SIZE] = {};
    if (!target.sdk->GetDevConfig(target.login, CFG_CHANNEL_EXTRA, int(DeviceMsg::channel(msg)), 0, block, WAIT_MS, 0,
                                  0))
        return -1;
    return ReplyWith(envelope, 0);
}

int CConfigureMdl::GenericConfig(const Inner_Msg_Envelope_t *envelope, const Target &target, bool write)
{
    const Inner_Msg_t &msg = envelope->msg;
    // The buffer is an address carried in the message and owned by the requester. The adapter
    // reads or writes it in place.
    void *buffer = reinterpret_cast<void *>(CfgDevice::buffer(msg));
    // A request without a buffer (a device list row's Config of adapter 12) names nothing to read
    // or write: the adapter must not be handed a null block.
    if (!buffer)
        return -1;
    const int command = int(CfgDevice::command(msg)), channel = int(CfgDevice::channel(msg));
    const bool ok = write
        ? target.sdk->SetDevConfig(target.login, command, channel, buffer, int(CfgDevice::value2(msg)), 0)
        : target.sdk->GetDevConfig(target.login, command, channel, int(CfgDevice::value(msg)), buffer, WAIT_MS,
                                   int(CfgDevice::value2(msg)), 0);
    if (!ok)
        return -1;
    // Only a write clears the buffer field of the reply; a read's reply keeps it.
    return ReplyWith(envelope, 0, write);
}

int CConfigureMdl::ChannelNames(const Inner_Msg_Envelope_t *envelope, const Target &target, bool write)
{
    VG_CHANNELNAME_CFG names;
    std::memset(&names, 0, sizeof names);
    // A write sends the names held in the cache to every channel (-1). A read fills the cache from
    // the device. Both start from a zeroed block.
    if (write) {
        Center()->GetChannelNames(target.device->ID, &names);
        if (!target.sdk->SetDevConfig(target.login, CFG_CHANNEL_NAME, -1, &names, 0, 0))
            return -1;
        return ReplyWith(envelope, 0, true);
    }
    if (!target.sdk->GetDevConfig(target.login, CFG_CHANNEL_NAME, -1, 0, &names, WAIT_MS, 0, 0))
        return -1;
    Center()->SetChannelNames(target.device->ID, &names);
    return ReplyWith(envelope, 0);
}

int CConfigureMdl::DigitalChannels(const Inner_Msg_Envelope_t *envelope, const Target &target, bool write)
{
    const Inner_Msg_t &msg = envelope->msg;
    char *callerTable = reinterpret_cast<char *>(CfgDigiTour::table(msg));
    const int channel = int(CfgDigiTour::channel(msg));
    if (!callerTable)
        return -1;
    // A write, and a read of every channel (negative channel), pass the requester's whole table to
    // the adapter. Like the other digital-channel requests, these answer with result 1.
    if (write)
        return target.sdk->SetDevConfig(target.login, CFG_DIGITAL_CHANNEL, channel, callerTable, 0, 0)
            ? ReplyWith(envelope, 1)
            : -1;
    if (channel < 0)
        return target.sdk->GetDevConfig(target.login, CFG_DIGITAL_CHANNEL, channel, 0, callerTable, WAIT_MS, 0, 0)
            ? ReplyWith(envelope, 1)
            : -1;
    if (channel >= 64)
        return -1; // the table has 64 entries
    // One channel is read into a local table and only its entry is copied, so the requester's
    // other entries stay as they were. Example: channel 2 sits at offset 4 + 2 ×
    // DIGITAL_CHANNEL_ENTRY_SIZE, after the 4-byte head.
    std::vector<char> table(DIGITAL_CHANNEL_CFG_SIZE, 0);
    if (!target.sdk->GetDevConfig(target.login, CFG_DIGITAL_CHANNEL, channel, 0, table.data(), WAIT_MS, 0, 0))
        return -1;
    const size_t offset = 4 + size_t(channel) * DIGITAL_CHANNEL_ENTRY_SIZE;
    std::memcpy(callerTable + offset, table.data() + offset, DIGITAL_CHANNEL_ENTRY_SIZE);
    return ReplyWith(envelope, 1);
}

int CConfigureMdl::ChannelSource(const Inner_Msg_Envelope_t *envelope)
{
    const Inner_Msg_t &msg = envelope->msg;
    const int targetChannel = int(CfgChannelSource::targetChannel(msg));
    const Target target(int(CfgChannelSource::targetDevice(msg)));
    CDeviceRef source(int(CfgChannelSource::sourceDevice(msg)));
    if (!target.Ready() || !source || targetChannel < 0 || targetChannel >= 64)
        return -1;
    // The target's table is read, the one entry is rewritten, and the table is written back. Other
    // channels keep what the device reported.
    std::vector<char> table(DIGITAL_CHANNEL_CFG_SIZE, 0);
    if (!target.sdk->GetDevConfig(target.login, CFG_DIGITAL_CHANNEL, targetChannel, 0, table.data(), WAIT_MS, 0, 0))
        return -1;
    char *entry = table.data() + 4 + size_t(targetChannel) * DIGITAL_CHANNEL_ENTRY_SIZE;
    EntryInt(entry, DIGI_ENABLED) = 1;
    EntryInt(entry, DIGI_FIELD8) = 0;
    EntryInt(entry, DIGI_FIELD16) = 0;
    EntryInt(entry, DIGI_CONNECT) = 1;
    // Address, port and credentials come from the source device's stored record, cut to the
    // entry's field sizes. The source channel comes from the message.
    CopyBounded(entry + DIGI_ADDRESS, DIGI_ADDRESS_LEN, source->Adress, sizeof source->Adress);
    EntryInt(entry, DIGI_PORT) = source->Port;
    CopyBounded(entry + DIGI_USER, DIGI_USER_LEN, source->UserName, sizeof source->UserName);
    CopyBounded(entry + DIGI_PASSWORD, DIGI_USER_LEN, source->PassWord, sizeof source->PassWord);
    EntryInt(entry, DIGI_FIELD672) = 0;
    EntryInt(entry, DIGI_CHANNEL) = int32_t(CfgChannelSource::sourceChannel(msg));
    EntryInt(entry, DIGI_FIELD692) = 0;
    if (!target.sdk->SetDevConfig(target.login, CFG_DIGITAL_CHANNEL, targetChannel, table.data(), 0, 0))
        return -1;
    return ReplyWith(envelope, 1);
}

int CConfigureMdl::ScreenDivision(const Inner_Msg_Envelope_t *envelope, const Target &target, bool write)
{
    const Inner_Msg_t &msg = envelope->msg;
    const bool oneChannel = CfgScreenDiv::single(msg) == 1;
    const intptr_t channel = CfgScreenDiv::channel(msg);
    // The mask has one bit per channel: a channel beyond it cannot be shown alone.
    if (write && oneChannel && (channel < 0 || channel >= SCREEN_MASK_CHANNELS))
        return -1;
    ScreenDivisionCfg block;
    std::memset(&block, 0, sizeof block);
    // The current block is read even for a write, so fields this code does not set keep the
    // device's values.
    if (!target.sdk->GetDevConfig(target.login, CFG_SCREEN_DIVISION, -1, 0, &block, WAIT_MS, 0, 0))
        return -1;
    if (!write) {
        Inner_Msg_Envelope_t reply;
        MakeReply(envelope, &reply, 1);
        CfgScreenDiv::mode(reply.msg) = block.mode;
        SendMessage(&reply);
        return 0;
    }
    if (oneChannel) {
        block.mode = 0;
        // Showing one channel adds its bit to the mask the device already reported; it does not
        // replace that mask.
        block.channelMask |= 1u << channel;
        block.channel = uint8_t(channel);
    } else {
        // The channel count is clamped to 0..SCREEN_MASK_CHANNELS. A full count takes the all-ones
        // mask because a shift by the whole width is undefined. Example: 4 channels give (1 << 4)
        // - 1 = 0xF.
        const int channels = std::min(std::max(target.device->TotalChannel, 0), int(SCREEN_MASK_CHANNELS));
        block.mode = 2;
        block.channelMask = channels >= SCREEN_MASK_CHANNELS ? 0xFFFFFFFFu : (1u << channels) - 1u;
        block.channel = 0;
    }
    block.flag16 = 0;
    if (!target.sdk->SetDevConfig(target.login, CFG_SCREEN_DIVISION, -1, &block, 0, 0))
        return -1;
    return ReplyWith(envelope, 0);
}

int CConfigureMdl::AlarmOutput(const Inner_Msg_Envelope_t *envelope, const Target &target)
{
    const Inner_Msg_t &msg = envelope->msg;
    // Only output type 1 is served; any other type is refused with -1.
    if (CfgIoControl::outputType(msg) != 1)
        return -1;
    // The block holds the output index and an on flag of exactly 0 or 1.
    AlarmOutputBlock block = {uint16_t(CfgIoControl::output(msg)), uint16_t(CfgIoControl::on(msg) != 0 ? 1 : 0)};
    if (!target.sdk->IoControl(target.login, 1, &block, sizeof block))
        return -1;
    return ReplyWith(envelope, 0, true);
}

int CConfigureMdl::SetNetwork(const Inner_Msg_Envelope_t *envelope)
{
    VG_NET_CONFIGURE net;
    LOGININFO info;
    CNetSdkWrapper *sdk = NetRequestAdapter(envelope->msg, &net, &info);
    if (!sdk)
        return -1;
    // Each buffer is one byte longer than its field, so the text stays terminated even when the
    // field is full.
    char address[sizeof info.szAddress + 1], user[sizeof info.szUserName + 1], password[sizeof info.szPassword + 1];
    CopyBounded(address, sizeof address, info.szAddress, sizeof info.szAddress);
    CopyBounded(user, sizeof user, info.szUserName, sizeof info.szUserName);
    CopyBounded(password, sizeof password, info.szPassword, sizeof info.szPassword);
    LoginResultBlock scratch = {};
    int error = 0;
    // A separate login is opened with the message's own credentials, so this works on a device not
    // held in the device list. The session is logged out whether or not the setting succeeded.
    const int handle = sdk->LoginDevice(address, info.nPort, user, password, &scratch, &error, 0);
    if (handle == 0)
        return -1;
    const bool ok = sdk->SetDevConfig(handle, CFG_NET_CONFIGURE, -1, &net, 1, 0);
    sdk->Logout(handle);
    return ok ? ReplyWith(envelope, 0) : -1;
}

int CConfigureMdl::SetNetworkOverNet(const Inner_Msg_Envelope_t *envelope)
{
    VG_CONFIG_NET_COMMON net;
    LOGININFO info;
    CNetSdkWrapper *sdk = NetRequestAdapter(envelope->msg, &net, &info);
    if (!sdk)
        return -1;
    // No login is used here. The adapter's result 0 or 1 both count as success; any other value is
    // refused.
    const int result = sdk->SetConfigOverNet(1, -1, &net, sizeof net, OVER_NET_TIMEOUT_MS);
    return result == 0 || result == 1 ? ReplyWith(envelope, 0) : -1;
}

int CConfigureMdl::Upgrade(const Inner_Msg_Envelope_t *envelope)
{
    const Inner_Msg_t &msg = envelope->msg;
    const Target target(int(UpgradeRequest::device(msg)));
    if (!target.device || !target.sdk)
        return -1;
    char file[INNER_MSG_TEXT_LEN + 1];
    // A non-empty file name means an upgrade from that local file. An empty one means asking the
    // server for a version first.
    CopyBounded(file, sizeof file, msg.text[0], sizeof msg.text[0]);
    // The progress callback and its user value are addresses: they go through at full width.
    const auto callback = reinterpret_cast<UpgradeProgressCallback>(UpgradeRequest::callback(msg));
    void *const user = reinterpret_cast<void *>(UpgradeRequest::user(msg));
    int result = 0;
    if (file[0]) {
        result = target.sdk->Upgrade(target.login, file, 0, callback, user) ? 1 : 0;
    } else {
        char version[VERSION_TEXT_SIZE] = {};
        target.sdk->CheckUpgradeFromServer(target.login, version, UPGRADE_CHECK_TIMEOUT_MS);
        // The version text is terminated here whatever the check left in it. An empty version ends
        // the request with -1.
        version[VERSION_TEXT_SIZE - 1] = 0;
        if (!version[0])
            return -1;
        result = target.sdk->StartUpgradeFromServer(target.login, version, callback, user);
    }
    // A refused upgrade is answered too, so that the page does not wait for ever.
    return result == 0 ? -1 : result;
}
