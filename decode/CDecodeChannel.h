#pragma once

#include <QObject>
#include <QPoint>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

struct DecodeWndRef;
struct DrawBackPair;

// One port of a play library: takes a compressed stream, has it decoded and hands every picture
// to NewPlayer for each window that shows the channel.
//
// Locking: `mutex` guards `windows` and is held while a picture is handed on, so a window that
// leaves the channel is never drawn into afterwards.
class CDecodeChannel : public QObject
{
    Q_OBJECT
public:
    explicit CDecodeChannel(int port);
    ~CDecodeChannel() override;

    // Window operations. A window added in the GUI thread is alive then; one added from another
    // thread is named by its handle (0 for none) and may have gone already. It may go at any time.
    virtual void AddWindow(QObject *window, intptr_t handle, int kind);
    virtual int RemoveWindow(QObject *window, int unused);
    virtual void RemoveAllWindows();
    virtual bool HasWindow(QObject *window);
    virtual int GetWindowCount();
    virtual void SetDrawRect(QObject *window, QPoint from, QPoint to);
    virtual void SetDrawBack(QObject *window, DrawBackPair *pair);
    virtual void SetDisplayRegion(QObject *window, QPoint topLeft, QPoint bottomRight, bool enable);

    // A stream shown in a window: the window added, the stream opened for adapter `adapterFac` and
    // play started. False when a step fails; the channel is left closed and without windows then.
    bool PlayStreamIn(QObject *window, intptr_t windowHandle, int kind, int adapterFac, bool live);
    // The end of what PlayStreamIn began: play stopped, the stream closed, every window taken off.
    void EndStreamPlay();

    // Play operations; most take a leading reserved int that nothing reads.
    virtual bool OpenStream(int reserved, int adapterFac, bool live) = 0;
    virtual bool CloseStream(int reserved) = 0;
    virtual bool OpenFile(int reserved, int ignored, const char *fileName) = 0;
    virtual bool CloseFile(int reserved) = 0;
    virtual bool StartPlay(intptr_t windowHandle) = 0;
    virtual bool StopPlay(int reserved, int unused) = 0;
    virtual bool InputData(int reserved, const unsigned char *data, int length, int dataType) = 0;
    virtual bool PlaySound(int reserved) = 0;
    virtual bool StopSoundShare(int reserved) = 0;
    virtual bool CatchPic(int reserved, const char *fileName, int picType) = 0;
    virtual bool SetColor(int reserved, int brightness, int contrast, int saturation, int hue) = 0;
    virtual bool GetColor(int reserved, int *brightness, int *contrast, int *saturation, int *hue) = 0;
    virtual bool PlayFast(int reserved) = 0;
    virtual bool PlaySlow(int reserved) = 0;
    virtual bool Pause(int reserved, bool pause) = 0;
    virtual bool SetPlayPos(int reserved, float position) = 0;
    virtual float GetPlayPos(int reserved) = 0;
    virtual bool OneByOne(int reserved) = 0;
    virtual bool OneByOneBack(int reserved) = 0;
    virtual int GetBufferValue(int reserved, int bufferType) = 0;
    virtual int GetSourceBufferRemain(int reserved) = 0;
    virtual bool ResetSourceBuffer(int reserved) = 0;
    virtual bool ResetBuffer(int reserved) = 0;
    virtual bool RefreshPlay(int reserved) = 0;
    virtual bool QueryInfo(int reserved, int command, char *buffer, int size, int *length) = 0;
    virtual bool GetH265() = 0;
    virtual bool StartDataRecord(int reserved, const char *fileName, int type) = 0;
    virtual bool StopDataRecord(int reserved) = 0;
    virtual bool SetVolume(int reserved, int volume) = 0;
    virtual int GetVolume(int reserved) = 0;
    virtual bool SetParam(int reserved, int param, int value) = 0;
    virtual bool SetFileEndCallBack(int reserved, void *callback, void *user) = 0;
    virtual bool SetNeedDecodePasswordCallbackFun(int reserved, void *callback, void *user) = 0;

    // Play-library thread: one decoded I420 picture, lent for the call (each window copies it) or
    // shared (each window keeps it).
    void OnDecodedFrame(const uint8_t *bytes, int count, int width, int height);
    void OnDecodedFrame(const std::shared_ptr<const uint8_t> &picture, int count, int width, int height);

    bool IsOpen() const { return isOpen; }
    int PlayFac() const { return playFac; }
    int Port() const { return port; }

protected:
    // Under `mutex`: emits a NewPlayer signal for every window.
    void EmitForAllWindows(void (*emitFor)(DecodeWndRef *));
    // Under `mutex`: has the window's sig_VideoResize emitted with the size in the GUI thread.
    void TellWindowSize(DecodeWndRef *ref, int width, int height);
    // Under `mutex`: takes the window off the channel; the caller erases the entry.
    void LeaveWindow(DecodeWndRef *ref);
    // Sizes every window for a picture and hands it on with input(player, window).
    template <class Input>
    void HandOn(int width, int height, Input input);

    std::atomic<bool> isOpen{false};
    std::atomic<int> playFac{0};
    int lastWidth = 0;
    int lastHeight = 0;
    const int port;
    std::mutex mutex; // a standard mutex: visible to the thread sanitizer
    std::map<QObject *, DecodeWndRef *> windows;
};
