#pragma once

#include <QByteArray>
#include <atomic>
#include <cstdint>

class CDecodeChannel;
class CNetSdkWrapper;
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
    int DataCount() const { return dataCount; }
    bool ReplayActive() const { return replayActive != 0; }

    // The clock of recording times and file names (seconds since 1970); tests set it.
    static void SetClock(int32_t (*now)());
    static int32_t Now();

private:
    CDecodeChannel *Channel_() const;
    CNetSdkWrapper *Wrapper() const;
    void ReleasePort();
    void Reset();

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
    uint8_t stalled = 0;
    uint8_t graceCheck = 0;
    std::atomic<int> dataCount{0};
    int lastDataCount = 0;
    std::atomic<int> replayActive{0};
};
