// Decoding D1 H.264 through the play library's ports against bare libavcodec decoding with
// the same copy to packed I420: CPU time per frame, frames delivered and dropped.

#include "CTestEncoder.h"

#include "platform/playsdk/PlayApi.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
}

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace {

// D1 frame size at PAL rate: 250 frames are ten seconds at the 25 fps used below, and the paced
// run needs at least its 100 of them.
const int W = 704, H = 576, Frames = 250;

// Process CPU time over all threads, so decoder threads the play library may run count in the
// per-frame figures along with the feeders and this thread.
double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The main thread reads this while the callback increments it, so it is atomic. It is reset before
// each run and counts frames over all ports together.
std::atomic<long> g_delivered{0};

void OnFrame(int, const char *, int, int, int, int, int, void *)
{
    ++g_delivered;
}

// Mean process CPU seconds per decoded picture for one single-threaded decoder, with the same
// packed I420 copy the play path delivers. Returns 0 when no picture comes out, so a ratio taken
// against it is guarded.
double BareDecode(const std::vector<TestAccessUnit> &units)
{
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    // One thread keeps the baseline to a single decoder's work, so it compares per frame with each
    // play port.
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    // Packed I420 for 704x576: Y is 405,504 bytes, then U at offset 405,504 and V at 506,880, each
    // 352x288 = 101,376 bytes. That makes 608,256 in all.
    std::vector<uint8_t> out(size_t(W) * H * 3 / 2);
    int pictures = 0;
    const double start = CpuSeconds();
    for (const auto &au : units) {
        av_new_packet(pkt, int(au.data.size()));
        memcpy(pkt->data, au.data.data(), au.data.size());
        avcodec_send_packet(ctx, pkt);
        av_packet_unref(pkt);
        // Drain every picture the packet released before sending the next. Nothing is sent after
        // the loop, so pictures still held in the decoder at the end are not counted.
        while (avcodec_receive_frame(ctx, frame) >= 0) {
            av_image_copy_plane(out.data(), W, frame->data[0], frame->linesize[0], W, H);
            av_image_copy_plane(out.data() + W * H, W / 2, frame->data[1], frame->linesize[1], W / 2, H / 2);
            av_image_copy_plane(out.data() + W * H * 5 / 4, W / 2, frame->data[2], frame->linesize[2], W / 2, H / 2);
            ++pictures;
            av_frame_unref(frame);
        }
    }
    const double cpu = CpuSeconds() - start;
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return pictures ? cpu / pictures : 0;
}

} // namespace

int main()
{
    const auto units = CTestEncoder::Encode(AV_CODEC_ID_H264, W, H, Frames, 25);
    // One contiguous framed stream. Its layout is walked below by adding a 16-byte head for key
    // units and an 8-byte head for others to each unit's size.
    const auto bytes = CTestEncoder::Frame(units, 25, W, H, 0);
    const double bare = BareDecode(units);
    printf("bare libavcodec decode + I420 copy: %.3f ms CPU per frame (%d frames %dx%d)\n", bare * 1000, Frames, W, H);
    for (int channels : {1, 4, 16}) {
        g_delivered = 0;
        for (int p = 0; p < channels; ++p) {
            // Ports are numbered 0 to channels-1, and each run closes them before the next run
            // reopens them.
            PlayApi_OpenStreamEx(p, 7680000, PLAYAPI_STREAM_LIVE, OnFrame, 1, nullptr);
            PlayApi_StartPlay(p, nullptr);
        }
        const double cpu0 = CpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        // One feeder per channel, holding back while ten frames wait, as a live source would.
        std::vector<std::thread> feeders;
        for (int p = 0; p < channels; ++p) {
            feeders.emplace_back([&, p] {
                size_t pos = 0;
                for (const auto &au : units) {
                    // Every feeder walks the same bytes with its own offset, so all channels
                    // decode identical input.
                    const size_t len = (au.key ? 16 : 8) + au.data.size();
                    // Back-pressure: while more than ten decoded frames wait on the port, the
                    // feeder sleeps 1 ms, so a slow decoder is not flooded.
                    while (PlayApi_GetBufferValue(p, PLAYAPI_BUF_DECODED) > 10)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    PlayApi_InputData(p, bytes.data() + pos, int(len), 3);
                    pos += len;
                }
            });
        }
        for (auto &f : feeders)
            f.join();
        const long expected = long(channels) * long(units.size());
        // Frames still in flight after the feeders end get up to 120 s from the start to arrive.
        // Whatever has not come by then is reported as dropped.
        while (g_delivered < expected && std::chrono::steady_clock::now() - wall0 < std::chrono::seconds(120))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const double cpu = CpuSeconds() - cpu0;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        for (int p = 0; p < channels; ++p) {
            PlayApi_StopPlay(p);
            PlayApi_CloseStream(p);
        }
        const long got = g_delivered;
        const double perFrame = got ? cpu / double(got) : 0;
        // The ratio is play-path CPU per frame over the bare decoder's; 1.00x would mean the ports
        // add nothing.
        printf("%2d channel(s): %ld delivered, %ld dropped, %.3f ms CPU per frame (%.2fx bare), %.0f frames/s\n",
               channels, got, expected - got, perFrame * 1000, bare > 0 ? perFrame / bare : 0, double(got) / wall);
    }
    // Live pace: every channel gets one frame each 40 ms from one feeder, as from devices.
    const int pacedFrames = 100;
    for (int channels : {16, 64}) {
        g_delivered = 0;
        for (int p = 0; p < channels; ++p) {
            PlayApi_OpenStreamEx(p, 7680000, PLAYAPI_STREAM_LIVE, OnFrame, 1, nullptr);
            PlayApi_StartPlay(p, nullptr);
        }
        const double cpu0 = CpuSeconds();
        auto due = std::chrono::steady_clock::now();
        size_t pos = 0;
        // One thread feeds frame f to every channel, then sleeps until a fixed schedule 40 ms
        // apart. If feeding takes longer, sleep_until returns at once and the pace falls behind
        // rather than drifting.
        for (int f = 0; f < pacedFrames; ++f) {
            const size_t len = (units[size_t(f)].key ? 16 : 8) + units[size_t(f)].data.size();
            for (int p = 0; p < channels; ++p)
                PlayApi_InputData(p, bytes.data() + pos, int(len), 3);
            pos += len;
            due += std::chrono::milliseconds(40);
            std::this_thread::sleep_until(due);
        }
        const long expected = long(channels) * pacedFrames;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Ten seconds of grace after the last frame for the decoders to deliver.
        while (g_delivered < expected && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const double cpu = CpuSeconds() - cpu0;
        for (int p = 0; p < channels; ++p) {
            PlayApi_StopPlay(p);
            PlayApi_CloseStream(p);
        }
        const long got = g_delivered;
        const double perFrame = got ? cpu / double(got) : 0;
        printf("%2d channel(s) at 25 fps: %ld delivered, %ld dropped, %.3f ms CPU per frame (%.2fx bare)\n", channels,
               got, expected - got, perFrame * 1000, bare > 0 ? perFrame / bare : 0);
    }
    return 0;
}
