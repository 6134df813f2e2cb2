/*
 * Saves one tightly packed I420 picture as an image file. For JPEG, Save points a frame at the
 * caller's own planes. For BMP, it converts them into a BGR24 frame that it owns. Both paths hand
 * the frame to Encode, which opens a one-shot libavcodec encoder, sends the frame and then the
 * end-of-stream flush, and writes the single packet it gets back to the file.
 */
#include "platform/playsdk/CSnapshotWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>

namespace {

// True only if the encoder opened, a packet came out, the whole packet was written and the file
// closed without error; a failed write can leave a partial file behind.
bool Encode(AVCodecID id, const AVFrame *frame, const std::string &path)
{
    const AVCodec *codec = avcodec_find_encoder(id);
    if (!codec)
        return false;
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    AVPacket *pkt = av_packet_alloc();
    bool ok = false;
    if (ctx && pkt) {
        ctx->width = frame->width;
        ctx->height = frame->height;
        ctx->pix_fmt = AVPixelFormat(frame->format);
        // The encoder will not open without a time base; with one picture the rate itself has no
        // effect.
        ctx->time_base = AVRational{1, 25};
        ctx->color_range = AVCOL_RANGE_JPEG;
        if (id == AV_CODEC_ID_MJPEG) {
            ctx->flags |= AV_CODEC_FLAG_QSCALE;
            // A fixed quantiser of 3, set through the quality-scale flag, is used instead of a bit
            // rate.
            ctx->global_quality = FF_QP2LAMBDA * 3;
        }
        if (avcodec_open2(ctx, codec, nullptr) >= 0 && avcodec_send_frame(ctx, frame) >= 0
            && avcodec_send_frame(ctx, nullptr) >= 0 && avcodec_receive_packet(ctx, pkt) >= 0) {
            FILE *f = fopen(path.c_str(), "wb");
            if (f) {
                ok = fwrite(pkt->data, 1, size_t(pkt->size), f) == size_t(pkt->size);
                ok = (fclose(f) == 0) && ok;
            }
        }
    }
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return ok;
}

} // namespace

bool CSnapshotWriter::Save(const uint8_t *i420, int width, int height, const std::string &path, int picType)
{
    if (!i420 || width <= 0 || height <= 0 || path.empty())
        return false;
    // Chroma rounds up: a 5x3 picture has 3x2 chroma, so U starts at byte 15, V at byte 21, and
    // the buffer holds 27 bytes.
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    AVFrame *frame = av_frame_alloc();
    if (!frame)
        return false;
    frame->width = width;
    frame->height = height;
    bool ok = false;
    if (picType == 0) {
        // The encoder reads the planes only; the cast does not let it write them.
        frame->format = AV_PIX_FMT_YUVJ420P;
        frame->data[0] = const_cast<uint8_t *>(i420);
        frame->data[1] = const_cast<uint8_t *>(i420) + size_t(width) * height;
        frame->data[2] = frame->data[1] + size_t(cw) * ch;
        frame->linesize[0] = width;
        frame->linesize[1] = frame->linesize[2] = cw;
        ok = Encode(AV_CODEC_ID_MJPEG, frame, path);
    } else {
        frame->format = AV_PIX_FMT_BGR24;
        // Allocates the BGR planes the converter writes into; they belong to the frame and are
        // freed with it.
        if (av_frame_get_buffer(frame, 0) >= 0) {
            SwsContext *sws = sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_BGR24,
                                             SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (sws) {
                const uint8_t *src[3] = {i420, i420 + size_t(width) * height,
                                         i420 + size_t(width) * height + size_t(cw) * ch};
                const int srcStride[3] = {width, cw, cw};
                sws_scale(sws, src, srcStride, 0, height, frame->data, frame->linesize);
                sws_freeContext(sws);
                ok = Encode(AV_CODEC_ID_BMP, frame, path);
            }
        }
    }
    av_frame_free(&frame);
    return ok;
}
