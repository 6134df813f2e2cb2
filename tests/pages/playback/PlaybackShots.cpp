// Screenshot of the playback page with four windows playing the simulator's recordings by time and
// the day bar under them:
//   playback_shots <folder> [skin 1|2]
// Run it under a display (scripts/virtual-x.sh -s "-screen 0 1600x1000x24" ...). Writes <folder>/playback-skin<N>.png.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "PlaybackPageRig.h"
#include "app/AppStartup.h"
#include "app/CInitLanguage.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString out;
    int skin = 1;
    if (!PageRigTools::StartShots(app, argc, argv, &out, &skin))
        return 2;
    QTemporaryDir data;
    PlaybackPageRig rig;
    rig.fx.SetMainSize(704, 576);
    if (!rig.Setup(4, data.path())) {
        fprintf(stderr, "set-up failed (simulator, adapter or play library)\n");
        return 1;
    }
    rig.page->resize(1280, 760);
    rig.page->show();
    rig.page->slot_BtnClicked(0, Btn_Split4);

    // The day's recordings of channel 1 on the day bar, as a search shows them.
    RecordResultCopy day;
    std::vector<TimePlaybackInfo> list;
    for (int ch = 0; ch < 4; ++ch) {
        TimePlaybackInfo span;
        if (rig.LastSpan(ch, 120, ch, &span, ch == 0 ? &day : nullptr))
            list.push_back(span);
        else
            fprintf(stderr, "channel %d has no recordings\n", ch + 1);
    }
    rig.page->ShowDeviceRecords(day);
    CPlaybackHandle::GetInstance()->StartTimePlaybackList(list);
    rig.page->Grid()->ChangePlaybackViewType(PlaybackView_Time);
    emit rig.page->Grid()->sig_activeWnd(0);
    for (int i = 0; i < int(list.size()); ++i)
        if (!rig.WaitFrames(i, 25, 120000))
            fprintf(stderr, "window %d shows no video\n", i + 1);
    QTest::qWait(500);
    const QString png = out + QStringLiteral("/playback-skin%1.png").arg(skin);
    const bool saved = rig.page->grab().save(png, "PNG");
    printf("screenshot %s: %s\n", qPrintable(png), saved ? "written" : "FAILED");
    rig.Teardown();
    return saved ? 0 : 1;
}
