#pragma once

#include <atomic>
#include <memory>

// One two-way talk with a device: the microphone captured through the device's play library,
// encoded and sent to the device, and the device's audio played back. Start and Stop run on the
// talk module's thread; SendCaptured on the play library's capture thread and OnTalkData on the
// adapter's thread, both of which end before Stop returns.
class CDevTalkSession
{
public:
    enum { SendBufferSize = 4096, HeaderSize = 8 };

    CDevTalkSession(int deviceId, int audioType);
    ~CDevTalkSession();
    CDevTalkSession(const CDevTalkSession &) = delete;
    CDevTalkSession &operator=(const CDevTalkSession &) = delete;

    bool Start();
    bool Stop();
    void SendCaptured(const char *block, int length);
    void OnTalkData(int handle, const char *data, int length, unsigned char flag);

    int DeviceId() const { return deviceId; }
    int TalkHandle() const { return talkHandle; }
    int AudioPort() const { return audioPort; }

    // Block length, audio port and frame tag of a codec; false for a codec that has no encoder.
    static bool CodecOf(int audioType, int bitsPerSample, int *blockLength, int *port, int *tag);

private:
    const int audioType;
    const int deviceId;
    std::atomic<int> talkHandle{0};
    int audioPort = 100;
    bool started = false; // set by a start that succeeded whole, for the stop to undo
    int fac = 0;
    int loginHandle = 0;
    std::unique_ptr<char[]> sendBuffer;
    int formatValue = 0;
    int bitsPerSample = 0;
    int tag = 0;
};
