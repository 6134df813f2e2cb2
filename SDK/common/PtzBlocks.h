#pragma once
// Preset and tour blocks of the PTZ commands; they cross the plug-in boundary, so their layout is fixed.

#include "SDK/common/QuvoSdk.h"

#include <cstdint>
#include <cstring>

#pragma pack(push, 1)

enum { PTZ_NAME_LEN = 32, PTZ_MAX_PRESETS = 256, PTZ_MAX_TOURS = 32, PTZ_MAX_TOUR_POINTS = 64 };

// One preset, or one point of a tour.
struct PtzPresetPoint
{
    uint8_t channel;         // 0
    uint8_t position;        // 1 position in its tour, from 1 (0 in presets)
    uint8_t presetNo;        // 2
    uint8_t speed;           // 3
    uint8_t dwellTime;       // 4 seconds
    char name[PTZ_NAME_LEN]; // 5 UTF-8, zero-terminated

    PtzPresetPoint() { std::memset(this, 0, sizeof(*this)); }
};
static_assert(sizeof(PtzPresetPoint) == PTZ_PRESET_POINT_SIZE, "PtzPresetPoint layout");

// Answer of command 10 (read presets).
struct PtzPresetList
{
    int32_t reserved;
    uint32_t count;
    PtzPresetPoint points[PTZ_MAX_PRESETS];
};
static_assert(sizeof(PtzPresetList) == PTZ_PRESET_LIST_SIZE, "PtzPresetList layout");

struct PtzTourEntry
{
    uint8_t tourNo;
    uint8_t reserved1;
    uint8_t pointCount;
    uint8_t reserved3;
    PtzPresetPoint points[PTZ_MAX_TOUR_POINTS];
};
static_assert(sizeof(PtzTourEntry) == 2372, "PtzTourEntry layout");

// Answer of command 36 (read tours).
struct PtzTourList
{
    int32_t reserved;
    uint32_t count;
    PtzTourEntry tours[PTZ_MAX_TOURS];
};
static_assert(sizeof(PtzTourList) == PTZ_TOUR_LIST_SIZE, "PtzTourList layout");

// A tour point as the configuration module hands it to the data center. The point's byte holds a
// dwell time only up to 255 s; the dwell written to the device is kept whole beside it (0: the
// point's byte is all there is).
struct PtzTourPointRecord
{
    int16_t channel;
    int16_t tourNo;
    PtzPresetPoint point;
    int32_t dwellSeconds = 0;
};

// A cached tour point: the device's point and its dwell time in whole seconds.
struct PtzTourPoint : PtzPresetPoint
{
    int32_t dwellSeconds = 0;
};

// Configuration command 5: how a recorder divides its own screen.
struct ScreenDivisionCfg
{
    int32_t reserved;     // 0
    int32_t mode;         // 4 0 one channel, 2 all channels
    uint32_t channelMask; // 8
    uint8_t channel;      // 12
    uint8_t reserved13[3];
    uint8_t flag16; // 16 cleared on every write
    uint8_t rest[SCREEN_DIVISION_CFG_SIZE - 17];
};
static_assert(sizeof(ScreenDivisionCfg) == SCREEN_DIVISION_CFG_SIZE, "ScreenDivisionCfg layout");

// Switch of one alarm output (Quvo_IoControl type 1).
struct AlarmOutputBlock
{
    uint16_t index;
    uint16_t state; // 1 on, 0 off
};
static_assert(sizeof(AlarmOutputBlock) == 4, "AlarmOutputBlock layout");

// One digital channel's source (configuration command 49), the fields the program writes.
enum DigitalChannelField {
    DIGI_ENABLED = 0,
    DIGI_FIELD8 = 8,
    DIGI_FIELD16 = 16,
    DIGI_CONNECT = 56,
    DIGI_ADDRESS = 92, // 64 bytes
    DIGI_PORT = 604,
    DIGI_USER = 608,     // 32 bytes
    DIGI_PASSWORD = 640, // 32 bytes
    DIGI_FIELD672 = 672,
    DIGI_CHANNEL = 676,
    DIGI_FIELD692 = 692,
    DIGI_ADDRESS_LEN = 64,
    DIGI_USER_LEN = 32,
};

#pragma pack(pop)
