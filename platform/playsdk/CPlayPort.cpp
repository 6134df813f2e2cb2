/*
 * Runs one play port: fed bytes are cut into frames by m_framer and queued, or a file source is
 * read, and a thread started by Begin waits on m_cv, takes one frame at a time, decodes it and
 * hands decoded pictures to the decode callback through the picture pool. Three mutexes split the
 * state: m_mutex guards the queue and play flags, m_cbMutex is held across every callback so that
 * stop and close wait for one in progress, and m_picMutex guards the last picture. Live streams
 * drop overdue frames up to the next key frame; files are paced by their timestamps and the speed.
 * A port must be opened, then started with StartPlay, before pictures reach the callback; Close
 * joins the thread.
 */
#include "platform/playsdk/CPlayPort.h"

#include "platform/playsdk/CAudioDecoder.h"
#include "platform/playsdk/CDecodeSlots.h"
#include "platform/playsdk/CDelayProbe.h"
#include "platform/playsdk/CFramedFileSource.h"
#include "platform/playsdk/CMediaFileSource.h"
#include "platform/playsdk/CSnapshotWriter.h"
#include "platform/playsdk/CSoundSink.h"
#include "platform/playsdk/CVideoDecoder.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Used by Begin when the caller passes no positive size: the cap, in bytes, on what may wait in
// the queue.
const int DefaultBufferSize = 8 * 1024 * 1024;
// A live picture is shown at most this long after it is due (four frames at 25 fps): one later
// than that is skipped with what follows up to the next key frame, so the window shows what
// happens now.
const std::chrono::milliseconds LiveBacklog(160);
// However fast frames come, no more than this many wait.
const int LiveQueueFrames = 50;
// Passed to every decode callback as its frame type.
const int FrameTypeI420 = 3;
// Sample rate given to the sound sink with every block of decoded PCM, whatever the frame's codec.
const int SoundRate = 8000;

} // namespace

CPlayPort::CPlayPort(int port) : m_port(port)
{
}

CPlayPort::~CPlayPort()
{
    // On a port that is already closed Close returns at once.
    Close();
}

bool CPlayPort::OnOwnThread() const
{
    // m_threadId is set by the thread itself as its first step and cleared by Close after the
    // join, so this is false before the thread runs and after it has gone.
    return std::this_thread::get_id() == m_threadId.load();
}

void CPlayPort::StartThread()
{
    // Cleared before the thread starts, so a port closed before can run again; otherwise Run's
    // wait would end at once.
    m_quit = false;
    m_closing = false;
    // The lambda captures this: the thread must be joined, by Close or the destructor, before the
    // port goes away.
    m_thread = std::thread([this] {
        m_threadId = std::this_thread::get_id();
        Run();
    });
}

bool CPlayPort::SetStreamOpenMode(int mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_openMode = mode;
    return true;
}

bool CPlayPort::OpenStream(int bufferSize, int mode, PlayApi_DecodeCallback cb, void *user)
{
    std::lock_guard<std::mutex> life(m_life);
    // Only PLAYAPI_STREAM_LIVE makes the stream live; any other mode is paced, so InputData
    // refuses data while the buffer is full.
    return Begin(nullptr, mode == PLAYAPI_STREAM_LIVE, bufferSize, cb, nullptr, user);
}

bool CPlayPort::OpenFile(const std::string &path, PlayApi_FileEndCallback endCb, PlayApi_DecodeCallback cb, void *user)
{
    std::lock_guard<std::mutex> life(m_life);
    if (path.empty())
        return false;
    std::unique_ptr<IPlaySource> source;
    // Recognised framed files get their own reader; every other path is tried as a media file, and
    // a failure to open either leaves the port closed.
    if (CFramedFileSource::Recognise(path)) {
        auto framed = std::make_unique<CFramedFileSource>();
        if (!framed->Open(path))
            return false;
        source = std::move(framed);
    } else {
        auto media = std::make_unique<CMediaFileSource>();
        if (!media->Open(path))
            return false;
        source = std::move(media);
    }
    return Begin(std::move(source), false, 0, cb, endCb, user);
}

bool CPlayPort::Begin(std::unique_ptr<IPlaySource> source, bool live, int bufferSize, PlayApi_DecodeCallback cb,
                      PlayApi_FileEndCallback endCb, void *user)
{
    // Refused from the port's own callback, where the port is open and its running thread could
    // not be started again.
    if (OnOwnThread())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_open)
            return false;
        m_open = true;
        m_live = live;
        // A stream opened without a picture callback is audio only: InputData takes bare audio for
        // it and Late never drops its frames.
        m_audioOnly = !cb && !source;
        m_rawAudioCodec = PLAYAPI_AUDIO_ALAW;
        m_source = std::move(source);
        m_bufferSize = bufferSize > 0 ? bufferSize : DefaultBufferSize;
        // Every play state is reset so that nothing of the stream before, such as a pause, pending
        // steps, a speed or a pending seek, carries over.
        m_playing = m_paused = m_fileEnded = m_refresh = m_interrupt = m_flush = m_queueWaitKey = false;
        m_skipping = false;
        m_skipped = 0;
        m_steps = m_speed = 0;
        m_haveStamp = m_h265 = false;
        // -1 means no time yet: Position, StepBack and DeliverPicture treat negative values as
        // unknown.
        m_lastPtsMs = m_skipBeforeMs = -1;
        m_framer.Reset();
        ClearQueue();
    }
    // The old picture is swapped out under m_picMutex and let go only when before leaves scope, so
    // its release into the pool runs without m_picMutex held.
    std::shared_ptr<const PlayPicture> before;
    {
        // A new stream or file must not snapshot or redraw the picture of the one before.
        std::lock_guard<std::mutex> lock(m_picMutex);
        m_last.swap(before);
    }
    // The callbacks are set with m_deliver cleared: no picture reaches the callback until
    // StartPlay.
    SetCallbacks(cb, endCb, user);
    StartThread();
    return true;
}

void CPlayPort::SetCallbacks(PlayApi_DecodeCallback cb, PlayApi_FileEndCallback endCb, void *user)
{
    std::lock_guard<std::mutex> lock(m_cbMutex);
    m_deliver = false;
    m_cb = cb;
    m_user = user;
    m_endCb = endCb;
    m_endUser = user;
}

bool CPlayPort::Close()
{
    // Closing from inside the port's own callback would wait for itself.
    if (OnOwnThread())
        return false;
    std::lock_guard<std::mutex> life(m_life);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open)
            return false;
        // m_quit ends Run's wait and its loop; clearing m_playing makes HasWork false meanwhile.
        m_quit = true;
        m_playing = false;
    }
    // m_closing lets a thread waiting for a decode turn give up; Wake stirs the shared slots so it
    // checks, and notify_all ends a wait on m_cv, in Run or in Pace.
    m_closing = true;
    CDecodeSlots::Instance().Wake();
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // Cleared after the join, so OnOwnThread is false on every thread until the next start.
    m_threadId = std::thread::id();
    // The callbacks are cleared under m_cbMutex only after the thread has gone, so none runs after
    // Close returns.
    SetCallbacks(nullptr, nullptr, nullptr);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
    m_sound = false;
    // The source and the recorder are released after the join, when no thread uses them.
    m_source.reset();
    m_recorder.reset();
    m_framer.Reset();
    ClearQueue();
    return true;
}

void CPlayPort::ClearQueue()
{
    m_queue.clear();
    m_queueBytes = 0;
    // m_lastDue is reset so the next queued picture is due now, not one interval after a frame
    // that has gone.
    m_lastDue = {};
}

bool CPlayPort::InputData(const uint8_t *data, int length, int)
{
    // The third parameter, the data type, is not used.
    if (!data || length <= 0)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A port playing a file takes no fed data.
    if (!m_open || m_source)
        return false;
    // A paced stream keeps its bytes: the caller feeds them again when the buffer has room.
    if (!m_live && m_queueBytes + int64_t(m_framer.Pending()) + length > m_bufferSize)
        return false;
    // Bare audio is told from framed data by the three-byte prefix 0 0 1: only when the framer
    // holds no partial frame and the bytes do not begin with it is the whole buffer queued as one
    // audio frame, in the codec chosen by SetParam.
    if (m_audioOnly && m_framer.Pending() == 0 && !(length >= 3 && data[0] == 0 && data[1] == 0 && data[2] == 1)) {
        // A port without pictures (talk audio) also takes bare G.711 as the device sends it.
        PlayFrame audio;
        audio.kind = PlayFrame::Audio;
        audio.audioCodec = m_rawAudioCodec;
        audio.payload.assign(data, data + length);
        // Counted in m_queueBytes like any frame, so TakeFrame's subtraction keeps the count even.
        m_queueBytes += length;
        m_queue.push_back(std::move(audio));
        m_cv.notify_all();
        return true;
    }
    // The framer keeps any tail that is not yet a whole frame; Next yields each complete one in
    // order.
    m_framer.Push(data, size_t(length));
    PlayFrame frame;
    bool added = false;
    const auto now = std::chrono::steady_clock::now();
    while (m_framer.Next(frame)) {
        // Every whole frame is recorded before any live dropping, with the size of the last shown
        // picture, 0 by 0 before the first.
        if (m_recorder) {
            std::lock_guard<std::mutex> pic(m_picMutex);
            m_recorder->Write(frame, m_last ? m_last->width : 0, m_last ? m_last->height : 0);
        }
        if (m_live) {
            // The cap is in bytes against m_bufferSize, or in frames against the larger of the
            // display buffer and LiveQueueFrames; with a display buffer of 10 the frame limit is
            // 50.
            if (m_queueBytes + int64_t(frame.payload.size()) > m_bufferSize
                || int(m_queue.size()) >= std::max(m_displayBuf, LiveQueueFrames)) {
                // However fast frames come, no more wait: drop them and go on from the next key frame.
                for (const PlayFrame &waiting : m_queue)
                    m_skipped += waiting.kind != PlayFrame::Audio;
                ClearQueue();
                // m_skipping makes the frames dropped while waiting for a key frame count as
                // skipped.
                m_queueWaitKey = m_skipping = true;
            } else if (!m_queue.empty() && Late(m_queue.front(), now)) {
                // The decoder has fallen behind: what is overdue goes.
                SkipLate(now);
            }
        }
        // Until a key frame comes, non-key video is dropped; audio still queues.
        if (m_queueWaitKey && frame.kind == PlayFrame::VideoOther) {
            // Counted only when the wait is a skip, not after ResetBuffer or ResetSource.
            if (m_skipping)
                ++m_skipped;
            continue;
        }
        if (frame.kind == PlayFrame::VideoKey)
            m_queueWaitKey = m_skipping = false;
        // Audio is due at once; pictures are spaced one frame interval after the last due time but
        // never before now. At 25 fps, three frames fed together are due at now, now + 40 ms and
        // now + 80 ms.
        frame.dueAt = now;
        if (frame.kind != PlayFrame::Audio) {
            frame.dueAt = std::max(now, m_lastDue + FrameInterval());
            m_lastDue = frame.dueAt;
        }
        m_queueBytes += int64_t(frame.payload.size());
        m_queue.push_back(std::move(frame));
        added = true;
    }
    // One wake for all frames of the call.
    if (added)
        m_cv.notify_all();
    return true;
}

std::chrono::steady_clock::duration CPlayPort::FrameInterval() const
{
    // 1000000 divided by the rate, in microseconds: 25 fps gives 40000 us; a rate of 0 or below
    // counts as 1 fps.
    return std::chrono::microseconds(1000000 / std::max(1, m_sharedFrameRate));
}

std::chrono::steady_clock::duration CPlayPort::BacklogLimit() const
{
    // The larger of 160 ms and the display buffer's length: a display buffer of 6 at 25 fps gives
    // 6 × 40 ms = 240 ms, one of 2 gives 160 ms.
    return std::max<std::chrono::steady_clock::duration>(LiveBacklog, FrameInterval() * m_displayBuf);
}

bool CPlayPort::Late(const PlayFrame &frame, std::chrono::steady_clock::time_point now) const
{
    // Sound alone (talk) is not held to a picture's time.
    return !m_audioOnly && now - frame.dueAt > BacklogLimit();
}

void CPlayPort::SkipLate(std::chrono::steady_clock::time_point now)
{
    // Drops from the front until a key frame that is not itself late; audio in between goes too
    // but is not counted.
    while (!m_queue.empty() && (m_queue.front().kind != PlayFrame::VideoKey || Late(m_queue.front(), now))) {
        m_skipped += m_queue.front().kind != PlayFrame::Audio;
        m_queueBytes -= int64_t(m_queue.front().payload.size());
        m_queue.pop_front();
    }
    // With nothing left, non-key frames are refused until a key frame arrives, and due times start
    // again from now.
    if (m_queue.empty()) {
        m_queueWaitKey = m_skipping = true;
        m_lastDue = {};
    }
}

void CPlayPort::RestartDues(std::chrono::steady_clock::time_point now)
{
    // Due times are worked out afresh, so the first waiting picture is due now and each next one
    // an interval later, as in InputData.
    m_lastDue = {};
    for (PlayFrame &waiting : m_queue) {
        if (waiting.kind == PlayFrame::Audio)
            continue;
        waiting.dueAt = std::max(now, m_lastDue + FrameInterval());
        m_lastDue = waiting.dueAt;
    }
}

bool CPlayPort::StartPlay()
{
    return SetPlaying(true);
}

bool CPlayPort::StopPlay()
{
    return SetPlaying(false);
}

bool CPlayPort::SetPlaying(bool on)
{
    // On the port's own thread, in its callback, m_life is not taken: a Close on another thread
    // may hold it while joining this thread.
    std::unique_lock<std::mutex> life(m_life, std::defer_lock);
    if (!OnOwnThread())
        life.lock();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A closed port is refused before m_deliver changes.
        if (!m_open)
            return false;
    }
    // Pictures are let through before the decode thread is woken, or the first ones would be lost.
    if (on)
        UnderCallbackLock([this] { m_deliver = true; });
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A pause or a step asked for before the start is kept.
        if (on && !m_playing)
            RestartDues(std::chrono::steady_clock::now());
        // Only a real start restarts the due times; a repeated StartPlay leaves them.
        m_playing = on;
        if (!on) {
            m_sound = false;
            // m_interrupt ends a wait in Pace early, and sound goes off with the stop.
            m_interrupt = true;
        }
    }
    // Wakes Run to see the new state; its wait needs m_playing through HasWork.
    m_cv.notify_all();
    // Stopping waits for a picture being handed over; no other follows.
    if (!on)
        UnderCallbackLock([this] { m_deliver = false; });
    return true;
}

bool CPlayPort::SetFileEndCallback(PlayApi_FileEndCallback cb, void *user)
{
    UnderCallbackLock([&] {
        // Both are set under one hold of m_cbMutex, so EndOfFile sees either the old pair or the
        // new one, never a mix.
        m_endCb = cb;
        m_endUser = user;
    });
    return true;
}

bool CPlayPort::SetPasswordCallback(PlayApi_NeedPasswordCallback cb, void *user)
{
    // The streams of this library carry no encryption, so the callback is kept but never due.
    UnderCallbackLock([&] {
        m_pwdCb = cb;
        m_pwdUser = user;
    });
    return true;
}

bool CPlayPort::Pause(bool pause)
{
    // Leaving a pause restarts the due times of queued frames; pending steps are dropped and a
    // wait in Pace ends.
    return WhenOpen([&] {
        if (m_paused && !pause)
            RestartDues(std::chrono::steady_clock::now());
        m_paused = pause;
        m_steps = 0;
        m_interrupt = true;
    });
}

bool CPlayPort::Fast()
{
    return ChangeSpeed(1);
}

bool CPlayPort::Slow()
{
    return ChangeSpeed(-1);
}

bool CPlayPort::ChangeSpeed(int step)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Speed runs from -4 to 4: Pace halves the frame interval per step up and doubles it per step
    // down, so +2 plays four times as fast.
    const int speed = m_speed + step;
    if (!m_open || speed > MaxSpeed || speed < -MaxSpeed)
        return false;
    m_speed = speed;
    m_interrupt = true;
    m_cv.notify_all();
    return true;
}

bool CPlayPort::StepForward()
{
    return WhenOpen([this] {
        // A step pauses playback and lets one more frame through; Run takes one off m_steps for
        // each picture frame it takes.
        m_paused = true;
        ++m_steps;
    });
}

bool CPlayPort::StepBack()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stepping back needs a file with a known duration and the time of a shown picture.
    if (!m_open || !m_source || m_source->DurationMs() <= 0 || m_lastPtsMs < 0)
        return false;
    // At 25 fps with the last picture at 1000 ms, the seek goes to 960 ms, given to the source as
    // a fraction of the duration.
    const int64_t interval = 1000 / std::max(1, m_sharedFrameRate);
    const int64_t target = std::max<int64_t>(0, m_lastPtsMs - interval);
    if (!m_source->Seek(double(target) / double(m_source->DurationMs())))
        return false;
    // m_skipBeforeMs makes DeliverPicture drop pictures before the target and Run not count frames
    // before it as the step; m_flush resets the decoder before the next frame.
    m_skipBeforeMs = target;
    m_fileEnded = false;
    m_flush = true;
    m_paused = true;
    m_steps = 1;
    m_interrupt = true;
    m_cv.notify_all();
    return true;
}

float CPlayPort::Position()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open || !m_source)
        return 0.0f;
    // After the end the position is 1 whatever the last time was; otherwise the source maps the
    // last shown picture's time.
    return m_fileEnded ? 1.0f : float(m_source->Position(m_lastPtsMs));
}

bool CPlayPort::SetPosition(float position)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The negated range test also refuses NaN.
    if (!m_open || !m_source || !(position >= 0.0f && position <= 1.0f))
        return false;
    if (!m_source->Seek(position))
        return false;
    m_fileEnded = false;
    m_flush = true;
    // A plain seek shows the first picture that comes, unlike StepBack.
    m_skipBeforeMs = -1;
    m_interrupt = true;
    m_cv.notify_all();
    return true;
}

bool CPlayPort::SetSound(bool on)
{
    return WhenOpen([&] { m_sound = on; });
}

bool CPlayPort::IsSoundOn()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sound;
}

bool CPlayPort::SetVolume(int volume)
{
    // 0xFFFF is full volume: PlayAudio scales each sample by volume / 0xFFFF.
    if (volume < 0 || volume > 0xFFFF)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_volume = volume;
    return true;
}

int CPlayPort::Volume()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_volume;
}

bool CPlayPort::SetDisplayBuf(int frames)
{
    // Negative sizes are refused before the lock; the size lengthens BacklogLimit and raises the
    // live queue's frame cap.
    return frames >= 0 && WhenOpen([&] { m_displayBuf = frames; });
}

bool CPlayPort::CatchPic(const std::string &path, int picType)
{
    std::shared_ptr<const PlayPicture> last;
    {
        std::lock_guard<std::mutex> lock(m_picMutex);
        // The picture is copied out under m_picMutex and saved without it, so a slow write does
        // not hold up DeliverPicture.
        last = m_last;
    }
    return last && CSnapshotWriter::Save(last->bytes.data(), last->width, last->height, path, picType);
}

bool CPlayPort::SetColor(int brightness, int contrast, int saturation, int hue)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_color.Set(brightness, contrast, saturation, hue);
}

bool CPlayPort::GetColor(int &brightness, int &contrast, int &saturation, int &hue)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_color.Get(brightness, contrast, saturation, hue);
    return true;
}

int CPlayPort::BufferValue(int bufferType)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (bufferType == PLAYAPI_BUF_SOURCE)
        return int(std::min<int64_t>(m_queueBytes + int64_t(m_framer.Pending()), INT32_MAX));
    if (bufferType == PLAYAPI_BUF_SKIPPED)
        return int(std::min<int64_t>(m_skipped, INT32_MAX));
    // Any other type gives the number of queued frames.
    return int(m_queue.size());
}

int CPlayPort::SourceRemain()
{
    return BufferValue(PLAYAPI_BUF_SOURCE);
}

bool CPlayPort::ResetBuffer(int)
{
    return WhenOpen([this] {
        // Queued frames go but the framer's partial tail stays; queuing starts again at the next
        // key frame, without counting skips.
        ClearQueue();
        m_queueWaitKey = true;
        m_skipping = false;
    });
}

bool CPlayPort::ResetSource()
{
    return WhenOpen([this] {
        // Unlike ResetBuffer, the framer's partial tail is dropped too.
        m_framer.Reset();
        ClearQueue();
        m_queueWaitKey = true;
        m_skipping = false;
    });
}

bool CPlayPort::Refresh()
{
    // Run hands the last picture to the callback again, even while paused.
    return WhenOpen([this] { m_refresh = true; });
}

bool CPlayPort::QueryInfo(int command, char *buf, int size, int *length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Needs room for the six int32 values, 24 bytes, and a key frame that carried a header.
    if (!m_open || command != PLAYAPI_QUERY_TIME || !buf || size < 24 || !m_haveStamp)
        return false;
    // Packed date-time of the key-frame header.
    const uint32_t t = m_lastStamp;
    // The top six bits plus 2000 come first, then fields of 4, 5, 5, 6 and 6 bits from high to
    // low.
    const int32_t v[6] = {int32_t(t >> 26) + 2000,   int32_t((t >> 22) & 0x0F), int32_t((t >> 17) & 0x1F),
                          int32_t((t >> 12) & 0x1F), int32_t((t >> 6) & 0x3F),  int32_t(t & 0x3F)};
    memcpy(buf, v, sizeof v);
    if (length)
        *length = int(sizeof v);
    return true;
}

bool CPlayPort::IsH265()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open && m_h265;
}

bool CPlayPort::StartRecord(const std::string &path, int type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only fed streams record, one recorder at a time; InputData writes each whole frame to it.
    if (!m_open || m_source || m_recorder || path.empty())
        return false;
    auto recorder = std::make_unique<CDataRecorder>();
    if (!recorder->Open(path, type))
        return false;
    m_recorder = std::move(recorder);
    return true;
}

bool CPlayPort::StopRecord()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_recorder)
        return false;
    m_recorder.reset();
    return true;
}

bool CPlayPort::SetParam(int param, int value)
{
    // Only A-law and mu-law are taken for the raw audio codec; any other param is accepted on an
    // open port and changes nothing.
    if (param == PLAYAPI_PARAM_RAW_AUDIO_CODEC && value != PLAYAPI_AUDIO_ALAW && value != PLAYAPI_AUDIO_MULAW)
        return false;
    return WhenOpen([&] {
        if (param == PLAYAPI_PARAM_RAW_AUDIO_CODEC)
            m_rawAudioCodec = value;
    });
}

bool CPlayPort::HasWork() const
{
    // Nothing to do while stopped, or while paused with no step pending.
    if (!m_playing || (m_paused && m_steps <= 0))
        return false;
    // A file has work until it ends, a stream while frames are queued.
    return m_source ? !m_fileEnded : !m_queue.empty();
}

bool CPlayPort::TakeFrame(PlayFrame &frame)
{
    // A file is read under m_mutex, as Run calls this with it held.
    if (m_source)
        return m_source->Read(frame);
    if (m_queue.empty())
        return false;
    frame = std::move(m_queue.front());
    m_queue.pop_front();
    m_queueBytes -= int64_t(frame.payload.size());
    return true;
}

void CPlayPort::Run()
{
    // The decoder and the rest of the thread's own state are made afresh on each start.
    m_decoder = std::make_unique<CVideoDecoder>();
    m_waitKey = true;
    m_frameRate = 25;
    m_prevPtsMs = -1;
    m_pictureWidth = m_pictureHeight = 0;
    m_nextDue = std::chrono::steady_clock::now();
    for (;;) {
        PlayFrame frame;
        bool refresh = false;
        bool ended = false;
        bool live = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Wakes for quit, a redraw, a seek, or a frame that may be taken.
            m_cv.wait(lock, [this] { return m_quit || m_refresh || m_flush || HasWork(); });
            if (m_quit)
                break;
            live = m_live && !m_audioOnly;
        }
        // Live pictures take their turn at the cores before a frame is taken, so that the frame is
        // judged on time or overdue when it can be decoded.
        const CDecodeSlots::Turn turn(live, m_closing);
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_quit)
                break;
            // State may have changed while waiting for a turn, so it is checked again.
            if (!m_refresh && !m_flush && !HasWork())
                continue;
            // A seek only resets the decoder; the frame from the new position is taken on the next
            // pass.
            if (m_flush) {
                m_flush = false;
                m_decoder->Flush();
                m_waitKey = true;
                m_prevPtsMs = -1;
                m_nextDue = std::chrono::steady_clock::now();
                continue;
            }
            if (m_refresh) {
                m_refresh = false;
                refresh = true;
            } else if (!TakeFrame(frame)) {
                if (m_source) {
                    m_fileEnded = true;
                    ended = true;
                } else {
                    // An empty queue just waits again.
                    continue;
                }
            } else if (m_live && !m_paused && frame.kind != PlayFrame::Audio
                       && Late(frame, std::chrono::steady_clock::now())) {
                // Taken too late to be the picture of now: it goes, with what follows up to a key
                // frame on time.
                ++m_skipped;
                SkipLate(std::chrono::steady_clock::now());
                continue;
            } else if (m_paused && m_steps > 0 && frame.kind != PlayFrame::Audio) {
                // A step that lands before the seek target (stepping back) does not count.
                if (m_skipBeforeMs < 0 || frame.ptsMs >= m_skipBeforeMs)
                    --m_steps;
            }
            // A frame starts with no interrupt pending, so Pace waits its full time unless a
            // control change comes.
            m_interrupt = false;
        }
        // Decoding and callbacks run outside m_mutex, so callers can go on feeding and controlling
        // the port.
        if (ended) {
            m_decoder->Drain(m_work, [this](int w, int h, int64_t pts) { DeliverPicture(w, h, pts); });
            EndOfFile();
        } else if (refresh)
            DeliverLast();
        else
            Process(frame);
    }
    // Released on the decode thread that made it.
    m_decoder.reset();
}

void CPlayPort::Process(PlayFrame &frame)
{
    // Audio skips the video path and the wait for a key frame.
    if (frame.kind == PlayFrame::Audio) {
        PlayAudio(frame);
        return;
    }
    if (frame.kind == PlayFrame::VideoKey) {
        // The frame's own codec id wins; otherwise the codec is detected from the payload.
        int codec =
            frame.codecId ? frame.codecId : CVideoDecoder::DetectCodec(frame.payload.data(), frame.payload.size());
        bool live = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            live = m_live;
        }
        // Live pictures too large for one core get more threads, the decoder starting again on a
        // key frame. Files keep one: frame threads would hold back the picture a step asks for.
        // Some families' headers keep only the low bits of the size (3840 reads 1792): the last
        // decoded picture counts too, so such a stream gets its threads from its second key frame.
        const int threads = live
            ? CVideoDecoder::ThreadsFor(std::max(frame.width, m_pictureWidth), std::max(frame.height, m_pictureHeight))
            : 1;
        // The decoder is reopened only on a key frame, and only when the codec or the thread count
        // changes.
        if (codec && (codec != m_decoder->CodecId() || threads != m_decoder->Threads())) {
            std::vector<uint8_t> extradata;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_source)
                    extradata = m_source->Extradata();
            }
            // Only file sources give extradata; a fed stream opens with none.
            m_decoder->Open(codec, extradata.data(), int(extradata.size()), threads);
            m_decodeThreads = m_decoder->Threads();
        }
        // Frames are decoded only once a key frame has opened a codec; while none is open the wait
        // goes on.
        if (m_decoder->CodecId())
            m_waitKey = false;
        if (frame.frameRate > 0)
            m_frameRate = frame.frameRate;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_h265 = m_decoder->CodecId() == AV_CODEC_ID_HEVC;
        // Copied for the other threads, which read the frame rate under m_mutex.
        m_sharedFrameRate = m_frameRate;
        if (!frame.header.empty()) {
            m_lastStamp = frame.stamp;
            m_haveStamp = true;
        }
    }
    if (m_waitKey)
        return;
    // Files are paced to their timestamps unless paused, where steps come at once; live frames
    // decode as they are taken.
    bool paced = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        paced = !m_live && !m_paused;
    }
    if (paced)
        Pace(frame);
    m_decoder->Decode(frame.payload.data(), int(frame.payload.size()), frame.ptsMs, m_work,
                      [this](int w, int h, int64_t pts) { DeliverPicture(w, h, pts); });
}

void CPlayPort::Pace(const PlayFrame &frame)
{
    using namespace std::chrono;
    // The interval is the timestamp difference when it is positive and at most 2 s, else one frame
    // at the known rate: stamps 1000 then 1040 give 40 ms, a 5 s jump falls back to 40 ms at 25
    // fps.
    int64_t intervalMs = 1000 / std::max(1, m_frameRate);
    if (frame.ptsMs >= 0 && m_prevPtsMs >= 0 && frame.ptsMs > m_prevPtsMs && frame.ptsMs - m_prevPtsMs <= 2000)
        intervalMs = frame.ptsMs - m_prevPtsMs;
    if (frame.ptsMs >= 0)
        m_prevPtsMs = frame.ptsMs;
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto now = steady_clock::now();
    // After a pause or a stall start the clock again instead of rushing to catch up.
    if (m_nextDue < now - milliseconds(200))
        m_nextDue = now;
    const auto due = m_nextDue;
    const int speed = m_speed;
    const auto interval =
        speed >= 0 ? microseconds(intervalMs * 1000 >> speed) : microseconds(intervalMs * 1000 << -speed);
    // The wait ends early on quit, a control change or a seek; the next due time still moves on by
    // one interval.
    m_cv.wait_until(lock, due, [this] { return m_quit || m_interrupt || m_flush; });
    m_nextDue = due + interval;
}

void CPlayPort::DeliverPicture(int width, int height, int64_t ptsMs)
{
    // Copied only when it changes the picture: building a neutral one costs a table per frame.
    std::optional<CColorAdjust> color;
    uint32_t stamp = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // After a step back, pictures before the target are dropped; the first one at or past it,
        // or one with no time, ends the skip.
        if (m_skipBeforeMs >= 0) {
            if (ptsMs >= 0 && ptsMs < m_skipBeforeMs)
                return;
            m_skipBeforeMs = -1;
        }
        if (!m_color.IsNeutral())
            color = m_color;
        if (ptsMs >= 0)
            m_lastPtsMs = ptsMs;
        // A picture with no time carries the last key-frame stamp to the callback.
        stamp = ptsMs >= 0 ? uint32_t(ptsMs) : m_lastStamp;
    }
    // Colour is applied in place on m_work before it is shared, as holders see the bytes as const.
    if (color)
        color->Apply(m_work.data(), width, height);
    // Handed on and kept by reference: neither the callback's holder nor the port copies it.
    std::shared_ptr<const PlayPicture> picture = m_pool->Share(m_work, width, height);
    // The delay probe hears only of pictures a callback got.
    if (Hand(picture, int(stamp)))
        CDelayProbe::Picture(m_port, m_decoder->SentUs());
    m_pictureWidth = width;
    m_pictureHeight = height;
    {
        std::lock_guard<std::mutex> lock(m_picMutex);
        // The new picture becomes m_last; picture now holds the one before.
        m_last.swap(picture);
    }
    // The picture before goes back unless a holder keeps it; the next one is decoded into it.
    picture.reset();
    // Refill fills m_work only when Share has left it empty and the pool has a spare.
    m_pool->Refill(m_work);
}

bool CPlayPort::Hand(const std::shared_ptr<const PlayPicture> &picture, int stamp)
{
    std::lock_guard<std::mutex> lock(m_cbMutex);
    if (!m_deliver || !m_cb)
        return false;
    // Kept for HoldPicture while the callback runs and let go after it, so only a hold the
    // callback took keeps the picture.
    m_delivering = picture;
    // Called with m_cbMutex held: stop and close wait on it, and a StopPlay from inside the
    // callback runs on this thread without taking it again.
    m_cb(m_port, reinterpret_cast<const char *>(picture->bytes.data()), int(picture->bytes.size()), picture->width,
         picture->height, stamp, FrameTypeI420, m_user);
    m_delivering.reset();
    return true;
}

void *CPlayPort::HoldPicture(const char *bytes)
{
    // Only the callback's own thread sees the picture it is handed.
    if (!bytes || !OnOwnThread() || !m_delivering
        || bytes != reinterpret_cast<const char *>(m_delivering->bytes.data()))
        return nullptr;
    // The hold is a heap copy of the shared pointer; ReleasePicture deletes it, and the bytes go
    // back to the pool when the last holder lets go.
    return new std::shared_ptr<const PlayPicture>(m_delivering);
}

void CPlayPort::ReleasePicture(void *hold)
{
    // Deleting null does nothing, so a failed hold may be released too.
    delete static_cast<std::shared_ptr<const PlayPicture> *>(hold);
}

void CPlayPort::DeliverLast()
{
    std::shared_ptr<const PlayPicture> last;
    {
        std::lock_guard<std::mutex> lock(m_picMutex);
        last = m_last;
    }
    // Before any picture there is nothing to redraw; a redraw passes stamp 0.
    if (last)
        Hand(last, 0);
}

void CPlayPort::EndOfFile()
{
    std::lock_guard<std::mutex> lock(m_cbMutex);
    // Called under m_cbMutex like the picture callback, so Close waits for it too.
    if (m_endCb)
        m_endCb(m_port, m_endUser);
}

void CPlayPort::PlayAudio(const PlayFrame &frame)
{
    int volume = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // With sound off, audio frames are dropped undecoded.
        if (!m_sound)
            return;
        volume = m_volume;
    }
    std::vector<int16_t> pcm = CAudioDecoder::Decode(frame.audioCodec, frame.payload.data(), frame.payload.size());
    // Scaled in 32 bits: at volume 0x8000 a sample of 1000 becomes 500.
    for (int16_t &s : pcm)
        s = int16_t(int32_t(s) * volume / 0xFFFF);
    CSoundSink::Instance().Write(pcm.data(), pcm.size(), SoundRate);
}
