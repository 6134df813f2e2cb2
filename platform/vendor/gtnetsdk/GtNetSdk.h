#pragma once
// gtnetsdk: the network SDK of the Pelmark device family. One plain C function per role.
// Handles are >= 0 unless stated; a vendor handle of 0 is valid where ">= 0" is success.
// Callbacks come on the SDK's own threads; once a close or stop call has returned, no
// further callback is made for that handle.

#include <cstdint>

#if defined(__GNUC__)
#define GTNET_API extern "C" __attribute__((visibility("default")))
#else
#define GTNET_API extern "C"
#endif

#pragma pack(push, 1)

// Local calendar time as the devices keep it.
struct GtTime
{
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
};
static_assert(sizeof(GtTime) == 24, "GtTime layout");

// Filled by GT_Login.
struct GtDeviceInfo
{
    char serial[48];
    int32_t channelCount;
    int32_t alarmInCount;
    int32_t alarmOutCount;
    int32_t deviceKind;
    uint8_t reserved[108];
};
static_assert(sizeof(GtDeviceInfo) == 172, "GtDeviceInfo layout");

// One device answering a LAN search.
struct GtSearchEntry
{
    char name[64];        // 0
    int32_t deviceKind;   // 64
    int32_t port;         // 68
    char address[16];     // 72
    char mac[32];         // 88
    uint8_t reserved[96]; // 120
};
static_assert(sizeof(GtSearchEntry) == 216, "GtSearchEntry layout");
enum { GT_SEARCH_MAX_ENTRIES = 256, GT_SEARCH_BUFFER_SIZE = GT_SEARCH_MAX_ENTRIES * 216 };

// One recording found by GT_FindNextFile.
struct GtFileInfo
{
    char fileName[256];
    int32_t recordType; // GtRecordType
    GtTime start;
    GtTime end;
    uint32_t fileSize;
};

// The event record handed to the message entry.
struct GtAlarmEvent
{
    int32_t code;                  // 0   GtEventCode
    int32_t input;                 // 4   alarm input index of GT_EVENT_ALARM_IN
    int32_t channelStatesHigh[16]; // 8 channels 16 to 31 of the channel events
    uint8_t reserved72[16];        // 72
    int32_t channelStates[16];     // 88  channels 0 to 15: motion, video loss, blind, analysis, face, human
    int32_t diskStates[16];        // 152 disk full, disk fault
};
static_assert(sizeof(GtAlarmEvent) == 216, "GtAlarmEvent layout");

#pragma pack(pop)

enum GtRecordType {
    GT_RECORD_ALARM = 0,
    GT_RECORD_MANUAL = 1,
    GT_RECORD_SCHEDULE = 3,
    GT_RECORD_MOTION = 6,
    GT_RECORD_ALL = 255,
};

enum GtEventCode {
    GT_EVENT_ALARM_IN = 0,
    GT_EVENT_DISK_FULL = 1,
    GT_EVENT_VIDEO_LOSS = 2,
    GT_EVENT_MOTION = 3,
    GT_EVENT_DISK_ERROR = 4,
    GT_EVENT_DISCONNECT = 5,
    GT_EVENT_BLIND = 6,
    GT_EVENT_ANALYSIS = 7,
    GT_EVENT_FACE = 8,
    GT_EVENT_HUMAN = 9,
    // Disk errors with the state of each disk; GT_EVENT_DISK_ERROR is the older notice without them.
    GT_EVENT_DISK_FAULT = 10,
};

enum GtFindResult { GT_FIND_FOUND = 2000, GT_FIND_NOMORE = 2001, GT_FIND_NOT_READY = 2002, GT_FIND_ERROR = 2003 };

enum GtError {
    GT_OK = 0,
    GT_ERR_NOT_INIT = 1,
    GT_ERR_CONNECT = 2,
    GT_ERR_PASSWORD = 3,
    GT_ERR_USER = 4,
    GT_ERR_LOCKED = 5,
    GT_ERR_HANDLE = 6,
    GT_ERR_REFUSED = 7,
    GT_ERR_TIMEOUT = 8,
    GT_ERR_NOT_FOUND = 9,
};

// Stream data of a live stream or a playback: the device's frames behind the family's framing.
typedef void (*GtDataEntry)(int handle, int dataType, const char *data, int length, void *user);
// Progress of a playback: byte position out of the recording's total bytes; position -1 when it ended.
typedef void (*GtPosEntry)(int handle, int total, int position, void *user);
// The device's audio of a talk session.
typedef void (*GtTalkEntry)(int talkHandle, const char *data, int length, unsigned char flag, void *user);
// Device events of every logged-in device.
typedef void (*GtMessageEntry)(int command, int loginHandle, const GtAlarmEvent *event, int length, void *user);

enum GtDataType { GT_DATA_VIDEO = 2, GT_DATA_AUDIO = 3 };

// Framing of the data blocks (all integers little-endian):
// key frame:   00 00 01 FD, 2, frame rate, width / 8, height / 8, time stamp (u32, the picture's local date
//              and time packed as GtPackedTime does), frame length (u32), frame
// other frame: 00 00 01 FC, frame length (u32), frame
// The frame is an Annex-B access unit (H.264 or H.265; the parameter sets travel with each key frame).
enum { GT_KEY_HEADER_SIZE = 16, GT_FRAME_HEADER_SIZE = 8 };

// Library
GTNET_API int GT_Init();
GTNET_API void GT_Cleanup();
GTNET_API int GT_GetLastError();
GTNET_API void GT_SetMessageEntry(GtMessageEntry entry, void *user);

// Devices
GTNET_API int GT_Login(const char *address, uint16_t port, const char *user, const char *password, GtDeviceInfo *info,
                       int *error); // > 0 login handle
GTNET_API int GT_StartAlarmWatch(int loginHandle);
GTNET_API int GT_StopAlarmWatch(int loginHandle);
GTNET_API int GT_Logout(int loginHandle);

// Live streams: 0 failure
GTNET_API int GT_OpenStream(int loginHandle, int channel, int reserved, int subStream);
GTNET_API int GT_SetDataEntry(int streamHandle, GtDataEntry entry, void *user, int reserved);
GTNET_API int GT_CloseStream(int streamHandle);

// Talk: 0 failure
GTNET_API int GT_OpenTalk(int loginHandle, GtTalkEntry entry, void *user, int reserved, unsigned char flag);
GTNET_API int GT_CloseTalk(int talkHandle);
// One frame of the family's talk framing (00 00 01 F0, tag, 2, length u16, payload) to the device;
// nonzero when the device took it.
GTNET_API int GT_SendTalk(int talkHandle, const char *frame, int length);

// LAN search: fills up to size / sizeof(GtSearchEntry) entries, returns the count (-1 failure).
GTNET_API int GT_SearchDevice(void *buffer, int size, const char *bindAddress);

// Record search: a find handle (< 0 failure), then GT_FindNextFile until it answers other than
// GT_FIND_FOUND or GT_FIND_NOT_READY, then GT_Close.
GTNET_API int GT_FindFile(int loginHandle, int channel, int recordType, int reserved, const GtTime *start,
                          const GtTime *end, int reserved2, int waitMs);
GTNET_API int GT_FindNextFile(int findHandle, GtFileInfo *out);
// Closes a record search or a download.
GTNET_API int GT_Close(int handle);

// Playback and download. fileRecord is the 552-byte record entry of the caller (file name at 20).
GTNET_API int GT_PlayByFile(int loginHandle, const void *fileRecord, int reserved);              // >= 0
GTNET_API int GT_DownloadByFile(int loginHandle, const void *fileRecord, const char *localPath); // >= 0
GTNET_API int GT_PlayByTime(int loginHandle, int channel, const GtTime *start, const GtTime *end,
                            int reserved); // >= 0
GTNET_API int GT_SetPlayEntry(int playHandle, GtDataEntry data, GtPosEntry pos, void *user);
GTNET_API int GT_PlayStart(int handle);
GTNET_API int GT_PlayStop(int playHandle);
GTNET_API int GT_GetDownloadPos(int downloadHandle, int *total, int *position);
GTNET_API int GT_PlayPause(int playHandle, int pause);
GTNET_API int GT_PlayFast(int playHandle);
GTNET_API int GT_PlaySlow(int playHandle);
GTNET_API int GT_PlaySeek(int playHandle, int perMille); // 0..1000 of the recording or range

// Calendar fields in local time from and to seconds since the epoch.
#include <ctime>
inline GtTime GtTimeFromEpoch(int64_t seconds)
{
    const time_t t = static_cast<time_t>(seconds);
    struct tm tmv = {};
    localtime_r(&t, &tmv);
    return GtTime{tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec};
}

inline int64_t GtTimeToEpoch(const GtTime &g)
{
    struct tm tmv = {};
    tmv.tm_year = g.year - 1900;
    tmv.tm_mon = g.month - 1;
    tmv.tm_mday = g.day;
    tmv.tm_hour = g.hour;
    tmv.tm_min = g.minute;
    tmv.tm_sec = g.second;
    tmv.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&tmv));
}
