/*
 * Owns the fixed table of decode channels and the per-port bookkeeping, and sends talk audio and
 * audio capture to an adapter's play library. CreateChannels fills slots and then publishes a
 * count. GetChannel reads both without a lock, and ReleaseChannels zeroes the count before
 * deleting anything. Port reservation has its own mutex. Password reports from the play library
 * pass a per-port repeat filter before a GUI message is pushed.
 */
#include "decode/CDecodeChannelMgr.h"

#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <cstring>

#include "app/CAppContext.h"
#include "decode/CDecodeSoftChannel.h"
#include "msg/LogicMsgIds.h"
#include "sdkhost/CPlaySdkWrapper.h"
#include "sdkhost/CSdkManager.h"

namespace {
const unsigned int kPasswordRepeatSeconds = 10;
const int kTalkBufferSize = 1024000;

unsigned int SystemNow()
{
    return static_cast<unsigned int>(QDateTime::currentSecsSinceEpoch());
}
// OnNeedDecodePassword reads this clock. It is atomic because SetClock may swap it while the play
// library's thread calls in.
std::atomic<unsigned int (*)()> g_clock{SystemNow};

// CreateChannels registers this with the manager as `user`, so each report reaches that manager.
void NeedDecodePasswordCallback(int port, int state, void *user)
{
    if (user)
        static_cast<CDecodeChannelMgr *>(user)->OnNeedDecodePassword(port, state);
}

// The play library of an adapter, with no fallback.
CPlaySdkWrapper *TalkSdk(int adapterFac)
{
    CSdkManager *manager = CSdkManager::GetInstance();
    const int fac = manager->GetDecodeFac(adapterFac);
    return fac == -1 ? nullptr : manager->GetPlaySdk(fac);
}
}

void CDecodeChannelMgr::SetClock(unsigned int (*now)())
{
    // A null clock restores the system clock.
    g_clock = now ? now : SystemNow;
}

CDecodeChannelMgr *CDecodeChannelMgr::GetInstance()
{
    // Made once and never freed: after the first call this is a plain load.
    static CDecodeChannelMgr *const instance = new CDecodeChannelMgr;
    return instance;
}

void CDecodeChannelMgr::ReleaseInstance()
{
    GetInstance()->ReleaseChannels();
}

CDecodeChannelMgr::CDecodeChannelMgr()
{
    // Every live port starts free, and GetFreePort reports the lowest one still marked free.
    std::memset(portFree, 1, sizeof(portFree));
}

void CDecodeChannelMgr::ReleaseChannels()
{
    std::lock_guard<std::mutex> lock(lifeMutex);
    released = true;
    // Lookups stop finding channels before any of them goes.
    count.store(0, std::memory_order_release);
    // Each slot is set to null before its channel is deleted, so no slot ever holds a freed
    // channel.
    for (auto &slot : channels)
        delete slot.exchange(nullptr, std::memory_order_acq_rel);
}

bool CDecodeChannelMgr::CreateChannels(int wanted)
{
    std::lock_guard<std::mutex> lock(lifeMutex);
    // `released` never clears, so no channel is made after ReleaseInstance.
    if (wanted > MaxChannels || released)
        return false;
    for (int i = 0; i < wanted; ++i) {
        // Filled slots keep their channel: a call with 64 and then one with 80 creates only
        // channels 64 through 79.
        if (channels[i].load(std::memory_order_relaxed))
            continue;
        auto *channel = new CDecodeSoftChannel(i);
        channel->SetNeedDecodePasswordCallbackFun(0, reinterpret_cast<void *>(NeedDecodePasswordCallback), this);
        channels[i].store(channel, std::memory_order_release);
    }
    // A negative request publishes 0. A smaller request hides the higher channels from GetChannel
    // without deleting them.
    count.store(std::max(wanted, 0), std::memory_order_release);
    return true;
}

CDecodeChannel *CDecodeChannelMgr::GetChannel(int index)
{
    // The count is read before the slot, and the release stores pair with these loads: a slot
    // within the count was filled before the count covered it.
    if (index < 0 || index >= count.load(std::memory_order_acquire))
        return nullptr;
    return channels[index].load(std::memory_order_acquire);
}

// Reports the lowest free port without taking it; the caller reserves it with SetPortFree(port,
// 0). Returns -1 when all 64 are taken, and `port` may be null.
int CDecodeChannelMgr::GetFreePort(int *port)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (int i = 0; i < LivePorts; ++i) {
        if (portFree[i]) {
            if (port)
                *port = i;
            return 0;
        }
    }
    return -1;
}

int CDecodeChannelMgr::SetPortFree(int index, int value)
{
    if (index < 0 || index >= LivePorts)
        return -1;
    std::lock_guard<std::mutex> lock(mutex);
    // Any value that is nonzero as a byte marks the port free, so 256 is stored as 0 and reads
    // back as taken.
    portFree[index] = uint8_t(value);
    return 0;
}

bool CDecodeChannelMgr::IsPortFree(int index)
{
    if (index < 0 || index >= LivePorts)
        return false;
    std::lock_guard<std::mutex> lock(mutex);
    return portFree[index] != 0;
}

void CDecodeChannelMgr::OnNeedDecodePassword(int port, int state)
{
    // The port comes from the play library; one outside the channels has no state to keep.
    if (port < 0 || port >= MaxChannels)
        return;
    const unsigned int now = g_clock.load()();
    {
        std::lock_guard<std::mutex> lock(pwdMutex);
        DecodePwdState &last = pwdState[port];
        // The check uses unsigned subtraction: a first report against the stored time 0 passes,
        // and so does one after the clock went backwards. Example: state 2 at 100 is sent, state 2
        // at 110 is dropped (gap 10), and state 2 at 111 is sent (gap 11).
        if (state == last.state && now - last.time <= kPasswordRepeatSeconds)
            return;
        last.state = state;
        last.time = now;
    }
    // The GUI message carries the port in the channel slot and the password state in the device
    // slot.
    Inner_Msg_t msg;
    msg.msgId = MSG_NTF_DECODE_PASSWORD;
    msg.kind = MSG_KIND_NOTIFY;
    msg.param[MSG_PARAM_CHANNEL] = port;
    msg.param[MSG_PARAM_DEVICE] = state;
    CAppContext::GetInstance()->PushGuiMessage(&msg);
}

// The steps run in order: stream, mode, display buffer, play, sound. Each failure undoes the steps
// already done, in reverse, before returning false.
bool CDecodeChannelMgr::OpenTalkAudio(int port, int adapterFac)
{
    CPlaySdkWrapper *sdk = TalkSdk(adapterFac);
    if (!sdk || !sdk->OpenStream(port, nullptr, 0, kTalkBufferSize))
        return false;
    if (!sdk->SetStreamOpenMode(port, 0) || !sdk->SetDisplayBuf(port, 6) || !sdk->StartPlay(port, nullptr)) {
        sdk->CloseStream(port);
        return false;
    }
    if (sdk->PlaySound(port))
        return true;
    sdk->StopPlay(port);
    sdk->CloseStream(port);
    return false;
}

bool CDecodeChannelMgr::CloseTalkAudio(int port, int adapterFac)
{
    CPlaySdkWrapper *sdk = TalkSdk(adapterFac);
    if (!sdk)
        return false;
    // All three steps run even if one fails; the result is true only when each succeeded.
    const bool sound = sdk->StopSound();
    const bool play = sdk->StopPlay(port);
    const bool stream = sdk->CloseStream(port);
    return sound && play && stream;
}

bool CDecodeChannelMgr::InputTalkAudio(int port, int adapterFac, const unsigned char *data, int length, int type)
{
    CPlaySdkWrapper *sdk = TalkSdk(adapterFac);
    return sdk && sdk->InputData(port, data, length, type);
}

bool CDecodeChannelMgr::OpenAudioRecord(PlayAudioCaptureCallback callback, int bitsPerSample, int formatValue,
                                        int blockLength, int reserved, void *user, int adapterFac)
{
    CPlaySdkWrapper *sdk = TalkSdk(adapterFac);
    return sdk && sdk->OpenAudioRecord(callback, bitsPerSample, formatValue, blockLength, reserved, user);
}

bool CDecodeChannelMgr::CloseAudioRecord(int adapterFac)
{
    CPlaySdkWrapper *sdk = TalkSdk(adapterFac);
    return sdk && sdk->CloseAudioRecord();
}

// Loops from FirstPlaySdk until NextPlaySdk gives null, ignoring what StopSound returns, so true
// means only that a library was found.
bool StopAllSound()
{
    CSdkManager *manager = CSdkManager::GetInstance();
    CPlaySdkWrapper *sdk = manager->FirstPlaySdk();
    if (!sdk)
        return false;
    for (; sdk; sdk = manager->NextPlaySdk())
        sdk->StopSound();
    return true;
}
