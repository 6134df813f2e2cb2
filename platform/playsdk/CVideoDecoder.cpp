/*
 * Wraps one libavcodec decoder and turns its pictures into packed I420. Open sets up the context,
 * frame and packet together, and Close frees them together. The scaler context survives a reopen
 * and is freed only by the destructor. Decode sends one access unit and calls Receive until no
 * picture is ready; Drain sends end of stream, collects what is left and flushes. Receive converts
 * each picture with ToI420, records its time stamp and any sender time carried in its side data,
 * and passes over pictures it cannot convert.
 */
#include "platform/playsdk/CVideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

const uint8_t CVideoDecoder::SentUuid[16] = {0x6b, 0x6f, 0x72, 0x76, 0x65, 0x6c, 0x2d, 0x73,
                                             0x65, 0x6e, 0x74, 0x2d, 0x75, 0x73, 0x00, 0x01};

namespace {

// Returns the eight bytes after the 16-byte identifier, read big-endian, from the first
// unregistered user-data entry of at least 24 bytes that starts with SentUuid; -1 when there is
// none.
int64_t SentStamp(const AVFrame *frame)
{
    // Encoders put user data of their own beside it (their version, their settings).
    for (int n = 0; n < frame->nb_side_data; ++n) {
        const AVFrameSideData *sd = frame->side_data[n];
        if (sd->type != AV_FRAME_DATA_SEI_UNREGISTERED || sd->size < 24
            || memcmp(sd->data, CVideoDecoder::SentUuid, 16) != 0)
            continue;
        uint64_t v = 0;
        for (int i = 16; i < 24; ++i)
            v = (v << 8) | sd->data[i];
        return int64_t(v);
    }
    return -1;
}

} // namespace

CVideoDecoder::CVideoDecoder() = default;

int CVideoDecoder::ThreadsFor(int width, int height)
{
    // 1920x1088 pixels per thread: 1920x1080 needs 1 thread, 2560x1440 needs 2, and 3840x2160
    // rounds 3.97 up to 4, which is the cap.
    const int64_t share = 1920 * 1088;
    const int64_t pixels = int64_t(std::max(0, width)) * std::max(0, height);
    return int(std::clamp<int64_t>((pixels + share - 1) / share, 1, 4));
}

CVideoDecoder::~CVideoDecoder()
{
    Close();
    sws_freeContext(m_sws);
}

int CVideoDecoder::DetectCodec(const uint8_t *data, size_t length)
{
    // Stops four bytes short so that data[i + 4] stays in range; input shorter than five bytes
    // gives 0.
    for (size_t i = 0; i + 4 < length; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        const uint8_t b = data[i + 3];
        const uint8_t b2 = data[i + 4];
        // H.265 VPS / SPS / PPS: type in bits 1-6, layer and temporal id in the second byte.
        if ((b == 0x40 || b == 0x42 || b == 0x44) && b2 == 0x01)
            return AV_CODEC_ID_HEVC;
        // H.264 SPS with any nal_ref_idc.
        if ((b & 0x9F) == 0x07)
            return AV_CODEC_ID_H264;
        // Together with the loop's own step this moves three bytes, past the start code just
        // examined.
        i += 2;
    }
    return 0;
}

bool CVideoDecoder::Open(int codecId, const uint8_t *extradata, int extradataSize, int threads)
{
    threads = std::max(1, threads);
    // Extradata is not compared, so a call with the same codec and thread count keeps the open
    // decoder unchanged.
    if (m_ctx && codecId == m_codecId && threads == m_threads)
        return true;
    Close();
    const AVCodec *codec = avcodec_find_decoder(AVCodecID(codecId));
    if (!codec)
        return false;
    m_ctx = avcodec_alloc_context3(codec);
    if (!m_ctx)
        return false;
    if (extradata && extradataSize > 0) {
        // libavcodec may read past the end of extradata, so the copy carries zeroed padding.
        m_ctx->extradata = static_cast<uint8_t *>(av_mallocz(size_t(extradataSize) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (m_ctx->extradata) {
            memcpy(m_ctx->extradata, extradata, size_t(extradataSize));
            m_ctx->extradata_size = extradataSize;
        }
    }
    // Ports run side by side on their own threads; only pictures too large for one core get more.
    m_ctx->thread_count = threads;
    // Pictures come out even when their references are missing, such as when a stream is joined
    // between key frames.
    m_ctx->flags2 |= AV_CODEC_FLAG2_SHOW_ALL;
    if (avcodec_open2(m_ctx, codec, nullptr) < 0) {
        avcodec_free_context(&m_ctx);
        return false;
    }
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    m_codecId = codecId;
    m_threads = threads;
    return m_frame && m_packet;
}

void CVideoDecoder::Close()
{
    avcodec_free_context(&m_ctx);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    // A zero codec with a null context makes the next Open start afresh.
    m_codecId = 0;
}

void CVideoDecoder::Flush()
{
    if (m_ctx)
        avcodec_flush_buffers(m_ctx);
}

bool CVideoDecoder::SendEnd()
{
    return m_ctx && avcodec_send_packet(m_ctx, nullptr) >= 0;
}

bool CVideoDecoder::Send(const uint8_t *data, int length, int64_t ptsMs)
{
    if (!m_ctx || !data || length <= 0)
        return false;
    // The parser-less decoder wants padded input.
    if (av_new_packet(m_packet, length) < 0)
        return false;
    memcpy(m_packet->data, data, size_t(length));
    m_packet->pts = ptsMs;
    int rc = avcodec_send_packet(m_ctx, m_packet);
    av_packet_unref(m_packet);
    // EAGAIN means the decoder wants its pictures taken first; it is not reported to the caller as
    // a failure.
    return rc >= 0 || rc == AVERROR(EAGAIN);
}

bool CVideoDecoder::Receive(std::vector<uint8_t> &out, int &width, int &height, int64_t &ptsMs)
{
    if (!m_ctx || avcodec_receive_frame(m_ctx, m_frame) < 0)
        return false;
    bool ok = ToI420(m_frame, out);
    width = m_frame->width;
    height = m_frame->height;
    // The time stamp passes through unchanged in the milliseconds given to Send.
    ptsMs = m_frame->pts == AV_NOPTS_VALUE ? -1 : m_frame->pts;
    m_sentUs = SentStamp(m_frame);
    av_frame_unref(m_frame);
    // A picture that cannot be converted is dropped and the next one is tried; the result is false
    // only once the decoder has none ready.
    return ok || Receive(out, width, height, ptsMs);
}

bool CVideoDecoder::ToI420(const AVFrame *frame, std::vector<uint8_t> &out)
{
    const int w = frame->width, h = frame->height;
    if (w <= 0 || h <= 0)
        return false;
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    // 1920x1080 gives 2073600 bytes of Y and 518400 each of U and V, 3110400 in all.
    out.resize(size_t(w) * h + 2 * size_t(cw) * ch);
    uint8_t *dst[3] = {out.data(), out.data() + size_t(w) * h, out.data() + size_t(w) * h + size_t(cw) * ch};
    int dstStride[3] = {w, cw, cw};
    if (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P) {
        // Copies row by row, dropping the decoder's row padding.
        av_image_copy_plane(dst[0], w, frame->data[0], frame->linesize[0], w, h);
        av_image_copy_plane(dst[1], cw, frame->data[1], frame->linesize[1], cw, ch);
        av_image_copy_plane(dst[2], cw, frame->data[2], frame->linesize[2], cw, ch);
        return true;
    }
    // Other formats are converted, reusing the cached context while size and format stay the same.
    m_sws = sws_getCachedContext(m_sws, w, h, AVPixelFormat(frame->format), w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                 nullptr, nullptr, nullptr);
    if (!m_sws)
        return false;
    sws_scale(m_sws, frame->data, frame->linesize, 0, h, dst, dstStride);
    return true;
}
