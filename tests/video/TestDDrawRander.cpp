/*
 * Checks a renderer that draws I420 pictures into a frame window. Init finds the window by widget
 * or by handle, and Render or RenderPicture scales a picture into that window's current frame,
 * which the tests read back pixel by pixel. Fixture pairs a shown window with a renderer set up
 * for a 352x288 picture, and FrameWindowTable counts the frames each window has taken, so a test
 * sees whether a call drew. Pictures are SyntheticI420 colour bars, checked with its Near. Other
 * tests cover bad input, hidden, minimised or destroyed windows, padded rows and clipped regions.
 */
#include <QtTest>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "decode/DDrawRander.h"
#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/ddraw/FrameWindowTable.h"
#include "platform/ddraw/SyntheticI420.h"

namespace {
// The renderer of one shown window, with the picture it was set up for.
struct Fixture
{
    // Declared before the renderer, so the renderer is destroyed first.
    FrameWindow window;
    DDrawRander renderer;
    // The default 320x240 differs from the 352x288 picture, so every drawn frame is scaled.
    Fixture(QSize size = QSize(320, 240))
    {
        window.resize(size);
        window.show();
    }
    // The calls in these tests pass true with a widget pointer and false with a window handle.
    int Init() { return renderer.Init(0, &window, 352, 288, true); }
    quint64 Frames() { return FrameWindowTable::Find(window.Handle())->FrameCount(); }
    // The result starts at -99, so a value the thread never wrote would show. The join keeps the
    // picture and the result alive while the thread uses them.
    int RenderFromThread(const std::vector<uint8_t> &bytes, int w, int h)
    {
        const I420Picture p = I420Picture::FromPacked(bytes.data(), w, h);
        int result = -99;
        std::thread([&] { result = renderer.Render(p.y, p.u, p.v, w, h, nullptr); }).join();
        return result;
    }
};
}

class TestDDrawRander : public QObject
{
    Q_OBJECT
private slots:
    void initFindsTheWindowByWidgetOrHandle()
    {
        Fixture f;
        QCOMPARE(f.Init(), 0);
        QCOMPARE(f.renderer.WindowHandle(), f.window.Handle());
        int w = 0, h = 0;
        f.renderer.GetWindowSize(&w, &h);
        QCOMPARE(QSize(w, h), QSize(320, 240));
        DDrawRander byHandle;
        QCOMPARE(byHandle.Init(0, reinterpret_cast<void *>(f.window.Handle()), 352, 288, false), 0);
        DDrawRander unknown;
        // -7 names no window, and neither a plain QWidget nor null is a frame window, so each of
        // these Init calls gives -1.
        QCOMPARE(unknown.Init(0, reinterpret_cast<void *>(intptr_t(-7)), 352, 288, false), -1);
        QWidget plain;
        QCOMPARE(unknown.Init(0, &plain, 352, 288, true), -1);
        QCOMPARE(unknown.Init(0, nullptr, 352, 288, true), -1);
    }

    void badPicturesDrawNothing_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("nullPlane");
        QTest::newRow("0 x 0") << 0 << 0 << -1;
        QTest::newRow("negative height") << 352 << -288 << -1;
        QTest::newRow("no Y") << 352 << 288 << 0;
        QTest::newRow("no U") << 352 << 288 << 1;
        QTest::newRow("no V") << 352 << 288 << 2;
    }
    void badPicturesDrawNothing()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, nullPlane);
        Fixture f;
        QCOMPARE(f.Init(), 0);
        const auto bytes = SyntheticI420::Make(352, 288, 0);
        I420Picture p = I420Picture::FromPacked(bytes.data(), 352, 288);
        const uint8_t *planes[3] = {p.y, p.u, p.v};
        if (nullPlane >= 0)
            planes[nullPlane] = nullptr;
        // Bad input is not an error: Render still gives 0, and only the frame count shows that
        // nothing was drawn.
        QCOMPARE(f.renderer.Render(planes[0], planes[1], planes[2], w, h, nullptr), 0);
        QCOMPARE(f.Frames(), quint64(0));
    }

    void pictureSizeChangeDrawsTheNewPicture()
    {
        Fixture f;
        QCOMPARE(f.Init(), 0);
        QCOMPARE(f.RenderFromThread(SyntheticI420::Make(352, 288, 0), 352, 288), 0);
        // The second picture has a size other than the one Init was given, yet it is drawn and
        // scaled to the window's 320x240.
        QCOMPARE(f.RenderFromThread(SyntheticI420::Make(704, 576, 0), 704, 576), 0);
        QCOMPARE(f.Frames(), quint64(2));
        QCOMPARE(f.window.CurrentFrame().size(), QSize(320, 240));
        QVERIFY(SyntheticI420::Near(f.window.CurrentFrame().pixel(300, 10), Qt::blue));
    }

    void hiddenOrClosedWindowDropsWithoutError()
    {
        auto f = std::make_unique<Fixture>();
        QCOMPARE(f->Init(), 0);
        const auto bytes = SyntheticI420::Make(352, 288, 0);
        f->window.hide();
        QCOMPARE(f->RenderFromThread(bytes, 352, 288), 0);
        f->window.show();
        f->window.showMinimized();
        QCOMPARE(f->RenderFromThread(bytes, 352, 288), 0);
        QCOMPARE(f->Frames(), quint64(0));
        // The window goes while its renderer lives on.
        DDrawRander orphan;
        QCOMPARE(orphan.Init(0, &f->window, 352, 288, true), 0);
        // Destroying the fixture destroys the window while orphan lives on. A picture of the size
        // orphan was set up for still gives 0.
        f.reset();
        const I420Picture p = I420Picture::FromPacked(bytes.data(), 352, 288);
        QCOMPARE(orphan.Render(p.y, p.u, p.v, 352, 288, nullptr), 0);
        // A new picture size re-initialises, which fails without the window.
        const auto d1 = SyntheticI420::Make(704, 576, 0);
        const I420Picture q = I420Picture::FromPacked(d1.data(), 704, 576);
        QCOMPARE(orphan.Render(q.y, q.u, q.v, 704, 576, nullptr), -1);
    }

    void planesWithStrides()
    {
        Fixture f(QSize(176, 144));
        QCOMPARE(f.Init(), 0);
        // The same bars with 32 bytes of padding after every row, as a decoder delivers them.
        const auto packed = SyntheticI420::Make(352, 288, 0, false);
        const I420Picture src = I420Picture::FromPacked(packed.data(), 352, 288);
        // Each row is copied to a row that many bytes longer. The chroma planes are half width and
        // half height, 176x144, as I420 lays them out.
        const int pad = 32;
        std::vector<uint8_t> y(size_t(352 + pad) * 288, 0), u(size_t(176 + pad) * 144, 0), v(u.size(), 0);
        for (int r = 0; r < 288; ++r)
            std::memcpy(&y[size_t(r) * (352 + pad)], src.y + r * 352, 352);
        for (int r = 0; r < 144; ++r) {
            std::memcpy(&u[size_t(r) * (176 + pad)], src.u + r * 176, 176);
            std::memcpy(&v[size_t(r) * (176 + pad)], src.v + r * 176, 176);
        }
        I420Picture p;
        p.y = y.data();
        p.u = u.data();
        p.v = v.data();
        p.yStride = 352 + pad;
        p.uStride = p.vStride = 176 + pad;
        p.width = 352;
        p.height = 288;
        QCOMPARE(f.renderer.RenderPicture(p, nullptr), 0);
        // Samples the middle of each of four bars at mid height on the 176-wide frame: x is 22,
        // 66, 110 and 154 for bars 0 to 3, and y is 72.
        for (int bar = 0; bar < 4; ++bar)
            QVERIFY(SyntheticI420::Near(f.window.CurrentFrame().pixel(176 * (2 * bar + 1) / 8, 72),
                                        SyntheticI420::BarColour(bar)));
    }

    void regionPastThePictureIsClipped()
    {
        Fixture f(QSize(100, 100));
        QCOMPARE(f.Init(), 0);
        const auto bytes = SyntheticI420::Make(352, 288, 0, false);
        const I420Picture p = I420Picture::FromPacked(bytes.data(), 352, 288);
        // A region running far past the picture is clipped to it and still draws; one lying wholly
        // outside gives -1.
        const DisplayRegion past{300, 100, 9000, 9000};
        QCOMPARE(f.renderer.RenderPicture(p, &past), 0);
        QVERIFY(SyntheticI420::Near(f.window.CurrentFrame().pixel(50, 50), Qt::blue));
        const DisplayRegion outside{5000, 5000, 6000, 6000};
        QCOMPARE(f.renderer.RenderPicture(p, &outside), -1);
    }
};

// QTEST_MAIN makes a full QApplication, which the shown windows need.
QTEST_MAIN(TestDDrawRander)
#include "TestDDrawRander.moc"
