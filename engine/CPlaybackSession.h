#pragma once

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/CStallDetector.h"
#include "engine/CTickThread.h"
#include "model/Series_Play_Info_t.h"
#include "model/TimePlaybackInfo.h"

class CDecodeChannel;
class CNetSdkWrapper;
class IPlaybackListener;

// One recording stream of a device channel: a file or a time span played into a playback window,
// or downloaded to a local file. Driven by the playback module's thread; the adapter's callbacks,
// the session's progress thread and the module's poll thread read and write its plain fields.
class CPlaybackSession
{
public:
    enum Mode { PlayFile = 0, PlayTime = 1, DownloadFile = 2, DownloadTime = 3 };
    enum Event { EventPosition = 3, EventDownloadFailed = 7 };
    enum { PositionEnd = 10000, WindowChannelBase = 75 };

    explicit CPlaybackSession(IPlaybackListener *listener);
    ~CPlaybackSession();
    CPlaybackSession(const CPlaybackSession &) = delete;
    CPlaybackSession &operator=(const CPlaybackSession &) = delete;

    void SetLocalPath(const QByteArray &path) { localPath = path; }
    void SetOpenAfterStop(bool open) { openAfterStop = open; }
    // The adapter's handle, 0 on failure (an unknown device too).
    int StartByFile(bool download, const Series_Play_Info_t &info, bool byTimeSpan, int permille);
    int StartByTime(bool download, const TimePlaybackInfo &info);
    bool SeekFile(int permille, const Series_Play_Info_t &info, bool restart);
    bool SeekTime(const TimePlaybackInfo &info, bool restart);
    bool TogglePause();
    bool SetSpeed(int direction, int level);
    bool Stop();
    // 0 nothing to report, 1 the data stopped, 2 they flow again.
    int PollStall();

    int Handle() const { return handle; }
    int GetMode() const { return mode; }
    bool IsDownload() const { return isDownload; }
    int SessionId() const { return sessionId; }
    int DeviceId() const { return deviceId; }
    int Channel() const { return channel; }
    int Total() const { return total; }
    bool IsPaused() const { return paused; }
    // Passes of the progress thread that looked at a running stream (tests wait for them).
    int ProgressPasses() const { return progressPasses; }

    // Adapter threads.
    void OnPlayPos(int totalValue, int currentValue);
    int OnStreamData(int dataType, const char *data, int length);

    // The clock of positions and silence checks (seconds since 1970); tests step it.
    static void SetClock(int32_t (*now)());
    static int32_t Now();
    // Seconds without a callback after which a download is taken as ended (30).
    static void SetSilenceSeconds(int seconds);

private:
    void Reset();
    // The common first steps of a start: the request's source, the device's login and adapter, the
    // adapter's wrapper; null (and the session idle) when the device or the wrapper is missing.
    CNetSdkWrapper *BeginStart(int startMode, int device, int channelIndex, int session, int *loginHandle);
    CNetSdkWrapper *Wrapper() const;
    // The decode channel of the session's window, null without a window; OpenChannel only when open.
    CDecodeChannel *WindowChannel() const;
    CDecodeChannel *OpenChannel() const;
    // Adds the window to its decode channel and starts play there; false when any of it fails.
    bool BindWindow(intptr_t window, intptr_t windowHandle);
    void ReleaseWindow();
    void StartProgress();
    void StopProgress();
    static void ProgressMain(intptr_t self);
    void ProgressLoop();
    bool GetPosition(int32_t now, int *value);
    void Report(int event, int value);

    std::atomic<int> mode{0};
    IPlaybackListener *const listener;
    std::atomic<int> sessionId{0};
    std::atomic<int> handle{0};
    std::atomic<bool> isDownload{false};
    std::atomic<int> deviceId{0};
    std::atomic<int> channel{0};
    std::atomic<int> window{-1};
    std::atomic<bool> paused{false};
    QByteArray localPath;
    std::atomic<int> total{0};
    std::atomic<int> current{0};
    std::atomic<int> fac{0};
    std::atomic<bool> byTimeSpan{false};
    std::atomic<int> lastPermille{0};
    CTickThread progressThread; // from a successful start to the stop
    std::atomic<int32_t> lastReportTime{0};
    std::atomic<int32_t> startTime{0};
    std::atomic<int32_t> endTime{0};
    std::atomic<int32_t> lastCallbackTime{0};
    std::atomic<bool> endReported{false};
    std::atomic<bool> openAfterStop{false};
    std::atomic<bool> silenceReported{false}; // the silence of a download is reported once
    CStallDetector stall; // not reset by a restart: a stall told before ends when the data flow again
    std::atomic<int> progressPasses{0};
};
