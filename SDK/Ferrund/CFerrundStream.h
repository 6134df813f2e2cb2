#pragma once

#include "SDK/Ferrund/CDecodeConvert.h"
#include "SDK/common/QuvoSdk.h"
#include "platform/vendor/common/VendorCallGate.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>

// One live stream, playback or download of the Ferrund adapter: the vendor's raw bytes go
// through the stream parser; each frame goes to the caller behind the family's header (two
// calls: header, then frame) and, for a download, into the recording writer with the progress
// reported to the caller.
class CFerrundStream
{
public:
    CFerrundStream(StreamDataCallback data, PlayPosCallback pos, void *user);
    ~CFerrundStream();

    // Raw bytes of the vendor's data thread.
    void OnData(int handle, const uint8_t *data, int length);
    // The vendor reported a playback position, or (-1) the end.
    void OnVendorPosition(int handle, int total, int position);
    // A download: its expected size and its file. False when the file cannot be written.
    void SetTotal(uint32_t total) { m_total = total; }
    bool StartRecord(const char *path);
    void StopRecord();
    bool IsRecording();
    // The watchdog's look at a download at the given time (seconds): one that has had no data
    // for s_idleSeconds is ended, looked at every s_checkSeconds.
    void CheckStall(int handle, int64_t now);

    // Every call into the stream from the vendor's threads passes it; a stop closes it.
    VendorCallGate gate;

    static std::atomic<int> s_checkSeconds;
    static std::atomic<int> s_idleSeconds;

private:
    void EmitFrame(int handle, const StreamParserFrame &frame);
    void ReportEnd(int handle);

    const StreamDataCallback m_data;
    const PlayPosCallback m_pos;
    void *const m_user;
    void *m_parser = nullptr;

    std::mutex m_recordMutex; // the writer, between the data thread and the stop
    std::unique_ptr<CDecodeConvert> m_writer;
    bool m_recording = false;

    std::atomic<uint32_t> m_total{0};
    std::atomic<uint32_t> m_received{0};
    std::atomic<bool> m_ended{false};       // the end was reported (once)
    std::atomic<int64_t> m_lastData{0};
    std::atomic<int64_t> m_lastCheck{0};
};
