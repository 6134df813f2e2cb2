/*
 * Qt Test cases for the I420 picture path: the packed plane layout, conversion to RGB32 with
 * scaling and source cropping, the handle table of frame windows, frames stored from worker
 * threads into a window's FrameTarget, overlay painting, saving a PNG and choosing the monitor a
 * window lies on. Pictures come from SyntheticI420. An I420Converter owned by the feeding thread
 * converts each one, and it reaches a FrameWindow through the FrameTarget that
 * FrameWindowTable::Find returns for the window's Handle(). Window cases call showWindow first so
 * the window is exposed before frames are stored. The two atomics record how the overlay's
 * draw-back callback was called across threads.
 */
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

#include "platform/ddraw/FrameSnapshot.h"
#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/ddraw/FrameWindowTable.h"
#include "platform/ddraw/I420Converter.h"
#include "platform/ddraw/ScreenList.h"
#include "platform/ddraw/SyntheticI420.h"

namespace {
// Set to 0 by the test thread and raised wherever paintRedCorner runs, so it must be atomic.
std::atomic<int> g_drawBackCalls{0};
// Starts true and is only ever cleared: one call off the application's thread leaves it false for
// the rest of the run.
std::atomic<bool> g_drawBackInGui{true};

// Used as the overlay's draw-back: the code treats dc as a QPainter and user as the side of a red
// square at the origin, so drawBackUser 10 fills pixels (0,0) to (9,9).
void paintRedCorner(void *dc, long user)
{
    ++g_drawBackCalls;
    if (QThread::currentThread() != qApp->thread())
        g_drawBackInGui = false;
    static_cast<QPainter *>(dc)->fillRect(QRect(0, 0, int(user), int(user)), Qt::red);
}

// Feeds one picture into a window's frame buffer from a thread of its own, as a decoder would.
bool storeFromThread(FrameTarget &target, const std::vector<uint8_t> &bytes, int w, int h,
                     const FrameOverlay &overlay = FrameOverlay(), const QRect &source = QRect())
{
    // Written only by the worker and read after join(), which orders the write before the read, so
    // a plain bool is enough.
    bool stored = false;
    std::thread t([&] {
        // Each feeding thread builds its own converter, here and in
        // picturesFromTwoThreadsAtOnceAreAllKept.
        I420Converter converter;
        stored = target.Store(converter, I420Picture::FromPacked(bytes.data(), w, h), source, overlay);
    });
    // Joined before returning, so the reference captures of target, bytes and stored never outlive
    // this call.
    t.join();
    return stored;
}
// Shows the window at this size and returns its frame buffer; null when it never got exposed.
std::shared_ptr<FrameTarget> showWindow(FrameWindow &w, int width, int height)
{
    w.resize(width, height);
    w.show();
    // qWaitForWindowExposed gives false after its timeout; callers QVERIFY the null result and
    // stop.
    if (!QTest::qWaitForWindowExposed(&w))
        return nullptr;
    // The shared_ptr keeps the FrameTarget alive on its own; hiddenOrClosedWindowDropsFrames still
    // stores into it after the window is deleted.
    return FrameWindowTable::Find(w.Handle());
}
}

class TestDdraw : public QObject
{
    Q_OBJECT
private slots:
    // Expected sizes are w*h luma plus two chroma planes of ceil(w/2) by ceil(h/2): CIF gives
    // 101376 + 2*25344 = 152064, D1 gives 405504 + 2*101376 = 608256, and 5x3 rounds chroma up to
    // 3x2, giving 15 + 12 = 27; a zero width gives 0.
    void packedLayout_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("bytes");
        QTest::newRow("CIF") << 352 << 288 << 152064;
        QTest::newRow("D1") << 704 << 576 << 608256;
        QTest::newRow("odd") << 5 << 3 << 5 * 3 + 2 * 3 * 2;
        QTest::newRow("empty") << 0 << 10 << 0;
    }
    void packedLayout()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, bytes);
        QCOMPARE(int(I420Picture::PackedSize(w, h)), bytes);
        // One byte more than the packed size, which also keeps the buffer non-empty for the empty
        // row, so FromPacked gets a real pointer and validity rests on the zero width alone.
        std::vector<uint8_t> buf(size_t(bytes) + 1);
        const I420Picture p = I420Picture::FromPacked(buf.data(), w, h);
        QCOMPARE(p.IsValid(), bytes > 0);
        if (bytes > 0)
            QCOMPARE(int(p.v + p.vStride * I420Picture::ChromaHeight(h) - buf.data()), bytes);
    }

    void convertsBarsWithScaling_data()
    {
        QTest::addColumn<QSize>("target");
        QTest::newRow("same size") << QSize(352, 288);
        QTest::newRow("shrunk") << QSize(160, 120);
        QTest::newRow("stretched") << QSize(1000, 700);
    }
    void convertsBarsWithScaling()
    {
        QFETCH(QSize, target);
        const auto bytes = SyntheticI420::Make(352, 288, 0, false);
        QImage image(target, QImage::Format_RGB32);
        I420Converter converter;
        QVERIFY(converter.Convert(I420Picture::FromPacked(bytes.data(), 352, 288), QRect(), image));
        for (int bar = 0; bar < 4; ++bar) {
            // Samples the middle of each quarter at half height: x = width*(2*bar+1)/8, so at 160
            // wide the points are 20, 60, 100 and 140.
            const QRgb px = image.pixel(target.width() * (2 * bar + 1) / 8, target.height() / 2);
            QVERIFY2(SyntheticI420::Near(px, SyntheticI420::BarColour(bar)),
                     qPrintable(QString("bar %1: %2").arg(bar).arg(px, 8, 16)));
        }
    }

    void convertsOnlySourceRegion()
    {
        const auto bytes = SyntheticI420::Make(352, 288, 0, false);
        QImage image(200, 100, QImage::Format_RGB32);
        I420Converter converter;
        // The last quarter is the blue bar: zoomed in, it fills the whole image.
        QVERIFY(converter.Convert(I420Picture::FromPacked(bytes.data(), 352, 288), QRect(264, 0, 88, 144), image));
        // Two corners sampled two pixels in, and the centre.
        for (QPoint at : {QPoint(2, 2), QPoint(100, 50), QPoint(197, 97)})
            QVERIFY(SyntheticI420::Near(image.pixel(at), Qt::blue));
    }

    // Expected clipping to 352x288. An odd corner moves down to even coordinates while the far
    // edge is kept: 11,21 with 99x49 ends at 110,70, so it becomes 10,20 with 100x50. 300+500 is
    // cut to 352 and 250+500 to 288, giving 52x38. A negative corner is cut to 0, leaving 50x50.
    void sourceRectClipped_data()
    {
        QTest::addColumn<QRect>("asked");
        QTest::addColumn<QRect>("used");
        QTest::newRow("none") << QRect() << QRect(0, 0, 352, 288);
        QTest::newRow("inside") << QRect(10, 20, 100, 50) << QRect(10, 20, 100, 50);
        QTest::newRow("odd corner evened") << QRect(11, 21, 99, 49) << QRect(10, 20, 100, 50);
        QTest::newRow("past the edge") << QRect(300, 250, 500, 500) << QRect(300, 250, 52, 38);
        QTest::newRow("outside") << QRect(400, 300, 10, 10) << QRect();
        QTest::newRow("negative") << QRect(-50, -50, 100, 100) << QRect(0, 0, 50, 50);
    }
    void sourceRectClipped()
    {
        QFETCH(QRect, asked);
        QFETCH(QRect, used);
        // Only width and height are set, since SourceRect is expected to need the picture's size
        // alone, not its planes.
        I420Picture p;
        p.width = 352;
        p.height = 288;
        QCOMPARE(I420Converter::SourceRect(p, asked), used);
    }

    void convertRejectsBadInput()
    {
        const auto bytes = SyntheticI420::Make(64, 32, 0);
        I420Converter converter;
        QImage image(10, 10, QImage::Format_RGB32);
        // Four refusals are expected: no data pointer, zero width, a source rect wholly outside
        // the 64x32 picture, and a target image that is not RGB32.
        QVERIFY(!converter.Convert(I420Picture::FromPacked(nullptr, 64, 32), QRect(), image));
        QVERIFY(!converter.Convert(I420Picture::FromPacked(bytes.data(), 0, 32), QRect(), image));
        QVERIFY(!converter.Convert(I420Picture::FromPacked(bytes.data(), 64, 32), QRect(100, 100, 4, 4), image));
        QImage wrong(10, 10, QImage::Format_RGB888);
        QVERIFY(!converter.Convert(I420Picture::FromPacked(bytes.data(), 64, 32), QRect(), wrong));
    }

    void handlesAreFoundUntilTheWindowGoes()
    {
        // Made on the heap so the two windows can be deleted in a chosen order.
        auto *a = new FrameWindow;
        auto *b = new FrameWindow;
        const intptr_t ha = a->Handle(), hb = b->Handle();
        QVERIFY(ha != 0 && hb != 0 && ha != hb);
        QVERIFY(FrameWindowTable::Find(ha));
        delete a;
        QVERIFY(!FrameWindowTable::Find(ha));
        QVERIFY(FrameWindowTable::Find(hb));
        FrameWindow c;
        QVERIFY(c.Handle() != ha); // never reused: a stale handle finds nothing
        delete b;
        // Handle 0 is expected to match no window.
        QVERIFY(!FrameWindowTable::Find(0));
    }

    void frameFromThreadIsPaintedAtWindowSize()
    {
        FrameWindow w;
        const auto target = showWindow(w, 320, 240);
        QVERIFY(target);
        const auto bytes = SyntheticI420::Make(352, 288, 0);
        QVERIFY(storeFromThread(*target, bytes, 352, 288));
        // The frame is converted to the window's 320x240 when stored, not to the picture's
        // 352x288.
        QCOMPARE(w.CurrentFrame().size(), QSize(320, 240));
        // At 320 wide the quarters are 0..79, 80..159, 160..239 and 240..319, so x 200 and x 300
        // fall in the third and fourth bars.
        QVERIFY(SyntheticI420::Near(w.CurrentFrame().pixel(200, 60), Qt::green));
        const QImage shown = w.grab().toImage();
        QVERIFY(SyntheticI420::Near(shown.pixel(200, 60), Qt::green));
        QVERIFY(SyntheticI420::Near(shown.pixel(300, 60), Qt::blue));

        // The block moves, so the next frame differs.
        const QImage before = w.CurrentFrame();
        QVERIFY(storeFromThread(*target, SyntheticI420::Make(352, 288, 5), 352, 288));
        QVERIFY(w.CurrentFrame() != before);

        // After a resize the next frame follows the new size.
        w.resize(100, 80);
        QVERIFY(storeFromThread(*target, bytes, 352, 288));
        QCOMPARE(w.CurrentFrame().size(), QSize(100, 80));
    }

    // The overlay travels with the frame but is drawn only when the window paints. The rectangle
    // runs from (20,30) to (120,130), so (20,80) lies on its left edge and (70,130) on its bottom
    // edge, while (70,80) lies inside it.
    void overlaysPaintedInGuiThread()
    {
        FrameWindow w;
        const auto target = showWindow(w, 320, 240);
        QVERIFY(target);
        FrameOverlay overlay;
        overlay.drawRect = true;
        overlay.rectFrom = QPoint(20, 30);
        overlay.rectTo = QPoint(120, 130);
        overlay.drawBack = paintRedCorner;
        overlay.drawBackUser = 10;
        g_drawBackCalls = 0;
        QVERIFY(storeFromThread(*target, SyntheticI420::Make(352, 288, 0, false), 352, 288, overlay));
        QCOMPARE(g_drawBackCalls.load(), 0); // nothing drawn outside the GUI thread
        // grab() paints the window on this thread, the application's, which is where the draw-back
        // has to run.
        const QImage shown = w.grab().toImage();
        QVERIFY(g_drawBackCalls > 0);
        QVERIFY(g_drawBackInGui);
        // The 10x10 red square from drawBackUser covers (5,5).
        QCOMPARE(QColor(shown.pixel(5, 5)), QColor(Qt::red));
        QCOMPARE(QColor(shown.pixel(20, 80)), QColor(0, 255, 0));     // left edge
        QCOMPARE(QColor(shown.pixel(70, 130)), QColor(0, 255, 0));    // bottom edge
        QVERIFY(SyntheticI420::Near(shown.pixel(70, 80), Qt::white)); // inside stays picture
        // The frame buffer itself holds only the picture.
        QVERIFY(SyntheticI420::Near(w.CurrentFrame().pixel(20, 80), Qt::white));
    }

    void windowShowsBlackOrScaledFrameUntilNextPicture()
    {
        FrameWindow w;
        const auto target = showWindow(w, 64, 64);
        QVERIFY(target);
        // No picture yet: black.
        QCOMPARE(QColor(w.grab().toImage().pixel(32, 32)), QColor(Qt::black));
        QVERIFY(storeFromThread(*target, SyntheticI420::Make(64, 64, 0, false), 64, 64));
        // Grown before the next picture: the last frame is stretched over all of it.
        w.resize(128, 128);
        const QImage shown = w.grab().toImage();
        QCOMPARE(shown.size(), QSize(128, 128));
        // At 128 wide, x 10 is in the first quarter and x 120 in the last, so the stretched old
        // frame keeps its left and right bars.
        QVERIFY(SyntheticI420::Near(shown.pixel(10, 120), Qt::white));
        QVERIFY(SyntheticI420::Near(shown.pixel(120, 120), Qt::blue));
    }

    // Two threads store 50 pictures each while this thread grabs 20 times, so stores and paints
    // overlap; all 100 stores must succeed and be counted.
    void picturesFromTwoThreadsAtOnceAreAllKept()
    {
        FrameWindow w;
        const auto target = showWindow(w, 160, 120);
        QVERIFY(target);
        const auto bytes = SyntheticI420::Make(352, 288, 0);
        const int perThread = 50;
        std::atomic<int> stored{0};
        auto feed = [&] {
            I420Converter converter;
            for (int i = 0; i < perThread; ++i)
                stored +=
                    target->Store(converter, I420Picture::FromPacked(bytes.data(), 352, 288), QRect(), FrameOverlay())
                    ? 1
                    : 0;
        };
        std::thread a(feed), b(feed);
        // Grabs run while the feeders store, to overlap painting with Store.
        for (int i = 0; i < 20; ++i)
            w.grab();
        a.join();
        b.join();
        QCOMPARE(stored.load(), 2 * perThread);
        QCOMPARE(target->FrameCount(), quint64(2 * perThread));
        QCOMPARE(w.CurrentFrame().size(), QSize(160, 120));
        // At 160 wide, x 100 lies in the third quarter (80..119), the same bar checked at (200,60)
        // in the 320-wide case.
        QVERIFY(SyntheticI420::Near(w.CurrentFrame().pixel(100, 30), Qt::green));
    }

    void repaintRequestedAfterStore()
    {
        FrameWindow w;
        const auto target = showWindow(w, 64, 64);
        QVERIFY(target);
        QVERIFY(storeFromThread(*target, SyntheticI420::Make(64, 64, 0, false), 64, 64));
        // The posted request reaches the window through the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(SyntheticI420::Near(w.grab().toImage().pixel(4, 4), Qt::white), 10000);
    }

    // Stores are expected to fail before the first show(), after hide() and after the window is
    // deleted; only the one store between show() and hide() counts.
    void hiddenOrClosedWindowDropsFrames()
    {
        auto *w = new FrameWindow;
        w->resize(64, 64);
        // Looked up before show(), so the target exists for a window that was never shown.
        auto target = FrameWindowTable::Find(w->Handle());
        const auto bytes = SyntheticI420::Make(64, 64, 0);
        QVERIFY(!storeFromThread(*target, bytes, 64, 64)); // never shown
        w->show();
        // Expected to succeed right after show(), without waiting for exposure.
        QVERIFY(storeFromThread(*target, bytes, 64, 64));
        w->hide();
        QVERIFY(!storeFromThread(*target, bytes, 64, 64));
        w->show();
        delete w;
        QVERIFY(!storeFromThread(*target, bytes, 64, 64)); // the target outlives it, quietly
        QCOMPARE(target->FrameCount(), quint64(1));
    }

    void savesCurrentFrameAsPng()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("frame.png");
        FrameWindow w;
        w.resize(176, 144);
        w.show();
        QVERIFY(!SaveFramePng(w.Handle(), path)); // nothing drawn yet
        QVERIFY(storeFromThread(*FrameWindowTable::Find(w.Handle()), SyntheticI420::Make(352, 288, 0), 352, 288));
        QVERIFY(SaveFramePng(w.Handle(), path));
        const QImage read(path);
        QCOMPARE(read.size(), QSize(176, 144));
        QVERIFY(SyntheticI420::Near(read.pixel(10, 10), Qt::white));
        // A handle that no window has, -5, is refused.
        QVERIFY(!SaveFramePng(-5, path));
    }

    // Monitors span x 0..1919, 1920..3199 and -1600..-1. The rows follow the largest overlap: the
    // 1800 window has 120 px on the primary and 200 on the right, so it picks right. With no
    // overlap they pick the nearest monitor: -3000 wide 1300 ends at -1700, 100 px short of the
    // left one.
    void monitorOfWindow_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<int>("monitor");
        QTest::newRow("on primary") << QRect(100, 100, 320, 240) << 0;
        QTest::newRow("on right") << QRect(2000, 100, 320, 240) << 1;
        QTest::newRow("mostly right") << QRect(1800, 100, 320, 240) << 1;
        QTest::newRow("on left") << QRect(-1000, 100, 320, 240) << 2;
        QTest::newRow("partly off left") << QRect(-3000, 100, 1300, 240) << 2;
        QTest::newRow("off everything, below") << QRect(100, 5000, 10, 10) << 0;
        QTest::newRow("off everything, far right") << QRect(9000, 100, 10, 10) << 1;
    }
    void monitorOfWindow()
    {
        QFETCH(QRect, window);
        QFETCH(int, monitor);
        const QVector<MonitorDevice> monitors = {
            {"primary", QRect(0, 0, 1920, 1080)},
            {"right", QRect(1920, 0, 1280, 1024)},
            {"left", QRect(-1600, 0, 1600, 900)},
        };
        QCOMPARE(ScreenList::MonitorOf(monitors, window), monitor);
        // An empty list gives -1.
        QCOMPARE(ScreenList::MonitorOf({}, window), -1);
    }

    void screensCapturedOnlyInGuiThread()
    {
        QVector<MonitorDevice> found;
        QVERIFY(ScreenList::Capture(found));
        QVERIFY(!found.isEmpty());
        // The first captured screen is expected to be the primary.
        QCOMPARE(found.first().geometry, QGuiApplication::primaryScreen()->geometry());
        // Starts true, so a thread that never assigns it fails the check.
        bool elsewhere = true;
        std::thread t([&] {
            QVector<MonitorDevice> other;
            elsewhere = ScreenList::Capture(other);
        });
        t.join();
        QVERIFY(!elsewhere);
    }
};

QTEST_MAIN(TestDdraw)
#include "TestDdraw.moc"
