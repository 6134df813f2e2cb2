#pragma once
// gtnetsdk: PTZ, presets and tours, configuration, alarm outputs, clock and firmware.
// Every call answers 1 on success and 0 on failure (GT_GetLastError tells why), except the
// list calls, which answer the number of entries written (-1 on failure).
#include "platform/vendor/gtnetsdk/GtNetSdk.h"

#pragma pack(push, 1)

struct GtPreset
{
    int32_t number;
    char name[64];
};
static_assert(sizeof(GtPreset) == 68, "GtPreset layout");

struct GtTourPoint
{
    int32_t tour;
    int32_t position;
    int32_t preset;
    int32_t dwell;
    int32_t speed;
};
static_assert(sizeof(GtTourPoint) == 20, "GtTourPoint layout");

#pragma pack(pop)

enum GtPtzCommand {
    GT_PTZ_UP = 1,
    GT_PTZ_DOWN,
    GT_PTZ_LEFT,
    GT_PTZ_RIGHT,
    GT_PTZ_UP_LEFT,
    GT_PTZ_UP_RIGHT,
    GT_PTZ_DOWN_LEFT,
    GT_PTZ_DOWN_RIGHT,
    GT_PTZ_ZOOM_IN,
    GT_PTZ_ZOOM_OUT,
    GT_PTZ_FOCUS_NEAR,
    GT_PTZ_FOCUS_FAR,
    GT_PTZ_IRIS_OPEN,
    GT_PTZ_IRIS_CLOSE,
    GT_PTZ_GOTO_PRESET,
    GT_PTZ_TOUR,
    GT_PTZ_AUTO_PAN,
    GT_PTZ_SCAN_LEFT,
    GT_PTZ_SCAN_RIGHT,
    GT_PTZ_SCAN,
    GT_PTZ_PATTERN_RECORD,
    GT_PTZ_PATTERN,
    GT_PTZ_AUX,
    GT_PTZ_CENTRE,
    GT_PTZ_AUTO_FOCUS,
};

// Configuration blocks travel as text: "key=value" lines, keys may repeat. Blocks: "names"
// (name=<channel>|<text>), "division" (mode, mask, channel), "digital"
// (digital=<channel>|<enabled>|<port>|<source channel>|<user>|<password>|<address>), "network"
// (ip, mask, gateway, dns, port, httpPort, mac), "time" (time, seconds since the epoch; read only)
// and "channel" (per channel, read only).
enum { GT_CONFIG_TEXT_MAX = 64 * 1024 };

// number: preset for GT_PTZ_GOTO_PRESET, tour for GT_PTZ_TOUR, output for GT_PTZ_AUX.
GTNET_API int GT_PtzControl(int loginHandle, int channel, int command, int speed, int number, int stop);
GTNET_API int GT_PresetSet(int loginHandle, int channel, int preset, const char *name);
GTNET_API int GT_PresetDelete(int loginHandle, int channel, int preset);
GTNET_API int GT_PresetList(int loginHandle, int channel, GtPreset *out, int max);
GTNET_API int GT_TourAddPoint(int loginHandle, int channel, const GtTourPoint *point);
GTNET_API int GT_TourRemovePoint(int loginHandle, int channel, int tour, int preset);
GTNET_API int GT_TourClear(int loginHandle, int channel, int tour);
GTNET_API int GT_TourList(int loginHandle, int channel, GtTourPoint *out, int max);
// Writes the block's text, zero-terminated, into out; answers its length (-1 on failure).
GTNET_API int GT_ConfigGet(int loginHandle, const char *block, int channel, char *out, int size);
GTNET_API int GT_ConfigSet(int loginHandle, const char *block, const char *text);
GTNET_API int GT_SetAlarmOutput(int loginHandle, int output, int on);
GTNET_API int GT_SetTime(int loginHandle, const GtTime *time);
GTNET_API int GT_UpgradeFile(int loginHandle, const char *path);
// Writes the newer firmware the device's server offers (empty: none) into version.
GTNET_API int GT_UpgradeCheck(int loginHandle, char *version, int size);
GTNET_API int GT_UpgradeServer(int loginHandle, const char *version);
