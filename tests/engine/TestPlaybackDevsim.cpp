// The playback module against the device simulator: record search, playback by file and by time,
// downloads, the data-flow poll and the failures of the module.
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>

#include "PlaybackFixture.h"
#include "app/CDesktopSeam.h"
#include "decode/CDecodeChannel.h"
#include "msg/LiveMsgFields.h"
#include "msg/PlaybackMsgFields.h"

namespace {
// Shared fake clock. It is atomic because the test advances it while the session may read it
// through FakeNow from another thread.
std::atomic<int32_t> g_fakeNow{0};
// Handed to CPlaybackSession::SetClock so that the silence checks in the download tests see only
// the time the test sets. The steps below treat it as seconds.
int32_t FakeNow()
{
    return g_fakeNow;
}
}

class TestPlaybackDevsim : public QObject
{
    Q_OBJECT

    PlaybackFixture fx;
    // Every search and stored file takes ++nextId, so the first id used is 1001 and no two ids
    // repeat within a run.
    int nextId = 1000;

    // Searches under a fresh id and copies the stored result. If the search fails, the caller gets
    // a default RecordResultCopy, which its own total checks then reject.
    RecordResultCopy Found(int deviceId, int channel, int type = 0)
    {
        const int id = ++nextId;
        RecordResultCopy r;
        if (fx.Search(id, deviceId, channel, type) == 0)
            fx.Store()->GetRecordResult(id, &r);
        return r;
    }

    // The result code of the reply to the request that was sent with sequence number seq.
    int ReplyOf(int seq) { return fx.ReplyResult(seq); }

    // A file of the stand-in adapter's device to download, stored under a new id; the download reports
    // `percent` once, when it starts, and then falls silent.
    int StoreFakeDownload(int percent)
    {
        fx.Control<void (*)(int)>("FakeLive_SetDownloadPos")(percent);
        RecordResultCopy files;
        files.total = 1;
        files.files.resize(1);
        // Zeroes the single file record, so its device id is the only field that is set.
        std::memset(files.files.data(), 0, sizeof(VG_Record_File_Info));
        files.files[0].dwDeviceId = uint32_t(fx.fakeDevice);
        return fx.StoreFile(++nextId, files, 0);
    }

private slots:
    void initTestCase()
    {
        // Polls every 200 ms so that stall reports and poll-pass counts arrive within the tests'
        // waits. cleanupTestCase sets it back to 5000.
        CPlayBackMdl::SetPollIntervalMs(200);
        QVERIFY(fx.SetupPlayback());
    }

    void cleanupTestCase()
    {
        fx.Teardown();
        CPlayBackMdl::SetPollIntervalMs(5000);
    }

    // Drops the messages left over from the previous test, so Take and CountOf see only this
    // test's messages.
    void init() { fx.Clear(); }

    // A start for a device that has gone is a failed start (0), never a handle the module would keep.
    void sessionStartOfAnUnknownDevice()
    {
        // The session belongs to no module. Each start, in both playback and download mode, must
        // fail with 0 and leave Handle at 0. Stop still succeeds with nothing running.
        CPlaybackSession session(nullptr);
        Series_Play_Info_t file;
        file.lDevID = 987654;
        file.vecFiles.resize(1);
        std::memset(file.vecFiles.data(), 0, sizeof(VG_Record_File_Info));
        TimePlaybackInfo time;
        time.deviceId = 987654;
        for (bool download : {false, true}) {
            QCOMPARE(session.StartByFile(download, file, false, 0), 0);
            QCOMPARE(session.StartByTime(download, time), 0);
            QCOMPARE(session.Handle(), 0);
        }
        QVERIFY(!session.TogglePause());
        QVERIFY(!session.SetSpeed(1, 1));
        QVERIFY(session.Stop());
    }

    // A day of channel 1 holds every type; a search by type finds just that type's recordings.
    void searchByDayAndType_data()
    {
        // type is the search filter and resultType is the bRecordType the found files carry. An
        // alarm search finds records of type 0.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("resultType");
        QTest::newRow("time") << 1 << 1;
        QTest::newRow("manual") << 2 << 2;
        QTest::newRow("alarm") << 3 << 0;
        QTest::newRow("motion") << 4 << 3;
    }
    void searchByDayAndType()
    {
        QFETCH(int, type);
        QFETCH(int, resultType);
        // The whole day of channel 1 must hold at least 20 recordings, each exactly RecordSeconds
        // long.
        const RecordResultCopy all = Found(fx.device, 1);
        QVERIFY(all.total >= 20);
        QCOMPARE(int(all.files.size()), all.total);
        for (const VG_Record_File_Info &e : all.files) {
            QCOMPARE(int(e.dwDeviceId), fx.device);
            QCOMPARE(int(e.bChannel), 1);
            QCOMPARE(e.tEnd - e.tStart, int(PlaybackFixture::RecordSeconds));
        }
        const RecordResultCopy typed = Found(fx.device, 1, type);
        QVERIFY(typed.total > 0);
        // Each type is about a quarter of the day. For example, with all.total = 20, a typed
        // search may find at most 20/4 + 1 = 6 files.
        QVERIFY(typed.total <= all.total / 4 + 1);
        for (const VG_Record_File_Info &e : typed.files)
            QCOMPARE(int(e.bRecordType), resultType);
    }

    // A second answer to the same query appends; a failed start of a search answers -1.
    void answersOfOneQueryAppend()
    {
        // The first answer to the query is stored under id. A second MSG_PB_QUERY_FILE for the
        // same id then doubles total, and added equals the number of entries appended by that
        // second answer.
        const int id = ++nextId;
        QCOMPARE(fx.Search(id, fx.device, 0, 0), 0);
        RecordResultCopy first;
        QCOMPARE(fx.Store()->GetRecordResult(id, &first), 0);
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_QUERY_FILE, id, 0, 0)), 0);
        RecordResultCopy both;
        QCOMPARE(fx.Store()->GetRecordResult(id, &both), 0);
        QCOMPARE(both.total, 2 * first.total);
        QCOMPARE(both.added, first.total);
        // No query, a device that is not logged in, one that is unknown.
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_QUERY_FILE, 999999, 0, 0)), -1);
        QCOMPARE(fx.Search(++nextId, fx.offDevice, 0, 0), -1);
        QCOMPARE(fx.Search(++nextId, 987654, 0, 0), -1);
    }

    // An adapter that never answers a search: the module gives up and answers -1.
    void unansweredSearchIsAnsweredMinusOne()
    {
        CPlayBackMdl::SetQueryTimeoutMs(300);
        const int result = fx.Search(++nextId, fx.fakeDevice, 0, 0);
        CPlayBackMdl::SetQueryTimeoutMs(30000);
        QCOMPARE(result, -1);
    }

    void playFileWithControls()
    {
        const RecordResultCopy found = Found(fx.device, 0);
        QVERIFY(found.total > 2);
        LiveTestWindow window;
        const int id = fx.StoreFile(++nextId, found, found.total - 2, &window);
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_START, id, 0, 0)), 0);
        // Playback counts as started once the window has drawn more than five frames.
        QTRY_VERIFY_WITH_TIMEOUT(LiveFixture::Frames(&window) > 5, 30000);
        // Positions of the picture time, in per mille of the file.
        Inner_Msg_t pos;
        // File playback reports positions as event 3 in per mille of the file, with mode 0.
        QVERIFY(fx.TakePlayback(
            id, [](const Inner_Msg_t &m) { return PlaybackNotify::event(m) == 3 && PlaybackNotify::value(m) < 1000; },
            &pos));
        QCOMPARE(int(PlaybackNotify::mode(pos)), 0);

        // Another start of the same channel, and one of an unknown device.
        const int busy = fx.StoreFile(++nextId, found, found.total - 1, &window);
        // A download request for the channel that is already playing (mode 2, with a target path)
        // is refused as busy.
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_START, busy, 2, 0, 0, 0, "/tmp/none.h264")), int(CPlayBackMdl::ResultBusy));
        RecordResultCopy stranger = found;
        for (auto &e : stranger.files)
            e.dwDeviceId = 987654;
        const int unknown = fx.StoreFile(++nextId, stranger, 0, &window);
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_START, unknown, 0, 0)), int(CPlayBackMdl::ResultNoDevice));

        // Pause, a frame step while paused, resume.
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_PAUSE, id, 0, 0)), 0);
        // The first MSG_PB_PAUSE pauses the session and the second one resumes it. While paused, a
        // single OneByOne step must still add a frame to the window.
        QVERIFY(fx.Session(fx.device, 0)->IsPaused());
        CDecodeChannel *decode = CDecodeChannelMgr::GetInstance()->GetChannel(75);
        const quint64 before = LiveFixture::Frames(&window);
        QVERIFY(decode->OneByOne(0));
        QTRY_VERIFY_WITH_TIMEOUT(LiveFixture::Frames(&window) > before, 10000);
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_PAUSE, id, 0, 0)), 0);
        QVERIFY(!fx.Session(fx.device, 0)->IsPaused());

        // Speed steps up and down, seeks in place and by a restart.
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_SPEED, id, 0, 1, 0, 1)), 0);
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_SPEED, id, 0, 0, 0, 1)), 0);
        // Two seeks, 500 and then 250, the second one with its last argument set. A frame arriving
        // after them shows that playback goes on.
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_SEEK, id, 0, 500, 0)), 0);
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_SEEK, id, 0, 250, 1)), 0);
        const quint64 afterSeek = LiveFixture::Frames(&window);
        QTRY_VERIFY_WITH_TIMEOUT(LiveFixture::Frames(&window) > afterSeek, 30000);

        // The end is told once, with 10000.
        QVERIFY(fx.TakePlayback(id, [](const Inner_Msg_t &m) {
            return PlaybackNotify::event(m) == 3 && PlaybackNotify::value(m) == 10000;
        }));
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_STOP, id, 0, 0)), 0);
        QVERIFY(!fx.Session(fx.device, 0));
        // Once the end report has been taken and the session stopped, no second report with 10000
        // for this session may remain in the queue. This holds trivially when the queue is empty.
        QCOMPARE(fx.CountOf(MSG_NTF_PLAYBACK) > 0
                     && fx.Take(
                         [&](const Inner_Msg_t &m) {
                             return m.msgId == MSG_NTF_PLAYBACK && PlaybackNotify::session(m) == id
                                 && PlaybackNotify::value(m) == 10000;
                         },
                         nullptr),
                 false);
        // Nothing left to stop, pause or seek.
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_STOP, id, 0, 0)), -1);
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_PAUSE, id, 0, 0)), -1);
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_SEEK, id, 0, 0)), -1);
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_STOP, 999999, 0, 0)), -1);
        fx.Store()->RemoveFilePlayback(id);
    }

    // A time playback reports the picture times within the range and its end time once.
    void playTimeSpan()
    {
        const RecordResultCopy found = Found(fx.device, 2);
        QVERIFY(found.total > 1);
        // Plays the last file of channel 2 by time, over exactly its tStart..tEnd range.
        const VG_Record_File_Info &last = found.files.at(size_t(found.total - 1));
        LiveTestWindow window;
        TimePlaybackInfo info;
        info.sessionId = ++nextId;
        info.deviceId = fx.device;
        info.channel = 2;
        info.rangeStart = last.tStart;
        info.playFrom = last.tStart;
        info.rangeEnd = last.tEnd;
        info.windowIndex = 0;
        // The window goes in both as a pointer stored in an integer and as its native handle.
        info.window = reinterpret_cast<intptr_t>(&window);
        info.windowHandle = window.Handle();
        fx.Store()->SetTimePlayback(info.sessionId, &info);
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_START, info.sessionId, 1, 0)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(LiveFixture::Frames(&window) > 0, 30000);
        Inner_Msg_t pos;
        QVERIFY(fx.TakePlayback(
            info.sessionId, [](const Inner_Msg_t &m) { return PlaybackNotify::event(m) == 3; }, &pos));
        // Time playback reports absolute picture times with mode 1, and these must fall inside the
        // range.
        QCOMPARE(int(PlaybackNotify::mode(pos)), 1);
        QVERIFY(PlaybackNotify::value(pos) >= last.tStart && PlaybackNotify::value(pos) <= last.tEnd);
        // The end may be reported either as the range's end time or as 10000.
        QVERIFY(fx.TakePlayback(info.sessionId, [&](const Inner_Msg_t &m) {
            return PlaybackNotify::event(m) == 3
                && (PlaybackNotify::value(m) == last.tEnd || PlaybackNotify::value(m) == 10000);
        }));
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_STOP, info.sessionId, 1, 0)), 0);
        fx.Store()->RemoveTimePlayback(info.sessionId);
    }

    // Two channels download at once, each to its end; the files play in the play library.
    void twoDownloadsAtOnce()
    {
        QTemporaryDir dir;
        const RecordResultCopy a = Found(fx.device, 0);
        const RecordResultCopy b = Found(fx.device, 3);
        QVERIFY(a.total > 0 && b.total > 0);
        const QByteArray pathA = QFile::encodeName(dir.filePath("09_a_download.h264"));
        const QByteArray pathB = QFile::encodeName(dir.filePath("09_b_download.h264"));
        const int idA = fx.StoreFile(++nextId, a, a.total - 1);
        const int idB = fx.StoreFile(++nextId, b, b.total - 1);
        // Both starts are sent before either reply is read, so the two downloads run at the same
        // time.
        const int seqA = fx.Request(MSG_PB_START, idA, 2, 0, 0, 0, pathA);
        const int seqB = fx.Request(MSG_PB_START, idB, 2, 0, 0, 0, pathB);
        QCOMPARE(ReplyOf(seqA), 0);
        QCOMPARE(ReplyOf(seqB), 0);
        for (int id : {idA, idB}) {
            int last = -1;
            bool ended = false;
            // Drains this session's reports. A report that is not a mode 2 progress event, or
            // whose value goes backwards, stops the wait early, and QVERIFY(ended) then catches it
            // unless 10000 had already been seen.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    Inner_Msg_t m;
                    while (fx.Take(
                        [&](const Inner_Msg_t &x) {
                            return x.msgId == MSG_NTF_PLAYBACK && PlaybackNotify::session(x) == id;
                        },
                        &m)) {
                        if (PlaybackNotify::event(m) != 3 || PlaybackNotify::mode(m) != 2
                            || PlaybackNotify::value(m) < last)
                            return true; // checked below
                        last = int(PlaybackNotify::value(m));
                        ended = last == 10000;
                    }
                    return ended;
                },
                30000));
            QVERIFY(ended);
        }
        for (int id : {idA, idB}) {
            QCOMPARE(ReplyOf(fx.Request(MSG_PB_STOP, id, 2, 0)), 0);
            fx.Store()->RemoveFilePlayback(id);
        }
        // Each downloaded file must exceed 1000 bytes and play through a decode channel. Teardown
        // runs stop, close and window removal in that order, so the channel is left free for the
        // next path.
        for (const QByteArray &path : {pathA, pathB}) {
            QVERIFY(QFileInfo(QFile::decodeName(path)).size() > 1000);
            CDecodeChannel *decode = CDecodeChannelMgr::GetInstance()->GetChannel(80);
            LiveTestWindow window;
            QVERIFY(decode->OpenFile(0, 0, path.constData()));
            decode->AddWindow(&window, window.Handle(), 0);
            QVERIFY(decode->StartPlay(window.Handle()));
            QTRY_VERIFY_WITH_TIMEOUT(LiveFixture::Frames(&window) > 0, 30000);
            decode->StopPlay(0, 1);
            decode->CloseFile(0);
            decode->RemoveAllWindows();
        }
    }

    // A playback whose device stops sending is reported by the poll, once, and again when it resumes.
    void stalledPlaybackIsPolled()
    {
        const RecordResultCopy found = Found(fx.device, 1);
        LiveTestWindow window;
        const int id = fx.StoreFile(++nextId, found, 0, &window);
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_START, id, 0, 0)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(LiveFixture::Frames(&window) > 0, 30000);
        fx.Clear();
        // Tells the simulator to stop sending for its device live-0. State 0 below lets it send
        // again.
        QCOMPARE(fx.SimControl("stall device=live-0 state=1"), 0);
        auto flow = [&](int msgId) {
            // Matches stream notifications for fx.device, channel 1 and source 1 only.
            return [=](const Inner_Msg_t &m) {
                return m.msgId == msgId && StreamNotify::device(m) == fx.device && StreamNotify::channel(m) == 1
                    && StreamNotify::source(m) == 1;
            };
        };
        QVERIFY(QTest::qWaitFor([&] { return fx.Take(flow(MSG_NTF_STREAM_STALLED), nullptr); }, 10000));
        QCOMPARE(fx.SimControl("stall device=live-0 state=0"), 0);
        QVERIFY(QTest::qWaitFor([&] { return fx.Take(flow(MSG_NTF_STREAM_RESUMED), nullptr); }, 10000));
        // After the resume, no further stall report is queued, so the stall was reported once.
        QCOMPARE(fx.CountOf(MSG_NTF_STREAM_STALLED), 0);
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_STOP, id, 0, 0)), 0);
        fx.Store()->RemoveFilePlayback(id);
    }

    // A refused start leaves no session behind: the page sends no stop for it.
    void refusedStartLeavesNoSession_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("download without a target") << 2;
        QTest::newRow("playback without a window") << 0;
    }
    void refusedStartLeavesNoSession()
    {
        QFETCH(int, mode);
        const RecordResultCopy found = Found(fx.device, 2);
        QVERIFY(found.total > 0);
        const int id = fx.StoreFile(++nextId, found, 0);
        // A refused start must leave the module's session count unchanged.
        const int before = fx.router->PlayBackMdl()->SessionCount();
        // Mode 2 is sent without a target path and mode 0 uses a file stored without a window, and
        // both are refused with -1.
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_START, id, mode, 0)), -1);
        QVERIFY(!fx.Session(fx.device, 2));
        QCOMPARE(fx.router->PlayBackMdl()->SessionCount(), before);
        fx.Store()->RemoveFilePlayback(id);
    }

    // A download has no data callback: the data-flow poll does not take it for a stalled stream.
    void downloadIsNotReportedStalled()
    {
        QTemporaryDir dir;
        const int id = StoreFakeDownload(50);
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_START, id, 2, 0, 0, 0, QFile::encodeName(dir.filePath("09_d.h264")))), 0);
        CPlayBackMdl *module = fx.router->PlayBackMdl();
        const int polls = module->PollPasses();
        // Waits for at least three more poll passes, so the poll has had several chances to
        // misreport the silent download.
        QTRY_VERIFY_WITH_TIMEOUT(module->PollPasses() > polls + 2, 30000);
        QVERIFY(!fx.Take(
            [&](const Inner_Msg_t &m) {
                return m.msgId == MSG_NTF_STREAM_STALLED && m.param[MSG_PARAM_DEVICE] == fx.fakeDevice;
            },
            nullptr));
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_STOP, id, 2, 0)), 0);
        fx.Store()->RemoveFilePlayback(id);
    }

    // A picture row's "Play" fetches the picture with its progress hidden; its stop after the end
    // opens the file with the desktop's viewer, a stop after a failure opens nothing.
    void fetchedPictureOpensWhenWhole_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("opened");
        QTest::newRow("whole") << 95 << true;
        QTest::newRow("failed") << 50 << false;
    }
    void fetchedPictureOpensWhenWhole()
    {
        QFETCH(int, percent);
        QFETCH(bool, opened);
        // The scope records what would be opened with the desktop. opened() lists those URLs.
        CDesktopSeam::Scope desktop;
        QTemporaryDir dir;
        const int id = StoreFakeDownload(percent);
        Series_Play_Info_t info;
        QVERIFY(fx.Store()->GetFilePlayback(id, &info));
        // Marks the fetch as a picture with hidden progress. Only this kind of fetch opens its
        // file at stop.
        info.bHideProgress = 1;
        info.bPicture = 1;
        fx.Store()->SetFilePlayback(id, &info);
        const QString path = dir.filePath("tmp.jpg");
        // The clock is fixed before the start, so the session's start time comes from the fake
        // clock.
        g_fakeNow = 1000000;
        CPlaybackSession::SetClock(FakeNow);
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_START, id, 2, 0, 0, 0, QFile::encodeName(path))), 0);
        QVERIFY(fx.TakePlayback(id, [&](const Inner_Msg_t &m) {
            return PlaybackNotify::event(m) == 3 && PlaybackNotify::value(m) == intptr_t(percent) * 10;
        }));
        // Moving 40 past the start crosses the 30 s silence. At 95 per cent the download ends
        // (event 3), and at 50 it fails (event 7).
        g_fakeNow += 40; // the device falls silent: ended or failed
        QVERIFY(fx.TakePlayback(
            id, [](const Inner_Msg_t &m) { return PlaybackNotify::event(m) == 3 || PlaybackNotify::event(m) == 7; }));
        // Nothing is opened at the end itself. Opening happens only on the stop that follows.
        QVERIFY(CDesktopSeam::opened().isEmpty());
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_STOP, id, 2, 0)), 0);
        CPlaybackSession::SetClock(nullptr);
        fx.Store()->RemoveFilePlayback(id);
        // The whole fetch opens exactly the fetched file. The failed one opens nothing.
        const QList<QUrl> want = opened ? QList<QUrl>{QUrl::fromLocalFile(path)} : QList<QUrl>{};
        QCOMPARE(CDesktopSeam::opened(), want);
    }

    // A download that falls silent ends with one report, not one on every pass: failed below 90 per
    // cent, done above.
    void silentDownloadIsReportedOnce_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("value");
        // percent is the single progress report. event and value are what the one report after the
        // silence must carry.
        QTest::newRow("half") << 50 << 7 << 0;
        QTest::newRow("nearly all") << 95 << 3 << 10000;
    }
    void silentDownloadIsReportedOnce()
    {
        QFETCH(int, percent);
        QFETCH(int, event);
        QFETCH(int, value);
        QTemporaryDir dir;
        const int id = StoreFakeDownload(percent);
        g_fakeNow = 1000000;
        CPlaybackSession::SetClock(FakeNow);
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_START, id, 2, 0, 0, 0, QFile::encodeName(dir.filePath("09_s.h264")))), 0);
        QVERIFY(fx.TakePlayback(id, [&](const Inner_Msg_t &m) {
            return PlaybackNotify::event(m) == 3 && PlaybackNotify::value(m) == intptr_t(percent) * 10;
        }));
        CPlaybackSession *session = fx.Session(fx.fakeDevice, 0);
        QVERIFY(session);
        // The clock goes to 1000020, 1000040 and on up to 1000100. The silence is crossed at the
        // second step, and the three later passes must not report again. Each step waits for a new
        // progress pass, so the session sees every clock value.
        for (int step = 0; step < 5; ++step) {
            g_fakeNow += 20; // past the silence of 30 s, then further
            const int passes = session->ProgressPasses();
            QTRY_VERIFY_WITH_TIMEOUT(session->ProgressPasses() > passes, 10000);
        }
        int reports = 0;
        Inner_Msg_t m;
        // Counts every report left for this session. Exactly one may remain, with the expected
        // event and value.
        while (fx.Take(
            [&](const Inner_Msg_t &x) { return x.msgId == MSG_NTF_PLAYBACK && PlaybackNotify::session(x) == id; },
            &m)) {
            ++reports;
            QCOMPARE(int(PlaybackNotify::event(m)), event);
            QCOMPARE(int(PlaybackNotify::value(m)), value);
        }
        QCOMPARE(reports, 1);
        QCOMPARE(ReplyOf(fx.Request(MSG_PB_STOP, id, 2, 0)), 0);
        CPlaybackSession::SetClock(nullptr);
        fx.Store()->RemoveFilePlayback(id);
    }
};

QTEST_MAIN(TestPlaybackDevsim)
#include "TestPlaybackDevsim.moc"
