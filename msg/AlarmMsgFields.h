#pragma once
// Named parameters of the alarm notifications and of the log records pushed to the GUI.

#include "msg/MsgParam.h"

// 2 a device alarm started (1) or ended (0).
namespace AlarmNotify {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> alarmType{};
inline constexpr MsgParam<2> start{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> time{};
} // namespace AlarmNotify

// 4 the linkage of an alarm, kept under a key in the GUI's alarm records.
namespace AlarmLinkNotify {
inline constexpr MsgParam<0> recordKey{};
inline constexpr MsgParam<2> start{};
} // namespace AlarmLinkNotify

// 5 a record for the alarm log or, with log type 10, the operation log.
namespace LogRecordNotify {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> logType{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> time{};
inline constexpr MsgParam<8> alarmRecord{};
// The log type of an operation-log record.
inline constexpr int OperationLogType = 10;
} // namespace LogRecordNotify
