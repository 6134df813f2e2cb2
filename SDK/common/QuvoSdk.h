#pragma once
// The plug-in interface shared by the program and every device adapter.
// Records that cross the boundary keep their byte layout (checked by static_assert).

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define QUVO_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define QUVO_EXPORT extern "C"
#endif

typedef unsigned char QUVO_BOOL; // one byte: 0 false, non-zero true
typedef int32_t quvo_time_t;     // seconds since 1970-01-01 UTC, 32 bits on both sides

#pragma pack(push, 1)

// Fifth argument of Quvo_LoginDevice: prefilled from the device record, copied back after a login.
struct LoginResultBlock
{
    int32_t nChannelCount; // 0  prefilled (TotalChannel)
    int32_t nAlarmInCount; // 4  prefilled (AlarmChannel)
    int32_t nLoginInfo08;  // 8  prefilled
    int32_t nLoginInfo12;  // 12
    int32_t nDigitChannel; // 16 prefilled (DigitChannel)
    int32_t nLoginInfo20;  // 20
    int32_t nReserved24;   // 24
    int32_t nDevType;      // 28 prefilled: 1 DVR, 2 IPC, 3 IPC6000, 4 NVR, 5 HVR, other ZQ
    uint8_t bLoginInfo32;  // 32 prefilled
    uint8_t reserved33[3]; // 33
    int32_t nLoginInfo36;  // 36
    int32_t nLoginInfo40;  // 40
    int32_t nLoginInfo44;  // 44
};
static_assert(sizeof(LoginResultBlock) == 48, "LoginResultBlock layout");
static_assert(offsetof(LoginResultBlock, nDevType) == 28, "nDevType at 28");
static_assert(offsetof(LoginResultBlock, bLoginInfo32) == 32, "bLoginInfo32 at 32");

// Login parameters of a device for the requests that change its network settings.
struct LOGININFO
{
    int32_t nValue0;      // 0
    int32_t nSearchValue; // 4  set by the device search page
    int32_t nFac;         // 8
    char szAddress[20];   // 12
    int32_t nPort;        // 32
    char szUserName[64];  // 36
    char szPassword[64];  // 100
};
static_assert(sizeof(LOGININFO) == 164, "LOGININFO layout");
static_assert(offsetof(LOGININFO, nPort) == 32 && offsetof(LOGININFO, szPassword) == 100, "LOGININFO fields");

// A device's network settings as a LAN search finds them; sent without login.
struct VG_CONFIG_NET_COMMON
{
    char szLocalIp[16];   // 0  the local interface address on the way in
    char szMask[16];      // 16
    char szGateway[16];   // 32
    char szDns[16];       // 48
    uint32_t dwIp;        // 64 IPv4, network byte order
    uint32_t dwMask;      // 68
    uint32_t dwGateway;   // 72
    uint32_t dwDns;       // 76
    uint32_t dwPort;      // 80
    uint32_t dwHttpPort;  // 84
    char szMac[40];       // 88
    uint8_t reserved[16]; // 128
};
static_assert(sizeof(VG_CONFIG_NET_COMMON) == 144, "VG_CONFIG_NET_COMMON layout");
static_assert(offsetof(VG_CONFIG_NET_COMMON, dwIp) == 64, "dwIp at 64");
static_assert(offsetof(VG_CONFIG_NET_COMMON, dwPort) == 80, "dwPort at 80");

// Network settings written to a logged-in device (configuration command 41).
struct VG_NET_CONFIGURE
{
    char szIp[20];        // 0
    char szMask[20];      // 20
    char szGateway[20];   // 40
    char szDns[20];       // 60
    char szMac[12];       // 80
    uint32_t dwPort;      // 92
    uint32_t dwHttpPort;  // 96
    uint8_t reserved[12]; // 100
};
static_assert(sizeof(VG_NET_CONFIGURE) == 112, "VG_NET_CONFIGURE layout");
static_assert(offsetof(VG_NET_CONFIGURE, dwPort) == 92, "dwPort at 92");

// One device found by a local-network search.
struct VG_SEARCH_DEVICE_INFO
{
    char szDevName[64];             // 0
    char szDevIP[32];               // 64
    char szUserName[64];            // 96
    char szPassWord[64];            // 160
    uint32_t dwPort;                // 224
    char szMac[40];                 // 228
    uint32_t devcType;              // 268
    uint32_t devcFac;               // 272
    VG_CONFIG_NET_COMMON netCommon; // 276
};
static_assert(sizeof(VG_SEARCH_DEVICE_INFO) == 420, "VG_SEARCH_DEVICE_INFO layout");
static_assert(offsetof(VG_SEARCH_DEVICE_INFO, netCommon) == 276, "netCommon at 276");

// One record search; adapters copy and read the first 296 bytes.
struct RecordQueryInfo
{
    uint8_t bPicture;          // 0  flag byte (non-zero asks for snapshots)
    uint8_t bLoginByte;        // 1  the byte the device kept from its login (searches over several channels)
    uint8_t reserved2[2];      // 2
    int32_t nRequestId;        // 4  the program's request id (adapters ignore it)
    int32_t nLoginHandle;      // 8
    uint32_t dwDeviceId;       // 12
    int32_t nChannel;          // 16
    quvo_time_t tStart;        // 20
    quvo_time_t tEnd;          // 24
    int32_t nRecordType;       // 28 0 all, 1 time, 2 manual, 3 alarm, 4 motion
    int32_t nPageSize;         // 32
    int32_t nLocal;            // 36 the program's: 1 a search of the local recording index
    char szDeviceAddress[256]; // 40 the program's: the device's address, for its messages
    int32_t nStreamType;       // 296 the program's own (not copied)
};
static_assert(sizeof(RecordQueryInfo) == 300, "RecordQueryInfo layout");
static_assert(offsetof(RecordQueryInfo, nStreamType) == 296, "nStreamType at 296");
static_assert(offsetof(RecordQueryInfo, nLoginHandle) == 8 && offsetof(RecordQueryInfo, nPageSize) == 32,
              "RecordQueryInfo fields");
enum { RECORD_QUERY_ADAPTER_BYTES = 296 };

// One recording or snapshot file; passed back unchanged to play or download it.
struct VG_Record_File_Info
{
    uint32_t dwDeviceId;      // 0
    uint8_t bKeep;            // 4  kept by the playback window with the entry
    uint8_t bPicture;         // 5  local mark / snapshot flag
    uint8_t bRecordType;      // 6  255 = other
    uint8_t bChannel;         // 7
    uint8_t reserved8[4];     // 8
    quvo_time_t tStart;       // 12
    quvo_time_t tEnd;         // 16
    char szFileName[256];     // 20
    uint32_t dwFileSize;      // 276 bytes from adapters, KiB for local entries
    char szDeviceAddress[64]; // 280 local entries only
    uint8_t reserved344[208]; // 344
};
static_assert(sizeof(VG_Record_File_Info) == 552, "VG_Record_File_Info layout");
static_assert(offsetof(VG_Record_File_Info, dwFileSize) == 276, "dwFileSize at 276");
static_assert(offsetof(VG_Record_File_Info, tStart) == 12 && offsetof(VG_Record_File_Info, szFileName) == 20,
              "VG_Record_File_Info fields");

// One entry of the device's talk-audio table.
struct VG_TALK_PARAM
{
    int32_t nAudioType;     // 0  talk codec code 0 to 4
    int32_t nBitsPerSample; // 4
    int32_t nFormat;        // 8
    int32_t nReserved;      // 12
};
static_assert(sizeof(VG_TALK_PARAM) == 16, "VG_TALK_PARAM layout");

enum { TALK_PARAM_TABLE_SIZE = 68 };
struct VG_TALK_PARAM_TABLE // configuration command 2
{
    int32_t nCount;
    VG_TALK_PARAM entries[TALK_PARAM_TABLE_SIZE];
};
static_assert(sizeof(VG_TALK_PARAM_TABLE) == 1092, "talk table layout");

// The values of one PTZ command.
struct VG_PTZ_PARAM
{
    int32_t nValue1;     // 0  tour or aux number
    int32_t nValue2;     // 4  preset number or speed
    int32_t nDwell;      // 8
    int32_t nSpeed;      // 12
    int32_t nPointIndex; // 16
    uint8_t bStop;       // 20 1 stop, 0 start or move
    uint8_t bReadList;   // 21 1 for commands 10 and 36
    uint8_t reserved[2]; // 22
};
static_assert(sizeof(VG_PTZ_PARAM) == 24, "VG_PTZ_PARAM layout");

enum { CHANNEL_NAME_COUNT = 64, CHANNEL_NAME_LEN = 128 };
struct VG_CHANNELNAME_ENTRY
{
    int32_t nChannel;
    char szName[CHANNEL_NAME_LEN];
};
struct VG_CHANNELNAME_CFG // configuration command 1
{
    VG_CHANNELNAME_ENTRY entries[CHANNEL_NAME_COUNT];
};
static_assert(sizeof(VG_CHANNELNAME_CFG) == 8448, "VG_CHANNELNAME_CFG layout");

enum { RESOLUTION_TEXT_COUNT = 16 };
struct VG_RESOLUTION_CFG // configuration command 7
{
    char szResolution[RESOLUTION_TEXT_COUNT][32]; // "width*height"
    int32_t nCount;
    int32_t nCurrent;
};
static_assert(sizeof(VG_RESOLUTION_CFG) == 520, "VG_RESOLUTION_CFG layout");

#pragma pack(pop)

// Sizes of the blocks laid out with the PTZ and configuration requests.
enum {
    PTZ_PRESET_LIST_SIZE = 9480,
    PTZ_TOUR_LIST_SIZE = 75912,
    PTZ_PRESET_POINT_SIZE = 37,
    SCREEN_DIVISION_CFG_SIZE = 2624,
    DIGITAL_CHANNEL_ENTRY_SIZE = 42328,
    DIGITAL_CHANNEL_CFG_SIZE = 4 + 64 * DIGITAL_CHANNEL_ENTRY_SIZE,
    CHANNEL_EXTRA_CFG_SIZE = 52,
    SEARCH_DEVICE_MAX = 100,
    ALARM_STATE_MAX = 256,
};

// Callbacks: the program's user pointer is always the last argument.
typedef void (*StreamDataCallback)(int handle, int dataType, const char *data, int length, void *user);
typedef void (*TalkDataCallback)(int talkHandle, const char *data, int length, unsigned char flag, void *user);
typedef void (*PlayPosCallback)(int handle, int total, int position, void *user);
typedef void (*RecordQueryCallback)(VG_Record_File_Info *entries, int count, void *user);
typedef void (*AlarmMessageCallback)(int loginHandle, int messageType, const char *states, int length, void *user);
typedef void (*DisconnectCallback)(int loginHandle, int reserved1, int reserved2, void *user);
typedef void (*StreamEventCallback)(int streamHandle, int event, void *user);
// Firmware upgrade progress: login handle, a value that carries nothing, two progress values.
typedef void (*UpgradeProgressCallback)(int loginHandle, int unused, int first, int second, void *user);

enum MessageCallbackType {
    MSG_CALLBACK_ALARM = 0,
    MSG_CALLBACK_DISCONNECT = 3,
    MSG_CALLBACK_STREAM_EVENT = 10,
};

enum AlarmTypeCode {
    ALARM_TYPE_INPUT = 0,
    ALARM_TYPE_MOTION = 1,
    ALARM_TYPE_VIDEO_BLIND = 2,
    ALARM_TYPE_VIDEO_LOSS = 3,
    ALARM_TYPE_DISK_FULL = 4,
    ALARM_TYPE_DISK_ERROR = 5,
    ALARM_TYPE_SOUND = 6,
    ALARM_TYPE_DISCONNECT = 7,
    ALARM_TYPE_ANALYSIS = 8,
    ALARM_TYPE_SYSTEM = 10,
    ALARM_TYPE_FACE = 11,
    ALARM_TYPE_HUMAN = 12,
    ALARM_TYPE_ALL = 13,
};

enum StreamTypeCode { STREAM_MAIN = 1, STREAM_SUB = 2 };

enum ConfigCommand {
    CFG_CHANNEL_NAME = 1,
    CFG_TALK_PARAM = 2,
    CFG_SCREEN_DIVISION = 5,
    CFG_RESOLUTION = 7,
    CFG_NET_CONFIGURE = 41,
    CFG_DIGITAL_CHANNEL = 49,
    CFG_CHANNEL_EXTRA = 51,
};

enum PtzCommand {
    PTZ_UP = 0,
    PTZ_DOWN = 1,
    PTZ_LEFT = 2,
    PTZ_RIGHT = 3,
    PTZ_ZOOM_IN = 4,
    PTZ_ZOOM_OUT = 5,
    PTZ_FOCUS_NEAR = 6,
    PTZ_FOCUS_FAR = 7,
    PTZ_IRIS_OPEN = 8,
    PTZ_IRIS_CLOSE = 9,
    PTZ_GET_PRESETS = 10,
    PTZ_GOTO_PRESET = 11,
    PTZ_SET_PRESET = 12,
    PTZ_DEL_PRESET = 13,
    PTZ_RUN_TOUR = 14,
    PTZ_UP_LEFT = 32,
    PTZ_UP_RIGHT = 33,
    PTZ_DOWN_LEFT = 34,
    PTZ_DOWN_RIGHT = 35,
    PTZ_GET_TOURS = 36,
    PTZ_ADD_TOUR_POINT = 37,
    PTZ_DEL_TOUR_POINT = 38,
    PTZ_CLEAR_TOUR = 39,
    PTZ_AUTO_FIRST = 40,
    PTZ_AUTO_LAST = 49,
    PTZ_AUX_ON = 53,
    PTZ_AUX_OFF = 54,
    PTZ_CENTER_1 = 67,
    PTZ_CENTER_2 = 68,
};

// Error codes an adapter may leave in the error argument.
enum QuvoError {
    QUVO_LOGIN_ERROR_PRESET = 32,
    QUVO_ERR_LOGIN_OR_STREAM_REFUSED = -10009,
    QUVO_ERR_10005 = -10005,
    QUVO_ERR_11200 = -11200,
    QUVO_ERR_STREAM_START_FAILED = -11202,
    QUVO_ERR_11204 = -11204,
};

// The 27 exports, as function-pointer types for binding by name.
typedef QUVO_BOOL (*PFN_Quvo_InitSDK)(int adapterId);
typedef void (*PFN_Quvo_UnInitSDK)();
typedef int (*PFN_Quvo_LoginDevice)(const char *address, int port, const char *user, const char *password,
                                    LoginResultBlock *info, int *error, int loginMode);
typedef void (*PFN_Quvo_Logout)(int loginHandle);
typedef int (*PFN_Quvo_StartRealPlay)(int loginHandle, int channel, int streamType, int reserved, StreamDataCallback cb,
                                      void *user, int *error);
typedef int (*PFN_Quvo_StopRealPlay)(int streamHandle, int loginHandle, int channel);
typedef int (*PFN_Quvo_StartTalk)(int loginHandle, VG_TALK_PARAM *param, TalkDataCallback cb, void *user);
typedef QUVO_BOOL (*PFN_Quvo_StopTalk)(int talkHandle, int reserved);
typedef int (*PFN_Quvo_SendTalkData)(int talkHandle, const char *data, int length);
typedef QUVO_BOOL (*PFN_Quvo_GetDevConfig)(int loginHandle, int command, int channel, int value1, void *buffer,
                                           int waitMs, int value2, unsigned char flag);
typedef QUVO_BOOL (*PFN_Quvo_SetDevConfig)(int loginHandle, int command, int channel, void *buffer, int size,
                                           unsigned char flag);
typedef QUVO_BOOL (*PFN_Quvo_MakeKeyFrame)(int loginHandle, int channel, int streamType);
typedef QUVO_BOOL (*PFN_Quvo_SendPtzCtrl)(int loginHandle, int channel, int command, VG_PTZ_PARAM *param, void *extra,
                                          int listFlag, unsigned char reserved);
typedef int (*PFN_Quvo_QueryRecrodFile)(RecordQueryInfo *query, RecordQueryCallback cb, void *user);
typedef int (*PFN_Quvo_PlaybackByRecordFile)(int loginHandle, int channel, VG_Record_File_Info *file,
                                             PlayPosCallback posCb, StreamDataCallback dataCb, void *user);
typedef int (*PFN_Quvo_DownLoadByRecordFile)(int loginHandle, int channel, VG_Record_File_Info *file,
                                             const char *localPath, PlayPosCallback posCb, void *user);
typedef int (*PFN_Quvo_PlaybackByTime)(int loginHandle, int channel, quvo_time_t start, quvo_time_t end,
                                       PlayPosCallback posCb, StreamDataCallback dataCb, void *user,
                                       intptr_t windowHandle, int reserved);
typedef QUVO_BOOL (*PFN_Quvo_PlaybackControl)(int playHandle, int direction, int level, int r1, int r2);
typedef QUVO_BOOL (*PFN_Quvo_PausePlayback)(int playHandle, int r1, int r2, unsigned char pause);
typedef QUVO_BOOL (*PFN_Quvo_StopPlayback)(int playHandle, int r1, int r2);
typedef QUVO_BOOL (*PFN_Quvo_StopDownLoad)(int downloadHandle, int r1, int r2);
typedef QUVO_BOOL (*PFN_Quvo_SeekPlayBack)(int playHandle, int time, int offset, int r1, int r2);
typedef QUVO_BOOL (*PFN_Quvo_SearchDevice)(VG_SEARCH_DEVICE_INFO *out, int *count, int waitMs);
typedef void (*PFN_Quvo_SetMessageCallback)(int type, void *callback, void *user);
typedef void (*PFN_Quvo_SynDeviceTime)(int loginHandle);
typedef QUVO_BOOL (*PFN_Quvo_IoControl)(int loginHandle, int ioType, void *buffer, int length);
typedef QUVO_BOOL (*PFN_QUVO_InitP2PServerAddress)(const char *server, int port, const char *user, const char *password,
                                                   int type);

// Names resolved on the adapter of the device concerned; of the six adapters only Pelmark exports
// any of them (the three upgrade names).
typedef int (*PFN_QUVO_SetConfigOverNet)(int a, int b, VG_CONFIG_NET_COMMON *block, int size, int timeoutMs);
typedef QUVO_BOOL (*PFN_QUVO_AudioEnableSend)(int streamHandle, unsigned char enable);
typedef int (*PFN_QUVO_DownLoadByTime)(int loginHandle, int channel, quvo_time_t start, quvo_time_t end, int r,
                                       const char *localPath, unsigned char r2, PlayPosCallback cb, void *user,
                                       int recordFormat);
typedef QUVO_BOOL (*PFN_QUVO_MouseClick)(int loginHandle, int *action);
typedef QUVO_BOOL (*PFN_QUVO_Upgrade)(int loginHandle, const char *firmwareFile, int r, UpgradeProgressCallback cb,
                                      void *user);
typedef int (*PFN_QUVO_CheckUpgradeFromServer)(int loginHandle, char *versionText, int timeoutMs);
typedef int (*PFN_QUVO_StartUpgradeFromServer)(int loginHandle, const char *version, UpgradeProgressCallback cb,
                                               void *user);

// The user name that search results and the devices of cloud accounts are given.
constexpr char kDefaultDeviceUserName[] = "admin";
// The port every device of a cloud account is stored with: the cloud, not the port, finds it.
enum { CLOUD_DEVICE_PORT = 34567 };

// Cloud-account names, resolved on the plug-in registered under fac 0.
typedef QUVO_BOOL (*PFN_QUVO_LoginUser)(const char *user, const char *password, int *out);
typedef int (*PFN_QUVO_GetDeviceList)(void *entries196, int startIndex, int max);
typedef int (*PFN_QUVO_Registered)(const char *phoneOrEmail);
typedef int (*PFN_QUVO_UserRegCheck)(const char *account, const char *password, const char *code);
typedef int (*PFN_QUVO_ForgetPwd)(const char *account);
typedef int (*PFN_QUVO_ForgetPwdCheck)(const char *account, const char *newPassword, const char *code);
typedef int (*PFN_QUVO_AddDevice)(const char *cloudId, const char *value);
typedef int (*PFN_QUVO_DecDevice)(const char *cloudId);
typedef int (*PFN_QUVO_DeviceEdit)(const char *cloudId, const char *value);
typedef int (*PFN_QUVO_DeviceShare)(const char *a, const char *b, const char *c, int d);
typedef int (*PFN_QUVO_HS_GerDevState)(void *entries68, int count);
typedef QUVO_BOOL (*PFN_QUVO_LoginZQUser)(const char *user, const char *password);
typedef QUVO_BOOL (*PFN_QUVO_GetZQDevList)(const char *groupId, int page, int pageSize, void *entries324, int *count);
typedef QUVO_BOOL (*PFN_QUVO_Importend)();
typedef QUVO_BOOL (*PFN_QUVO_LoginOlvarUser)(const char *user, const char *password, int *out);
typedef int (*PFN_QUVO_GetOlvarDeviceList)(void *entries132);

// The results of one record search as they travel to the GUI (in-process only).
struct VG_Record_Result_Info
{
    int32_t nTotal = 0;                    // records in the list
    int32_t nAdded = 0;                    // added by the last answer
    VG_Record_File_Info *pFiles = nullptr; // allocated with new[]
    int32_t nReserved1 = 0;
    int32_t nReserved2 = 0;
};
