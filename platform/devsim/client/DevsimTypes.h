#pragma once
// Plain records the devsim client hands to its callers.
#include <cstddef>
#include <cstdint>
#include <string>

namespace devsim {

struct DevsimFrame
{
    int32_t stream = 0;
    uint8_t kind = 0;  // FrameKind
    uint8_t codec = 0; // Codec
    bool keyFrame = false;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t number = 0;
    int64_t timeMs = 0;
    uint64_t position = 0;
    const uint8_t *data = nullptr;
    size_t size = 0;
};

struct DevsimLoginInfo
{
    std::string session, name, family, kind, serial, mac;
    int channels = 0;
    int alarmIn = 0;
    int alarmOut = 0;
};

struct DevsimStreamInfo
{
    int32_t stream = 0;
    std::string codec; // "h264" or "h265"
    int width = 0, height = 0, fps = 0;
    int64_t start = 0, end = 0; // playback range (seconds since the epoch)
    int64_t size = 0;           // playback and download: bytes of the recording
};

struct DevsimRecord
{
    std::string file;
    int channel = 0;
    int64_t start = 0, end = 0;
    int type = 0;
    int64_t size = 0;
};

struct DevsimSearchEntry
{
    std::string name, family, address, mac, kind, serial;
    int port = 0;
    int channels = 0;
};

struct DevsimDdnsAnswer
{
    std::string address;
    int port = 0;
};

// What became of the pictures of one live stream since it opened (see STREAM_STATS).
struct DevsimStreamStats
{
    std::string device;
    int channel = 0;
    bool sub = false;
    int32_t stream = 0;
    int64_t sent = 0;    // written to the connection
    int64_t skipped = 0; // not sent: the client fell behind
    int64_t stalled = 0; // not sent: stalled on command
    int64_t late = 0;    // not sent: the simulator came too late
};

struct DevsimEvent
{
    enum Type { Alarm, StreamEnd, Disconnected };
    Type type = Alarm;
    int alarmKind = 0, index = 0, state = 0; // Alarm
    int64_t time = 0;                        // Alarm
    int32_t stream = 0;                      // StreamEnd
    std::string reason;                      // StreamEnd
};

} // namespace devsim
