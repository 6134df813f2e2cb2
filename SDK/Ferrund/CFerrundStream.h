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
    // The vendor reported a playback position, or (-1) the end: a download's file is closed
    // before its end is reported, so the caller finds it whole.
    void OnVendorPosition(int handle, int total, int position);
    // A download: its expected size and its file. False when the file cannot be written.
    void SetTotal(uint32_t total) { m_total = total; }
    bool StartRecord(const char *path);
    void StopRecord();
    bool IsRecording();
    // The watchdog's look at a download at the given time (seconds): one that has had no data
    // for s_idleSeconds, looked at every s_checkSeconds, has failed. Its file is closed and
    // nothing more is reported, no end either: the caller takes the silence for the failure.
    void CheckStall(int handle, int64_t now);

    // The login the stream belongs to and whether it is live (else playback or download); set
    // before the stream is shared.
    void SetOwner(int login, bool live)
    {
        m_login = login;
        m_live = live;
    }
    int Login() const { return m_login; }
    bool IsLive() const { return m_live; }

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
    std::atomic<bool> m_ended{false}; // the end was reported (once), or the download failed
    int m_login = 0;
    bool m_live = false;
    std::atomic<int64_t> m_lastData{0};
    std::atomic<int64_t> m_lastCheck{0};
};
