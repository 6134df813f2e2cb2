#pragma once
// Wire constants of the devsim protocol (see platform/devsim/PROTOCOL.md).
#include <cstddef>
#include <cstdint>

namespace devsim {

constexpr char kMagic[4] = {'K', 'D', 'S', '1'};
constexpr size_t kHeaderSize = 16;
constexpr size_t kFrameHeaderSize = 32;
constexpr uint32_t kMaxPayload = 16u * 1024u * 1024u;
// A talk frame of TALK_SEND: its header, then at most as much payload as the header's 16-bit length
// can name. Larger frames are refused whole, never cut.
constexpr size_t kTalkHeaderSize = 8;
constexpr size_t kMaxTalkFrame = kTalkHeaderSize + 0xFFFF;
constexpr uint16_t kReplyBit = 0x8000;
constexpr uint16_t kDefaultServicePort = 37800;

enum MsgType : uint16_t {
    MsgLogin = 0x0001,
    MsgLogout = 0x0002,
    MsgStreamOpen = 0x0003,
    MsgStreamClose = 0x0004,
    MsgRecordSearch = 0x0005,
    MsgPlayFile = 0x0006,
    MsgPlayTime = 0x0007,
    MsgDownload = 0x0008,
    MsgPlayControl = 0x0009,
    MsgPlayStop = 0x000a,
    MsgTalkOpen = 0x000b,
    MsgTalkClose = 0x000c,
    MsgPing = 0x000d,
    MsgTalkSend = 0x0060,
    MsgLanSearch = 0x0020,
    MsgDdnsQuery = 0x0021,
    MsgControl = 0x0022,
    MsgStreamStats = 0x0023,
    MsgCloud = 0x0024,
    EvFrame = 0x4001,
    EvAlarm = 0x4002,
    EvStreamEnd = 0x4003,
};

enum Status : int {
    StOk = 0,
    StBadRequest = 1,
    StWrongPassword = 2,
    StUnknownUser = 3,
    StLocked = 4,
    StNotLoggedIn = 5,
    StNoChannel = 6,
    StNoRecord = 7,
    StNoStream = 8,
    StNotFound = 9,
    StBusy = 10,
    // Client side only.
    StConnectFailed = -1,
    StTimeout = -2,
    StConnectionLost = -3,
};

enum Codec : uint8_t { CodecH264 = 0, CodecH265 = 1, CodecG711u = 2 };
enum FrameKind : uint8_t { KindVideo = 0, KindAudio = 1 };

} // namespace devsim
