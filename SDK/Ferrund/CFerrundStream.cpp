/*
 * Turns the vendor's raw bytes for one live stream, playback or download into framed output.
 * OnData counts the received bytes, capped at the expected total, and feeds them to the parser. It
 * then drains each frame the parser yields into EmitFrame, which builds a header for the frame's
 * kind and passes the header and then the payload to the data callback and, while recording, to
 * the writer chosen by StartRecord. Progress and the end go through the position callback, and
 * CheckStall lets a periodic watchdog fail a download that has gone quiet. m_recordMutex guards
 * the writer and the recording flag between the data thread and stops, and m_ended makes the end
 * report and the stall failure one-shot.
 */
#include "SDK/Ferrund/CFerrundStream.h"

#include "SDK/Ferrund/CAVIConver.h"
#include "SDK/Ferrund/CFileNoConvert.h"
#include "SDK/Ferrund/FerrundParserLibrary.h"
#include "SDK/common/FrameHeader.h"

#include <cstring>
#include <string>

// Both limits are shared by every stream and, being atomic, can be changed while streams run.
std::atomic<int> CFerrundStream::s_checkSeconds{15};
std::atomic<int> CFerrundStream::s_idleSeconds{30};

namespace {

// The type codes given to the data callback: a key-frame header, other video headers with all
// video payloads, and audio headers with their payloads.
enum { DATA_KEY_HEADER = 1, DATA_VIDEO = 3, DATA_AUDIO = 10 };

} // namespace

CFerrundStream::CFerrundStream(StreamDataCallback data, PlayPosCallback pos, void *user)
    : m_data(data), m_pos(pos), m_user(user)
{
    // Without the library m_parser stays null, and OnData then drops every chunk.
    if (const FerrundParserApi *api = FerrundParserLibrary::Get())
        m_parser = api->create(0, 0);
    // Starts the idle clock so a stream that never receives data still ages.
    m_lastData = int64_t(time(nullptr));
}

CFerrundStream::~CFerrundStream()
{
    // The writer is closed before the parser goes away.
    StopRecord();
    // A non-null parser means Get() once succeeded; a loaded table stays cached, so Get() here
    // returns it again.
    if (m_parser)
        FerrundParserLibrary::Get()->destroy(m_parser);
}

bool CFerrundStream::StartRecord(const char *path)
{
    if (!path)
        return false;
    std::unique_ptr<CDecodeConvert> writer;
    // The match is a substring anywhere in the path, so "clip.avi.part" also gets the AVI writer;
    // any other path gets the raw writer.
    if (strstr(path, ".avi"))
        writer = std::make_unique<CAVIConver>();
    else
        writer = std::make_unique<CFileNoConvert>();
    // A download whose file cannot be written would only pretend to succeed.
    if (writer->Open(path, false) != 0)
        return false;
    // The file is opened before the lock is taken, so a slow open does not hold up the data
    // thread; only the swap happens under the lock.
    std::lock_guard<std::mutex> lock(m_recordMutex);
    m_writer = std::move(writer);
    m_recording = true;
    // Resets the idle clock and the check baseline so the watchdog measures from this start, not
    // from construction.
    m_lastData = int64_t(time(nullptr));
    m_lastCheck = 0;
    return true;
}

void CFerrundStream::StopRecord()
{
    // A repeated stop only clears an already empty writer.
    std::lock_guard<std::mutex> lock(m_recordMutex);
    if (m_writer)
        m_writer->Close();
    m_writer.reset();
    m_recording = false;
}

bool CFerrundStream::IsRecording()
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return m_recording;
}

void CFerrundStream::ReportEnd(int handle)
{
    // exchange lets only the first caller report; an end arriving after CheckStall has failed the
    // download is also dropped. -1 in the third argument marks the end.
    if (!m_ended.exchange(true) && m_pos)
        m_pos(handle, int(m_total.load()), -1, m_user);
}

void CFerrundStream::EmitFrame(int handle, const StreamParserFrame &frame)
{
    // One KEY_SIZE buffer serves every kind with the start bytes 00 00 01 preset; only
    // headerLength bytes of it are sent or written.
    uint8_t header[FrameHeader::KEY_SIZE] = {0, 0, 1};
    int headerLength = FrameHeader::OTHER_SIZE;
    int headerType = DATA_VIDEO;
    int frameType = DATA_VIDEO;
    // videoKind 0 gets the long key header carrying size, rate, packed time and length; videoKind
    // 1 gets the short header; audio gets its own; any other frame is dropped.
    if (frame.type == STREAM_PARSER_FRAME_VIDEO && frame.videoKind == 0) {
        FrameHeader::Key(
            header, frame.width, frame.height, frame.frameRate,
            FrameHeader::PackTime(frame.year, frame.month, frame.day, frame.hour, frame.minute, frame.second),
            uint32_t(frame.length));
        // No 2048s in byte 4: the size keeps to its low bits, as this adapter has always written it
        // (its downloads carry these headers too).
        header[4] = 2;
        headerLength = FrameHeader::KEY_SIZE;
        headerType = DATA_KEY_HEADER;
    } else if (frame.type == STREAM_PARSER_FRAME_VIDEO && frame.videoKind == 1) {
        FrameHeader::Other(header, uint32_t(frame.length));
    } else if (frame.type == STREAM_PARSER_FRAME_AUDIO) {
        // The sound header holds 16 bits of length: a longer frame would be misread with what follows.
        if (frame.length < 0 || frame.length > 0xFFFF)
            return;
        header[3] = 0xF0;
        header[4] = uint8_t(frame.audioCodec);
        header[5] = uint8_t(frame.audioBits);
        // Little-endian length: 1000 (0x03E8) gives byte 6 = 0xE8, byte 7 = 0x03.
        header[6] = uint8_t(frame.length);
        header[7] = uint8_t(frame.length >> 8);
        headerType = frameType = DATA_AUDIO;
    } else {
        return;
    }
    // Header first, then payload, as two separate calls with their own type codes.
    if (m_data) {
        m_data(handle, headerType, reinterpret_cast<const char *>(header), headerLength, m_user);
        m_data(handle, frameType, reinterpret_cast<const char *>(frame.data), frame.length, m_user);
    }
    // The frame reaches the writer even when there is no data callback.
    int written = 0;
    {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        // Without recording there is no progress report here; playback positions come from
        // OnVendorPosition.
        if (!m_recording || !m_writer)
            return;
        written = m_writer->WriteFrame(header, headerLength, frame.width, frame.height, frame.frameRate, frame);
    }
    // After the end or a stall failure nothing more is reported for this stream.
    if (!m_pos || m_ended)
        return;
    // A writer result of -2 (no disk space) is reported as position -2, followed by the ordinary
    // progress report.
    if (written == -2)
        m_pos(handle, int(m_total.load()), -2, m_user);
    // Progress is the received byte count against the total from SetTotal.
    m_pos(handle, int(m_total.load()), int(m_received.load()), m_user);
}

void CFerrundStream::OnData(int handle, const uint8_t *data, int length)
{
    if (!data || length <= 0 || !m_parser)
        return;
    // The 64-bit sum cannot wrap: with total 1000, received 900 and length 300, the sum 1200 is
    // capped to 1000. If SetTotal was never called, received stays 0.
    const uint32_t total = m_total;
    const uint64_t sum = uint64_t(m_received) + uint64_t(length);
    m_received = uint32_t(sum < total ? sum : total);
    // Any chunk refreshes the idle clock, even one the parser then rejects.
    m_lastData = int64_t(time(nullptr));
    const FerrundParserApi *api = FerrundParserLibrary::Get();
    // A rejected chunk yields no frames.
    if (api->input(m_parser, data, length) != 0)
        return;
    StreamParserFrame frame;
    while (api->nextFrame(m_parser, &frame) == 0) {
        // Checked for each frame because a stop on another thread can end the recording mid-loop;
        // with neither consumer left, draining stops.
        if (!m_data && !IsRecording())
            break;
        // Skips frames with a negative length or with bytes but no pointer; an empty frame with a
        // null pointer passes.
        if (frame.length < 0 || (frame.length > 0 && !frame.data))
            continue;
        EmitFrame(handle, frame);
    }
}

void CFerrundStream::OnVendorPosition(int handle, int total, int position)
{
    // -1 is the end. The file is closed first unless a stall already ended the stream, so it is
    // complete when the end is reported.
    if (position == -1) {
        if (!m_ended)
            StopRecord();
        ReportEnd(handle);
        return;
    }
    // A download reports its own progress from its data; a playback hands the vendor's on.
    if (!IsRecording() && m_pos && !m_ended)
        m_pos(handle, total, position, m_user);
}

// Defaults trace: data last at 100, calls at 100, 116 and 132. 116 passes the 15 s gap but has
// only 16 s idle; 132 has 32 s idle, over 30, and fails.
void CFerrundStream::CheckStall(int, int64_t now)
{
    if (!IsRecording() || m_ended)
        return;
    // The first call after StartRecord only sets the baseline, so the first real check comes
    // s_checkSeconds later.
    if (m_lastCheck == 0)
        m_lastCheck = now;
    if (now - m_lastCheck > s_checkSeconds) {
        m_lastCheck = now;
        // Setting m_ended here makes a later vendor end neither stop the recording again nor be
        // reported.
        if (now - m_lastData > s_idleSeconds && !m_ended.exchange(true))
            StopRecord();
    }
}
