// Live video from the device simulator through the Pelmark adapter, the decode channels, the play
// library and the renderers into offscreen windows, for 1, 16 and 64 channels of D1 H.264 at 25 fps,
// on the simulator's cheap test pattern and on camera-like content at a camera's bit rate (2 Mbit/s);
// against the same stream decoded and converted with libavcodec and libswscale alone, by one decoder
// on one thread, as a play port decodes each channel.
//
// Pictures are counted against what the simulator had to send: a picture it sent that was not
// shown, and one it skipped because the client fell behind or sent too late itself, are dropped.
//
//   bench_live [--seconds S] [--channels N] [--content pattern|camera] [--png WINDOW FILE]
//              [--size d1|1080p|2160p] [--codec h264|h265] [--bitrate KBITS] [--stream main|sub]
//   bench_live --camera-sizes [--seconds S]: 16 x 1080p H.264, 16 x 1080p H.265, 1 x 2160p H.265
// --png writes the current frame of window WINDOW (0-based) of the largest run to FILE.
// The last lines, one per run, are for scripts:
//   live channels=64 content=camera sent=… shown=… dropped=… port_skipped=… cpu_ms=… bare_ms=… ratio=… mib_per_channel=…

#include <QApplication>
#include <QElapsedTimer>

#include "bench/live/LiveBenchTools.h"
#include "decode/CWndInfo.h"
#include "platform/ddraw/FrameSnapshot.h"
#include "platform/os/OsHeapArenas.h"

namespace {
const int WindowWidth = 352, WindowHeight = 288;
} // namespace

int main(int argc, char **argv)
{
    // As the program's main() does, before any thread starts.
    OsHeapArenas::Limit(OsHeapArenas::PROGRAM_LIMIT);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CWndInfo::SetRetryIntervalMs(20);
    LiveFixture fx;
    std::vector<std::unique_ptr<LiveTestWindow>> windows;
    LiveBench::Target target;
    target.setup = [&](int channels, int devices) { return fx.Setup(channels, devices); };
    target.windows = [&](int count, int *width, int *height) {
        for (int i = 0; i < count; ++i) {
            windows.push_back(std::make_unique<LiveTestWindow>());
            windows.back()->resize(WindowWidth, WindowHeight);
        }
        *width = WindowWidth;
        *height = WindowHeight;
        LiveBench::WindowOps ops;
        ops.open = [&](int i, int device, int channel) {
            fx.Open(device, channel, LiveBench::Stream(), 1, windows[size_t(i)].get(), 5000 + i);
        };
        ops.openResult = [&](int i) { return fx.OpenResult(5000 + i, 120000); };
        ops.stream = [](int) { return LiveBench::Stream(); };
        ops.frames = [&](int i) { return LiveFixture::Frames(windows[size_t(i)].get()); };
        ops.png = [&](int i, const QString &path) { return SaveFramePng(windows[size_t(i)]->Handle(), path); };
        ops.close = [&](int i, int device, int channel) {
            fx.CloseWindow(device, channel, 1, windows[size_t(i)].get());
        };
        return ops;
    };
    target.teardown = [&] {
        windows.clear();
        fx.Teardown();
    };
    return LiveBench::Main(app.arguments(), fx, target);
}
