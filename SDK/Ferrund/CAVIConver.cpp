/*
 * Writes a recording into an AVI file through libavformat, either from parsed frames given to
 * WriteFrame or from raw stream bytes that InputData runs through the Ferrund parser. Open makes
 * the file and, if asked, a parser. The header is held back until the first key frame and then
 * either the first audio frame or AUDIO_WAIT_SECONDS of video, so that an audio track can be
 * declared; video meanwhile waits in m_held. m_state is 1 while open and 2 after Close, and
 * Release writes out anything held and finishes the file. Open and Close take m_mutex; WriteFrame
 * and InputData do not.
 */
#include "SDK/Ferrund/CAVIConver.h"

#include "SDK/Ferrund/FerrundParserLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

extern "C" {
#include <libavformat/avformat.h>
}

CAVIConver::CAVIConver()
{
    // Loads the parser library up front; the result is not checked here.
    FerrundParserLibrary::Get();
}

CAVIConver::~CAVIConver()
{
    Close();
}

int CAVIConver::Open(const char *path, bool withParser)
{
    const FerrundParserApi *parser = FerrundParserLibrary::Get();
    // Returns -2 without the parser library, -4 without a path or file, -3 when the parser cannot
    // be made, 0 when open.
    if (!parser)
        return -2;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A file already open is finished before the new one replaces it.
    Release();
    if (!path)
        return -4;
    // Missing parent directories are made; a failure here shows up as a failed avio_open.
    QDir().mkpath(QFileInfo(QString::fromUtf8(path)).absolutePath());
    m_keyFrameSeen = false;
    m_failed = false;
    m_videoIndex = m_audioSamples = 0;
    m_audioRate = 0;
    // The muxer is chosen by name, whatever the path's extension.
    if (avformat_alloc_output_context2(&m_file, nullptr, "avi", path) < 0 || !m_file)
        return -4;
    if (avio_open(&m_file->pb, path, AVIO_FLAG_WRITE) < 0) {
        avformat_free_context(m_file);
        m_file = nullptr;
        return -4;
    }
    if (withParser) {
        m_parser = parser->create(0, 0);
        if (!m_parser) {
            Release();
            return -3;
        }
    }
    m_state = 1;
    return 0;
}

void CAVIConver::Release()
{
    // Video held for audio that never came still belongs to the file.
    if (m_file && m_keyFrameSeen && !m_headerWritten && !m_failed)
        StartWithHeld();
    if (m_file) {
        // A trailer is written only after a header was.
        if (m_headerWritten)
            av_write_trailer(m_file);
        avio_closep(&m_file->pb);
        avformat_free_context(m_file);
    }
    m_file = nullptr;
    m_video = m_audio = nullptr;
    m_headerWritten = false;
    m_held.clear();
    if (m_parser) {
        if (const FerrundParserApi *api = FerrundParserLibrary::Get())
            api->destroy(m_parser);
        m_parser = nullptr;
    }
}

int CAVIConver::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // State 2 makes WriteFrame refuse with -1; a converter never opened stays at 0.
    if (m_state == 1)
        m_state = 2;
    Release();
    return 0;
}

bool CAVIConver::StartFile()
{
    m_video = avformat_new_stream(m_file, nullptr);
    if (!m_video)
        return false;
    // The time base is one frame, so a video pts counts frames.
    m_video->time_base = AVRational{1, m_fps};
    m_video->avg_frame_rate = AVRational{m_fps, 1};
    AVCodecParameters *v = m_video->codecpar;
    v->codec_type = AVMEDIA_TYPE_VIDEO;
    v->codec_id = AV_CODEC_ID_H264;
    v->codec_tag = MKTAG('H', '2', '6', '4');
    v->width = m_width;
    v->height = m_height;
    // An audio track is declared only when a rate is known: mono 16-bit PCM, so 8000 Hz gives
    // 128000 bit/s.
    if (m_audioRate > 0) {
        m_audio = avformat_new_stream(m_file, nullptr);
        // If the stream cannot be added, the file goes on as video only and audio frames are
        // dropped later.
        if (m_audio) {
            m_audio->time_base = AVRational{1, m_audioRate};
            AVCodecParameters *a = m_audio->codecpar;
            a->codec_type = AVMEDIA_TYPE_AUDIO;
            a->codec_id = AV_CODEC_ID_PCM_S16LE;
            a->sample_rate = m_audioRate;
            a->bits_per_coded_sample = 16;
            a->block_align = 2;
            a->bit_rate = int64_t(m_audioRate) * 16;
            av_channel_layout_default(&a->ch_layout, 1);
        }
    }
    if (avformat_write_header(m_file, nullptr) < 0)
        return false;
    m_headerWritten = true;
    return true;
}

bool CAVIConver::StartWithHeld()
{
    std::vector<HeldFrame> held;
    // The held list is emptied whatever happens next.
    held.swap(m_held);
    if (!StartFile()) {
        // m_failed makes every later WriteFrame answer -1 and keeps Release from starting the file
        // again.
        m_failed = true;
        m_video = m_audio = nullptr;
        return false;
    }
    for (const HeldFrame &f : held)
        Put(m_video, f.bytes.data(), int(f.bytes.size()), m_videoIndex++, f.key);
    return true;
}

int CAVIConver::Put(AVStream *stream, const uint8_t *data, int size, int64_t pts, bool key)
{
    AVPacket *packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, size) < 0) {
        av_packet_free(&packet);
        return -1;
    }
    memcpy(packet->data, data, size_t(size));
    packet->stream_index = stream->index;
    // The muxer may have changed the stream's time base when it wrote the header.
    const AVRational base = stream == m_video ? AVRational{1, m_fps} : AVRational{1, m_audioRate};
    // Frame 50 at 25 fps is two seconds, rescaled to whatever time base the muxer chose.
    packet->pts = packet->dts = av_rescale_q(pts, base, stream->time_base);
    if (key)
        packet->flags |= AV_PKT_FLAG_KEY;
    const int result = av_write_frame(m_file, packet);
    av_packet_free(&packet);
    // Only a full disk is told apart, as -2; any other result answers 0.
    if (result == AVERROR(ENOSPC))
        return -2;
    return 0;
}

int CAVIConver::WriteFrame(const uint8_t *, int, int width, int height, int frameRate, const StreamParserFrame &frame)
{
    if (m_state != 1 || !m_file)
        return -1;
    if (!frame.data || frame.length <= 0)
        return 0;
    if (m_failed)
        return -1;
    if (frame.type == STREAM_PARSER_FRAME_VIDEO) {
        const bool key = frame.videoKind == 0;
        // Video before the first key frame is refused with -1, since nothing could be decoded
        // without it.
        if (!m_keyFrameSeen && !key)
            return -1;
        if (!m_keyFrameSeen) {
            m_keyFrameSeen = true;
            // Frame rate, width and height are fixed by the first key frame; a stream without a
            // rate is taken as 25 fps.
            m_fps = frameRate > 0 ? frameRate : 25;
            m_width = width;
            m_height = height;
        }
        if (!m_headerWritten) {
            // Held for the audio that usually follows; audio seen before the key frame needs no wait.
            m_held.push_back(HeldFrame{std::vector<uint8_t>(frame.data, frame.data + frame.length), key});
            // When audio came before the key frame, its rate is known and the header is written at
            // once; otherwise holding ends at AUDIO_WAIT_SECONDS times m_fps frames.
            if (m_audioRate == 0 && int(m_held.size()) < AUDIO_WAIT_SECONDS * m_fps)
                return 0;
            return StartWithHeld() ? 0 : -1;
        }
        if (!m_video)
            return 0;
        return Put(m_video, frame.data, frame.length, m_videoIndex++, key);
    }
    if (frame.type == STREAM_PARSER_FRAME_AUDIO) {
        // Audio before the first key frame only records its rate and is refused.
        if (!m_keyFrameSeen) {
            if (frame.sampleRate > 0)
                m_audioRate = frame.sampleRate;
            return -1;
        }
        if (!m_headerWritten) {
            if (frame.sampleRate > 0)
                m_audioRate = frame.sampleRate;
            // The first audio frame ends the wait, writing the header with an audio track.
            if (!StartWithHeld())
                return -1;
        }
        if (!m_audio)
            return 0;
        // Decoded into a buffer of the frame's own size: no frame is too large for it.
        m_pcm.resize(size_t(frame.length));
        int bytes = 0;
        if (frame.audioCodec == STREAM_PARSER_AUDIO_G711U)
            DecodeG711MuLaw(frame.data, m_pcm.data(), frame.length, &bytes);
        else
            DecodeG711ALaw(frame.data, m_pcm.data(), frame.length, &bytes);
        // Only the bytes the decoder reported are written.
        const int result = Put(m_audio, reinterpret_cast<const uint8_t *>(m_pcm.data()), bytes, m_audioSamples, false);
        // Each G.711 byte is one sample, so the audio pts counts samples: 320 bytes at 8000 Hz
        // advance it by 40 ms.
        m_audioSamples += frame.length;
        return result;
    }
    return 0;
}

int CAVIConver::InputData(const uint8_t *data, int length, int *written)
{
    const FerrundParserApi *api = FerrundParserLibrary::Get();
    int result = -1;
    if (api && m_parser) {
        result = api->input(m_parser, data, length);
        if (result == 0) {
            StreamParserFrame frame;
            // Every frame the parser has ready is drained; the result is that of the last frame,
            // or 0 from the input when none came.
            while (api->nextFrame(m_parser, &frame) == 0)
                result = WriteFrame(nullptr, 0, frame.width, frame.height, frame.frameRate, frame);
        }
    }
    if (written)
        *written = result == 0 ? length : 0;
    return result;
}
