/*
 * Declares the play-library wrapper that CSdkManager creates per loaded library and finds by fac
 * through GetPlaySdk or FirstPlaySdk and NextPlaySdk. Nearly every method takes a port and
 * forwards it untouched, and the wrapper keeps no per-port state. The caller must keep opening,
 * playing and closing a port in order.
 */
#pragma once
// The program's handle on one loaded play library; every call looks its function up by name.

#include "SDK/common/PlaySdkApi.h"
#include "sdkhost/CLateBinding.h"

class CPlaySdkWrapper
{
public:
    // Only stores its arguments. The module must stay loaded for the wrapper's life, and the
    // manager keeps every library mapped until exit.
    CPlaySdkWrapper(int fac, void *module);

    int Fac() const { return m_fac; }

    bool SetStreamOpenMode(int port, int mode);
    bool OpenStream(int port, const unsigned char *header, int headerLength, int bufferSize);
    bool OpenStreamEx(int port, int bufferSize, int streamMode, PlayDecodeCallback cb, unsigned char flag, void *user);
    bool CloseStream(int port);
    bool InputData(int port, const unsigned char *data, int length, int dataType);
    bool StartPlay(int port, void *window);
    bool StopPlay(int port);
    bool OpenFileEx(int port, const char *fileName, PlayFileEndCallback endCb, PlayDecodeCallback cb, void *user);
    bool CloseFile(int port);
    bool SetFileEndCallBack(int port, PlayFileEndCallback cb, void *user);
    bool PlayFast(int port);
    bool PlaySlow(int port);
    bool PlayPause(int port, int pause);
    bool PlayOneByOneForhead(int port);
    bool PlayOneByOneBack(int port);
    float GetPlayPos(int port);
    bool SetPlayPos(int port, float position);
    bool PlaySound(int port);
    bool StopSoundShare(int port);
    bool StopSound();
    bool SetVolume(int port, int volume);
    int GetVolume(int port);
    bool OpenAudioRecord(PlayAudioCaptureCallback cb, int bitsPerSample, int formatValue, int blockLength, int reserved,
                         void *user);
    bool CloseAudioRecord();
    bool SetDisplayBuf(int port, int frames);
    // Inside a decode callback: a hold on the picture it was given (null when the library keeps none);
    // the bytes stay valid until ReleasePicture.
    void *HoldPicture(int port, const char *buf);
    // Expects the pointer HoldPicture returned. Nothing is reported back.
    void ReleasePicture(void *hold);
    bool CatchPic(int port, const char *fileName, int picType);
    bool SetColor(int port, int region, int brightness, int contrast, int saturation, int hue);
    bool GetColor(int port, int region, int *brightness, int *contrast, int *saturation, int *hue);
    int GetBufferValue(int port, int bufferType);
    int GetSourceBufferRemain(int port);
    bool ResetBuffer(int port, int bufferType);
    bool ResetSourceBuffer(int port);
    bool RefreshPlay(int port);
    bool QueryInfo(int port, int command, char *buf, int size, int *length);
    bool GetH265(int port);
    bool StartDataRecord(int port, const char *fileName, int type);
    bool StopDataRecord(int port);
    bool SetParam(int port, int param, int value);
    bool SetNeedDecodePasswordCallbackFun(int port, PlayNeedPasswordCallback cb, void *user);

private:
    CLateBinding m_binding;
    // This is the value Fac reports. The manager keys its map by it and skips facs it already
    // holds, so no two of its wrappers share one.
    int m_fac;
};
