#pragma once
// The exports a family does not support, answering at once. Each still runs the family's
// manager-touch function, as a supported one would, so the state object is made on any first call.
#include "SDK/common/QuvoSdk.h"

#define QUVO_TOUCH_AND_ANSWER(touch, answer) \
    {                                        \
        touch();                             \
        return answer;                       \
    }

// Talk, key frames, writing settings, time sync, I/O switching and the P2P server. Nothing is
// written or switched on a device of these families: saying it was would be a lie.
#define QUVO_UNSUPPORTED_DEVICE_EXPORTS(touch)                                                                     \
    QUVO_EXPORT int Quvo_StartTalk(int, VG_TALK_PARAM *, TalkDataCallback, void *) QUVO_TOUCH_AND_ANSWER(touch, 0) \
        QUVO_EXPORT QUVO_BOOL                                                                                      \
        Quvo_StopTalk(int, int) QUVO_TOUCH_AND_ANSWER(touch, false) QUVO_EXPORT int                                \
        Quvo_SendTalkData(int, const char *, int) QUVO_TOUCH_AND_ANSWER(touch, 0) QUVO_EXPORT QUVO_BOOL            \
        Quvo_SetDevConfig(int, int, int, void *, int, unsigned char) QUVO_TOUCH_AND_ANSWER(touch, false)           \
            QUVO_EXPORT QUVO_BOOL                                                                                  \
            Quvo_MakeKeyFrame(int, int, int) QUVO_TOUCH_AND_ANSWER(touch, false) QUVO_EXPORT void                  \
            Quvo_SynDeviceTime(int)                                                                                \
    {                                                                                                              \
        touch();                                                                                                   \
    }                                                                                                              \
    QUVO_EXPORT QUVO_BOOL Quvo_IoControl(int, int, void *, int) QUVO_TOUCH_AND_ANSWER(touch, false)                \
        QUVO_EXPORT QUVO_BOOL                                                                                      \
        QUVO_InitP2PServerAddress(const char *, int, const char *, const char *, int)                              \
            QUVO_TOUCH_AND_ANSWER(touch, false)

// Record search, playback and download.
// No search runs and no answer will come: the caller must not wait for one.
#define QUVO_UNSUPPORTED_RECORD_EXPORTS(touch)                                                                         \
    QUVO_EXPORT int Quvo_QueryRecrodFile(RecordQueryInfo *, RecordQueryCallback,                                       \
                                         void *) QUVO_TOUCH_AND_ANSWER(touch, -1) QUVO_EXPORT int                      \
    Quvo_PlaybackByRecordFile(int, int, VG_Record_File_Info *, PlayPosCallback, StreamDataCallback, void *)            \
        QUVO_TOUCH_AND_ANSWER(touch, 0) QUVO_EXPORT int                                                                \
        Quvo_DownLoadByRecordFile(int, int, VG_Record_File_Info *, const char *, PlayPosCallback, void *)              \
            QUVO_TOUCH_AND_ANSWER(touch, 0) QUVO_EXPORT int                                                            \
            Quvo_PlaybackByTime(int, int, quvo_time_t, quvo_time_t, PlayPosCallback, StreamDataCallback, void *,       \
                                intptr_t, int) QUVO_TOUCH_AND_ANSWER(touch, 0) QUVO_EXPORT QUVO_BOOL                   \
            Quvo_PlaybackControl(int, int, int, int, int) QUVO_TOUCH_AND_ANSWER(touch, false) QUVO_EXPORT QUVO_BOOL    \
            Quvo_PausePlayback(int, int, int, unsigned char) QUVO_TOUCH_AND_ANSWER(touch, false) QUVO_EXPORT QUVO_BOOL \
            Quvo_StopPlayback(int, int, int) QUVO_TOUCH_AND_ANSWER(touch, false) QUVO_EXPORT QUVO_BOOL                 \
            Quvo_StopDownLoad(int, int, int) QUVO_TOUCH_AND_ANSWER(touch, false) QUVO_EXPORT QUVO_BOOL                 \
            Quvo_SeekPlayBack(int, int, int, int, int) QUVO_TOUCH_AND_ANSWER(touch, false)
