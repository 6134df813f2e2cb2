// Saves screenshots of the video-window grid: videownd_shots <folder>. Live grids in layouts 1, 4,
// 9 and 16 with captions, messages and pictures, and a playback grid, in both skins.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <cstdio>

#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/ddraw/FrameWindowTable.h"
#include "platform/ddraw/I420Converter.h"
#include "platform/videownd/CVideoWnd.h"
#include "tests/platform/videownd/VideoWndScene.h"

namespace {

// Looks up the frame target behind a grid window's handle, stores a 704x576 picture tinted by
// `camera` into it if one is found, then turns that window's refresh off.
void pushPicture(CVideoWnd &grid, int window, int camera)
{
    // Static, so one converter serves every call.
    static I420Converter converter;
    const auto target = FrameWindowTable::Find(grid.GetWndHandle(window));
    const auto bytes = VideoWndScene::ToI420(VideoWndScene::Picture(704, 576, camera));
    if (target)
        target->Store(converter, I420Picture::FromPacked(bytes.data(), 704, 576), QRect(), FrameOverlay());
    grid.EnableRefresh(window, false);
}

bool save(QWidget &w, const QString &path)
{
    // Pending show, layout and paint events run first, so the grab holds what the calls before it
    // set.
    QApplication::processEvents();
    const bool ok = w.grab().save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Builds a live grid in one skin and layout, adds the map button and the tour and scale boxes,
// fills the windows and saves videownd_live_skin<skin>_<layout>.png.
bool liveShot(int skin, int layout, const QString &folder)
{
    CVideoWnd::SetSkin(skin);
    CVideoWnd grid(nullptr, WND_TYPE_LIVE, 75);
    auto *emap = new QPushButton(QStringLiteral("Map"));
    auto *tour = new QComboBox;
    tour->addItem(QStringLiteral("Lobby tour"));
    auto *scale = new QComboBox;
    scale->addItems(
        {QStringLiteral("Original"), QStringLiteral("Full-Win"), QStringLiteral("4:3"), QStringLiteral("16:9")});
    grid.addWidget(emap);
    grid.addWidget(tour);
    grid.insertWidget(5, scale);
    grid.resize(1000, 640);
    grid.show();
    grid.SetShowWndNo(layout);
    QApplication::processEvents();

    const QStringList names = {QStringLiteral("Gate:Camera 01"), QStringLiteral("Lobby:Camera 02"),
                               QStringLiteral("Parking:Camera 03"), QStringLiteral("Warehouse NVR:Channel 4")};
    // Windows follow their index modulo 5: 3 gets a title and message only, 4 stays empty when the
    // layout has more than one window, the rest get a title and a picture; in layout 9 windows 3
    // and 8 show the message and window 4 is empty.
    for (int i = 0; i < layout; ++i) {
        if (i % 5 == 3) {
            grid.SetTitle(i, names[i % 4]);
            grid.SetMessage(i, QStringLiteral("Connecting device now"));
            continue;
        }
        if (i % 5 == 4 && layout > 1)
            continue; // an empty window
        grid.SetTitle(i, names[i % 4]);
        pushPicture(grid, i, i);
    }
    // Window 1 is made active, or window 0 when the layout has only one.
    grid.SetActiveWnd(std::min(1, layout - 1));
    grid.SetWndBtnState(0, Btn_Record, 1);
    grid.SetWndBtnState(0, Btn_Sound, 1);
    // The slider and the tour go on window 2, which only exists from layout 4 on.
    if (layout >= 4) {
        grid.OpenPlayBackSlider(2);
        grid.SetPlayBackSliderPos(2, 420, 1706688000);
        grid.setTour(2, 3);
    }
    return save(grid, QStringLiteral("%1/videownd_live_skin%2_%3.png").arg(folder).arg(skin).arg(layout));
}

// Builds a four-window playback grid with pictures in windows 0 to 2 and a message in window 3,
// sets speed, a day of periods and the time slider, and saves videownd_playback_skin<skin>.png.
bool playbackShot(int skin, const QString &folder)
{
    CVideoWnd::SetSkin(skin);
    CVideoWnd grid(nullptr, WND_TYPE_PLAYBACK, 9);
    grid.resize(1000, 640);
    grid.show();
    grid.SetShowWndNo(4);
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i)
        pushPicture(grid, i, 7 + i);
    grid.SetSpeedInfo(1, 2048);
    grid.SetMessage(3, QStringLiteral("Please input right decode password!"));
    // One value per second of the day; seconds 7200 to 32399 and then 46800 to 48599 get other
    // values.
    std::vector<unsigned int> day(86400, 0x80808080u);
    for (int s = 2 * 3600; s < 9 * 3600; ++s)
        day[s] = 0xFF00FF00u;
    for (int s = 13 * 3600; s < 13 * 3600 + 1800; ++s)
        day[s] = 0xFFFF0000u;
    grid.ChangePlaybackViewType(PlaybackView_Time);
    grid.SetTimerPeriod(day.data());
    short h = 7, m = 30, sec = 0;
    grid.SetTimerSliderPose(h, m, sec);
    grid.SetToolBtnEnable(true, true);
    return save(grid, QStringLiteral("%1/videownd_playback_skin%2.png").arg(folder).arg(skin));
}
}

// Writes into the folder given as the first argument, or the current one, creating it if needed:
// four live shots and one playback shot per skin, ten files in all.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    bool ok = true;
    for (int skin : {1, 2}) {
        for (int layout : {1, 4, 9, 16})
            ok = liveShot(skin, layout, folder) && ok;
        ok = playbackShot(skin, folder) && ok;
    }
    // Exits 1 if any picture failed to save.
    return ok ? 0 : 1;
}
