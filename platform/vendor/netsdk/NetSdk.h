#pragma once
// netsdk: the network SDK of the Ferrund family. The other platform's library is bound by
// ordinal; here each ordinal's role is one named function (its ordinal in the comment).
// Handles are > 0; results are nonzero for success unless stated. Callbacks come on the SDK's
// own threads; once a stop has returned no callback of what it stopped runs any more, and a
// stop may be called from inside one of the SDK's callbacks.
#include <cstdint>

#if defined(__GNUC__)
#define NETSDK_API extern "C" __attribute__((visibility("default")))
#else
#define NETSDK_API extern "C"
#endif

#pragma pack(push, 1)
// Filled by the login.
struct NsDeviceInfo
{
    char serial[48];       // 0
    uint8_t alarmInCount;  // 48
    uint8_t alarmOutCount; // 49
    uint8_t diskCount;     // 50
    uint8_t deviceType;    // 51 20 IPC, 31 NVR, 28 HVR, others DVR
    uint8_t channelCount;  // 52
};
static_assert(sizeof(NsDeviceInfo) == 53, "NsDeviceInfo layout");

struct NsDateTime
{
    int32_t year, month, day, hour, minute, second;
};

struct NsFileEntry
{
    int32_t channel;    // 0 (low byte)
    char fileName[128]; // 4
    uint32_t sizeKiB;   // 132
    NsDateTime start;   // 136
    NsDateTime end;     // 160
    int32_t value184;   // 184
    int32_t value188;   // 188
    uint8_t recordKind; // 192 0 alarm, 1 scheduled, 2 manual, 3 motion, 4 picture
    uint8_t reserved193;
    uint8_t value194; // 194
    uint8_t reserved195;
};
static_assert(sizeof(NsFileEntry) == 196, "NsFileEntry layout");

// One device answering a LAN search.
struct NsSearchRecord
{
    uint8_t reserved0[4];
    char ip[64];  // 4
    int32_t port; // 68
    uint8_t reserved72[128];
    char mac[40];        // 200
    char deviceType[32]; // 240
    uint8_t reserved272[428];
    char name[32]; // 700
    uint8_t reserved732[68];
};
static_assert(sizeof(NsSearchRecord) == 800, "NsSearchRecord layout");
#pragma pack(pop)

// Configuration commands (ordinals 72/73) and the ability query (ordinal 83).
enum { NS_CFG_CHANNEL = 1, NS_CFG_NETWORK = 2, NS_QUERY_AUDIO = 9 };
enum {
    NS_NETWORK_SIZE = 1852,
    NS_TITLE_ENTRY = 340,
    NS_TITLE_COUNT = 32,
    NS_LOGIN_CFG_SIZE = 212,
    NS_AUDIO_ABILITY_SIZE = 4932,
    NS_AUDIO_ENTRY = 76
};
// Device messages of the message entry.
enum {
    NS_MSG_ALARM_IN = 0x2101,
    NS_MSG_MOTION = 0x2102,
    NS_MSG_VIDEO_LOSS = 0x2103,
    NS_MSG_BLIND = 0x2104,
    NS_MSG_OTHER = 0x2105,
    NS_MSG_DISK_FULL = 0x2106,
    NS_MSG_DISK_ERROR = 0x2107,
    NS_MSG_RELOGIN = 0x2118
};
// Data types of the raw stream entry; the parser finds the frames.
enum { NS_DATA_STREAM = 1 };
// Values of the connection-state entry.
enum { NS_STATE_LOST = 1 };

typedef void (*NsConnectionProc)(int login, int state, int reserved, void *user);
typedef void (*NsMessageProc)(int code, int login, const char *data, int length, int a, int b, void *user);
typedef void (*NsDataProc)(int handle, int dataType, const uint8_t *data, int length, void *user);
// Position of a playback or download: bytes out of total; -1 when it ended.
typedef void (*NsPosProc)(int handle, int total, int position, void *user);
typedef void (*NsSearchProc)(const NsSearchRecord *record, void *user);
typedef void (*NsTalkProc)(int talkHandle, const char *data, int length, unsigned char flag, void *user);

NETSDK_API int NS_Init(NsConnectionProc proc, void *user); // 1
NETSDK_API void NS_Cleanup();                              // 2
NETSDK_API int NS_Login(const char *address, uint16_t port, const char *user, const char *password, NsDeviceInfo *info,
                        int *error);                                        // 5
NETSDK_API int NS_Logout(int login);                                        // 6
NETSDK_API int NS_SetMessageProc(NsMessageProc proc, void *user);           // 7
NETSDK_API int NS_StopListen(int login);                                    // 9
NETSDK_API int NS_StopRealPlay(int handle);                                 // 12
NETSDK_API int NS_SetRealDataProc(int handle, NsDataProc proc, void *user); // 20
NETSDK_API int NS_FindFile(int login, int channel, int recordType, const NsDateTime *start, const NsDateTime *end,
                           int reserved, NsFileEntry *entries, int size, int *count, int waitMs,
                           int reserved2);                                  // 22
NETSDK_API int NS_PlayPause(int handle, unsigned char pause);               // 24
NETSDK_API int NS_PlaySeek(int handle, int bytePosition, int timePosition); // 25
NETSDK_API int NS_StopPlay(int handle);                                     // 26
NETSDK_API int NS_DownloadToFile(int login, const NsFileEntry *entry, const char *path, NsPosProc proc,
                                 void *user);                    // 32
NETSDK_API int NS_MakeKeyFrame(int login, int channel, int sub); // 63
NETSDK_API int NS_GetConfig(int login, int command, int channel, void *buffer, int size, int *returned,
                            int waitMs); // 72
NETSDK_API int NS_SetConfig(int login, int command, int channel, const void *buffer, int size,
                            int waitMs);                                                                 // 73
NETSDK_API int NS_IoControl(int login, int type, const void *buffer, int length);                        // 77
NETSDK_API int NS_Relogin(int login);                                                                    // 79
NETSDK_API int NS_QueryAbility(int login, int query, void *buffer, int size, int *returned, int waitMs); // 83
NETSDK_API int NS_StartListen(int login);                                                                // 85
NETSDK_API int NS_RealPlay(int login, int channel, int reserved, int kind);                              // 88
NETSDK_API int NS_ReleaseTalk();                                                                         // 90
NETSDK_API int NS_PlayByFile(int login, const NsFileEntry *entry, int reserved, NsPosProc pos, void *posUser,
                             NsDataProc data, void *dataUser); // 91
NETSDK_API int NS_PlayByTime(int login, int channel, const NsDateTime *start, const NsDateTime *end, int reserved,
                             NsPosProc pos, void *posUser, NsDataProc data,
                             void *dataUser);                        // 92
NETSDK_API int NS_StartTalk(int login, NsTalkProc proc, void *user); // 93
NETSDK_API int NS_SendTalk(int talk, const char *data, int length);  // 95
NETSDK_API int NS_StopTalk(int talk);                                // 99
NETSDK_API int NS_PtzControl(int login, int channel, int command, int value1, int value2, int value3,
                             unsigned char stop);                           // 103
NETSDK_API int NS_SetTalkFormat(int login, int what, const void *format);   // 120
NETSDK_API int NS_SetNetParams(const int32_t *params);                      // 133
NETSDK_API int NS_StartSearch(NsSearchProc proc, void *user, int reserved); // 213
NETSDK_API int NS_StopSearch(int search);                                   // 214
