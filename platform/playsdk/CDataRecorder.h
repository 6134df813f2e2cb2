#pragma once
// Records a port's stream to a local file: the framed stream as received (raw), or the
// video in an AVI or MP4 container. Writing starts at the first key frame.

#include "platform/playsdk/PlayFrame.h"

#include <cstdint>
#include <cstdio>
#include <string>

struct AVFormatContext;
struct AVPacket;

class CDataRecorder
{
public:
    ~CDataRecorder();
    // type: PLAYAPI_RECORD_RAW, _AVI or _MP4 (any other value records raw).
    bool Open(const std::string &path, int type);
    // fallbackWidth/Height: the decoded size, used when the key-frame header carries none.
    bool Write(const PlayFrame &frame, int fallbackWidth, int fallbackHeight);
    void Close();
    int64_t FramesWritten() const { return m_frames; }

private:
    bool StartContainer(const PlayFrame &key, int width, int height);

    std::string m_path;
    int m_type = 0;
    FILE *m_raw = nullptr;
    AVFormatContext *m_fmt = nullptr;
    AVPacket *m_packet = nullptr;
    bool m_started = false;
    bool m_failed = false;
    int m_frameRate = 25;
    int64_t m_frames = 0;
};
