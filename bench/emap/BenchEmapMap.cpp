// A floor plan of 4000 x 3000 pixels with 500 spots in the map view: load time of the map file and
// its maps, frame time of zooming and panning, and peak memory. Run offscreen.
#include "pages/emap/CMapScene.h"
#include "pages/emap/CMapStore.h"
#include "pages/emap/CMapView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

static long peakKiB()
{
    // ru_maxrss is the process's peak resident size, in KiB on Linux. It only ever grows, so later
    // readings include everything built before them.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One frame: the view drawn into an image of its size.
static double frameMs(CMapView &view, QImage &target)
{
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&target);
    view.viewport()->render(&painter);
    return timer.nsecsElapsed() / 1e6;
}

static void report(const char *what, std::vector<double> ms)
{
    // Sorts its own copy of the times and picks the median and p95 by index. For example, 186 zoom
    // frames give indices 93 and 176, and 120 pan frames give 60 and 114.
    std::sort(ms.begin(), ms.end());
    std::printf("%-26s median %7.2f ms   p95 %7.2f ms   max %7.2f ms   (%zu frames)\n", what, ms[ms.size() / 2],
                ms[ms.size() * 95 / 100], ms.back(), ms.size());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int width = 4000, height = 3000, spots = 500;
    QTemporaryDir dir;
    const long before = peakKiB();
    {
        CMapStore store(dir.path());
        QDir().mkpath(store.MapFolder());
        QImage plan(width, height, QImage::Format_RGB32);
        plan.fill(Qt::white);
        QPainter p(&plan);
        for (int x = 0; x < width; x += 100)
            p.drawLine(x, 0, x, height);
        for (int y = 0; y < height; y += 100)
            p.drawLine(0, y, width, y);
        p.end();
        plan.save(store.MapFolder() + "plan.png");
        TiXmlElement *picture = store.AddPicture("Plan", "plan.png", QString());
        TiXmlElement *scene = store.AddScene(QByteArray(picture->Attribute("id")).toInt());
        for (int i = 0; i < spots; ++i)
            if (!store.AddDeviceSpot(scene, 1 + i / 8, i % 8, 1, QPoint(97 + (i % 25) * 157, 83 + (i / 25) * 143))) {
                std::printf("spot %d refused\n", i);
                return 1;
            }
        // A nonzero result means the map file was not written, and ErrorText gives the reason.
        if (store.Save() != 0) {
            std::printf("map file not written: %s\n", qPrintable(store.ErrorText()));
            return 1;
        }
    }

    QElapsedTimer timer;
    timer.start();
    CMapStore store(dir.path());
    store.Load();
    const double parsed = timer.nsecsElapsed() / 1e6;
    CMapView view(&store, false);
    view.resize(1280, 800);
    view.setMapInfo(store.MapInfo(), store.ImageInfo());
    // Not showMap: the data center here knows none of the devices, whose spots it would drop.
    view.switchMapScene(view.mapIds().value(0), QPointF());
    // Read from the same timer, so this figure includes the parse time above.
    const double loaded = timer.nsecsElapsed() / 1e6;
    if (!view.currentMap()) {
        std::printf("the map did not load (%d maps)\n", int(view.mapIds().size()));
        return 1;
    }
    // The count of spots on the map may be lower than the 500 stored.
    std::printf("map %dx%d, %d spots (%d on the map)\n", width, height, spots,
                view.currentMap() ? int(view.currentMap()->spotMap().size()) : 0);
    std::printf("%-26s %7.2f ms\n", "file parsed", parsed);
    std::printf("%-26s %7.2f ms\n", "file, picture, spots", loaded);

    QImage target(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // An unmeasured first frame, so first-paint costs stay out of the samples.
    frameMs(view, target);
    std::vector<double> zoom, pan;
    // Each round sweeps from 50 up to 70 (21 frames) and down to 30 (41 frames), 186 frames in
    // all; the reset to 50 is not timed.
    for (int round = 0; round < 3; ++round) {
        for (int level = 50; level <= 70; ++level) {
            view.slider()->setValue(level);
            zoom.push_back(frameMs(view, target));
        }
        for (int level = 70; level >= 30; --level) {
            view.slider()->setValue(level);
            zoom.push_back(frameMs(view, target));
        }
        view.slider()->setValue(50);
    }
    for (int step = 0; step < 120; ++step) {
        // Targets stay 200 px from each edge: x runs from 200 to 3799 and y from 200 to 2799. Step
        // 40 gives (480, 2640).
        view.translateto(QPoint(200 + (step * 97) % (width - 400), 200 + (step * 61) % (height - 400)));
        pan.push_back(frameMs(view, target));
    }
    report("zoom frame", zoom);
    report("pan frame", pan);
    // The peak includes the plan image drawn while writing the file, not just the view.
    std::printf("%-26s %7ld KiB (before %ld KiB)\n", "peak memory", peakKiB(), before);
    return 0;
}
