#include "platform/playsdk/CDataRecorder.h"

#include "platform/playsdk/CVideoDecoder.h"
#include "platform/playsdk/PlayApi.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstring>

namespace {

// The parameter sets in front of the first picture of an Annex B key frame.
size_t ParameterSetLength(const std::vector<uint8_t> &au, int codecId)
{
    const uint8_t *p = au.data();
    const size_t n = au.size();
    for (size_t i = 0; i + 3 < n; ++i) {
        if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1)
            continue;
        const uint8_t b = p[i + 3];
        const bool isParam = codecId == AV_CODEC_ID_HEVC ? (((b >> 1) & 0x3F) >= 32 && ((b >> 1) & 0x3F) <= 34)
                                                         : ((b & 0x1F) == 7 || (b & 0x1F) == 8);
        if (!isParam)
            return (i > 0 && p[i - 1] == 0) ? i - 1 : i;
        i += 2;
    }
    return 0;
}

} // namespace

CDataRecorder::~CDataRecorder()
{
    Close();
}

bool CDataRecorder::Open(const std::string &path, int type)
{
    Close();
    m_path = path;
    m_type = (type == PLAYAPI_RECORD_AVI || type == PLAYAPI_RECORD_MP4) ? type : PLAYAPI_RECORD_RAW;
    m_failed = false;
    m_started = false;
    m_frames = 0;
    if (m_type == PLAYAPI_RECORD_RAW) {
        m_raw = fopen(path.c_str(), "wb");
        return m_raw != nullptr;
    }
    // The container is set up at the first key frame; check now that the file can be made.
    FILE *probe = fopen(path.c_str(), "wb");
    if (!probe)
        return false;
    fclose(probe);
    return true;
}

bool CDataRecorder::StartContainer(const PlayFrame &key, int width, int height)
{
    const int codecId = key.codecId ? key.codecId : CVideoDecoder::DetectCodec(key.payload.data(), key.payload.size());
    if (!codecId || width <= 0 || height <= 0)
        return false;
    if (avformat_alloc_output_context2(&m_fmt, nullptr, m_type == PLAYAPI_RECORD_AVI ? "avi" : "mp4", m_path.c_str())
        < 0)
        return false;
    AVStream *st = avformat_new_stream(m_fmt, nullptr);
    if (!st)
        return false;
    m_frameRate = key.frameRate > 0 ? key.frameRate : 25;
    st->time_base = AVRational{1, m_frameRate};
    st->avg_frame_rate = AVRational{m_frameRate, 1};
    AVCodecParameters *par = st->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = AVCodecID(codecId);
    par->width = width;
    par->height = height;
    par->format = AV_PIX_FMT_YUV420P;
    // The AVI muxer has no default tag for H.265 that readers map back to it.
    if (m_type == PLAYAPI_RECORD_AVI && codecId == AV_CODEC_ID_HEVC)
        par->codec_tag = MKTAG('H', 'E', 'V', 'C');
    const size_t extra = ParameterSetLength(key.payload, codecId);
    if (extra > 0) {
        par->extradata = static_cast<uint8_t *>(av_mallocz(extra + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!par->extradata)
            return false;
        memcpy(par->extradata, key.payload.data(), extra);
        par->extradata_size = int(extra);
    }
    if (avio_open(&m_fmt->pb, m_path.c_str(), AVIO_FLAG_WRITE) < 0)
        return false;
    // A recording cut by a crash must play up to its last second: every packet goes to the file
    // as it comes, and an MP4 is written as fragments of at most a second after a header that
    // needs no index at the end.
    m_fmt->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    AVDictionary *options = nullptr;
    if (m_type == PLAYAPI_RECORD_MP4) {
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        av_dict_set(&options, "frag_duration", "1000000", 0);
    }
    const int header = avformat_write_header(m_fmt, &options);
    av_dict_free(&options);
    if (header < 0) {
        avio_closep(&m_fmt->pb);
        return false;
    }
    m_packet = av_packet_alloc();
    return m_packet != nullptr;
}

bool CDataRecorder::Write(const PlayFrame &frame, int fallbackWidth, int fallbackHeight)
{
    if (m_failed)
        return false;
    if (!m_started) {
        if (frame.kind != PlayFrame::VideoKey)
            return true;
        if (m_type != PLAYAPI_RECORD_RAW) {
            const int w = frame.width > 0 ? frame.width : fallbackWidth;
            const int h = frame.height > 0 ? frame.height : fallbackHeight;
            if (!StartContainer(frame, w, h)) {
                m_failed = true;
                return false;
            }
        }
        m_started = true;
    }
    if (m_raw) {
        // Flushed frame by frame, so that a crash cuts the file after its last whole frame.
        const bool ok = fwrite(frame.header.data(), 1, frame.header.size(), m_raw) == frame.header.size()
            && fwrite(frame.payload.data(), 1, frame.payload.size(), m_raw) == frame.payload.size()
            && fflush(m_raw) == 0;
        if (!ok)
            m_failed = true;
        m_frames += ok;
        return ok;
    }
    if (frame.kind == PlayFrame::Audio || frame.payload.empty())
        return true;
    if (av_new_packet(m_packet, int(frame.payload.size())) < 0)
        return false;
    memcpy(m_packet->data, frame.payload.data(), frame.payload.size());
    m_packet->stream_index = 0;
    m_packet->pts = m_packet->dts = av_rescale_q(m_frames, AVRational{1, m_frameRate}, m_fmt->streams[0]->time_base);
    m_packet->duration = av_rescale_q(1, AVRational{1, m_frameRate}, m_fmt->streams[0]->time_base);
    if (frame.kind == PlayFrame::VideoKey)
        m_packet->flags |= AV_PKT_FLAG_KEY;
    const bool ok = av_interleaved_write_frame(m_fmt, m_packet) >= 0;
    av_packet_unref(m_packet);
    m_frames += ok;
    return ok;
}

void CDataRecorder::Close()
{
    if (m_raw) {
        fclose(m_raw);
        m_raw = nullptr;
    }
    if (m_fmt) {
        if (m_fmt->pb) {
            av_write_trailer(m_fmt);
            avio_closep(&m_fmt->pb);
        }
        avformat_free_context(m_fmt);
        m_fmt = nullptr;
    }
    av_packet_free(&m_packet);
    m_started = false;
}
