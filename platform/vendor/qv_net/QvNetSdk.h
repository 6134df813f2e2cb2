#pragma once
// qv_net: the network SDK of the Dorvane device family. Results are 0 for success and a
// negative QvError otherwise unless stated. Callbacks come on the SDK's own threads; once a
// stop call has returned no callback of what it stopped runs any more, and a stop may be
// called from inside one of the SDK's callbacks.

#include <cstdint>

#if defined(__GNUC__)
#define QV_NET_API extern "C" __attribute__((visibility("default")))
#else
#define QV_NET_API extern "C"
#endif

#pragma pack(push, 1)

struct QvLoginParam
{
    int32_t value[4];
};

// Passed with every live NAL unit.
struct QvFrameInfo
{
    int32_t codec;     // 0 0 = H.264
    int32_t width;     // 4
    int32_t height;    // 8
    int32_t audio;     // 12 1 for a talk audio frame
    int32_t frameRate; // 16
    uint8_t reserved[12];
};
static_assert(sizeof(QvFrameInfo) == 32, "QvFrameInfo layout");

// A time range of one channel, in the device's local calendar.
struct QvTimeRange
{
    int32_t channel;      // 0
    uint8_t startDate[3]; // 4  year - 2000, month, day
    uint8_t pad7;
    uint8_t startTime[3]; // 8  hour, minute, second
    uint8_t endDate[3];   // 11
    uint8_t pad14;
    uint8_t endTime[3];   // 15
    uint16_t recordKind;  // 18 3 all, 2 normal, 1 alarm, 0 motion
    uint16_t pictureKind; // 20 kinds of snapshots
    uint8_t pad22[2];
};
static_assert(sizeof(QvTimeRange) == 24, "QvTimeRange layout");

struct QvFileEntry
{
    int32_t size; // 0
    uint8_t reserved4[12];
    char fileName[128];  // 16
    int32_t startHour;   // 144
    int32_t startMinute; // 148
    int32_t startSecond; // 152
    int32_t endHour;     // 156
    int32_t endMinute;   // 160
    int32_t endSecond;   // 164
    uint8_t reserved168[8];
};
static_assert(sizeof(QvFileEntry) == 176, "QvFileEntry layout");

struct QvFileList
{
    int32_t count;
    QvFileEntry *entries; // the SDK's, until QV_NET_FreeAVFileList
};

struct QvNameItem
{
    char *fileName; // 128 bytes
};

struct QvNameList
{
    int32_t count;
    QvNameItem *items;
};

struct QvDownloadBlock
{
    char fileName[128];
    int32_t reserved[3];
    int32_t flags; // 140: 77056
};
static_assert(sizeof(QvDownloadBlock) == 144, "QvDownloadBlock layout");

#pragma pack(pop)

enum QvError {
    QV_OK = 0,
    QV_ERR_NOT_INIT = -1,
    QV_ERR_CONNECT = -2,
    QV_ERR_PASSWORD = -3,
    QV_ERR_USER = -4,
    QV_ERR_NO_CHANGE = -5, // a configuration written that equals the device's
    QV_ERR_LOCKED = -6,
    QV_ERR_HANDLE = -7,
    QV_ERR_TIMEOUT = -8,
    QV_ERR_NO_RECORD = -9,
    QV_ERR_PARAM = -10,
    QV_ERR_REFUSED = -11,
};

// Configuration queries and commands.
enum {
    QV_QUERY_DEVICE_INFO = 0x10000001, // 372 bytes, channel count at 368
    QV_QUERY_TIME = 0x10000004,        // 76 bytes
    QV_QUERY_NETWORK = 0x10000021,     // 188 bytes
    QV_CMD_TIME = 0x108,
    QV_CMD_KEY_FRAME = 0x114,
    QV_CMD_NETWORK = 0x128,
    QV_CMD_PTZ_STOP = 0x100B, // PTZ commands are 0x1001..0x1023
};

enum { QV_DATA_VIDEO = 1, QV_DATA_AUDIO = 2, QV_DATA_LOST = 256, QV_DATA_END = 100 };
enum { QV_LOST_EVENT = 3 };
enum { QV_MASK_MEDIA = 3, QV_MASK_ALARMS = 0xFC };
// Alarm event codes of the alarm subscription.
enum {
    QV_ALARM_INPUT = 8,
    QV_ALARM_MOTION = 4,
    QV_ALARM_BLIND = 16,
    QV_ALARM_VIDEO_LOSS = 32,
    QV_ALARM_DISK = 64,
    QV_ALARM_SYSTEM = 128
};
// Data types of the file-data entry of a download.
enum { QV_FILE_DATA = 1, QV_FILE_END = 2, QV_FILE_FAILED = 3 };

typedef void (*QvDisconnectProc)(int reserved, int event, void *user);
// Live: one NAL unit per call (00 00 00 01 start code, its header byte as encoded), with its
// frame information.
typedef void (*QvStreamDataProc)(int handle, int dataType, const char *data, int length, uint32_t stampLow,
                                 uint32_t stampHigh, const QvFrameInfo *info, void *user);
typedef void (*QvStreamEventProc)(int reserved, int eventCode, int a, int b, int c, int d, void *user);
typedef void (*QvTalkProc)(int talkHandle, int dataType, const char *data, int length, int a, int b,
                           const QvFrameInfo *info, void *user);
// Playback: the recording's NAL units, one per call as in live video, type QV_DATA_VIDEO;
// QV_DATA_END (no data) when the range has been played.
typedef void (*QvPlayDataProc)(int handle, int dataType, const char *data, int length, void *user);
// Download: QV_FILE_DATA blocks of the stored recording with the bytes sent so far and the
// total, then QV_FILE_END or QV_FILE_FAILED.
typedef void (*QvFileDataProc)(int loginId, int dataType, const char *data, int length, int64_t done, int64_t total,
                               void *user);

QV_NET_API int QV_NET_Init();
QV_NET_API int QV_NET_DeInit();
QV_NET_API int QV_NET_Login(int *loginId, const char *userName, const char *password, const char *address,
                            uint16_t port, QvLoginParam param, int timeoutMs, QvDisconnectProc proc, void *deviceOut152,
                            void *user);
QV_NET_API int QV_NET_Logout(int loginId);
// contentMask QV_MASK_MEDIA opens video; QV_MASK_ALARMS subscribes to the device's alarms.
QV_NET_API int QV_NET_StartStream(int *handle, int loginId, int channel, int contentMask, int selector, int reserved,
                                  QvStreamDataProc data, QvStreamEventProc event, void *user);
QV_NET_API int QV_NET_StopStream(int handle);
QV_NET_API int QV_NET_GetServerConfig(int loginId, int query, void *buffer, int *length);
QV_NET_API int QV_NET_SetServerConfig(int loginId, int command, const void *buffer, int length);
QV_NET_API int QV_NET_StartTalk(int loginId, QvTalkProc proc, void *user);
QV_NET_API int QV_NET_StopTalk(int loginId);
QV_NET_API int QV_NET_SendTalkData(int loginId, const char *data, int length, int a, int b);

QV_NET_API int QV_NET_SearchAVFileList(int loginId, QvTimeRange range, QvFileList *list);
QV_NET_API int QV_NET_FreeAVFileList(int loginId, QvNameList *names);
QV_NET_API int QV_NET_PlayBackByTime(int *handle, int loginId, QvTimeRange range);
QV_NET_API int QV_NET_SetPlayBackDataCallBack(int handle, void *user, QvPlayDataProc proc);
QV_NET_API int QV_NET_StopPlayBack(int handle);
QV_NET_API int QV_NET_SetFileDataCallBackVMS(int loginId, void *user, QvFileDataProc proc);
// Nonzero when the download started; one download per login at a time.
QV_NET_API int QV_NET_VodDownloadClipVMS(int loginId, QvDownloadBlock block);
QV_NET_API int QV_NET_StopDownLoadVideoFile(int loginId);
