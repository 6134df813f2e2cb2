/*
 * Muxes already-encoded video units into a container file with libavformat, which picks the format
 * from the path's extension. Write sets up one 25 fps video stream, opens the file and writes the
 * header, then writes each unit as one packet stamped with its index, and ends with the trailer.
 * Every resource is freed on every path after the context is allocated.
 */
#include "CTestMuxer.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstring>

bool CTestMuxer::Write(const std::string &path, int codecId, int width, int height,
                       const std::vector<TestAccessUnit> &units)
{
    AVFormatContext *fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, nullptr, path.c_str()) < 0)
        return false;
    AVStream *st = avformat_new_stream(fmt, nullptr);
    st->time_base = AVRational{1, 25};
    st->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    st->codecpar->codec_id = AVCodecID(codecId);
    st->codecpar->width = width;
    st->codecpar->height = height;
    if (codecId == AV_CODEC_ID_HEVC && path.size() > 4 && path.compare(path.size() - 4, 4, ".avi") == 0)
        st->codecpar->codec_tag = MKTAG('H', 'E', 'V', 'C');
    bool ok = avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(fmt, nullptr) >= 0;
    AVPacket *pkt = av_packet_alloc();
    for (size_t i = 0; ok && i < units.size(); ++i) {
        av_new_packet(pkt, int(units[i].data.size()));
        memcpy(pkt->data, units[i].data.data(), units[i].data.size());
        // The muxer may replace the stream's time base in avformat_write_header, so the index is
        // rescaled: with a 1/12800 base, frame 3 becomes 1536.
        pkt->pts = pkt->dts = av_rescale_q(int64_t(i), AVRational{1, 25}, st->time_base);
        pkt->duration = av_rescale_q(1, AVRational{1, 25}, st->time_base);
        pkt->stream_index = 0;
        if (units[i].key)
            pkt->flags |= AV_PKT_FLAG_KEY;
        ok = av_interleaved_write_frame(fmt, pkt) >= 0;
        av_packet_unref(pkt);
    }
    if (ok)
        ok = av_write_trailer(fmt) >= 0;
    av_packet_free(&pkt);
    avio_closep(&fmt->pb);
    avformat_free_context(fmt);
    return ok;
}
