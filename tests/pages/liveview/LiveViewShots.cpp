// Screenshot of the live-view page showing the simulator's live video in four windows, with a snapshot
// taken from window 1's button and a recording made with window 2's button and played back:
//   liveview_shots <folder> [skin 1|2]
// Run it under a display (scripts/virtual-x.sh -s "-screen 0 1600x1000x24" ...). Writes <folder>/liveview-skin<N>.png
// and prints the snapshot file, the recording file and what the play library made of it.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "LivePageRig.h"
#include "PlayedFile.h"
#include "app/AppStartup.h"
#include "app/CInitLanguage.h"
#include "msg/LogicMsgIds.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString out;
    int skin = 1;
    if (!PageRigTools::StartShots(app, argc, argv, &out, &skin))
        return 2;
    QTemporaryDir data;
    LivePageRig rig;
    rig.fx.SetMainSize(704, 576);
    if (!rig.Setup(4, 1, data.path())) {
        fprintf(stderr, "set-up failed (simulator, adapter or play library)\n");
        return 1;
    }
    rig.page->resize(1280, 760);
    rig.page->show();
    for (int i = 0; i < 4; ++i)
        rig.Open(rig.fx.device, i, i);
    for (int i = 0; i < 4; ++i)
        if (!rig.WaitFrames(i, 25, 120000))
            fprintf(stderr, "window %d shows no video\n", i + 1);

    rig.page->Grid()->sig_activeWnd(0);
    rig.page->Grid()->sig_OnWndBtnClick(0, Btn_Snapshot);
    rig.page->Grid()->sig_OnWndBtnClick(1, Btn_Record);
    rig.WaitFrames(1, rig.Frames(1) + 75);
    const QDir pictures(CAppContext::GetInstance()->m_strPicturePath);
    if (!QTest::qWaitFor([&] { return !pictures.entryList(QDir::Files).isEmpty(); }, 30000))
        fprintf(stderr, "no snapshot was written\n");
    const QString png = out + QStringLiteral("/liveview-skin%1.png").arg(skin);
    const bool saved = rig.page->grab().save(png, "PNG");
    printf("screenshot %s: %s\n", qPrintable(png), saved ? "written" : "FAILED");
    for (const QFileInfo &f : pictures.entryInfoList(QDir::Files)) {
        QFile::copy(f.filePath(), out + "/" + f.fileName());
        printf("snapshot %s, %lld bytes\n", qPrintable(f.fileName()), f.size());
    }

    rig.page->Grid()->sig_OnWndBtnClick(1, Btn_Record);
    Inner_Msg_t closed;
    if (!rig.WaitDispatched([](const Inner_Msg_t &m) { return m.msgId == MSG_NTF_RECORD_FILE; }, &closed)) {
        fprintf(stderr, "no recording was closed\n");
        rig.Teardown();
        return 1;
    }
    const QByteArray path = QByteArray(closed.text[1]) + '/' + QByteArray(closed.text[0]);
    printf("recording %s, %lld bytes\n", closed.text[0], QFileInfo(QString::fromUtf8(path)).size());
    PlayedFile played;
    played.PlayToEnd(LiveFixture::SimFac, path);
    printf("played back: %d pictures of width %d, %s\n", played.frames.load(), played.width.load(),
           played.ends.load() ? "to the end" : "NOT to the end");
    rig.Teardown();
    return saved && played.frames.load() > 0 ? 0 : 1;
}
