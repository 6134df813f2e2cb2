#pragma once

#include "decode/CDecodeChannel.h"

class CPlaySdkWrapper;

// A decode channel on a play library bound by name (CSdkManager), chosen by the adapter of the stream.
class CDecodeSoftChannel : public CDecodeChannel
{
    Q_OBJECT
public:
    explicit CDecodeSoftChannel(int port);
    ~CDecodeSoftChannel() override;

    bool OpenStream(int reserved, int adapterFac, bool live) override;
    bool CloseStream(int reserved) override;
    bool OpenFile(int reserved, int ignored, const char *fileName) override;
    bool CloseFile(int reserved) override;
    bool StartPlay(intptr_t windowHandle) override;
    bool StopPlay(int reserved, int unused) override;
    bool InputData(int reserved, const unsigned char *data, int length, int dataType) override;
    bool PlaySound(int reserved) override;
    bool StopSoundShare(int reserved) override;
    bool CatchPic(int reserved, const char *fileName, int picType) override;
    bool SetColor(int reserved, int brightness, int contrast, int saturation, int hue) override;
    bool GetColor(int reserved, int *brightness, int *contrast, int *saturation, int *hue) override;
    bool PlayFast(int reserved) override;
    bool PlaySlow(int reserved) override;
    bool Pause(int reserved, bool pause) override;
    bool SetPlayPos(int reserved, float position) override;
    float GetPlayPos(int reserved) override;
    bool OneByOne(int reserved) override;
    bool OneByOneBack(int reserved) override;
    int GetBufferValue(int reserved, int bufferType) override;
    int GetSourceBufferRemain(int reserved) override;
    bool ResetSourceBuffer(int reserved) override;
    bool ResetBuffer(int reserved) override;
    bool RefreshPlay(int reserved) override;
    bool QueryInfo(int reserved, int command, char *buffer, int size, int *length) override;
    bool GetH265() override;
    bool StartDataRecord(int reserved, const char *fileName, int type) override;
    bool StopDataRecord(int reserved) override;
    bool SetVolume(int reserved, int volume) override;
    int GetVolume(int reserved) override;
    bool SetParam(int reserved, int param, int value) override;
    bool SetFileEndCallBack(int reserved, void *callback, void *user) override;
    bool SetNeedDecodePasswordCallbackFun(int reserved, void *callback, void *user) override;

    // The play library a local recording is decoded with, from its name and first bytes.
    static int FileFac(const char *fileName);

    // The play library's thread: a decoded picture for the windows, held rather than copied when
    // the library lets it be held.
    void OnLibraryPicture(int libraryPort, const char *buf, int size, int width, int height);

private:
    CPlaySdkWrapper *Sdk() const;
    // Runs fn(sdk) on the play library in use; `absent` when it is not loaded.
    template <class R, class Fn>
    R WithSdk(R absent, Fn fn) const;
};
