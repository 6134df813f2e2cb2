#pragma once
// What the live benchmarks share: the simulator's streams (D1 H.264, or a camera's larger sizes and
// H.265) of two contents on 4 devices of 16 channels each, bare decoding and converting as the yardstick, and a counted run of N windows:
// pictures the simulator had to send against pictures the play library decoded and the windows
// showed, CPU per shown picture and as a share of one core, and memory.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <dlfcn.h>
#include <functional>
#include <malloc.h>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "bench/BenchEventLoop.h"
#include "engine/CRealPlaySession.h"
#include "engine/LiveFixture.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/playsdk/CStreamFramer.h"
#include "platform/playsdk/CVideoDecoder.h"
#include "platform/playsdk/PlayApi.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace LiveBench {

const int Width = 704, Height = 576, Fps = 25;

// The simulator's main streams, one size and codec for all its devices: D1 H.264, or a camera's
// larger sizes at a camera's bit rate for camera content.
struct Picture
{
    QString name = QStringLiteral("d1");
    int width = Width, height = Height;
    QString codec = QStringLiteral("h264");
    int bitrateKbps = 0;                       // camera content; 0: the simulator's default
    QString subCodec = QStringLiteral("h265"); // of the D1 sub streams
    bool IsD1() const { return name == QLatin1String("d1"); }
};

// The stream the windows open (1 main, 2 sub: D1 at a camera's rate for camera content), or
// PageChoice: the one the live page picks for its layout as the operator drops the channels on its
// windows; --stream main|sub|page.
const int PageChoice = 0;
inline int &Stream()
{
    static int stream = 1;
    return stream;
}

inline const char *StreamName(int stream)
{
    return stream == 2 ? "sub" : stream == 1 ? "main" : "page";
}
const int ChannelsPerDevice = 16, DevicesPerContent = 4;
const char *const Contents[] = {"pattern", "camera"};
const int ContentCount = 2;

inline double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

inline long RssKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Simulator devices live-<first> .. live-<first + DevicesPerContent - 1> serve one content.
inline int FirstDevice(int content)
{
    return content * DevicesPerContent;
}

inline std::string DeviceName(int index)
{
    return "live-" + std::to_string(index);
}

// Framed bytes of one live stream, as the adapter hands them over.
struct Capture
{
    std::mutex mutex;
    std::vector<uint8_t> bytes;
    static void OnData(int, int, const char *data, int length, void *user)
    {
        auto *self = static_cast<Capture *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->bytes.insert(self->bytes.end(), data, data + length);
    }
};

inline std::vector<PlayFrame> CaptureStream(LiveFixture &fx, int deviceId, int stream, int frames)
{
    Capture capture;
    DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(deviceId);
    const int login = d->loginHandle;
    d->Release();
    int error = 0;
    const int handle = fx.Sim()->StartRealPlay(login, 0, stream, 0, &Capture::OnData, &capture, &error);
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

// The size of the stream's first picture, decoded on one thread.
inline void PictureSize(const AVCodec *codec, const std::vector<PlayFrame> &frames, int *width, int *height)
{
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    for (size_t i = 0; i < frames.size() && *width == 0; ++i) {
        av_new_packet(pkt, int(frames[i].payload.size()));
        memcpy(pkt->data, frames[i].payload.data(), frames[i].payload.size());
        avcodec_send_packet(ctx, pkt);
        av_packet_unref(pkt);
        if (avcodec_receive_frame(ctx, frame) >= 0) {
            *width = frame->width;
            *height = frame->height;
        }
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
}

// CPU seconds per frame of decoding and converting to the window's RGB32 picture by one decoder on
// one thread, as each play port decodes its channel on a thread of its own: the figure a channel
// costs however many run beside it (decoders taken in turn on one thread would slow one another).
inline double BareDecodeAndConvert(const std::vector<PlayFrame> &frames, int windowWidth, int windowHeight,
                                   int *pictures, int *pictureWidth, int *pictureHeight)
{
    std::vector<uint8_t> rgb(size_t(windowWidth) * size_t(windowHeight) * 4);
    const int codecId =
        frames.empty() ? 0 : CVideoDecoder::DetectCodec(frames[0].payload.data(), frames[0].payload.size());
    const AVCodec *codec = avcodec_find_decoder(codecId ? AVCodecID(codecId) : AV_CODEC_ID_H264);
    // As many decode threads as the play library gives pictures of this size (decoded: the Pelmark
    // header keeps only the low bits of the size).
    *pictureWidth = *pictureHeight = 0;
    PictureSize(codec, frames, pictureWidth, pictureHeight);
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = CVideoDecoder::ThreadsFor(*pictureWidth, *pictureHeight);
    avcodec_open2(ctx, codec, nullptr);
    SwsContext *sws = nullptr;
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    *pictures = 0;
    auto convert = [&] {
        while (avcodec_receive_frame(ctx, frame) >= 0) {
            sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), windowWidth,
                                       windowHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            uint8_t *dst[4] = {rgb.data(), nullptr, nullptr, nullptr};
            int dstStride[4] = {windowWidth * 4, 0, 0, 0};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
            ++*pictures;
            av_frame_unref(frame);
        }
    };
    const double start = CpuSeconds();
    for (const PlayFrame &f : frames) {
        av_new_packet(pkt, int(f.payload.size()));
        memcpy(pkt->data, f.payload.data(), f.payload.size());
        avcodec_send_packet(ctx, pkt);
        av_packet_unref(pkt);
        convert();
    }
    // Frame threads hold pictures back; they are decoded too.
    avcodec_send_packet(ctx, nullptr);
    convert();
    const double cpu = CpuSeconds() - start;
    sws_freeContext(sws);
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    return *pictures ? cpu / *pictures : 0;
}

// Encodes the loops of the channels the runs use before anything is timed: the simulator encodes
// a loop on the first use of its channel and answers nothing meanwhile, longer than the adapter
// waits for camera content. Main or sub streams.
inline bool Prewarm(LiveFixture &fx, const std::vector<int> &contents, int channels, bool sub = false)
{
    std::vector<devsim::DevsimSearchEntry> found;
    if (devsim::DevsimClient::lanSearchOnce("Pelmark", &found, fx.SimServicePort()) != devsim::StOk)
        return false;
    for (int content : contents) {
        for (int first = 0; first < channels; first += ChannelsPerDevice) {
            const std::string name = DeviceName(FirstDevice(content) + first / ChannelsPerDevice);
            const auto device = std::find_if(found.begin(), found.end(),
                                             [&](const devsim::DevsimSearchEntry &e) { return e.name == name; });
            devsim::DevsimClient c;
            c.setTimeout(600000);
            if (device == found.end() || c.connect("127.0.0.1", device->port) != devsim::StOk
                || c.login("admin", "admin") != devsim::StOk)
                return false;
            for (int channel = 0; channel < std::min(ChannelsPerDevice, channels - first); ++channel) {
                devsim::DevsimStreamInfo info;
                if (c.openStream(channel, sub, nullptr, &info) != devsim::StOk)
                    return false;
                c.closeStream(info.stream);
            }
        }
    }
    return true;
}

// A function of the play library as the program loaded it (RTLD_LOCAL: its copy is found by its
// file); null when it is not loaded or has no such function.
inline void *PlayLibrarySymbol(const char *name)
{
    const QDir dir(QStringLiteral(KORVEL_TREE "/bin/SDK/PlaySDK"));
    for (const QString &file : dir.entryList({QStringLiteral("*.so*"), QStringLiteral("*.dll")}, QDir::Files)) {
        void *handle = dlopen(qPrintable(dir.filePath(file)), RTLD_NOW | RTLD_NOLOAD);
        if (!handle)
            continue;
        void *symbol = dlsym(handle, name);
        dlclose(handle); // the program's own load keeps it
        if (symbol)
            return symbol;
    }
    return nullptr;
}

// Hands cb every picture the play library gives its decode callback (its measuring hook; the
// simulator's pictures must carry their sending time).
inline bool HookPlayLibrary(PlayApi_DelayCallback cb, void *user)
{
    auto set = reinterpret_cast<void (*)(PlayApi_DelayCallback, void *)>(PlayLibrarySymbol("PlayApi_SetDelayCallback"));
    if (set)
        set(cb, user);
    return set != nullptr;
}

// Video frames the live ports have skipped since they opened, rather than let pictures wait, every
// port together, as the play library counts them; -1 when it does not.
inline long SkippedFrames()
{
    auto value = reinterpret_cast<int (*)(int, int)>(PlayLibrarySymbol("PlayApi_GetBufferValue"));
    if (!value)
        return -1;
    long skipped = 0;
    for (int port = 0; port < CDecodeChannelMgr::LivePorts; ++port)
        skipped += value(port, PLAYAPI_BUF_SKIPPED);
    return skipped;
}

// Pictures decoded by the play library, every port together.
inline std::atomic<long> &Decoded()
{
    static std::atomic<long> count{0};
    return count;
}

inline void CountDecoded(int, int64_t, int64_t, void *)
{
    Decoded().fetch_add(1, std::memory_order_relaxed);
}

// Stops or resumes the frames of every simulated device's live streams.
inline void StallAll(LiveFixture &fx, int devices, bool stall)
{
    for (int i = 0; i < devices; ++i)
        devsim::DevsimClient::controlOnce("stall device=" + DeviceName(i) + " state=" + (stall ? "1" : "0"), nullptr,
                                          fx.SimServicePort());
}

// Per window, at one moment: what the simulator did with its pictures, what the adapter handed
// over, what the window showed.
struct Counts
{
    long sent = 0, skipped = 0, late = 0, received = 0, shown = 0;
};

struct Run
{
    int channels = 0;
    int content = 0;
    int stream = 1; // the stream the opened windows got (1 main, 2 sub; 0 when they differ)
    Counts total;
    long decoded = 0;     // pictures the play library decoded
    long portSkipped = 0; // frames the live ports skipped rather than let pictures wait
    double seconds = 0;   // of video: the sources let run
    double cpu = 0;       // seconds, for those pictures, until they were all through
    double cpuPerShown = 0;
    double bare = 0;
    double rssKb = 0; // of the process with the windows playing
    double rssPerChannelKb = 0;
    long Dropped() const { return total.sent + total.skipped + total.late - total.shown; }
    double PerSecond(long count) const { return seconds > 0 ? double(count) / seconds : 0; }
    double CoreShare() const { return seconds > 0 ? cpu / seconds : 0; }
};

// How a run reaches its windows: open window i on a channel, its open result (0 when it opened), the
// stream it got, the pictures it has shown, its picture as PNG, and the close.
struct WindowOps
{
    std::function<void(int window, int deviceId, int channel)> open;
    std::function<int(int window)> openResult;
    std::function<int(int window)> stream;
    std::function<quint64(int window)> frames;
    std::function<bool(int window, const QString &path)> png;
    std::function<void(int window, int deviceId, int channel)> close;
};

// `bare` (the stream the windows got) is timed with the sources held still before counting.
inline Run RunChannels(LiveFixture &fx, const WindowOps &ops, int devices, int content, int channels, int seconds,
                       int pngWindow, const QString &pngPath, const std::function<double(int stream)> &bare)
{
    Run run;
    run.channels = channels;
    run.content = content;
    auto deviceIndex = [&](int window) { return FirstDevice(content) + window / ChannelsPerDevice; };
    auto deviceId = [&](int window) { return fx.simDevices.at(deviceIndex(window)); };
    // Heap that earlier runs freed goes back to the system, so it is not reused unseen here.
    malloc_trim(0);
    const long rss0 = RssKb();
    for (int i = 0; i < channels; ++i)
        ops.open(i, deviceId(i), i % ChannelsPerDevice);
    for (int i = 0; i < channels; ++i) {
        const int result = ops.openResult(i);
        if (result != 0)
            printf("window %d: open result %d\n", i, result);
    }
    // A window that failed to open has no stream; the others tell the run's.
    run.stream = -1;
    for (int i = 0; i < channels; ++i)
        if (ops.stream(i) != 0 && ops.stream(i) != run.stream)
            run.stream = run.stream == -1 ? ops.stream(i) : 0;
    run.stream = std::max(run.stream, 0);
    if (!QTest::qWaitFor(
            [&] {
                for (int i = 0; i < channels; ++i)
                    if (ops.frames(i) < 25)
                        return false;
                return true;
            },
            300000))
        printf("not every window showed pictures before counting\n");
    QTest::qWait(1000);
    const long rss1 = RssKb();
    auto session = [&](int i) {
        return fx.router->RealPlayMdl()->FindSession(CDataCenter::ChannelKey(deviceId(i), i % ChannelsPerDevice));
    };
    // The sources are held still while counting, and the pictures on their way are let through
    // until nothing moves, so that no picture is counted at one end only.
    auto drain = [&] {
        long last = -1;
        for (int still = 0, waited = 0; still < 3 && waited < 10000; waited += 100) {
            RunEventLoop(100);
            long now = 0;
            for (int i = 0; i < channels; ++i)
                now += long(ops.frames(i)) + long(session(i)->DataCount());
            now += Decoded().load();
            still = now == last ? still + 1 : 0;
            last = now;
        }
    };
    auto sample = [&](std::vector<Counts> &at) {
        StallAll(fx, devices, true);
        drain();
        std::vector<devsim::DevsimStreamStats> stats;
        if (devsim::DevsimClient::streamStatsOnce("", &stats, fx.SimServicePort()) != devsim::StOk)
            printf("the simulator gave no stream counts\n");
        std::map<std::tuple<std::string, int, bool>, const devsim::DevsimStreamStats *> byChannel;
        for (const devsim::DevsimStreamStats &s : stats)
            byChannel[std::make_tuple(s.device, s.channel, s.sub)] = &s;
        for (int i = 0; i < channels; ++i) {
            Counts &c = at[size_t(i)];
            const auto it =
                byChannel.find(std::make_tuple(DeviceName(deviceIndex(i)), i % ChannelsPerDevice, ops.stream(i) == 2));
            if (it != byChannel.end()) {
                c.sent = long(it->second->sent);
                c.skipped = long(it->second->skipped);
                c.late = long(it->second->late);
            }
            c.shown = long(ops.frames(i));
            c.received = long(session(i)->DataCount());
        }
    };
    std::vector<Counts> before(static_cast<size_t>(channels)), after(static_cast<size_t>(channels));
    sample(before);
    if (bare)
        run.bare = bare(run.stream ? run.stream : 1);
    const long decoded0 = Decoded().load();
    const long skipped0 = SkippedFrames();
    const double cpu0 = CpuSeconds();
    QElapsedTimer running;
    running.start();
    StallAll(fx, devices, false);
    RunEventLoop(seconds * 1000);
    run.seconds = double(running.nsecsElapsed()) / 1e9;
    sample(after);
    run.cpu = CpuSeconds() - cpu0;
    run.decoded = Decoded().load() - decoded0;
    run.portSkipped = SkippedFrames() - skipped0;
    StallAll(fx, devices, false);
    printf("%2d channel(s) of %s on the %s stream, %.1f s:\n", channels, Contents[content],
           run.stream ? StreamName(run.stream) : "main and sub", run.seconds);
    for (int i = 0; i < channels; ++i) {
        const Counts &a = after[size_t(i)], &b = before[size_t(i)];
        const Counts d{a.sent - b.sent, a.skipped - b.skipped, a.late - b.late, a.received - b.received,
                       a.shown - b.shown};
        run.total.sent += d.sent;
        run.total.skipped += d.skipped;
        run.total.late += d.late;
        run.total.received += d.received;
        run.total.shown += d.shown;
        const long dropped = d.sent + d.skipped + d.late - d.shown;
        if (channels <= 16 || i % 8 == 0 || dropped != 0)
            printf("   window %2d: %ld sent, %ld skipped, %ld late, %ld received, %ld shown, %ld dropped\n", i, d.sent,
                   d.skipped, d.late, d.received, d.shown, dropped);
    }
    run.cpuPerShown = run.total.shown ? run.cpu / double(run.total.shown) : 0;
    run.rssKb = double(rss1);
    run.rssPerChannelKb = double(rss1 - rss0) / channels;
    if (pngWindow >= 0 && pngWindow < channels && !pngPath.isEmpty())
        printf("   window %d written to %s: %s\n", pngWindow, qPrintable(pngPath),
               ops.png(pngWindow, pngPath) ? "yes" : "FAILED");
    for (int i = 0; i < channels; ++i)
        ops.close(i, deviceId(i), i % ChannelsPerDevice);
    if (!QTest::qWaitFor([] { return LiveFixture::LivePortsInUse() == 0; }, 60000))
        printf("play ports still in use after closing\n");
    fx.Clear();
    return run;
}

// What a benchmark measures: its name in the lines for scripts, the set-up of the simulator's devices
// (channels per device, devices) on the fixture, its windows (the size of one window given back) and
// the tear-down.
struct Target
{
    const char *label = "live";
    bool pageChoice = false; // its windows may be opened on the stream the page picks (--stream page)
    std::function<bool(int channels, int devices)> setup;
    std::function<WindowOps(int count, int *width, int *height)> windows;
    std::function<void()> teardown;
};

// A camera's sizes, each in a simulator of its own run by a child process: 16 channels of 1080p
// H.264 and of 1080p H.265 at 5 Mbit/s, one 2160p H.265 channel at 14 Mbit/s; `page` adds the live
// page's 64 windows on cameras of 1080p H.264 at 5 Mbit/s: on their main streams, then on the stream
// the page picks for its layout (their D1 H.264 sub streams).
inline int RunCameraSizes(const QStringList &args, int seconds, bool page)
{
    std::vector<QStringList> runs{{"--size", "1080p", "--codec", "h264", "--bitrate", "5000", "--channels", "16"},
                                  {"--size", "1080p", "--codec", "h265", "--bitrate", "5000", "--channels", "16"},
                                  {"--size", "2160p", "--codec", "h265", "--bitrate", "14000", "--channels", "1"}};
    if (page) {
        runs.push_back(
            {"--size", "1080p", "--codec", "h264", "--bitrate", "5000", "--channels", "64", "--stream", "main"});
        runs.push_back({"--size", "1080p", "--codec", "h264", "--bitrate", "5000", "--channels", "64", "--stream",
                        "page", "--sub-codec", "h264"});
    }
    int status = 0;
    for (QStringList run : runs) {
        run << "--content"
            << "camera"
            << "--seconds" << QString::number(seconds);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(args.first(), run);
        child.waitForFinished(-1);
        status = std::max(status, child.exitCode());
    }
    return status;
}

// The aim set for a run: 16 channels of 1080p and one of 2160p on their main streams; "-" for others.
inline const char *Aim(const Picture &picture, const Run &r)
{
    if (r.stream != 1 || picture.IsD1())
        return "-";
    if (picture.width > 1920)
        return "0 dropped";
    return r.channels == 16 ? "0 dropped, ratio<=1.1" : "-";
}

// Runs 1, 16 and 64 channels (or --channels N) of each content (or --content) for --seconds S;
// --png WINDOW FILE writes that window's picture of the largest run. --size d1|1080p|2160p,
// --codec h264|h265 and --bitrate KBITS choose the main streams, --sub-codec h264|h265 (h265 unless
// given) the sub streams, --stream main|sub|page the one the
// windows open (page: only a target that lets its page choose); --camera-sizes runs the camera's
// sizes one after another (RunCameraSizes).
inline int Main(const QStringList &args, LiveFixture &fx, const Target &target)
{
    int seconds = 10, pngWindow = -1, only = 0;
    std::vector<int> contents{0, 1};
    QString pngPath;
    Picture picture;
    bool cameraSizes = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--camera-sizes")
            cameraSizes = true;
        else if (args[i] == "--size" && i + 1 < args.size()) {
            picture.name = args[++i];
            picture.width = picture.name == "2160p" ? 3840 : picture.name == "1080p" ? 1920 : Width;
            picture.height = picture.name == "2160p" ? 2160 : picture.name == "1080p" ? 1080 : Height;
        } else if (args[i] == "--codec" && i + 1 < args.size())
            picture.codec = args[++i];
        else if (args[i] == "--stream" && i + 1 < args.size()) {
            const QString stream = args[++i];
            Stream() = stream == "sub" ? 2 : stream == "page" ? PageChoice : 1;
        } else if (args[i] == "--sub-codec" && i + 1 < args.size())
            picture.subCodec = args[++i];
        else if (args[i] == "--bitrate" && i + 1 < args.size())
            picture.bitrateKbps = args[++i].toInt();
        else if (args[i] == "--seconds" && i + 1 < args.size())
            seconds = args[++i].toInt();
        else if (args[i] == "--channels" && i + 1 < args.size())
            only = qBound(1, args[++i].toInt(), DevicesPerContent * ChannelsPerDevice);
        else if (args[i] == "--content" && i + 1 < args.size())
            contents = {args[++i] == "camera" ? 1 : 0};
        else if (args[i] == "--png" && i + 2 < args.size()) {
            pngWindow = args[++i].toInt();
            pngPath = args[++i];
        }
    }
    if (cameraSizes)
        return RunCameraSizes(args, seconds, target.pageChoice);
    if (Stream() == PageChoice && !target.pageChoice) {
        fprintf(stderr, "--stream page: only the live page chooses its windows' streams\n");
        return 1;
    }
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(text));
    });
    // The device store saves on the program's own cycle (nothing has shortened it yet), not a test's.
    fx.SetSaveCycleMs(XMLDeviceInfo::CycleIntervalMs());
    const int devices = ContentCount * DevicesPerContent;
    fx.SetMainSize(picture.width, picture.height);
    if (Stream() != 1)
        fx.SetSubSize(Width, Height);
    fx.SetSubCodec(picture.subCodec);
    for (int content = 0; content < ContentCount; ++content) {
        // Every picture carries its sending time, so that the play library's hook counts it decoded.
        QString attributes =
            QStringLiteral("content=\"%1\" codec=\"%2\" sendStamp=\"1\"").arg(Contents[content], picture.codec);
        if (content == 1 && picture.bitrateKbps > 0)
            attributes += QStringLiteral(" bitrate=\"%1\"").arg(picture.bitrateKbps);
        for (int i = 0; i < DevicesPerContent; ++i)
            fx.SetDeviceAttributes(FirstDevice(content) + i, attributes);
    }
    if (!target.setup(ChannelsPerDevice, devices)) {
        fprintf(stderr, "set-up failed (simulator, adapter or play library)\n");
        return 1;
    }
    if (!HookPlayLibrary(&CountDecoded, nullptr)) {
        fprintf(stderr, "the play library has no measuring hook\n");
        return 1;
    }
    const std::vector<int> counts = only ? std::vector<int>{only} : std::vector<int>{1, 16, 64};
    QElapsedTimer encoding;
    encoding.start();
    // The page's own choice takes sub streams for its 64 windows: a main stream serves only the
    // capture for bare decoding, and 1080p loops take minutes to encode.
    const int mainChannels = Stream() == PageChoice ? 1 : counts.back();
    if (!Prewarm(fx, contents, mainChannels) || (Stream() != 1 && !Prewarm(fx, contents, counts.back(), true))) {
        fprintf(stderr, "the simulator did not encode its loops\n");
        return 1;
    }
    printf("simulator loops encoded in %.1f s\n", encoding.elapsed() / 1000.0);
    int windowWidth = 0, windowHeight = 0;
    const WindowOps ops = target.windows(DevicesPerContent * ChannelsPerDevice, &windowWidth, &windowHeight);
    RunEventLoop(100);

    // What the process spends with nothing open (worker modules polling, windows, timers).
    const double idle0 = CpuSeconds();
    RunEventLoop(3000);
    const double idlePerSecond = (CpuSeconds() - idle0) / 3;
    printf("idle process: %.2f ms CPU per second\n", idlePerSecond * 1000);

    std::vector<Run> runs;
    for (int content : contents) {
        // The streams the windows may get, captured before any run holds the sources still.
        std::map<int, std::vector<PlayFrame>> streams;
        for (int stream : {1, 2})
            if (Stream() == stream || Stream() == PageChoice)
                streams[stream] = CaptureStream(fx, fx.simDevices.at(FirstDevice(content)), stream, 250);
        // Bare decoding is timed just before and just after each run and averaged, so that the load
        // of a shared machine weighs on both sides of the ratio alike.
        auto bare = [&](int stream) {
            const std::vector<PlayFrame> &frames = streams[stream];
            int pictures = 0, width = 0, height = 0;
            const double ms =
                BareDecodeAndConvert(frames, windowWidth, windowHeight, &pictures, &width, &height) * 1000;
            printf("%s: bare libavcodec decode + libswscale to %dx%d RGB32, one %s stream: %.3f ms CPU per "
                   "picture (%d pictures of %dx%d)\n",
                   Contents[content], windowWidth, windowHeight, StreamName(stream), ms, pictures, width, height);
            return ms / 1000;
        };
        for (size_t i = 0; i < counts.size(); ++i) {
            const bool last = content == contents.back() && i + 1 == counts.size();
            Run run = RunChannels(fx, ops, devices, content, counts[i], seconds, last ? pngWindow : -1,
                                  last ? pngPath : QString(), bare);
            run.bare = (run.bare + bare(run.stream ? run.stream : 1)) / 2;
            runs.push_back(run);
        }
    }

    printf(
        "\nDropped: pictures the simulator had to send in the counted time (sent, skipped because the client\n"
        "fell behind, or late from the simulator itself) that no window showed. Decoded: pictures the play\n"
        "library handed on decoded; port skipped: frames its live ports skipped to the next key frame rather\n"
        "than let pictures wait (part of the dropped). CPU is the program's, per shown picture and as a share of one core per\n"
        "second of video; bare is decoding and converting alone, per picture, and as a share of one core\n"
        "for every picture sent. Memory: the process's RSS with the windows playing, and per channel.\n\n");
    printf("main streams: %s %s (%dx%d)%s\n", qPrintable(picture.name), qPrintable(picture.codec), picture.width,
           picture.height, Stream() == 1 ? "" : qPrintable("; sub streams: d1 " + picture.subCodec));
    printf(
        "channels  content  stream     sent  skipped  late  received  decoded  port skipped    shown  dropped   sent/s  "
        "decoded/s  shown/s  dropped/s  CPU %%core  CPU ms  less idle  bare ms  bare %%core  ratio  "
        "ratio less idle  RSS MiB  MiB/channel  aim\n");
    for (const Run &r : runs) {
        const double lessIdle = r.cpuPerShown - idlePerSecond / (double(r.channels) * Fps);
        const long sent = r.total.sent + r.total.skipped + r.total.late;
        printf("%8d  %-7s %-6s %9ld %8ld %5ld %9ld %8ld %13ld %8ld %8ld %8.1f %10.1f %8.1f %10.1f %10.0f %7.3f %10.3f "
               "%8.3f %10.0f %6.2f %16.2f %8.0f %12.2f  %s\n",
               r.channels, Contents[r.content], r.stream ? StreamName(r.stream) : "mixed", r.total.sent,
               r.total.skipped, r.total.late, r.total.received, r.decoded, r.portSkipped, r.total.shown, r.Dropped(),
               r.PerSecond(sent), r.PerSecond(r.decoded), r.PerSecond(r.total.shown), r.PerSecond(r.Dropped()),
               r.CoreShare() * 100, r.cpuPerShown * 1000, lessIdle * 1000, r.bare * 1000,
               r.PerSecond(sent) * r.bare * 100, r.bare > 0 ? r.cpuPerShown / r.bare : 0,
               r.bare > 0 ? lessIdle / r.bare : 0, r.rssKb / 1024, r.rssPerChannelKb / 1024, Aim(picture, r));
    }
    target.teardown(); // the adapter prints as it logs out, so the lines for scripts come after
    printf("\n");
    for (const Run &r : runs)
        printf(
            "%s size=%s codec=%s sub_codec=%s stream=%s channels=%d content=%s sent=%ld shown=%ld dropped=%ld "
            "port_skipped=%ld cpu_ms=%.3f bare_ms=%.3f ratio=%.2f mib_per_channel=%.2f cpu_core=%.3f decoded_per_s=%.1f shown_per_s=%.1f "
            "dropped_per_s=%.1f rss_mib=%.0f\n",
            target.label, qPrintable(picture.name), qPrintable(picture.codec), qPrintable(picture.subCodec),
            r.stream ? StreamName(r.stream) : "mixed", r.channels, Contents[r.content], r.total.sent, r.total.shown,
            r.Dropped(), r.portSkipped, r.cpuPerShown * 1000, r.bare * 1000, r.bare > 0 ? r.cpuPerShown / r.bare : 0,
            r.rssPerChannelKb / 1024, r.CoreShare(), r.PerSecond(r.decoded), r.PerSecond(r.total.shown),
            r.PerSecond(r.Dropped()), r.rssKb / 1024);
    fflush(stdout);
    return 0;
}

} // namespace LiveBench
