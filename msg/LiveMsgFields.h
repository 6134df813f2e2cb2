#pragma once
// Named parameters of the live-video module's messages (152 to 179) and of its notifications to the GUI.

#include "msg/MsgParam.h"

// 153, 158, 164, 166, 168, 174 and others that name a device channel and at most one value
// (163 device audio, 167 volume, 175 pause, 176 position).
namespace LiveChannel {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> value{};
inline constexpr MsgParam<6> device{};
} // namespace LiveChannel

// 160 open a channel in a window.
namespace LiveOpen {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> streamType{};
inline constexpr MsgParam<2> windowKind{};
inline constexpr MsgParam<3> captureType{};
inline constexpr MsgParam<4> window{};
inline constexpr MsgParam<5> windowHandle{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> snapshot{};
inline constexpr MsgParam<8> windowId{};
inline constexpr MsgParam<9> openParam{};
inline constexpr MsgParam<10> drawBack{};
} // namespace LiveOpen

// 152 close a window's stream; the e-map pop-up puts its index where the module reads the stop flag.
namespace LiveClose {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> windowId{};
inline constexpr MsgParam<2> stopRecord{};
inline constexpr MsgParam<2> popupIndex{};
inline constexpr MsgParam<3> windowKind{};
inline constexpr MsgParam<4> window{};
inline constexpr MsgParam<5> windowHandle{};
inline constexpr MsgParam<6> device{};
} // namespace LiveClose

// 154 close every stream of a device; a nonzero logout is followed by 206 with the other fields.
namespace LiveCloseDevice {
inline constexpr MsgParam<0> logout{};
inline constexpr MsgParam<1> devFac{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> loginHandle{};
} // namespace LiveCloseDevice

// 156 swap two windows' streams; the reply carries the two window ids.
namespace LiveSwap {
inline constexpr MsgParam<0> deviceA{};
inline constexpr MsgParam<1> deviceB{};
inline constexpr MsgParam<2> channelA{};
inline constexpr MsgParam<3> channelB{};
inline constexpr MsgParam<4> windowA{};
inline constexpr MsgParam<5> windowB{};
inline constexpr MsgParam<6> windowIdA{};
inline constexpr MsgParam<7> windowIdB{};
} // namespace LiveSwap

// 157 start a local recording.
namespace LiveRecord {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> format{};
inline constexpr MsgParam<6> device{};
} // namespace LiveRecord

// 159 switch a channel's stream type.
namespace LiveSwitchStream {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> windowId{};
inline constexpr MsgParam<6> device{};
} // namespace LiveSwitchStream

// 162 take a snapshot.
namespace LiveSnapshot {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> captureType{};
inline constexpr MsgParam<2> windowKind{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> pictureFormat{};
} // namespace LiveSnapshot

// 163 sound on.
namespace LiveSound {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> deviceAudio{};
inline constexpr MsgParam<6> device{};
} // namespace LiveSound

// 165 set the colours (saturation and hue travel in parkKey and seq), 18 the colours read.
namespace LiveColor {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> brightness{};
inline constexpr MsgParam<2> contrast{};
inline constexpr MsgParam<3> saturation{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> hue{};
} // namespace LiveColor

// 167 set the volume, 14 the volume read.
namespace LiveVolume {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> level{};
inline constexpr MsgParam<6> device{};
} // namespace LiveVolume

// 169 zoom into a region, 170 show only the region (corners in text[0] and text[1]); the page's
// stream type, window and page travel along unread by the module.
namespace LiveRegion {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> streamType{};
inline constexpr MsgParam<2> showRegion{};
inline constexpr MsgParam<4> window{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<8> windowIndex{}; // 169
inline constexpr MsgParam<8> windowId{};    // 170
inline constexpr MsgParam<9> page{};        // 169
} // namespace LiveRegion

// 173 start an instant replay; 177 hands the record count of its query over.
namespace ReplayStart {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> reserved{}; // 1 from the live controller, unread by the module
inline constexpr MsgParam<2> fileCount{};
inline constexpr MsgParam<3> recordType{};
inline constexpr MsgParam<4> window{};
inline constexpr MsgParam<5> windowHandle{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<8> windowId{};
} // namespace ReplayStart

// 175 pause (nonzero) or resume an instant replay.
namespace ReplayPause {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> pause{};
inline constexpr MsgParam<6> device{};
} // namespace ReplayPause

// 176 seek an instant replay to a permille of its span.
namespace ReplaySeek {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> position{};
inline constexpr MsgParam<6> device{};
} // namespace ReplaySeek

// 178 a replay ended, 179 an adapter's stream event: handed from adapter threads to the module's own.
namespace StreamHandover {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> code{};
inline constexpr MsgParam<3> handle{};
inline constexpr MsgParam<6> device{};
} // namespace StreamHandover

// 3 the result of an open.
namespace OpenResultNotify {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> result{};
inline constexpr MsgParam<3> windowId{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> windowKind{};
} // namespace OpenResultNotify

// 6 an adapter event closed a stream; 7 and 8 a stream stalled or resumed (source 0 live, 1 playback).
// deviceLost (6 only): 1 when the device's connection was known lost as the stream closed.
namespace StreamNotify {
inline constexpr MsgParam<0> closed{};
inline constexpr MsgParam<1> code{};
inline constexpr MsgParam<2> deviceLost{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> channel{};
inline constexpr MsgParam<8> source{};
} // namespace StreamNotify

// 12 a recording file was closed (names in text[0] and text[1]).
namespace RecordFileNotify {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> reason{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> start{};
inline constexpr MsgParam<8> end{};
} // namespace RecordFileNotify

// 16 a snapshot was saved (result 0) or failed; the path in text[0].
namespace SnapshotNotify {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> captureType{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> time{};
} // namespace SnapshotNotify

// 29 replay started and 31 found no file (value: the window id), 30 ended (0),
// 32 its position (value: permille, time: the picture's).
namespace ReplayNotify {
inline constexpr MsgParam<0> channel{};
inline constexpr MsgParam<1> value{};
inline constexpr MsgParam<6> device{};
inline constexpr MsgParam<7> time{};
} // namespace ReplayNotify
