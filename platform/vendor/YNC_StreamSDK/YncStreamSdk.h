#pragma once
// The RTSP streaming library of Tamsel cameras: one session per camera connection, set up by
// calls, then started; frames and connection messages come back on the session's own thread.
#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define YNC_API extern "C" __attribute__((visibility("default")))
#else
#define YNC_API extern "C"
#endif

#pragma pack(push, 1)
// Where and as whom to connect (344 bytes).
struct YncConnectInfo
{
    char address[32]; // 0
    int32_t port;     // 32
    char reserved36[44];
    char user[128];     // 80
    char password[128]; // 208
    char reserved336[8];
};
static_assert(sizeof(YncConnectInfo) == 344, "YncConnectInfo layout");
static_assert(offsetof(YncConnectInfo, user) == 80 && offsetof(YncConnectInfo, password) == 208, "YncConnectInfo");
#pragma pack(pop)

struct YncVideoFrame
{
    const uint8_t *data;
    int32_t length;
    int32_t codec; // YNC_CODEC_*
    int32_t width;
    int32_t height;
    int32_t year, month, day, hour, minute; // local time of arrival, key frames only (0 in the others)
    int32_t microseconds;                   // within the minute
    uint32_t timestamp;                     // 90 kHz
    int32_t keyFrame;
};

struct YncAudioFrame
{
    const uint8_t *data;
    int32_t length;
    int32_t codec;
    int32_t channels;
    int32_t sampleRate;
    int32_t bitsPerSample;
};

enum { YNC_CODEC_H264 = 1, YNC_CODEC_H265 = 2 };
enum { YNC_CALLBACK_CONNECTION = 0, YNC_CALLBACK_VIDEO = 1, YNC_CALLBACK_AUDIO = 2 };
enum { YNC_MSG_CONNECTION_LOST = 1 };
enum { YNC_TRANSPORT_AUTO = 0, YNC_TRANSPORT_TCP = 1, YNC_TRANSPORT_UDP = 2 };
// Results of YNC_StartStream.
enum : uint32_t {
    YNC_OK = 0,
    YNC_ERR_CONNECT = 0x80000001u, // nobody answered, or the camera refused the user
    YNC_ERR_PARAM = 0x80000002u,   // no such session, or nothing to connect to
    YNC_ERR_STREAM = 0x80000003u,  // connected, but the stream could not be had
};

// Kind 0: (code, user); kind 1: (const YncVideoFrame *, user); kind 2: (const YncAudioFrame *, user).
typedef void (*YncConnectionCallback)(int code, void *user);
typedef void (*YncVideoCallback)(const YncVideoFrame *frame, void *user);
typedef void (*YncAudioCallback)(const YncAudioFrame *frame, void *user);

YNC_API int YNC_Init(int reserved);                                                           // 1
YNC_API int YNC_Cleanup();                                                                    // 2
YNC_API int YNC_CreateSession();                                                              // 3: 0 on failure
YNC_API int YNC_ReleaseSession(int session);                                                  // 4
YNC_API int YNC_EnableVideo(int session, int enable);                                         // 6
YNC_API int YNC_EnableAudio(int session, int enable);                                         // 7
YNC_API int YNC_SetTransport(int session, int transport);                                     // 8: YNC_TRANSPORT_*
YNC_API int YNC_SetConnectInfo(int session, YncConnectInfo info);                             // 9
YNC_API int YNC_SetConnectTimeout(int session, int seconds);                                  // 10
YNC_API int YNC_SetWholeFrames(int session, int whole);                                       // 11
YNC_API int YNC_SelectChannel(int session, int channel);                                      // 13
YNC_API int YNC_SetReconnect(int session, int reconnect);                                     // 14
YNC_API int YNC_SetPath(int session, const char *path);                                       // 15
YNC_API uint32_t YNC_StartStream(int session, int reserved);                                  // 16: YNC_OK or YNC_ERR_*
YNC_API int YNC_StopStream(int session);                                                      // 17: 0 stopped
YNC_API int YNC_EnableVideoCallback(int session, int enable);                                 // 24
YNC_API int YNC_EnableAudioCallback(int session, int enable);                                 // 25
YNC_API int YNC_SetCallback(int session, int kind, void *callback, void *user, int reserved); // 45
YNC_API int YNC_SetLogLevel(int level);                                                       // 71
YNC_API int YNC_SetStallSeconds(int session, int seconds, int reserved); // 74: no data that long is a loss
