#pragma once

#include <QMetaType>

// Kind of grid, given to the constructor.
enum _WND_TYPE {
    WND_TYPE_LIVE = 0,     // live-view page
    WND_TYPE_ALARM = 1,    // alarm pop-up video
    WND_TYPE_PLAYBACK = 2, // playback page
    WND_TYPE_PREVIEW = 3   // tour-task editor and event linkage preview
};

// Buttons of a window (title bar) or of the active window (tool strip). Values are fixed: pages
// store and compare them.
enum Btn_type_EX {
    Btn_Stop = 0,   // playback: stop; alarm grid: close the window
    Btn_Record = 1, // live: local recording
    Btn_Clip = 1,   // playback: clip
    Btn_Snapshot = 3,
    Btn_Sound = 4,
    Btn_Replay = 5,    // live: instant replay
    Btn_Zoom = 6,      // region zoom
    Btn_Close = 9,     // close the video
    Btn_SaveView = 10, // live: save the layout as a view
    Btn_OpenFile = 13,
    Btn_Pause = 14,
    Btn_Fast = 15,
    Btn_Slow = 16,
    Btn_Split1 = 19,
    Btn_Split4 = 20,
    Btn_Split6 = 21,
    Btn_Split8 = 22,
    Btn_Split9 = 23,
    Btn_Download = 26
};
Q_DECLARE_METATYPE(Btn_type_EX)

// Picture scale inside a window; 2 is not used.
enum WndScase {
    Scase_Original = 0, // the picture's own proportions
    Scase_Full = 1,     // fills the window
    Scase_4_3 = 3,
    Scase_3_4 = 4,
    Scase_5_4 = 5,
    Scase_4_5 = 6,
    Scase_16_9 = 7,
    Scase_9_16 = 8,
    Scase_64_9 = 9,
    Scase_9_64 = 10
};

// What the grid shows. Large windows (1 to 3) suit the main stream, the others the sub stream.
enum __WND_SHOW_MODE {
    SHOW_MODE_OTHER = 0, // a window count without a layout of its own
    SHOW_MODE_1 = 1,
    SHOW_MODE_ENLARGED = 2, // one window of a larger layout enlarged by a double click
    SHOW_MODE_4 = 3,
    SHOW_MODE_6 = 4,
    SHOW_MODE_8 = 5,
    SHOW_MODE_9 = 6,
    SHOW_MODE_16 = 7,
    SHOW_MODE_25 = 8,
    SHOW_MODE_36 = 9,
    SHOW_MODE_64 = 10
};

// The bar under the playback windows.
enum PlaybackViewType {
    PlaybackView_File = 0, // progress of the active window's file
    PlaybackView_Time = 1  // one day with the recorded seconds coloured
};

// Window function modes (SetFunctionParam).
enum VideoWndFunction {
    WndFunction_None = -1,
    WndFunction_Plain = 0,
    WndFunction_MousePtz = 1,
    WndFunction_RegionZoom = 2
};

// Commands of sig_SendPtzCommand: the zone of the window pressed in mouse-PTZ mode, or the wheel.
enum VideoWndPtzCommand {
    WndPtz_Up = 1,
    WndPtz_Down = 2,
    WndPtz_Left = 3,
    WndPtz_Right = 4,
    WndPtz_UpLeft = 5,
    WndPtz_DownLeft = 6,
    WndPtz_UpRight = 7,
    WndPtz_DownRight = 8,
    WndPtz_ZoomIn = 9,
    WndPtz_ZoomOut = 10
};

// Mouse types of sig_sendMouseMsg (remote control); the down/up flag is 0 down, 1 up.
enum VideoWndMouseType { WndMouse_Left = 0, WndMouse_Right = 1, WndMouse_DoubleClick = 2 };
