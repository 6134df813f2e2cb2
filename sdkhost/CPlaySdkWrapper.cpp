/*
 * Forwards each play-library operation to the export named in its string, through m_binding, which
 * holds the module handle given at construction. Methods that answer bool compare the export's int
 * result with 0, so any nonzero value counts as success. GetPlayPos, GetVolume, GetBufferValue,
 * GetSourceBufferRemain and HoldPicture instead hand back the result unchanged. Apart from the
 * binding and fac the class keeps no state, so it enforces no order of calls itself.
 */
#include "sdkhost/CPlaySdkWrapper.h"

// Only stores the module and fac. Unlike the adapter wrapper, nothing in the library runs here, so
// building one has no side effect to undo.
CPlaySdkWrapper::CPlaySdkWrapper(int fac, void *module) : m_binding(module), m_fac(fac)
{
}

// The template argument must match the export's real signature. Calling through a mismatched
// function pointer type is undefined behaviour: a wrong PFN type still compiles but can garble
// arguments.
bool CPlaySdkWrapper::SetStreamOpenMode(int port, int mode)
{
    return m_binding.Call<PFN_PlayApi_SetStreamOpenMode>("PlayApi_SetStreamOpenMode", port, mode) != 0;
}

// header is passed through untouched. This wrapper neither copies it nor checks it against
// headerLength.
bool CPlaySdkWrapper::OpenStream(int port, const unsigned char *header, int headerLength, int bufferSize)
{
    return m_binding.Call<PFN_PlayApi_OpenStream>("PlayApi_OpenStream", port, header, headerLength, bufferSize) != 0;
}

// cb and user are handed over as a pair and the wrapper keeps neither. Whatever user points to
// must stay valid for as long as the library may call cb.
bool CPlaySdkWrapper::OpenStreamEx(int port, int bufferSize, int streamMode, PlayDecodeCallback cb, unsigned char flag,
                                   void *user)
{
    return m_binding.Call<PFN_PlayApi_OpenStreamEx>("PlayApi_OpenStreamEx", port, bufferSize, streamMode, cb, flag,
                                                    user)
        != 0;
}

// Many one-argument exports share PFN_PlayApi_Port, so only the name string picks the function. A
// typo looks up another or an absent export instead of failing to compile.
bool CPlaySdkWrapper::CloseStream(int port)
{
    return m_binding.Call<PFN_PlayApi_Port>("PlayApi_CloseStream", port) != 0;
}

// length is passed as given; the wrapper does not check data or length.
bool CPlaySdkWrapper::InputData(int port, const unsigned char *data, int length, int dataType)
{
    return m_binding.Call<PFN_PlayApi_InputData>("PlayApi_InputData", port, data, length, dataType) != 0;
}

bool CPlaySdkWrapper::StartPlay(int port, void *window)
{
    return m_binding.Call<PFN_PlayApi_StartPlay>("PlayApi_StartPlay", port, window) != 0;
}

bool CPlaySdkWrapper::StopPlay(int port)
{
    return m_binding.Call<PFN_PlayApi_Port>("PlayApi_StopPlay", port) != 0;
}

// Both callbacks share the one user pointer, so it must stay valid while either can still fire.
bool CPlaySdkWrapper::OpenFileEx(int port, const char *fileName, PlayFileEndCallback endCb, PlayDecodeCallback cb,
                                 void *user)
{
    return m_binding.Call<PFN_PlayApi_OpenFileEx>("PlayApi_OpenFileEx", port, fileName, endCb, cb, user) != 0;
}

bool CPlaySdkWrapper::CloseFile(int port)
{
    return m_binding.Call<PFN_PlayApi_Port>("PlayApi_CloseFile", port) != 0;
}

bool CPlaySdkWrapper::SetFileEndCallBack(int port, PlayFileEndCallback cb, void *user)
{
    return m_binding.Call<PFN_PlayApi_SetFileEndCallBack>("PlayApi_SetFileEndCallBack", port, cb, user) != 0;
}

bool CPlaySdkWrapper::PlayFast(int port)
{
    return m_binding.Call<PFN_PlayApi_Port>("PlayApi_PlayFast", port) != 0;
}

bool CPlaySdkWrapper::PlaySlow(int port)
{
    return m_binding.Call<PFN_PlayApi_Port>("PlayApi_PlaySlow", port) != 0;
}

// pause goes through as the int the export takes and is not reduced to 0 or 1 here.
bool CPlaySdkWrapper::PlayPause(int port, int pause)
{
    return m_binding.Call<PFN_PlayApi_PortInt>("PlayApi_PlayPause", port, pause) != 0;
}

bool CPlaySdkWrapper::PlayOneByOneForhead(int port)
{
    return m_binding.Call<PFN_PlayApi_Port>("PlayApi_PlayOneByOneForhead", port) != 0;
}

bool CPlaySdkWrapper::PlayOneByOneBack(int port)
{
    return m_binding.Call<PFN_PlayApi_Port>("PlayApi_PlayOneByOneBack", port) != 0;
}

// The float comes back as the export returns it. There is no separate success flag, so a caller
// cannot tell a failed query from a real position of 0.
float CPlaySdkWrapper::GetPlayPos(int port)
{
    return m_binding.Call<PFN_PlayApi_GetPlayPos>("PlayApi_GetPlayPos", port);
}

bool CPlaySdkWrapper::SetPlayPos(int port, float position)
{
    return m_binding.Call<PFN_PlayApi_SetPlayPos>("PlayApi_SetPlayPos", port, position) != 0;
}

bool CPlaySdkWrapper::PlaySound(int port)
{
    return m_binding.Call<PFN_PlayApi_Port>("PlayApi_PlaySound", port) != 0;
}

bool CPlaySdkWrapper::StopSoundShare(int port)
{
    return m_binding.Call<PFN_PlayApi_Port>("PlayApi_StopSoundShare", port) != 0;
}

// Takes no port, unlike StopSoundShare, so it cannot be aimed at one stream.
bool CPlaySdkWrapper::StopSound()
{
    return m_binding.Call<PFN_PlayApi_NoArgs>("PlayApi_StopSound") != 0;
}

bool CPlaySdkWrapper::SetVolume(int port, int volume)
{
    return m_binding.Call<PFN_PlayApi_PortInt>("PlayApi_SetVolume", port, volume) != 0;
}

// The raw int is returned rather than turned into bool, so 0 is an ordinary answer.
int CPlaySdkWrapper::GetVolume(int port)
{
    return m_binding.Call<PFN_PlayApi_PortToInt>("PlayApi_GetVolume", port);
}

// This wrapper handles no port, and CloseAudioRecord is the matching call that also takes none.
bool CPlaySdkWrapper::OpenAudioRecord(PlayAudioCaptureCallback cb, int bitsPerSample, int formatValue, int blockLength,
                                      int reserved, void *user)
{
    return m_binding.Call<PFN_PlayApi_OpenAudioRecord>("PlayApi_OpenAudioRecord", cb, bitsPerSample, formatValue,
                                                       blockLength, reserved, user)
        != 0;
}

bool CPlaySdkWrapper::CloseAudioRecord()
{
    return m_binding.Call<PFN_PlayApi_NoArgs>("PlayApi_CloseAudioRecord") != 0;
}

bool CPlaySdkWrapper::SetDisplayBuf(int port, int frames)
{
    return m_binding.Call<PFN_PlayApi_PortInt>("PlayApi_SetDisplayBuf", port, frames) != 0;
}

// The returned pointer is passed back unchanged and is the value ReleasePicture expects.
void *CPlaySdkWrapper::HoldPicture(int port, const char *buf)
{
    return m_binding.Call<PFN_PlayApi_HoldPicture>("PlayApi_HoldPicture", port, buf);
}

// Nothing comes back to the caller, so a release that fails goes unreported.
void CPlaySdkWrapper::ReleasePicture(void *hold)
{
    m_binding.Call<PFN_PlayApi_ReleasePicture>("PlayApi_ReleasePicture", hold);
}

bool CPlaySdkWrapper::CatchPic(int port, const char *fileName, int picType)
{
    return m_binding.Call<PFN_PlayApi_CatchPic>("PlayApi_CatchPic", port, fileName, picType) != 0;
}

bool CPlaySdkWrapper::SetColor(int port, int region, int brightness, int contrast, int saturation, int hue)
{
    return m_binding.Call<PFN_PlayApi_SetColor>("PlayApi_SetColor", port, region, brightness, contrast, saturation, hue)
        != 0;
}

// The out-pointers are written only by the library. When false is returned the wrapper does not
// reset them, so their contents should not be relied on.
bool CPlaySdkWrapper::GetColor(int port, int region, int *brightness, int *contrast, int *saturation, int *hue)
{
    return m_binding.Call<PFN_PlayApi_GetColor>("PlayApi_GetColor", port, region, brightness, contrast, saturation, hue)
        != 0;
}

// Returns the export's int as is, like GetSourceBufferRemain below.
int CPlaySdkWrapper::GetBufferValue(int port, int bufferType)
{
    return m_binding.Call<PFN_PlayApi_GetBufferValue>("PlayApi_GetBufferValue", port, bufferType);
}

int CPlaySdkWrapper::GetSourceBufferRemain(int port)
{
    return m_binding.Call<PFN_PlayApi_PortToInt>("PlayApi_GetSourceBufferRemain", port);
}

bool CPlaySdkWrapper::ResetBuffer(int port, int bufferType)
{
    return m_binding.Call<PFN_PlayApi_PortInt>("PlayApi_ResetBuffer", port, bufferType) != 0;
}

bool CPlaySdkWrapper::ResetSourceBuffer(int port)
{
    return m_binding.Call<PFN_PlayApi_Port>("PlayApi_ResetSourceBuffer", port) != 0;
}

bool CPlaySdkWrapper::RefreshPlay(int port)
{
    return m_binding.Call<PFN_PlayApi_Port>("PlayApi_RefreshPlay", port) != 0;
}

// size tells the library how much of buf it may fill, and length is an out-parameter for the
// amount written.
bool CPlaySdkWrapper::QueryInfo(int port, int command, char *buf, int size, int *length)
{
    return m_binding.Call<PFN_PlayApi_QueryInfo>("PlayApi_QueryInfo", port, command, buf, size, length) != 0;
}

bool CPlaySdkWrapper::GetH265(int port)
{
    return m_binding.Call<PFN_PlayApi_Port>("PlayApi_GetH265", port) != 0;
}

// The matching StopDataRecord takes only the port.
bool CPlaySdkWrapper::StartDataRecord(int port, const char *fileName, int type)
{
    return m_binding.Call<PFN_PlayApi_StartDataRecord>("PlayApi_StartDataRecord", port, fileName, type) != 0;
}

bool CPlaySdkWrapper::StopDataRecord(int port)
{
    return m_binding.Call<PFN_PlayApi_Port>("PlayApi_StopDataRecord", port) != 0;
}

bool CPlaySdkWrapper::SetParam(int port, int param, int value)
{
    return m_binding.Call<PFN_PlayApi_SetParam>("PlayApi_SetParam", port, param, value) != 0;
}

// cb and user go to the library as given. user must outlive any time the library may still call
// cb.
bool CPlaySdkWrapper::SetNeedDecodePasswordCallbackFun(int port, PlayNeedPasswordCallback cb, void *user)
{
    return m_binding.Call<PFN_PlayApi_SetNeedDecodePasswordCallbackFun>("PlayApi_SetNeedDecodePasswordCallbackFun",
                                                                        port, cb, user)
        != 0;
}
