#pragma once
// One port of the play library: a fed stream or a local file, decoded on the port's own
// thread, with its pictures handed to the caller's callback. Stop and close wait for a
// callback in progress, so none arrives after they have returned.

#include "platform/playsdk/CColorAdjust.h"
#include "platform/playsdk/CDataRecorder.h"
#include "platform/playsdk/CPicturePool.h"
#include "platform/playsdk/CStreamFramer.h"
#include "platform/playsdk/IPlaySource.h"
#include "platform/playsdk/PlayApi.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CPlayPort
{
public:
    explicit CPlayPort(int port);
    ~CPlayPort();
    CPlayPort(const CPlayPort &) = delete;
    CPlayPort &operator=(const CPlayPort &) = delete;

    bool SetStreamOpenMode(int mode);
    bool OpenStream(int bufferSize, int mode, PlayApi_DecodeCallback cb, void *user);
    bool OpenFile(const std::string &path, PlayApi_FileEndCallback endCb, PlayApi_DecodeCallback cb, void *user);
    // Closes a stream or a file; false when called from the port's own callback.
    bool Close();
    bool InputData(const uint8_t *data, int length, int dataType);
    bool StartPlay();
    bool StopPlay();

    bool SetFileEndCallback(PlayApi_FileEndCallback cb, void *user);
    bool SetPasswordCallback(PlayApi_NeedPasswordCallback cb, void *user);
    bool Pause(bool pause);
    bool Fast();
    bool Slow();
    bool StepForward();
    bool StepBack();
    float Position();
    bool SetPosition(float position);

    bool SetSound(bool on);
    bool IsSoundOn();
    bool SetVolume(int volume);
    int Volume();
    bool SetDisplayBuf(int frames);
    bool CatchPic(const std::string &path, int picType);
    bool SetColor(int brightness, int contrast, int saturation, int hue);
    bool GetColor(int &brightness, int &contrast, int &saturation, int &hue);
    int BufferValue(int bufferType);
    int SourceRemain();
    bool ResetBuffer(int bufferType);
    bool ResetSource();
    bool Refresh();
    bool QueryInfo(int command, char *buf, int size, int *length);
    bool IsH265();
    bool StartRecord(const std::string &path, int type);
    bool StopRecord();
    bool SetParam(int param, int value);
    // Threads of the video decoder as last opened (diagnostics and tests).
    int DecodeThreads() const { return m_decodeThreads; }

    // In this port's decode callback, given the bytes it was handed: a hold that keeps that picture,
    // unchanged, until ReleasePicture; null for any other bytes or outside the callback.
    void *HoldPicture(const char *bytes);
    // Lets a hold go, on any thread, also after the port has closed.
    static void ReleasePicture(void *hold);

private:
    enum { MaxSpeed = 4 };
    // Opens the port on a file source or, without one, on fed data; m_life is held.
    bool Begin(std::unique_ptr<IPlaySource> source, bool live, int bufferSize, PlayApi_DecodeCallback cb,
               PlayApi_FileEndCallback endCb, void *user);
    void SetCallbacks(PlayApi_DecodeCallback cb, PlayApi_FileEndCallback endCb, void *user);
    bool SetPlaying(bool on);
    bool ChangeSpeed(int step);
    void Run();
    bool HasWork() const;
    bool TakeFrame(PlayFrame &frame);
    void Process(PlayFrame &frame);
    void PlayAudio(const PlayFrame &frame);
    void DeliverPicture(int width, int height, int64_t ptsMs);
    // Hands the picture to the decode callback when pictures are let through; false when not.
    bool Hand(const std::shared_ptr<const PlayPicture> &picture, int stamp);
    void Pace(const PlayFrame &frame);
    void DeliverLast();
    void EndOfFile();
    void StartThread();
    bool OnOwnThread() const;
    // Runs f under m_mutex when the port is open and wakes the decode thread; false when closed.
    template <typename F>
    bool WhenOpen(F f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open)
            return false;
        f();
        m_cv.notify_all();
        return true;
    }
    // Runs f holding m_cbMutex, or as it is on the port's own thread, whose callback holds it.
    template <typename F>
    void UnderCallbackLock(F f)
    {
        if (OnOwnThread()) {
            f();
        } else {
            std::lock_guard<std::mutex> lock(m_cbMutex);
            f();
        }
    }
    void ClearQueue();
    // Live only, under m_mutex. How long a picture may be overdue; the time of one frame.
    std::chrono::steady_clock::duration BacklogLimit() const;
    std::chrono::steady_clock::duration FrameInterval() const;
    bool Late(const PlayFrame &frame, std::chrono::steady_clock::time_point now) const;
    // Drops what waits up to the first key frame still on time, counting the pictures; with none
    // left, queues again from the next key frame that comes.
    void SkipLate(std::chrono::steady_clock::time_point now);
    // Frames that waited for the start (or the end of a pause) are due from now, one by one.
    void RestartDues(std::chrono::steady_clock::time_point now);

    const int m_port;
    std::mutex m_life;    // serialises open, close, start and stop
    std::mutex m_cbMutex; // held while a callback runs
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};
    std::atomic<bool> m_closing{false}; // set before the thread is joined: it waits no more for a turn

    // Under m_mutex.
    bool m_open = false;
    bool m_quit = false;
    bool m_playing = false;
    bool m_paused = false;
    bool m_live = true;
    bool m_fileEnded = false;
    bool m_refresh = false;
    bool m_interrupt = false;
    bool m_flush = false;        // a seek happened: the decoder starts over
    bool m_queueWaitKey = false; // live overflow or reset: queue again from the next key frame
    bool m_skipping = false;     // the wait for the key frame is a skip: its frames are counted
    int64_t m_skipped = 0;       // video frames skipped since the port opened
    std::chrono::steady_clock::time_point m_lastDue{};
    int m_steps = 0;
    int m_speed = 0;
    int m_openMode = 0;
    int m_bufferSize = 0;
    int m_displayBuf = 0;
    int64_t m_queueBytes = 0;
    int64_t m_skipBeforeMs = -1;
    std::deque<PlayFrame> m_queue;
    CStreamFramer m_framer;
    std::unique_ptr<IPlaySource> m_source;
    std::unique_ptr<CDataRecorder> m_recorder;
    CColorAdjust m_color;
    bool m_sound = false;
    bool m_audioOnly = false; // opened without a picture callback
    int m_rawAudioCodec = PLAYAPI_AUDIO_ALAW;
    int m_volume = 0xFFFF;
    uint32_t m_lastStamp = 0;
    bool m_haveStamp = false;
    bool m_h265 = false;
    int64_t m_lastPtsMs = -1;
    int m_sharedFrameRate = 25;

    // Under m_cbMutex.
    bool m_deliver = false;
    PlayApi_DecodeCallback m_cb = nullptr;
    void *m_user = nullptr;
    PlayApi_FileEndCallback m_endCb = nullptr;
    void *m_endUser = nullptr;
    PlayApi_NeedPasswordCallback m_pwdCb = nullptr;
    void *m_pwdUser = nullptr;
    std::shared_ptr<const PlayPicture> m_delivering; // in the callback, for HoldPicture

    // Decode thread only.
    std::unique_ptr<class CVideoDecoder> m_decoder;
    bool m_waitKey = true;
    int m_frameRate = 25;
    int64_t m_prevPtsMs = -1;
    int m_pictureWidth = 0, m_pictureHeight = 0; // of the last decoded picture
    std::atomic<int> m_decodeThreads{1};
    std::chrono::steady_clock::time_point m_nextDue;
    std::vector<uint8_t> m_work; // the next picture is decoded here
    const std::shared_ptr<CPicturePool> m_pool = CPicturePool::Create();

    // Under m_picMutex: the last picture, for snapshots and redraws.
    std::mutex m_picMutex;
    std::shared_ptr<const PlayPicture> m_last;
};
