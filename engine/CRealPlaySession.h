#pragma once

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "engine/CStallDetector.h"
#include "engine/CTickThread.h"

class CDecodeChannel;
class CNetSdkWrapper;
class CRealPlayMdl;
class QObject;
struct DrawBackPair;

// The live stream of one device channel: the adapter stream, the decode channel it feeds and the
// windows that show it. Called by the live-video module's thread and, for its local recording, by the
// module's disk-space thread, the two kept apart by the module's handler lock; the adapter's stream
// thread only reaches InputData.
class CRealPlaySession
{
public:
    CRealPlaySession(int deviceId, int channel);
    ~CRealPlaySession();
    CRealPlaySession(const CRealPlaySession &) = delete;
    CRealPlaySession &operator=(const CRealPlaySession &) = delete;

    enum { StartFailed = -10009 };

    int Start(QObject *window, intptr_t windowHandle, int windowId, int windowKind);
    int Stop(QObject *window, intptr_t windowHandle);
    int SwitchStream();
    void AddWindow(QObject *window, intptr_t windowHandle, int windowKind);
    void MoveWindow(QObject *oldWindow, QObject *newWindow);
    int GetWindowCount();
    bool HasWindow(QObject *window);

    bool OpenSound(int deviceAudio);
    bool CloseSound();
    bool SetColor(int brightness, int contrast, int saturation, int hue);
    bool GetColor(int *brightness, int *contrast, int *saturation, int *hue);
    bool SetVolume(int level);
    bool GetVolume(int *level);
    void SetDrawRect(QObject *window, int x1, int y1, int x2, int y2);
    void SetDisplayRegion(QObject *window, int x1, int y1, int x2, int y2, bool enable);
    void SetDrawBack(QObject *window, DrawBackPair *pair);
    bool CatchPic(const char *path, int format);
    // Records the stream into a new file in `dir` (created when missing); format -1 keeps the last
    // one: 1 AVI, 2 MP4, other the raw stream. False without a folder, device or decode channel, when
    // the path would be longer than the 255 bytes it is reported in, or when the play library refuses.
    bool StartRecord(int format, const QByteArray &dir);
    void StopRecord();

    // Adapter stream thread.
    int InputData(int handle, int dataType, const char *data, int length);

    // Instant replay: the device's recording of the last minutes in place of the live stream, on the
    // same window. StartReplay gives the playback handle (0 when it could not start: the live stream
    // is back then); CloseReplay 1 when the adapter confirmed the stop (live comes back either way).
    int StartReplay(QObject *window, intptr_t windowHandle, CRealPlayMdl *owner);
    int CloseReplay(bool restoreLive = true);
    bool PauseReplay(bool pause);
    // The window the replay plays in, and that live comes back to.
    bool IsReplayWindow(QObject *window) const { return replayActive && window == savedWindow; }
    // Restarts the replay at `permille` of its span; false when it did not, and then its stream may
    // be gone: the caller closes the replay.
    bool SeekReplay(int permille);
    // The time of the picture the decode channel shows.
    bool GetPlayTime(int32_t *out);
    // Adapter playback thread: the replay's position callback said it ended.
    void OnReplayEnded(int handle);
    bool ReplayPositionsRunning() const { return posThread.IsRunning(); }

    // Stall watchdog: 0 nothing to report, 1 the stream has just stalled, 2 it delivers again.
    int CheckStall();

    int DeviceId() const { return deviceId; }
    int Channel() const { return channel; }
    int StreamHandle() const { return streamHandle; }
    int StreamType() const { return streamType; }
    void SetStreamType(int type) { streamType = type; }
    int DecodeIndex() const { return decodeIndex; }
    bool IsRecording() const { return recording; }
    int32_t RecordStart() const { return recordStart; }
    int32_t RecordEnd() const { return recordEnd; }
    QByteArray RecordFile() const { return recordFile; }
    QByteArray RecordDir() const { return recordDir; }
    int DataCount() const { return stall.Counted(); }
    bool ReplayActive() const { return replayActive != 0; }
    int32_t ReplayStart() const { return replayStart; }
    int32_t ReplayEnd() const { return replayEnd; }

    // The clock of recording times and file names (seconds since 1970); tests set it.
    static void SetClock(int32_t (*now)());
    static int32_t Now();

private:
    CDecodeChannel *Channel_() const;
    CNetSdkWrapper *Wrapper() const;
    void ReleasePort();
    void Reset();
    // The live stream again where the replay was, as it was.
    void RestoreLive();
    static void PosMain(intptr_t self);
    void PosLoop();

    const int deviceId;
    const int channel;
    std::atomic<int> streamHandle{0};
    int streamType = 0;
    std::atomic<int> decodeIndex{-1};
    std::atomic<bool> recording{false};
    int32_t recordStart = 0;
    int32_t recordEnd = 0;
    QByteArray recordFile;
    QByteArray recordDir;
    int recordFormat = 0;
    int fac = 0;
    int loginHandle = 0;
    CStallDetector stall; // the first check after a start is forgiven
    std::atomic<int> replayActive{0};
    std::atomic<CRealPlayMdl *> owner{nullptr};
    CTickThread posThread; // replay positions, once a second, while a replay runs
    std::atomic<int32_t> replayStart{0};
    std::atomic<int32_t> replayEnd{0};
    QObject *savedWindow = nullptr;
    intptr_t savedWindowHandle = 0;
    int savedStreamType = 0;
};
