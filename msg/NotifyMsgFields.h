#pragma once
// Named parameters of notifications to the GUI that no module's family holds.

#include "msg/MsgParam.h"

// 15 the decode channel of a play port met a password-protected stream.
namespace DecodePasswordNotify {
inline constexpr MsgParam<0> port{};
inline constexpr MsgParam<6> state{};
} // namespace DecodePasswordNotify
