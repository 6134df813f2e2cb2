// The exported functions: bounds-check the port and hand over to it.

#include "platform/playsdk/PlayApi.h"

#include "platform/playsdk/CAudioCapture.h"
#include "platform/playsdk/CDelayProbe.h"
#include "platform/playsdk/CPlayPort.h"
#include "platform/playsdk/CPortTable.h"

namespace {

// A lookup creates the port on first use, even for read-only queries; the result is null only when
// the number is out of range.
CPlayPort *P(int port)
{
    return CPortTable::Instance().Port(port);
}

} // namespace

// Returns 0 when the port is out of range; otherwise returns the port method's result.
#define WITH_PORT(expr)         \
    do {                        \
        CPlayPort *p = P(port); \
        return p ? (expr) : 0;  \
    } while (0)

PLAYAPI_BOOL PlayApi_SetStreamOpenMode(int port, int mode)
{
    WITH_PORT(p->SetStreamOpenMode(mode));
}

PLAYAPI_BOOL PlayApi_OpenStream(int port, const unsigned char *, int, int bufferSize)
{
    // A stream without a picture callback (talk audio); the first bytes carry no file header here.
    WITH_PORT(p->OpenStream(bufferSize, PLAYAPI_STREAM_LIVE, nullptr, nullptr));
}

// The unnamed flag argument is not used.
PLAYAPI_BOOL PlayApi_OpenStreamEx(int port, int bufferSize, int streamMode, PlayApi_DecodeCallback cb, PLAYAPI_BOOL,
                                  void *user)
{
    WITH_PORT(p->OpenStream(bufferSize, streamMode, cb, user));
}

PLAYAPI_BOOL PlayApi_CloseStream(int port)
{
    WITH_PORT(p->Close());
}

PLAYAPI_BOOL PlayApi_InputData(int port, const unsigned char *data, int length, int dataType)
{
    WITH_PORT(p->InputData(data, length, dataType));
}

// The window argument is ignored.
PLAYAPI_BOOL PlayApi_StartPlay(int port, void *)
{
    WITH_PORT(p->StartPlay());
}
PLAYAPI_BOOL PlayApi_StopPlay(int port)
{
    WITH_PORT(p->StopPlay());
}

PLAYAPI_BOOL PlayApi_OpenFileEx(int port, const char *fileName, PlayApi_FileEndCallback endCb,
                                PlayApi_DecodeCallback cb, void *user)
{
    // A null file name gives 0 before the port is asked.
    WITH_PORT(fileName && p->OpenFile(fileName, endCb, cb, user));
}

// Streams and files end the same way, through the port's Close.
PLAYAPI_BOOL PlayApi_CloseFile(int port)
{
    WITH_PORT(p->Close());
}

PLAYAPI_BOOL PlayApi_SetFileEndCallBack(int port, PlayApi_FileEndCallback cb, void *user)
{
    WITH_PORT(p->SetFileEndCallback(cb, user));
}

PLAYAPI_BOOL PlayApi_PlayFast(int port)
{
    WITH_PORT(p->Fast());
}
PLAYAPI_BOOL PlayApi_PlaySlow(int port)
{
    WITH_PORT(p->Slow());
}
PLAYAPI_BOOL PlayApi_PlayPause(int port, int pause)
{
    // Any non-zero value pauses.
    WITH_PORT(p->Pause(pause != 0));
}
PLAYAPI_BOOL PlayApi_PlayOneByOneForhead(int port)
{
    WITH_PORT(p->StepForward());
}
PLAYAPI_BOOL PlayApi_PlayOneByOneBack(int port)
{
    WITH_PORT(p->StepBack());
}

float PlayApi_GetPlayPos(int port)
{
    CPlayPort *p = P(port);
    // A port out of range reads as position 0.
    return p ? p->Position() : 0.0f;
}

PLAYAPI_BOOL PlayApi_SetPlayPos(int port, float position)
{
    WITH_PORT(p->SetPosition(position));
}
PLAYAPI_BOOL PlayApi_PlaySound(int port)
{
    WITH_PORT(p->SetSound(true));
}
PLAYAPI_BOOL PlayApi_StopSoundShare(int port)
{
    WITH_PORT(p->SetSound(false));
}

// Acts on every port made so far rather than on one port, passing over ports whose sound is
// already off; it always returns 1.
PLAYAPI_BOOL PlayApi_StopSound()
{
    CPortTable::Instance().ForEach([](CPlayPort *p) {
        if (p->IsSoundOn())
            p->SetSound(false);
    });
    return 1;
}

PLAYAPI_BOOL PlayApi_SetVolume(int port, int volume)
{
    WITH_PORT(p->SetVolume(volume));
}

int PlayApi_GetVolume(int port)
{
    CPlayPort *p = P(port);
    return p ? p->Volume() : 0;
}

PLAYAPI_BOOL PlayApi_OpenAudioRecord(PlayApi_AudioCaptureCallback cb, int bitsPerSample, int formatValue,
                                     int blockLength, int, void *user)
{
    // Microphone capture belongs to the whole process and uses no port; the reserved argument is
    // not used.
    return CAudioCapture::Instance().Open(cb, bitsPerSample, formatValue, blockLength, user);
}

PLAYAPI_BOOL PlayApi_CloseAudioRecord()
{
    return CAudioCapture::Instance().Close();
}

PLAYAPI_BOOL PlayApi_SetDisplayBuf(int port, int frames)
{
    WITH_PORT(p->SetDisplayBuf(frames));
}

void PlayApi_SetDelayCallback(PlayApi_DelayCallback cb, void *user)
{
    // One callback serves the whole library, not each port separately.
    CDelayProbe::Set(cb, user);
}

void *PlayApi_HoldPicture(int port, const char *buf)
{
    CPlayPort *p = P(port);
    return p ? p->HoldPicture(buf) : nullptr;
}

void PlayApi_ReleasePicture(void *hold)
{
    // Static on the port class, so no port lookup happens here.
    CPlayPort::ReleasePicture(hold);
}

PLAYAPI_BOOL PlayApi_CatchPic(int port, const char *fileName, int picType)
{
    WITH_PORT(fileName && p->CatchPic(fileName, picType));
}

PLAYAPI_BOOL PlayApi_SetColor(int port, int, int brightness, int contrast, int saturation, int hue)
{
    // The region argument is ignored; all four values go to the port together.
    WITH_PORT(p->SetColor(brightness, contrast, saturation, hue));
}

PLAYAPI_BOOL PlayApi_GetColor(int port, int, int *brightness, int *contrast, int *saturation, int *hue)
{
    CPlayPort *p = P(port);
    // All four out pointers must be non-null, or the port is not asked.
    if (!p || !brightness || !contrast || !saturation || !hue)
        return 0;
    return p->GetColor(*brightness, *contrast, *saturation, *hue);
}

int PlayApi_GetBufferValue(int port, int bufferType)
{
    CPlayPort *p = P(port);
    // A port out of range reads 0.
    return p ? p->BufferValue(bufferType) : 0;
}

int PlayApi_GetSourceBufferRemain(int port)
{
    CPlayPort *p = P(port);
    return p ? p->SourceRemain() : 0;
}

PLAYAPI_BOOL PlayApi_ResetBuffer(int port, int bufferType)
{
    WITH_PORT(p->ResetBuffer(bufferType));
}
PLAYAPI_BOOL PlayApi_ResetSourceBuffer(int port)
{
    WITH_PORT(p->ResetSource());
}
PLAYAPI_BOOL PlayApi_RefreshPlay(int port)
{
    WITH_PORT(p->Refresh());
}

PLAYAPI_BOOL PlayApi_QueryInfo(int port, int command, char *buf, int size, int *length)
{
    WITH_PORT(p->QueryInfo(command, buf, size, length));
}

PLAYAPI_BOOL PlayApi_GetH265(int port)
{
    WITH_PORT(p->IsH265());
}

PLAYAPI_BOOL PlayApi_StartDataRecord(int port, const char *fileName, int type)
{
    // A null file name fails before the port is asked, as with OpenFileEx and CatchPic.
    WITH_PORT(fileName && p->StartRecord(fileName, type));
}

PLAYAPI_BOOL PlayApi_StopDataRecord(int port)
{
    WITH_PORT(p->StopRecord());
}
PLAYAPI_BOOL PlayApi_SetParam(int port, int param, int value)
{
    WITH_PORT(p->SetParam(param, value));
}

PLAYAPI_BOOL PlayApi_SetNeedDecodePasswordCallbackFun(int port, PlayApi_NeedPasswordCallback cb, void *user)
{
    WITH_PORT(p->SetPasswordCallback(cb, user));
}
