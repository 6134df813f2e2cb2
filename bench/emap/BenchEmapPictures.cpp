// The e-map as the operator meets it, with floor plans of 800 x 600, 4000 x 3000 and 8000 x 6000
// pixels and 500 spots each: the view dialog built and its map first shown (the spots, then the
// picture), a zoom step, the editor's save and the dialog's reload, the longest time the GUI thread
// did not turn, and the memory each view adds. Then hostile files under a map picture's name (a
// drawing of 2, 8 and 60 MB named .png, a JPEG with 15 or 60 MB of metadata before its frame, a
// run-length BMP of 8192 x 8190 in 558 KB, a plain 8-bit BMP of 64 MB, an XPM of 8000 x 8000, JPEGs
// of 8192 x 8192 in one scan and progressive): the longest time the window did not answer from the
// dialog's start to the map shown, the peak memory above the start, the decodes they cost the
// worker, and the close; and the close while a floor plan of 8000 x 6000 decodes. Pictures that
// carry far more than their pixels: PNGs of 64 x 64 and 4800 x 3200 with 1,000 compressed text
// chunks of 1 MiB, JPEGs with 15 MiB of comments before the frame or 60 MiB between the scans, an
// XPM with 60 MiB of colours. Then the picture chooser of the editor, given a named pipe, a file of
// 1 GB, /dev/zero and a BMP of 64 MB to copy: the window's longest hold from Browse to the copy's
// end, and the peak memory; and that copy cancelled once it runs: the hold from Cancel to the
// dialog's end, and what is left. Each case runs in a process of its own.
// bench_emap_pictures [WxH | KIND:MB | close:WxH | chooser:WHAT ...] (KIND: drawing, metadata,
// bmp-rle, bmp-plain, xpm, jpeg, jpeg-progressive, png-text, png-text-large, jpeg-comments,
// jpeg-comments-scans, xpm-colours; WHAT: pipe, 1g, zero, bmp, cancel); headless unless a platform
// is chosen.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

#include "app/CAppContext.h"
#include "bench/BenchEventLoop.h"
#include "bench/BenchResident.h"
#include "bench/GuiWatchdog.h"
#include "pages/emap/CEMapDlg.h"
#include "pages/emap/CEMapEditPage.h"
#include "pages/emap/CEditMapSources.h"
#include "pages/emap/CMapLabelItem.h"
#include "pages/emap/CMapPicture.h"
#include "pages/emap/CMapPictureCache.h"
#include "pages/emap/CMapPictureCopy.h"
#include "pages/emap/CMapScene.h"
#include "pages/emap/CMapStore.h"
#include "pages/emap/CMapView.h"
#include "tests/pages/PageDevices.h"
#include "tests/pages/emap/BmpFiles.h"
#include "tests/pages/emap/PictureExtras.h"
#include "tests/widgets/WidgetSkin.h"
#include "widgets/CDialogSeam.h"

namespace {

const int kSpots = 500;
const double kShowAimMs = 1000;
const double kStallAimMs = 100;
const double kViewAimMiB = 64;
const double kPeakAimMiB = 256;

// The resident memory's peak from now on, above what is resident now: the kernel's peak is set
// back to the present (or the lifetime peak stands, when it cannot be).
class PeakAbove
{
public:
    PeakAbove()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            std::printf("  (the peak cannot be set back: figures include the setting up)\n");
        m_start = status("VmRSS:");
    }
    double MiB() const { return status("VmHWM:") - m_start; }

private:
    static double status(const char *field)
    {
        QFile file(QStringLiteral("/proc/self/status"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024;
        return 0;
    }
    double m_start = 0;
};

// The longest time between two turns of the GUI thread's event loop since the last Reset.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
        m_clock.start();
        Reset();
    }
    void Reset()
    {
        m_last = m_clock.nsecsElapsed();
        m_longest = 0;
    }
    // Counts the time up to now as well, for work that ended without a turn of the loop.
    double LongestMs()
    {
        tick();
        return m_longest / 1e6;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// A floor plan: rooms along a corridor, a grid of desks, the doors left open.
QImage floorPlan(int w, int h)
{
    QImage plan(w, h, QImage::Format_RGB32);
    plan.fill(QColor(236, 230, 214));
    QPainter p(&plan);
    p.setPen(QPen(QColor(200, 196, 186), 1));
    for (int x = 0; x < w; x += 40)
        p.drawLine(x, 0, x, h);
    for (int y = 0; y < h; y += 40)
        p.drawLine(0, y, w, y);
    p.setPen(QPen(QColor(60, 60, 70), std::max(2, w / 800)));
    p.drawRect(20, 20, w - 40, h - 40);
    const int corridor = h / 2;
    p.drawLine(20, corridor - h / 20, w - 20, corridor - h / 20);
    p.drawLine(20, corridor + h / 20, w - 20, corridor + h / 20);
    for (int x = w / 10; x < w - 40; x += w / 10) {
        p.drawLine(x, 20, x, corridor - h / 20);
        p.drawLine(x, corridor + h / 20, x, h - 20);
    }
    return plan;
}

double frameMs(CMapView *view)
{
    QElapsedTimer timer;
    timer.start();
    QImage target(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    view->viewport()->render(&painter);
    return timer.nsecsElapsed() / 1e6;
}

// Turns the event loop until `done` or `ms` passed; the time taken.
template <class Done>
double waitFor(Done done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        RunEventLoop(1);
    return timer.nsecsElapsed() / 1e6;
}

// The view shows the map with its spots, then its picture, drawn; false without the spots.
bool shownWhole(CMapView *view)
{
    if (!view->currentMap() || view->currentMap()->spotMap().size() != kSpots) {
        std::printf("the map did not show its %d spots\n", kSpots);
        return false;
    }
    waitFor([view] { return view->currentMap()->hasPicture(); }, 60000);
    frameMs(view);
    return true;
}

struct Opening
{
    double spotsMs = 0; // until the map stands with its spots
    double ms = 0;      // until its picture is drawn too
    double stallMs = 0;
    double addedMiB = 0;
    bool whole = false;
};

// Times `open`, which opens a view and gives it, until its map stands whole; the memory it added.
template <class Open>
Opening measureOpening(StallWatch &stall, Open open)
{
    Opening o;
    const double before = ResidentMiB();
    stall.Reset();
    QElapsedTimer timer;
    timer.start();
    CMapView *view = open();
    o.spotsMs = timer.nsecsElapsed() / 1e6;
    o.whole = shownWhole(view);
    o.ms = timer.nsecsElapsed() / 1e6;
    o.stallMs = stall.LongestMs();
    RunEventLoop(50);
    o.addedMiB = ResidentMiB() - before;
    return o;
}

void line(const char *what, double value, const char *unit, const QString &aim)
{
    std::printf("  %-34s %9.1f %-4s %s\n", what, value, unit, qPrintable(aim));
}

QString aimBelow(double aim, double value, const char *unit)
{
    return QStringLiteral("(aim < %1 %2: %3)").arg(aim).arg(QLatin1String(unit)).arg(value < aim ? "met" : "MISSED");
}

// What each case's process works in: the first skin, the data center with its root group, a data
// folder of its own.
struct Setting
{
    PageDevices devices;
    QTemporaryDir dir;

    bool Ready()
    {
        if (!WidgetSkin::Setup(1) || !devices.Open() || !dir.isValid())
            return false;
        CAppContext::GetInstance()->m_strDataDir = dir.path();
        return true;
    }
};

int runSize(int width, int height)
{
    Setting setting;
    if (!setting.Ready())
        return 1;
    PageDevices &devices = setting.devices;
    const QTemporaryDir &dir = setting.dir;
    int mapId = 0;
    {
        CMapStore store(dir.path());
        QDir().mkpath(store.MapFolder());
        if (!floorPlan(width, height).save(store.MapFolder() + QStringLiteral("plan.png")))
            return 1;
        TiXmlElement *picture = store.AddPicture(QStringLiteral("Plan"), QStringLiteral("plan.png"), QString());
        mapId = QByteArray(picture->Attribute("id")).toInt();
        TiXmlElement *scene = store.AddScene(mapId);
        int device = 0;
        for (int i = 0; i < kSpots; ++i) {
            if (i % 8 == 0)
                device = devices.Add(qPrintable(QStringLiteral("Cam %1").arg(i / 8)), "127.0.0.1");
            const QPoint at(width * (1 + i % 25) / 27, height * (1 + i / 25) / 22);
            if (device <= 0 || !store.AddDeviceSpot(scene, device, i % 8, 1, at))
                return 1;
        }
        if (store.Save() != 0)
            return 1;
    }
    std::printf("map %d x %d with %d spots\n", width, height, kSpots);
    std::atomic<qint64> decodeNs{0};
    std::atomic<int> decodes{0};
    CMapPictureCache::Shared()->SetDecoder(
        [&decodeNs, &decodes](const QString &path, QSize size, const std::atomic<bool> &cancelled) {
            QElapsedTimer clock;
            clock.start();
            QImage image = CMapStore::DecodePicture(path, size, &cancelled);
            decodeNs += clock.nsecsElapsed();
            ++decodes;
            return image;
        });
    StallWatch stall;
    RunEventLoop(20);
    const PeakAbove peak;

    // The dialog as the main window builds it at its start, then the operator's click on the map.
    CEMapDlg *dialog = nullptr;
    const Opening shown = measureOpening(stall, [&dialog] {
        dialog = new CEMapDlg;
        dialog->show();
        dialog->onTreeItemClicked(dialog->tree()->topLevelItem(0));
        return dialog->mapView();
    });
    if (!shown.whole)
        return 1;
    CMapView *view = dialog->mapView();
    QElapsedTimer timer;

    // Zoom steps in, then out, each drawn.
    stall.Reset();
    std::vector<double> zoom;
    for (int step = 1; step <= 30; ++step) {
        timer.start();
        view->slider()->setValue(step <= 10 ? 50 + step : 70 - step);
        frameMs(view);
        zoom.push_back(timer.nsecsElapsed() / 1e6);
        RunEventLoop(1);
    }
    const double zoomStall = stall.LongestMs();
    std::sort(zoom.begin(), zoom.end());

    // The editor opens the map, a spot moved; its save reloads the dialog.
    CEMapEditPage *editor = nullptr;
    const Opening edited = measureOpening(stall, [&editor, dialog, mapId] {
        editor = new CEMapEditPage;
        QObject::connect(editor, &CEMapEditPage::sig_updateMap, dialog, &CEMapDlg::onUpdateMap);
        editor->resize(1280, 800);
        editor->show();
        editor->switchMapScene(editor->document()->FindPicture(mapId));
        return editor->mapView();
    });
    if (!edited.whole)
        return 1;
    CMapView *editorView = editor->mapView();

    CMapLabelItem *spot = editorView->currentMap()->spotMap().first();
    const QPoint moved = spot->pos().toPoint() + QPoint(7, 5);
    spot->moveTo(moved);
    CMapStore::MoveSpot(spot->node(), moved);
    stall.Reset();
    timer.start();
    editor->findChild<QToolButton *>(QStringLiteral("saveBtn"))->click();
    const double saveMs = timer.nsecsElapsed() / 1e6;
    CMapView *reloaded = dialog->mapView();
    waitFor([reloaded] { return reloaded->currentMap() && reloaded->currentMap()->hasPicture(); }, 60000);
    frameMs(reloaded);
    const double reloadMs = timer.nsecsElapsed() / 1e6;
    const double saveStall = stall.LongestMs();
    const bool sameSpot = reloaded->currentMap() && reloaded->currentMap()->spot(spot->key())
        && reloaded->currentMap()->spot(spot->key())->pos().toPoint() == moved;

    const double longest = std::max({shown.stallMs, zoomStall, edited.stallMs, saveStall});
    const double perView = std::max(shown.addedMiB, edited.addedMiB);
    line("dialog built, map with spots", shown.spotsMs, "ms", QString());
    line("first show with the picture", shown.ms, "ms",
         width >= 8000 ? aimBelow(kShowAimMs, shown.ms, "ms") : QStringLiteral("(aim for 8000 x 6000: < 1000 ms)"));
    line("  longest stall in it", shown.stallMs, "ms", aimBelow(kStallAimMs, shown.stallMs, "ms"));
    line("zoom step, drawn: median", zoom[zoom.size() / 2], "ms", aimBelow(kStallAimMs, zoom[zoom.size() / 2], "ms"));
    line("zoom step, drawn: longest", zoom.back(), "ms", aimBelow(kStallAimMs, zoom.back(), "ms"));
    line("editor opens the map, spots", edited.spotsMs, "ms", QString());
    line("  and its picture", edited.ms, "ms", QString());
    line("  longest stall in it", edited.stallMs, "ms", aimBelow(kStallAimMs, edited.stallMs, "ms"));
    line("save", saveMs, "ms", QString());
    line("save and the dialog's reload", reloadMs, "ms", sameSpot ? QString() : QStringLiteral("(moved spot MISSING)"));
    line("  longest stall in it", saveStall, "ms", aimBelow(kStallAimMs, saveStall, "ms"));
    line("longest GUI stall", longest, "ms", aimBelow(kStallAimMs, longest, "ms"));
    line("picture decodes, in the worker", decodes, "", QStringLiteral("(aim: 1)"));
    line("  their time", decodeNs / 1e6, "ms", QString());
    line("memory, view dialog", shown.addedMiB, "MiB", aimBelow(kViewAimMiB, shown.addedMiB, "MiB"));
    line("memory, editor beside it", edited.addedMiB, "MiB", aimBelow(kViewAimMiB, edited.addedMiB, "MiB"));
    line("memory per view, largest", perView, "MiB", aimBelow(kViewAimMiB, perView, "MiB"));
    line("peak memory above the start", peak.MiB(), "MiB", aimBelow(kPeakAimMiB, peak.MiB(), "MiB"));
    delete editor;
    delete dialog;
    return sameSpot ? 0 : 1;
}

// A drawing of `bytes` of rectangles on a sheet of 4000 x 3000.
QByteArray drawing(qint64 bytes)
{
    QByteArray svg("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4000\" "
                   "height=\"3000\">\n");
    svg.reserve(int(bytes) + 100);
    for (int i = 0; svg.size() < bytes; ++i)
        svg += QByteArray("<rect x=\"") + QByteArray::number(i * 37 % 3900) + "\" y=\""
            + QByteArray::number(i * 53 % 2900) + "\" width=\"100\" height=\"100\" fill=\"#808080\"/>\n";
    return svg + "</svg>\n";
}

// A floor plan as a JPEG with `bytes` of application segments (APP15) before its frame.
QByteArray jpegWithMetadata(qint64 bytes)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    floorPlan(800, 600).save(&buffer, "JPG");
    QByteArray segment("\xFF\xEF\xFF\xFF", 4);
    segment.append(QByteArray(0xFFFF - 2, 'm'));
    QByteArray out = jpeg.left(2);
    out.reserve(int(bytes) + jpeg.size() + segment.size());
    for (qint64 n = 0; n < bytes; n += segment.size())
        out += segment;
    return out + jpeg.mid(2);
}

// "map.info" with one map on `picture`, written as `name`, and a few spots; the map's id.
int writeOneMap(const QString &dataDir, PageDevices &devices, const QString &name, const QByteArray &picture)
{
    CMapStore store(dataDir);
    QDir().mkpath(store.MapFolder());
    QFile file(store.MapFolder() + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size())
        return 0;
    file.close();
    TiXmlElement *image = store.AddPicture(QStringLiteral("Plan"), name, QString());
    const int id = QByteArray(image->Attribute("id")).toInt();
    TiXmlElement *scene = store.AddScene(id);
    const int device = devices.Add("Cam", "127.0.0.1");
    for (int i = 0; i < 8; ++i)
        if (device <= 0 || !store.AddDeviceSpot(scene, device, i, 1, QPoint(40 + 60 * i, 100)))
            return 0;
    return store.Save() == 0 ? id : 0;
}

// The dialog as the main window builds it, the operator's click on the map; the time until the map
// settles (its picture shown or told as not shown), or the click returned when no map was built
// (then a second more of the event loop).
struct Settled
{
    CEMapDlg *dialog = nullptr;
    bool built = false;
    QString shows;
    double ms = 0;
    double builtHeldMs = 0; // with a watchdog: the longest hold while the dialog was built and shown
};

// With a watchdog, the dialog is built and shown first (its longest hold kept apart), and the time
// and the watchdog start again at the click.
Settled openAndSettle(GuiWatchdog *watchdog = nullptr)
{
    Settled o;
    QElapsedTimer timer;
    timer.start();
    o.dialog = new CEMapDlg;
    o.dialog->show();
    if (watchdog) {
        RunEventLoop(100);
        o.builtHeldMs = watchdog->Worst();
        watchdog->Reset();
        timer.restart();
    }
    o.dialog->onTreeItemClicked(o.dialog->tree()->topLevelItem(0));
    CMapScene *map = o.dialog->mapView()->currentMap();
    o.built = map != nullptr;
    if (!map) {
        o.ms = timer.nsecsElapsed() / 1e6;
        // Whatever might still come of it.
        RunEventLoop(1000);
        o.shows = QStringLiteral("no map");
        return o;
    }
    waitFor([map] { return map->hasPicture() || (map->pictureNotice() && map->pictureNotice()->isVisible()); }, 600000);
    o.shows = map->hasPicture() ? QStringLiteral("the picture") : QStringLiteral("the grey field, told");
    o.ms = timer.nsecsElapsed() / 1e6;
    return o;
}

// The close as at the program's end: the dialog, then the application's picture cache.
double closeMs(CEMapDlg *dialog)
{
    QElapsedTimer timer;
    timer.start();
    delete dialog;
    delete CMapPictureCache::Shared();
    return timer.nsecsElapsed() / 1e6;
}

// A floor plan of 8192 x 8192 as a JPEG, in one scan or progressive.
QByteArray largeJpeg(bool progressive)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(floorPlan(8192, 8192));
    return jpeg;
}

// An XPM of 8000 x 8000 in two colours: 61 MB of text.
QByteArray largeXpm()
{
    const int w = 8000, h = 8000;
    QByteArray xpm = "/* XPM */\nstatic char *plan[] = {\n\"8000 8000 2 1\",\n\"a c #ECE6D6\",\n\"b c #3C3C46\",\n";
    xpm.reserve(h * (w + 4) + 100);
    QByteArray row(w, 'a');
    for (int x = 0; x < w; x += 40)
        row[x] = 'b';
    for (int y = 0; y < h; ++y)
        xpm += '"' + (y % 40 ? row : QByteArray(w, 'b')) + "\",\n";
    return xpm + "};\n";
}

// An XPM of 64 x 64 whose colour table fills about `bytes`: the general reader keeps every colour.
QByteArray xpmWithColours(qint64 bytes)
{
    const char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const auto code = [&digits](int i) {
        QByteArray c;
        for (int k = 0; k < 4; ++k, i /= 62)
            c += digits[i % 62];
        return c;
    };
    const int colours = int(bytes / 20);
    QByteArray xpm = "/* XPM */\nstatic char *plan[] = {\n\"64 64 " + QByteArray::number(colours) + " 4\",\n";
    xpm.reserve(int(bytes) + (64 * 64 * 4) + 1000);
    for (int i = 0; i < colours; ++i)
        xpm += '"' + code(i) + " c #" + QByteArray::number(0x100000 + i % 0xEFFFFF, 16) + "\",\n";
    for (int y = 0; y < 64; ++y) {
        QByteArray row;
        for (int x = 0; x < 64; ++x)
            row += code((y * 64 + x) % colours);
        xpm += '"' + row + "\",\n";
    }
    return xpm + "};\n";
}

struct Hostile
{
    QString name;
    QString what;
    QByteArray bytes;
};

// The file of a hostile kind of `mb` MiB, where the kind takes a size.
Hostile hostile(const QString &kind, int mb)
{
    const qint64 bytes = qint64(mb) << 20;
    if (kind == QLatin1String("drawing"))
        return {QStringLiteral("plan.png"), QStringLiteral("a drawing (SVG) of %1 MiB named .png").arg(mb),
                drawing(bytes)};
    if (kind == QLatin1String("metadata"))
        return {QStringLiteral("plan.jpg"), QStringLiteral("a JPEG with %1 MiB of metadata before its frame").arg(mb),
                jpegWithMetadata(bytes)};
    if (kind == QLatin1String("bmp-rle"))
        return {QStringLiteral("plan.bmp"), QStringLiteral("a run-length BMP of 8192 x 8190"), BmpFiles::largeRle8()};
    if (kind == QLatin1String("bmp-plain"))
        return {QStringLiteral("plan.bmp"), QStringLiteral("a plain 8-bit BMP of 8192 x 8190"),
                BmpFiles::largePlain8()};
    if (kind == QLatin1String("xpm"))
        return {QStringLiteral("plan.xpm"), QStringLiteral("an XPM of 8000 x 8000"), largeXpm()};
    if (kind == QLatin1String("xpm-colours"))
        return {QStringLiteral("plan.xpm"), QStringLiteral("an XPM of 64 x 64 with %1 MiB of colours").arg(mb),
                xpmWithColours(bytes)};
    if (kind == QLatin1String("png-text"))
        return {QStringLiteral("plan.png"),
                QStringLiteral("a PNG of 64 x 64 with %1 compressed text chunks of 1 MiB").arg(mb),
                PictureExtras::pngWithText(64, 64, PictureExtras::COMPRESSED, mb, 1 << 20)};
    if (kind == QLatin1String("png-text-large"))
        return {QStringLiteral("plan.png"),
                QStringLiteral("a PNG of 4800 x 3200 (read scaled) with %1 compressed text chunks of 1 MiB").arg(mb),
                PictureExtras::pngWithText(4800, 3200, PictureExtras::COMPRESSED, mb, 1 << 20)};
    if (kind == QLatin1String("jpeg-comments") || kind == QLatin1String("jpeg-comments-scans")) {
        const bool scans = kind != QLatin1String("jpeg-comments");
        return {QStringLiteral("plan.jpg"),
                QStringLiteral("a JPEG of 800 x 600 with %1 MiB of comments %2")
                    .arg(mb)
                    .arg(scans ? "between its scans" : "before its frame"),
                PictureExtras::jpegWithComments(800, 600, bytes, scans)};
    }
    if (kind == QLatin1String("jpeg") || kind == QLatin1String("jpeg-progressive")) {
        const bool progressive = kind != QLatin1String("jpeg");
        return {QStringLiteral("plan.jpg"),
                QStringLiteral("a JPEG of 8192 x 8192, %1").arg(progressive ? "progressive" : "in one scan"),
                largeJpeg(progressive)};
    }
    return {};
}

// A hostile picture under a map picture's name, its map opened in the view dialog.
int runHostile(const QString &kind, int mb)
{
    Setting setting;
    if (!setting.Ready())
        return 1;
    Hostile file = hostile(kind, mb);
    if (file.bytes.isEmpty() || !writeOneMap(setting.dir.path(), setting.devices, file.name, file.bytes))
        return 1;
    std::printf("%s under a map picture's name (%.1f MiB)\n", qPrintable(file.what), file.bytes.size() / 1048576.0);
    file.bytes.clear();
    std::atomic<qint64> decodeNs{0};
    std::atomic<int> decodes{0};
    CMapPictureCache::Shared()->SetDecoder(
        [&decodeNs, &decodes](const QString &path, QSize size, const std::atomic<bool> &cancelled) {
            ++decodes;
            QElapsedTimer clock;
            clock.start();
            QImage image = CMapStore::DecodePicture(path, size, &cancelled);
            decodeNs += clock.nsecsElapsed();
            return image;
        });
    RunEventLoop(20);
    GuiWatchdog watchdog;
    RunEventLoop(20);
    const PeakAbove peak;
    watchdog.Reset();
    const Settled shown = openAndSettle(&watchdog);
    const double held = watchdog.Worst();
    const double peakMiB = peak.MiB();
    const double close = closeMs(shown.dialog);
    line("map built", shown.built ? 1 : 0, "", QStringLiteral("(shows %1)").arg(shown.shows));
    line("longest GUI hold, dialog built", shown.builtHeldMs, "ms", QString());
    line(shown.built ? "click to the map settled" : "click done", shown.ms, "ms", QString());
    line("longest GUI hold from the click", held, "ms", aimBelow(kStallAimMs, held, "ms"));
    line("peak memory above the start", peakMiB, "MiB", aimBelow(kPeakAimMiB, peakMiB, "MiB"));
    line("decodes in the worker", decodes, "", QString());
    line("  their time", decodeNs / 1e6, "ms", QString());
    line("close (dialog and picture cache)", close, "ms", aimBelow(kStallAimMs, close, "ms"));
    return 0;
}

// The copy of the chooser's dialog cancelled once it has copied a part: the window's hold from the
// click on Cancel to the dialog's end, which waits for the copy; what is left of it.
int cancelChooser(CEditMapSources *dialog, const QString &dataDir)
{
    waitFor([dialog] { return dialog->copyProgress()->value() > 0 || !dialog->copying(); }, 600000);
    if (!dialog->copying()) {
        std::printf("  the copy ended before Cancel\n");
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    delete dialog;
    const double ms = timer.nsecsElapsed() / 1e6;
    RunEventLoop(20);
    const QStringList left = QDir(CMapStore::MapFolder(dataDir)).entryList(QDir::Files | QDir::Hidden);
    line("GUI hold, Cancel to dialog's end", ms, "ms", aimBelow(kStallAimMs, ms, "ms"));
    line("copies still running after it", CMapPictureCopy::InFlight(), "", QStringLiteral("(aim: 0)"));
    line("files left in the map folder", left.size(), "", QStringLiteral("(aim: 0)"));
    return 0;
}

// The editor's picture chooser given `what`: Browse answered with the file, a name typed, OK, until
// the dialog is accepted or has told why not.
int runChooser(const QString &what)
{
    Setting setting;
    if (!setting.Ready())
        return 1;
    QString path = setting.dir.filePath(QStringLiteral("chosen/plan.png"));
    QDir().mkpath(QFileInfo(path).path());
    if (what == QLatin1String("pipe")) {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            return 1;
        std::printf("the picture chooser given a named pipe nobody writes\n");
    } else if (what == QLatin1String("1g")) {
        if (!floorPlan(800, 600).save(path) || !QFile(path).resize(qint64(1) << 30))
            return 1;
        std::printf("the picture chooser given a file of 1 GiB (a picture's header, then nothing)\n");
    } else if (what == QLatin1String("zero")) {
        path = QStringLiteral("/dev/zero");
        std::printf("the picture chooser given /dev/zero\n");
    } else {
        path.replace(QLatin1String(".png"), QLatin1String(".bmp"));
        QFile file(path);
        const QByteArray bmp = BmpFiles::largePlain8();
        if (!file.open(QIODevice::WriteOnly) || file.write(bmp) != bmp.size())
            return 1;
        std::printf("the picture chooser given a plain BMP of %.1f MiB to copy%s\n", bmp.size() / 1048576.0,
                    what == QLatin1String("cancel") ? ", Cancel once it runs" : "");
    }
    CDialogSeam::Scope seam;
    auto *dialog = new CEditMapSources;
    dialog->show();
    RunEventLoop(20);
    GuiWatchdog watchdog;
    RunEventLoop(20);
    const PeakAbove peak;
    watchdog.Reset();
    QElapsedTimer timer;
    timer.start();
    CDialogSeam::answerPath(path);
    dialog->findChild<QPushButton *>(QStringLiteral("browse"))->click();
    dialog->nameEdit()->setText(QStringLiteral("Plan"));
    dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    if (what == QLatin1String("cancel"))
        return cancelChooser(dialog, setting.dir.path());
    bool barShown = false;
    waitFor(
        [dialog, &barShown] {
            barShown = barShown || dialog->copyProgress()->isVisible();
            return !dialog->copying();
        },
        600000);
    const double ms = timer.nsecsElapsed() / 1e6;
    const double held = watchdog.Worst();
    const double peakMiB = peak.MiB();
    QString told;
    for (const CDialogSeam::Shown &shown : CDialogSeam::takeShown())
        if (shown.className == QLatin1String("CInformation") && told.isEmpty())
            told = shown.text;
    const bool copied = dialog->result() == QDialog::Accepted;
    line(copied ? "copied into the map folder" : "refused", ms, "ms",
         copied ? QStringLiteral("(progress bar %1)").arg(barShown ? "shown" : "not shown")
                : QStringLiteral("(told: \"%1\")").arg(told));
    line("longest GUI hold, Browse to end", held, "ms", aimBelow(kStallAimMs, held, "ms"));
    line("peak memory above the start", peakMiB, "MiB", aimBelow(kPeakAimMiB, peakMiB, "MiB"));
    delete dialog;
    return 0;
}

// The close while the worker decodes a floor plan of `width` x `height`.
int runCloseWhileDecoding(int width, int height)
{
    Setting setting;
    if (!setting.Ready())
        return 1;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!floorPlan(width, height).save(&buffer, "PNG")
        || !writeOneMap(setting.dir.path(), setting.devices, "plan.png", png))
        return 1;
    std::printf("close while a floor plan of %d x %d decodes\n", width, height);
    std::atomic<int> started{0};
    CMapPictureCache::Shared()->SetDecoder(
        [&started](const QString &path, QSize size, const std::atomic<bool> &cancelled) {
            ++started;
            return CMapStore::DecodePicture(path, size, &cancelled);
        });
    auto *dialog = new CEMapDlg;
    dialog->show();
    dialog->onTreeItemClicked(dialog->tree()->topLevelItem(0));
    waitFor([&started] { return started > 0; }, 60000);
    GuiWatchdog watchdog;
    const double close = closeMs(dialog);
    line("close (dialog and picture cache)", close, "ms", aimBelow(kStallAimMs, close, "ms"));
    line("longest GUI hold in it", watchdog.Worst(), "ms", aimBelow(kStallAimMs, watchdog.Worst(), "ms"));
    return started > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() == 1 && qEnvironmentVariableIsSet("KORVEL_BENCH_CHILD")) {
        const QString kind = args.first().section(QLatin1Char(':'), 0, 0);
        const QString size = args.first().section(QLatin1Char(':'), -1);
        const int width = size.section(QLatin1Char('x'), 0, 0).toInt();
        const int height = size.section(QLatin1Char('x'), 1, 1).toInt();
        if (kind == QLatin1String("close"))
            return runCloseWhileDecoding(width, height);
        if (kind == QLatin1String("chooser"))
            return runChooser(size);
        if (QStringList{"drawing", "metadata", "bmp-rle", "bmp-plain", "xpm", "jpeg", "jpeg-progressive", "png-text",
                        "png-text-large", "jpeg-comments", "jpeg-comments-scans", "xpm-colours"}
                .contains(kind))
            return runHostile(kind, size.toInt());
        return runSize(width, height);
    }
    QStringList sizes;
    for (const QString &arg : args)
        if (!arg.startsWith(QLatin1Char('-')))
            sizes << arg;
    if (sizes.isEmpty())
        sizes =
            QStringLiteral("800x600 4000x3000 8000x6000 drawing:2 drawing:8 drawing:60 metadata:15 metadata:60 "
                           "png-text:1000 png-text-large:1000 jpeg-comments:15 jpeg-comments-scans:60 xpm-colours:60 "
                           "bmp-rle bmp-plain xpm jpeg jpeg-progressive close:8000x6000 "
                           "chooser:pipe chooser:1g chooser:zero chooser:bmp chooser:cancel")
                .split(QLatin1Char(' '));
    int failed = 0;
    for (const QString &size : qAsConst(sizes)) {
        std::fflush(stdout);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVEL_BENCH_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QApplication::applicationFilePath(), {size});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::printf("  %s: failed (%d)\n", qPrintable(size), child.exitCode());
            ++failed;
        }
    }
    return failed;
}
