#pragma once

#include "SDK/Ferrund/CDecodeConvert.h"

#include <mutex>
#include <vector>

struct AVFormatContext;
struct AVStream;

// The AVI writer: H.264 video and 16-bit PCM audio decoded from A-law (libavformat's AVI
// muxer). The file takes frames from the first key frame on. The muxer needs every stream
// before the first frame, and devices send their audio after the key frame: the video from
// the key frame on is held until the first audio frame or AUDIO_WAIT_SECONDS of video, and the
// file starts with an audio stream when audio came by then.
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

    enum { AUDIO_WAIT_SECONDS = 2 };

private:
    struct HeldFrame
    {
        std::vector<uint8_t> bytes;
        bool key = false;
    };

    bool StartFile();
    // Starts the file and writes the held video; false when the file cannot start.
    bool StartWithHeld();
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
    int m_audioRate = 0; // sample rate of the audio stream, 0 none
    int m_fps = 25;
    int m_width = 0;
    int m_height = 0;
    bool m_failed = false;         // the file could not start: nothing more is written
    std::vector<HeldFrame> m_held; // video from the key frame on, until the file starts
    std::vector<int16_t> m_pcm;
    int m_state = 0; // 0 not open, 1 open, 2 closed
    void *m_parser = nullptr;
};
