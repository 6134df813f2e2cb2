#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "SDK/common/PlaySdkApi.h"

class CDecodeChannel;

// Last decode-password state the play library reported for a port.
struct DecodePwdState
{
    int state = 0;
    unsigned int time = 0;
};

// The process-wide owner of the decode channels: channel i serves play-library port i. Live
// sessions take the first free channel of 0..63; playback window w uses channel 75 + w.
//
// Every stream data block looks its channel up, so lookups take no lock: the manager is made once
// and never freed, and its channels are published through atomics. ReleaseInstance deletes the
// channels for good; the manager stays behind without channels, so blocks arriving later find none
// and are dropped instead of bringing a new manager to life.
class CDecodeChannelMgr
{
public:
    enum { MaxChannels = 90, LivePorts = 64 };

    static CDecodeChannelMgr *GetInstance();
    static void ReleaseInstance();

    // False for more than MaxChannels, and once the channels have been released.
    bool CreateChannels(int count);
    CDecodeChannel *GetChannel(int index);
    int GetFreePort(int *port);
    int SetPortFree(int index, int value);
    bool IsPortFree(int index);

    bool OpenTalkAudio(int port, int adapterFac);
    bool CloseTalkAudio(int port, int adapterFac);
    bool InputTalkAudio(int port, int adapterFac, const unsigned char *data, int length, int type);
    bool OpenAudioRecord(PlayAudioCaptureCallback callback, int bitsPerSample, int formatValue, int blockLength,
                         int reserved, void *user, int adapterFac);
    bool CloseAudioRecord(int adapterFac);

    // Play-library thread: a port's stream needs a decode password (notification 15).
    void OnNeedDecodePassword(int port, int state);

    // Seconds since 1970; tests replace it to step through the repeat window.
    static void SetClock(unsigned int (*now)());

private:
    CDecodeChannelMgr();
    void ReleaseChannels();

    std::atomic<CDecodeChannel *> channels[MaxChannels] = {};
    std::atomic<int> count{0};
    std::atomic<bool> released{false};
    std::mutex lifeMutex; // creation against release; never taken by lookups
    uint8_t portFree[LivePorts];
    std::mutex mutex;
    DecodePwdState pwdState[MaxChannels];
    std::mutex pwdMutex;
};

// Silences every loaded play library; false when none is loaded.
bool StopAllSound();
