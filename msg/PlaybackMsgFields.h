#pragma once
// Named parameters of the playback module's requests (402 to 407) and of its notification 9.

#include "msg/MsgParam.h"

// 402 query the record files of a stored query.
namespace PbQuery {
inline constexpr MsgParam<0> queryId{};
} // namespace PbQuery

// 403 start a session; mode 0 play file, 1 play time span, 2 download file, 3 download time span.
namespace PbStart {
inline constexpr MsgParam<0> session{};
inline constexpr MsgParam<1> mode{};
inline constexpr MsgParam<2> syncFollower{}; // mode 1: a synchronous window after the first; unread by the module
inline constexpr MsgParam<6> byTimeSpan{};
enum Mode { ModeFile = 0, ModeTime = 1, ModeFileDownload = 2, ModeTimeDownload = 3 };
} // namespace PbStart

// 404 stop a session; final removes the file record.
namespace PbStop {
inline constexpr MsgParam<0> session{};
inline constexpr MsgParam<1> mode{};
inline constexpr MsgParam<3> reserved{}; // -1 from the playback controller
inline constexpr MsgParam<6> final{};
inline constexpr MsgParam<8> window{};
} // namespace PbStop

// 405 pause (1) or resume (0).
namespace PbPause {
inline constexpr MsgParam<0> session{};
inline constexpr MsgParam<1> mode{};
inline constexpr MsgParam<3> reserved{}; // -1 from the playback page
inline constexpr MsgParam<6> pause{};
inline constexpr MsgParam<8> window{};
} // namespace PbPause

// 406 seek; position in permille (file playback only).
namespace PbSeek {
inline constexpr MsgParam<0> session{};
inline constexpr MsgParam<1> mode{};
inline constexpr MsgParam<3> reserved{}; // -1 from the playback page
inline constexpr MsgParam<6> restart{};
inline constexpr MsgParam<7> position{};
inline constexpr MsgParam<8> window{};
} // namespace PbSeek

// 407 change the speed; direction 1 faster, 0 slower.
namespace PbSpeed {
inline constexpr MsgParam<0> session{};
inline constexpr MsgParam<1> mode{};
inline constexpr MsgParam<2> direction{};
inline constexpr MsgParam<7> level{};
} // namespace PbSpeed

// 9 a session's event: 3 position or end (value 10000), 7 download failed.
namespace PlaybackNotify {
inline constexpr MsgParam<0> event{};
inline constexpr MsgParam<1> mode{};
inline constexpr MsgParam<6> session{};
inline constexpr MsgParam<7> value{};
inline constexpr MsgParam<8> total{};
} // namespace PlaybackNotify
