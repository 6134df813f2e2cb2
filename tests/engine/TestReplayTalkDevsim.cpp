// Instant replay, the stall watchdog and stream events of the live-video module, and two-way talk,
// against the device simulator (and the stand-in adapter for stream events).
#include <QAudioDeviceInfo>
#include <QtTest>
#include <thread>

#include "PlaybackFixture.h"
#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "engine/CDevTalkMdl.h"
#include "engine/CRealPlaySession.h"
#include "msg/LiveMsgFields.h"
#include "msg/TalkMsgFields.h"
#include "platform/devsim/DevsimTalkHeard.h"
#include "video/CRealPlayHandle.h"

class TestReplayTalkDevsim : public QObject
{
    Q_OBJECT

    PlaybackFixture fx;

    bool TakeNotice(int msgId, std::function<bool(const Inner_Msg_t &)> match, Inner_Msg_t *out = nullptr,
                    int timeoutMs = 30000)
    {
        auto pick = [&](const Inner_Msg_t &m) { return m.msgId == msgId && match(m); };
        return QTest::qWaitFor([&] { return fx.Take(pick, out); }, timeoutMs);
    }

    static std::function<bool(const Inner_Msg_t &)> Channel(int deviceId, int channel, int channelParam = 0)
    {
        return [=](const Inner_Msg_t &m) {
            return m.param[MSG_PARAM_DEVICE] == deviceId && m.param[channelParam] == channel;
        };
    }

    void ReplayRequest(int msgId, int channel, LiveTestWindow *window = nullptr, int windowId = 0, int value = 0)
    {
        fx.Post(msgId, MSG_KIND_NOTIFY, [&](Inner_Msg_t &m) {
            ReplayStart::channel(m) = channel;
            LiveChannel::value(m) = value;
            ReplayStart::window(m) = reinterpret_cast<intptr_t>(window);
            ReplayStart::windowHandle(m) = window ? window->Handle() : 0;
            ReplayStart::device(m) = fx.device;
            ReplayStart::windowId(m) = windowId;
        });
    }

    // The simulator's id of the live main stream of a channel of the device; -1 when none runs. The
    // device numbers all its streams, live and recorded, in the order they open.
    int LiveStreamId(int channel)
    {
        std::vector<devsim::DevsimStreamStats> streams;
        if (devsim::DevsimClient::streamStatsOnce("live-0", &streams, fx.SimServicePort()) != devsim::StOk)
            return -1;
        for (const devsim::DevsimStreamStats &s : streams)
            if (s.channel == channel && !s.sub)
                return s.stream;
        return -1;
    }

    // A live window on a channel of the simulator's device, and the replay of its last two hours
    // started in it; the simulator's id of the live stream, -1 when either failed.
    int OpenAndReplay(int channel, LiveTestWindow *window, int windowId)
    {
        CAppContext::GetInstance()->m_nReplayTime = 120;
        fx.Open(fx.device, channel, 1, 1, window, windowId);
        const int live = fx.OpenResult(windowId) == 0 ? LiveStreamId(channel) : -1;
        if (live < 0)
            return -1;
        ReplayRequest(MSG_REPLAY_START, channel, window, windowId);
        return TakeNotice(MSG_NTF_REPLAY_START, Channel(fx.device, channel)) ? live : -1;
    }

    // After the end of a replay: its state is off and the channel's live stream plays in the window.
    bool LiveIsBack(int channel, LiveTestWindow *window)
    {
        const std::string key = CDataCenter::ChannelKey(fx.device, channel);
        CRealPlaySession *session = fx.router->RealPlayMdl()->FindSession(key);
        if (CDataCenter::GetInstance()->IsInstantReplayOn(key) != 0 || !session || session->ReplayActive()
            || session->StreamHandle() == 0)
            return false;
        const quint64 live = LiveFixture::Frames(window);
        return QTest::qWaitFor([&] { return LiveFixture::Frames(window) > live + 5; }, 30000);
    }

    int Talk(int msgId, int deviceId, int codec = 0)
    {
        return fx.ReplyResult(fx.Post(msgId, MSG_KIND_REQUEST, [&](Inner_Msg_t &m) {
            TalkRequest::audioType(m) = codec;
            TalkRequest::device(m) = deviceId;
        }));
    }

private slots:
    void initTestCase()
    {
        CRealPlayMdl::SetWatchdogIntervalMs(200);
        fx.AddFerrundDevice();
        QVERIFY(fx.SetupPlayback());
    }

    void cleanupTestCase()
    {
        fx.Teardown();
        CRealPlayHandle::ReleaseInstance();
        CRealPlayMdl::SetWatchdogIntervalMs(5000);
    }

    void init() { fx.Clear(); }
    // A failed case leaves no talk behind for the next one.
    void cleanup()
    {
        if (const int talking = fx.router->DevTalkMdl()->TalkingDevice())
            Talk(MSG_TALK_STOP, talking);
    }

    // The replay of the last two hours plays the device's recordings in the live window; at their end
    // the live picture comes back. A second request at once keeps its own window and channel.
    void replayStartsEndsAndGivesLiveBack()
    {
        CAppContext::GetInstance()->m_nReplayTime = 120;
        LiveTestWindow first, second;
        fx.Open(fx.device, 0, 1, 1, &first, 1001);
        fx.Open(fx.device, 1, 1, 1, &second, 1002);
        QCOMPARE(fx.OpenResult(1001), 0);
        QCOMPARE(fx.OpenResult(1002), 0);
        QTRY_VERIFY_WITH_TIMEOUT(LiveFixture::Frames(&first) > 0, 30000);
        fx.Clear();
        ReplayRequest(MSG_REPLAY_START, 0, &first, 1001);
        ReplayRequest(MSG_REPLAY_START, 1, &second, 1002);
        Inner_Msg_t started, refused;
        QVERIFY(TakeNotice(MSG_NTF_REPLAY_START, Channel(fx.device, 0), &started));
        QCOMPARE(int(ReplayNotify::value(started)), 1001);
        // The adapter searches one query at a time: the second is told there is nothing to replay.
        QVERIFY(TakeNotice(MSG_NTF_REPLAY_NO_FILE, Channel(fx.device, 1), &refused));
        QCOMPARE(int(ReplayNotify::value(refused)), 1002);
        const std::string key = CDataCenter::ChannelKey(fx.device, 0);
        QCOMPARE(int(CDataCenter::GetInstance()->IsInstantReplayOn(key)), 1);
        QCOMPARE(CDataCenter::GetInstance()->GetInstantReplayValue(key), 1001);
        const quint64 replayed = LiveFixture::Frames(&first);
        QTRY_VERIFY_WITH_TIMEOUT(LiveFixture::Frames(&first) > replayed, 30000);
        // The end of the recordings closes the replay, on the module's thread.
        QVERIFY(TakeNotice(MSG_NTF_REPLAY_END, Channel(fx.device, 0)));
        QVERIFY(LiveIsBack(0, &first));
        QCOMPARE(fx.ReplyResult(fx.CloseWindow(fx.device, 0, 1, &first)), 0);
        QCOMPARE(fx.ReplyResult(fx.CloseWindow(fx.device, 1, 1, &second)), 0);
    }

    // Closing a replay brings live back at once; a span without recordings is said so.
    void replayClosedAndNothingToReplay()
    {
        LiveTestWindow window;
        QVERIFY(OpenAndReplay(2, &window, 1003) > 0);
        ReplayRequest(MSG_REPLAY_PAUSE, 2, nullptr, 0, 1);
        ReplayRequest(MSG_REPLAY_PAUSE, 2, nullptr, 0, 0);
        ReplayRequest(MSG_REPLAY_CLOSE, 2);
        QVERIFY(TakeNotice(MSG_NTF_REPLAY_END, Channel(fx.device, 2)));
        // Positions are told while a replay runs, not for the rest of the session's life.
        QVERIFY(
            !fx.router->RealPlayMdl()->FindSession(CDataCenter::ChannelKey(fx.device, 2))->ReplayPositionsRunning());
        const quint64 live = LiveFixture::Frames(&window);
        QTRY_VERIFY_WITH_TIMEOUT(LiveFixture::Frames(&window) > live + 5, 30000);
        // A second close has nothing to close.
        ReplayRequest(MSG_REPLAY_CLOSE, 2);
        CAppContext::GetInstance()->m_nReplayTime = 0;
        ReplayRequest(MSG_REPLAY_START, 2, &window, 1003);
        Inner_Msg_t none;
        QVERIFY(TakeNotice(MSG_NTF_REPLAY_NO_FILE, Channel(fx.device, 2), &none));
        QCOMPARE(int(ReplayNotify::value(none)), 1003);
        QCOMPARE(fx.CountOf(MSG_NTF_REPLAY_END), 0);
        QCOMPARE(fx.ReplyResult(fx.CloseWindow(fx.device, 2, 1, &window)), 0);
    }

    // Closing the window a replay plays in ends the replay without bringing its live stream back for
    // nothing: the device opens no stream between the replay and the next live one.
    void closingTheReplayWindowOpensNoLiveStream()
    {
        LiveTestWindow window;
        const int live = OpenAndReplay(1, &window, 1006);
        QVERIFY(live > 0);
        QCOMPARE(fx.ReplyResult(fx.CloseWindow(fx.device, 1, 1, &window)), 0);
        QVERIFY(TakeNotice(MSG_NTF_REPLAY_END, Channel(fx.device, 1)));
        const std::string key = CDataCenter::ChannelKey(fx.device, 1);
        QVERIFY(!fx.router->RealPlayMdl()->FindSession(key));
        QCOMPARE(int(CDataCenter::GetInstance()->IsInstantReplayOn(key)), 0);
        LiveTestWindow again;
        fx.Open(fx.device, 1, 1, 1, &again, 1007);
        QCOMPARE(fx.OpenResult(1007), 0);
        QCOMPARE(LiveStreamId(1), live + 2); // the replay's, then this one
        QCOMPARE(fx.ReplyResult(fx.CloseWindow(fx.device, 1, 1, &again)), 0);
    }

    // A seek the device refuses (at the very end of the span nothing is left to play) ends the replay
    // and brings live back, rather than leave the window on the stopped replay.
    void refusedReplaySeekGivesLiveBack()
    {
        LiveTestWindow window;
        QVERIFY(OpenAndReplay(2, &window, 1008) > 0);
        ReplayRequest(MSG_REPLAY_SEEK, 2, nullptr, 0, 1000);
        QVERIFY(TakeNotice(MSG_NTF_REPLAY_END, Channel(fx.device, 2)));
        QVERIFY(LiveIsBack(2, &window));
        QCOMPARE(fx.ReplyResult(fx.CloseWindow(fx.device, 2, 1, &window)), 0);
    }

    // A live stream the device stops sending is reported stalled once, and delivering when it resumes.
    void stalledLiveStreamIsReported()
    {
        LiveTestWindow window;
        fx.Open(fx.device, 3, 1, 1, &window, 1004);
        QCOMPARE(fx.OpenResult(1004), 0);
        QTRY_VERIFY_WITH_TIMEOUT(LiveFixture::Frames(&window) > 0, 30000);
        fx.Clear();
        QCOMPARE(fx.SimControl("stall device=live-0 channel=3 state=1"), 0);
        Inner_Msg_t stalled;
        QVERIFY(TakeNotice(MSG_NTF_STREAM_STALLED, Channel(fx.device, 3, 7), &stalled));
        QCOMPARE(int(StreamNotify::source(stalled)), 0);
        QCOMPARE(fx.SimControl("stall device=live-0 channel=3 state=0"), 0);
        QVERIFY(TakeNotice(MSG_NTF_STREAM_RESUMED, Channel(fx.device, 3, 7)));
        QCOMPARE(fx.CountOf(MSG_NTF_STREAM_STALLED), 0);
        QCOMPARE(fx.ReplyResult(fx.CloseWindow(fx.device, 3, 1, &window)), 0);
    }

    // An adapter's stream event closes the stream and is told with its code, and with the device's
    // loss when its connection was lost already; unknown events are dropped.
    void streamEventClosesTheStream_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("lost");
        QTest::newRow("3") << 3 << -1 << false;
        QTest::newRow("8") << 8 << -2 << false;
        QTest::newRow("0") << 0 << -2 << false;
        QTest::newRow("3, the device's connection lost") << 3 << -1 << true;
    }
    void streamEventClosesTheStream()
    {
        QFETCH(int, event);
        QFETCH(int, code);
        QFETCH(bool, lost);
        CDataCenter *center = CDataCenter::GetInstance();
        LiveTestWindow window;
        fx.Open(fx.fakeDevice, 0, 1, 1, &window, 1005);
        QCOMPARE(fx.OpenResult(1005), 0);
        QCOMPARE(fx.OpenStreams(), 1);
        const int loginState = center->GetDeviceLoginState(fx.fakeDevice);
        if (lost)
            center->SetDeviceLoginState(fx.fakeDevice, 3);
        fx.Control<void (*)(int)>("FakeLive_StreamEvent")(7); // not a closing event
        fx.Control<void (*)(int)>("FakeLive_StreamEvent")(event);
        Inner_Msg_t closed;
        QVERIFY(TakeNotice(MSG_NTF_STREAM_EVENT, Channel(fx.fakeDevice, 0, 7), &closed));
        center->SetDeviceLoginState(fx.fakeDevice, loginState);
        QCOMPARE(int(StreamNotify::closed(closed)), 1);
        QCOMPARE(int(StreamNotify::code(closed)), code);
        QCOMPARE(int(StreamNotify::deviceLost(closed)), lost ? 1 : 0);
        QCOMPARE(fx.CountOf(MSG_NTF_STREAM_EVENT), 0);
        QTRY_COMPARE(fx.OpenStreams(), 0);
        ChannelStreamState state;
        CDataCenter::GetInstance()->GetChannelStreamState(CDataCenter::ChannelKey(fx.fakeDevice, 0), &state);
        QCOMPARE(state.isOpen, 0);
        // The notice reaches the live-view controller, which takes the channel off its windows; of a
        // lost device, they wait for its return instead.
        CPlayWndInfo *wnd = CAppContext::GetInstance()->GetPreviewWnd(0, 5);
        wnd->ShowLive(fx.fakeDevice, 0, 1, 1, 0);
        CRealPlayHandle::GetInstance()->OnLogicNotify(&closed);
        QCOMPARE(wnd->m_nMode, lost ? 1 : 0);
        QCOMPARE(wnd->m_nDeviceId, lost ? fx.fakeDevice : 0);
        QCOMPARE(wnd->m_bReopen, lost);
        wnd->Reset();
        QCOMPARE(fx.ReplyResult(fx.CloseWindow(fx.fakeDevice, 0, 1, &window)), 0);
    }

    // A stream event on a replay's stream is not lost: the replay ends, and the channel is closed
    // and told as for a live stream.
    void streamEventDuringAReplayClosesIt()
    {
        LiveTestWindow window;
        QVERIFY(OpenAndReplay(3, &window, 1010) > 0);
        const std::string key = CDataCenter::ChannelKey(fx.device, 3);
        CRealPlaySession *session = fx.router->RealPlayMdl()->FindSession(key);
        QVERIFY(session && session->ReplayActive());
        const int handle = session->StreamHandle();
        QVERIFY(handle != 0);
        fx.Clear();
        // As the adapter would, on its own thread.
        std::thread([&] { fx.router->RealPlayMdl()->QueueStreamEvent(handle, 3); }).join();
        QVERIFY(TakeNotice(MSG_NTF_REPLAY_END, Channel(fx.device, 3)));
        Inner_Msg_t closed;
        QVERIFY(TakeNotice(MSG_NTF_STREAM_EVENT, Channel(fx.device, 3, 7), &closed));
        QCOMPARE(int(StreamNotify::closed(closed)), 1);
        QCOMPARE(int(StreamNotify::code(closed)), -1);
        QCOMPARE(int(CDataCenter::GetInstance()->IsInstantReplayOn(key)), 0);
        ChannelStreamState state;
        CDataCenter::GetInstance()->GetChannelStreamState(key, &state);
        QCOMPARE(state.isOpen, 0);
        QVERIFY(!session->ReplayActive());
        QCOMPARE(session->StreamHandle(), 0);
        QCOMPARE(fx.ReplyResult(fx.CloseWindow(fx.device, 3, 1, &window)), 0);
    }

    // Each codec's frames reach the device of either family whole, with their tag and length, and
    // the tone they carry is heard at its level; codec 3 has no encoder and is refused.
    void talkInEachCodec_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("length");
        for (const QString &family : {QStringLiteral("Pelmark"), QStringLiteral("Ferrund")}) {
            QTest::addRow("%s 8-bit PCM", qPrintable(family)) << family << 0 << 7 << 1024;
            QTest::addRow("%s 16-bit PCM", qPrintable(family)) << family << 1 << 12 << 1024;
            QTest::addRow("%s A-law", qPrintable(family)) << family << 2 << 14 << 480;
            QTest::addRow("%s mu-law", qPrintable(family)) << family << 4 << 10 << 160;
        }
    }
    void talkInEachCodec()
    {
        QFETCH(QString, family);
        QFETCH(int, codec);
        QFETCH(int, tag);
        QFETCH(int, length);
        const bool ferrund = family == QLatin1String("Ferrund");
        const int device = ferrund ? fx.ferrundDevice : fx.device;
        const QString name = ferrund ? QStringLiteral("ferrund-0") : QStringLiteral("live-0");
        TalkAudioTable table = {};
        table.nCount = 5;
        for (int i = 0; i < 5; ++i)
            table.entries[i] = VG_TALK_PARAM{i, i == 0 ? 8 : 16, 8000, 0};
        CDataCenter::GetInstance()->SetTalkAudioTable(device, &table);
        DevsimTalkHeard::of(name, fx.SimServicePort(), true);
        QCOMPARE(Talk(MSG_TALK_START, device, codec), 0);
        QTRY_VERIFY_WITH_TIMEOUT(DevsimTalkHeard::last(name, fx.SimServicePort()).frames >= 3, 30000);
        const DevsimTalkHeard heard = DevsimTalkHeard::last(name, fx.SimServicePort());
        QCOMPARE(heard.tag, tag);
        QCOMPARE(heard.length, length);
        QCOMPARE(heard.bytes, heard.frames * (length + 8));
        // The play library's stand-in microphone is a tone of a quarter of full scale.
        if (QAudioDeviceInfo::defaultInputDevice().isNull())
            QVERIFY2(heard.level > 4000 && heard.level < 6500, qPrintable(QString::number(heard.level)));
        QCOMPARE(Talk(MSG_TALK_STOP, device), 0);
        QCOMPARE(fx.router->DevTalkMdl()->TalkingDevice(), 0);
    }

    void talkRefusals()
    {
        TalkAudioTable table = {};
        table.nCount = 5;
        for (int i = 0; i < 5; ++i)
            table.entries[i] = VG_TALK_PARAM{i, 16, 8000, 0};
        CDataCenter::GetInstance()->SetTalkAudioTable(fx.device, &table);
        QCOMPARE(Talk(MSG_TALK_START, fx.device, 3), int(CDevTalkMdl::ResultStartFailed));
        QCOMPARE(Talk(MSG_TALK_START, fx.offDevice, 2), int(CDevTalkMdl::ResultStartFailed));
        QCOMPARE(Talk(MSG_TALK_START, 987654, 2), -1);
        QCOMPARE(Talk(MSG_TALK_START, fx.device, 2), 0);
        QCOMPARE(Talk(MSG_TALK_START, fx.offDevice, 2), int(CDevTalkMdl::ResultBusy));
        QCOMPARE(Talk(MSG_TALK_STOP, fx.offDevice), -1);
        // The offline notice of another device leaves the talk running; its own ends it, and the GUI
        // hears that the talk is over (once, for that device).
        fx.Clear();
        fx.Post(MSG_DEVICE_OFFLINE, MSG_KIND_NOTIFY, [&](Inner_Msg_t &m) { m.param[MSG_PARAM_DEVICE] = fx.offDevice; });
        QCOMPARE(Talk(MSG_TALK_START, fx.offDevice, 2), int(CDevTalkMdl::ResultBusy));
        QCOMPARE(fx.CountOf(MSG_NTF_TALK_ENDED), 0);
        fx.Post(MSG_DEVICE_OFFLINE, MSG_KIND_NOTIFY, [&](Inner_Msg_t &m) { m.param[MSG_PARAM_DEVICE] = fx.device; });
        QTRY_COMPARE(fx.router->DevTalkMdl()->TalkingDevice(), 0);
        Inner_Msg_t ended;
        QVERIFY(TakeNotice(
            MSG_NTF_TALK_ENDED, [](const Inner_Msg_t &) { return true; }, &ended));
        QCOMPARE(int(TalkRequest::device(ended)), fx.device);
        QCOMPARE(ended.kind, int(MSG_KIND_NOTIFY));
        // No talk left to end: a second notice tells nothing.
        fx.Post(MSG_DEVICE_OFFLINE, MSG_KIND_NOTIFY, [&](Inner_Msg_t &m) { m.param[MSG_PARAM_DEVICE] = fx.device; });
        QCOMPARE(Talk(MSG_TALK_STOP, fx.device), 0);
        QCOMPARE(fx.CountOf(MSG_NTF_TALK_ENDED), 0);
    }
};

QTEST_MAIN(TestReplayTalkDevsim)
#include "TestReplayTalkDevsim.moc"
