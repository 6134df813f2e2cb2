#pragma once

#include "SDK/Ferrund/CDecodeConvert.h"

#include <mutex>
#include <vector>

struct AVFormatContext;
struct AVStream;

// The AVI writer: H.264 video and 16-bit PCM audio decoded from A-law (libavformat's AVI
// muxer). The file takes frames from the first key frame on; the audio stream is there when
// audio came before that key frame (the muxer needs every stream before the first frame).
class CAVIConver : public CDecodeConvert
{
public:
    CAVIConver();
    ~CAVIConver() override;

    int Open(const char *path, bool withParser) override;
    int Close() override;
    int WriteFrame(const uint8_t *header, int headerLength, int width, int height, int frameRate,
                   const StreamParserFrame &frame) override;
    int InputData(const uint8_t *data, int length, int *written) override;

private:
    bool StartFile(int width, int height, int frameRate);
    int Put(AVStream *stream, const uint8_t *data, int size, int64_t pts, bool key);
    void Release();

    std::mutex m_mutex; // Open and Close
    AVFormatContext *m_file = nullptr;
    AVStream *m_video = nullptr;
    AVStream *m_audio = nullptr;
    bool m_headerWritten = false;
    bool m_keyFrameSeen = false;
    int64_t m_videoIndex = 0;
    int64_t m_audioSamples = 0;
    int m_audioRate = 0; // sample rate of audio seen before the first key frame, 0 none
    int m_fps = 25;
    std::vector<int16_t> m_pcm;
    int m_state = 0; // 0 not open, 1 open, 2 closed
    void *m_parser = nullptr;
};
