#include "engine/CRealPlaySession.h"

#include <QDateTime>
#include <QDir>
#include <mutex>

#include "app/CAppContext.h"
#include "engine/CDeviceRef.h"
#include "engine/CNetSdkWrapper.h"
#include "engine/CSdkManager.h"
#include "engine/FieldText.h"
#include "video/CDecodeChannel.h"
#include "video/CDecodeChannelMgr.h"
#include "video/DrawBackPair.h"

namespace {
const int kVolumeStep = 6553;
const int kCloudFac = 0;

std::mutex g_settingsMutex;
QByteArray g_recordDir;
bool g_recordDirSet = false;

int32_t SystemNow()
{
    return int32_t(QDateTime::currentSecsSinceEpoch());
}
std::atomic<int32_t (*)()> g_clock{SystemNow};

void RealPlayDataCallback(int handle, int dataType, const char *data, int length, void *user)
{
    auto *session = static_cast<CRealPlaySession *>(user);
    if (session && !session->ReplayActive())
        session->InputData(handle, dataType, data, length);
}

QByteArray ManualRecordDir()
{
    {
        std::lock_guard<std::mutex> lock(g_settingsMutex);
        if (g_recordDirSet)
            return g_recordDir;
    }
    return CAppContext::GetInstance()->m_strHandleRecordPath.toUtf8();
}
}

void CRealPlaySession::SetRecordDir(const QByteArray &dir)
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_recordDir = dir;
    g_recordDirSet = true;
}

void CRealPlaySession::SetClock(int32_t (*now)())
{
    g_clock = now ? now : SystemNow;
}

CRealPlaySession::CRealPlaySession(int deviceId, int channel) : deviceId(deviceId), channel(channel)
{
}

CRealPlaySession::~CRealPlaySession()
{
    if (streamHandle)
        Stop(nullptr, 0);
}

CDecodeChannel *CRealPlaySession::Channel_() const
{
    return CDecodeChannelMgr::GetInstance()->GetChannel(decodeIndex);
}

CNetSdkWrapper *CRealPlaySession::Wrapper() const
{
    return CSdkManager::GetInstance()->GetNetSdk(fac);
}

void CRealPlaySession::Reset()
{
    streamHandle = 0;
    streamType = 0;
    recording = false;
    decodeIndex = -1;
    loginHandle = 0;
    fac = 0;
    dataCount = 0;
    stalled = 0;
    lastDataCount = 0;
}

void CRealPlaySession::ReleasePort()
{
    if (decodeIndex != -1)
        CDecodeChannelMgr::GetInstance()->SetPortFree(decodeIndex, 1);
}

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
    decode->AddWindow(window, windowHandle, windowKind);
    // A failed start takes the window off the channel again and leaves the channel closed.
    auto undo = [&](bool opened, int result) {
        if (opened)
            decode->StopPlay(0, 1);
        decode->RemoveAllWindows();
        if (opened)
            decode->CloseStream(0);
        decodeIndex = -1;
        return result;
    };
    if (!decode->OpenStream(0, fac, true))
        return undo(false, StartFailed);
    if (!decode->StartPlay(windowHandle)) {
        decode->CloseStream(0);
        return undo(false, StartFailed);
    }
    int error = -1;
    const int handle = wrapper->StartRealPlay(loginHandle, channel, streamType, 0, RealPlayDataCallback, this, &error);
    if (!handle)
        return undo(true, error);
    graceCheck = 1;
    streamHandle = handle;
    manager->SetPortFree(decodeIndex, 0);
    return 0;
}

int CRealPlaySession::Stop(QObject *window, intptr_t)
{
    CNetSdkWrapper *wrapper = Wrapper();
    CDecodeChannel *decode = Channel_();
    if (window) {
        if (!decode)
            return 0;
        const int left = decode->RemoveWindow(window, 0);
        if (left > 0)
            return left;
        if (wrapper) {
            wrapper->StopRealPlay(streamHandle, loginHandle, channel);
            decode->StopPlay(0, 1);
            decode->CloseStream(0);
        }
    } else if (wrapper) {
        wrapper->StopRealPlay(streamHandle, loginHandle, channel);
        if (decode) {
            decode->StopPlay(0, 1);
            decode->CloseStream(0);
            decode->RemoveAllWindows();
        }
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
    streamType = streamType == 1 ? 2 : 1;
    int error = -1;
    const int handle = wrapper->StartRealPlay(loginHandle, channel, streamType, 0, RealPlayDataCallback, this, &error);
    if (handle) {
        streamHandle = handle;
        return 0;
    }
    if (CDecodeChannel *decode = Channel_()) {
        if (recording) {
            decode->StopDataRecord(0);
            recording = false;
            recordEnd = g_clock.load()();
        }
        decode->CloseStream(0);
        decode->StopPlay(0, 1);
        decode->RemoveAllWindows();
    }
    ReleasePort();
    Reset();
    return error ? error : -1;
}

void CRealPlaySession::AddWindow(QObject *window, intptr_t windowHandle, int windowKind)
{
    CDecodeChannel *decode = Channel_();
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
    if (ok && deviceAudio == 0 && fac == kCloudFac) {
        CNetSdkWrapper *wrapper = Wrapper();
        return wrapper && wrapper->AudioEnableSend(streamHandle, 1);
    }
    return ok;
}

bool CRealPlaySession::CloseSound()
{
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

bool CRealPlaySession::StartRecord(int format)
{
    if (format != -1)
        recordFormat = format;
    recordDir = ManualRecordDir();
    QDir().mkpath(QString::fromUtf8(recordDir));
    const int32_t started = g_clock.load()();
    const QDateTime local = QDateTime::fromSecsSinceEpoch(started);
    const QByteArray stamp = local.toString(QStringLiteral("yyyyMMdd_HHmmss")).toUtf8();
    CDeviceRef device(deviceId);
    if (!device)
        return false;
    QByteArray extension = recordFormat == 1 ? ".avi" : recordFormat == 2 ? ".mp4" : ".h264";
    CDecodeChannel *decode = Channel_();
    if (!decode)
        return false;
    int libraryFormat = recordFormat;
    if (decode->GetH265() && extension == ".h264") {
        extension = ".h265";
        libraryFormat = 0;
    }
    const QByteArray name = QByteArray::number(device->DevFac).rightJustified(2, '0') + '_' +
                            FieldText(device->DevName) + '_' + QByteArray::number(channel + 1) + '_' + stamp +
                            extension;
    recording = decode->StartDataRecord(0, (recordDir + '/' + name).constData(), libraryFormat);
    if (recording) {
        recordFile = name;
        recordStart = started;
    }
    return recording;
}

void CRealPlaySession::StopRecord()
{
    CDecodeChannel *decode = Channel_();
    if (!decode)
        return;
    recording = false;
    recordEnd = g_clock.load()();
    decode->StopDataRecord(0);
}

int CRealPlaySession::InputData(int, int dataType, const char *data, int length)
{
    CDecodeChannel *decode = Channel_();
    if (!decode)
        return 1;
    ++dataCount;
    return decode->InputData(0, reinterpret_cast<const unsigned char *>(data), length, dataType);
}
