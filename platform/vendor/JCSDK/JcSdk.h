#pragma once
// JCSDK: the network SDK of the Brisolt family. The other platform's library is bound by
// ordinal; here each ordinal's role is one named function (its ordinal in the comment).
// A connection is one channel of one device: it is opened at once and its outcome comes later
// as a connection event; once connected, the channel's pictures come through the frame entry.
// Every entry runs on the SDK's own threads; once JC_Disconnect or JC_Cleanup has returned, no
// entry runs for what it closed (one running on the closing thread itself ends first).
#include <cstdint>

#if defined(__GNUC__)
#define JCSDK_API extern "C" __attribute__((visibility("default")))
#else
#define JCSDK_API extern "C"
#endif

// Connection events.
enum {
    JC_EVENT_CONNECTED = 1,
    JC_EVENT_CONNECT_FAILED = 2, // nobody answers at the address
    JC_EVENT_REFUSED = 3,        // wrong user or password
    JC_EVENT_LOCKED = 4,         // the device's account is locked
    JC_EVENT_NO_CHANNEL = 5,     // the device has no such channel
    JC_EVENT_TIMEOUT = 6,        // the device does not answer
    JC_EVENT_NOT_FOUND = 7,      // no device has that id
    JC_EVENT_LOST = 8,           // an established connection went down
    JC_EVENT_FORMAT_CHANGED = 21 // the picture size of the stream changed
};

// Frame kinds.
enum { JC_FRAME_KEY = 0, JC_FRAME_OTHER = 1, JC_FRAME_AUDIO = 2 };

// Device kinds of JC_GetDeviceType and of the search records.
enum { JC_KIND_DVR = 1, JC_KIND_HYBRID = 2, JC_KIND_CAMERA = 3, JC_KIND_NVR = 4 };

// One frame of a connection's stream: an Annex-B access unit. The data lives until the entry returns.
struct JcFrame
{
    int32_t type;        // JC_FRAME_*
    const uint8_t *data; // pointer-sized on this platform
    int32_t length;
    int32_t codec; // 0 H.264, 1 H.265
};

struct JcStreamFormat
{
    int32_t codec;     // 0 H.264, 1 H.265
    int32_t width;     // 4
    int32_t height;    // 8
    int32_t frameRate; // 12
};
static_assert(sizeof(JcStreamFormat) == 16, "JcStreamFormat layout");

#pragma pack(push, 1)
// One device answering a LAN search.
struct JcSearchRecord
{
    char id[16];      // 0   the device's id (its serial), the key of a login in id mode
    char address[16]; // 16
    int32_t port;     // 32
    char mac[32];     // 36
    char name[64];    // 68
    uint8_t reserved132[32];
    int32_t kind;     // 164 JC_KIND_*
    int32_t channels; // 168
};
static_assert(sizeof(JcSearchRecord) == 172, "JcSearchRecord layout");
#pragma pack(pop)

typedef void (*JcConnectionProc)(int connection, int event);
typedef void (*JcFrameProc)(int connection, const JcFrame *frame);
typedef void (*JcSearchProc)(const JcSearchRecord *record);

// Non-zero when the SDK is ready; the argument is the number of connections allowed (-1: any).
JCSDK_API int JC_Init(int maxConnections); // 1
// Closes every connection and ends every search.
JCSDK_API void JC_Cleanup(); // 2
JCSDK_API void JC_SetCallbacks(JcConnectionProc connection, JcFrameProc frame, void *reserved,
                               JcSearchProc search); // 3
// Opens a connection to the 1-based channel of the device at address:port, or with idMode 1 to
// the device whose id is `address` (port not used). The id (>= 0), or -1 when it cannot be made.
JCSDK_API int JC_Connect(const char *address, int port, int channel, const char *user, const char *password, int idMode,
                         int reserved);       // 4
JCSDK_API void JC_Disconnect(int connection); // 5
// Non-zero when the device type was known (the connection is established).
JCSDK_API int JC_GetDeviceType(int connection, int *type); // 6
// Non-zero when the stream's format is known.
JCSDK_API int JC_GetStreamFormat(int connection, JcStreamFormat *format); // 10
// A search of `durationMs` on the network `scope` (3: the local segment); non-zero when it started.
// Found devices arrive through the search callback, again whenever they answer, until the
// duration is over; a new search or the clean-up ends the one before.
JCSDK_API int JC_StartSearch(int scope, int durationMs); // 17
// Asks the device of the connection for its settings page (`page` 0: its overview); non-zero
// when the device took the request.
JCSDK_API int JC_RequestSettings(int connection, int page); // 20
