/*
 * Builds encoded test streams for the play-library tests. Encode drives libavcodec's libx264 or
 * libx265 encoder over synthetic frames and collects each packet as an access unit marked key or
 * not. Frame then wraps those units in the adapter's headers: a 16-byte header before a key unit
 * and an 8-byte one before any other unit. Every size and stamp in the headers is written
 * little-endian.
 */
#include "CTestEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

std::vector<TestAccessUnit> CTestEncoder::Encode(int codecId, int width, int height, int frames, int gop, int bFrames)
{
    std::vector<TestAccessUnit> out;
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec *codec = avcodec_find_encoder_by_name(codecId == AV_CODEC_ID_HEVC ? "libx265" : "libx264");
    // If the wanted encoder is not in the linked libavcodec, the result is an empty vector. The
    // same happens when opening the encoder fails.
    if (!codec)
        return out;
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    ctx->width = width;
    ctx->height = height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = AVRational{1, 25};
    ctx->framerate = AVRational{25, 1};
    ctx->gop_size = gop;
    ctx->max_b_frames = bFrames;
    ctx->thread_count = 1;
    // With B-frames the medium preset is used. Without them, ultrafast with zerolatency keeps
    // packets coming out in input order.
    av_opt_set(ctx->priv_data, "preset", bFrames ? "medium" : "ultrafast", 0);
    if (!bFrames)
        av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    if (codecId == AV_CODEC_ID_HEVC)
        av_opt_set(ctx->priv_data, "x265-params", "log-level=none:repeat-headers=1", 0);
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return out;
    }
    AVFrame *frame = av_frame_alloc();
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_YUV420P;
    av_frame_get_buffer(frame, 0);
    AVPacket *pkt = av_packet_alloc();
    // receive_packet is looped until it reports that no packet is ready. Each packet's bytes are
    // copied out before unref releases them.
    auto drain = [&] {
        while (avcodec_receive_packet(ctx, pkt) >= 0) {
            TestAccessUnit au;
            au.data.assign(pkt->data, pkt->data + pkt->size);
            au.key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
            out.push_back(std::move(au));
            av_packet_unref(pkt);
        }
    };
    for (int n = 0; n < frames; ++n) {
        av_frame_make_writable(frame);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                frame->data[0][y * frame->linesize[0] + x] = uint8_t(((x + 8 * n) & 0xFF) / 2 + 40);
        for (int y = 0; y < (height + 1) / 2; ++y)
            for (int x = 0; x < (width + 1) / 2; ++x) {
                frame->data[1][y * frame->linesize[1] + x] = 64;
                frame->data[2][y * frame->linesize[2] + x] = 192;
            }
        frame->pts = n;
        frame->pict_type = n % gop == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        avcodec_send_frame(ctx, frame);
        drain();
    }
    // Sending a null frame flushes the encoder, so the pictures it held back, for example for
    // B-frames, are drained as well.
    avcodec_send_frame(ctx, nullptr);
    drain();
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return out;
}

std::vector<uint8_t> CTestEncoder::KeyHeader(int frameRate, int width, int height, uint32_t stamp, uint32_t length)
{
    return {0,
            0,
            1,
            0xFD,
            uint8_t(2 | ((width / 2048) & 3) << 4 | ((height / 2048) & 3) << 6),
            uint8_t(frameRate),
            uint8_t((width % 2048) / 8),
            uint8_t((height % 2048) / 8),
            uint8_t(stamp),
            uint8_t(stamp >> 8),
            uint8_t(stamp >> 16),
            uint8_t(stamp >> 24),
            uint8_t(length),
            uint8_t(length >> 8),
            uint8_t(length >> 16),
            uint8_t(length >> 24)};
}

std::vector<uint8_t> CTestEncoder::OtherHeader(uint32_t length)
{
    return {0, 0, 1, 0xFC, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
}

std::vector<uint8_t> CTestEncoder::AudioHeader(uint8_t codec, uint16_t length)
{
    return {0, 0, 1, 0xF0, codec, 2, uint8_t(length), uint8_t(length >> 8)};
}

uint32_t CTestEncoder::PackTime(int year, int month, int day, int hour, int minute, int second)
{
    // Fields are packed from the top: years since 2000 from bit 26, month from 22, day from 17,
    // hour from 12, minute from 6, then seconds. For example, 2001-01-01 00:00:00 gives 1<<26 |
    // 1<<22 | 1<<17.
    return uint32_t(year - 2000) << 26 | uint32_t(month) << 22 | uint32_t(day) << 17 | uint32_t(hour) << 12
        | uint32_t(minute) << 6 | uint32_t(second);
}

std::vector<uint8_t> CTestEncoder::Frame(const std::vector<TestAccessUnit> &units, int frameRate, int width, int height,
                                         uint32_t stamp)
{
    std::vector<uint8_t> out;
    for (const TestAccessUnit &au : units) {
        // Every key unit gets the same stamp, rate and size. Each header's length field is the
        // unit's byte count.
        const std::vector<uint8_t> h = au.key ? KeyHeader(frameRate, width, height, stamp, uint32_t(au.data.size()))
                                              : OtherHeader(uint32_t(au.data.size()));
        out.insert(out.end(), h.begin(), h.end());
        out.insert(out.end(), au.data.begin(), au.data.end());
    }
    return out;
}

// The H.265 encoder keeps a few blocks until the process ends; they are not the play library's.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libx265.so\n";
}
