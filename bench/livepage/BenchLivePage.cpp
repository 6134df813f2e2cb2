// The live-view page itself on the device simulator: its 64-window layout opened on D1 H.264
// channels at 25 fps through the live-view controller, as the operator opens them, with the page's
// grid windows as render targets; pictures shown and decoded against pictures the simulator sent,
// CPU per shown picture and as a share of one core beside bare decoding and converting to the same
// window size in the same run, and memory. Runs 1, 16 and 64 channels of the test pattern and of
// camera-like content.
//
//   bench_live_page [--seconds S] [--channels N] [--content pattern|camera] [--png WINDOW FILE]
//                   [--size d1|1080p|2160p] [--codec h264|h265] [--bitrate KBITS] [--stream main|sub|page]
//                   [--sub-codec h264|h265]
// --stream page drops each channel on its window from the device tree, so that the window opens on
// the stream the page picks for its layout (for 64 windows the sub stream, D1).
//   bench_live_page --camera-sizes [--seconds S]: as bench_live's, then 64 windows of 1080p H.264 at
//   5 Mbit/s on their main streams and on the streams the page picks (D1 H.264 sub streams)
// The last lines, one per run, are for scripts:
//   livepage size=1080p codec=h264 sub_codec=h264 stream=main channels=64 content=camera sent=… shown=… dropped=… cpu_ms=…
//   bare_ms=… ratio=… mib_per_channel=… cpu_core=… decoded_per_s=… shown_per_s=… dropped_per_s=… rss_mib=…
#include <QApplication>
#include <QTemporaryDir>

#include "bench/live/LiveBenchTools.h"
#include "model/CDataCenter.h"
#include "msg/LiveMsgFields.h"
#include "pages/liveview/CDeviceTreeCommands.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/LivePageRig.h"
#include "platform/ddraw/FrameSnapshot.h"
#include "platform/os/OsHeapArenas.h"

namespace {
// A window of the 8 x 8 layout about the size of a CIF picture, as the bare conversion makes.
const int PageWidth = 3040, PageHeight = 2400;
} // namespace

int main(int argc, char **argv)
{
    // As the program's main() does, before any thread starts.
    OsHeapArenas::Limit(OsHeapArenas::PROGRAM_LIMIT);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir data;
    LivePageRig rig;
    // The device tree's commands of page 0, as the operator's drops reach them.
    CDeviceTreeCommands tree(0);
    LiveBench::Target target;
    target.label = "livepage";
    target.pageChoice = true;
    target.setup = [&](int channels, int devices) {
        if (!rig.Setup(channels, devices, data.path()))
            return false;
        // The records tell the simulator's channel count: the device tree opens the channel just past
        // a device's last one on its main stream.
        for (int id : rig.fx.simDevices)
            if (DEVICE_INFO *stored = CDataCenter::GetInstance()->FindDevice(id)) {
                stored->TotalChannel = channels;
                stored->Release();
            }
        rig.page->resize(PageWidth, PageHeight);
        rig.page->show();
        rig.page->setPageNum(64);
        return true;
    };
    target.windows = [&](int, int *width, int *height) {
        QTest::qWait(100);
        rig.page->Grid()->GetWindowRect(0, *width, *height);
        printf("page of 64 windows, %d x %d pixels each\n", *width, *height);
        LiveBench::WindowOps ops;
        ops.open = [&](int i, int device, int channel) {
            if (LiveBench::Stream() != LiveBench::PageChoice) {
                rig.Open(device, channel, i, LiveBench::Stream());
                return;
            }
            COrgTreeItem item(OrgTreeNode::Channel, device, channel, QString());
            tree.ItemCommand(&item, i, true);
        };
        ops.stream = [&](int i) {
            const CPlayWndInfo *wnd = CAppContext::GetInstance()->GetPreviewWnd(0, i);
            return wnd ? wnd->m_nStreamType : 0;
        };
        ops.openResult = [&](int i) {
            Inner_Msg_t result;
            const int wnd = rig.WindowId(i);
            if (!rig.WaitDispatched(
                    [wnd](const Inner_Msg_t &m) {
                        return m.msgId == MSG_NTF_OPEN_RESULT && OpenResultNotify::windowId(m) == wnd;
                    },
                    &result, 120000))
                return 1;
            return int(OpenResultNotify::result(result));
        };
        ops.frames = [&](int i) { return rig.Frames(i); };
        ops.png = [&](int i, const QString &path) { return SaveFramePng(rig.page->Grid()->GetWndHandle(i), path); };
        ops.close = [&](int i, int, int) {
            CRealPlayHandle::GetInstance()->CloseWindow(rig.WindowId(i), CRealPlayHandle::KIND_LIVE);
        };
        return ops;
    };
    target.teardown = [&] { rig.Teardown(); };
    return LiveBench::Main(app.arguments(), rig.fx, target);
}
