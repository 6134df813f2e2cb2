/*
 * Drives NewPlayer as decode channels do. The Window helper shows a FrameWindow, wraps it in a
 * DecodeWndRef and enters it with EmitAddWindow and EmitPlayWindow. Decoder threads call
 * ResizeWindow and, only on 0, InputFrame with synthetic I420 pictures, and the tests count what
 * the window draws. The Emit calls run at once on the GUI thread, but from a worker they are
 * queued, each holding one reference on the record until delivered or dropped. The remaining tests
 * cover Stopped, Playing, Paused and Held states, buffer length checks, shared picture ownership,
 * zoom regions, overlays and renderer retries.
 */
#include <QPainter>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "decode/CWndInfo.h"
#include "decode/DecodeWndRef.h"
#include "decode/NewPlayer.h"
#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/ddraw/FrameWindowTable.h"
#include "platform/ddraw/SyntheticI420.h"

namespace {
// Draw-back callback handed to the player as a void pointer: dc is used as a QPainter and user as
// the side of a red square at the origin, so 8 paints the 8x8 corner the overlay test samples at
// (3,3).
void paintRedCorner(void *dc, long user)
{
    static_cast<QPainter *>(dc)->fillRect(QRect(0, 0, int(user), int(user)), Qt::red);
}

// One video window shown offscreen and entered in a player, as a decode channel's AddWindow does.
struct Window
{
    std::unique_ptr<FrameWindow> widget;
    DecodeWndRef *ref = nullptr;
    NewPlayer *player = nullptr;

    // The record starts with one reference, the helper's own; passing play as false leaves the
    // window Stopped after the add.
    Window(NewPlayer &p, QSize size = QSize(320, 240), bool play = true) : widget(new FrameWindow), player(&p)
    {
        widget->resize(size);
        widget->show();
        ref = DecodeWndRef::Create(widget.get(), 1);
        p.EmitAddWindow(ref);
        if (play)
            p.EmitPlayWindow(ref);
    }
    // Teardown order matters: the window is stopped and removed from the player before the
    // helper's reference is released, so the record outlives every player call on it.
    ~Window()
    {
        player->StopWindow(ref);
        player->EmitRemoveWindow(ref);
        DecodeWndRef::Release(ref);
    }
    // The widget must be shown and entered in FrameWindowTable, because the result of Find is
    // dereferenced directly.
    quint64 Frames() const { return FrameWindowTable::Find(widget->Handle())->FrameCount(); }
    QImage Frame() const { return widget->CurrentFrame(); }
};

// What a decode channel does with each decoded picture, in a thread of its own.
void deliver(NewPlayer &p, DecodeWndRef *ref, int w, int h, int frame)
{
    // The frame number varies the synthetic picture, so successive deliveries differ; when the
    // resize is refused the picture is not handed over at all.
    const auto bytes = SyntheticI420::Make(w, h, frame);
    if (p.ResizeWindow(ref, w, h) == 0)
        p.InputFrame(ref, bytes.data(), int(bytes.size()));
}

void deliverFromThread(NewPlayer &p, DecodeWndRef *ref, int w, int h, int frame = 0)
{
    // Joined before returning, so callers can read the frame count at once; the tests below expect
    // it to be updated by the time InputFrame returns.
    std::thread t(deliver, std::ref(p), ref, w, h, frame);
    t.join();
}
}

class TestNewPlayer : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Long intervals keep the redraw, retry and hold timers from firing during a test; they
        // are set again before each test because some tests shorten them to 20 ms.
        CWndInfo::SetRedrawIntervalMs(1000);
        CWndInfo::SetRetryIntervalMs(5000);
        NewPlayer::SetHoldIntervalMs(1000);
    }

    void sharedPlayerLivesInGuiThread()
    {
        NewPlayer *shared = nullptr;
        // The first call to GetInstance comes from a worker thread, yet the instance must belong
        // to the application's thread, and later calls must return the same object.
        std::thread([&] { shared = NewPlayer::GetInstance(); }).join();
        QCOMPARE(shared->thread(), qApp->thread());
        QCOMPARE(NewPlayer::GetInstance(), shared);
    }

    void framesFromSeveralThreadsReachTheirWindows()
    {
        NewPlayer player;
        // Picture i is shown in window i, so every size is scaled: for example a 704x576 picture
        // drawn into a 200x150 window.
        const QSize pictures[4] = {{352, 288}, {704, 576}, {176, 144}, {640, 480}};
        const QSize windows[4] = {{320, 240}, {200, 150}, {400, 300}, {640, 480}};
        std::vector<std::unique_ptr<Window>> shown;
        for (const QSize &s : windows)
            shown.emplace_back(new Window(player, s));
        std::atomic<bool> stop{false};
        std::vector<std::thread> decoders;
        decoders.reserve(4);
        for (int i = 0; i < 4; ++i) {
            // Each decoder thread takes its index by value and everything else by reference,
            // delivering numbered frames until stop is set.
            decoders.emplace_back([&, i] {
                for (int frame = 0; !stop; ++frame)
                    deliver(player, shown[i]->ref, pictures[i].width(), pictures[i].height(), frame);
            });
        }
        for (int i = 0; i < 4; ++i) {
            // After more than three frames, the drawn image must have the window's size, with
            // white at one eighth of the width and green at five eighths on row 4 (x 40 and 200
            // for a 320-wide window). A later, different frame then shows the pictures keep
            // changing.
            QTRY_VERIFY_WITH_TIMEOUT(shown[i]->Frames() > 3, 30000);
            const QImage first = shown[i]->Frame();
            QCOMPARE(first.size(), windows[i]);
            QVERIFY(SyntheticI420::Near(first.pixel(windows[i].width() / 8, 4), Qt::white));
            QVERIFY(SyntheticI420::Near(first.pixel(windows[i].width() * 5 / 8, 4), Qt::green));
            QTRY_VERIFY_WITH_TIMEOUT(shown[i]->Frame() != first, 30000);
        }
        // Threads read stop once per frame, so setting it before the joins lets each loop end
        // after at most one more delivery.
        stop = true;
        for (auto &t : decoders)
            t.join();
    }

    void framesBeforePlayAreDropped()
    {
        NewPlayer player;
        Window w(player, QSize(160, 120), false);
        // A window entered without play stays Stopped and its frames are dropped; EmitPlayWindow
        // on the GUI thread switches it to Playing at once, and the next frame counts.
        QCOMPARE(player.WindowState(w.ref), int(CWndInfo::Stopped));
        deliverFromThread(player, w.ref, 352, 288);
        QCOMPARE(w.Frames(), quint64(0));
        player.EmitPlayWindow(w.ref);
        QCOMPARE(player.WindowState(w.ref), int(CWndInfo::Playing));
        deliverFromThread(player, w.ref, 352, 288);
        QCOMPARE(w.Frames(), quint64(1));
    }

    void stoppedWindowDrawsNothing()
    {
        NewPlayer player;
        Window w(player);
        QCOMPARE(player.StopWindow(w.ref), 0);
        QCOMPARE(player.WindowState(w.ref), int(CWndInfo::Stopped));
        deliverFromThread(player, w.ref, 352, 288);
        QCOMPARE(w.Frames(), quint64(0));
        // A record with a null widget is never added: StopWindow reports -1, while ResizeWindow
        // returns 0, so deliver would still reach InputFrame, which must ignore it. 150 bytes is a
        // 10x10 I420 picture (100 luma plus 2 x 25 chroma).
        DecodeWndRef *unknown = DecodeWndRef::Create(nullptr, 1);
        QCOMPARE(player.StopWindow(unknown), -1);
        QCOMPARE(player.ResizeWindow(unknown, 10, 10), 0);
        player.InputFrame(unknown, SyntheticI420::Make(10, 10, 0).data(), 150);
        DecodeWndRef::Release(unknown);
    }

    void removedWindowIsForgotten()
    {
        NewPlayer player;
        auto w = std::make_unique<Window>(player);
        DecodeWndRef *ref = w->ref;
        // The extra reference keeps the record alive after the helper's destructor releases its
        // own, so the test can check that the player has forgotten it and that a later delivery
        // does nothing.
        DecodeWndRef::AddRef(ref);
        w.reset();
        QCOMPARE(player.WindowState(ref), -1);
        deliverFromThread(player, ref, 352, 288);
        DecodeWndRef::Release(ref);
    }

    void pausedWindowRedrawsLastPicture()
    {
        // With a 20 ms redraw interval, the frame count of a paused window keeps rising without
        // new input, because the last picture is drawn again.
        CWndInfo::SetRedrawIntervalMs(20);
        NewPlayer player;
        Window w(player);
        deliverFromThread(player, w.ref, 352, 288);
        player.EmitPauseWindow(w.ref);
        QCOMPARE(player.WindowState(w.ref), int(CWndInfo::Paused));
        const quint64 before = w.Frames();
        QTRY_VERIFY_WITH_TIMEOUT(w.Frames() > before + 2, 30000);
        // Pausing again resumes, and the redraws stop.
        player.EmitPauseWindow(w.ref);
        QCOMPARE(player.WindowState(w.ref), int(CWndInfo::Playing));
    }

    void pauseFromWorkerThreadArrivesQueued()
    {
        NewPlayer player;
        Window w(player);
        std::thread t([&] { player.EmitPauseWindow(w.ref); });
        t.join();
        // 2 is the Create reference plus the one held by the signal queued from the worker; once
        // the event loop delivers it, the count drops back to 1.
        QCOMPARE(w.ref->refs.load(), 2); // the queued signal holds the record
        QTRY_COMPARE_WITH_TIMEOUT(player.WindowState(w.ref), int(CWndInfo::Paused), 30000);
        QCOMPARE(w.ref->refs.load(), 1);
    }

    // Events still queued when the application ends are deleted undelivered, as removePostedEvents
    // does here; the references their signals held go back all the same.
    void droppedQueuedSignalsGiveTheirReferencesBack()
    {
        NewPlayer player;
        DecodeWndRef *ref = DecodeWndRef::Create(nullptr, 1);
        std::thread t([&] {
            player.EmitAddWindow(ref);
            player.EmitPlayWindow(ref);
            player.EmitPauseWindow(ref);
            player.EmitSetDrawBack(ref, reinterpret_cast<void *>(paintRedCorner), 8);
            player.EmitRemoveWindow(ref);
        });
        t.join();
        // Each of the five queued signals holds one reference on top of Create's, giving 6;
        // deleting the undelivered events must bring the count back to 1.
        QCOMPARE(ref->refs.load(), 6);
        QCoreApplication::removePostedEvents(&player);
        QCOMPARE(ref->refs.load(), 1);
        DecodeWndRef::Release(ref);
    }

    // A channel's window taken off in the GUI thread (its remove runs at once) while the add made in
    // a module thread is still queued: the late add keeps no window on a record nobody owns.
    void windowThatLeftBeforeItsQueuedAddIsNotKept()
    {
        NewPlayer player;
        FrameWindow widget;
        widget.resize(320, 240);
        widget.show();
        DecodeWndRef *ref = DecodeWndRef::Create(&widget, 1);
        std::thread t([&] {
            player.EmitAddWindow(ref);
            player.EmitPlayWindow(ref);
        });
        t.join();
        ref->left = true; // as the channel marks a window it lets go
        // The stop and remove from the GUI thread run immediately, before the queued add and play;
        // sendPostedEvents then delivers those late signals, which must not bring back a window
        // marked as left.
        player.StopWindow(ref);
        player.EmitRemoveWindow(ref);
        QCoreApplication::sendPostedEvents(&player);
        QCOMPARE(player.WindowState(ref), -1);
        QCOMPARE(ref->refs.load(), 1);
        DecodeWndRef::Release(ref);
    }

    void resizeOnlyWhilePlaying_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("result");
        // A playing window refuses non-positive and very large sizes with -1, while a paused
        // window accepts any size with 0.
        QTest::newRow("playing, new size") << false << 704 << 576 << 0;
        QTest::newRow("playing, same size") << false << 352 << 288 << 0;
        QTest::newRow("playing, zero width") << false << 0 << 288 << -1;
        QTest::newRow("playing, negative") << false << 352 << -2 << -1;
        QTest::newRow("playing, absurd") << false << 100000 << 100000 << -1;
        QTest::newRow("paused, new size") << true << 704 << 576 << 0;
        QTest::newRow("paused, zero width") << true << 0 << 288 << 0;
    }
    void resizeOnlyWhilePlaying()
    {
        QFETCH(bool, paused);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, result);
        NewPlayer player;
        Window win(player);
        if (paused)
            player.EmitPauseWindow(win.ref);
        QCOMPARE(player.ResizeWindow(win.ref, w, h), result);
        // A D1 picture to a paused window is read with the stored size, within its bytes.
        const auto bytes = SyntheticI420::Make(704, 576, 0);
        player.InputFrame(win.ref, bytes.data(), int(bytes.size()));
        // At least one frame is drawn in every row, including those where the resize was refused.
        QVERIFY(win.Frames() >= 1);
    }

    void shortBuffersAreNotDrawn_data()
    {
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("drawn");
        // extra is added to the size of a 352x288 I420 picture, 152064 bytes: -1 leaves 152063 and
        // -152000 leaves 64, both too short to draw.
        QTest::newRow("exact") << 0 << true;
        QTest::newRow("longer than a picture") << 5000 << true;
        QTest::newRow("one byte short") << -1 << false;
        QTest::newRow("only a few bytes") << -152000 << false;
    }
    void shortBuffersAreNotDrawn()
    {
        QFETCH(int, extra);
        QFETCH(bool, drawn);
        NewPlayer player;
        Window w(player);
        // A buffer of exactly `count` bytes, so ASan sees any read past it.
        const auto picture = SyntheticI420::Make(352, 288, 0);
        const int count = int(picture.size()) + extra;
        // The buffer is zero-filled and receives min(count, picture size) bytes, so a longer
        // buffer is the picture followed by zeros.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[size_t(count)]());
        std::memcpy(exact.get(), picture.data(), size_t(std::min<int>(count, int(picture.size()))));
        std::thread t([&] { player.InputFrame(w.ref, exact.get(), count); });
        t.join();
        QCOMPARE(w.Frames(), quint64(drawn ? 1 : 0));
    }

    // A picture shared with its decoder is kept as it is, never copied or written into, and let go
    // when the next one comes or the window goes.
    void sharedPicturesAreKeptNotCopied()
    {
        CWndInfo::SetRedrawIntervalMs(20);
        NewPlayer player;
        auto w = std::make_unique<Window>(player);
        const auto bytes = SyntheticI420::Make(352, 288, 0);
        const int count = int(bytes.size());
        auto share = [&](int frame) {
            const auto made = SyntheticI420::Make(352, 288, frame);
            // Each call copies a synthetic picture into a heap array with an array deleter and
            // returns it as const, so use_count shows whether the player still holds it.
            std::shared_ptr<uint8_t> picture(new uint8_t[made.size()], std::default_delete<uint8_t[]>());
            std::memcpy(picture.get(), made.data(), made.size());
            return std::shared_ptr<const uint8_t>(picture);
        };
        const auto first = share(0), second = share(1);
        std::thread([&] { player.InputFrame(w->ref, first, count); }).join();
        // A count of 2 means the player kept a reference to the picture rather than a copy.
        QCOMPARE(first.use_count(), 2L);
        QCOMPARE(w->Frames(), quint64(1));
        // The paused window's redraw reads the kept picture.
        player.EmitPauseWindow(w->ref);
        const quint64 drawn = w->Frames();
        QTRY_VERIFY_WITH_TIMEOUT(w->Frames() > drawn + 2, 30000);
        player.EmitPauseWindow(w->ref);
        std::thread([&] { player.InputFrame(w->ref, second, count); }).join();
        // The second picture replaces the first in the window, so the player lets go of the first
        // and holds the second.
        QCOMPARE(first.use_count(), 1L);
        QCOMPARE(second.use_count(), 2L);
        // Bytes lent for the call only are copied into the window's own picture, not into the shared one.
        const auto lent = SyntheticI420::Make(352, 288, 7);
        std::thread([&] { player.InputFrame(w->ref, lent.data(), count); }).join();
        // Lent bytes are copied into a picture the window owns, so the player drops the shared
        // second picture, and neither shared buffer is written into.
        QCOMPARE(second.use_count(), 1L);
        QVERIFY(std::equal(bytes.begin(), bytes.end(), first.get()));
        QVERIFY(std::memcmp(second.get(), lent.data(), lent.size()) != 0);
        // A shared picture shorter than the window's is copied, as lent bytes are.
        std::thread([&] { player.InputFrame(w->ref, second, count - 1); }).join();
        // A shared buffer one byte short is copied like lent bytes, so it is not held.
        QCOMPARE(second.use_count(), 1L);
        std::thread([&] { player.InputFrame(w->ref, first, count); }).join();
        QCOMPARE(first.use_count(), 2L);
        w.reset();
        // Removing the window releases the kept picture, possibly later on the event loop, hence
        // the timed wait.
        QTRY_COMPARE_WITH_TIMEOUT(first.use_count(), 1L, 30000);
    }

    void zoomRegionTwiceReturnsToWholePicture()
    {
        NewPlayer player;
        Window w(player, QSize(320, 240));
        // The top-right quarter of the window: the blue bar of the picture, stretched.
        player.SetDisplayRegion(w.ref, QPoint(240, 0), QPoint(320, 120), true);
        deliverFromThread(player, w.ref, 352, 288);
        QVERIFY(SyntheticI420::Near(w.Frame().pixel(10, 10), Qt::blue));
        QVERIFY(SyntheticI420::Near(w.Frame().pixel(310, 230), Qt::blue));
        // Setting the same region a second time returns to the whole picture, where the top-left
        // corner is white.
        player.SetDisplayRegion(w.ref, QPoint(240, 0), QPoint(320, 120), true);
        deliverFromThread(player, w.ref, 352, 288);
        QVERIFY(SyntheticI420::Near(w.Frame().pixel(10, 10), Qt::white));
        // Disabling clears it too; a region past the window is clipped to the picture.
        player.SetDisplayRegion(w.ref, QPoint(160, 0), QPoint(5000, 5000), true);
        deliverFromThread(player, w.ref, 352, 288);
        QVERIFY(SyntheticI420::Near(w.Frame().pixel(310, 10), Qt::blue));
        player.SetDisplayRegion(w.ref, QPoint(), QPoint(), false);
        deliverFromThread(player, w.ref, 352, 288);
        QVERIFY(SyntheticI420::Near(w.Frame().pixel(10, 10), Qt::white));
    }

    void overlaysSetFromWorkerThreadsArePainted()
    {
        NewPlayer player;
        Window w(player, QSize(320, 240));
        std::thread t([&] {
            // Both overlays are set from a worker; waiting for the reference count to return to 1
            // ensures the queued draw-back signal has been delivered before the frame is drawn.
            player.EmitSetDrawBack(w.ref, reinterpret_cast<void *>(&paintRedCorner), 8);
            player.SetDrawRect(w.ref, QPoint(40, 40), QPoint(140, 100));
        });
        t.join();
        QTRY_COMPARE_WITH_TIMEOUT(w.ref->refs.load(), 1, 30000);
        deliverFromThread(player, w.ref, 352, 288);
        const QImage shown = w.widget->grab().toImage();
        // The grab includes the overlays: the callback's red square at (3,3), pure green on the
        // rubber band's left edge at x 40, and the picture's white left of the band at (20,70).
        QCOMPARE(QColor(shown.pixel(3, 3)), QColor(Qt::red));
        QCOMPARE(QColor(shown.pixel(40, 70)), QColor(0, 255, 0));
        QVERIFY(SyntheticI420::Near(shown.pixel(20, 70), Qt::white));
        // Equal corners switch the rubber band off.
        player.SetDrawRect(w.ref, QPoint(40, 40), QPoint(40, 40));
        deliverFromThread(player, w.ref, 352, 288);
        QVERIFY(SyntheticI420::Near(w.widget->grab().toImage().pixel(40, 70), Qt::white));
    }

    void maximiseBringsEveryWindowBackPlaying()
    {
        // With a 20 ms hold, WinMaxPause puts the playing and paused windows into Held, and after
        // the hold all three windows, including the stopped one, come back Playing.
        NewPlayer::SetHoldIntervalMs(20);
        NewPlayer player;
        Window paused(player), stopped(player), playing(player);
        player.EmitPauseWindow(paused.ref);
        player.StopWindow(stopped.ref);
        player.WinMaxPause();
        QCOMPARE(player.WindowState(playing.ref), int(CWndInfo::Held));
        QCOMPARE(player.WindowState(paused.ref), int(CWndInfo::Held));
        for (Window *w : {&paused, &stopped, &playing})
            QTRY_COMPARE_WITH_TIMEOUT(player.WindowState(w->ref), int(CWndInfo::Playing), 30000);
    }

    void rendererRetriedWithoutBlocking()
    {
        CWndInfo::SetRetryIntervalMs(20);
        NewPlayer player;
        // A window object that has no drawing surface yet: the renderer cannot start.
        QWidget container;
        container.resize(200, 100);
        container.show();
        DecodeWndRef *ref = DecodeWndRef::Create(&container, 1);
        player.EmitAddWindow(ref);
        player.EmitPlayWindow(ref); // returns at once
        QCOMPARE(player.WindowState(ref), int(CWndInfo::Stopped));
        QTest::qWait(50); // a few failed retries run on the event loop
        auto *surface = new FrameWindow(&container);
        surface->resize(200, 100);
        surface->show();
        // Once a FrameWindow child exists, a retry succeeds, and the frame is then scaled to the
        // child's 200x100.
        QTRY_COMPARE_WITH_TIMEOUT(player.WindowState(ref), int(CWndInfo::Playing), 30000);
        deliverFromThread(player, ref, 352, 288);
        QCOMPARE(surface->CurrentFrame().size(), QSize(200, 100));
        player.EmitRemoveWindow(ref);
        // No helper owns this record, so the test removes the window and releases the reference
        // from Create itself.
        DecodeWndRef::Release(ref);
    }
};

QTEST_MAIN(TestNewPlayer)
#include "TestNewPlayer.moc"
