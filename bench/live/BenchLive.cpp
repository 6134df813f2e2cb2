// Live video from the device simulator through the Pelmark adapter, the decode channels, the play
// library and the renderers into offscreen windows, for 1, 16 and 64 channels of D1 H.264 at 25 fps;
// against the same stream decoded and converted with libavcodec and libswscale alone, in one thread,
// by as many decoders as channels taking the frames in turn.
//
//   bench_live [--seconds S] [--channels N] [--png WINDOW FILE]
// --png writes the current frame of window WINDOW (0-based) of the largest run to FILE.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/LiveFixture.h"
#include "engine/CRealPlaySession.h"
#include "platform/ddraw/FrameSnapshot.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/playsdk/CStreamFramer.h"
#include "video/CWndInfo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace {

const int Width = 704, Height = 576, Fps = 25;
const int WindowWidth = 352, WindowHeight = 288;
const int ChannelsPerDevice = 16, Devices = 4;

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

long RssKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Framed bytes of one live stream, as the adapter hands them over.
struct Capture
{
    std::mutex mutex;
    std::vector<uint8_t> bytes;
    size_t blocks = 0;
    static void OnData(int, int, const char *data, int length, void *user)
    {
        auto *self = static_cast<Capture *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->bytes.insert(self->bytes.end(), data, data + length);
        ++self->blocks;
    }
};

std::vector<PlayFrame> CaptureStream(LiveFixture &fx, int frames)
{
    Capture capture;
    DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(fx.device);
    const int login = d->loginHandle;
    d->Release();
    int error = 0;
    const int handle = fx.Sim()->StartRealPlay(login, 0, 1, 0, &Capture::OnData, &capture, &error);
    CStreamFramer framer;
    std::vector<PlayFrame> out;
    QElapsedTimer timer;
    timer.start();
    while (handle && int(out.size()) < frames && timer.elapsed() < 120000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::lock_guard<std::mutex> lock(capture.mutex);
        framer.Push(capture.bytes.data(), capture.bytes.size());
        capture.bytes.clear();
        PlayFrame f;
        while (framer.Next(f))
            if (f.kind != PlayFrame::Audio && (!out.empty() || f.kind == PlayFrame::VideoKey))
                out.push_back(f);
    }
    if (handle)
        fx.Sim()->StopRealPlay(handle, login, 0);
    return out;
}

// CPU seconds per frame of decoding and converting to the window's RGB32 picture in one thread,
// with `streams` decoders taking the frames in turn, as many channels side by side do.
double BareDecodeAndConvert(const std::vector<PlayFrame> &frames, int streams, int *pictures)
{
    struct Lane
    {
        AVCodecContext *ctx = nullptr;
        SwsContext *sws = nullptr;
        std::vector<uint8_t> rgb = std::vector<uint8_t>(size_t(WindowWidth) * WindowHeight * 4);
    };
    std::vector<Lane> lanes(static_cast<size_t>(streams));
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    for (Lane &lane : lanes) {
        lane.ctx = avcodec_alloc_context3(codec);
        lane.ctx->thread_count = 1;
        avcodec_open2(lane.ctx, codec, nullptr);
    }
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    *pictures = 0;
    const double start = CpuSeconds();
    for (const PlayFrame &f : frames) {
        for (Lane &lane : lanes) {
            av_new_packet(pkt, int(f.payload.size()));
            memcpy(pkt->data, f.payload.data(), f.payload.size());
            avcodec_send_packet(lane.ctx, pkt);
            av_packet_unref(pkt);
            while (avcodec_receive_frame(lane.ctx, frame) >= 0) {
                lane.sws = sws_getCachedContext(lane.sws, frame->width, frame->height, AVPixelFormat(frame->format),
                                                WindowWidth, WindowHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                                nullptr, nullptr);
                uint8_t *dst[4] = {lane.rgb.data(), nullptr, nullptr, nullptr};
                int dstStride[4] = {WindowWidth * 4, 0, 0, 0};
                sws_scale(lane.sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
                ++*pictures;
                av_frame_unref(frame);
            }
        }
    }
    const double cpu = CpuSeconds() - start;
    for (Lane &lane : lanes) {
        sws_freeContext(lane.sws);
        avcodec_free_context(&lane.ctx);
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    return *pictures ? cpu / *pictures : 0;
}

// Stops or resumes the frames of every simulated device's live streams.
void StallAll(LiveFixture &fx, bool stall)
{
    for (int i = 0; i < Devices; ++i)
        devsim::DevsimClient::controlOnce("stall device=live-" + std::to_string(i) + " state=" + (stall ? "1" : "0"),
                                          nullptr, fx.SimServicePort());
}

struct Run
{
    double cpuPerFrame = 0;
    long shown = 0, dropped = 0;
    double rssPerChannelKb = 0;
};

Run RunChannels(LiveFixture &fx, std::vector<std::unique_ptr<LiveTestWindow>> &windows, int channels, int seconds,
                int pngWindow, const QString &pngPath)
{
    Run run;
    const long rss0 = RssKb();
    for (int i = 0; i < channels; ++i) {
        const int device = fx.simDevices.at(i / ChannelsPerDevice), channel = i % ChannelsPerDevice;
        fx.Open(device, channel, 1, 1, windows[size_t(i)].get(), 5000 + i);
    }
    for (int i = 0; i < channels; ++i) {
        const int result = fx.OpenResult(5000 + i, 120000);
        if (result != 0)
            printf("window %d: open result %d\n", i, result);
    }
    // Warm up: the simulator encodes each channel's loop on first use.
    QTest::qWaitFor([&] {
        for (int i = 0; i < channels; ++i)
            if (LiveFixture::Frames(windows[size_t(i)].get()) < 25)
                return false;
        return true;
    }, 300000);
    QTest::qWait(1000);
    const long rss1 = RssKb();
    auto session = [&](int i) {
        return fx.router->RealPlayMdl()->FindSession(
            CDataCenter::ChannelKey(fx.simDevices.at(i / ChannelsPerDevice), i % ChannelsPerDevice));
    };
    // The sources are held still while counting, so that no picture is on its way at either end.
    const int drainMs = 500;
    auto sample = [&](std::vector<quint64> &shown, std::vector<long> &received) {
        StallAll(fx, true);
        QTest::qWait(drainMs);
        for (int i = 0; i < channels; ++i) {
            shown[size_t(i)] = LiveFixture::Frames(windows[size_t(i)].get());
            received[size_t(i)] = long(session(i)->DataCount());
        }
    };
    std::vector<quint64> shown0(static_cast<size_t>(channels)), shown1(static_cast<size_t>(channels));
    std::vector<long> received0(static_cast<size_t>(channels)), received1(static_cast<size_t>(channels));
    sample(shown0, received0);
    const double cpu0 = CpuSeconds();
    StallAll(fx, false);
    QTest::qWait(seconds * 1000);
    sample(shown1, received1);
    const double cpu = CpuSeconds() - cpu0;
    StallAll(fx, false);
    std::vector<long> received(static_cast<size_t>(channels));
    for (int i = 0; i < channels; ++i)
        received[size_t(i)] = received1[size_t(i)] - received0[size_t(i)];
    printf("%2d channel(s), %d s:\n", channels, seconds);
    for (int i = 0; i < channels; ++i) {
        const long shown = long(shown1[size_t(i)] - shown0[size_t(i)]);
        const long dropped = received[size_t(i)] > shown ? received[size_t(i)] - shown : 0;
        run.shown += shown;
        run.dropped += dropped;
        if (channels <= 16 || i % 8 == 0 || dropped > 0)
            printf("   window %2d: %ld received, %ld shown, %ld dropped\n", i, received[size_t(i)], shown, dropped);
    }
    run.cpuPerFrame = run.shown ? cpu / double(run.shown) : 0;
    run.rssPerChannelKb = double(rss1 - rss0) / channels;
    if (pngWindow >= 0 && pngWindow < channels && !pngPath.isEmpty())
        printf("   window %d written to %s: %s\n", pngWindow, qPrintable(pngPath),
               SaveFramePng(windows[size_t(pngWindow)]->Handle(), pngPath) ? "yes" : "FAILED");
    for (int i = 0; i < channels; ++i) {
        const int device = fx.simDevices.at(i / ChannelsPerDevice), channel = i % ChannelsPerDevice;
        fx.CloseWindow(device, channel, 1, windows[size_t(i)].get());
    }
    QTest::qWaitFor([] { return LiveFixture::LivePortsInUse() == 0; }, 60000);
    fx.Clear();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int seconds = 10, pngWindow = -1, only = 0;
    QString pngPath;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--seconds" && i + 1 < args.size())
            seconds = args[++i].toInt();
        else if (args[i] == "--channels" && i + 1 < args.size())
            only = qBound(1, args[++i].toInt(), Devices * ChannelsPerDevice);
        else if (args[i] == "--png" && i + 2 < args.size()) {
            pngWindow = args[++i].toInt();
            pngPath = args[++i];
        }
    }
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(text));
    });
    CWndInfo::SetRetryIntervalMs(20);
    LiveFixture fx;
    fx.SetMainSize(Width, Height);
    if (!fx.Setup(ChannelsPerDevice, Devices)) {
        fprintf(stderr, "set-up failed (simulator, adapter or play library)\n");
        return 1;
    }
    std::vector<std::unique_ptr<LiveTestWindow>> windows;
    for (int i = 0; i < Devices * ChannelsPerDevice; ++i) {
        windows.push_back(std::make_unique<LiveTestWindow>());
        windows.back()->resize(WindowWidth, WindowHeight);
    }
    QTest::qWait(100);

    // What the process spends with nothing open (worker modules polling, windows, timers).
    const double idle0 = CpuSeconds();
    QTest::qWait(3000);
    const double idlePerSecond = (CpuSeconds() - idle0) / 3;
    printf("idle process: %.2f ms CPU per second\n", idlePerSecond * 1000);

    const std::vector<PlayFrame> stream = CaptureStream(fx, 250);
    const std::vector<int> counts = only ? std::vector<int>{only} : std::vector<int>{1, 16, 64};
    std::vector<double> bare;
    for (int channels : counts) {
        int pictures = 0;
        bare.push_back(BareDecodeAndConvert(stream, channels, &pictures));
        printf("bare libavcodec decode + libswscale to %dx%d RGB32, %d stream(s) in turn: %.3f ms CPU per frame "
               "(%d frames of %dx%d)\n", WindowWidth, WindowHeight, channels, bare.back() * 1000, pictures, Width,
               Height);
    }

    std::vector<Run> runs;
    for (int channels : counts) {
        const bool last = channels == counts.back();
        runs.push_back(RunChannels(fx, windows, channels, seconds, last ? pngWindow : -1, last ? pngPath : QString()));
    }
    printf("\nchannels  shown  dropped  CPU ms/frame  less idle  bare ms/frame  ratio  ratio less idle  "
           "memory per channel\n");
    for (size_t i = 0; i < runs.size(); ++i) {
        const double perFrame = runs[i].cpuPerFrame;
        const double lessIdle = perFrame - idlePerSecond / (double(counts[i]) * Fps);
        printf("%8d %6ld %8ld %13.3f %10.3f %14.3f %6.2f %16.2f %13.0f KiB\n", counts[i], runs[i].shown,
               runs[i].dropped, perFrame * 1000, lessIdle * 1000, bare[i] * 1000, bare[i] > 0 ? perFrame / bare[i] : 0,
               bare[i] > 0 ? lessIdle / bare[i] : 0, runs[i].rssPerChannelKb);
    }
    windows.clear();
    fx.Teardown();
    return 0;
}
