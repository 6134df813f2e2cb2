/*
 * Declares typed function pointers for the play library's entry points, so that each function can
 * be looked up by name and called with the right signature. Most calls name a port first, and
 * callbacks take the caller's user pointer as their last argument. The result type varies by
 * function: a one-byte flag, an int, a float or a pointer.
 */
#pragma once
// The play-library functions as the program binds them by name (one byte bool results).

#include <cstdint>

// Receives decoded data for a port, with the picture's width, height, time stamp and frame type
// alongside the buffer and its size.
typedef void (*PlayDecodeCallback)(int port, const char *buf, int size, int width, int height, int stamp, int frameType,
                                   void *user);
typedef void (*PlayFileEndCallback)(int port, void *user);
typedef void (*PlayNeedPasswordCallback)(int port, int state, void *user);
typedef void (*PlayAudioCaptureCallback)(const char *buf, int size, void *user);

typedef unsigned char (*PFN_PlayApi_SetStreamOpenMode)(int port, int mode);
// The stream's header bytes are passed with their length, together with the buffer size to open
// the port with.
typedef unsigned char (*PFN_PlayApi_OpenStream)(int port, const unsigned char *header, int headerLength,
                                                int bufferSize);
typedef unsigned char (*PFN_PlayApi_OpenStreamEx)(int port, int bufferSize, int streamMode, PlayDecodeCallback cb,
                                                  unsigned char flag, void *user);
typedef unsigned char (*PFN_PlayApi_Port)(int port); // every function whose only argument is the port
typedef unsigned char (*PFN_PlayApi_InputData)(int port, const unsigned char *data, int length, int dataType);
typedef unsigned char (*PFN_PlayApi_StartPlay)(int port, void *window);
// One call opens a file with both an end-of-file callback and a decode callback, which share one
// user pointer.
typedef unsigned char (*PFN_PlayApi_OpenFileEx)(int port, const char *fileName, PlayFileEndCallback endCb,
                                                PlayDecodeCallback cb, void *user);
typedef unsigned char (*PFN_PlayApi_SetFileEndCallBack)(int port, PlayFileEndCallback cb, void *user);
typedef unsigned char (*PFN_PlayApi_PortInt)(int port, int value); // PlayPause, SetVolume, SetDisplayBuf, ResetBuffer
// The play position is a float both ways, read here and written by SetPlayPos.
typedef float (*PFN_PlayApi_GetPlayPos)(int port);
typedef unsigned char (*PFN_PlayApi_SetPlayPos)(int port, float position);
typedef unsigned char (*PFN_PlayApi_NoArgs)();  // StopSound, CloseAudioRecord
typedef int (*PFN_PlayApi_PortToInt)(int port); // GetVolume, GetSourceBufferRemain
typedef int (*PFN_PlayApi_GetBufferValue)(int port, int bufferType);
typedef unsigned char (*PFN_PlayApi_OpenAudioRecord)(PlayAudioCaptureCallback cb, int bitsPerSample, int formatValue,
                                                     int blockLength, int reserved, void *user);
// Returns an opaque pointer, the same type ReleasePicture takes.
typedef void *(*PFN_PlayApi_HoldPicture)(int port, const char *buf);
typedef void (*PFN_PlayApi_ReleasePicture)(void *hold);
typedef unsigned char (*PFN_PlayApi_CatchPic)(int port, const char *fileName, int picType);
typedef unsigned char (*PFN_PlayApi_SetColor)(int port, int region, int brightness, int contrast, int saturation,
                                              int hue);
// Fills the four values through pointers, in the order SetColor takes them.
typedef unsigned char (*PFN_PlayApi_GetColor)(int port, int region, int *brightness, int *contrast, int *saturation,
                                              int *hue);
// The answer goes into buf, whose capacity is size, and its length comes back through length.
typedef unsigned char (*PFN_PlayApi_QueryInfo)(int port, int command, char *buf, int size, int *length);
typedef unsigned char (*PFN_PlayApi_StartDataRecord)(int port, const char *fileName, int type);
typedef unsigned char (*PFN_PlayApi_SetParam)(int port, int param, int value);
typedef unsigned char (*PFN_PlayApi_SetNeedDecodePasswordCallbackFun)(int port, PlayNeedPasswordCallback cb,
                                                                      void *user);
