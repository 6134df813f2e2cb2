#include "platform/devsim/DevsimEncodedLoop.h"

#include "platform/devsim/DevsimCameraScene.h"
#include "platform/devsim/DevsimPattern.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <memory>

namespace {

struct CodecCtxFree
{
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameFree
{
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketFree
{
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

} // namespace

int DevsimEncodedLoop::keyAtOrBefore(int index) const
{
    for (int i = qBound(0, index, m_packets.size() - 1); i > 0; --i)
        if (m_packets.at(i).key)
            return i;
    return 0;
}

bool DevsimEncodedLoop::encode(const Source &source, int port, int channel, bool sub, QString *error)
{
    m_packets.clear();
    m_offsets.clear();
    m_h265 = source.codec == QLatin1String("h265");
    m_width = source.width;
    m_height = source.height;
    m_fps = source.fps;
    const int width = m_width, height = m_height, fps = m_fps;
    const bool camera = source.content == QLatin1String("camera");

    const AVCodec *enc = avcodec_find_encoder_by_name(m_h265 ? "libx265" : "libx264");
    if (!enc)
        enc = avcodec_find_encoder(m_h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    if (!enc) {
        *error = QStringLiteral("no %1 encoder").arg(source.codec);
        return false;
    }
    std::unique_ptr<AVCodecContext, CodecCtxFree> ctx(avcodec_alloc_context3(enc));
    ctx->width = width;
    ctx->height = height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = AVRational{1, fps};
    ctx->framerate = AVRational{fps, 1};
    ctx->gop_size = fps;
    ctx->max_b_frames = 0;
    ctx->thread_count = 1;
    if (source.bitrateKbps > 0) {
        // Constant bit rate within a one-second buffer, as cameras send.
        ctx->bit_rate = int64_t(source.bitrateKbps) * 1000;
        ctx->rc_max_rate = ctx->bit_rate;
        ctx->rc_buffer_size = int(ctx->bit_rate);
    }
    // No global header: parameter sets travel in band before every key frame. Camera
    // content keeps the entropy coder and deblocking filter that cameras use (and that
    // make decoding cost what it does), which the fastest preset leaves out.
    av_opt_set(ctx->priv_data, "preset", camera && !m_h265 ? "superfast" : "ultrafast", 0);
    av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    av_opt_set_int(ctx->priv_data, "forced-idr", 1, 0);
    // Closed pictures groups: each key frame an IDR, as cameras send, so that the stream may go on
    // at any key frame (after a gap, or where the loop starts again) without a decoder meeting a
    // picture order it has seen already. x264 does so by default; x265 opens its groups.
    if (m_h265)
        av_opt_set(ctx->priv_data, "x265-params",
                   "log-level=none:repeat-headers=1:pools=none:frame-threads=1:open-gop=0", 0);
    if (avcodec_open2(ctx.get(), enc, nullptr) < 0) {
        *error = QStringLiteral("cannot open the %1 encoder").arg(source.codec);
        return false;
    }

    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());

    const int total = kLoopSeconds * fps;
    // The rate control settles on the first pass over the loop; the second is kept.
    const int passes = source.bitrateKbps > 0 ? 2 : 1;
    const int skip = (passes - 1) * total;
    int received = 0;
    auto drain = [&]() {
        while (avcodec_receive_packet(ctx.get(), pkt.get()) == 0) {
            if (received++ >= skip) {
                Packet p;
                p.data = QByteArray(reinterpret_cast<const char *>(pkt->data), pkt->size);
                p.key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
                m_packets.append(p);
            }
            av_packet_unref(pkt.get());
        }
    };

    std::unique_ptr<DevsimCameraScene> scene;
    if (camera)
        scene = std::make_unique<DevsimCameraScene>(
            width, height, total, uint32_t(port) * 2654435761u ^ uint32_t(channel * 2 + sub) * 40503u);
    const int labelScale = std::max(1, height / 288);
    for (int i = 0; i < passes * total; ++i) {
        if (av_frame_make_writable(frame.get()) < 0)
            break;
        DevsimPattern::Planes planes{frame->data[0],     frame->data[1],     frame->data[2], frame->linesize[0],
                                     frame->linesize[1], frame->linesize[2], width,          height};
        const int n = i % total;
        if (scene) {
            scene->draw(planes, n);
            DevsimPattern::drawLabel(planes, port, channel, sub, n, fps, labelScale);
        } else {
            DevsimPattern::draw(planes, port, channel, sub, n, fps);
        }
        frame->pts = i;
        frame->pict_type = (n % fps == 0) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (avcodec_send_frame(ctx.get(), frame.get()) < 0)
            break;
        drain();
    }
    avcodec_send_frame(ctx.get(), nullptr);
    drain();

    if (m_packets.size() != total || !m_packets.first().key) {
        *error =
            QStringLiteral("the %1 encoder gave %2 of %3 pictures").arg(source.codec).arg(m_packets.size()).arg(total);
        m_packets.clear();
        return false;
    }
    m_offsets.reserve(total + 1);
    qint64 off = 0;
    m_offsets.append(0);
    for (const Packet &p : m_packets) {
        off += p.data.size();
        m_offsets.append(off);
    }
    return true;
}
