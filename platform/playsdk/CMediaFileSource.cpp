/*
 * Opens a media file with libavformat, picks its best video stream, and hands out that stream's
 * packets one by one as frames. Frame times are in milliseconds from the stream's start. Seek and
 * Position map a 0..1 fraction onto the stream's duration. One packet, allocated in Open, is
 * reused by each Read.
 */
#include "platform/playsdk/CMediaFileSource.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>

CMediaFileSource::~CMediaFileSource()
{
    // Both calls accept null pointers, so a source whose Open failed partway is released too.
    av_packet_free(&m_packet);
    avformat_close_input(&m_fmt);
}

bool CMediaFileSource::Open(const std::string &path)
{
    if (avformat_open_input(&m_fmt, path.c_str(), nullptr, nullptr) < 0)
        return false;
    if (avformat_find_stream_info(m_fmt, nullptr) < 0)
        return false;
    m_stream = av_find_best_stream(m_fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_stream < 0)
        return false;
    const AVStream *st = m_fmt->streams[m_stream];
    m_codecId = st->codecpar->codec_id;
    if (st->codecpar->extradata && st->codecpar->extradata_size > 0)
        m_extradata.assign(st->codecpar->extradata, st->codecpar->extradata + st->codecpar->extradata_size);
    const AVRational ms{1, 1000};
    if (st->start_time != AV_NOPTS_VALUE)
        m_startMs = av_rescale_q(st->start_time, st->time_base, ms);
    // The stream's duration is preferred; otherwise the container's duration, in microseconds, is
    // divided by 1000.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        m_durationMs = av_rescale_q(st->duration, st->time_base, ms);
    else if (m_fmt->duration != AV_NOPTS_VALUE)
        m_durationMs = m_fmt->duration / 1000;
    m_packet = av_packet_alloc();
    return m_packet != nullptr;
}

bool CMediaFileSource::Read(PlayFrame &frame)
{
    while (av_read_frame(m_fmt, m_packet) >= 0) {
        // Packets of other streams are skipped.
        if (m_packet->stream_index != m_stream) {
            av_packet_unref(m_packet);
            continue;
        }
        const AVStream *st = m_fmt->streams[m_stream];
        frame = PlayFrame();
        frame.kind = (m_packet->flags & AV_PKT_FLAG_KEY) ? PlayFrame::VideoKey : PlayFrame::VideoOther;
        frame.payload.assign(m_packet->data, m_packet->data + m_packet->size);
        frame.codecId = m_codecId;
        const int64_t ts = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
        // Without pts, dts is used, and without either the time is -1. Example: time base 1/90000
        // with start 9000 and pts 99000 gives 1100 - 100 = 1000 ms.
        frame.ptsMs = ts == AV_NOPTS_VALUE ? -1 : av_rescale_q(ts, st->time_base, AVRational{1, 1000}) - m_startMs;
        if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0)
            frame.frameRate = int(std::lround(av_q2d(st->avg_frame_rate)));
        av_packet_unref(m_packet);
        return true;
    }
    // End of file or a read error.
    return false;
}

bool CMediaFileSource::Seek(double fraction)
{
    if (fraction < 0 || fraction > 1)
        return false;
    const AVStream *st = m_fmt->streams[m_stream];
    // Example: start 100 ms, duration 60000 ms and fraction 0.5 give a target of 30100 ms.
    const int64_t targetMs = m_startMs + int64_t(fraction * double(m_durationMs));
    const int64_t ts = av_rescale_q(targetMs, AVRational{1, 1000}, st->time_base);
    // Backward seeking lands on a key frame at or before the target.
    return av_seek_frame(m_fmt, m_stream, ts, AVSEEK_FLAG_BACKWARD) >= 0;
}

double CMediaFileSource::Position(int64_t ptsMs) const
{
    if (m_durationMs <= 0 || ptsMs < 0)
        return 0.0;
    const double p = double(ptsMs) / double(m_durationMs);
    // A time past the duration is capped at 1.
    return p > 1.0 ? 1.0 : p;
}
