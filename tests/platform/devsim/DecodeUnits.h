/*
 * Decodes a run of H.264 or H.265 access units with one FFmpeg decoder that stays open across all
 * of them, then drains it with a null packet. Each output picture's luma plane is kept packed at
 * width bytes per row, dropping the linesize padding. The size kept is the last picture's. When
 * avcodec_open2 fails nothing is decoded and the result is empty.
 */
#pragma once
// Access units of the simulator's streams through a decoder that keeps running, as a player's does.
#include <QByteArray>
#include <QSize>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

// Decoded luma planes of a run of access units.
struct Decoded
{
    QSize size;
    std::vector<QByteArray> luma;
};

inline Decoded decodeAll(const std::vector<QByteArray> &units, bool h265 = false)
{
    Decoded out;
    const AVCodec *dec = avcodec_find_decoder(h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    AVCodecContext *ctx = avcodec_alloc_context3(dec);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    auto receive = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            out.size = QSize(frame->width, frame->height);
            QByteArray y(frame->width * frame->height, '\0');
            for (int row = 0; row < frame->height; ++row)
                memcpy(y.data() + row * frame->width, frame->data[0] + row * frame->linesize[0], size_t(frame->width));
            out.luma.push_back(y);
            av_frame_unref(frame);
        }
    };
    if (avcodec_open2(ctx, dec, nullptr) == 0) {
        for (const QByteArray &u : units) {
            // A failed packet allocation ends the feed early; the drain below still runs.
            if (av_new_packet(pkt, u.size()) != 0)
                break;
            memcpy(pkt->data, u.constData(), size_t(u.size()));
            avcodec_send_packet(ctx, pkt);
            av_packet_unref(pkt);
            receive();
        }
        avcodec_send_packet(ctx, nullptr);
        receive();
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return out;
}
