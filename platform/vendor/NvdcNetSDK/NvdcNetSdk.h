#pragma once
// NvdcNetSDK: the network SDK of the Calvest cameras. SDK_ calls serve login, live video and PTZ;
// CMS_ calls an alarm centre (alarms and connection messages of the devices added to it) and the
// discovery of devices on the local network. Results are 0 for success and a negative NvdcError
// otherwise. Callbacks come on the SDK's own threads; once a stop, close or uninit call has
// returned, no callback of what it ended runs any more (a call made from inside such a callback
// returns at once and that callback ends by itself).
#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define NVDC_API extern "C" __attribute__((visibility("default")))
#else
#define NVDC_API extern "C"
#endif

#pragma pack(push, 1)

// Where a device (or the discovery group) is reached.
struct NvdcAddressBlock
{
    char address[49]; // 0
    uint8_t pad49;
    uint16_t port;   // 50
    int32_t enabled; // 52 1
};
static_assert(sizeof(NvdcAddressBlock) == 56, "NvdcAddressBlock layout");

// A device to log in to, or to add to the alarm centre.
struct NvdcLoginBlock
{
    NvdcAddressBlock where; // 0
    char user[33];          // 56
    char password[21];      // 89
    uint8_t reserved110[66];
    int32_t mode; // 176 1
    uint8_t reserved180[60];
};
static_assert(sizeof(NvdcLoginBlock) == 240, "NvdcLoginBlock layout");
static_assert(offsetof(NvdcLoginBlock, password) == 89 && offsetof(NvdcLoginBlock, mode) == 176, "NvdcLoginBlock");

// One device that answered a discovery.
struct NvdcDiscoveryRecord
{
    uint8_t reserved0[36];
    char name[32];    // 36
    char address[32]; // 68
    uint8_t reserved100[16];
    uint16_t port; // 116
    char mac[20];  // 118
    uint8_t reserved138[22];
};
static_assert(sizeof(NvdcDiscoveryRecord) == 160, "NvdcDiscoveryRecord layout");
static_assert(offsetof(NvdcDiscoveryRecord, port) == 116 && offsetof(NvdcDiscoveryRecord, mac) == 118, "record");

// One alarm of a device of the alarm centre.
struct NvdcAlarmRecord
{
    uint8_t reserved0[36];
    char address[49]; // 36
    uint8_t pad85;
    uint16_t port;     // 86 the device's port: devices may share an address
    int32_t alarmType; // 88 NvdcAlarmType
    int32_t channel;   // 92 from 0
    uint8_t reserved96[32];
    int32_t state; // 128 1 active, 0 over
    uint8_t reserved132[28];
};
static_assert(sizeof(NvdcAlarmRecord) == 160, "NvdcAlarmRecord layout");
static_assert(offsetof(NvdcAlarmRecord, alarmType) == 88 && offsetof(NvdcAlarmRecord, state) == 128, "record");

#pragma pack(pop)

// One frame of a live stream. In the 32-bit layout the data pointer is at 40 and the fields after
// it 4 bytes earlier than here (length 44, rate 48, width 60, height 64); the order is the same.
struct NvdcFrameInfo
{
    int32_t reserved0;
    int32_t mediaType; // 4  NVDC_MEDIA_*
    int32_t codec;     // 8  0 H.264, 1 H.265
    uint8_t reserved12[8];
    int32_t frameType;  // 20 NVDC_FRAME_*
    uint32_t timestamp; // 24 ms
    uint8_t reserved28[12];
    const char *data; // 40 one access unit, Annex-B
    int32_t length;
    uint8_t frameRate;
    uint8_t reserved[11];
    int32_t width;
    int32_t height;
};
static_assert(offsetof(NvdcFrameInfo, data) == 40, "NvdcFrameInfo data at 40");
static_assert(offsetof(NvdcFrameInfo, width) == offsetof(NvdcFrameInfo, frameRate) + 12, "NvdcFrameInfo order");

enum NvdcError {
    NVDC_OK = 0,
    NVDC_ERR_PARAM = -1,
    NVDC_ERR_CONNECT = -2,
    NVDC_ERR_PASSWORD = -3,
    NVDC_ERR_USER = -4,
    NVDC_ERR_LOCKED = -5,
    NVDC_ERR_TIMEOUT = -6,
    NVDC_ERR_HANDLE = -7,
    NVDC_ERR_CHANNEL = -8,
    NVDC_ERR_REFUSED = -9,
    NVDC_ERR_NOT_INIT = -10,
    NVDC_ERR_BUSY = -11, // every video controller of the login is open
};

enum { NVDC_MEDIA_VIDEO = 1, NVDC_MEDIA_AUDIO = 2 };
enum { NVDC_FRAME_KEY = 1, NVDC_FRAME_OTHER = 2 };
// Stream types of SDK_VideoController_Open.
enum { NVDC_STREAM_MAIN = 1, NVDC_STREAM_SUB = 2 };
// SDK_VideoController_Ctrl: ask the device for a key frame now.
enum { NVDC_VIDEO_KEY_FRAME = 1 };
// Video controllers a login may hold open at once.
enum { NVDC_MAX_CONTROLLERS = 8 };
// Alarm types: the devices' alarm kinds (input, motion, video loss, blind, disk full, disk error,
// analysis, face, human) in that order from 1.
enum NvdcAlarmType { NVDC_ALARM_INPUT = 1, NVDC_ALARM_MOTION = 2, NVDC_ALARM_VIDEO_LOSS = 3 };
// Connection message ids of the alarm centre.
enum { NVDC_MSG_CONNECTED = 200, NVDC_MSG_CONNECTION_LOST = -204 };
// PTZ commands: 1 pan and tilt (block of three ints: pan speed, tilt speed, 0), 2 zoom (value:
// speed, negative out), 3 focus near, 4 focus far, 6 iris open, 7 iris close, 38 stop.
enum { NVDC_PTZ_MOVE = 1, NVDC_PTZ_ZOOM = 2, NVDC_PTZ_STOP = 38 };

typedef void (*NvdcLiveDataProc)(int videoHandle, NvdcFrameInfo *info, void *user);
typedef void (*NvdcAlarmProc)(int cmsHandle, NvdcAlarmRecord *record, void *user);
// deviceId is "<address>:<port>" of the device the message is about.
typedef void (*NvdcMessageProc)(int cmsHandle, const char *address, const char *deviceId, int messageId, void *user);
typedef void (*NvdcDiscoveryProc)(int discoveryHandle, NvdcDiscoveryRecord *record, void *user);

NVDC_API int SDK_Init();
NVDC_API int SDK_UnInit();
// On failure *loginHandle holds the (negative) error too.
NVDC_API int SDK_Login(int *loginHandle, const NvdcLoginBlock *block, int waitMs);
NVDC_API int SDK_Logout(int loginHandle);
// channel from 1
NVDC_API int SDK_VideoController_Open(int loginHandle, int channel, int streamType, int mode, int *videoHandle);
NVDC_API int SDK_VideoController_SetAVDataCallback(int videoHandle, NvdcLiveDataProc proc, void *user);
NVDC_API int SDK_VideoController_StartVideo(int videoHandle);
NVDC_API int SDK_VideoController_StopVideo(int videoHandle);
NVDC_API int SDK_VideoController_Close(int videoHandle);
NVDC_API int SDK_VideoController_Ctrl(int videoHandle, int control);
NVDC_API int SDK_PTZController_OpenPTZ(int loginHandle, int channel, int *ptzHandle);
// block: three ints for NVDC_PTZ_MOVE, else an empty text
NVDC_API int SDK_PTZController_Ctrl(int ptzHandle, int command, int value, const void *block);
NVDC_API int SDK_PTZController_ClosePTZ(int ptzHandle);

NVDC_API int CMS_Init(int *cmsHandle);
NVDC_API int CMS_UnInit(int cmsHandle);
NVDC_API int CMS_AlarmCenter_SetAlarmCallback(int cmsHandle, NvdcAlarmProc proc, void *user);
NVDC_API int CMS_AlarmCenter_SetMessageCallback(int cmsHandle, NvdcMessageProc proc, void *user);
NVDC_API int CMS_AlarmCenter_Open(int cmsHandle);
// The centre keeps a connection of its own to each device added (a device added twice needs
// removing twice).
NVDC_API int CMS_AlarmCenter_AddDeviceInfo(int cmsHandle, const NvdcLoginBlock *block);
NVDC_API int CMS_AlarmCenter_RemoveDeviceInfo(int cmsHandle, const NvdcLoginBlock *block);
// The group is a multicast address; devices are asked through the simulator instead.
NVDC_API int CMS_DeviceDiscovery_Init(int *discoveryHandle, const NvdcAddressBlock *group, const int *params, int a,
                                      int b);
NVDC_API int CMS_DeviceDiscovery_SetDeviceCallback(int discoveryHandle, NvdcDiscoveryProc proc, void *user);
NVDC_API int CMS_DeviceDiscovery_Start(int discoveryHandle);
NVDC_API int CMS_DeviceDiscovery_Stop(int discoveryHandle);
