#pragma once
// Request types of the PTZ, configuration, alarm-output and upgrade requests of the device port
// (see platform/devsim/PROTOCOL.md, "PTZ and configuration").
#include <cstdint>

namespace devsim {

enum PtzMsgType : uint16_t {
    MsgPtzControl = 0x0040,
    MsgPtzState = 0x0041,
    MsgPresetList = 0x0042,
    MsgPresetSet = 0x0043,
    MsgPresetDelete = 0x0044,
    MsgTourList = 0x0045,
    MsgTourAdd = 0x0046,
    MsgTourRemove = 0x0047,
    MsgTourClear = 0x0048,
    MsgConfigGet = 0x0049,
    MsgConfigSet = 0x004a,
    MsgAlarmOutput = 0x004b,
    MsgUpgrade = 0x004c,
    MsgUpgradeCheck = 0x004d,
    MsgTimeSync = 0x004e,
};

} // namespace devsim
