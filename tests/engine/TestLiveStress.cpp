/*
 * Stress-tests the live module and one decode channel from several threads at once. In the first
 * test, workers pick random opens, closes, stream switches and volume queries over a mix of
 * devices and shared windows. In the second, threads add, remove and reconfigure windows on one
 * decode channel while another thread keeps feeding it pictures. Worker threads are joined on a
 * helper thread, so the GUI thread stays free to run events inside the QTRY waits. Afterwards the
 * tests check that every open was answered, all ports and streams were released and no window is
 * left attached.
 */
#include <QtTest>
#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "LiveFixture.h"
#include "decode/CDecodeChannel.h"
#include "decode/CWndInfo.h"
#include "decode/DrawBackPair.h"
#include "msg/LiveMsgFields.h"
#include "platform/ddraw/SyntheticI420.h"

// Opens and closes streams and windows from several threads at once, while pictures are drawn.
class TestLiveStress : public QObject
{
    Q_OBJECT

    LiveFixture fx;

private slots:
    void initTestCase()
    {
        // Shortens CWndInfo's retry interval to 20 ms so retries during the run finish quickly.
        CWndInfo::SetRetryIntervalMs(20);
        QVERIFY(fx.Setup(4, 2));
    }
    void cleanupTestCase() { fx.Teardown(); }

    void openAndCloseFromManyThreads()
    {
        // Four threads, 150 rounds each, over 8 shared windows.
        const int threads = 4, rounds = 150;
        std::vector<std::unique_ptr<LiveTestWindow>> windows;
        windows.reserve(8);
        for (int i = 0; i < 8; ++i)
            windows.push_back(std::make_unique<LiveTestWindow>());
        // The simulated devices plus the fake one; each round picks one at random.
        const QList<int> devices = fx.simDevices + QList<int>{fx.fakeDevice};
        std::atomic<int> opens{0};
        std::atomic<bool> done{false};
        std::vector<std::thread> workers;
        workers.reserve(threads);
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                // Each thread has a fixed seed (1, 7920, 15839, 23758), so its own sequence of
                // actions repeats on every run, though the interleaving of threads does not.
                std::mt19937 random(unsigned(t) * 7919u + 1u);
                for (int r = 0; r < rounds; ++r) {
                    const int device = devices.at(int(random() % unsigned(devices.size())));
                    const int channel = int(random() % 4);
                    LiveTestWindow *window = windows[random() % windows.size()].get();
                    const int kind = 1 + int(random() % 3);
                    // Two of the six outcomes open, so about a third of the actions are opens.
                    // Each open is counted so the open results can be matched later.
                    switch (random() % 6) {
                    case 0:
                    case 1:
                        ++opens;
                        fx.Open(device, channel, 1 + int(random() % 2), kind, window, 1000 + r);
                        break;
                    case 2: fx.CloseWindow(device, channel, kind, window); break;
                    case 3: fx.Request(MSG_REALPLAY_CLOSE_CHANNEL, device, channel); break;
                    case 4: fx.Request(MSG_REALPLAY_SWITCH_STREAM, device, channel); break;
                    default:
                        // The volume query is a notification, so no reply is awaited.
                        fx.Post(MSG_REALPLAY_GET_VOLUME, MSG_KIND_NOTIFY, [&](Inner_Msg_t &m) {
                            LiveChannel::channel(m) = channel;
                            LiveChannel::device(m) = device;
                        });
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 15));
                }
            });
        }
        // The GUI thread keeps serving the player's signals meanwhile.
        std::thread joiner([&] {
            for (auto &w : workers)
                w.join();
            done = true;
        });
        // Waits up to 120 seconds while processing events. The joiner sets done once every worker
        // has returned.
        QTRY_VERIFY_WITH_TIMEOUT(done, 120000);
        joiner.join();
        // Every open is answered, whatever became of it.
        QTRY_COMPARE_WITH_TIMEOUT(fx.CountOf(MSG_NTF_OPEN_RESULT), opens.load(), 60000);
        int opened = 0;
        // Take removes one matching message per call, so the loop counts successful open results
        // until none is left.
        while (fx.Take(
            [](const Inner_Msg_t &m) { return m.msgId == MSG_NTF_OPEN_RESULT && OpenResultNotify::result(m) == 0; },
            nullptr))
            ++opened;
        QVERIFY2(opened > 0, "no open succeeded");
        // Closing every device must release all live ports and streams, whatever state the random
        // actions left.
        for (int device : devices)
            fx.Request(MSG_REALPLAY_CLOSE_DEVICE, device, 0);
        QTRY_COMPARE_WITH_TIMEOUT(LiveFixture::LivePortsInUse(), 0, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(fx.OpenStreams(), 0, 60000);
        // No live decode channel may still hold a test window before the windows are destroyed.
        for (auto &w : windows)
            for (int i = 0; i < CDecodeChannelMgr::LivePorts; ++i)
                QVERIFY(!CDecodeChannelMgr::GetInstance()->GetChannel(i)->HasWindow(w.get()));
        windows.clear();
        // Lets events still queued run before the next test.
        QTest::qWait(50);
    }

    void windowsComeAndGoWhilePicturesArrive()
    {
        // One decode channel used directly, with no stream opened for it.
        CDecodeChannel *channel = CDecodeChannelMgr::GetInstance()->GetChannel(70);
        std::vector<std::unique_ptr<LiveTestWindow>> windows;
        windows.reserve(4);
        for (int i = 0; i < 4; ++i)
            windows.push_back(std::make_unique<LiveTestWindow>());
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        threads.emplace_back([&] {
            // Two picture sizes. Every seventh frame (n = 0, 7, 14, ...) is the large one, so the
            // size keeps changing under the window threads.
            const auto small = SyntheticI420::Make(176, 144, 0);
            const auto large = SyntheticI420::Make(352, 288, 1);
            for (int n = 0; !stop; ++n) {
                const auto &picture = n % 7 ? small : large;
                const int w = n % 7 ? 176 : 352, h = n % 7 ? 144 : 288;
                channel->OnDecodedFrame(picture.data(), int(picture.size()), w, h);
            }
        });
        // Three threads of 300 random actions each on the four windows.
        for (int t = 0; t < 3; ++t) {
            threads.emplace_back([&, t] {
                std::mt19937 random(unsigned(t) + 11u);
                for (int r = 0; r < 300; ++r) {
                    QObject *window = windows[random() % windows.size()].get();
                    switch (random() % 4) {
                    case 0: channel->AddWindow(window, 0, 1 + int(random() % 4)); break;
                    case 1: channel->RemoveWindow(window, 0); break;
                    case 2: channel->SetDrawRect(window, QPoint(1, 1), QPoint(20, 20)); break;
                    default: channel->SetDrawBack(window, new DrawBackPair{0, 0}); break;
                    }
                }
            });
        }
        // The picture thread is stopped only after all window threads end, so pictures arrive
        // during the whole run.
        std::thread joiner([&] {
            for (size_t i = 1; i < threads.size(); ++i)
                threads[i].join();
            stop = true;
            threads[0].join();
        });
        QTRY_VERIFY_WITH_TIMEOUT(stop, 120000);
        joiner.join();
        // Windows left by the random actions are removed, after which the count must be 0.
        channel->RemoveAllWindows();
        QTest::qWait(50);
        QCOMPARE(channel->GetWindowCount(), 0);
    }
};

QTEST_MAIN(TestLiveStress)
#include "TestLiveStress.moc"
