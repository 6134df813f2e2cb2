/*
 * Declares a playback source that keeps the libavformat context, one reused packet, the chosen
 * video stream and the codec details read at Open.
 */
#pragma once
// A container file (.mp4, .avi, or a bare H.264 / H.265 stream) read through libavformat.

#include "platform/playsdk/IPlaySource.h"

#include <string>

struct AVFormatContext;
struct AVPacket;

class CMediaFileSource : public IPlaySource
{
public:
    ~CMediaFileSource() override;
    bool Open(const std::string &path);

    bool Read(PlayFrame &frame) override;
    bool Seek(double fraction) override;
    double Position(int64_t ptsMs) const override;
    int64_t DurationMs() const override { return m_durationMs; }
    int CodecId() const override { return m_codecId; }
    // Returns a copy, which callers may keep after the source is gone.
    std::vector<uint8_t> Extradata() const override { return m_extradata; }

private:
    AVFormatContext *m_fmt = nullptr;
    AVPacket *m_packet = nullptr;
    // Stays -1 until Open finds a video stream.
    int m_stream = -1;
    int m_codecId = 0;
    int64_t m_startMs = 0;
    int64_t m_durationMs = 0;
    std::vector<uint8_t> m_extradata;
};
