/*
 * Plays a device on the simulator's framed protocol. serve() reads each header and payload, logs
 * the request type under m_mutex and hands the request to answer(). answer() always builds the
 * honest reply first. If the type was set by lieAt() for a lie at the request itself, tell() sends
 * that lie in its place. Otherwise the honest reply goes out with StOk, or with StBadRequest and
 * no payload when honestReply() knows no such type. Replies to opening requests are followed by
 * sendMedia(), whose stream ids come from an atomic counter that starts at 100 and grows by one
 * per open.
 */
#include "SDK/common/HostilePeer.h"

#include "platform/devsim/client/DevsimFamilyProtocol.h"
#include "platform/devsim/client/DevsimFields.h"
#include "platform/devsim/client/DevsimProtocol.h"
#include "platform/devsim/client/DevsimWire.h"

#include <algorithm>
#include <ctime>

using devsim::DevsimFields;

namespace hostile {

namespace {

// Six frames go out per opened medium; a lie in media starts at index 2, after two honest frames.
const int kHonestFrames = 6;
const int kFramesBeforeLie = 2;
// A 300-character string used in nonsense replies for names, serials, addresses and record fields.
const std::string kLongName(300, 'N');

// Writes `length` exactly as given, so callers can claim a size that differs from the bytes they
// send after it.
std::string Header(uint16_t type, int status, uint32_t seq, uint32_t length)
{
    devsim::DevsimHeader h;
    h.type = type;
    h.status = int16_t(status);
    h.seq = seq;
    h.length = length;
    uint8_t bytes[devsim::kHeaderSize];
    devsim::encodeHeader(bytes, h);
    return std::string(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

// The honest case: the header's length is the payload's real size.
std::string Frame(uint16_t type, int status, uint32_t seq, const std::string &payload)
{
    return Header(type, status, seq, uint32_t(payload.size())) + payload;
}

// A fixed byte prefix (21 bytes for a key frame, 5 otherwise) padded with 0x88, giving 221 or 105
// bytes.
std::string VideoData(bool key)
{
    std::string data = key ? std::string("\0\0\0\1\x67\x42\0\x1e\0\0\0\1\x68\xce\x3c\x80\0\0\0\1\x65", 21)
                           : std::string("\0\0\0\1\x41", 5);
    data.append(key ? 200 : 100, '\x88');
    return data;
}

// Puts the per-frame header written by devsim::encodeFrameHeader in front of the data.
std::string FramePayload(const devsim::DevsimFrame &frame, const std::string &data)
{
    uint8_t head[devsim::kFrameHeaderSize];
    devsim::encodeFrameHeader(head, frame);
    return std::string(reinterpret_cast<const char *>(head), sizeof head) + data;
}

// Only frame 0 is a key frame. Timestamps start at the current second in ms and step 40 ms per
// frame number, so frame 3 is now*1000+120.
devsim::DevsimFrame VideoFrame(int32_t stream, uint32_t number, uint64_t position)
{
    devsim::DevsimFrame f;
    f.stream = stream;
    f.kind = devsim::KindVideo;
    f.codec = devsim::CodecH264;
    f.keyFrame = number == 0;
    f.width = 704;
    f.height = 576;
    f.number = number;
    f.timeMs = int64_t(time(nullptr)) * 1000 + number * 40;
    f.position = position;
    return f;
}

// The bytes of all honest frames of a recording.
int64_t RecordingSize()
{
    // 221 + 5*105 = 746 bytes. This is the "size" the honest replies report, and the last position
    // sendMedia reaches.
    int64_t size = 0;
    for (int i = 0; i < kHonestFrames; ++i)
        size += int64_t(VideoData(i == 0).size());
    return size;
}

// The types whose honest reply answer() follows with media frames.
bool OpensMedia(uint16_t type)
{
    return type == devsim::MsgStreamOpen || type == devsim::MsgPlayFile || type == devsim::MsgPlayTime
        || type == devsim::MsgDownload || type == devsim::MsgTalkOpen;
}

// Names the record after its start time in UTC; a start of 0 gives
// hostile_ch01_19700101000000.h264.
std::string FileName(int64_t start)
{
    const time_t t = time_t(start);
    struct tm u = {};
    gmtime_r(&t, &u);
    char text[64];
    strftime(text, sizeof text, "hostile_ch01_%Y%m%d%H%M%S.h264", &u);
    return text;
}

} // namespace

// A function-local static, built once on first call; Lie::Honest is left out.
const std::vector<std::pair<Lie, const char *>> &AllLies()
{
    static const std::vector<std::pair<Lie, const char *>> lies = {
        {Lie::Close, "close"},
        {Lie::Garbage, "garbage"},
        {Lie::OverLength, "over length"},
        {Lie::Truncated, "truncated"},
        {Lie::StalledLength, "stalled length"},
        {Lie::Nonsense, "nonsense"},
    };
    return lies;
}

HostilePeer::HostilePeer(std::string family, int familyOk) : m_family(std::move(family)), m_familyOk(familyOk)
{
}

HostilePeer::~HostilePeer()
{
    // Session threads call the virtual serve() and append to m_asked. They must be joined here,
    // before this class's members go, not later in the base destructor.
    stop();
}

// Replaces any earlier setting as a whole.
void HostilePeer::lieAt(std::vector<uint16_t> types, bool inMedia, Lie lie)
{
    m_lieTypes = std::move(types);
    m_lieInMedia = inMedia;
    m_lie = lie;
}

bool HostilePeer::liesAt(uint16_t type) const
{
    return std::find(m_lieTypes.begin(), m_lieTypes.end(), type) != m_lieTypes.end();
}

bool HostilePeer::asked(uint16_t type) const
{
    // Session threads append to m_asked, so reads take the same lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::find(m_asked.begin(), m_asked.end(), type) != m_asked.end();
}

void HostilePeer::serve(int fd)
{
    // Ends when the client closes, a read fails or decodeHeader rejects the bytes; LoopbackPeer
    // then hangs up.
    for (;;) {
        char head[devsim::kHeaderSize];
        devsim::DevsimHeader h;
        if (!ReadAll(fd, head, sizeof head) || !devsim::decodeHeader(reinterpret_cast<uint8_t *>(head), &h))
            break;
        std::string request(h.length, '\0');
        if (h.length && !ReadAll(fd, &request[0], h.length))
            break;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Logged before answering, so asked() also reports requests whose reply was a lie.
            m_asked.push_back(h.type);
        }
        answer(fd, h.type, h.seq, request);
    }
}

void HostilePeer::answer(int fd, uint16_t type, uint32_t seq, const std::string &request)
{
    // A reply carries the request type with kReplyBit set.
    const uint16_t replyType = uint16_t(type | devsim::kReplyBit);
    // Built even when lying: tell() reuses its bytes and size for the length lies, and for opens
    // it has already consumed a stream id.
    const std::string honest = honestReply(type, request);
    const bool known = !honest.empty();
    // A lie in media needs the honest reply to go out first, so only lies at the request take this
    // path.
    if (liesAt(type) && !m_lieInMedia && m_lie != Lie::Honest) {
        tell(fd, replyType, seq, m_lie, honest);
        return;
    }
    WriteAll(fd, Frame(replyType, known ? devsim::StOk : devsim::StBadRequest, seq, honest));
    if (known && OpensMedia(type)) {
        // The stream id is read back from the honest reply to tag the frames that follow.
        const int32_t stream = int32_t(DevsimFields::parse(honest).number("stream"));
        sendMedia(fd, type, stream, liesAt(type) && m_lieInMedia ? m_lie : Lie::Honest);
    }
}

void HostilePeer::tell(int fd, uint16_t replyType, uint32_t seq, Lie lie, const std::string &honestPayload)
{
    // Counts each call, Lie::Honest included, even though that case sends nothing.
    ++m_lies;
    switch (lie) {
    case Lie::Honest: break;
    // Hangup only shuts the socket down; the descriptor stays open until stop().
    case Lie::Close: Hangup(fd); break;
    case Lie::Garbage:
        WriteAll(fd, std::string("HTTP/1.0 200 OK\r\n\r\n\xff\xfe\x00\x01 not a frame at all", 40));
        break;
    // Claims 0xFFFFFFF0 bytes but sends only the honest payload behind the header.
    case Lie::OverLength: WriteAll(fd, Header(replyType, devsim::StOk, seq, 0xFFFFFFF0u) + honestPayload); break;
    case Lie::Truncated:
        // Claims 1000 bytes more than follow, then shuts the connection, so the reader hits end of
        // stream mid-payload.
        WriteAll(fd, Header(replyType, devsim::StOk, seq, uint32_t(honestPayload.size() + 1000)) + honestPayload);
        Hangup(fd);
        break;
    case Lie::StalledLength:
        // Same claim as Truncated, but the connection stays open, so a reader waiting for the rest
        // gets nothing more.
        WriteAll(fd, Header(replyType, devsim::StOk, seq, uint32_t(honestPayload.size() + 1000)) + honestPayload);
        break;
    // nonsenseReply switches on the masked type, so it is compared against request types.
    case Lie::Nonsense: WriteAll(fd, Frame(replyType, devsim::StOk, seq, nonsenseReply(replyType & 0x7fff))); break;
    }
}

// Returns the serialized reply fields, or an empty string for an unknown type, which answer()
// turns into StBadRequest. `stream` is read before any increment, so the first open gets 100.
std::string HostilePeer::honestReply(uint16_t type, const std::string &request)
{
    const DevsimFields in = DevsimFields::parse(request);
    DevsimFields out;
    const int32_t stream = m_nextStream;
    // start defaults to one hour ago, and end is capped at start+4: start 1000 with end 5000 gives
    // end 1004.
    const int64_t start = in.number("start", int64_t(time(nullptr)) - 3600);
    const int64_t end = std::min<int64_t>(in.number("end", start + 4), start + 4);
    switch (type) {
    case devsim::MsgLogin:
        out.add("session", "1").add("name", "hostile").add("family", m_family).add("kind", "IPC");
        out.add("channels", 1).add("alarmIn", 1).add("alarmOut", 1).add("serial", "HOST0001");
        out.add("mac", "02:00:00:00:00:99");
        break;
    case devsim::MsgStreamOpen:
    case devsim::MsgPlayFile:
    case devsim::MsgPlayTime:
        // Only opens take a stream id; other types leave the counter alone.
        ++m_nextStream;
        out.add("stream", stream).add("codec", "h264").add("width", 704).add("height", 576).add("fps", 25);
        out.add("start", start).add("end", end).add("size", RecordingSize());
        break;
    case devsim::MsgDownload:
    case devsim::MsgTalkOpen:
        ++m_nextStream;
        out.add("stream", stream).add("size", RecordingSize());
        break;
    case devsim::MsgRecordSearch:
        out.add("count", 1);
        // Fields: file name, channel, start, end, 0 and size, joined by "|".
        out.add("record",
                FileName(start) + "|" + std::to_string(in.number("channel")) + "|" + std::to_string(start) + "|"
                    + std::to_string(end) + "|0|" + std::to_string(RecordingSize()));
        break;
    case devsim::MsgLanSearch:
        out.add("count", 1);
        // Carries this peer's own port, so the search answer leads back to this server.
        out.add("device",
                "hostile|" + m_family + "|127.0.0.1|" + std::to_string(port()) + "|02:00:00:00:00:99|IPC|1|HOST0001");
        break;
    case devsim::MsgPlayControl: out.add("speed", 0); break;
    case devsim::MsgPing: out.add("time", int64_t(time(nullptr))); break;
    case devsim::MsgLogout:
    case devsim::MsgStreamClose:
    case devsim::MsgPlayStop:
    case devsim::MsgTalkClose:
    case devsim::MsgTalkSend: out.add("ok", 1); break;
    case devsim::MsgFamilyConfigGet:
        out.add("code", m_familyOk).add("channels", 1).add("ip", "127.0.0.1").add("mask", "255.0.0.0");
        out.add("gateway", "127.0.0.1").add("mac", "02:00:00:00:00:99").add("port", port());
        out.add("year", 2026).add("month", 12).add("day", 13).add("hour", 1).add("minute", 2).add("second", 3);
        out.add("hour12", 0);
        break;
    case devsim::MsgFamilyConfigSet:
    case devsim::MsgFamilyPtz:
    case devsim::MsgFamilyIo:
    case devsim::MsgFamilyKeyFrame:
    case devsim::MsgFamilyState: out.add("code", m_familyOk); break;
    // Unknown types get an empty string, which answer() reports as a bad request.
    default: return std::string();
    }
    return out.serialize();
}

std::string HostilePeer::nonsenseReply(uint16_t type)
{
    DevsimFields out;
    // Each case is a well-formed field list with out-of-range values: empty or 300-character
    // strings, negative or huge counts, malformed addresses, and records with too few parts.
    switch (type) {
    case devsim::MsgLogin:
        out.add("session", "").add("name", kLongName).add("family", "Nobody").add("kind", "toaster");
        out.add("channels", 100000).add("alarmIn", -5).add("alarmOut", 99999).add("serial", kLongName);
        out.add("mac", "zz");
        break;
    case devsim::MsgRecordSearch:
        out.add("count", 99999).add("record", "").add("record", "a|b");
        out.add("record", kLongName + "|-1|-5|-9|77|-1").add("record", "x|0|100|50|0|0");
        out.add("record", "y|99999|0|99999999999|255|99999999999");
        break;
    case devsim::MsgLanSearch:
        out.add("count", 99999).add("device", "a|b");
        out.add("device",
                kLongName + "|" + m_family + "|" + kLongName + "|70000|" + kLongName + "|IPC|-1|" + kLongName);
        out.add("device", "n|" + m_family + "|not an address|0|||100000|");
        break;
    case devsim::MsgFamilyConfigGet:
        out.add("code", m_familyOk).add("channels", 100000).add("ip", "999.999.1").add("gateway", "");
        out.add("port", -1).add("year", -1).add("month", 13).add("day", 0).add("hour", 99);
        break;
    default:
        // Opens of every medium: no stream id of use, no size, no rate, a range backwards.
        out.add("stream", -1).add("codec", "mpeg9").add("width", -704).add("height", 0).add("fps", 0);
        out.add("start", 9999999999).add("end", -1).add("size", -1).add("speed", 99).add("code", -99999);
        break;
    }
    return out.serialize();
}

// Writes six frames at byte positions 0, 221, 326, 431, 536 and 641. For playback and download,
// but not a live stream or talk, it then sends an EvStreamEnd naming the stream. Every lie but
// Nonsense returns at index 2 without that end event. Nonsense sends its bad frames, then resumes
// with the honest frames from index 2.
void HostilePeer::sendMedia(int fd, uint16_t type, int32_t stream, Lie lie)
{
    const bool recording = type != devsim::MsgStreamOpen && type != devsim::MsgTalkOpen;
    uint64_t position = 0;
    for (int i = 0; i < kHonestFrames; ++i) {
        if (lie != Lie::Honest && i == kFramesBeforeLie) {
            ++m_lies;
            // The honest frame that would go out at index 2, used as the bytes behind a lying
            // header.
            const std::string next = FramePayload(VideoFrame(stream, uint32_t(i), position), VideoData(false));
            switch (lie) {
            case Lie::Honest: break;
            case Lie::Close: Hangup(fd); return;
            case Lie::Garbage: WriteAll(fd, std::string(64, '\xa5')); return;
            // Media events carry status 0 and seq 0, since no request is being answered.
            case Lie::OverLength: WriteAll(fd, Header(devsim::EvFrame, 0, 0, 0xFFFFFFF0u) + next); return;
            case Lie::Truncated:
                // Claims 5000 bytes more than follow, then ends the connection.
                WriteAll(fd, Header(devsim::EvFrame, 0, 0, uint32_t(next.size() + 5000)) + next);
                Hangup(fd);
                return;
            case Lie::StalledLength:
                WriteAll(fd, Header(devsim::EvFrame, 0, 0, uint32_t(next.size() + 5000)) + next);
                return;
            case Lie::Nonsense: {
                // Frames too short for their header, of no size, of absurd sizes, kinds and codecs,
                // of another stream, all zeroes, and a start code cut at the end.
                WriteAll(fd, Frame(devsim::EvFrame, 0, 0, std::string(10, '\1')));
                // Frame number 0xFFFFFFFF and a position of all ones.
                devsim::DevsimFrame f = VideoFrame(stream, 0xFFFFFFFFu, ~uint64_t(0));
                f.width = 0;
                f.height = 0;
                WriteAll(fd, Frame(devsim::EvFrame, 0, 0, FramePayload(f, std::string())));
                f.width = 65535;
                f.height = 65535;
                f.keyFrame = true;
                WriteAll(fd, Frame(devsim::EvFrame, 0, 0, FramePayload(f, std::string("\0\0\1", 3))));
                f.kind = 9;
                f.codec = 200;
                WriteAll(fd, Frame(devsim::EvFrame, 0, 0, FramePayload(f, std::string(7, '\x41'))));
                f = VideoFrame(stream, 1, 0);
                f.kind = devsim::KindAudio;
                f.codec = devsim::CodecG711u;
                WriteAll(fd, Frame(devsim::EvFrame, 0, 0, FramePayload(f, std::string())));
                WriteAll(fd, Frame(devsim::EvFrame, 0, 0, FramePayload(f, std::string(70000, '\x7f'))));
                f = VideoFrame(stream + 7777, 0, 0);
                WriteAll(fd, Frame(devsim::EvFrame, 0, 0, FramePayload(f, VideoData(true))));
                f = VideoFrame(stream, 3, 0);
                WriteAll(fd, Frame(devsim::EvFrame, 0, 0, FramePayload(f, std::string(65536, '\0'))));
                WriteAll(fd, Frame(devsim::EvFrame, 0, 0, FramePayload(f, std::string("\0\0\0\1\x65\0\0", 7))));
                // Ends the other stream id, not the one that was opened.
                WriteAll(fd, Frame(devsim::EvStreamEnd, 0, 0, "stream=" + std::to_string(stream + 7777) + "\n"));
                WriteAll(fd, Frame(devsim::EvAlarm, 0, 0, "kind=-4\nindex=99999\nstate=7\n"));
                break; // honest frames go on
            }
            }
        }
        const std::string data = VideoData(i == 0);
        WriteAll(fd, Frame(devsim::EvFrame, 0, 0, FramePayload(VideoFrame(stream, uint32_t(i), position), data)));
        // position advances by the data only, not by the frame header.
        position += data.size();
    }
    if (recording)
        WriteAll(fd, Frame(devsim::EvStreamEnd, 0, 0, "stream=" + std::to_string(stream) + "\nreason=end\n"));
}

} // namespace hostile
