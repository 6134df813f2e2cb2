#pragma once
// Named parameters of the talk module's requests (352 to 354).

#include "msg/MsgParam.h"

// 352 start a talk; 353 stop it; 354 the device went offline; notification 35 (to the GUI): the
// device's talk ended with it.
namespace TalkRequest {
inline constexpr MsgParam<0> audioType{};
inline constexpr MsgParam<6> device{};
} // namespace TalkRequest
