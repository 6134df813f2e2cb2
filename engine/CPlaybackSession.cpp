/*
 * Drives one recording stream through the device's SDK wrapper. A start finds the device's login
 * and wrapper, binds the window's decode channel for playback or checks the local path for a
 * download, then asks the wrapper for a handle and starts the progress thread. The adapter's
 * position callback feeds total, current and the end; its data callback feeds the decode channel
 * and the stall detector. Every 100 ms the progress thread turns picture time into playback
 * positions and watches a download for silence. Stop ends that thread before the adapter stream,
 * and Reset returns the session to idle, as each failed start does too.
 */
#include "engine/CPlaybackSession.h"

#include <QDateTime>
#include <QFileInfo>
#include <cstring>

#include "app/CAppContext.h"
#include "app/CDesktopSeam.h"
#include "decode/CDecodeChannel.h"
#include "decode/CDecodeChannelMgr.h"
#include "engine/CDeviceRef.h"
#include "engine/CSettableClock.h"
#include "engine/IPlaybackListener.h"
#include "engine/PictureTime.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkManager.h"

namespace {
// Positions are whole seconds: a pass every tenth of one keeps their once-a-second step.
enum { PathBytes = 256, ProgressTickMs = 100 };

// Shared by all sessions; SetClock swaps its source, and Now reads it for positions, callback
// times and silence checks.
CSettableClock g_playbackClock;
// Shared threshold in seconds; a change reaches every running download at its next progress pass.
std::atomic<int> g_silenceSeconds{30};

// The user pointer is the session given to the wrapper at start; a null one is ignored.
void PlaybackPosCallback(int, int total, int position, void *user)
{
    if (auto *session = static_cast<CPlaybackSession *>(user))
        session->OnPlayPos(total, position);
}

void PlaybackDataCallback(int, int dataType, const char *data, int length, void *user)
{
    if (auto *session = static_cast<CPlaybackSession *>(user))
        session->OnStreamData(dataType, data, length);
}

// The target path as the adapter takes it; false when it does not fit, rather than write elsewhere.
bool AdapterPath(const QByteArray &path, char (&out)[PathBytes])
{
    // The length must leave room for the terminating zero: a 255-byte path fits, a 256-byte one
    // does not; an empty path is refused too.
    if (path.isEmpty() || path.size() >= PathBytes)
        return false;
    // Zeroing first leaves the bytes after the copy as the string's terminator.
    std::memset(out, 0, sizeof out);
    std::memcpy(out, path.constData(), size_t(path.size()));
    return true;
}
}

void CPlaybackSession::SetClock(int32_t (*now)())
{
    g_playbackClock.Set(now);
}

int32_t CPlaybackSession::Now()
{
    return g_playbackClock.Now();
}

void CPlaybackSession::SetSilenceSeconds(int seconds)
{
    g_silenceSeconds = seconds;
}

CPlaybackSession::CPlaybackSession(IPlaybackListener *listener) : listener(listener)
{
}

CPlaybackSession::~CPlaybackSession()
{
    // Stopped here whatever Stop does, because Stop ends the thread only when it still finds a
    // handle and a wrapper.
    StopProgress();
    Stop();
}

// Leaves localPath, fac, the stall detector and the pass count as they are, so a restart keeps the
// target path and the stall state.
void CPlaybackSession::Reset()
{
    mode = 0;
    handle = 0;
    isDownload = false;
    paused = false;
    deviceId = 0;
    channel = 0;
    window = -1;
    sessionId = 0;
    total = 0;
    current = 0;
    byTimeSpan = false;
    lastPermille = 0;
    lastReportTime = 0;
    startTime = 0;
    endTime = 0;
    lastCallbackTime = 0;
    endReported = false;
    openAfterStop = false;
    silenceReported = false;
}

CNetSdkWrapper *CPlaybackSession::Wrapper() const
{
    return CSdkManager::GetInstance()->GetNetSdk(fac);
}

CDecodeChannel *CPlaybackSession::OpenChannel() const
{
    CDecodeChannel *decode = WindowChannel();
    return decode && decode->IsOpen() ? decode : nullptr;
}

CDecodeChannel *CPlaybackSession::WindowChannel() const
{
    const int w = window;
    // Windows map onto decode channels from 75 up: window 2 is channel 77; a negative window has
    // none.
    return w < 0 ? nullptr : CDecodeChannelMgr::GetInstance()->GetChannel(w + WindowChannelBase);
}

bool CPlaybackSession::BindWindow(intptr_t widget, intptr_t windowHandle)
{
    CDecodeChannel *decode = WindowChannel();
    return decode && decode->PlayStreamIn(reinterpret_cast<QObject *>(widget), windowHandle, 0, fac, false);
}

void CPlaybackSession::ReleaseWindow()
{
    if (CDecodeChannel *decode = WindowChannel())
        decode->EndStreamPlay();
}

CNetSdkWrapper *CPlaybackSession::BeginStart(int startMode, int device, int channelIndex, int session, int *loginHandle)
{
    // Mode and kind are set before the device check; a failed check clears them again through
    // Reset.
    isDownload = startMode == DownloadFile || startMode == DownloadTime;
    mode = startMode;
    {
        // The device reference lives only inside this block; login handle and adapter kind are
        // copied out before it is released.
        CDeviceRef ref(device);
        // An unknown device is a failed start like any other; 0 is the only failure a caller knows.
        if (!ref) {
            Reset();
            return nullptr;
        }
        *loginHandle = ref->loginHandle;
        fac = ref->DevFac;
    }
    deviceId = device;
    channel = channelIndex;
    sessionId = session;
    lastCallbackTime = 0;
    silenceReported = false;
    endReported = false;
    CNetSdkWrapper *wrapper = Wrapper();
    // Without a wrapper the session goes idle; fac keeps the adapter kind, since Reset does not
    // clear it.
    if (!wrapper)
        Reset();
    return wrapper;
}

int CPlaybackSession::StartByFile(bool download, const Series_Play_Info_t &info, bool timeSpan, int permille)
{
    int loginHandle = 0;
    CNetSdkWrapper *wrapper =
        BeginStart(download ? DownloadFile : PlayFile, info.lDevID, info.nChannel, info.lPlayID, &loginHandle);
    if (!wrapper)
        return 0;
    // Kept so a restarting SeekFile can start the same way again.
    byTimeSpan = timeSpan;
    const VG_Record_File_Info *current = info.Current();
    if (download) {
        if (!current) {
            Reset();
            return 0;
        }
        // A download is of the record file whatever the time-span flag says (only playback uses it).
        VG_Record_File_Info entry = *current;
        int h = 0;
        char path[PathBytes];
        if (AdapterPath(localPath, path))
            h = wrapper->DownLoadByRecordFile(loginHandle, channel, &entry, path, PlaybackPosCallback, this);
        if (!h) {
            Reset();
            return 0;
        }
        handle = h;
        StartProgress();
        return h;
    }
    window = info.nWndNo;
    // The window is bound before the record is checked, so a missing record must release it as
    // well.
    if (!BindWindow(reinterpret_cast<intptr_t>(info.pWnd), info.hWnd) || !current) {
        ReleaseWindow();
        Reset();
        return 0;
    }
    VG_Record_File_Info entry = *current;
    int h = 0;
    if (timeSpan) {
        // Starts part way into the span: tStart 1000, tEnd 2000, permille 250 gives 1000 + 1000 ×
        // 0.25 = 1250; an empty or reversed span starts at tStart.
        quvo_time_t from = entry.tStart;
        if (entry.tEnd > entry.tStart)
            from = entry.tStart + quvo_time_t((entry.tEnd - entry.tStart) * (permille / 1000.0));
        h = wrapper->PlaybackByTime(loginHandle, channel, from, entry.tEnd, PlaybackPosCallback, PlaybackDataCallback,
                                    this, info.hWnd, 0);
    } else {
        h = wrapper->PlaybackByRecordFile(loginHandle, channel, &entry, PlaybackPosCallback, PlaybackDataCallback,
                                          this);
        if (h) {
            // A byte offset into the file: 4,000,000 bytes at permille 500 seek to 2,000,000,
            // passed with time -1.
            const int offset = int(entry.dwFileSize * (permille / 1000.0));
            if (!wrapper->SeekPlayBack(h, -1, offset, 0, 0)) {
                // The handle is stored first so that Stop stops the adapter's stream and releases
                // the window before the reset.
                handle = h;
                Stop();
                return 0;
            }
        }
    }
    if (!h) {
        ReleaseWindow();
        Reset();
        return 0;
    }
    // These bound GetPosition; only playback sets them, so a download never has a picture-time
    // position.
    startTime = entry.tStart;
    endTime = entry.tEnd;
    handle = h;
    StartProgress();
    return h;
}

int CPlaybackSession::StartByTime(bool download, const TimePlaybackInfo &info)
{
    int loginHandle = 0;
    CNetSdkWrapper *wrapper =
        BeginStart(download ? DownloadTime : PlayTime, info.deviceId, info.channel, info.sessionId, &loginHandle);
    if (!wrapper)
        return 0;
    int h = 0;
    if (download) {
        char path[PathBytes];
        if (AdapterPath(localPath, path))
            h = wrapper->DownLoadByTime(loginHandle, channel, info.rangeStart, info.rangeEnd, 0, path, 0,
                                        PlaybackPosCallback, this, CAppContext::GetInstance()->m_nRecordFormat);
        if (!h) {
            Reset();
            return 0;
        }
    } else {
        window = info.windowIndex;
        if (BindWindow(info.window, info.windowHandle))
            h = wrapper->PlaybackByTime(loginHandle, channel, info.playFrom, info.rangeEnd, PlaybackPosCallback,
                                        PlaybackDataCallback, this, info.windowHandle, 0);
        if (!h) {
            ReleaseWindow();
            Reset();
            return 0;
        }
        // Play begins at playFrom, but positions are measured against the whole range.
        startTime = info.rangeStart;
        endTime = info.rangeEnd;
    }
    handle = h;
    StartProgress();
    return h;
}

bool CPlaybackSession::SeekFile(int permille, const Series_Play_Info_t &info, bool restart)
{
    if (!handle)
        return false;
    if (restart) {
        // Copied before Stop, whose Reset clears byTimeSpan.
        const bool timeSpan = byTimeSpan;
        Stop();
        return StartByFile(false, info, timeSpan, permille) != 0;
    }
    CNetSdkWrapper *wrapper = Wrapper();
    const VG_Record_File_Info *current = info.Current();
    if (!wrapper || !current)
        return false;
    // Widened before the multiply: 2,000,000,000 bytes × 600 would overflow 32 bits; in 64 bits it
    // gives 1,200,000,000.
    return wrapper->SeekPlayBack(handle, -1, int(int64_t(current->dwFileSize) * permille / 1000), 0, 0);
}

bool CPlaybackSession::SeekTime(const TimePlaybackInfo &info, bool restart)
{
    if (!handle)
        return false;
    if (restart) {
        Stop();
        return StartByTime(false, info) != 0;
    }
    CNetSdkWrapper *wrapper = Wrapper();
    // A time seek passes playFrom with byte offset -1, the reverse of SeekFile.
    return wrapper && wrapper->SeekPlayBack(handle, info.playFrom, -1, 0, 0);
}

bool CPlaybackSession::TogglePause()
{
    CNetSdkWrapper *wrapper = Wrapper();
    if (!handle || !wrapper)
        return false;
    const bool pause = !paused;
    // The adapter is paused first; the flag changes only when it agrees.
    const bool ok = wrapper->PausePlayback(handle, 0, 0, pause ? 1 : 0);
    if (!ok)
        return false;
    paused = pause;
    // The pause gave no callbacks; it is not the silence of an ended stream.
    if (!pause && lastCallbackTime != 0)
        lastCallbackTime = Now();
    // A download has no decode channel, so the adapter's answer is the whole result.
    if (isDownload)
        return true;
    CDecodeChannel *decode = OpenChannel();
    return decode && decode->Pause(0, pause);
}

bool CPlaybackSession::SetSpeed(int direction, int level)
{
    CNetSdkWrapper *wrapper = Wrapper();
    if (!handle || !wrapper)
        return false;
    return wrapper->PlaybackControl(handle, direction, level, 0, 0);
}

// Returns true even when nothing was running; every call ends idle.
bool CPlaybackSession::Stop()
{
    CNetSdkWrapper *wrapper = Wrapper();
    if (handle && wrapper) {
        StopProgress();
        if (isDownload) {
            wrapper->StopDownLoad(handle, 0, 0);
            // A picture fetched for viewing opens once it is whole; a failed fetch opens nothing
            // (the file may hold an earlier picture).
            if (openAfterStop && lastPermille == PositionEnd)
                CDesktopSeam::openUrl(QUrl::fromLocalFile(QFileInfo(QString::fromUtf8(localPath)).absoluteFilePath()));
        } else {
            wrapper->StopPlayback(handle, 0, 0);
            ReleaseWindow();
        }
    }
    Reset();
    return true;
}

int CPlaybackSession::PollStall()
{
    return stall.Check();
}

void CPlaybackSession::Report(int event, int value)
{
    if (listener)
        listener->OnPlaybackEvent(event, this, value);
}

void CPlaybackSession::OnPlayPos(int totalValue, int currentValue)
{
    if (!listener)
        return;
    lastCallbackTime = Now();
    total = totalValue;
    current = currentValue;
    int permille = 0;
    // A current of -1 is the adapter's end: permille becomes 10000, current becomes total, and a
    // lastCallbackTime of 0 keeps the silence check quiet.
    if (currentValue == -1) {
        permille = PositionEnd;
        current = totalValue;
        lastCallbackTime = 0;
    } else if (totalValue != 0) {
        // total 800, current 200 give 250 permille.
        permille = int(double(currentValue) / totalValue * 1000);
    }
    // Only downloads and the end go to the listener from here; playback positions come from the
    // progress thread's picture time.
    if (isDownload || permille == PositionEnd) {
        // The end is reported once, whether the adapter or the picture time tells it first.
        if (permille == PositionEnd && !isDownload && endReported.exchange(true))
            return;
        lastPermille = permille;
        Report(EventPosition, permille);
    }
}

int CPlaybackSession::OnStreamData(int dataType, const char *data, int length)
{
    // Each data packet refreshes the callback time and counts toward the stall detector's flow.
    lastCallbackTime = Now();
    stall.Count();
    CDecodeChannel *decode = OpenChannel();
    // 1 only when an open decode channel takes the data.
    return decode && decode->InputData(0, reinterpret_cast<const unsigned char *>(data), length, dataType);
}

void CPlaybackSession::StartProgress()
{
    progressThread.Start(&CPlaybackSession::ProgressMain, reinterpret_cast<intptr_t>(this));
}

void CPlaybackSession::StopProgress()
{
    progressThread.Stop();
}

void CPlaybackSession::ProgressMain(intptr_t self)
{
    reinterpret_cast<CPlaybackSession *>(self)->ProgressLoop();
}

void CPlaybackSession::ProgressLoop()
{
    // A do-while makes the first pass at once; Wait returns false when the thread is stopped.
    do {
        const int32_t now = Now();
        // After a reported position the rest of that clock second is skipped; downloads never set
        // lastReportTime, so they pass every tick.
        if (handle && listener && now != lastReportTime) {
            ++progressPasses;
            const int32_t last = lastCallbackTime;
            const int totalValue = total;
            // A silent download has ended one way or the other: said once, not on every pass.
            if (isDownload && last != 0 && totalValue > 0 && now - last >= g_silenceSeconds
                && !silenceReported.exchange(true)) {
                // More than 900 permille counts as whole: total 1000 and current 950 report the
                // end, current 500 a failed download.
                const bool nearlyAll = lastPermille > 900 || int64_t(current) * 1000 / totalValue > 900;
                if (nearlyAll) {
                    lastPermille = PositionEnd;
                    Report(EventPosition, PositionEnd);
                } else
                    Report(EventDownloadFailed, 0);
            }
            int value = 0;
            // Paused playback reports nothing; TogglePause refreshes the callback time when it
            // resumes.
            if (!isDownload && !paused && GetPosition(now, &value)) {
                Report(EventPosition, value);
                lastReportTime = now;
            }
        }
    } while (progressThread.Wait(ProgressTickMs));
}

bool CPlaybackSession::GetPosition(int32_t now, int *value)
{
    const int32_t start = startTime, end = endTime;
    int32_t t = 0;
    // Needs a valid span and a picture time from the open decode channel.
    if (start == 0 || end == 0 || end <= start || !ReadPictureTime(OpenChannel(), &t))
        return false;
    const int32_t last = lastCallbackTime;
    // Ended when the picture is within 3 s of the end and callbacks stopped over 6 s ago, or when
    // they stopped over 10 s ago.
    const bool ended = (t + 3 >= end && now - last > 6) || now - last > 10;
    int v = 0;
    bool isEnd = false;
    if (mode == PlayFile) {
        // start 1000, end 2000, picture 1250 give 250 permille; at or before the start 0, at or
        // after the end 10000.
        v = t <= start ? 0 : t >= end ? int(PositionEnd) : int(int64_t(t - start) * 1000 / (end - start));
        if (ended)
            v = PositionEnd;
        isEnd = v == PositionEnd;
    } else {
        // Time modes report the picture time in seconds, or the end time once ended.
        v = ended ? end : t;
        isEnd = v == end;
    }
    // Shares endReported with OnPlayPos, so only the first of the two tells the end.
    if (isEnd && endReported.exchange(true))
        return false;
    *value = v;
    return true;
}
