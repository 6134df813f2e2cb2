#pragma once
// Every logic message id. Kind: R request (answered by a reply with the same id), N notification.

// Ranges the router picks the destination module by.
enum LogicMsgRange {
    MSG_RANGE_REALPLAY_FIRST = 152,
    MSG_RANGE_REALPLAY_LAST = 199, // module 1
    MSG_RANGE_LOGIN_FIRST = 202,
    MSG_RANGE_LOGIN_LAST = 249, // module 7
    MSG_RANGE_CONFIGURE_FIRST = 252,
    MSG_RANGE_CONFIGURE_LAST = 349, // module 4
    MSG_RANGE_TALK_FIRST = 352,
    MSG_RANGE_TALK_LAST = 399, // module 2
    MSG_RANGE_PLAYBACK_FIRST = 402,
    MSG_RANGE_PLAYBACK_LAST = 499, // module 3
};

// Requests and notifications to the logic side.
enum LogicMsgId {
    MSG_DEVICE_OFFLINE = 101, // N GUI -> router: fanned out as 171 and 354

    MSG_REALPLAY_CLOSE = 152,          // R GUI -> 1
    MSG_REALPLAY_CLOSE_CHANNEL = 153,  // R none -> 1
    MSG_REALPLAY_CLOSE_DEVICE = 154,   // R GUI -> 1
    MSG_REALPLAY_SWAP_WINDOW = 156,    // R GUI -> 1
    MSG_REALPLAY_START_RECORD = 157,   // R GUI -> 1
    MSG_REALPLAY_STOP_RECORD = 158,    // R GUI -> 1
    MSG_REALPLAY_SWITCH_STREAM = 159,  // R GUI -> 1
    MSG_REALPLAY_OPEN = 160,           // N GUI -> 1
    MSG_REALPLAY_SNAPSHOT = 162,       // N GUI -> 1
    MSG_REALPLAY_SOUND_ON = 163,       // N GUI -> 1
    MSG_REALPLAY_SOUND_OFF = 164,      // N GUI -> 1
    MSG_REALPLAY_SET_COLOR = 165,      // N GUI -> 1
    MSG_REALPLAY_GET_COLOR = 166,      // N GUI -> 1, answered by 18
    MSG_REALPLAY_SET_VOLUME = 167,     // N GUI -> 1
    MSG_REALPLAY_GET_VOLUME = 168,     // N GUI -> 1, answered by 14
    MSG_REALPLAY_REGION_ZOOM = 169,    // N GUI -> 1
    MSG_REALPLAY_DISPLAY_RANGE = 170,  // N GUI -> 1
    MSG_REALPLAY_DEVICE_OFFLINE = 171, // N router -> 1, DeviceMsg::device
    MSG_REPLAY_START = 173,            // N GUI -> 1
    MSG_REPLAY_CLOSE = 174,            // N GUI -> 1
    MSG_REPLAY_PAUSE = 175,            // N GUI -> 1
    MSG_REPLAY_SEEK = 176,             // N GUI -> 1
    // The live-video module's own hand-overs from adapter threads to its thread (never from the GUI).
    MSG_REPLAY_FOUND = 177,       // N 1 -> 1: the answer of a replay's record query, ReplayStart::fileCount
    MSG_REPLAY_ENDED = 178,       // N 1 -> 1: a replay's playback ended, StreamHandover::handle
    MSG_STREAM_EVENT_CLOSE = 179, // N 1 -> 1: an adapter's stream event, StreamHandover::code and handle

    MSG_LOGIN_DEVICE = 202,        // R GUI or a module -> 7; result 0 logged in, 1 already, <0 failed
    MSG_AUTOLOGIN_ADD = 203,       // N GUI -> 7
    MSG_AUTOLOGIN_REMOVE = 204,    // N GUI -> 7
    MSG_AUTOLOGIN_REFRESH = 205,   // N GUI -> 7
    MSG_LOGOUT_DEVICE = 206,       // N GUI -> 7
    MSG_VENN_LOGIN = 207,          // N GUI -> 7
    MSG_CLOUD_REGISTER_CODE = 208, // N GUI -> 7
    MSG_CLOUD_REGISTER = 209,      // N GUI -> 7
    MSG_CLOUD_FORGET_CODE = 210,   // N GUI -> 7
    MSG_CLOUD_FORGET = 211,        // N GUI -> 7
    MSG_CLOUD_ADD_DEVICE = 212,    // N GUI -> 7
    MSG_CLOUD_DEL_DEVICE = 213,    // N GUI -> 7
    MSG_CLOUD_EDIT_DEVICE = 214,   // N GUI -> 7
    MSG_CLOUD_SHARE_DEVICE = 215,  // N GUI -> 7
    MSG_CLOUD_DEVICE_STATE = 216,  // N GUI -> 7
    MSG_QV_IMPORT = 217,           // N GUI -> 7
    MSG_OLVAR_LOGIN = 218,         // N GUI -> 7

    MSG_PTZ_GET_PRESET = 252,         // R GUI -> 4
    MSG_PTZ_SAVE_PRESET = 253,        // R GUI -> 4
    MSG_PTZ_DELETE_PRESET = 254,      // R GUI -> 4
    MSG_PTZ_GET_TOUR = 255,           // R GUI -> 4
    MSG_PTZ_SET_TOUR = 256,           // R GUI -> 4
    MSG_PTZ_UNUSED_257 = 257,         // R none -> 4
    MSG_PTZ_CLEAR_TOUR = 258,         // R GUI -> 4
    MSG_PTZ_MOVE = 259,               // R GUI -> 4
    MSG_PTZ_LENS = 260,               // R GUI -> 4
    MSG_PTZ_FUNCTION = 261,           // R GUI -> 4, logs in first
    MSG_CFG_GET = 262,                // R GUI -> 4
    MSG_CFG_SET = 263,                // R GUI -> 4
    MSG_CFG_GET_CHANNEL_NAME = 264,   // R GUI -> 4
    MSG_CFG_SET_CHANNEL_NAME = 265,   // R GUI -> 4
    MSG_CFG_GET_DIGI_TOUR = 267,      // R none -> 4
    MSG_CFG_SET_DIGI_TOUR = 268,      // R none -> 4
    MSG_CFG_SET_CHANNEL_SOURCE = 269, // R GUI -> 4
    MSG_CFG_GET_SCREEN_DIV = 270,     // R none -> 4
    MSG_CFG_SET_SCREEN_DIV = 271,     // R none -> 4
    MSG_CFG_CHECK_BEFORE_OPEN = 272,  // R none -> 4
    MSG_CFG_IO_CONTROL = 273,         // R GUI -> 4
    MSG_CFG_SET_NET = 274,            // R none -> 4, LOGININFO at text[1]
    MSG_CFG_SET_NET_OVER_NET = 275,   // R GUI -> 4
    MSG_MOUSE_CLICK = 276,            // N GUI -> 4
    MSG_UPGRADE = 277,                // R GUI -> 4
    MSG_SYNC_TIME = 278,              // N GUI -> 4
    MSG_SEARCH_DEVICE = 279,          // N GUI -> 4

    MSG_TALK_START = 352,          // R GUI -> 2
    MSG_TALK_STOP = 353,           // R or N GUI -> 2
    MSG_TALK_DEVICE_OFFLINE = 354, // N router -> 2, DeviceMsg::device

    MSG_PB_QUERY_FILE = 402, // R GUI -> 3
    MSG_PB_START = 403,      // R GUI -> 3
    MSG_PB_STOP = 404,       // R GUI -> 3
    MSG_PB_PAUSE = 405,      // R GUI -> 3
    MSG_PB_SEEK = 406,       // R GUI -> 3
    MSG_PB_SPEED = 407,      // R GUI -> 3
};

// Notifications to the GUI (kind 2, module 6).
enum LogicNotifyId {
    MSG_NTF_DEVICE_DISCONNECT = 1, // login module
    MSG_NTF_DEVICE_ALARM = 2,      // login module
    MSG_NTF_OPEN_RESULT = 3,       // live-video module
    MSG_NTF_ALARM_LINK = 4,        // alarm-linkage thread, straight into the GUI inbox
    MSG_NTF_LOG_RECORD = 5,        // alarm-linkage thread, cloud imports, pages; straight into the inbox
    MSG_NTF_STREAM_EVENT = 6,      // live-video module
    MSG_NTF_STREAM_STALLED = 7,    // live-video and playback modules
    MSG_NTF_STREAM_RESUMED = 8,    // live-video and playback modules
    MSG_NTF_PLAYBACK = 9,          // playback module; PlaybackNotify::value 10000 = end
    MSG_NTF_SAVE_DEVICE = 10,      // login module
    MSG_NTF_SEARCH_RESULT = 11,    // configuration module
    MSG_NTF_RECORD_FILE = 12,      // live-video module; reason 2 = drive full
    MSG_NTF_DISK_LOW = 13,         // live-video module
    MSG_NTF_VOLUME = 14,           // live-video module, answer to 168
    MSG_NTF_DECODE_PASSWORD = 15,  // decode-channel manager, straight into the inbox
    MSG_NTF_SNAPSHOT = 16,         // live-video module
    MSG_NTF_DEVICE_UPDATED = 17,   // login module
    MSG_NTF_COLOR = 18,            // live-video module, answer to 166
    MSG_NTF_VENN_LOGIN = 19,       // login module, result of 207
    MSG_NTF_REGISTER_CODE = 20,    // result of 208
    MSG_NTF_REGISTER = 21,         // result of 209
    MSG_NTF_FORGET_CODE = 22,      // result of 210
    MSG_NTF_FORGET = 23,           // result of 211
    MSG_NTF_CLOUD_ADD = 24,        // result of 212
    MSG_NTF_CLOUD_DEL = 25,        // result of 213
    MSG_NTF_CLOUD_EDIT = 26,       // result of 214
    MSG_NTF_CLOUD_SHARE = 27,      // result of 215
    MSG_NTF_DEVICE_STATUS = 28,    // login module; CloudResultNotify::result 1 completed, 0 under way
    MSG_NTF_REPLAY_START = 29,     // live-video module
    MSG_NTF_REPLAY_END = 30,       // live-video module
    MSG_NTF_REPLAY_NO_FILE = 31,   // live-video module
    MSG_NTF_REPLAY_POS = 32,       // live-video module
    MSG_NTF_QV_IMPORT = 33,        // login module, result of 217
    MSG_NTF_OLVAR_LOGIN = 34,      // login module, result of 218
    MSG_NTF_TALK_ENDED = 35,       // talk module: the device's talk ended as it went offline (354)
};

enum { MSG_PLAYBACK_POS_END = 10000 }; // position value of notification 9 at the end

// Field conventions shared by most messages.
enum LogicMsgParam {
    MSG_PARAM_CHANNEL = 0, // channel or sub-id
    MSG_PARAM_DEVICE = 6,  // device id
};
