/*
 * Plays an RTSP server that answers OPTIONS, DESCRIBE, SETUP and PLAY honestly, except at the
 * method equal to m_method, where tell() sends the chosen lie instead. serve() reads each request
 * up to its blank line, discards any body and passes the method word to answer(). When m_method is
 * "MEDIA", lieInMedia() tells the lie in interleaved data right after the honest PLAY answer. A
 * false return from answer() ends the session.
 */
#include "SDK/common/RtspLiar.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace hostile {

namespace {

// Matches the name only after a CRLF, so the request line never matches and case counts. Leading
// spaces are skipped, so "\r\nCSeq: 3\r\n" gives "3"; a missing header gives an empty string.
std::string HeaderValue(const std::string &request, const std::string &name)
{
    const std::string key = "\r\n" + name + ":";
    const size_t at = request.find(key);
    if (at == std::string::npos)
        return std::string();
    size_t from = at + key.size();
    while (from < request.size() && request[from] == ' ')
        ++from;
    return request.substr(from, request.find("\r\n", from) - from);
}

// A one-track H264 description whose control is track1.
std::string Description()
{
    return "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=liar\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
           "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1\r\n"
           "a=control:track1\r\n";
}

// What a liar says instead of a sound answer: headers without a sequence, a description of
// hundreds of tracks nobody can decode, a transport of channels out of range, a status of its own.
std::string NonsenseAnswer(const std::string &method)
{
    if (method == "DESCRIBE") {
        std::string sdp = "v=0\r\ns=\r\nt=0 0\r\n";
        for (int i = 0; i < 300; ++i)
            sdp += "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/0\r\na=fmtp:96 sprop-parameter-sets=!!!!,????\r\n"
                   "a=control:"
                + std::string(2000, 'c') + "\r\n";
        return "RTSP/1.0 200 OK\r\nCSeq: 999\r\nContent-Type: application/sdp\r\nContent-Length: "
            + std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
    }
    if (method == "SETUP")
        return "RTSP/1.0 200 OK\r\nCSeq: 999\r\nTransport: RTP/AVP/TCP;unicast;interleaved=250-251\r\nSession: \r\n\r\n";
    if (method == "PLAY")
        return "RTSP/1.0 999 Whatever\r\nCSeq: -1\r\n\r\n";
    return "RTSP/1.0 200 OK\r\nPublic: " + std::string(5000, 'X') + "\r\n\r\n";
}

// Writes '$', the channel and a 16-bit big-endian length that may differ from the packet's real
// size; a claim above 65535 keeps only its low 16 bits.
std::string Interleaved(uint8_t channel, const std::string &packet, size_t claimed)
{
    std::string out = "$";
    out += char(channel);
    out += char(uint8_t(claimed >> 8));
    out += char(uint8_t(claimed));
    return out + packet;
}

// A 12-byte header: two fixed bytes, the big-endian sequence, a zero timestamp and a fixed SSRC.
std::string Rtp(uint16_t sequence, const std::string &payload)
{
    std::string p("\x80\x60", 2); // version 2, payload type 96
    p += char(sequence >> 8);
    p += char(sequence);
    p += std::string("\0\0\0\0\x12\x34\x56\x78", 8);
    return p + payload;
}

} // namespace

RtspLiar::~RtspLiar()
{
    stop();
}

void RtspLiar::serve(int fd)
{
    std::string buffer;
    for (;;) {
        const size_t end = buffer.find("\r\n\r\n");
        if (end == std::string::npos) {
            char chunk[1024];
            // Reading one byte at a time leaves the body and any next request unread on the
            // socket.
            if (!ReadAll(fd, chunk, 1))
                return;
            buffer += chunk[0];
            continue;
        }
        const std::string request = buffer.substr(0, end + 4);
        buffer.erase(0, end + 4);
        // A missing or negative Content-Length counts as 0; the body is read and thrown away.
        const size_t body = size_t(std::max(0, atoi(HeaderValue(request, "Content-Length").c_str())));
        std::string skipped(body, '\0');
        if (body && !ReadAll(fd, &skipped[0], body))
            return;
        // The method is the text before the first space.
        if (!answer(fd, request.substr(0, request.find(' ')), request))
            return;
    }
}

bool RtspLiar::answer(int fd, const std::string &method, const std::string &request)
{
    const std::string cseq = HeaderValue(request, "CSeq");
    std::string honest = "RTSP/1.0 200 OK\r\nCSeq: " + cseq + "\r\n";
    if (method == "OPTIONS") {
        honest += "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER\r\n\r\n";
    } else if (method == "DESCRIBE") {
        const std::string sdp = Description();
        honest += "Content-Base: rtsp://127.0.0.1:" + std::to_string(port())
            + "/stream.sdp1/\r\n"
              "Content-Type: application/sdp\r\nContent-Length: "
            + std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
    } else if (method == "SETUP") {
        // Only interleaved TCP is accepted; any other transport gets 461, and the session goes on.
        if (HeaderValue(request, "Transport").find("TCP") == std::string::npos) {
            WriteAll(fd, "RTSP/1.0 461 Unsupported Transport\r\nCSeq: " + cseq + "\r\n\r\n");
            return true;
        }
        honest += "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\nSession: 4242\r\n\r\n";
    } else if (method == "PLAY") {
        honest += "Session: 4242\r\n\r\n";
    } else {
        // Other methods get a plain OK and are never lied at; TEARDOWN ends the session after its
        // answer.
        honest += "Session: 4242\r\n\r\n";
        WriteAll(fd, honest);
        return method != "TEARDOWN";
    }
    if (method == m_method)
        return tell(fd, method, cseq, honest);
    WriteAll(fd, honest);
    // A lie in media is only told after the honest PLAY answer has gone out.
    if (method == "PLAY" && m_method == "MEDIA")
        lieInMedia(fd);
    return true;
}

// Returns whether the session goes on. Close sends no answer and returns false. Truncated claims
// 5000 bytes, sends a short body and also ends the session.
bool RtspLiar::tell(int fd, const std::string &method, const std::string &cseq, const std::string &honest)
{
    ++m_lies;
    const std::string head = "RTSP/1.0 200 OK\r\nCSeq: " + cseq + "\r\nContent-Type: application/sdp\r\n";
    switch (m_lie) {
    case Lie::Honest: WriteAll(fd, honest); return true;
    case Lie::Close: return false;
    case Lie::Garbage: WriteAll(fd, std::string("\x00\xff\x13garbage, not an answer\r\n\r\n", 27)); return true;
    // A Content-Length too large for 64 bits.
    case Lie::OverLength: WriteAll(fd, head + "Content-Length: 99999999999999999999\r\n\r\nv=0\r\n"); return true;
    case Lie::Truncated: WriteAll(fd, head + "Content-Length: 5000\r\n\r\nv=0\r\ns=cut\r\n"); return false;
    case Lie::StalledLength: WriteAll(fd, head + "Content-Length: 5000\r\n\r\nv=0\r\ns=cut\r\n"); return true;
    case Lie::Nonsense: WriteAll(fd, NonsenseAnswer(method)); return true;
    }
    return true;
}

// Counts each call, even with Lie::Honest. Close, OverLength and Truncated end the connection
// here; the other lies leave serve() reading the next request.
void RtspLiar::lieInMedia(int fd)
{
    ++m_lies;
    const std::string slice = Rtp(1, std::string("\x65\x88\x84\x00\x33", 5));
    switch (m_lie) {
    case Lie::Honest: break;
    case Lie::Close: Hangup(fd); break;
    case Lie::Garbage: WriteAll(fd, std::string(4096, '\xa5')); break;
    case Lie::OverLength:
    case Lie::Truncated:
        // Claims 65535 bytes for a 17-byte packet, then hangs up.
        WriteAll(fd, Interleaved(0, slice, 0xFFFF));
        Hangup(fd);
        break;
    // Claims 1000 bytes for the same 17 bytes, and the connection stays open.
    case Lie::StalledLength: WriteAll(fd, Interleaved(0, slice, 1000)); break;
    case Lie::Nonsense: {
        // Packets of no version, fragments without a start, aggregates whose units run past their
        // packet, parameter sets of nonsense, and a channel nobody set up.
        WriteAll(fd, Interleaved(0, std::string(3, '\0'), 3));
        const std::string packets[] = {
            Rtp(2, std::string("\x7c\x05\x01\x02", 4)),                  // FU-A middle without a start
            Rtp(3, std::string("\x18\xff\xff\x67\x42", 5)),              // STAP-A claiming 65535 bytes
            Rtp(4, std::string("\x67\xff\xff\xff\xff\xff\xff\xff", 8)),  // SPS of nonsense
            Rtp(5, std::string("\x68\xff", 2)),                          // PPS of nonsense
            Rtp(6, std::string("\x65", 1) + std::string(60000, '\xff')), // a slice of nonsense
            Rtp(7, std::string("\x1d\x85", 2)),                          // FU-B
        };
        for (const std::string &p : packets)
            WriteAll(fd, Interleaved(0, p, p.size()));
        WriteAll(fd, Interleaved(9, slice, slice.size()));
        std::string noVersion = slice;
        // Zeroing the first byte clears the RTP version bits.
        noVersion[0] = 0;
        WriteAll(fd, Interleaved(0, noVersion, noVersion.size()));
        break;
    }
    }
}

} // namespace hostile
