#pragma once
// Requests that only devices of some families answer (see PROTOCOL.md, "Family requests").
// Every reply carries `code`: the family's own result code, which its stand-in hands on.
#include <cstdint>

namespace devsim {

enum FamilyMsgType : uint16_t {
    MsgFamilyConfigGet = 0x0100, // item (device, network, time) -> the item's keys
    MsgFamilyConfigSet = 0x0101, // item and its keys
    MsgFamilyPtz = 0x0102,       // channel, command, value1, value2, value3, stop
    // 0x0103 is not used: talk audio of every family goes with TALK_SEND.
    MsgFamilyIo = 0x0104,       // type, value
    MsgFamilyKeyFrame = 0x0105, // channel, sub
    MsgFamilyState = 0x0106,    // -> ptz (last command), io (last), keyFrames
};

} // namespace devsim
