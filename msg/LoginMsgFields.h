#pragma once
// Named parameters of the login module's messages (202 to 218) and of its notifications to the GUI.

#include "msg/MsgParam.h"

// 202 log a device in; the live page marks a tour window's login, which leaves no log entry on failure.
namespace LoginRequest {
inline constexpr MsgParam<0> tourWindow{};
inline constexpr MsgParam<6> device{};
} // namespace LoginRequest

// 206 log a device out; mode 16 when its connection was lost, otherwise its adapter id.
namespace LogoutRequest {
inline constexpr MsgParam<1> mode{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> loginHandle{};
} // namespace LogoutRequest

// 215 share a cloud device.
namespace CloudShare {
inline constexpr MsgParam<0> shareType{};
} // namespace CloudShare

// 216 query the cloud devices' states; nonzero also logs the cloud devices in.
namespace CloudStateQuery {
inline constexpr MsgParam<6> loginDevices{};
} // namespace CloudStateQuery

// 1 a device's login state changed; a lost (or replaced) login handle the GUI must release, else 0.
namespace DisconnectNotify {
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> lostHandle{};
} // namespace DisconnectNotify

// 19 to 28, 33: the result of a cloud request (28: 1 when a state query is complete).
namespace CloudResultNotify {
inline constexpr MsgParam<6> result{};
} // namespace CloudResultNotify

// 33 the result of a ZQ import besides CloudResultNotify::result: the devices stored, and those the
// device list's file had no room for, the first of them by cloud id in the text areas.
namespace ZQImportNotify {
inline constexpr MsgParam<7> stored{};
inline constexpr MsgParam<8> refused{};
} // namespace ZQImportNotify

// 34 the result of an account login.
namespace OlvarLoginNotify {
inline constexpr MsgParam<6> loggedIn{};
inline constexpr MsgParam<7> loginResult{};
} // namespace OlvarLoginNotify
