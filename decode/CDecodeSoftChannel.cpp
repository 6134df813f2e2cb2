/*
 * Implements a decode channel on a play library chosen per stream or file, using the channel's
 * index as the library's port. OpenStream and OpenFile set playFac and open the port, tracking it
 * in isOpen. Every later call looks the library up again through Sdk and WithSdk, and answers
 * false or 0 when that library is not loaded. Decoded pictures arrive on the library's thread
 * through DecodedFrameCallback into OnLibraryPicture, which hands them to the windows either held
 * or as bytes to copy. StartPlay, Pause and StopPlay also notify the windows through NewPlayer.
 */
#include "decode/CDecodeSoftChannel.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <cstring>

#include "core/ToolFunctions.h"
#include "decode/NewPlayer.h"
#include "sdkhost/CPlaySdkWrapper.h"
#include "sdkhost/CSdkManager.h"

namespace {
// This is the source buffer size that OpenStreamEx gets for each port.
const int kStreamBufferSize = 7680000;
const int kFileNameSize = 256;
// HasSignature only reads files larger than this many bytes.
const qint64 kSignatureMinSize = 1036;

// Play libraries that draw into the window handle themselves.
bool DrawsItself(int fac)
{
    return fac == 4 || fac == 9;
}

// Play libraries that hand no decoded pictures to the program for files.
bool NoFilePictures(int fac)
{
    return fac == 3 || fac == 11;
}

// The library calls this on its own thread. `user` is the channel given at open, and the two
// unnamed arguments are ignored.
void DecodedFrameCallback(int port, const char *buf, int size, int width, int height, int, int, void *user)
{
    if (user)
        static_cast<CDecodeSoftChannel *>(user)->OnLibraryPicture(port, buf, size, width, height);
}

// OpenFile registers this because OpenFileEx takes a file-end callback; it does nothing.
void FileEndCallback(int, void *)
{
}

// Unlike TalkSdk in the channel manager, an adapter with no mapped decode library (-1) falls back
// to its own number.
int PlayLibraryOf(int adapterFac)
{
    const int decode = CSdkManager::GetInstance()->GetDecodeFac(adapterFac);
    return decode == -1 ? adapterFac : decode;
}

bool HasSignature(const char *fileName)
{
    QFile file(QString::fromUtf8(fileName));
    // The size is checked before opening, so small or missing files are never opened; only the
    // first five bytes are compared.
    if (file.size() <= kSignatureMinSize || !file.open(QIODevice::ReadOnly))
        return false;
    return file.read(5) == "264DV";
}

void EmitPlay(DecodeWndRef *ref)
{
    NewPlayer::GetInstance()->EmitPlayWindow(ref);
}
void EmitPause(DecodeWndRef *ref)
{
    NewPlayer::GetInstance()->EmitPauseWindow(ref);
}
}

CDecodeSoftChannel::CDecodeSoftChannel(int port) : CDecodeChannel(port)
{
}

CDecodeSoftChannel::~CDecodeSoftChannel()
{
    // The play library's thread calls back into this channel until its port is closed; a channel
    // released while it still plays closes the port first, which waits for that thread.
    if (isOpen)
        WithSdk(false, [this](CPlaySdkWrapper *sdk) {
            sdk->StopPlay(port);
            // The port is closed as a file first, and as a stream only if that fails; isOpen does
            // not record which kind was opened.
            return sdk->CloseFile(port) || sdk->CloseStream(port);
        });
}

void CDecodeSoftChannel::OnLibraryPicture(int libraryPort, const char *buf, int size, int width, int height)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(buf);
    // A null picture skips the library lookup and reaches the windows as null bytes.
    CPlaySdkWrapper *sdk = buf ? Sdk() : nullptr;
    void *hold = sdk ? sdk->HoldPicture(libraryPort, buf) : nullptr;
    if (!hold) {
        // A library that lends its pictures for the call only: each window copies it.
        OnDecodedFrame(bytes, size, width, height);
        return;
    }
    // The windows keep the library's picture itself; the last of them to let it go gives it back.
    const std::shared_ptr<const uint8_t> picture(bytes, [sdk, hold](const uint8_t *) { sdk->ReleasePicture(hold); });
    OnDecodedFrame(picture, size, width, height);
}

CPlaySdkWrapper *CDecodeSoftChannel::Sdk() const
{
    return CSdkManager::GetInstance()->GetPlaySdk(playFac);
}

template <class R, class Fn>
R CDecodeSoftChannel::WithSdk(R absent, Fn fn) const
{
    CPlaySdkWrapper *sdk = Sdk();
    // The lookup runs on every call, so each call uses whatever library playFac names at that
    // moment.
    return sdk ? fn(sdk) : absent;
}

bool CDecodeSoftChannel::OpenStream(int, int adapterFac, bool live)
{
    playFac = PlayLibraryOf(adapterFac);
    if (isOpen)
        return true;
    CPlaySdkWrapper *sdk = Sdk();
    if (!sdk) {
        qDebug("playsdk NULLL");
        return false;
    }
    // Live streams open in mode 0 and others in mode 1. The channel is the callback's user, so
    // OnLibraryPicture gets this port's pictures.
    const bool ok = sdk->OpenStreamEx(port, kStreamBufferSize, live ? 0 : 1, DecodedFrameCallback, 1, this);
    if (ok)
        isOpen = true;
    return ok;
}

bool CDecodeSoftChannel::CloseStream(int)
{
    // Closing a port that is not open succeeds without calling the library.
    if (!isOpen)
        return true;
    // isOpen clears only when the library confirms. With no library loaded the result is false and
    // the port still counts as open.
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) {
        const bool ok = sdk->CloseStream(port);
        if (ok)
            isOpen = false;
        return ok;
    });
}

int CDecodeSoftChannel::FileFac(const char *fileName)
{
    char name[kFileNameSize] = {};
    CopyBounded(name, kFileNameSize, fileName);
    const QString path = QString::fromUtf8(name);
    // The base name drops everything up to the last slash. The extension is taken after the last
    // dot of the whole path, and a dot at index 0 gives none.
    const QString base = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 ? path.mid(dot + 1) : QString();
    int id = 0;
    // Example: "/rec/12_cam.h264" gives id 12 from the part before the first underscore.
    // "clip.mp4" gives 0 by its extension, and "cam.h264" gives 0 because its text has no number.
    if (extension != QLatin1String("avi") && extension != QLatin1String("mp4")) {
        bool ok = false;
        id = base.section(QLatin1Char('_'), 0, 0).toInt(&ok);
        if (!ok)
            id = 0;
    }
    int fac = PlayLibraryOf(id);
    // A file that PlayLibraryOf puts on a library other than 0 still goes to library 0 when
    // HasSignature finds its leading bytes.
    if (fac != 0 && HasSignature(name))
        fac = 0;
    return fac;
}

bool CDecodeSoftChannel::OpenFile(int, int, const char *fileName)
{
    // Names longer than the buffer the play library is given are refused rather than cut.
    if (!fileName || std::strlen(fileName) >= size_t(kFileNameSize))
        return false;
    playFac = FileFac(fileName);
    CPlaySdkWrapper *sdk = Sdk();
    if (!sdk)
        return false;
    // Libraries named by NoFilePictures get no picture callback, so their files never reach
    // OnLibraryPicture.
    const bool ok = sdk->OpenFileEx(port, fileName, FileEndCallback,
                                    NoFilePictures(playFac) ? nullptr : DecodedFrameCallback, this);
    // isOpen follows the result, so a failed open also marks the port closed.
    isOpen = ok;
    return ok;
}

bool CDecodeSoftChannel::CloseFile(int)
{
    const bool ok = WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->CloseFile(port); });
    isOpen = false;
    return ok;
}

bool CDecodeSoftChannel::StartPlay(intptr_t windowHandle)
{
    CPlaySdkWrapper *sdk = Sdk();
    if (!sdk)
        return false;
    // Only libraries that draw themselves get the window handle. The others get null and deliver
    // pictures through the callback registered at open.
    void *window = DrawsItself(playFac) ? reinterpret_cast<void *>(windowHandle) : nullptr;
    if (!sdk->StartPlay(port, window))
        return false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The remembered picture size is cleared under the channel's mutex before the windows are
        // told to play.
        lastWidth = lastHeight = 0;
    }
    EmitForAllWindows(EmitPlay);
    return true;
}

bool CDecodeSoftChannel::StopPlay(int, int)
{
    CPlaySdkWrapper *sdk = Sdk();
    if (!sdk)
        return false;
    // The size is cleared and the windows removed even when the library fails to stop; the
    // library's answer is returned.
    const bool ok = sdk->StopPlay(port);
    {
        std::lock_guard<std::mutex> lock(mutex);
        lastWidth = lastHeight = 0;
    }
    RemoveAllWindows();
    return ok;
}

bool CDecodeSoftChannel::InputData(int, const unsigned char *data, int length, int dataType)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->InputData(port, data, length, dataType); });
}

bool CDecodeSoftChannel::PlaySound(int)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->PlaySound(port); });
}

bool CDecodeSoftChannel::StopSoundShare(int)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->StopSoundShare(port); });
}

bool CDecodeSoftChannel::CatchPic(int, const char *fileName, int picType)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->CatchPic(port, fileName, picType); });
}

bool CDecodeSoftChannel::SetColor(int, int brightness, int contrast, int saturation, int hue)
{
    return WithSdk(false,
                   [&](CPlaySdkWrapper *sdk) { return sdk->SetColor(port, 0, brightness, contrast, saturation, hue); });
}

bool CDecodeSoftChannel::GetColor(int, int *brightness, int *contrast, int *saturation, int *hue)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) {
        int b = 0, c = 0, s = 0, h = 0;
        // Each non-null output gets the library's value, or 0 if the library left it unset. With
        // no library loaded nothing is written.
        const bool ok = sdk->GetColor(port, 0, &b, &c, &s, &h);
        if (brightness)
            *brightness = b;
        if (contrast)
            *contrast = c;
        if (saturation)
            *saturation = s;
        if (hue)
            *hue = h;
        return ok;
    });
}

bool CDecodeSoftChannel::PlayFast(int)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->PlayFast(port); });
}

bool CDecodeSoftChannel::PlaySlow(int)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->PlaySlow(port); });
}

bool CDecodeSoftChannel::Pause(int, bool pause)
{
    CPlaySdkWrapper *sdk = Sdk();
    // Pausing and resuming both go through PlayPause, with 1 to pause and 0 to resume.
    if (!sdk || !sdk->PlayPause(port, pause ? 1 : 0))
        return false;
    // Windows are told only for libraries whose pictures the program draws, whether pausing or
    // resuming.
    if (!DrawsItself(playFac))
        EmitForAllWindows(EmitPause);
    return true;
}

bool CDecodeSoftChannel::SetPlayPos(int, float position)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->SetPlayPos(port, position); });
}

float CDecodeSoftChannel::GetPlayPos(int)
{
    // Returns 0.0 when no library is loaded.
    return WithSdk(0.0f, [&](CPlaySdkWrapper *sdk) { return sdk->GetPlayPos(port); });
}

bool CDecodeSoftChannel::OneByOne(int)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->PlayOneByOneForhead(port); });
}

bool CDecodeSoftChannel::OneByOneBack(int)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->PlayOneByOneBack(port); });
}

int CDecodeSoftChannel::GetBufferValue(int, int bufferType)
{
    return WithSdk(0, [&](CPlaySdkWrapper *sdk) { return sdk->GetBufferValue(port, bufferType); });
}

int CDecodeSoftChannel::GetSourceBufferRemain(int)
{
    return WithSdk(0, [&](CPlaySdkWrapper *sdk) { return sdk->GetSourceBufferRemain(port); });
}

bool CDecodeSoftChannel::ResetSourceBuffer(int)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->ResetSourceBuffer(port); });
}

bool CDecodeSoftChannel::ResetBuffer(int)
{
    // The second reset runs only when the first succeeds.
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->ResetBuffer(port, 3) && sdk->ResetBuffer(port, 1); });
}

bool CDecodeSoftChannel::RefreshPlay(int)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->RefreshPlay(port); });
}

bool CDecodeSoftChannel::QueryInfo(int, int command, char *buffer, int size, int *length)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->QueryInfo(port, command, buffer, size, length); });
}

bool CDecodeSoftChannel::GetH265()
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->GetH265(port); });
}

bool CDecodeSoftChannel::StartDataRecord(int, const char *fileName, int type)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->StartDataRecord(port, fileName, type); });
}

bool CDecodeSoftChannel::StopDataRecord(int)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->StopDataRecord(port); });
}

bool CDecodeSoftChannel::SetVolume(int, int volume)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->SetVolume(port, volume); });
}

int CDecodeSoftChannel::GetVolume(int)
{
    return WithSdk(0, [&](CPlaySdkWrapper *sdk) { return sdk->GetVolume(port); });
}

bool CDecodeSoftChannel::SetParam(int, int param, int value)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) { return sdk->SetParam(port, param, value); });
}

bool CDecodeSoftChannel::SetFileEndCallBack(int, void *callback, void *user)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) {
        // The untyped pointer is called as the library's file-end type, so it must have exactly
        // that signature.
        return sdk->SetFileEndCallBack(port, reinterpret_cast<PlayFileEndCallback>(callback), user);
    });
}

bool CDecodeSoftChannel::SetNeedDecodePasswordCallbackFun(int, void *callback, void *user)
{
    return WithSdk(false, [&](CPlaySdkWrapper *sdk) {
        // As with the file-end callback, the pointer must match the library's password-callback
        // type.
        return sdk->SetNeedDecodePasswordCallbackFun(port, reinterpret_cast<PlayNeedPasswordCallback>(callback), user);
    });
}
