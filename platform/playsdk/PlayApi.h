#pragma once
// The play library: decodes the adapters' framed streams and local files, plays sound,
// captures the microphone, records and takes snapshots. Every function works on a port
// number 0 .. PLAYAPI_MAX_PORT-1 chosen by the caller; a port out of range gives false or 0.
// Callbacks run on the library's own threads and never after the close or stop that ends
// them has returned.

#include <cstdint>

#if defined(__GNUC__)
#define PLAYAPI_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define PLAYAPI_EXPORT extern "C"
#endif

typedef unsigned char PLAYAPI_BOOL; // one byte: 0 false, non-zero true

enum { PLAYAPI_MAX_PORT = 128 };

// Picture types of PlayApi_CatchPic.
enum { PLAYAPI_PIC_JPEG = 0, PLAYAPI_PIC_BMP = 1 };

// Record types of PlayApi_StartDataRecord: the stream as received, AVI or MP4.
enum { PLAYAPI_RECORD_RAW = 0, PLAYAPI_RECORD_AVI = 1, PLAYAPI_RECORD_MP4 = 2 };

// Stream modes of PlayApi_OpenStreamEx: live pictures go out as soon as they are decoded, and a
// live port that falls behind skips to the next key frame rather than let pictures wait; any other
// stream is paced by its frame rate and the play speed and keeps every frame.
enum { PLAYAPI_STREAM_LIVE = 0, PLAYAPI_STREAM_FILE = 1 };

// PlayApi_QueryInfo command 1: six int32 (year, month, day, hour, minute, second) of the
// last key frame's time stamp.
enum { PLAYAPI_QUERY_TIME = 1 };

// PlayApi_GetBufferValue / PlayApi_ResetBuffer buffer types. PLAYAPI_BUF_SKIPPED (read only): the
// video frames a live port has skipped since it opened, so that no picture waits longer than
// a few frames' time; it goes on from the next key frame each time.
enum { PLAYAPI_BUF_SOURCE = 1, PLAYAPI_BUF_DECODED = 3, PLAYAPI_BUF_SKIPPED = 4 };

// PlayApi_SetParam: the G.711 law of bare audio bytes fed to a port opened without a picture
// callback (talk audio); bytes that begin with a frame header are read as framed.
enum { PLAYAPI_PARAM_RAW_AUDIO_CODEC = 1 };
// Audio codecs of a frame header: 8-bit unsigned PCM (128 is silence), 16-bit signed
// little-endian PCM, G.711 mu-law and A-law, all mono.
enum { PLAYAPI_AUDIO_PCM8 = 7, PLAYAPI_AUDIO_MULAW = 10, PLAYAPI_AUDIO_PCM16 = 12, PLAYAPI_AUDIO_ALAW = 14 };

// Colour values of PlayApi_SetColor: 0 .. 128, 64 leaves the picture unchanged.
enum { PLAYAPI_COLOR_MAX = 128, PLAYAPI_COLOR_NEUTRAL = 64 };

// One I420 picture, tightly packed: Y (width x height), then U and V ((width+1)/2 x (height+1)/2).
// frameType is 3 (I420); stamp is the picture's time in milliseconds.
typedef void (*PlayApi_DecodeCallback)(int port, const char *buf, int size, int width, int height, int stamp,
                                       int frameType, void *user);
// The end of a local file was reached.
typedef void (*PlayApi_FileEndCallback)(int port, void *user);
// The stream needs a decode password (state 1) or no longer does (state 0).
typedef void (*PlayApi_NeedPasswordCallback)(int port, int state, void *user);
// One block of microphone samples (16-bit little-endian or 8-bit unsigned PCM, mono).
typedef void (*PlayApi_AudioCaptureCallback)(const char *buf, int size, void *user);

PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_SetStreamOpenMode(int port, int mode);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_OpenStream(int port, const unsigned char *header, int headerLength, int bufferSize);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_OpenStreamEx(int port, int bufferSize, int streamMode, PlayApi_DecodeCallback cb,
                                                 PLAYAPI_BOOL flag, void *user);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_CloseStream(int port);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_InputData(int port, const unsigned char *data, int length, int dataType);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_StartPlay(int port, void *window);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_StopPlay(int port);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_OpenFileEx(int port, const char *fileName, PlayApi_FileEndCallback endCb,
                                               PlayApi_DecodeCallback cb, void *user);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_CloseFile(int port);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_SetFileEndCallBack(int port, PlayApi_FileEndCallback cb, void *user);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_PlayFast(int port);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_PlaySlow(int port);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_PlayPause(int port, int pause);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_PlayOneByOneForhead(int port);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_PlayOneByOneBack(int port);
PLAYAPI_EXPORT float PlayApi_GetPlayPos(int port);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_SetPlayPos(int port, float position);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_PlaySound(int port);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_StopSoundShare(int port);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_StopSound();
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_SetVolume(int port, int volume);
PLAYAPI_EXPORT int PlayApi_GetVolume(int port);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_OpenAudioRecord(PlayApi_AudioCaptureCallback cb, int bitsPerSample, int formatValue,
                                                    int blockLength, int reserved, void *user);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_CloseAudioRecord();
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_SetDisplayBuf(int port, int frames);
// Measuring: after each picture whose access unit carried its sender's time (unregistered user
// data, see CVideoDecoder::SentUuid) has been handed to the decode callback, on the port's thread:
// the moment it was sent and the moment the callback returned, microseconds since the epoch.
// Set before ports open; null stops it.
typedef void (*PlayApi_DelayCallback)(int port, int64_t sentUs, int64_t handedUs, void *user);
PLAYAPI_EXPORT void PlayApi_SetDelayCallback(PlayApi_DelayCallback cb, void *user);
// Keeping a decoded picture past its callback without copying it: inside a decode callback, with the
// bytes it was given, PlayApi_HoldPicture gives a hold (null for other bytes or outside a callback);
// the bytes stay valid and unchanged until PlayApi_ReleasePicture lets the hold go, which may come
// on any thread, also after the port has closed.
PLAYAPI_EXPORT void *PlayApi_HoldPicture(int port, const char *buf);
PLAYAPI_EXPORT void PlayApi_ReleasePicture(void *hold);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_CatchPic(int port, const char *fileName, int picType);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_SetColor(int port, int region, int brightness, int contrast, int saturation,
                                             int hue);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_GetColor(int port, int region, int *brightness, int *contrast, int *saturation,
                                             int *hue);
PLAYAPI_EXPORT int PlayApi_GetBufferValue(int port, int bufferType);
PLAYAPI_EXPORT int PlayApi_GetSourceBufferRemain(int port);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_ResetBuffer(int port, int bufferType);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_ResetSourceBuffer(int port);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_RefreshPlay(int port);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_QueryInfo(int port, int command, char *buf, int size, int *length);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_GetH265(int port);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_StartDataRecord(int port, const char *fileName, int type);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_StopDataRecord(int port);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_SetParam(int port, int param, int value);
PLAYAPI_EXPORT PLAYAPI_BOOL PlayApi_SetNeedDecodePasswordCallbackFun(int port, PlayApi_NeedPasswordCallback cb,
                                                                     void *user);
