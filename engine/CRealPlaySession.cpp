/*
 * Drives one device channel's stream: it takes a free decode port, opens the decode channel onto
 * windows and starts the SDK's live play or playback-by-time with the session as callback user
 * data, and the callbacks feed the data to the decoder. Instant replay runs on the same session;
 * it saves the window and stream type so RestoreLive can start live play again afterwards. While
 * replay runs, a position thread reports progress to the owning module once a second. Local
 * recording, snapshots, sound and colour all go through the decode channel. Reset returns the
 * session to its closed state, and every time comes from one settable clock.
 */
#include "engine/CRealPlaySession.h"

#include <QDateTime>
#include <QDir>

#include "app/CAppContext.h"
#include "decode/CDecodeChannel.h"
#include "decode/CDecodeChannelMgr.h"
#include "decode/DrawBackPair.h"
#include "engine/CDeviceRef.h"
#include "engine/CRealPlayMdl.h"
#include "engine/CSettableClock.h"
#include "engine/FieldText.h"
#include "engine/LocalFileNames.h"
#include "engine/PictureTime.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkManager.h"

namespace {
// Turns a level into a decoder volume: level 10 gives 65530, close to the 16-bit maximum of 65535.
const int kVolumeStep = 6553;
// The fac value for which OpenSound and CloseSound also switch audio sending through the SDK.
const int kCloudFac = 0;

// A single clock for all sessions, used for recording and replay times; SetClock replaces its
// source.
CSettableClock g_realPlayClock;

void RealPlayDataCallback(int handle, int dataType, const char *data, int length, void *user)
{
    auto *session = static_cast<CRealPlaySession *>(user);
    // Live data that arrives while a replay runs is dropped, so late live packets do not mix into
    // the replay's decoding.
    if (session && !session->ReplayActive())
        session->InputData(handle, dataType, data, length);
}

void RealPlayReplayDataCallback(int handle, int dataType, const char *data, int length, void *user)
{
    auto *session = static_cast<CRealPlaySession *>(user);
    if (session && session->ReplayActive())
        session->InputData(handle, dataType, data, length);
}

void RealPlayReplayPosCallback(int handle, int, int position, void *user)
{
    auto *session = static_cast<CRealPlaySession *>(user);
    // Only position -1, the end of playback, is acted on; progress is reported by the position
    // thread instead.
    if (session && position == -1)
        session->OnReplayEnded(handle);
}

enum { PosIntervalMs = 1000 };
}

void CRealPlaySession::SetClock(int32_t (*now)())
{
    g_realPlayClock.Set(now);
}

int32_t CRealPlaySession::Now()
{
    return g_realPlayClock.Now();
}

CRealPlaySession::CRealPlaySession(int deviceId, int channel) : deviceId(deviceId), channel(channel)
{
}

CRealPlaySession::~CRealPlaySession()
{
    // With no window given, Stop ends the stream however many windows still show it.
    if (streamHandle)
        Stop(nullptr, 0);
    posThread.Stop();
}

CDecodeChannel *CRealPlaySession::Channel_() const
{
    // Looked up from decodeIndex on every call, never cached.
    return CDecodeChannelMgr::GetInstance()->GetChannel(decodeIndex);
}

CNetSdkWrapper *CRealPlaySession::Wrapper() const
{
    return CSdkManager::GetInstance()->GetNetSdk(fac);
}

// Record file, folder and times, replayActive and the saved window are kept, so a closed recording
// can still be reported.
void CRealPlaySession::Reset()
{
    streamHandle = 0;
    streamType = 0;
    recording = false;
    decodeIndex = -1;
    loginHandle = 0;
    fac = 0;
    stall.Reset();
}

void CRealPlaySession::ReleasePort()
{
    if (decodeIndex != -1)
        CDecodeChannelMgr::GetInstance()->SetPortFree(decodeIndex, 1);
}

// Steps run in order: port, device, wrapper and decoder, open decoder, SDK start. Each failure
// sets decodeIndex back to -1 so ReleasePort does nothing. A failed SDK start returns its error
// code (-1 if none was set). The port is marked busy only after success. The third argument is
// ignored.
int CRealPlaySession::Start(QObject *window, intptr_t windowHandle, int, int windowKind)
{
    replayActive = 0;
    CDecodeChannelMgr *manager = CDecodeChannelMgr::GetInstance();
    int port = -1;
    if (manager->GetFreePort(&port) != 0)
        return StartFailed;
    decodeIndex = port;
    CDeviceRef device(deviceId);
    if (!device) {
        decodeIndex = -1;
        return StartFailed;
    }
    fac = device->DevFac;
    loginHandle = device->loginHandle;
    CNetSdkWrapper *wrapper = Wrapper();
    CDecodeChannel *decode = Channel_();
    if (!wrapper || !decode) {
        decodeIndex = -1;
        return StartFailed;
    }
    // A failed start takes the window off the channel again and leaves the channel closed.
    if (!decode->PlayStreamIn(window, windowHandle, windowKind, fac, true)) {
        decodeIndex = -1;
        return StartFailed;
    }
    int error = -1;
    const int handle = wrapper->StartRealPlay(loginHandle, channel, streamType, 0, RealPlayDataCallback, this, &error);
    if (!handle) {
        decode->EndStreamPlay();
        decodeIndex = -1;
        return error;
    }
    stall.Forgive();
    streamHandle = handle;
    manager->SetPortFree(decodeIndex, 0);
    return 0;
}

int CRealPlaySession::Stop(QObject *window, intptr_t)
{
    CNetSdkWrapper *wrapper = Wrapper();
    CDecodeChannel *decode = Channel_();
    // With a window, only that window is removed; while others remain their count is returned and
    // the stream keeps running.
    if (window) {
        // Without a decoder, 0 is returned and the session is not reset.
        if (!decode)
            return 0;
        const int left = decode->RemoveWindow(window, 0);
        if (left > 0)
            return left;
        if (wrapper) {
            wrapper->StopRealPlay(streamHandle, loginHandle, channel);
            decode->EndStreamPlay();
        }
    } else if (wrapper) {
        wrapper->StopRealPlay(streamHandle, loginHandle, channel);
        if (decode)
            decode->EndStreamPlay();
    }
    ReleasePort();
    Reset();
    return 0;
}

int CRealPlaySession::SwitchStream()
{
    CNetSdkWrapper *wrapper = Wrapper();
    // Nothing could be switched: say so rather than report a switch that did not happen.
    if (!wrapper || !streamHandle)
        return -1;
    wrapper->StopRealPlay(streamHandle, loginHandle, channel);
    // Toggles between types 1 and 2; any type other than 1, such as 0, becomes 1.
    streamType = streamType == 1 ? 2 : 1;
    int error = -1;
    const int handle = wrapper->StartRealPlay(loginHandle, channel, streamType, 0, RealPlayDataCallback, this, &error);
    if (handle) {
        streamHandle = handle;
        return 0;
    }
    // A failed restart leaves the session fully closed, with a running recording ended and its end
    // time set; an error of 0 is returned as -1.
    if (CDecodeChannel *decode = Channel_()) {
        if (recording) {
            decode->StopDataRecord(0);
            recording = false;
            recordEnd = Now();
        }
        decode->EndStreamPlay();
    }
    ReleasePort();
    Reset();
    return error ? error : -1;
}

void CRealPlaySession::AddWindow(QObject *window, intptr_t windowHandle, int windowKind)
{
    CDecodeChannel *decode = Channel_();
    // A window for a channel that is not open is ignored.
    if (decode && decode->IsOpen())
        decode->AddWindow(window, windowHandle, windowKind);
}

void CRealPlaySession::MoveWindow(QObject *oldWindow, QObject *newWindow)
{
    CDecodeChannel *decode = Channel_();
    if (!decode)
        return;
    if (oldWindow)
        decode->RemoveWindow(oldWindow, 0);
    if (newWindow)
        decode->AddWindow(newWindow, 0, 0);
}

int CRealPlaySession::GetWindowCount()
{
    CDecodeChannel *decode = Channel_();
    return decode ? decode->GetWindowCount() : 0;
}

bool CRealPlaySession::HasWindow(QObject *window)
{
    CDecodeChannel *decode = Channel_();
    return decode && decode->HasWindow(window);
}

bool CRealPlaySession::OpenSound(int deviceAudio)
{
    CDecodeChannel *decode = Channel_();
    if (!decode)
        return false;
    const bool ok = decode->PlaySound(0);
    // For kCloudFac with deviceAudio 0, the result is that of enabling audio sending, not of local
    // playback.
    if (ok && deviceAudio == 0 && fac == kCloudFac) {
        CNetSdkWrapper *wrapper = Wrapper();
        return wrapper && wrapper->AudioEnableSend(streamHandle, 1);
    }
    return ok;
}

bool CRealPlaySession::CloseSound()
{
    // For any other fac this does nothing and returns false.
    if (fac != kCloudFac)
        return false;
    CNetSdkWrapper *wrapper = Wrapper();
    return wrapper && wrapper->AudioEnableSend(streamHandle, 0);
}

bool CRealPlaySession::SetColor(int brightness, int contrast, int saturation, int hue)
{
    CDecodeChannel *decode = Channel_();
    return decode && decode->IsOpen() && decode->SetColor(0, brightness, contrast, saturation, hue);
}

bool CRealPlaySession::GetColor(int *brightness, int *contrast, int *saturation, int *hue)
{
    CDecodeChannel *decode = Channel_();
    return decode && decode->IsOpen() && decode->GetColor(0, brightness, contrast, saturation, hue);
}

bool CRealPlaySession::SetVolume(int level)
{
    CDecodeChannel *decode = Channel_();
    return decode && decode->SetVolume(0, level * kVolumeStep);
}

bool CRealPlaySession::GetVolume(int *level)
{
    CDecodeChannel *decode = Channel_();
    if (!decode)
        return false;
    // The inverse of SetVolume: 32765 (level 5) gives 4 and then 5, 65530 gives 9 and then 10, and
    // 65535 stays at 10; a volume of 0 reads back as level 1.
    const unsigned value = uint16_t(decode->GetVolume(0));
    int result = int(value * 10 / 65535);
    if (result < 10)
        result += 1;
    if (level)
        *level = result;
    return true;
}

void CRealPlaySession::SetDrawRect(QObject *window, int x1, int y1, int x2, int y2)
{
    CDecodeChannel *decode = Channel_();
    if (decode && decode->IsOpen())
        decode->SetDrawRect(window, QPoint(x1, y1), QPoint(x2, y2));
}

void CRealPlaySession::SetDisplayRegion(QObject *window, int x1, int y1, int x2, int y2, bool enable)
{
    CDecodeChannel *decode = Channel_();
    if (decode && decode->IsOpen())
        decode->SetDisplayRegion(window, QPoint(x1, y1), QPoint(x2, y2), enable);
}

void CRealPlaySession::SetDrawBack(QObject *window, DrawBackPair *pair)
{
    CDecodeChannel *decode = Channel_();
    if (decode && decode->IsOpen())
        decode->SetDrawBack(window, pair);
    else
        decode = nullptr;
    // The pair is the channel's to free; with no open channel nobody else would.
    if (!decode)
        delete pair;
}

bool CRealPlaySession::CatchPic(const char *path, int format)
{
    CDecodeChannel *decode = Channel_();
    return decode && decode->CatchPic(0, path, format);
}

bool CRealPlaySession::StartRecord(int format, const QByteArray &dir)
{
    // A format of -1 keeps the last one; PackRecords relies on this.
    if (format != -1)
        recordFormat = format;
    // The closed file is reported, and indexed, by a path of at most 255 bytes.
    if (dir.isEmpty() || dir.size() >= LocalFileNames::MAX_NAME_BYTES)
        return false;
    recordDir = dir;
    QDir().mkpath(QString::fromUtf8(recordDir));
    const int32_t started = Now();
    CDeviceRef device(deviceId);
    if (!device)
        return false;
    CDecodeChannel *decode = Channel_();
    if (!decode)
        return false;
    int libraryFormat = 0;
    const QByteArray extension = LocalFileNames::RecordExtension(recordFormat, decode->GetH265(), &libraryFormat);
    // The name is limited to what fits after the folder and its '/'; recordFile holds the name
    // only, and the folder is kept apart in recordDir.
    const QByteArray name = LocalFileNames::RecordFileName(device->DevFac, FieldText(device->DevName), channel, started,
                                                           extension, LocalFileNames::MAX_NAME_BYTES - dir.size() - 1);
    if (name.isEmpty())
        return false;
    recording = decode->StartDataRecord(0, (recordDir + '/' + name).constData(), libraryFormat);
    // On failure recordFile and recordStart keep their earlier values.
    if (recording) {
        recordFile = name;
        recordStart = started;
    }
    return recording;
}

void CRealPlaySession::StopRecord()
{
    CDecodeChannel *decode = Channel_();
    // Without a decoder, recording stays set and no end time is written.
    if (!decode)
        return;
    recording = false;
    recordEnd = Now();
    decode->StopDataRecord(0);
}

int CRealPlaySession::InputData(int, int dataType, const char *data, int length)
{
    CDecodeChannel *decode = Channel_();
    if (!decode)
        return 1;
    // Counts the arriving data so CheckStall can tell a stalled stream.
    stall.Count();
    return decode->InputData(0, reinterpret_cast<const unsigned char *>(data), length, dataType);
}

int CRealPlaySession::CheckStall()
{
    return stall.Check();
}

void CRealPlaySession::RestoreLive()
{
    replayActive = 0;
    streamType = savedStreamType;
    // The saved window is restarted with kind 0; the result of Start is not checked.
    Start(savedWindow, savedWindowHandle, 1, 0);
}

// Every failure brings live play back and returns 0; success returns the playback handle. The
// window of the last minutes is used: with m_nReplayTime 5 and now 100000, playback runs from
// 99700 to 100000.
int CRealPlaySession::StartReplay(QObject *window, intptr_t windowHandle, CRealPlayMdl *module)
{
    owner = module;
    savedWindow = window;
    savedWindowHandle = windowHandle;
    savedStreamType = streamType;
    Stop(nullptr, 0);
    CDecodeChannelMgr *manager = CDecodeChannelMgr::GetInstance();
    int port = -1;
    // Whatever keeps the replay from starting, the window gets its live picture back.
    if (manager->GetFreePort(&port) != 0) {
        RestoreLive();
        return 0;
    }
    decodeIndex = port;
    {
        CDeviceRef device(deviceId);
        if (device) {
            fac = device->DevFac;
            loginHandle = device->loginHandle;
        }
        if (!device || !Wrapper() || !Channel_()) {
            decodeIndex = -1;
            RestoreLive();
            return 0;
        }
    }
    CNetSdkWrapper *wrapper = Wrapper();
    CDecodeChannel *decode = Channel_();
    if (!decode->PlayStreamIn(window, windowHandle, 0, fac, false)) {
        decodeIndex = -1;
        RestoreLive();
        return 0;
    }
    const int32_t now = Now();
    const int32_t from = now - CAppContext::GetInstance()->m_nReplayTime * 60;
    replayStart = from;
    replayEnd = now;
    // Set before the call: the first pictures may come before it returns.
    replayActive = 1;
    const int handle = wrapper->PlaybackByTime(loginHandle, channel, from, now, RealPlayReplayPosCallback,
                                               RealPlayReplayDataCallback, this, windowHandle, 0);
    if (!handle) {
        decode->EndStreamPlay();
        decodeIndex = -1;
        replayStart = 0;
        replayEnd = 0;
        RestoreLive();
        return 0;
    }
    manager->SetPortFree(decodeIndex, 0);
    streamHandle = handle;
    stall.Forgive();
    // Started only after the handle is stored, so the first position report sees a running replay.
    posThread.Start(&CRealPlaySession::PosMain, reinterpret_cast<intptr_t>(this));
    return handle;
}

int CRealPlaySession::CloseReplay(bool restoreLive)
{
    if (!replayActive)
        return 0;
    // The position thread is stopped first, so no position is reported while the replay is torn
    // down.
    posThread.Stop();
    CNetSdkWrapper *wrapper = Wrapper();
    const bool stopped = wrapper && wrapper->StopPlayback(streamHandle, 0, 0);
    if (CDecodeChannel *decode = Channel_())
        decode->EndStreamPlay();
    ReleasePort();
    decodeIndex = -1;
    streamHandle = 0;
    replayStart = 0;
    replayEnd = 0;
    if (restoreLive) {
        RestoreLive();
    } else {
        replayActive = 0;
        Reset();
    }
    // 1 only when the SDK confirmed the stop.
    return stopped ? 1 : 0;
}

bool CRealPlaySession::PauseReplay(bool pause)
{
    CNetSdkWrapper *wrapper = Wrapper();
    // The SDK stream is paused first; the decoder follows only if that succeeded.
    if (!replayActive || !streamHandle || !wrapper || !wrapper->PausePlayback(streamHandle, 0, 0, pause ? 1 : 0))
        return false;
    CDecodeChannel *decode = Channel_();
    return decode && decode->Pause(0, pause);
}

bool CRealPlaySession::SeekReplay(int permille)
{
    CNetSdkWrapper *wrapper = Wrapper();
    if (!replayActive || !streamHandle || !wrapper)
        return false;
    const uint32_t start = uint32_t(replayStart.load()), end = uint32_t(replayEnd.load());
    // Unsigned arithmetic maps permille onto the window: start 1000, end 1300 and permille 500
    // give 1000 + 500 × 300 / 1000 = 1150.
    const int32_t from = int32_t(start + uint32_t(permille) * (end - start) / 1000);
    {
        // Asked before the stop: a device that has gone leaves the replay running as it was.
        CDeviceRef device(deviceId);
        if (!device)
            return false;
    }
    if (!wrapper->StopPlayback(streamHandle, 0, 0))
        return false;
    // Playback restarts from the new point to the same end, in the window saved by StartReplay.
    const int handle = wrapper->PlaybackByTime(loginHandle, channel, from, int32_t(end), RealPlayReplayPosCallback,
                                               RealPlayReplayDataCallback, this, savedWindowHandle, 0);
    if (handle)
        streamHandle = handle;
    return handle != 0;
}

bool CRealPlaySession::GetPlayTime(int32_t *out)
{
    return ReadPictureTime(Channel_(), out);
}

void CRealPlaySession::OnReplayEnded(int handle)
{
    CRealPlayMdl *module = owner;
    // Forwarded only while a replay runs and an owner is set.
    if (replayActive && module)
        module->OnReplayEnded(deviceId, channel, handle);
}

void CRealPlaySession::PosMain(intptr_t self)
{
    reinterpret_cast<CRealPlaySession *>(self)->PosLoop();
}

void CRealPlaySession::PosLoop()
{
    // Loops while Wait returns true, waking every PosIntervalMs.
    while (posThread.Wait(PosIntervalMs)) {
        const uint32_t start = uint32_t(replayStart.load()), end = uint32_t(replayEnd.load());
        int32_t t = 0;
        CRealPlayMdl *module = owner;
        // Only times strictly inside the window are reported: start 1000, end 1300 and t 1150 give
        // (150 × 1000) / 300 = 500 permille.
        if (replayActive && module && start && end > start && GetPlayTime(&t) && uint32_t(t) > start
            && uint32_t(t) < end)
            module->OnReplayPosition(deviceId, channel, int((uint32_t(t) - start) * 1000u / (end - start)), t);
    }
}
