#pragma once
// A named parameter slot of a logic message: `LiveOpen::window(msg)` reads and writes msg.param[4].
// The names live per message in the *MsgFields.h headers; the record's layout stays as it is.

#include "msg/InnerMsg.h"
#include "msg/LogicMsgIds.h"

template <int Slot>
struct MsgParam
{
    static_assert(Slot >= 0 && Slot < INNER_MSG_PARAM_COUNT, "a parameter slot of Inner_Msg_t");

    constexpr intptr_t &operator()(Inner_Msg_t &msg) const { return msg.param[Slot]; }
    constexpr const intptr_t &operator()(const Inner_Msg_t &msg) const { return msg.param[Slot]; }
};

// The convention most messages share: a channel (or sub-id) and the device id.
namespace DeviceMsg {
inline constexpr MsgParam<MSG_PARAM_CHANNEL> channel{};
inline constexpr MsgParam<MSG_PARAM_DEVICE> device{};
} // namespace DeviceMsg
