/*
 * Stress-tests the decode-to-window rendering path: four decoder threads push synthetic I420
 * frames and window commands into one NewPlayer while the GUI thread keeps opening and closing
 * windows in six shared slots. Slots is the state both sides share under its mutex; decoders pin a
 * slot's ref with Take and release it after use, while the GUI thread empties a slot under the
 * lock and tears it down outside it. Three steady windows are toggled by the decoders themselves.
 * The test passes once enough frames are delivered and drawn and every FrameWindowTable record is
 * freed after teardown.
 */
#include <QRandomGenerator>
#include <QtTest>
#include <atomic>
#include <memory>
#include <mutex>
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
// Empty callback handed to EmitSetDrawBack, so the draw-back path runs without drawing anything.
void noOverlay(void *, long)
{
}

// What a decode channel does with each decoded picture.
void deliver(NewPlayer &p, DecodeWndRef *ref, int w, int h, int frame)
{
    // A fresh picture is built for each frame number, so consecutive frames differ.
    const auto bytes = SyntheticI420::Make(w, h, frame);
    // The frame goes in only when ResizeWindow returns 0; any other result skips it.
    if (p.ResizeWindow(ref, w, h) == 0)
        p.InputFrame(ref, bytes.data(), int(bytes.size()));
}

// Window slots that the GUI thread opens and closes while decode threads feed whatever is there.
struct Slots
{
    static constexpr int kCount = 6;
    std::mutex mutex; // a standard mutex, so that the thread sanitizer sees it
    // A null entry means the slot is empty; the ref and window at the same index belong together.
    DecodeWndRef *refs[kCount] = {};
    FrameWindow *windows[kCount] = {};

    // Bumps the count under the lock, so the GUI thread, which clears and releases slots under the
    // same lock, cannot free the ref between the read and the AddRef; callers must Release what
    // they get.
    DecodeWndRef *Take(int i)
    {
        std::lock_guard<std::mutex> lock(mutex);
        DecodeWndRef::AddRef(refs[i]);
        return refs[i];
    }
};
}

class TestRenderStress : public QObject
{
    Q_OBJECT
private slots:
    void openAndCloseWhileFramesArrive()
    {
        // Short intervals make the redraw and hold timers fire often during the run.
        CWndInfo::SetRedrawIntervalMs(5);
        NewPlayer::SetHoldIntervalMs(5);
        NewPlayer player;
        Slots pool;
        std::atomic<bool> stop{false};
        std::atomic<int> delivered{0};
        const QSize sizes[3] = {{352, 288}, {176, 144}, {704, 576}};
        // Windows that live through the test, added and removed by the decode threads themselves
        // (their signals reach the GUI thread queued).
        std::vector<std::unique_ptr<FrameWindow>> steady;
        std::vector<DecodeWndRef *> steadyRefs;
        for (int i = 0; i < 3; ++i) {
            steady.emplace_back(new FrameWindow);
            steady.back()->resize(160, 120);
            steady.back()->show();
            steadyRefs.push_back(DecodeWndRef::Create(steady.back().get(), 1));
        }
        std::vector<std::thread> decoders;
        decoders.reserve(4);
        for (int t = 0; t < 4; ++t) {
            decoders.emplace_back([&, t] {
                // Seeded per thread, so each decoder replays the same random sequence on every
                // run.
                QRandomGenerator rng(quint32(t + 1));
                for (int frame = 0; !stop; ++frame) {
                    // About one iteration in eight toggles a steady window instead of using a pool
                    // slot.
                    if (rng.bounded(8) == 0) {
                        DecodeWndRef *own = steadyRefs[rng.bounded(int(steadyRefs.size()))];
                        if (rng.bounded(2)) {
                            player.EmitAddWindow(own);
                            player.EmitPlayWindow(own);
                        } else {
                            player.StopWindow(own);
                            player.EmitRemoveWindow(own);
                        }
                        deliver(player, own, 352, 288, frame);
                        continue;
                    }
                    const int i = rng.bounded(Slots::kCount);
                    DecodeWndRef *ref = pool.Take(i);
                    if (!ref)
                        continue;
                    // The size moves to the next entry every 7 frames, offset by thread: thread 1
                    // at frame 14 gives (2 + 1) % 3 = 0, which is 352x288.
                    const QSize s = sizes[(frame / 7 + t) % 3];
                    // Cases 0 to 4 each take 1 in 12 iterations; the other 7 in 12 deliver a frame
                    // and count it.
                    switch (rng.bounded(12)) {
                    case 0: player.EmitPauseWindow(ref); break;
                    case 1: player.SetDrawRect(ref, QPoint(1, 1), QPoint(30, 20)); break;
                    case 2: player.SetDisplayRegion(ref, QPoint(0, 0), QPoint(50, 40), true); break;
                    case 3: player.EmitSetDrawBack(ref, reinterpret_cast<void *>(&noOverlay), 0); break;
                    case 4: player.StopWindow(ref); break;
                    default: deliver(player, ref, s.width(), s.height(), frame); ++delivered;
                    }
                    DecodeWndRef::Release(ref);
                }
            });
        }

        QRandomGenerator rng(99);
        quint64 drawn = 0; // frames that reached windows, counted as they close
        // Runs at least 400 rounds, then continues until 20 frames are drawn, stopping after
        // 200000 rounds so the QVERIFY below reports any shortfall.
        for (int round = 0; round < 400 || (drawn < 20 && round < 200000); ++round) {
            const int i = rng.bounded(Slots::kCount);
            // The slot is emptied under the lock and the lock is dropped before any player call,
            // so decoders that Take afterwards get null.
            std::unique_lock<std::mutex> lock(pool.mutex);
            DecodeWndRef *ref = pool.refs[i];
            FrameWindow *window = pool.windows[i];
            pool.refs[i] = nullptr;
            pool.windows[i] = nullptr;
            lock.unlock();
            if (ref) {
                // Frames are counted before the window can be deleted, since the table lookup uses
                // its handle.
                drawn += FrameWindowTable::Find(window->Handle())->FrameCount();
                // Sometimes the widget goes before its record: the renderer must drop quietly.
                if (rng.bounded(2))
                    delete window, window = nullptr;
                player.StopWindow(ref);
                player.EmitRemoveWindow(ref);
                DecodeWndRef::Release(ref);
                // window is null here if it was already deleted, which makes this delete a no-op.
                delete window;
            } else {
                window = new FrameWindow;
                window->resize(40 + rng.bounded(200), 30 + rng.bounded(150));
                window->show();
                ref = DecodeWndRef::Create(window, 1);
                player.EmitAddWindow(ref);
                player.EmitPlayWindow(ref);
                lock.lock();
                pool.refs[i] = ref;
                pool.windows[i] = window;
            }
            // Every 50 rounds, including the first, WinMaxPause is also called.
            if (round % 50 == 0)
                player.WinMaxPause();
            // Lets queued signals from the decoder threads run on this thread each round.
            QCoreApplication::processEvents();
        }
        // QTRY keeps processing events while it polls, for up to 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(delivered > 200, 60000);
        QVERIFY(drawn >= 20);
        // Decoders are stopped and joined before the slots below are read without the lock.
        stop = true;
        for (auto &t : decoders)
            t.join();
        for (int i = 0; i < Slots::kCount; ++i) {
            if (pool.refs[i]) {
                player.EmitRemoveWindow(pool.refs[i]);
                DecodeWndRef::Release(pool.refs[i]);
                delete pool.windows[i];
            }
        }
        QCoreApplication::processEvents(); // late adds from the decode threads land first
        for (DecodeWndRef *ref : steadyRefs) {
            player.EmitRemoveWindow(ref);
            DecodeWndRef::Release(ref);
        }
        // Queued signals still hold their records; let them run so every record is freed.
        QCoreApplication::processEvents();
        // Steady widgets are deleted only after their refs have been removed and released.
        steady.clear();
        // Every record must leave the table; work that is still queued may finish late, hence the
        // wait.
        QTRY_COMPARE_WITH_TIMEOUT(FrameWindowTable::Count(), 0, 30000);
    }
};

QTEST_MAIN(TestRenderStress)
#include "TestRenderStress.moc"
