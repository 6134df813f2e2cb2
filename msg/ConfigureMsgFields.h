#pragma once
// Named parameters of the configuration module's messages (252 to 279) and of its notification 11.

#include "msg/MsgParam.h"

// 252 to 254 the presets of a channel (253 also the point's speed and dwell time and the name in text[0]).
namespace PtzPreset {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> speed{};
inline constexpr MsgParam<2> dwellTime{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> preset{};
} // namespace PtzPreset

// 255 to 258 the tours of a channel.
namespace PtzTour {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> tour{};
inline constexpr MsgParam<2> preset{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> dwell{};
inline constexpr MsgParam<8> speed{};
inline constexpr MsgParam<9> position{};
} // namespace PtzTour

// 259 move or 260 lens: speed; 261 function: number (preset, tour, scan...).
namespace PtzControl {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> command{};
inline constexpr MsgParam<2> speed{};
inline constexpr MsgParam<2> number{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<8> stop{};
} // namespace PtzControl

// 262 read, 263 write a device configuration into or from the caller's buffer.
namespace CfgDevice {
inline constexpr MsgParam<0> value2{};
inline constexpr MsgParam<1> channel{};
inline constexpr MsgParam<4> buffer{};
inline constexpr MsgParam<5> value{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> command{};
} // namespace CfgDevice

// 267 read, 268 write the digital-channel table (channel < 0: the whole table).
namespace CfgDigiTour {
inline constexpr MsgParam<4> table{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> channel{};
} // namespace CfgDigiTour

// 269 show a source device's channel on a target device's channel.
namespace CfgChannelSource {
inline constexpr MsgParam<6> targetDevice{};
inline constexpr MsgParam<7> targetChannel{};
inline constexpr MsgParam<8> sourceDevice{};
inline constexpr MsgParam<9> sourceChannel{};
} // namespace CfgChannelSource

// 270 read the screen division (the reply's mode), 271 write it (single 1: one channel, else all).
namespace CfgScreenDiv {
inline constexpr MsgParam<0> single{};
inline constexpr MsgParam<1> channel{};
inline constexpr MsgParam<1> mode{};
inline constexpr MsgParam<6> device{};
} // namespace CfgScreenDiv

// 273 switch an alarm output.
namespace CfgIoControl {
inline constexpr MsgParam<0> on{};
inline constexpr MsgParam<1> output{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> outputType{};
} // namespace CfgIoControl

// 276 a mouse click on the device's screen output.
namespace MouseClick {
inline constexpr MsgParam<0> x{};
inline constexpr MsgParam<1> y{};
inline constexpr MsgParam<2> mouseType{};
inline constexpr MsgParam<3> downUp{};
inline constexpr MsgParam<6> device{};
} // namespace MouseClick

// 277 upgrade the firmware (file in text[0]); the page's progress callback and its user value.
namespace UpgradeRequest {
inline constexpr MsgParam<4> callback{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> user{};
} // namespace UpgradeRequest

// 279 search the local network (adapter 16: every adapter); 11 its start and end notices.
namespace DeviceSearch {
inline constexpr MsgParam<0> searchCount{};
inline constexpr MsgParam<1> adapter{};
} // namespace DeviceSearch
