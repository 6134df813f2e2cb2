// The exports must match the function types the program binds them with.
#include "SDK/common/PlaySdkApi.h"
#include "platform/playsdk/PlayApi.h"

#include <type_traits>

// Each check fails the build when an export's pointer type differs in any return or parameter type
// from the typedef it is compared with, and the message names the export that differs. It costs
// nothing at run time.
static_assert(std::is_same<decltype(&PlayApi_SetStreamOpenMode), PFN_PlayApi_SetStreamOpenMode>::value,
              "PlayApi_SetStreamOpenMode");
static_assert(std::is_same<decltype(&PlayApi_OpenStream), PFN_PlayApi_OpenStream>::value, "PlayApi_OpenStream");
static_assert(std::is_same<decltype(&PlayApi_OpenStreamEx), PFN_PlayApi_OpenStreamEx>::value, "PlayApi_OpenStreamEx");
// CloseStream, StopPlay, CloseFile, PlayFast, PlaySlow, PlayOneByOneForhead, PlayOneByOneBack,
// PlaySound, StopSoundShare, ResetSourceBuffer, RefreshPlay, GetH265 and StopDataRecord all share
// PFN_PlayApi_Port. Changing that typedef changes the contract of all thirteen, and each export
// must follow.
static_assert(std::is_same<decltype(&PlayApi_CloseStream), PFN_PlayApi_Port>::value, "PlayApi_CloseStream");
static_assert(std::is_same<decltype(&PlayApi_InputData), PFN_PlayApi_InputData>::value, "PlayApi_InputData");
static_assert(std::is_same<decltype(&PlayApi_StartPlay), PFN_PlayApi_StartPlay>::value, "PlayApi_StartPlay");
static_assert(std::is_same<decltype(&PlayApi_StopPlay), PFN_PlayApi_Port>::value, "PlayApi_StopPlay");
static_assert(std::is_same<decltype(&PlayApi_OpenFileEx), PFN_PlayApi_OpenFileEx>::value, "PlayApi_OpenFileEx");
static_assert(std::is_same<decltype(&PlayApi_CloseFile), PFN_PlayApi_Port>::value, "PlayApi_CloseFile");
static_assert(std::is_same<decltype(&PlayApi_SetFileEndCallBack), PFN_PlayApi_SetFileEndCallBack>::value,
              "PlayApi_SetFileEndCallBack");
static_assert(std::is_same<decltype(&PlayApi_PlayFast), PFN_PlayApi_Port>::value, "PlayApi_PlayFast");
static_assert(std::is_same<decltype(&PlayApi_PlaySlow), PFN_PlayApi_Port>::value, "PlayApi_PlaySlow");
// PlayPause is checked against PFN_PlayApi_PortInt, not PFN_PlayApi_Port. It shares that typedef
// with SetVolume, SetDisplayBuf and ResetBuffer.
static_assert(std::is_same<decltype(&PlayApi_PlayPause), PFN_PlayApi_PortInt>::value, "PlayApi_PlayPause");
static_assert(std::is_same<decltype(&PlayApi_PlayOneByOneForhead), PFN_PlayApi_Port>::value,
              "PlayApi_PlayOneByOneForhead");
static_assert(std::is_same<decltype(&PlayApi_PlayOneByOneBack), PFN_PlayApi_Port>::value, "PlayApi_PlayOneByOneBack");
static_assert(std::is_same<decltype(&PlayApi_GetPlayPos), PFN_PlayApi_GetPlayPos>::value, "PlayApi_GetPlayPos");
static_assert(std::is_same<decltype(&PlayApi_SetPlayPos), PFN_PlayApi_SetPlayPos>::value, "PlayApi_SetPlayPos");
static_assert(std::is_same<decltype(&PlayApi_PlaySound), PFN_PlayApi_Port>::value, "PlayApi_PlaySound");
// StopSoundShare shares PFN_PlayApi_Port. StopSound, on the next line, is checked against
// PFN_PlayApi_NoArgs, so the two stop calls are bound with different types.
static_assert(std::is_same<decltype(&PlayApi_StopSoundShare), PFN_PlayApi_Port>::value, "PlayApi_StopSoundShare");
static_assert(std::is_same<decltype(&PlayApi_StopSound), PFN_PlayApi_NoArgs>::value, "PlayApi_StopSound");
static_assert(std::is_same<decltype(&PlayApi_SetVolume), PFN_PlayApi_PortInt>::value, "PlayApi_SetVolume");
// GetVolume and GetSourceBufferRemain are the two exports checked against PFN_PlayApi_PortToInt.
static_assert(std::is_same<decltype(&PlayApi_GetVolume), PFN_PlayApi_PortToInt>::value, "PlayApi_GetVolume");
static_assert(std::is_same<decltype(&PlayApi_OpenAudioRecord), PFN_PlayApi_OpenAudioRecord>::value,
              "PlayApi_OpenAudioRecord");
// CloseAudioRecord shares PFN_PlayApi_NoArgs with StopSound, while OpenAudioRecord has a typedef
// of its own.
static_assert(std::is_same<decltype(&PlayApi_CloseAudioRecord), PFN_PlayApi_NoArgs>::value, "PlayApi_CloseAudioRecord");
static_assert(std::is_same<decltype(&PlayApi_SetDisplayBuf), PFN_PlayApi_PortInt>::value, "PlayApi_SetDisplayBuf");
static_assert(std::is_same<decltype(&PlayApi_HoldPicture), PFN_PlayApi_HoldPicture>::value, "PlayApi_HoldPicture");
static_assert(std::is_same<decltype(&PlayApi_ReleasePicture), PFN_PlayApi_ReleasePicture>::value,
              "PlayApi_ReleasePicture");
static_assert(std::is_same<decltype(&PlayApi_CatchPic), PFN_PlayApi_CatchPic>::value, "PlayApi_CatchPic");
static_assert(std::is_same<decltype(&PlayApi_SetColor), PFN_PlayApi_SetColor>::value, "PlayApi_SetColor");
static_assert(std::is_same<decltype(&PlayApi_GetColor), PFN_PlayApi_GetColor>::value, "PlayApi_GetColor");
static_assert(std::is_same<decltype(&PlayApi_GetBufferValue), PFN_PlayApi_GetBufferValue>::value,
              "PlayApi_GetBufferValue");
static_assert(std::is_same<decltype(&PlayApi_GetSourceBufferRemain), PFN_PlayApi_PortToInt>::value,
              "PlayApi_GetSourceBufferRemain");
static_assert(std::is_same<decltype(&PlayApi_ResetBuffer), PFN_PlayApi_PortInt>::value, "PlayApi_ResetBuffer");
static_assert(std::is_same<decltype(&PlayApi_ResetSourceBuffer), PFN_PlayApi_Port>::value, "PlayApi_ResetSourceBuffer");
static_assert(std::is_same<decltype(&PlayApi_RefreshPlay), PFN_PlayApi_Port>::value, "PlayApi_RefreshPlay");
// Exports with a typedef of their own, such as QueryInfo, SetParam or CatchPic, can change their
// signature alone, as long as the typedef changes with them.
static_assert(std::is_same<decltype(&PlayApi_QueryInfo), PFN_PlayApi_QueryInfo>::value, "PlayApi_QueryInfo");
static_assert(std::is_same<decltype(&PlayApi_GetH265), PFN_PlayApi_Port>::value, "PlayApi_GetH265");
static_assert(std::is_same<decltype(&PlayApi_StartDataRecord), PFN_PlayApi_StartDataRecord>::value,
              "PlayApi_StartDataRecord");
static_assert(std::is_same<decltype(&PlayApi_StopDataRecord), PFN_PlayApi_Port>::value, "PlayApi_StopDataRecord");
static_assert(std::is_same<decltype(&PlayApi_SetParam), PFN_PlayApi_SetParam>::value, "PlayApi_SetParam");
// Adding an export that the program binds needs a check like these. Without one, a signature that
// drifts from its typedef is not caught at build time.
static_assert(std::is_same<decltype(&PlayApi_SetNeedDecodePasswordCallbackFun),
                           PFN_PlayApi_SetNeedDecodePasswordCallbackFun>::value,
              "PlayApi_SetNeedDecodePasswordCallbackFun");
